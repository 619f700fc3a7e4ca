// Values shared by the graphs, their markers and the curves they draw, and the range
// scan of a curve's values that the curves and the graphs' view of them share.
#pragma once

#include <algorithm>

// The not-set value (2^31) of curve minima, graph ranges and marker second points.
// 2^31 is exact in float and double alike, so comparisons hold in either type.
inline constexpr float VALUE_UNSET = 2147483648.0f;

// A logical coordinate from a transformed value: adds 0.5 and truncates, with values
// beyond any drawing (and NaN) held to a range the drawing layer converts safely.
inline int ToCoordinate(float value)
{
    constexpr float kLimit = 1.0e8f;
    if (!(value > -kLimit))
        return int(-kLimit);
    if (value > kLimit)
        return int(kLimit);
    return int(value + 0.5f);
}

// Extremes of values[first..last] inclusive of an array of size elements, from 2^31
// and -2^31; indexes outside the array are left out.
template <typename T>
void MinMaxOfRange(const T* values, int size, int first, int last, T* min, T* max)
{
    T lo = static_cast<T>(2147483647);
    T hi = static_cast<T>(-2147483646);
    const int from = std::max(first, 0);
    const int to = std::min(last, size - 1);
    for (int i = from; i <= to; ++i) {
        const T v = values[i];
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    *min = lo;
    *max = hi;
}

// A value axis over lo..hi widened by fractions of the span below and above; the lower
// end does not go below 0 when lo is not below it.
inline void MarginedAxis(float lo, float hi, float lowMargin, float highMargin, float* axisMin, float* axisMax)
{
    const float span = std::max(hi - lo, 0.0f);
    *axisMin = lo - span * lowMargin;
    if (lo >= 0.0f && *axisMin < 0.0f)
        *axisMin = 0.0f;
    *axisMax = hi + span * highMargin;
}

// The part of the whole value axis fullMin..fullMax that a zoom's bottom and top
// percentages leave.
inline void ZoomedAxis(float fullMin, float fullMax, int bottomPercent, int topPercent, float* axisMin, float* axisMax)
{
    const float span = fullMax - fullMin;
    *axisMin = fullMin + float(bottomPercent) / 100.0f * span;
    *axisMax = fullMax - float(topPercent) / 100.0f * span;
}
