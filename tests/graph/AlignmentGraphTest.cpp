// The alignment graph rendered off-screen: the signal trend and its arrow, the grey
// previous sweep, the value axis after and during a run, the grid around the green centre
// line, windows of one point, positions and points, point-by-point drawing against a full
// drawing, long sweeps drawn column by column, titles and the archive block.
#include "graph/AESAlignmentGraph.h"
#include "graph/AlignmentGraph.h"
#include "graph/ViewOptions.h"

#include "FakeAlignment.h"
#include "GraphPicture.h"
#include "RecordedPolylines.h"

#include <cmath>

using namespace platform;
using graphtest::kNoZoom;

namespace {

const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGrey = qRgb(192, 192, 192);
const QRgb kCentre = qRgb(0, 128, 0);

// The default window, 1950 to 2050 eV at 1 eV, with a peak in the middle.
struct CPeakAlignment : CFakeAlignment {
    CPeakAlignment() : CFakeAlignment(1950.0f, 1.0f, 101) { SetCurve(Peaks(100.0f, {{2000.0f, 800.0f}})); }
};

class AlignmentGraphTest : public graphtest::GraphPictureTest {
protected:
    void SetUp() override { ResetTrend(); }
    void TearDown() override { ResetTrend(); }
    static void ResetTrend()
    {
        CAlignmentGraph::s_fAlignmentLastPeakToPeak = VALUE_UNSET;
        CAlignmentGraph::s_bAlignmentSignalUp = CAlignmentGraph::s_bAlignmentSignalDown = 0;
    }
    // Which arrow the picture shows at the area's top left: 1 up, -1 down, 0 none.
    int Arrow() const
    {
        const QPoint corner = Device(m_area.TopLeft());
        int green = 0, red = 0;
        for (int y = corner.y(); y < corner.y() + 16; ++y) {
            for (int x = corner.x(); x < corner.x() + 16; ++x) {
                const QRgb p = m_image.pixel(x, y);
                green += p == qRgb(0, 160, 0);
                red += p == qRgb(210, 0, 0);
            }
        }
        return green > 20 ? 1 : red > 20 ? -1 : 0;
    }
};

// A previous sweep of peak-to-peak value span.
std::vector<float> Span(const CFakeAlignment& alignment, float span)
{
    std::vector<float> values(size_t(alignment.m_nPoints), 100.0f);
    values[50] = 100.0f + span;
    return values;
}

// The graph with its transform open to the test.
struct COpenAlignmentGraph : CAESAlignmentGraph {
    using CAlignmentGraph::GetTransform;
};

} // namespace

TEST_F(AlignmentGraphTest, TheTrendArrowComparesThePreviousSweepsAtTwoPercent)
{
    CPeakAlignment alignment;
    alignment.m_bSweeping = true;
    alignment.m_nLastStored = 40;
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);

    // The first drawing of a run, before a sweep has finished: the empty previous sweep
    // falls short of anything before. (The text's smoothing leaves a few grey pixels.)
    Render(graph);
    EXPECT_EQ(Arrow(), -1);
    const int textGrey = CountColour(kGrey);

    const struct {
        float span;
        int arrow;
    } steps[] = {
        {1000.0f, 1}, // from the empty sweep up
        {1030.0f, 1}, // 3 % more: up
        {1015.0f, 1}, // within 2 %: the arrow stays
        {970.0f, -1}, // 4 % less: down
        {975.0f, -1}, // within 2 %: stays down
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.span);
        alignment.SetPrevious(Span(alignment, step.span));
        Render(graph);
        EXPECT_EQ(Arrow(), step.arrow);
        EXPECT_EQ(CAlignmentGraph::s_fAlignmentLastPeakToPeak, step.span);
        EXPECT_GT(CountColour(kGrey), textGrey + 100);
    }

    // Finished: no arrow, no grey sweep, and the trend starts again.
    alignment.m_bSweeping = false;
    alignment.m_nLastStored = 100;
    Render(graph);
    EXPECT_EQ(Arrow(), 0);
    EXPECT_LE(CountColour(kGrey), textGrey + 20);
    EXPECT_EQ(CAlignmentGraph::s_fAlignmentLastPeakToPeak, VALUE_UNSET);
    EXPECT_EQ(CAlignmentGraph::s_bAlignmentSignalDown, 0);
}

TEST_F(AlignmentGraphTest, TheValueAxisFitsTheLastSweepAndOnlyGrowsDuringARun)
{
    const struct {
        float low, high, axisLow, axisHigh;
    } cases[] = {
        {200.0f, 1200.0f, 100.0f, 1300.0f},
        {-50.0f, 50.0f, -60.0f, 60.0f},
        {10.0f, 110.0f, 0.0f, 120.0f}, // not below 0 for data that are not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.low);
        CFakeAlignment alignment(1950.0f, 1.0f, 11);
        std::vector<float> values(11, c.low);
        values[5] = c.high;
        alignment.SetCurve(values);
        CAESAlignmentGraph graph;
        graph.SetAlignment(&alignment);
        EXPECT_FLOAT_EQ(graph.GetLow(), c.axisLow);
        EXPECT_FLOAT_EQ(graph.GetHigh(), c.axisHigh);
        EXPECT_TRUE(Render(graph));
        EXPECT_FLOAT_EQ(graph.GetLow(), c.axisLow);
    }

    // During a run the axis keeps every value since the graph was attached.
    CFakeAlignment alignment(1950.0f, 1.0f, 11);
    alignment.m_bSweeping = true;
    alignment.SetCurve(std::vector<float>(11, 500.0f));
    alignment.SetValue(3, 1500.0f);
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);
    EXPECT_FLOAT_EQ(graph.GetHigh(), 1600.0f);
    alignment.SetValue(3, 600.0f); // the next sweep is lower
    Render(graph);
    EXPECT_FLOAT_EQ(graph.GetHigh(), 1600.0f);
    EXPECT_FLOAT_EQ(graph.GetRunMaximum(), 1500.0f);
    alignment.m_bSweeping = false;
    Render(graph);
    EXPECT_FLOAT_EQ(graph.GetHigh(), 610.0f);
}

TEST_F(AlignmentGraphTest, TheGreenCentreLineStandsWhereTheMiddleGridLineIsLeftOut)
{
    CPeakAlignment alignment;
    alignment.m_nLastStored = 100;
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);
    ASSERT_TRUE(graph.IsGridShown());
    EXPECT_TRUE(Render(graph));
    const QRect plot = DevicePlot(graph);
    const int centre = Device(CPoint((graph.GetPlotRect().left + graph.GetPlotRect().right) / 2, 0)).x();
    // The grid's black pixels in the columns x - 1 .. x + 1.
    auto darkInColumn = [&](int x) {
        int n = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = plot.top() + 2; y < plot.bottom() - 2; ++y)
                n += m_image.pixel(x + dx, y) == qRgb(0, 0, 0) ? 1 : 0;
        return n;
    };
    int centrePixels = 0;
    for (int y = plot.top(); y < plot.bottom(); ++y)
        centrePixels += m_image.pixel(centre, y) == kCentre ? 1 : 0;
    EXPECT_GT(centrePixels, plot.height() / 2);
    // The fourth and sixth divisions have their dotted grid lines, the fifth none: its
    // columns cross only the horizontal grid lines.
    const int division = plot.width() / 10;
    EXPECT_GT(darkInColumn(plot.left() + 4 * plot.width() / 10), 100);
    EXPECT_GT(darkInColumn(plot.left() + 6 * plot.width() / 10), 100);
    for (int x = centre - division / 2 + 2; x <= centre + division / 2 - 2; ++x) {
        SCOPED_TRACE(x);
        EXPECT_LT(darkInColumn(x), 40);
    }
    // The peak at 2000 eV lies on the centre line.
    int top = m_image.height(), peak = 0;
    for (int x = plot.left(); x <= plot.right(); ++x) {
        for (int y = 0; y < m_image.height(); ++y) {
            if (m_image.pixel(x, y) == kBlue) {
                if (y < top) {
                    top = y;
                    peak = x;
                }
                break;
            }
        }
    }
    EXPECT_NEAR(peak, centre, 2);
    EXPECT_EQ(graph.GetXAxisTitle(), QStringLiteral("Kinetic Energy (eV)"));
    EXPECT_EQ(graph.GetYAxisTitle(), QStringLiteral("N(E)"));
}

TEST_F(AlignmentGraphTest, PositionsAndPointsConvertBothWaysAndAOnePointWindowHasNone)
{
    CPeakAlignment alignment;
    alignment.m_nLastStored = 100;
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);
    const CRect zoom(20, 0, 30, 0); // points 20 to 70
    Render(graph, zoom);
    const CRect plot = graph.GetPlotRect();
    int index = -5;
    CPoint left(plot.left, plot.top);
    ASSERT_TRUE(graph.PositionToPointZoomed(&left, &index, &zoom));
    EXPECT_EQ(index, 20);
    CPoint right(plot.right, plot.top);
    ASSERT_TRUE(graph.PositionToPointZoomed(&right, &index, &zoom));
    EXPECT_EQ(index, 70);
    CPoint outside(plot.left - 1, plot.top);
    EXPECT_FALSE(graph.PositionToPointZoomed(&outside, &index, &zoom));
    EXPECT_EQ(index, 0);
    CPoint at;
    ASSERT_TRUE(graph.PointToPositionZoomed(45, &at, &zoom));
    ASSERT_TRUE(graph.PositionToPointZoomed(&at, &index, &zoom));
    EXPECT_EQ(index, 45);
    EXPECT_FALSE(graph.PointToPositionZoomed(10, &at, &zoom)); // left of the zoom
    EXPECT_FALSE(graph.PointToPositionZoomed(101, &at, &kNoZoom)); // beyond the values

    // A window of one point: titles, axes and centre line, no curve, no conversions.
    CFakeAlignment single(2000.0f, 1.0f, 1);
    single.SetCurve({500.0f});
    graph.SetAlignment(&single);
    EXPECT_FALSE(Render(graph));
    EXPECT_GT(CountColour(kCentre), 0);
    EXPECT_EQ(CountColour(kBlue), 0);
    CPoint middle((graph.GetPlotRect().left + graph.GetPlotRect().right) / 2, graph.GetPlotRect().top);
    EXPECT_FALSE(graph.PositionToPoint(&middle, &index, 0, 0));
    EXPECT_FALSE(graph.PointToPosition(0, &at, 0, 0));

    // Values beyond any drawing are held to coordinates the drawing takes.
    CFakeAlignment wild(1950.0f, 1.0f, 5);
    wild.SetCurve({1.0f, 3.0e38f, -3.0e38f, std::nanf(""), 2.0f});
    wild.m_nLastStored = 4;
    graph.SetAlignment(&wild);
    Render(graph);
}

TEST_F(AlignmentGraphTest, PointByPointDrawingMatchesTheFullDrawingAndRefusesWhereItCannot)
{
    CPeakAlignment alignment;
    alignment.SetPrevious(alignment.Peaks(90.0f, {{2000.0f, 700.0f}}));
    alignment.m_bSweeping = true;
    alignment.m_nLastStored = 30;
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);
    Render(graph);
    for (int i = 31; i <= 100; ++i) {
        alignment.m_nLastStored = i;
        ASSERT_TRUE(Incremental(graph)) << i;
    }
    EXPECT_EQ(graph.GetDrawnPoint(), 100);
    EXPECT_FALSE(Incremental(graph)); // nothing new
    const QImage pointByPoint = m_image;
    ResetTrend();
    Render(graph);
    EXPECT_TRUE(pointByPoint == m_image);

    // A new sweep, a replay, a zoomed picture and a growing axis are drawn again whole.
    alignment.m_nLastStored = 0;
    EXPECT_FALSE(Incremental(graph));
    alignment.m_nLastStored = -1;
    EXPECT_FALSE(Incremental(graph));
    Render(graph, CRect(10, 0, 10, 0));
    alignment.m_nLastStored = 50;
    EXPECT_FALSE(Incremental(graph));
    alignment.m_nLastStored = 40;
    Render(graph);
    alignment.SetValue(41, graph.GetHigh() + 100.0f);
    alignment.m_nLastStored = 41;
    EXPECT_FALSE(Incremental(graph));
}

TEST_F(AlignmentGraphTest, TheCursorLineInvertsAndComesAwayAgain)
{
    CPeakAlignment alignment;
    alignment.m_nLastStored = 100;
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);
    Render(graph);
    const QImage before = m_image;
    CDC dc(&m_image);
    dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
    CPoint at;
    ASSERT_TRUE(graph.PointToPosition(25, &at, 0, 100));
    EXPECT_TRUE(graph.BeginCursor(&dc, at.x, at.y));
    EXPECT_TRUE(graph.IsCursorShown());
    EXPECT_FALSE(before == m_image);
    EXPECT_TRUE(graph.EndCursor(&dc));
    EXPECT_FALSE(graph.IsCursorShown());
    EXPECT_TRUE(before == m_image);
}

TEST(AlignmentGraphArchive, TheBlockEndsWithTheAxisAndTheTailAndIsReadPast)
{
    CPeakAlignment alignment;
    CAESAlignmentGraph graph;
    graph.SetAlignment(&alignment);
    QByteArray bytes;
    {
        CArchive ar(&bytes);
        graph.Serialize(ar);
    }
    const float low = graph.GetLow(), high = graph.GetHigh();
    QByteArray tail;
    for (float f : {0.0f, 0.0f, low, high})
        tail += QByteArray(reinterpret_cast<const char*>(&f), 4);
    EXPECT_EQ(bytes.mid(bytes.size() - 32, 4), QByteArray(4, '\0')); // version 0
    EXPECT_EQ(bytes.mid(bytes.size() - 28, 16), tail);
    EXPECT_EQ(bytes.right(12), QByteArray(12, '\0'));

    CAESAlignmentGraph read;
    CArchive ar(bytes);
    read.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(read.GetLow(), VALUE_UNSET); // rebuilt when an alignment attaches
    EXPECT_EQ(read.GetXAxisTitle(), QStringLiteral("Kinetic Energy (eV)"));
}

TEST_F(AlignmentGraphTest, ALongSweepIsDrawnColumnByColumnAndAShortOnePointByPoint)
{
    struct Case {
        int points;
        bool byColumns;
    };
    for (const Case c : {Case{101, false}, Case{96001, true}}) {
        SCOPED_TRACE(c.points);
        // Noise over a window of 2400 eV, one point far above it and one far below.
        CFakeAlignment alignment(0.0f, 2400.0f / float(c.points - 1), c.points);
        const int spike = c.points / 3, dip = 2 * c.points / 3;
        std::vector<float> values(size_t(c.points));
        unsigned seed = 1;
        for (float& v : values) {
            seed = seed * 1103515245u + 12345u;
            v = 1000.0f + float((seed >> 16) % 200);
        }
        values[size_t(spike)] = 5000.0f;
        values[size_t(dip)] = 0.0f;
        alignment.SetCurve(values);
        COpenAlignmentGraph graph;
        graph.SetAlignment(&alignment);
        const std::vector<graphtest::Polyline> drawn = graphtest::DrawnPolylines(graph, m_area);
        ASSERT_EQ(drawn.size(), 1u);

        // Every point where the plot maps it, as a polyline through each would take it.
        const CRect plot = graph.GetPlotRect();
        float xScale = 0, yScale = 0, yOrigin = 0;
        graph.GetTransform(plot, 0, c.points - 1, &xScale, &yScale, &yOrigin);
        std::vector<CPoint> points;
        for (int i = 0; i < c.points; ++i)
            points.emplace_back(ToCoordinate(float(i) * xScale + float(plot.left)),
                                ToCoordinate(yOrigin + values[size_t(i)] * yScale));
        const graphtest::Polyline whole = graphtest::DeviceOf(points);
        const int columns = DevicePlot(graph).width() + 1;
        EXPECT_EQ(c.byColumns, c.points >= columns);
        if (c.byColumns) {
            EXPECT_LE(drawn[0].size(), size_t(4 * columns));
            graphtest::ExpectColumnsOfWhole(drawn[0], whole);
        } else {
            EXPECT_EQ(drawn[0], whole);
        }
        const QPoint high = graphtest::DeviceOf({points[size_t(spike)]})[0];
        const QPoint low = graphtest::DeviceOf({points[size_t(dip)]})[0];
        EXPECT_EQ(graphtest::RowsAt(drawn[0], high.x()).first, high.y());
        EXPECT_EQ(graphtest::RowsAt(drawn[0], low.x()).second, low.y());
    }
}
