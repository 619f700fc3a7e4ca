// Smoothing and differentiation of a million-value curve against a plain convolution of
// the same window over bare arrays (the reference the curve operations must keep up with).
#include "acquisition/CurveProcessing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int VALUES = 1000000;

std::vector<float> TestValues()
{
    std::vector<float> values(VALUES);
    for (int i = 0; i < VALUES; ++i)
        values[static_cast<size_t>(i)] = 1000.0f + 300.0f * std::sin(0.001f * float(i)) + float((i % 97) * 31 % 97);
    return values;
}

CData<float> TestCurve()
{
    const std::vector<float> values = TestValues();
    CData<float> curve(VALUES);
    for (int i = 0; i < VALUES; ++i)
        curve.Set(values[static_cast<size_t>(i)], i);
    return curve;
}

// The reference: out[i] = sum of w[d] x x[i + d] over the whole window, for the indexes
// where the window fits.
void ReferenceConvolution(const std::vector<float>& x, const std::vector<float>& w, std::vector<float>& out)
{
    const int h = static_cast<int>(w.size() / 2);
    const int n = static_cast<int>(x.size());
    for (int i = h; i < n - h; ++i) {
        float s = 0.0f;
        for (int d = -h; d <= h; ++d)
            s += w[static_cast<size_t>(d + h)] * x[static_cast<size_t>(i + d)];
        out[static_cast<size_t>(i)] = s;
    }
}

std::vector<float> SmoothWeights(int points)
{
    const int c = (points - 1) / 2;
    std::vector<float> w;
    for (int d = -c; d <= c; ++d)
        w.push_back(static_cast<float>(3.0 * (3.0 * c * c + 3.0 * c - 1.0 - 5.0 * d * d)
                                       / ((4.0 * c * c - 1.0) * (2.0 * c + 3.0))));
    return w;
}

std::vector<float> SlopeWeights(int points)
{
    const int c = (points - 1) / 2;
    const float den = static_cast<float>(c * (c + 1) * (2 * c + 1) / 3);
    std::vector<float> w;
    for (int d = -c; d <= c; ++d)
        w.push_back(static_cast<float>(d) / den);
    return w;
}

using CurveOperation = int (*)(const CData<float>&, CData<float>&, int);
using WeightsOf = std::vector<float> (*)(int);

// The operation from one curve into another of the same size.
void BM_Curve(benchmark::State& state, CurveOperation operation)
{
    const CData<float> input = TestCurve();
    CData<float> output(VALUES);
    for (auto _ : state) {
        operation(input, output, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(output.GetData());
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

// The plain convolution with the weights of the operation's window.
void BM_Reference(benchmark::State& state, WeightsOf weightsOf)
{
    const std::vector<float> x = TestValues();
    const std::vector<float> w = weightsOf(static_cast<int>(state.range(0)));
    std::vector<float> out(x.size());
    for (auto _ : state) {
        ReferenceConvolution(x, w, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}

BENCHMARK_CAPTURE(BM_Curve, SmoothCurve, &SmoothCurve)->Arg(5)->Arg(11)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reference, Smooth, &SmoothWeights)->Arg(5)->Arg(11)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Curve, DifferentiateCurve, &DifferentiateCurve)->Arg(5)->Arg(11)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reference, Differentiate, &SlopeWeights)->Arg(5)->Arg(11)->Arg(25)->Unit(benchmark::kMillisecond);

// In place, as the history replay applies a command to its processed curve.
void BM_SmoothCurveInPlace(benchmark::State& state)
{
    const CData<float> input = TestCurve();
    CData<float> curve(VALUES);
    for (auto _ : state) {
        state.PauseTiming();
        curve = input;
        state.ResumeTiming();
        SmoothCurve(curve, curve, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(curve.GetData());
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(BM_SmoothCurveInPlace)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
