// The multiplex graphs rendered off-screen: bars where the regions stand and as high as
// their results, their labels, no bars while a region lacks a result, the region curves
// at their energies on the common axis, the legend in the chosen order, an axis of one
// point, the repeat count held to the table, drawing in place during a run, and long
// regions drawn column by column against the whole polyline of their points.
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "graph/AESMultiplexGraph.h"
#include "graph/AESMultiplexRegionGraph.h"
#include "graph/ViewOptions.h"

#include "MultiplexResults.h"
#include "RecordedPolylines.h"
#include "support/ImageProbe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using graphtest::DeviceOf;
using graphtest::DrawnPolylines;
using graphtest::Polyline;
using testsupport::ColourBounds;
using testsupport::WhiteImage;

namespace {

const CRect kArea(300, 300, 32467, 32467);
const QRgb kColours[3] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255)};

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float ev, float value)
{
    auto region = std::make_unique<CAESSurvey>(start, end, ev, 50.0f, 1);
    region->m_strName = QString::fromLatin1(name);
    const int points = region->EnergyToIndex(end) + 1;
    CSurvey::Curve* curve = region->AddCurve();
    for (int i = 0; i < points; ++i)
        curve->Set(i == 1 ? value : value / 2, i);
    region->m_nLastStored = points - 1;
    return region;
}

// A region of 100 to 2500 eV at 0.01 eV (240 001 points): a slow wave with noise, one
// point far above it and one far below.
std::unique_ptr<CAESSurvey> LongRegion(int spike, int dip)
{
    auto region = std::make_unique<CAESSurvey>(100.0f, 2500.0f, 0.01f, 50.0f, 1);
    region->m_strName = QStringLiteral("Ag");
    const int points = region->EnergyToIndex(2500.0f) + 1;
    CSurvey::Curve* curve = region->AddCurve();
    unsigned seed = 1;
    for (int i = 0; i < points; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float value = 1000.0f + 300.0f * std::sin(float(i) / 5000.0f) + float((seed >> 16) % 50);
        curve->Set(i == spike ? 5000.0f : i == dip ? 0.0f : value, i);
    }
    region->m_nLastStored = points - 1;
    return region;
}

// Every point of a region's curve where the region graph's last drawing maps it on the
// whole axis, in logical units, as a polyline through each of them would take them.
std::vector<CPoint> RegionPoints(const CAESMultiplexRegionGraph& graph, const ISurveyGraphSource& region)
{
    float xScale = 0, yScale = 0, xOrigin = 0, yOrigin = 0;
    graph.GetTransform(graph.GetPlotRect(), 0, graph.GetAxisPoints() - 1, &xScale, &yScale, &xOrigin, &yOrigin);
    const SurveyCurve curve = region.ShownCurve(0);
    std::vector<CPoint> points;
    for (int k = 0; k < curve.count; ++k) {
        const float x = float(graph.RegionPointToAxis(k, region)) * xScale + xOrigin + 0.5f;
        points.emplace_back(ToCoordinate(x - 0.5f), int(curve.values[k] * yScale + yOrigin + 0.5f));
    }
    return points;
}

class MultiplexDrawingTest : public ::testing::Test {
protected:
    MultiplexDrawingTest() : m_saved(GetViewOptions()), m_image(WhiteImage(1000, 700))
    {
        ViewOptions& options = GetViewOptions();
        for (int i = 0; i < REGION_LINE_STYLE_COUNT; ++i)
            options.m_multiplexRegionLines[i] = LineStyle{PS_SOLID, 2, RGB(qRed(kColours[i % 3]), qGreen(kColours[i % 3]), qBlue(kColours[i % 3]))};
        options.m_nMultiplexLineStyleRepeat = 3;
    }
    ~MultiplexDrawingTest() override { GetViewOptions() = m_saved; }

    bool Render(CGraph& graph, const CRect& zoom = CRect())
    {
        m_image.fill(Qt::white);
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        return graph.Draw(&dc, kArea, zoom, 0);
    }
    bool Incremental(CGraph& graph)
    {
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        return graph.DrawIncremental(&dc);
    }
    static int DeviceX(int x) { return MulDiv(x, 1000, LOGICAL_EXTENT); }
    static int DeviceY(int y) { return MulDiv(y, 700, LOGICAL_EXTENT); }
    static QRect DevicePlot(const CGraph& graph)
    {
        const CRect plot = graph.GetPlotRect();
        return QRect(QPoint(DeviceX(plot.left), DeviceY(plot.top)), QPoint(DeviceX(plot.right), DeviceY(plot.bottom)));
    }

    ViewOptions m_saved;
    QImage m_image;
};

} // namespace

TEST_F(MultiplexDrawingTest, BarsStandAtEqualSpacingAsHighAsTheirResults)
{
    auto multiplex = WithResults({120, 300, 60});
    CAESMultiplexGraph graph;
    graph.SetMultiplex(multiplex.get());
    ASSERT_TRUE(Render(graph));
    EXPECT_FLOAT_EQ(graph.GetMaximum(), 330.0f);
    const CRect plot = graph.GetPlotRect();
    EXPECT_EQ(graph.GetOrigin(), CPoint(plot.left, plot.bottom));
    const float values[3] = {120, 300, 60};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect bar = ColourBounds(m_image, kColours[i], DevicePlot(graph).adjusted(0, -20, 0, 1));
        ASSERT_FALSE(bar.isNull());
        // At (i + 1) / 4 of the plot's width, from the x axis up to value / 330 of its height.
        const int x = DeviceX(plot.left + int((i + 1) * plot.Width() / 4.0 + 0.5));
        EXPECT_NEAR(bar.center().x(), x, 1);
        EXPECT_LE(bar.width(), 3);
        const int top = DeviceY(plot.bottom - int(values[i] / 330.0f * float(plot.Height()) + 0.5f));
        EXPECT_NEAR(bar.top(), top, 1);
        EXPECT_NEAR(bar.bottom(), DeviceY(plot.bottom), 1);
        // The label beside the bar's top.
        const QRect label = testsupport::InkBounds(m_image, QRect(x + 2, top - 12, 40, 24));
        EXPECT_FALSE(label.isNull());
    }
    EXPECT_EQ(CMultiplexGraph::ValueText(*multiplex, 120.0f), QStringLiteral("120"));
    EXPECT_EQ(CMultiplexGraph::ValueText(*multiplex, 60.4f), QStringLiteral("60"));

    // Concentrations: "%", no margin, one decimal place or two by the option.
    multiplex->m_bViewProcessed = true;
    multiplex->SetHistory(QStringLiteral("AtomicConcentration\n"));
    graph.SetMultiplex(multiplex.get());
    EXPECT_EQ(graph.GetYAxisTitle(), QStringLiteral("%"));
    EXPECT_EQ(graph.GetMargin(), 0.0f);
    EXPECT_EQ(CMultiplexGraph::ValueText(*multiplex, 33.333f), QStringLiteral("33.3 %"));
    GetViewOptions().m_nAcDecimalPlaces = 2;
    EXPECT_EQ(CMultiplexGraph::ValueText(*multiplex, 33.333f), QStringLiteral("33.33 %"));
}

TEST_F(MultiplexDrawingTest, ARegionWithoutAResultLeavesEveryBarOut)
{
    auto multiplex = WithResults({120, 300});
    multiplex->AddRegion(std::make_unique<CAESSurvey>(500.0f, 510.0f, 1.0f, 50.0f, 1));
    CAESMultiplexGraph graph;
    graph.SetMultiplex(multiplex.get());
    EXPECT_TRUE(Render(graph)); // axes, titles and names
    EXPECT_TRUE(ColourBounds(m_image, kColours[0]).isNull());
    EXPECT_TRUE(ColourBounds(m_image, kColours[1]).isNull());
    EXPECT_FALSE(testsupport::InkBounds(m_image).isNull());

    // Without a multiplex nothing is drawn.
    graph.DetachAcquisition();
    EXPECT_FALSE(Render(graph));
    EXPECT_TRUE(testsupport::InkBounds(m_image).isNull());
}

TEST_F(MultiplexDrawingTest, RegionCurvesLieAtTheirEnergiesAndTheLegendFollowsTheOrder)
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->AddRegion(Region("Cu1", 875, 935, 0.1f, 4000)); // red
    multiplex->AddRegion(Region("C", 250, 300, 0.5f, 3000));   // green
    const struct {
        int order;
        bool redFirst;
    } cases[] = {{REGION_ORDER_ENERGY, false}, {REGION_ORDER_ORIGINAL, true}, {REGION_ORDER_ALPHABETICAL, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        GetViewOptions().m_nMultiplexRegionOrder = c.order;
        CAESMultiplexRegionGraph graph;
        graph.SetMultiplex(multiplex.get());
        ASSERT_EQ(graph.GetAxisPoints(), 6851);
        ASSERT_TRUE(Render(graph));
        const CRect plot = graph.GetPlotRect();
        const QRect devicePlot = DevicePlot(graph);
        auto axisX = [&](float energy) {
            return DeviceX(plot.left + int(float(graph.EnergyToAxis(energy)) * float(plot.Width()) / 6850.0f));
        };
        const QRect carbon = ColourBounds(m_image, kColours[1], devicePlot.adjusted(0, 0, 0, 1));
        const QRect copper = ColourBounds(m_image, kColours[0], devicePlot.adjusted(0, 0, 0, 1));
        ASSERT_FALSE(carbon.isNull());
        ASSERT_FALSE(copper.isNull());
        EXPECT_NEAR(carbon.left(), devicePlot.left(), 1); // C starts at axis point 0
        EXPECT_NEAR(carbon.right(), axisX(300), 2);
        EXPECT_NEAR(copper.left(), axisX(875), 2);
        EXPECT_NEAR(copper.right(), devicePlot.right(), 2);
        // The peaks reach the top of the data, below the plot's top by the margin.
        EXPECT_GT(copper.top(), devicePlot.top());
        EXPECT_LT(copper.top(), carbon.top());

        // The legend right of the plot, one line a region.
        const QRect legend(devicePlot.right() + 2, 0, 1000, 700);
        const QRect redName = ColourBounds(m_image, kColours[0], legend);
        const QRect greenName = ColourBounds(m_image, kColours[1], legend);
        ASSERT_FALSE(redName.isNull());
        ASSERT_FALSE(greenName.isNull());
        EXPECT_EQ(redName.top() < greenName.top(), c.redFirst);
        EXPECT_LT(std::max(redName.right(), greenName.right()), 1000);
    }
}

TEST_F(MultiplexDrawingTest, AnAxisOfOnePointAndAnyRepeatCountDrawWithoutFault)
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    auto region = std::make_unique<CAESSurvey>(500.0f, 500.0f, 1.0f, 50.0f, 1);
    region->m_strName = QStringLiteral("Fe");
    region->AddCurve()->Set(10.0f, 0);
    multiplex->AddRegion(std::move(region));
    for (const int repeat : {0, -3, 40}) {
        SCOPED_TRACE(repeat);
        GetViewOptions().m_nMultiplexLineStyleRepeat = repeat;
        CAESMultiplexRegionGraph graph;
        EXPECT_EQ(graph.GetStyleRepeat(), repeat == 40 ? CMultiplexGraph::REGION_STYLE_COUNT : 1);
        graph.SetMultiplex(multiplex.get());
        ASSERT_EQ(graph.GetAxisPoints(), 1);
        float xScale = 0, yScale = 0, xOrigin = 0, yOrigin = 0;
        graph.GetTransform(CRect(0, 0, 100, 100), 0, 0, &xScale, &yScale, &xOrigin, &yOrigin);
        EXPECT_TRUE(std::isfinite(xScale) && std::isfinite(yScale) && std::isfinite(yOrigin));
        EXPECT_TRUE(Render(graph));
        EXPECT_TRUE(Render(graph, CRect(10, 10, 10, 10)));
        CAESMultiplexGraph bars;
        bars.SetMultiplex(multiplex.get());
        EXPECT_TRUE(Render(bars));
    }
}

TEST_F(MultiplexDrawingTest, DuringARunTheGraphsDrawInPlaceUntilTheyMustRedraw)
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->AddRegion(Region("Cu1", 875, 935, 0.1f, 4000));
    multiplex->AddRegion(Region("C", 250, 300, 0.5f, 3000));
    multiplex->ComputePeakToPeak();
    CAESSurvey& copper = *multiplex->GetRegion(0);
    multiplex->m_nCurrentRegion = 0;

    // The bar graph: in place while the region stays, a full redraw when it changes.
    CAESMultiplexGraph bars;
    bars.SetMultiplex(multiplex.get());
    EXPECT_FALSE(Incremental(bars)); // never drawn
    Render(bars);
    EXPECT_TRUE(Incremental(bars));
    multiplex->m_nCurrentRegion = 1;
    EXPECT_FALSE(Incremental(bars));
    multiplex->m_nCurrentRegion = 0;

    // The region graph adds the newest points, and the picture is the full one's.
    CAESMultiplexRegionGraph graph;
    graph.SetMultiplex(multiplex.get());
    Render(graph);
    const QImage full = m_image.copy();
    copper.m_nLastStored = 200;
    Render(graph);
    EXPECT_NE(m_image, full);
    copper.m_nLastStored = 600;
    EXPECT_TRUE(Incremental(graph));
    EXPECT_EQ(m_image, full);
    // Another region, or a value above the axis, asks for a full redraw.
    multiplex->m_nCurrentRegion = 1;
    EXPECT_FALSE(Incremental(graph));
    multiplex->m_nCurrentRegion = 0;
    Render(graph);
    copper.GetRawCurve(0)->Set(1.0e6f, 5);
    EXPECT_FALSE(Incremental(graph));
    copper.m_nLastStored = 0;
    Render(graph);
    EXPECT_FALSE(Incremental(graph)); // nothing beyond the first point yet
}

TEST_F(MultiplexDrawingTest, ARegionOfManyPointsIsDrawnColumnByColumnKeepingEachColumnsExtremes)
{
    const int spike = 123457, dip = 200003;
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->AddRegion(LongRegion(spike, dip));
    const CAESSurvey& region = *multiplex->GetRegion(0);
    ASSERT_EQ(region.SweepPoints(), 240001);
    CAESMultiplexRegionGraph graph;
    graph.SetMultiplex(multiplex.get());

    const std::vector<Polyline> drawn = DrawnPolylines(graph, kArea);
    ASSERT_EQ(drawn.size(), 1u);
    const std::vector<CPoint> points = RegionPoints(graph, region);
    const int columns = DevicePlot(graph).width() + 1;
    EXPECT_LE(drawn[0].size(), size_t(4 * columns));
    graphtest::ExpectColumnsOfWhole(drawn[0], DeviceOf(points));
    // The one point above the rest and the one below reach their rows.
    const QPoint high = DeviceOf({points[spike]})[0], low = DeviceOf({points[dip]})[0];
    EXPECT_EQ(graphtest::RowsAt(drawn[0], high.x()).first, high.y());
    EXPECT_EQ(graphtest::RowsAt(drawn[0], low.x()).second, low.y());
    EXPECT_LT(high.y() + 50, low.y());
}

TEST_F(MultiplexDrawingTest, RegionsOfFewerPointsThanThePlotHasColumnsAreDrawnPointByPoint)
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->AddRegion(Region("Cu1", 875, 935, 0.1f, 4000)); // 601 points
    multiplex->AddRegion(Region("C", 250, 300, 0.5f, 3000));   // 101
    multiplex->AddRegion(Region("Fe", 500, 510, 1.0f, 2000));  // 11
    CAESMultiplexRegionGraph graph;
    graph.SetMultiplex(multiplex.get());

    const std::vector<Polyline> drawn = DrawnPolylines(graph, kArea);
    ASSERT_EQ(drawn.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const CAESSurvey& region = *multiplex->GetRegion(r);
        ASSERT_LT(region.SweepPoints(), DevicePlot(graph).width());
        EXPECT_EQ(drawn[size_t(r)], DeviceOf(RegionPoints(graph, region)));
    }
}
