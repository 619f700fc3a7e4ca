// The survey graph rendered off-screen: peaks where their energies are, zoom, spikes on
// long curves, decimation against the whole polyline, point-by-point drawing against a
// full drawing, surveys too short to scale, scaling, positions, markers, the cursor
// line, titles and the archive tail.
#include "graph/AESSurveyGraph.h"
#include "graph/SurveyGraph.h"
#include "graph/ViewOptions.h"

#include "BoxGraph.h"
#include "FakeSurvey.h"
#include "GraphPicture.h"
#include "support/ImageProbe.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;
using testsupport::InkBounds;
using testsupport::WhiteImage;

namespace {

const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGrey = qRgb(192, 192, 192);
using graphtest::kArea;
using graphtest::kNoZoom;

class SurveyGraphTest : public graphtest::GraphPictureTest {
protected:
    // The device column of a point index under the range first..last.
    static int ColumnOf(CSurveyGraph& graph, int index, int first, int last)
    {
        CPoint at;
        graph.ValueToPosition(index, 0.0f, &at, first, last);
        return Device(at).x();
    }
    // The column of x0..x1 where the colour reaches highest.
    int PeakColumn(int x0, int x1, QRgb colour) const
    {
        int best = x0;
        for (int x = x0; x <= x1; ++x) {
            if (Topmost(x, colour) < Topmost(best, colour))
                best = x;
        }
        return best;
    }
};

// The default survey range, 30 to 1030 eV at 1 eV, with Auger peaks of carbon, oxygen
// and copper.
struct CPeakSurvey : CFakeSurvey {
    CPeakSurvey() : CFakeSurvey(30.0f, 1.0f, 1001)
    {
        SetCurve(Peaks(100.0f, {{272.0f, 800.0f}, {503.0f, 500.0f}, {920.0f, 300.0f}}));
    }
};

} // namespace

TEST_F(SurveyGraphTest, PeaksFallAtTheXOfTheirEnergies)
{
    CPeakSurvey survey;
    CAESSurveyGraph graph;
    graph.SetSurvey(&survey);
    EXPECT_TRUE(Render(graph));

    const QRect plot = DevicePlot(graph);
    for (float energy : {272.0f, 503.0f, 920.0f}) {
        // Where the plot puts that energy, from its edges alone.
        const double expected = plot.left() + (energy - 30.0) / 1000.0 * plot.width();
        const int found = PeakColumn(int(expected) - 25, int(expected) + 25, kBlue);
        EXPECT_NEAR(found, expected, 1.5) << energy;
        // And back: the column maps to that energy's point.
        int index = -1;
        CPoint logical(MulDiv(found, LOGICAL_EXTENT, 1000), 0);
        ASSERT_TRUE(graph.PositionToPoint(&logical, &index, 0, 1000));
        EXPECT_NEAR(survey.EnergyOfPoint(index), energy, 2.0f) << energy;
    }
    // The tallest peak reaches the data maximum's height.
    CPoint top;
    graph.ValueToPosition(0, graph.GetDataMax(), &top, 0, 1000);
    EXPECT_NEAR(Topmost(PeakColumn(plot.left(), plot.right(), kBlue), kBlue), Device(top).y(), 1);
    // Every point of the curve lies on the plot.
    EXPECT_TRUE(plot.adjusted(0, -1, 1, 1).contains(ColourBounds(kBlue)));
}

TEST_F(SurveyGraphTest, ZoomMapsTheChosenRangeOntoThePlot)
{
    CPeakSurvey survey;
    CAESSurveyGraph graph;
    graph.SetSurvey(&survey);

    // A quarter cut from each end of the energies: points 250 to 750, 280 to 780 eV.
    EXPECT_TRUE(Render(graph, CRect(25, 0, 25, 0)));
    QRect plot = DevicePlot(graph);
    const double expected = plot.left() + (503.0 - 280.0) / 500.0 * plot.width();
    EXPECT_NEAR(PeakColumn(plot.left(), plot.right(), kBlue), expected, 1.5);
    const QRect blue = ColourBounds(kBlue);
    EXPECT_GE(blue.left(), plot.left());
    EXPECT_LE(blue.right(), plot.right());
    int index = -1;
    CPoint left(graph.GetPlotRect().left, 0), right(graph.GetPlotRect().right, 0);
    const CRect zoom(25, 0, 25, 0);
    ASSERT_TRUE(graph.PositionToPointZoomed(&left, &index, &zoom));
    EXPECT_EQ(index, 250);
    ASSERT_TRUE(graph.PositionToPointZoomed(&right, &index, &zoom));
    EXPECT_EQ(index, 750);

    // Half the value range cut from the top: the carbon peak is clipped at the plot top.
    // The full range is 20 to 980 (data 100 to 900 with a tenth of the span added).
    EXPECT_TRUE(Render(graph, CRect(0, 50, 0, 0)));
    EXPECT_FLOAT_EQ(graph.GetAxisMin(), 20.0f);
    EXPECT_FLOAT_EQ(graph.GetAxisMax(), 500.0f);
    plot = DevicePlot(graph);
    const int carbon = ColumnOf(graph, 242, 0, 1000);
    EXPECT_NEAR(Topmost(PeakColumn(carbon - 10, carbon + 10, kBlue), kBlue), plot.top(), 1);
    EXPECT_GE(ColourBounds(kBlue).top(), plot.top());
}

TEST_F(SurveyGraphTest, OnePointSpikeStaysVisibleOnAMillionPoints)
{
    const int points = 1000000;
    CFakeSurvey survey(0.0f, 0.001f, points);
    std::vector<float> values(points, 100.0f);
    values[654321] = 1000.0f; // a spike
    values[200000] = 0.0f;    // a dip
    survey.SetCurve(values);
    CSurveyGraph graph;
    graph.SetSurvey(&survey);

    struct Case { CRect zoom; int first; int last; };
    const Case cases[] = {{kNoZoom, 0, points - 1}, {CRect(10, 0, 10, 0), 99999, 899999}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Render(graph, c.zoom));
        CPoint high, low;
        graph.ValueToPosition(0, 1000.0f, &high, c.first, c.last);
        graph.ValueToPosition(0, 0.0f, &low, c.first, c.last);
        const int spike = ColumnOf(graph, 654321, c.first, c.last);
        const int dip = ColumnOf(graph, 200000, c.first, c.last);
        EXPECT_NEAR(PeakColumn(spike - 20, spike + 20, kBlue), spike, 1) << c.zoom.left;
        EXPECT_NEAR(Topmost(spike, kBlue), Device(high).y(), 1) << c.zoom.left;
        EXPECT_NEAR(Lowest(dip, kBlue), Device(low).y(), 1) << c.zoom.left;
        // Away from them the curve is the flat line.
        CPoint flat;
        graph.ValueToPosition(0, 100.0f, &flat, c.first, c.last);
        EXPECT_NEAR(Topmost((spike + dip) / 2, kBlue), Device(flat).y(), 1);
    }
}

TEST_F(SurveyGraphTest, DecimatedCurveIsThePictureOfTheWholePolyline)
{
    // A random walk of many points a pixel column, with steep and flat stretches.
    const int points = 50000;
    CFakeSurvey survey(100.0f, 0.02f, points);
    std::mt19937 random(7);
    std::normal_distribution<float> step(0.0f, 4.0f);
    std::vector<float> values(points);
    float v = 500.0f;
    for (float& value : values) {
        v += step(random);
        value = v;
    }
    survey.SetCurve(values);
    CSurveyGraph graph;
    graph.SetSurvey(&survey);

    for (const CRect& zoom : {kNoZoom, CRect(30, 10, 40, 5)}) {
        Render(graph, zoom);
        const QImage decimated = m_image;

        // The same picture without the curve, then every point as one polyline under
        // the same clipping.
        survey.m_nLastStored = 0;
        Render(graph, zoom);
        survey.m_nLastStored = points - 1;
        int first = 0, last = 0;
        graph.GetZoomedPointRange(&first, &last, 0, points - 1, &zoom);
        float xo, yo, xs, ys;
        const CRect plot = graph.GetPlotRect();
        graph.GetTransform(&xo, &yo, &xs, &ys, &plot, first, last);
        {
            CDC dc(&m_image);
            dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
            const int yTop = int(yo + graph.GetDataMax() * ys + 0.5f);
            const int yBottom = int(yo + graph.GetDataMin() * ys + 0.5f);
            graph.SetClipRegion(&plot, yTop, yBottom, &dc);
            std::vector<CPoint> line;
            for (int i = first; i <= last; ++i) {
                const int y = std::clamp(int(yo + values[size_t(i)] * ys + 0.5f), yTop - 47, yBottom + 47);
                line.emplace_back(int(xo + float(i - first) * xs + 0.5f), y);
            }
            dc.SelectObject(CPen(PS_SOLID, 1, RGB(0, 0, 255)));
            dc.Polyline(line.data(), int(line.size()));
        }
        // Column by column the curve spans the same rows, give or take the end pixel
        // the painter leaves out of each stroke.
        const QImage whole = m_image;
        int columns = 0;
        for (int x = 0; x < 1000; ++x) {
            m_image = decimated;
            const int top = Topmost(x, kBlue), bottom = Lowest(x, kBlue);
            m_image = whole;
            if (bottom < 0 && Lowest(x, kBlue) < 0)
                continue;
            ++columns;
            EXPECT_NEAR(top, Topmost(x, kBlue), 1) << x;
            EXPECT_NEAR(bottom, Lowest(x, kBlue), 1) << x;
        }
        EXPECT_GT(columns, 500);
    }
}

TEST_F(SurveyGraphTest, IncrementalDrawingEqualsTheSamePartOfAFullDrawing)
{
    // A second sweep under way: the first sweep's values stand in the curve, the grey
    // previous sweep behind it, and the new means arrive point by point.
    CPeakSurvey survey;
    survey.SetPrevious(survey.Peaks(90.0f, {{272.0f, 700.0f}, {503.0f, 450.0f}, {920.0f, 250.0f}}));
    survey.m_bSweeping = true;
    survey.m_nLastStored = 300;
    CAESSurveyGraph graph;
    graph.SetSurvey(&survey);
    Render(graph);
    EXPECT_GT(CountColour(kGrey), 0);

    // The first incremental drawing goes over the sweep from point 0 once.
    survey.m_nLastStored = 301;
    EXPECT_TRUE(Incremental(graph));
    EXPECT_EQ(graph.GetDrawnUpTo(), 301);
    EXPECT_FALSE(Incremental(graph)); // nothing new
    for (int i = 302; i <= 700; ++i) {
        survey.m_nLastStored = i;
        ASSERT_TRUE(Incremental(graph)) << i;
    }
    const QImage incremental = m_image;
    Render(graph);
    EXPECT_TRUE(incremental == m_image);

    // So it does on plots of other sizes, where the strokes meet at other pixels.
    for (const CRect& area : {CRect(0, 0, 32767, 32767), CRect(2000, 1000, 31000, 30000), CRect(900, 0, 25000, 20000)}) {
        m_area = area;
        survey.m_nLastStored = 100;
        Render(graph);
        for (int i = 101; i <= 900; ++i) {
            survey.m_nLastStored = i;
            ASSERT_TRUE(Incremental(graph)) << i;
        }
        const QImage pointByPoint = m_image;
        Render(graph);
        EXPECT_TRUE(pointByPoint == m_image) << area.left;
    }
    m_area = kArea;

    // A new sweep, a replay and a zoomed picture are redrawn whole.
    survey.m_nLastStored = 0;
    EXPECT_FALSE(Incremental(graph));
    survey.m_nLastStored = -1;
    EXPECT_FALSE(Incremental(graph));
    Render(graph, CRect(10, 0, 10, 0));
    survey.m_nLastStored = 701;
    EXPECT_FALSE(Incremental(graph));
    // So is a value beyond the range, which grows it.
    Render(graph);
    const float axisMax = graph.GetAxisMax();
    survey.SetValue(702, axisMax + 100.0f);
    survey.m_nLastStored = 702;
    EXPECT_FALSE(Incremental(graph));
    EXPECT_GT(graph.GetAxisMax(), axisMax);
}

TEST_F(SurveyGraphTest, SurveysOfOnePointOrNoneDrawAxesOnly)
{
    for (int points : {0, 1}) {
        CFakeSurvey survey(500.0f, 1.0f, points);
        if (points == 1)
            survey.SetCurve({250.0f});
        CAESSurveyGraph graph;
        graph.SetSurvey(&survey);
        survey.m_nLastStored = -1; // would widen to the whole curve
        EXPECT_FALSE(Render(graph)) << points;
        EXPECT_EQ(CountColour(kBlue), 0) << points;
        const QRect plot = DevicePlot(graph);
        EXPECT_FALSE(plot.isEmpty());
        // The two axes are there.
        EXPECT_TRUE(testsupport::IsInk(m_image.pixel(plot.left(), (plot.top() + plot.bottom()) / 2)));
        EXPECT_TRUE(testsupport::IsInk(m_image.pixel((plot.left() + plot.right()) / 2, plot.bottom())));

        int index = -1;
        CPoint middle = graph.GetPlotRect().CenterPoint();
        EXPECT_FALSE(graph.PositionToPoint(&middle, &index, 0, 0));
        CPoint at;
        EXPECT_FALSE(graph.PointToPosition(0, &at, 0, 0, 0));
        EXPECT_FALSE(Incremental(graph));
        float xo, yo, xs = -1, ys;
        const CRect r = graph.GetPlotRect();
        graph.GetTransform(&xo, &yo, &xs, &ys, &r, 0, 0);
        EXPECT_EQ(xs, 0.0f);
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        EXPECT_EQ(graph.DrawCurves(&dc, r, 0, 0, 0, 0, 0, false), 0);
    }
}

TEST_F(SurveyGraphTest, ScalingAddsTheMarginsAndOnlyGrows)
{
    struct Case { float lo; float hi; float axisMin; float axisMax; };
    const Case cases[] = {{100, 1100, 0, 1200}, {-50, 50, -60, 60}, {500, 500, 500, 500}};
    for (const Case& c : cases) {
        CFakeSurvey survey(0.0f, 1.0f, 3);
        survey.SetCurve({c.lo, c.hi, c.lo});
        CSurveyGraph graph;
        graph.SetSurvey(&survey);
        EXPECT_FLOAT_EQ(graph.GetAxisMin(), c.axisMin) << c.lo;
        EXPECT_FLOAT_EQ(graph.GetAxisMax(), c.axisMax) << c.lo;
    }

    CFakeSurvey survey(0.0f, 1.0f, 3);
    survey.SetCurve({100, 1100, 100});
    CSurveyGraph graph;
    graph.SetSurvey(&survey);
    survey.SetValue(1, 1150); // inside the margin: the range holds
    EXPECT_TRUE(graph.AutoScale(false, kNoZoom));
    EXPECT_FLOAT_EQ(graph.GetAxisMax(), 1200);
    survey.SetValue(1, 2100); // beyond: grows from the old range
    EXPECT_FALSE(graph.AutoScale(false, kNoZoom));
    EXPECT_FLOAT_EQ(graph.GetAxisMin(), 0);
    EXPECT_FLOAT_EQ(graph.GetAxisMax(), 2100 + 0.1f * 2100);
    survey.SetValue(1, 300); // the data extremes only widen until the next attach
    EXPECT_FALSE(graph.AutoScale(true, kNoZoom));
    EXPECT_FLOAT_EQ(graph.GetDataMax(), 2100);
    graph.SetSurvey(&survey);
    EXPECT_FLOAT_EQ(graph.GetDataMax(), 300);

    // Without a survey, or with an empty curve, nothing is scaled.
    CSurveyGraph lone;
    EXPECT_FALSE(lone.AutoScale(true, kNoZoom));
    survey.ClearCurve();
    EXPECT_FALSE(graph.AutoScale(true, kNoZoom));
    EXPECT_FALSE(Render(graph));
}

TEST_F(SurveyGraphTest, MarginsMakeRoomForVerticalLabels)
{
    struct Case { bool vertical; bool differentiated; bool ac; float bottom; float top; };
    const Case cases[] = {
        {false, true, true, 0.1f, 0.1f},
        {true, false, false, 0.1f, 0.15f},
        {true, false, true, 0.1f, 0.25f},
        {true, true, false, 0.15f, 0.1f},
        {true, true, true, 0.25f, 0.1f},
    };
    for (const Case& c : cases) {
        CFakeSurvey survey(0.0f, 1.0f, 3);
        survey.m_state.differentiated = c.differentiated;
        survey.m_state.atomicConcentration = c.ac;
        CSurveyGraph graph;
        graph.SetSurvey(&survey);
        graph.SetMarkerMargins(c.vertical);
        EXPECT_FLOAT_EQ(graph.GetBottomMargin(), c.bottom);
        EXPECT_FLOAT_EQ(graph.GetTopMargin(), c.top);
    }
}

TEST_F(SurveyGraphTest, PositionsAndPointsConvertBothWays)
{
    CPeakSurvey survey;
    CSurveyGraph graph;
    graph.SetSurvey(&survey);
    Render(graph);
    const CRect plot = graph.GetPlotRect();

    CPoint at;
    ASSERT_TRUE(graph.PointToPosition(473, &at, 0, 1000, 0));
    int index = -1;
    // Just left of the point's x (rounded to the nearest unit) is the point before:
    // positions are truncated to indexes, not rounded.
    CPoint before(at.x - 1, at.y), after(at.x + 1, at.y);
    ASSERT_TRUE(graph.PositionToPoint(&before, &index, 0, 1000));
    EXPECT_EQ(index, 472);
    ASSERT_TRUE(graph.PositionToPoint(&after, &index, 0, 1000));
    EXPECT_EQ(index, 473);
    EXPECT_EQ(at.y, graph.ValueToPosition(473, survey.Value(473), &at, 0, 1000));
    // The position of every point reads back as that point, whichever way it was rounded,
    // also with a zoom: the keyboard's cursor shows the point it moved to.
    for (const CRect zoom : {CRect(0, 0, 0, 0), CRect(17, 0, 41, 0)}) {
        int first = 0, last = 0;
        graph.GetZoomedPointRange(&first, &last, 0, 1000, &zoom);
        for (int i = first; i <= last; ++i) {
            CPoint position;
            ASSERT_TRUE(graph.PointToPositionZoomed(i, &position, &zoom, 0));
            ASSERT_TRUE(graph.PositionToPointZoomed(&position, &index, &zoom));
            ASSERT_EQ(index, i) << zoom.left;
        }
    }

    CPoint outside(plot.left - 1, at.y);
    EXPECT_FALSE(graph.PositionToPoint(&outside, &index, 0, 1000));
    outside.x = plot.right + 1;
    EXPECT_FALSE(graph.PositionToPoint(&outside, &index, 0, 1000));
    CPoint edge(plot.right, at.y);
    ASSERT_TRUE(graph.PositionToPoint(&edge, &index, 0, 1000));
    EXPECT_EQ(index, 1000);
    EXPECT_FALSE(graph.PointToPosition(1001, &at, 0, 1000, 0)); // beyond the values
    EXPECT_FALSE(graph.PointToPosition(100, &at, 200, 800, 0)); // outside the range
    EXPECT_FALSE(graph.PointToPosition(100, &at, 0, 1000, 1));  // no such curve
    graph.DetachAcquisition();
    EXPECT_FALSE(graph.PointToPosition(100, &at, 0, 1000, 0));
    EXPECT_FALSE(graph.PositionToPoint(&edge, &index, 0, 1000));
}

TEST_F(SurveyGraphTest, MarkersShowTheirLabelsValuesAndRegionLimits)
{
    // A pale curve and no grid, so that only the texts count as ink on the plot.
    GetViewOptions().m_surveyDataLine = LineStyle(PS_SOLID, 1, RGB(200, 200, 255));
    GetViewOptions().m_bShowGrid = false;
    CPeakSurvey survey;
    survey.m_markers.Add(std::make_unique<CMarker>("Cu", 920.0f, 0.0f, true));
    survey.m_markers.Add(std::make_unique<CMarker>("Cu1", 503.0f, 0.0f, 503.0f, 0.0f, true));
    survey.m_markers.Find("Cu")->m_fValue = 12.5f;
    survey.m_markers.Add(std::make_unique<CMarker>("Reg", 272.0f, 0.0f, 400.0f, 0.0f, true));
    CSurveyGraph graph;
    graph.SetSurvey(&survey);
    Render(graph);
    const QRect plot = DevicePlot(graph);
    CPoint cu;
    ASSERT_TRUE(graph.PointToPosition(890, &cu, 0, 1000, 0));
    const QPoint p = Device(cu);
    // The label stands above the peak, without a value while no concentration was run.
    const QRect above(p.x(), p.y() - 40, 40, 38);
    const QRect label = InkBounds(m_image, above);
    ASSERT_FALSE(label.isNull());
    // Region limits are drawn on named surveys only.
    const int x272 = ColumnOf(graph, 242, 0, 1000), x400 = ColumnOf(graph, 370, 0, 1000);
    EXPECT_EQ(CountColour(kRed), 0);

    survey.m_strName = "Cu";
    survey.m_state.atomicConcentration = true;
    Render(graph);
    for (int x : {x272, x400}) {
        EXPECT_EQ(m_image.pixel(x, (plot.top() + plot.bottom()) / 2), kRed) << x;
        EXPECT_EQ(Topmost(x, kRed), plot.top() + 1);
    }
    // With the concentration the value stands under the label, which moves one text
    // height up.
    const QRect both = InkBounds(m_image, QRect(p.x(), p.y() - 70, 60, 68));
    EXPECT_LT(both.top(), label.top() - 5);

    // Vertical labels on differentiated data run downward from below the point.
    GetViewOptions().m_bVerticalMarkers = true;
    survey.m_state = SurveyDataState{true, true, false, false};
    survey.m_strName.clear();
    Render(graph);
    ASSERT_TRUE(graph.PointToPosition(890, &cu, 0, 1000, 0));
    const QPoint q = Device(cu);
    const QRect below = InkBounds(m_image, QRect(q.x() - 20, q.y() + 1, 40, 60));
    ASSERT_FALSE(below.isNull());
    EXPECT_GT(below.height(), below.width());
    EXPECT_GE(below.top(), q.y() + 3); // 150 logical units down is 3 pixels
}

TEST_F(SurveyGraphTest, CursorLineInvertsAndComesAwayAgain)
{
    CPeakSurvey survey;
    CSurveyGraph graph;
    graph.SetSurvey(&survey);
    Render(graph);
    const QImage clean = m_image;
    const CRect plot = graph.GetPlotRect();
    const int x1 = plot.left + 5000, x2 = plot.left + 9000;
    {
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        EXPECT_EQ(graph.DrawCursorLine(&dc, x1, 0), 0); // not shown yet
        EXPECT_EQ(graph.BeginCursor(&dc, x1, 7), 1);
    }
    const QPoint d1 = Device(CPoint(x1, (plot.top + plot.bottom) / 2));
    EXPECT_EQ(m_image.pixel(d1), qRgb(0, 0, 0)); // white inverted
    {
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        graph.BeginCursor(&dc, x2, 8);
    }
    EXPECT_EQ(m_image.pixel(d1), qRgb(255, 255, 255));
    EXPECT_EQ(graph.GetCursorX(), x2);
    // A full drawing puts a shown cursor back.
    Render(graph);
    EXPECT_EQ(m_image.pixel(Device(CPoint(x2, (plot.top + plot.bottom) / 2))), qRgb(0, 0, 0));
    {
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        EXPECT_EQ(graph.EndCursor(&dc), 1);
    }
    EXPECT_FALSE(graph.IsCursorShown());
    EXPECT_TRUE(m_image == clean);
}

TEST_F(SurveyGraphTest, TitlesFollowTheDataShown)
{
    struct Case { bool viewProcessed; bool differentiated; bool stored; const char* title; };
    const Case cases[] = {
        {false, false, false, "N(E)"},
        {true, false, false, "N(E)"},
        {false, true, false, "N(E)"}, // the raw curves are shown
        {true, true, false, "dN(E)"},
        {false, false, true, "dN(E)"},
    };
    for (const Case& c : cases) {
        CFakeSurvey survey(0.0f, 1.0f, 3);
        survey.m_state = SurveyDataState{c.viewProcessed, c.differentiated, c.stored, false};
        CAESSurveyGraph graph;
        EXPECT_TRUE(graph.SetSurvey(&survey));
        EXPECT_EQ(graph.GetXAxisTitle(), "Kinetic Energy (eV)");
        EXPECT_EQ(graph.GetYAxisTitle(), c.title);
    }
}

TEST_F(SurveyGraphTest, ArchiveTailHoldsTheRangeAndReadsBackWithoutIt)
{
    CFakeSurvey survey(0.0f, 1.0f, 3);
    survey.SetCurve({100, 1100, 100});
    CAESSurveyGraph graph;
    graph.SetSurvey(&survey);
    GetViewOptions().m_surveyDataLine = LineStyle(PS_DASH, 3, RGB(1, 2, 3));

    QByteArray bytes;
    {
        CArchive ar(&bytes);
        graph.Serialize(ar);
    }
    // The graph base's block, then the survey graph's tail with the range and the AES
    // graph's tail.
    QByteArray tail;
    {
        CArchive ar(&tail);
        ar << int32_t(0) << 0.0f << 0.0f << 0.0f << 1200.0f << int32_t(0) << 0.0f << 0.0f;
    }
    ASSERT_GE(bytes.size(), 32);
    EXPECT_EQ(bytes.right(32), tail);

    CAESSurveyGraph loaded;
    {
        CArchive ar(bytes);
        loaded.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(loaded.GetXAxisTitle(), "Kinetic Energy (eV)");
    EXPECT_EQ(loaded.GetYAxisTitle(), "N(E)");
    EXPECT_EQ(loaded.GetAxisMax(), 0.0f); // recomputed when a survey attaches
    EXPECT_EQ(loaded.GetDataLineStyle(), LineStyle(PS_DASH, 3, RGB(1, 2, 3)));
}
