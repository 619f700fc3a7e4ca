// The graph tests' picture: a 1000 x 700 white image with the logical square mapped on
// it, a graph drawn whole or point by point into an area of it, and the pixels read back.
#pragma once

#include "graph/Graph.h"
#include "BoxGraph.h"
#include "support/ImageProbe.h"

#include <gtest/gtest.h>

#include <QImage>

namespace graphtest {

using namespace platform;

inline const CRect kArea(300, 300, 32467, 32467);
inline const CRect kNoZoom;

// A 1000 x 700 picture with the logical square on it.
class GraphPictureTest : public ::testing::Test {
protected:
    GraphPictureTest() : m_image(testsupport::WhiteImage(1000, 700)) {}

    // Draws the graph on a fresh white picture and returns Draw's result.
    bool Render(CGraph& graph, const CRect& zoom = kNoZoom, int curve = 0x7FFFFFFF)
    {
        m_image.fill(Qt::white);
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        return graph.Draw(&dc, m_area, zoom, curve);
    }
    bool Incremental(CGraph& graph)
    {
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        return graph.DrawIncremental(&dc);
    }
    static QPoint Device(CPoint p)
    {
        return QPoint(MulDiv(p.x, 1000, LOGICAL_EXTENT), MulDiv(p.y, 700, LOGICAL_EXTENT));
    }
    static QRect DevicePlot(const CGraph& graph)
    {
        const CRect plot = graph.GetPlotRect();
        return QRect(Device(plot.TopLeft()), Device(plot.BottomRight()));
    }
    // The highest pixel of the colour in column x (image height when there is none).
    int Topmost(int x, QRgb colour) const
    {
        for (int y = 0; y < m_image.height(); ++y) {
            if (m_image.pixel(x, y) == colour)
                return y;
        }
        return m_image.height();
    }
    int Lowest(int x, QRgb colour) const
    {
        for (int y = m_image.height() - 1; y >= 0; --y) {
            if (m_image.pixel(x, y) == colour)
                return y;
        }
        return -1;
    }
    int CountColour(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                n += m_image.pixel(x, y) == colour ? 1 : 0;
        return n;
    }
    // The smallest rectangle holding every pixel of the colour.
    QRect ColourBounds(QRgb colour) const
    {
        QRect r;
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                if (m_image.pixel(x, y) == colour)
                    r |= QRect(x, y, 1, 1);
        return r;
    }

    ScopedGraphOptions m_options;
    QImage m_image;
    CRect m_area = kArea; // the graph area Render draws into
};

} // namespace graphtest
