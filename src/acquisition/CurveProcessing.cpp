// The curve operations of the processing history. Smoothing and differentiation work on
// a copy of the input padded with one extra copy of each end value; their windows narrow
// towards the ends so that they never reach beyond the padding.
#include "acquisition/CurveProcessing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Curve = CData<float>;

constexpr int MIN_POINTS = 3;
constexpr int MAX_POINTS = 25;
constexpr int MAX_HALF_WIDTH = (MAX_POINTS - 1) / 2;
// Values computed per batch in the middle of a curve, where the window is whole.
constexpr int BATCH = 256;

// Smoothing weights by half-width c: weight(d) = (A0[c] - d^2 x A2[c]) / N[c]. For c >= 2
// these are the quadratic least-squares weights of 2c + 1 points; c = 1 gives 1-2-1.
constexpr int SMOOTH_N[MAX_HALF_WIDTH + 1] = {1, 4, 35, 21, 231, 429, 143, 1105, 323, 2261, 3059, 805, 5175};
constexpr int SMOOTH_A0[MAX_HALF_WIDTH + 1] = {1, 2, 17, 7, 59, 89, 25, 167, 43, 269, 329, 79, 467};
constexpr int SMOOTH_A2[MAX_HALF_WIDTH + 1] = {5, 1, 5, 1, 5, 5, 1, 5, 1, 5, 5, 1, 5};

using WeightRow = std::array<float, MAX_HALF_WIDTH + 1>;

constexpr std::array<WeightRow, MAX_HALF_WIDTH + 1> SmoothNumerators()
{
    std::array<WeightRow, MAX_HALF_WIDTH + 1> rows{};
    for (int c = 0; c <= MAX_HALF_WIDTH; ++c)
        for (int d = 0; d <= c; ++d)
            rows[c][d] = static_cast<float>(SMOOTH_A0[c] - d * d * SMOOTH_A2[c]);
    return rows;
}
constexpr auto SMOOTH_WEIGHTS = SmoothNumerators();

// The smoothed value at padded position j: the numerator sum, divided once by N.
struct SmoothKernel {
    static float At(const float* y, int j, int c)
    {
        const WeightRow& w = SMOOTH_WEIGHTS[c];
        float s = w[0] * y[j];
        for (int d = 1; d <= c; ++d)
            s += w[d] * (y[j - d] + y[j + d]);
        return s / static_cast<float>(SMOOTH_N[c]);
    }
    // The same sums for the positions y[0..n-1] with half-width c, in the same order of
    // operations as At, so both give identical values.
    static void Batch(const float* y, int n, int c, float* out)
    {
        const WeightRow& w = SMOOTH_WEIGHTS[c];
        for (int k = 0; k < n; ++k)
            out[k] = w[0] * y[k];
        for (int d = 1; d <= c; ++d) {
            const float wd = w[d];
            const float* left = y - d;
            const float* right = y + d;
            for (int k = 0; k < n; ++k)
                out[k] += wd * (left[k] + right[k]);
        }
        const float norm = static_cast<float>(SMOOTH_N[c]);
        for (int k = 0; k < n; ++k)
            out[k] /= norm;
    }
};

// The least-squares slope at padded position j: sum k (y[j+k] - y[j-k]) / sum 2k^2.
struct SlopeKernel {
    static float Denominator(int c) { return static_cast<float>(c * (c + 1) * (2 * c + 1) / 3); }
    static float At(const float* y, int j, int c)
    {
        float num = y[j + 1] - y[j - 1];
        for (int k = 2; k <= c; ++k)
            num += static_cast<float>(k) * (y[j + k] - y[j - k]);
        return num / Denominator(c);
    }
    static void Batch(const float* y, int n, int c, float* out)
    {
        for (int i = 0; i < n; ++i)
            out[i] = y[i + 1] - y[i - 1];
        for (int k = 2; k <= c; ++k) {
            const float fk = static_cast<float>(k);
            const float* left = y - k;
            const float* right = y + k;
            for (int i = 0; i < n; ++i)
                out[i] += fk * (right[i] - left[i]);
        }
        const float den = Denominator(c);
        for (int i = 0; i < n; ++i)
            out[i] /= den;
    }
};

// Runs a kernel over the input padded with its end values: padded position j = 1..count
// goes to output index j - 1 with half-width min(j, h, count + 1 - j), so the window
// shrinks to 1 at both ends and stays inside the padding.
template <typename Kernel>
int FilterCurve(const Curve& input, Curve& output, int points)
{
    const int count = input.GetCount();
    if (count < 2)
        return 0;
    const int h = (std::clamp(points, MIN_POINTS, MAX_POINTS) - 1) / 2;

    // The padded copy, the one allocation; every element is written below.
    const std::unique_ptr<float[]> padded(new float[static_cast<size_t>(count) + 2]);
    const float* in = input.GetData();
    padded[0] = in[0];
    std::memcpy(padded.get() + 1, in, sizeof(float) * static_cast<size_t>(count));
    padded[static_cast<size_t>(count) + 1] = in[count - 1];
    const float* y = padded.get();

    Curve::CSequentialStore store(output);
    store.Reserve(count);
    float batch[BATCH];
    int j = 1;
    while (j <= count) {
        const int c = std::min({j, h, count + 1 - j});
        if (c < h) {
            store.Put(Kernel::At(y, j, c));
            ++j;
            continue;
        }
        const int last = count + 1 - h; // every position up to here has the whole window
        while (j <= last) {
            const int n = std::min(BATCH, last - j + 1);
            Kernel::Batch(y + j, n, h, batch);
            store.Put(batch, n);
            j += n;
        }
    }
    return 1;
}

template <typename GetCurve>
void SmoothDepthProfile(size_t n, GetCurve curveAt, float lo, float hi)
{
    const float range = hi - lo;
    if (range == 0.0f)
        return;
    for (size_t i = 0; i < n; ++i) {
        Curve* curve = curveAt(i);
        if (!curve || curve->GetCount() < 5)
            return;
        const int count = curve->GetCount();
        const float* b = curve->GetData();
        // Each new value comes from the old values around it; the old left neighbour is
        // kept aside because its place has been written by then.
        float previous = b[0];
        Curve::CSequentialStore store(*curve, 1);
        for (int j = 1; j <= count - 2; ++j) {
            const float value = b[j];
            const float next = b[j + 1];
            const float neighbour = previous > next ? previous : next;
            // Held to 0..1 so that values outside the range cannot bring 3 - g to zero.
            const float g = std::clamp(std::fabs(value - neighbour) / range, 0.0f, 1.0f);
            store.Put(((g + 1.0f) * value + (1.0f - g) * previous + (1.0f - g) * next) / (3.0f - g));
            previous = value;
        }
    }
}

} // namespace

int SmoothCurve(const CData<float>& input, CData<float>& output, int points)
{
    return FilterCurve<SmoothKernel>(input, output, points);
}

int DifferentiateCurve(const CData<float>& input, CData<float>& output, int points)
{
    return FilterCurve<SlopeKernel>(input, output, points);
}

int ScaleCurve(const CData<float>& input, CData<float>& output, float factor)
{
    const int count = input.GetCount();
    if (count == 0)
        return 0;
    const float* in = input.GetData();
    Curve::CSequentialStore store(output);
    store.Reserve(count);
    float batch[BATCH];
    for (int i = 0; i < count; i += BATCH) {
        const int n = std::min(BATCH, count - i);
        for (int k = 0; k < n; ++k)
            batch[k] = factor * in[i + k];
        store.Put(batch, n); // in place this writes only values already read
    }
    return 1;
}

int ShiftCurve(const CData<float>& input, CData<float>& output, int points)
{
    const int count = input.GetCount();
    if (count == 0)
        return 0;
    std::vector<float> copy;
    const float* in = input.GetData();
    if (&input == &output) {
        copy.assign(in, in + count);
        in = copy.data();
    }
    // A shift of the whole count or more leaves only the end value.
    const int n = std::clamp(points, -count, count);
    Curve::CSequentialStore store(output);
    store.Reserve(count);
    for (int i = 0; i < count; ++i) {
        const int from = std::clamp(i - n, 0, count - 1);
        store.Put(in[from]);
    }
    return 1;
}

int ResampleCurve(CData<float>& curve, int first, int last, bool padWithMinimum)
{
    const int count = curve.GetCount();
    if (count == 0)
        return 0;
    const int64_t length = std::abs(static_cast<int64_t>(last) - first + 1);
    if (length > INT_MAX)
        return 0;
    const float* old = curve.GetData();
    const float startPad = padWithMinimum ? curve.GetMinimum() : old[0];
    const float endPad = padWithMinimum ? curve.GetMinimum() : old[count - 1];
    std::vector<float> values(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) {
        const int64_t from = first + i;
        values[static_cast<size_t>(i)] = from < 0 ? startPad : from >= count ? endPad : old[from];
    }
    curve.Clear();
    Curve::CSequentialStore store(curve);
    store.Reserve(static_cast<int>(length));
    store.Put(values.data(), static_cast<int>(length));
    return 1;
}

int CurveMinMax(const CData<float>& curve, float* minimum, float* maximum, int i1, int i2)
{
    if (curve.GetCount() == 0)
        return 0;
    const int from = std::max(std::min(i1, i2), 0);
    const int to = std::min(std::max(i1, i2), curve.GetSize() - 1);
    const float* v = curve.GetData();
    float lo = VALUE_UNSET;
    float hi = 0.0f;
    for (int i = from; i <= to; ++i) {
        if (v[i] >= hi)
            hi = v[i];
        if (v[i] <= lo)
            lo = v[i];
    }
    *minimum = lo;
    *maximum = hi;
    return 1;
}

int SmoothDepthProfileCurves(std::span<CData<float>* const> curves, float rangeMinimum, float rangeMaximum)
{
    SmoothDepthProfile(curves.size(), [&](size_t i) { return curves[i]; }, rangeMinimum, rangeMaximum);
    return 1;
}

int SmoothDepthProfileCurves(std::span<const std::unique_ptr<CData<float>>> curves, float rangeMinimum,
                             float rangeMaximum)
{
    SmoothDepthProfile(curves.size(), [&](size_t i) { return curves[i].get(); }, rangeMinimum, rangeMaximum);
    return 1;
}
