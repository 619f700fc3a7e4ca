// The gain curve's values and the geometry of its plot.
#include "instrument/GainCurvePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

float CGainCurve::Set(float value, int index)
{
    // The extremes only ever widen: a replaced value still counts toward the minimum and maximum
    // it set.
    if (index < 0 || index >= GetCount())
        m_values.push_back(value);
    else
        m_values[static_cast<size_t>(index)] = value;
    m_minimum = std::min(m_minimum, value);
    m_maximum = std::max(m_maximum, value);
    return value;
}

float CGainCurve::GetAt(int index) const
{
    // An out-of-range index reads as 0, not as an error.
    return index >= 0 && index < GetCount() ? m_values[static_cast<size_t>(index)] : 0.0f;
}

namespace gaincurve {

Rect PlotRect(const Rect& area, const TextMetrics& m)
{
    // Example: area 0,0,400,400 with countsWidth 30, height 12, descent 3 and zeroWidth 20 gives a
    // plot of 30,15,380,373.
    return {area.left + m.countsWidth, area.top + m.height + m.descent, area.right - m.zeroWidth,
            area.bottom - (2 * m.height + m.descent)};
}

double GridStep(double span)
{
    if (span <= 500.0)
        return 100.0;
    if (span <= 1000.0)
        return 200.0;
    return 500.0;
}

std::vector<GridLine> Grid(const Rect& plot, double start, double maximum)
{
    const double span = maximum - start;
    const double step = GridStep(span);
    const double steps = span / step;
    // Only whole steps get a line. Example: span 1250 uses step 500, so steps is 2.5 and n is 2;
    // with a 350-wide plot the pitch is 140, giving lines at left+140 (start+500) and left+280
    // (start+1000).
    const int n = static_cast<int>(steps);
    std::vector<GridLine> lines;
    if (n < 1)
        return lines;
    const int pitch = static_cast<int>(plot.Width() / steps + 0.5);
    for (int k = 1; k <= n; ++k)
        lines.push_back({plot.left + k * pitch, start + k * step});
    return lines;
}

std::vector<Point> CurvePoints(const Rect& plot, const CGainCurve& curve)
{
    std::vector<Point> points;
    const int count = curve.GetCount();
    if (count < 2)
        return points;
    const double pitch = static_cast<double>(plot.Width()) / (count - 1);
    const double smallest = curve.GetMinimum();
    const double difference = static_cast<double>(curve.GetMaximum()) - smallest;
    // A flat curve would divide by 0, so a difference of 1 is used instead. The smallest value
    // maps to plot.bottom, since its two scale terms cancel.
    const double scale = plot.Height() / (difference != 0.0 ? difference : 1.0);
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points.push_back({static_cast<int>(plot.left + i * pitch + 0.5),
                          static_cast<int>(plot.bottom + scale * smallest - scale * curve.GetAt(i) + 0.5)});
    return points;
}

int DefaultVoltageX(const Rect& plot, double start, double maximum, double defaultVoltage)
{
    const double span = maximum - start;
    if (!(span > 0.0))
        return 0;
    // Linear map of the voltage span onto the plot's width. Example: start 1000, maximum 2000,
    // width 500 and default 1500 give left+250.
    return static_cast<int>(plot.left + plot.Width() / span * (defaultVoltage - start));
}

double XToVoltage(const Rect& plot, int x, double start, double maximum, double step)
{
    const double span = maximum - start;
    const int64_t s = static_cast<int64_t>(step);
    if (plot.Width() == 0 || span == 0.0 || s < 1)
        return 0.0;
    const int64_t a =
        static_cast<int64_t>(static_cast<double>(x - plot.left) / plot.Width() * span + start + 0.5);
    // Example: a 1234 with step 50 gives 1234-34+50 = 1250, and a 1250 gives 1300.
    return static_cast<double>(a - a % s + s);
}

} // namespace gaincurve
