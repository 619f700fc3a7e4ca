// The polylines a graph strokes, recorded in device pixels on a page of the graph tests'
// picture size, and the check of a polyline drawn column by column against the whole
// polyline of every point it stands for.
#pragma once

#include "graph/Graph.h"
#include "support/RecordingPage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <vector>

namespace graphtest {

using Polyline = std::vector<QPoint>;

// Every polyline a drawing of the graph strokes, on a 1000 x 700 page with the logical
// square on it, in the order they are drawn.
inline std::vector<Polyline> DrawnPolylines(CGraph& graph, const platform::CRect& area,
                                            const platform::CRect& zoom = platform::CRect())
{
    testsupport::RecordingPage page(QSize(1000, 700), 96);
    {
        platform::CDC dc(&page);
        dc.MapLogicalSquare(platform::CRect(0, 0, 1000, 700));
        graph.Draw(&dc, area, zoom, 0x7FFFFFFF);
    }
    // A long line of a wide pen is stroked in pieces that share their end points: they
    // make one line again.
    std::vector<Polyline> lines;
    for (const Polyline& piece : page.polylines) {
        if (!lines.empty() && !lines.back().empty() && !piece.empty() && lines.back().back() == piece.front())
            lines.back().insert(lines.back().end(), piece.begin() + 1, piece.end());
        else
            lines.push_back(piece);
    }
    return lines;
}

// A polyline of logical points as the context strokes it on that picture: in device
// pixels, a point that repeats the one before left out.
inline Polyline DeviceOf(std::vector<platform::CPoint> logical)
{
    QImage image(1000, 700, QImage::Format_RGB32);
    platform::CDC dc(&image);
    dc.MapLogicalSquare(platform::CRect(0, 0, 1000, 700));
    dc.LPtoDP(logical.data(), int(logical.size()));
    Polyline device;
    for (const platform::CPoint& p : logical) {
        if (device.empty() || device.back() != p.ToQPoint())
            device.push_back(p.ToQPoint());
    }
    return device;
}

// One device column of a polyline: the points that stand in it one after another.
struct PolylineColumn {
    int x = 0;
    QPoint first, last;
    int top = 0, bottom = 0; // the highest and lowest row
    int points = 0;
};

inline std::vector<PolylineColumn> ColumnsOf(const Polyline& line)
{
    std::vector<PolylineColumn> columns;
    for (const QPoint& p : line) {
        if (columns.empty() || columns.back().x != p.x())
            columns.push_back({p.x(), p, p, p.y(), p.y(), 0});
        PolylineColumn& c = columns.back();
        c.last = p;
        c.top = std::min(c.top, p.y());
        c.bottom = std::max(c.bottom, p.y());
        ++c.points;
    }
    return columns;
}

// The polyline drawn column by column strokes the picture of the whole one: the same
// columns in the same order, each entered at the whole one's first point of it, left at
// its last and spanning its highest and lowest row, with at most four points a column.
inline void ExpectColumnsOfWhole(const Polyline& drawn, const Polyline& whole)
{
    const std::vector<PolylineColumn> a = ColumnsOf(drawn), b = ColumnsOf(whole);
    ASSERT_EQ(a.size(), b.size());
    int wrong = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const bool same = a[i].x == b[i].x && a[i].first == b[i].first && a[i].last == b[i].last &&
                          a[i].top == b[i].top && a[i].bottom == b[i].bottom && a[i].points <= 4;
        if (!same && wrong++ == 0)
            ADD_FAILURE() << "column " << b[i].x << " (drawn " << a[i].x << "): rows " << a[i].top << ".."
                          << a[i].bottom << " of " << a[i].points << " points, whole " << b[i].top << ".."
                          << b[i].bottom;
    }
    EXPECT_EQ(wrong, 0) << "of " << b.size() << " columns";
}

// The highest and lowest row a polyline reaches in device column x (top > bottom when
// it has no point there).
inline std::pair<int, int> RowsAt(const Polyline& line, int x)
{
    int top = 1 << 30, bottom = -(1 << 30);
    for (const QPoint& p : line) {
        if (p.x() == x) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return {top, bottom};
}

} // namespace graphtest
