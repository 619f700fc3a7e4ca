// Curves thinned to the device's pixel columns: every device column a curve crosses gets
// its first point, its two extremes and its last point (fewer where they coincide).
// Within a column the points join only in vertical strokes, so the picture is that of
// the whole polyline, spikes and dips included, for the cost of at most four points a
// column however many points the curve holds.
#pragma once

#include "graph/CurveSummary.h"
#include "graph/SweepGraphSource.h"
#include "platform/draw/DrawContext.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <vector>

// The smallest and largest of n values (NaN left out; lo > hi when there is none).
void ValueRange(const float* v, int n, float* lo, float* hi);

// A context's conversion of logical coordinates to device pixels, the very one it gives
// the points of a polyline.
class CDeviceMapping {
public:
    explicit CDeviceMapping(const platform::CDC& dc)
        : m_windowOrigin(dc.GetWindowOrg()), m_viewportOrigin(dc.GetViewportOrg()),
          m_x(dc.GetViewportExt().cx, dc.GetWindowExt().cx), m_y(dc.GetViewportExt().cy, dc.GetWindowExt().cy)
    {
    }
    int X(int x) const { return m_x(x - m_windowOrigin.x) + m_viewportOrigin.x; }
    int Y(int y) const { return m_y(y - m_windowOrigin.y) + m_viewportOrigin.y; }
    // The device columns from logical x left to logical x right, both included.
    int Columns(int left, int right) const { return std::abs(X(right) - X(left)) + 1; }

private:
    platform::CPoint m_windowOrigin;
    platform::CPoint m_viewportOrigin;
    platform::CFixedMulDiv m_x;
    platform::CFixedMulDiv m_y;
};

// The polyline of points from..to of data (valid indexes, from < to) in device pixels,
// at most four points a device column and none repeating the one before, in polyline
// (emptied first).
// - columnOf(i): the device column of point i. The points of one column must follow one
//   another, as they do under a mapping that only grows or only falls with i.
// - rowOf(v): the device row of a value, one that only grows or only falls with v.
// - guessNext(column, start): a guess at the first point past the column that begins at
//   point start. It is checked and corrected here; a good one saves the search.
template <typename ColumnOf, typename RowOf, typename GuessNext>
void ColumnPolyline(const SurveyCurve& data, int from, int to, ColumnOf columnOf, RowOf rowOf, GuessNext guessNext,
                    std::vector<QPoint>& polyline)
{
    // How many columns ahead the values are fetched into the cache.
    constexpr int kColumnsAhead = 6;
    const float* values = data.values;
    CurveSummary* summary = data.summary;
    if (summary)
        summary->Update(values, data.count);
    // The extremes of a column's values: short runs scanned, long ones from the blocks.
    auto columnRange = [&](int start, int end, float* lowest, float* highest) {
        if (summary && end - start >= 2 * CurveSummary::BLOCK) {
            *lowest = 3.0e38f;
            *highest = -3.0e38f;
            summary->Extremes(values, data.size, start, end, lowest, highest);
        } else {
            ValueRange(values + start, end - start + 1, lowest, highest);
        }
    };
    auto add = [&](int x, int y) {
        if (polyline.empty() || polyline.back().x() != x || polyline.back().y() != y)
            polyline.emplace_back(x, y);
    };

    polyline.clear();
    int column = columnOf(from);
    for (int start = from; start <= to;) {
        // The last index of the column: the guess and its neighbour decide in the usual
        // case; otherwise steps growing from the guess bound the column's end and a
        // search between those bounds finds it.
        int inside = start, outside = to + 1; // in the column, and past it (or the end)
        int next = column;                     // the column at outside, once looked at
        const int guess = std::clamp(guessNext(column, start), start + 1, to + 1);
        if (guess <= to && (next = columnOf(guess)) == column) {
            inside = guess;
            for (int step = 1; inside + step <= to; step *= 2) {
                const int c = columnOf(inside + step);
                if (c != column) {
                    outside = inside + step;
                    next = c;
                    break;
                }
                inside += step;
            }
        } else {
            outside = guess;
            for (int step = 1; outside - step > start; step *= 2) {
                const int c = columnOf(outside - step);
                if (c == column) {
                    inside = outside - step;
                    break;
                }
                outside -= step;
                next = c;
            }
        }
        while (outside - inside > 1) {
            const int middle = inside + (outside - inside) / 2;
            const int c = columnOf(middle);
            if (c == column) {
                inside = middle;
            } else {
                outside = middle;
                next = c;
            }
        }
        const int end = inside;
        // The values where a column a few ahead begins and the one before it ends:
        // columns of many points lie pages apart, too far for the processor to fetch
        // them ahead by itself.
        const int ahead = end + 1 + kColumnsAhead * (end - start + 1);
        if (ahead <= to) {
            __builtin_prefetch(values + ahead);
            __builtin_prefetch(values + std::max(ahead - CurveSummary::BLOCK, 0));
        }

        float lowest = 0, highest = 0;
        columnRange(start, end, &lowest, &highest);
        // Every point of the column lies on its device column.
        add(column, rowOf(values[start]));
        if (lowest <= highest) { // else no number in the column
            // The extreme nearer the last value comes second, so the strokes run from
            // the first point to one extreme, to the other and back to the last.
            const bool lowFirst = std::fabs(values[end] - highest) < std::fabs(values[end] - lowest);
            add(column, rowOf(lowFirst ? lowest : highest));
            add(column, rowOf(lowFirst ? highest : lowest));
        }
        if (end != start)
            add(column, rowOf(values[end]));
        start = end + 1; // = outside, whose column is known
        column = next;
    }
}

// The mapping of a curve whose points stand evenly along x: point i at logical
// x = xOrigin + (i - first) * xScale, a value v at y = yOrigin + v * yScale held to
// low..high (NaN at low).
struct EvenCurveMapping {
    int first = 0;
    float xOrigin = 0, xScale = 0;
    float yOrigin = 0, yScale = 0;
    float low = 0, high = 0;
};

// ColumnPolyline of points from..to of data under that mapping on the context.
void EvenColumnPolyline(const platform::CDC& dc, const SurveyCurve& data, int from, int to,
                        const EvenCurveMapping& mapping, std::vector<QPoint>& polyline);
