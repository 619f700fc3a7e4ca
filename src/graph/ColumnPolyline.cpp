// The value scan of a column and the column polyline of evenly spaced points, whose next
// column's first point follows from the mapping.
#include "graph/ColumnPolyline.h"

#include "graph/GraphTypes.h"

#include <cstring>

// Curves of a million points are scanned at every drawing: sixteen running minima and
// maxima side by side, four vector registers of each.
void ValueRange(const float* v, int n, float* lo, float* hi)
{
    float min = 3.0e38f, max = -3.0e38f;
    int i = 0;
    using Lanes = float __attribute__((vector_size(16)));
    if (n >= 16) {
        const Lanes start = {min, min, min, min}, end = {max, max, max, max};
        Lanes lows[4] = {start, start, start, start}, highs[4] = {end, end, end, end};
        for (; i + 16 <= n; i += 16) {
            for (int k = 0; k < 4; ++k) {
                Lanes a;
                std::memcpy(&a, v + i + 4 * k, sizeof a);
                lows[k] = a < lows[k] ? a : lows[k];
                highs[k] = a > highs[k] ? a : highs[k];
            }
        }
        for (int k = 0; k < 4; ++k) {
            for (int lane = 0; lane < 4; ++lane) {
                min = std::min(min, lows[k][lane]);
                max = std::max(max, highs[k][lane]);
            }
        }
    }
    for (; i < n; ++i) {
        min = v[i] < min ? v[i] : min;
        max = v[i] > max ? v[i] : max;
    }
    *lo = min;
    *hi = max;
}

void EvenColumnPolyline(const platform::CDC& dc, const SurveyCurve& data, int from, int to,
                        const EvenCurveMapping& mapping, std::vector<QPoint>& polyline)
{
    const int first = mapping.first;
    const float xOrigin = mapping.xOrigin, xScale = mapping.xScale;
    const float yOrigin = mapping.yOrigin, yScale = mapping.yScale;
    const float low = mapping.low, high = mapping.high;
    auto xOf = [&](int i) { return ToCoordinate(xOrigin + float(i - first) * xScale); };
    // Held to low..high as fmax and then fmin would hold it (NaN becomes low).
    auto yOf = [&](float v) {
        const float y = yOrigin + v * yScale;
        const float above = y > low ? y : low;
        return ToCoordinate(above < high ? above : high);
    };
    const CDeviceMapping device(dc);
    auto columnOf = [&](int i) { return device.X(xOf(i)); };
    auto rowOf = [&](float v) { return device.Y(yOf(v)); };

    // Where the next device column would begin, from the mapping.
    const platform::CPoint windowOrigin = dc.GetWindowOrg(), viewportOrigin = dc.GetViewportOrg();
    const platform::CSize windowExtent = dc.GetWindowExt(), viewportExtent = dc.GetViewportExt();
    const double deviceScale = double(viewportExtent.cx) / double(windowExtent.cx);
    const double windowOrg = windowOrigin.x, viewportOrg = viewportOrigin.x;
    const double direction = deviceScale * xScale < 0 ? -1.0 : 1.0;
    // Multiplications instead of divisions a column: a guess needs no exact quotient.
    const double logicalPerDevice = deviceScale == 0.0 ? 0.0 : 1.0 / deviceScale;
    const double indexPerLogical = xScale == 0.0f ? 0.0 : 1.0 / double(xScale);
    auto guessNext = [&](int column, int) {
        if (deviceScale == 0.0 || xScale == 0.0f)
            return to + 1;
        double logical = (column + 0.5 * direction - viewportOrg) * logicalPerDevice + windowOrg;
        // Logical x is whole: the next column begins at the first whole x at or past
        // the boundary.
        logical = direction > 0 ? std::ceil(logical) : std::floor(logical);
        const double index = std::ceil((logical - 0.5 - xOrigin) * indexPerLogical) + first;
        if (!std::isfinite(index))
            return to + 1;
        return int(std::clamp(index, double(from), double(to) + 1.0));
    };
    ColumnPolyline(data, from, to, columnOf, rowOf, guessNext, polyline);
}
