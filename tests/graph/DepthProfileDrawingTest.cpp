// The depth-profile graph rendered off-screen: depth zero and the numbers from there,
// the tick steps, the axes over time and depth with their titles, the concentration
// numbers, the zero baseline, the region pens and their repeat count, the cycle
// positions, the cursor line, drawing in place during a run, one cycle shown and a
// version-0 archive block.
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESSurvey.h"
#include "graph/AESDepthProfileGraph.h"
#include "graph/ViewOptions.h"
#include "platform/Archive.h"

#include "GraphPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

using namespace graphtest;

namespace {

const QRgb kColours[4] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 200, 0)};

// A complete profile whose regions R0, R1, ... hold the curves given (one value per
// cycle), with the sputter minutes spread over the sputtered cycles.
std::unique_ptr<CAESDepthProfile> Profile(const std::vector<std::vector<float>>& curves, int preSputter,
                                          float minutesPerCycle = 1.0f, float rate = 30.0f)
{
    auto profile = std::make_unique<CAESDepthProfile>();
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    for (size_t r = 0; r < curves.size(); ++r) {
        auto region = std::make_unique<CAESSurvey>(100.0f + 50.0f * float(r), 110.0f + 50.0f * float(r), 1.0f, 50.0f, 1);
        region->m_strName = QStringLiteral("R%1").arg(r);
        profile->AddRegion(std::move(region));
    }
    const int cycles = curves.empty() ? 0 : int(curves[0].size());
    profile->m_nCycles = cycles;
    profile->m_nPreSputterCycles = preSputter;
    profile->ResetRawCurves();
    {
        std::lock_guard<std::recursive_mutex> lock(profile->DataMutex());
        for (size_t r = 0; r < curves.size(); ++r)
            for (size_t c = 0; c < curves[r].size(); ++c)
                profile->m_rawCurves[r]->Set(curves[r][c], int(c));
    }
    profile->m_bComplete = true;
    profile->m_fTotalSputterMinutes = minutesPerCycle * float(std::max(cycles - preSputter - 1, 0));
    profile->m_fSputterRate = rate;
    profile->UpdateGraph();
    return profile;
}

std::vector<float> Ramp(int cycles, float from, float step)
{
    std::vector<float> values;
    for (int c = 0; c < cycles; ++c)
        values.push_back(from + step * float(c));
    return values;
}

class DepthProfileDrawingTest : public GraphPictureTest {
protected:
    DepthProfileDrawingTest()
    {
        ViewOptions& options = GetViewOptions();
        for (int i = 0; i < REGION_LINE_STYLE_COUNT; ++i) {
            const QRgb c = kColours[i % 4];
            options.m_profileRegionLines[i] = LineStyle{PS_SOLID, 2, RGB(qRed(c), qGreen(c), qBlue(c))};
        }
        options.m_nProfileLineStyleRepeat = 12;
        options.m_nDepthProfileXAxis = PROFILE_AXIS_CYCLES;
    }
    static CAESDepthProfileGraph& GraphOf(CAESDepthProfile& profile)
    {
        return *dynamic_cast<CAESDepthProfileGraph*>(profile.GetGraph(QString()));
    }
    // Ink pixels between y0 and y1 of the inkiest of the columns x - 1 .. x + 1 (the
    // device column of a logical x may round either way).
    int InkInColumn(int x, int y0, int y1) const
    {
        int most = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            int n = 0;
            for (int y = y0; y <= y1; ++y)
                n += testsupport::IsInk(m_image.pixel(x + dx, y)) ? 1 : 0;
            most = std::max(most, n);
        }
        return most;
    }
};

} // namespace

TEST_F(DepthProfileDrawingTest, DepthZeroLiesOneCycleRightOfTheYAxisWithTheNumbersStartingThereAtZero)
{
    GetViewOptions().m_bShowGrid = false;
    auto profile = Profile({Ramp(62, 100, 5), Ramp(62, 400, -5)}, 1);
    CAESDepthProfileGraph& graph = GraphOf(*profile);
    ASSERT_TRUE(Render(graph));
    const CRect plot = graph.GetPlotRect();
    // 61 cycles from the first to the last: depth zero one of them right of the y axis.
    EXPECT_NEAR(graph.GetDepthZeroX(), plot.left + plot.Width() / 61.0, 1.0);
    const CDepthProfileGraph::XAxis& axis = graph.GetDrawnAxis();
    EXPECT_EQ(axis.title, QStringLiteral("Cycles"));
    EXPECT_EQ(axis.firstNumber, 0);
    EXPECT_DOUBLE_EQ(axis.span, 60.0);
    EXPECT_DOUBLE_EQ(axis.step, 10.0);
    // Cycle 1 of the curves lies on the depth-zero line.
    CPoint at;
    ASSERT_TRUE(graph.CycleToPosition(1, &at, 0, 0, 61));
    EXPECT_NEAR(at.x, graph.GetDepthZeroX(), 1);
    // The line runs up the whole plot; without a grid the y axis is not drawn.
    const QRect device = DevicePlot(graph);
    const int zeroX = Device(CPoint(graph.GetDepthZeroX(), 0)).x();
    EXPECT_GE(InkInColumn(zeroX, device.top() + 5, device.bottom() - 5), device.height() - 12);
    EXPECT_LT(InkInColumn(device.left(), device.top() + 5, device.bottom() - 5), device.height() / 4);
    // The number 0 under the depth-zero line, none under the y axis.
    const QRect under(device.left() - 4, device.bottom() + 2, 8, 12);
    EXPECT_EQ(testsupport::InkCount(m_image, under), 0);
    EXPECT_GT(testsupport::InkCount(m_image, QRect(zeroX - 4, device.bottom() + 2, 9, 12)), 0);
}

TEST_F(DepthProfileDrawingTest, TickStepsAndAxesOverTimeAndDepth)
{
    struct Step {
        double span, step;
    };
    for (const Step& s : {Step{8, 1}, Step{10, 1}, Step{15, 2}, Step{45, 5}, Step{150, 20}, Step{400, 40}})
        EXPECT_DOUBLE_EQ(CDepthProfileGraph::TickStep(s.span), s.step) << s.span;

    struct Axis {
        int option;
        bool angstroms;
        double minutes, depth;
        int n;
        const char* title;
        double unitsPerCycle;
    };
    const Axis cases[] = {
        {PROFILE_AXIS_TIME, true, 0.04, 1.2, 50, "Time (secs.)", 2.4},
        {PROFILE_AXIS_TIME, true, 1.5, 45, 61, "Time (mins.)", 1.5},
        {PROFILE_AXIS_DEPTH, true, 1, 100, 50, "Depth (angstroms)", 100},
        {PROFILE_AXIS_DEPTH, true, 1, 100, 200, "Depth (microns)", 0.01},
        {PROFILE_AXIS_DEPTH, false, 1, 100, 50, "Depth (nm)", 10},
        {PROFILE_AXIS_DEPTH, false, 1, 3000, 50, "Depth (microns)", 0.3},
        {PROFILE_AXIS_CYCLES, true, 1, 30, 50, "Cycles", 1},
    };
    for (const Axis& c : cases) {
        SCOPED_TRACE(c.title);
        const auto axis = CDepthProfileGraph::ComputeXAxis(c.option, c.angstroms, c.minutes, c.depth, c.n, 0, 1);
        EXPECT_EQ(axis.title, QString::fromLatin1(c.title));
        EXPECT_NEAR(axis.unitsPerCycle, c.unitsPerCycle, 1e-9);
        EXPECT_NEAR(axis.span, (c.n - 1) * c.unitsPerCycle, 1e-9);
    }
    // Zoomed in past depth zero the numbers start at the first cycle's depth.
    EXPECT_EQ(CDepthProfileGraph::ComputeXAxis(PROFILE_AXIS_DEPTH, true, 1, 100, 10, 11, 1).firstNumber, 1000);

    // Drawn over 90 minutes of sputtering: the title and the numbers in minutes.
    auto profile = Profile({Ramp(62, 100, 5)}, 1, 1.5f);
    CAESDepthProfileGraph& graph = GraphOf(*profile);
    GetViewOptions().m_nDepthProfileXAxis = PROFILE_AXIS_TIME;
    ASSERT_TRUE(Render(graph));
    EXPECT_EQ(graph.GetXAxisTitle(), QStringLiteral("Time (mins.)"));
    EXPECT_DOUBLE_EQ(graph.GetDrawnAxis().span, 90.0);
    EXPECT_DOUBLE_EQ(graph.GetDrawnAxis().step, 10.0);
    GetViewOptions().m_nDepthProfileXAxis = PROFILE_AXIS_DEPTH;
    ASSERT_TRUE(Render(graph));
    EXPECT_EQ(graph.GetXAxisTitle(), QStringLiteral("Depth (angstroms)")); // 61 x 45 angstroms
    GetViewOptions().m_bProfileDepthAngstroms = false;
    ASSERT_TRUE(Render(graph));
    EXPECT_EQ(graph.GetXAxisTitle(), QStringLiteral("Depth (nm)"));
}

TEST_F(DepthProfileDrawingTest, ConcentrationsCarryYNumbersAtTwentyFortySixtyAndEightyPercentOnly)
{
    GetViewOptions().m_bShowGrid = false;
    for (bool concentrations : {true, false}) {
        SCOPED_TRACE(concentrations);
        auto profile = Profile({Ramp(10, 10, 5), Ramp(10, 90, -5)}, 1);
        if (concentrations) {
            std::lock_guard<std::recursive_mutex> lock(profile->DataMutex());
            profile->m_processedCurves.clear();
            for (int r = 0; r < 2; ++r) {
                profile->m_processedCurves.push_back(std::make_unique<CDepthProfile::Curve>(0));
                for (int c = 0; c < 10; ++c)
                    profile->m_processedCurves.back()->Set(r == 0 ? 10.0f + c : 90.0f - c, c);
            }
            profile->SetHistory(QStringLiteral("Differentiate 5\nAtomicConcentration\n"));
            profile->m_bProcessed = true;
            profile->m_bViewProcessed = true;
            profile->UpdateGraph();
        }
        CAESDepthProfileGraph& graph = GraphOf(*profile);
        EXPECT_EQ(graph.GetYAxisTitle(), concentrations ? QStringLiteral("%") : QStringLiteral("N(E)"));
        ASSERT_TRUE(Render(graph));
        const QRect plot = DevicePlot(graph);
        for (int j = 1; j <= 10; ++j) {
            if (j == 5)
                continue; // the y title stands beside the middle
            const int y = plot.bottom() - int(j * plot.height() / 10.0 + 0.5);
            const QRect beside(plot.left() - 18, y - 3, 16, 7);
            const bool numbered = concentrations && j % 2 == 0 && j < 10;
            EXPECT_EQ(testsupport::InkCount(m_image, beside) > 0, numbered) << "line " << j;
        }
        if (concentrations)
            EXPECT_DOUBLE_EQ(graph.m_dZoomMax, 100.0);
    }
}

TEST_F(DepthProfileDrawingTest, TheZeroBaselineStartsTheValueAxisAtZero)
{
    auto profile = Profile({Ramp(10, 50, 5)}, 0);
    CAESDepthProfileGraph& graph = GraphOf(*profile);
    ASSERT_TRUE(Render(graph));
    EXPECT_DOUBLE_EQ(graph.m_dRangeMin, 50.0);
    GetViewOptions().m_bProfileZeroBaseline = true;
    ASSERT_TRUE(Render(graph));
    EXPECT_DOUBLE_EQ(graph.m_dRangeMin, 0.0);
    EXPECT_DOUBLE_EQ(graph.m_dRangeMax, 95.0);
    // Zoomed by 50 % from the bottom: the lower half of the range is cut away.
    ASSERT_TRUE(Render(graph, CRect(0, 0, 0, 50)));
    EXPECT_DOUBLE_EQ(graph.m_dZoomMin, 47.5);
}

TEST_F(DepthProfileDrawingTest, ARepeatCountOfThreeGivesRegionsZeroThreeAndSixOnePen)
{
    GetViewOptions().m_nProfileLineStyleRepeat = 3;
    GetViewOptions().m_bShowGrid = false;
    // Flat curves, highest first: region 3 runs along the plot's top.
    auto profile = Profile({std::vector<float>(8, 10), std::vector<float>(8, 20), std::vector<float>(8, 30),
                            std::vector<float>(8, 40)},
                           0);
    CAESDepthProfileGraph& graph = GraphOf(*profile);
    graph.ApplyViewSettings();
    EXPECT_EQ(graph.RegionStyle(3).m_crColor, graph.RegionStyle(0).m_crColor);
    EXPECT_EQ(graph.RegionStyle(6).m_crColor, graph.RegionStyle(0).m_crColor);
    EXPECT_NE(graph.RegionStyle(1).m_crColor, graph.RegionStyle(0).m_crColor);
    ASSERT_TRUE(Render(graph));
    const QRect plot = DevicePlot(graph);
    EXPECT_NEAR(Topmost(plot.center().x(), kColours[0]), plot.top(), 2);
    EXPECT_EQ(CountColour(kColours[3]), 0);
    // A count beyond the table from the settings is held to it.
    GetViewOptions().m_nProfileLineStyleRepeat = 40;
    graph.ApplyViewSettings();
    EXPECT_EQ(graph.m_nStyleRepeat, 12);
    GetViewOptions().m_nProfileLineStyleRepeat = 0;
    graph.ApplyViewSettings();
    EXPECT_EQ(graph.m_nStyleRepeat, 1);
}

TEST_F(DepthProfileDrawingTest, CyclePositionsAndTheCursorLine)
{
    GetViewOptions().m_bShowGrid = false;
    auto profile = Profile({Ramp(11, 0, 10)}, 0);
    CAESDepthProfileGraph& graph = GraphOf(*profile);
    ASSERT_TRUE(Render(graph));
    const CRect plot = graph.GetPlotRect();
    for (int c : {0, 4, 10}) {
        SCOPED_TRACE(c);
        CPoint at;
        ASSERT_TRUE(graph.CycleToPosition(c, &at, 0, 0, 10));
        EXPECT_NEAR(at.x, plot.left + plot.Width() * c / 10.0, 1.0);
        EXPECT_NEAR(at.y, plot.bottom - plot.Height() * c / 10.0, 1.0);
        int cycle = -1;
        const CPoint inside(c == 10 ? plot.right : at.x + 2, at.y);
        ASSERT_TRUE(graph.PositionToCycle(&inside, &cycle, 0, 10));
        EXPECT_EQ(cycle, c);
    }
    CPoint at;
    EXPECT_FALSE(graph.CycleToPosition(11, &at, 0, 0, 10));
    EXPECT_FALSE(graph.CycleToPosition(0, &at, 1, 0, 10)); // no such region
    int cycle = 0;
    const CPoint left(plot.left - 10, plot.bottom);
    EXPECT_FALSE(graph.PositionToCycle(&left, &cycle, 0, 10));
    // Zoomed to the right half: the plot's left edge is cycle 5.
    const CRect zoom(50, 0, 0, 0);
    const CPoint edge(plot.left, plot.bottom);
    ASSERT_TRUE(graph.PositionToCycleZoomed(&edge, &cycle, &zoom));
    EXPECT_EQ(cycle, 5);

    // The cursor line inverts a column of the plot and puts it back when it ends.
    const QImage before = m_image;
    const int x = plot.left + plot.Width() / 3;
    {
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        EXPECT_EQ(graph.BeginCursor(&dc, x, 3), 1);
    }
    EXPECT_TRUE(graph.IsCursorShown());
    EXPECT_GT(InkInColumn(Device(CPoint(x, 0)).x(), DevicePlot(graph).top() + 2, DevicePlot(graph).bottom() - 2),
              DevicePlot(graph).height() / 2);
    {
        CDC dc(&m_image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        EXPECT_EQ(graph.EndCursor(&dc), 1);
    }
    EXPECT_FALSE(graph.IsCursorShown());
    EXPECT_EQ(m_image, before);
}

TEST_F(DepthProfileDrawingTest, DrawingInPlaceEqualsTheSamePartOfAFullDrawing)
{
    GetViewOptions().m_bShowGrid = false;
    // Ten planned cycles, three acquired; the first cycle holds the extremes, so the
    // value axis stays as later cycles arrive.
    const std::vector<float> full[2] = {{100, 40, 60, 50, 70}, {10, 30, 20, 35, 25}};
    auto profile = Profile({std::vector<float>(full[0].begin(), full[0].begin() + 3),
                            std::vector<float>(full[1].begin(), full[1].begin() + 3)},
                           0);
    profile->m_nCycles = 10;
    profile->m_bComplete = false;
    profile->m_bAcquiring = true;
    profile->m_nCurrentCycle = 3;
    profile->UpdateGraph();
    CAESDepthProfileGraph& graph = GraphOf(*profile);
    EXPECT_FALSE(Incremental(graph)); // nothing drawn yet
    ASSERT_TRUE(Render(graph));
    EXPECT_TRUE(Incremental(graph)); // the acquired cycles again
    EXPECT_EQ(graph.m_nDrawnUpTo, 2);
    EXPECT_TRUE(Incremental(graph)); // nothing new
    {
        std::lock_guard<std::recursive_mutex> lock(profile->DataMutex());
        for (int r = 0; r < 2; ++r)
            for (int c = 3; c < 5; ++c)
                profile->m_rawCurves[size_t(r)]->Set(full[r][size_t(c)], c);
    }
    profile->m_nCurrentCycle = 5;
    ASSERT_TRUE(Incremental(graph));
    EXPECT_EQ(graph.m_nDrawnUpTo, 4);
    const QImage inPlace = m_image;
    ASSERT_TRUE(Render(graph));
    // Between cycles 2 and 3, where no region name is written, the pictures agree.
    CPoint c2, c3;
    ASSERT_TRUE(graph.CycleToPosition(2, &c2, 0, 0, 9));
    ASSERT_TRUE(graph.CycleToPosition(3, &c3, 0, 0, 9));
    const QRect plot = DevicePlot(graph);
    const QRect strip(QPoint(Device(c2).x() + 3, plot.top()), QPoint(Device(c3).x() - 3, plot.bottom()));
    EXPECT_GT(testsupport::InkCount(m_image, strip), 0);
    EXPECT_EQ(inPlace.copy(strip), m_image.copy(strip));
    // A value beyond the axis asks for a full drawing.
    {
        std::lock_guard<std::recursive_mutex> lock(profile->DataMutex());
        profile->m_rawCurves[0]->Set(500, 5);
        profile->m_rawCurves[1]->Set(5, 5);
    }
    profile->m_nCurrentCycle = 6;
    EXPECT_FALSE(Incremental(graph));
    // So does a zoomed picture.
    ASSERT_TRUE(Render(graph, CRect(10, 0, 0, 0)));
    profile->m_nCurrentCycle = 7;
    EXPECT_FALSE(Incremental(graph));
}

TEST_F(DepthProfileDrawingTest, OneCycleShownDrawsWithoutFault)
{
    for (int preSputter : {0, 1}) {
        SCOPED_TRACE(preSputter);
        auto profile = Profile({{42.0f}, {17.0f}}, preSputter);
        CAESDepthProfileGraph& graph = GraphOf(*profile);
        for (int axis : {PROFILE_AXIS_CYCLES, PROFILE_AXIS_TIME, PROFILE_AXIS_DEPTH}) {
            GetViewOptions().m_nDepthProfileXAxis = axis;
            ASSERT_TRUE(Render(graph));
            EXPECT_DOUBLE_EQ(graph.GetDrawnAxis().span, 0.0);
        }
        CPoint at;
        ASSERT_TRUE(graph.CycleToPosition(0, &at, 0, 0, 0));
        EXPECT_EQ(at.x, graph.GetPlotRect().left);
        int cycle = -1;
        ASSERT_TRUE(graph.PositionToCycle(&at, &cycle, 0, 0));
        EXPECT_EQ(cycle, 0);
    }
    // A zoom onto one cycle of several.
    auto profile = Profile({Ramp(3, 1, 1)}, 0);
    ASSERT_TRUE(Render(GraphOf(*profile), CRect(50, 0, 50, 0)));
}

TEST_F(DepthProfileDrawingTest, AVersionZeroBlockReadsWithTheAutomaticAxis)
{
    QByteArray bytes;
    {
        CArchive ar(&bytes);
        CGraph base;
        base.Serialize(ar);
        ar << int32_t(0) << int32_t(24) << int32_t(2) << 0.0 << 0.0 << int32_t(1);
        ar << int32_t(0); // the AES block
    }
    CAESDepthProfileGraph graph;
    graph.SetAxisCycles(7);
    {
        CArchive ar(bytes);
        graph.Serialize(ar);
    }
    EXPECT_EQ(graph.m_nCycles, 24);
    EXPECT_EQ(graph.m_nPreSputterCycles, 2);
    EXPECT_TRUE(graph.m_bAutoAxisCycles);
    EXPECT_EQ(graph.m_nAxisCycles, 24);
    EXPECT_EQ(graph.GetAxisCycleCount(), 24);
}
