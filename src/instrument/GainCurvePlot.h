// The multiplier gain curve as the multiplier page holds and plots it, without any
// window: the curve's values, and the plot's geometry (plot rectangle, grid, points,
// the default-voltage line and the mapping of a pointer position to a voltage).
#pragma once

#include <limits>
#include <vector>

// The count rates of one gain-curve run, value i belonging to start + i x step, with
// their smallest and largest value; appended to by the run.
class CGainCurve {
public:
    // Appends value (any index below 0 or at the count appends; others replace).
    float Set(float value, int index);
    int GetCount() const { return static_cast<int>(m_values.size()); }
    float GetAt(int index) const;
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }

private:
    std::vector<float> m_values;
    float m_minimum = std::numeric_limits<float>::max();
    float m_maximum = std::numeric_limits<float>::lowest();
};

namespace gaincurve {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The text sizes the layout depends on, in the drawing's units.
struct TextMetrics {
    int zeroWidth = 0;  // width of "00 "
    int countsWidth = 0; // width of "Cts "
    int height = 0;      // height of "Cts "
    int descent = 0;     // the font's descent
};

// The plot inside the drawing area: less the counts label on the left, "00 " on the
// right, a line and the descent at the top and two lines and the descent at the bottom.
Rect PlotRect(const Rect& area, const TextMetrics& metrics);

// The grid's voltage step for a span: 100 V up to 500 V, 200 V up to 1000 V, else 500 V.
double GridStep(double span);

struct GridLine {
    int x = 0;
    double voltage = 0.0; // the label
};
// One line per whole grid step above the starting voltage, evenly pitched across the
// plot; none for an empty or negative span.
std::vector<GridLine> Grid(const Rect& plot, double start, double maximum);

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
// The curve's points across the plot, the smallest value on the bottom line and the
// largest on the top (an all-equal curve lies on the bottom line); none for a curve of
// fewer than 2 values, which cannot be drawn.
std::vector<Point> CurvePoints(const Rect& plot, const CGainCurve& curve);

// The x of the default voltage's line, or 0 (no line) when the span is not above 0.
int DefaultVoltageX(const Rect& plot, double start, double maximum, double defaultVoltage);

// The voltage a pointer at x points to: rounded to whole volts and then moved to the
// next multiple of the voltage per step above it (a + step when a is a multiple); 0 when
// the plot has no width, the span is 0 or the step is below 1 V.
double XToVoltage(const Rect& plot, int x, double start, double maximum, double step);

} // namespace gaincurve
