// The two multiplex graphs of a multiplex acquired on the simulated instrument: drawn
// during the run in place wherever they can (each in-place picture equal to a full
// drawing), then drawn whole with the region curves at their energies on the common
// axis, the legend in the chosen order and the bars as high as the results.
#include "SurveyTestSupport.h"

#include "acquisition/AESMultiplex.h"
#include "graph/AESMultiplexGraph.h"
#include "graph/AESMultiplexRegionGraph.h"
#include "graph/ViewOptions.h"
#include "platform/draw/DrawContext.h"
#include "support/ImageProbe.h"

#include <QImage>

#include <tuple>
#include <utility>

using namespace surveytest;
using platform::CDC;
using platform::CRect;
using testsupport::ColourBounds;

namespace {

const CRect kArea(300, 300, 32467, 32467);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 160, 0);

int DeviceX(int x) { return platform::MulDiv(x, 1000, platform::LOGICAL_EXTENT); }
int DeviceY(int y) { return platform::MulDiv(y, 700, platform::LOGICAL_EXTENT); }
QRect DevicePlot(const CGraph& graph)
{
    const CRect plot = graph.GetPlotRect();
    return QRect(QPoint(DeviceX(plot.left), DeviceY(plot.top)), QPoint(DeviceX(plot.right), DeviceY(plot.bottom)));
}

bool DrawWhole(CGraph& graph, QImage& image)
{
    image.fill(Qt::white);
    CDC dc(&image);
    dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
    return graph.Draw(&dc, kArea, CRect(), 0);
}

bool DrawInPlace(CGraph& graph, QImage& image)
{
    CDC dc(&image);
    dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
    return graph.DrawIncremental(&dc);
}

// The energy of the largest value of the region's raw curve.
float PeakEnergy(const CAESSurvey& region)
{
    std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
    const CSurvey::Curve& curve = *region.GetRawCurve(0);
    int best = 0;
    for (int i = 1; i < curve.GetCount(); ++i)
        if (curve.GetAt(i) > curve.GetAt(best))
            best = i;
    return region.IndexToEnergy(best);
}

class MultiplexGraphRunTest : public SurveyFixture {
protected:
    MultiplexGraphRunTest() : m_saved(GetViewOptions())
    {
        ViewOptions& options = GetViewOptions();
        for (int i = 0; i < REGION_LINE_STYLE_COUNT; ++i) {
            const QRgb colour = i % 2 == 0 ? kRed : kGreen;
            options.m_multiplexRegionLines[i] = LineStyle{platform::PS_SOLID, 2, platform::RGB(qRed(colour), qGreen(colour), qBlue(colour))};
        }
        options.m_nMultiplexLineStyleRepeat = 2;
        options.m_nMultiplexRegionOrder = REGION_ORDER_ORIGINAL;
    }
    ~MultiplexGraphRunTest() override { GetViewOptions() = m_saved; }

    ViewOptions m_saved;
};

} // namespace

TEST_F(MultiplexGraphRunTest, AMultiplexFromTheSimulatorIsDrawnInBothGraphs)
{
    BuildSimulatorWithBeam(20240611);
    CAESMultiplex multiplex;
    multiplex.DeleteRegions();
    multiplex.m_nRegions = 0;
    auto region = [](const char* name, float start, float end, float ev) {
        auto survey = std::make_unique<CAESSurvey>(start, end, ev, 10.0f, 1);
        survey->m_strName = QString::fromLatin1(name);
        return survey;
    };
    multiplex.AddRegion(region("Cu", 905, 935, 0.5f)); // red, the Cu line at 920 eV
    multiplex.AddRegion(region("C", 262, 282, 1.0f));   // green, the C line at 272 eV
    multiplex.m_nCycles = 2;
    multiplex.ResetResults();
    multiplex.UseRegionGraph();
    auto* curves = dynamic_cast<CAESMultiplexRegionGraph*>(multiplex.GetGraph(QString()));
    ASSERT_NE(curves, nullptr);
    CAESMultiplexGraph bars;
    bars.SetMultiplex(&multiplex);
    // A second region graph draws the whole picture of the same moment for comparison.
    CAESMultiplexRegionGraph reference;
    reference.SetMultiplex(&multiplex);

    // The view's drawing during the run, for each graph: in place when the graph can,
    // else whole again.
    QImage curveImage = testsupport::WhiteImage(1000, 700);
    QImage barImage = curveImage;
    QImage whole = curveImage;
    int curvesInPlace = 0, compared = 0, axisGrew = 0, curvesRegion = -2;
    int barsInPlace = 0, barsRedrawn = 0, barRegion = -2;
    RecordingWindow window(&multiplex);
    window.onProgress = [&](int count, platform::LPARAM) {
        SCOPED_TRACE(count);
        const int current = multiplex.m_nCurrentRegion;
        const std::pair axis(curves->GetLow(), curves->GetHigh());
        if (DrawInPlace(*curves, curveImage)) {
            ++curvesInPlace;
            EXPECT_EQ(current, curvesRegion);
            EXPECT_EQ(std::pair(curves->GetLow(), curves->GetHigh()), axis);
            // The whole picture of this moment, where it has the same value axis, is the
            // one drawn in place.
            ASSERT_TRUE(DrawWhole(reference, whole));
            if (reference.GetLow() == curves->GetLow() && reference.GetHigh() == curves->GetHigh()) {
                EXPECT_EQ(curveImage, whole);
                ++compared;
            }
        } else {
            // Within the region of the last full drawing, past its first point, only a
            // value beyond the axis asks for the whole picture again.
            if (current == curvesRegion && current >= 0 && multiplex.GetRegion(current)->LastStoredPoint() >= 1) {
                EXPECT_TRUE(curves->GetLow() < axis.first || curves->GetHigh() > axis.second);
                ++axisGrew;
            }
            ASSERT_TRUE(DrawWhole(*curves, curveImage));
            curvesRegion = current;
        }
        // The bars: in place exactly while the region of their last drawing is acquired.
        if (DrawInPlace(bars, barImage)) {
            ++barsInPlace;
            EXPECT_EQ(current, barRegion);
        } else {
            EXPECT_NE(current, barRegion);
            ++barsRedrawn;
            ASSERT_TRUE(DrawWhole(bars, barImage));
            barRegion = current;
        }
    };
    window.Clear();
    ASSERT_EQ(multiplex.Start(Document(), 0.0f, true, 0), 1);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            const std::vector<QString> texts = window.Texts();
            return !texts.empty() && texts.back() == QStringLiteral("Multiplex Complete");
        }));
    ASSERT_TRUE(multiplex.m_bComplete);
    EXPECT_GT(curvesInPlace, 100);
    EXPECT_GT(compared, 20);
    EXPECT_GT(axisGrew, 0);
    EXPECT_GT(barsInPlace, 100);
    // The first drawing, then Cu to C, C to Cu for the second cycle, Cu to C, and the end.
    EXPECT_EQ(barsRedrawn, 5);

    // The region curves on the common axis: C from its first point, Cu up to the last,
    // each with its highest value where its curve is highest.
    ASSERT_TRUE(DrawWhole(*curves, curveImage));
    const int axisPoints = curves->GetAxisPoints();
    ASSERT_EQ(axisPoints, 1347); // 262 to 935 eV at the smaller step, 0.5 eV
    const CRect plot = curves->GetPlotRect();
    const QRect devicePlot = DevicePlot(*curves);
    auto axisX = [&](float energy) {
        return DeviceX(plot.left + int(float(curves->EnergyToAxis(energy)) * float(plot.Width()) / float(axisPoints - 1)));
    };
    const QRect copper = ColourBounds(curveImage, kRed, devicePlot.adjusted(0, 0, 0, 1));
    const QRect carbon = ColourBounds(curveImage, kGreen, devicePlot.adjusted(0, 0, 0, 1));
    ASSERT_FALSE(copper.isNull());
    ASSERT_FALSE(carbon.isNull());
    EXPECT_NEAR(carbon.left(), devicePlot.left(), 1);
    EXPECT_NEAR(carbon.right(), axisX(282), 2);
    EXPECT_NEAR(copper.left(), axisX(905), 2);
    EXPECT_NEAR(copper.right(), devicePlot.right(), 2);
    for (const auto& [index, colour, bounds] :
         {std::tuple{0, kRed, copper}, std::tuple{1, kGreen, carbon}}) {
        SCOPED_TRACE(index);
        const int x = axisX(PeakEnergy(*multiplex.GetRegion(index)));
        const QRect column = ColourBounds(curveImage, colour, QRect(x - 1, devicePlot.top(), 3, devicePlot.height()));
        ASSERT_FALSE(column.isNull());
        EXPECT_LE(column.top(), bounds.top() + 2);
    }

    // The legend in the chosen order: list order puts Cu first, energy order C.
    for (const auto& [order, copperFirst] : {std::pair{REGION_ORDER_ORIGINAL, true}, std::pair{REGION_ORDER_ENERGY, false}}) {
        SCOPED_TRACE(order);
        GetViewOptions().m_nMultiplexRegionOrder = order;
        CAESMultiplexRegionGraph graph;
        graph.SetMultiplex(&multiplex);
        ASSERT_TRUE(DrawWhole(graph, whole));
        const QRect legend(DevicePlot(graph).right() + 2, 0, 1000, 700);
        const QRect red = ColourBounds(whole, kRed, legend);
        const QRect green = ColourBounds(whole, kGreen, legend);
        ASSERT_FALSE(red.isNull());
        ASSERT_FALSE(green.isNull());
        EXPECT_EQ(red.top() < green.top(), copperFirst);
    }

    // The bars stand on the x axis as high as the results.
    ASSERT_TRUE(DrawWhole(bars, barImage));
    const CRect barPlot = bars.GetPlotRect();
    for (const auto& [index, colour] : {std::pair{0, kRed}, std::pair{1, kGreen}}) {
        SCOPED_TRACE(index);
        const float result = multiplex.GetResult(index)->GetAt(0);
        ASSERT_GT(result, 0.0f);
        const QRect bar = ColourBounds(barImage, colour, DevicePlot(bars).adjusted(0, -20, 0, 1));
        ASSERT_FALSE(bar.isNull());
        const int top = DeviceY(barPlot.bottom - int(result / bars.GetMaximum() * float(barPlot.Height()) + 0.5f));
        EXPECT_NEAR(bar.top(), top, 1);
        EXPECT_NEAR(bar.bottom(), DeviceY(barPlot.bottom), 1);
    }
}
