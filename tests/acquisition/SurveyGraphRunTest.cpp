// The survey graph of a survey acquired on the simulated instrument: drawn point by
// point while the sweep runs, and with its Auger peaks at the x of their energies.
#include "SurveyTestSupport.h"

#include "graph/AESSurveyGraph.h"
#include "graph/ViewOptions.h"
#include "platform/draw/DrawContext.h"
#include "support/ImageProbe.h"

#include <QImage>

using namespace surveytest;
using platform::CDC;
using platform::CPoint;
using platform::CRect;

namespace {

const CRect kArea(300, 300, 32467, 32467);

QPoint Device(CPoint p)
{
    return QPoint(platform::MulDiv(p.x, 1000, platform::LOGICAL_EXTENT), platform::MulDiv(p.y, 700, platform::LOGICAL_EXTENT));
}

// The highest pixel of the curve's colour in column x (the image height when none).
int Topmost(const QImage& image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == qRgb(0, 0, 255))
            return y;
    }
    return image.height();
}

} // namespace

TEST_F(SurveyFixture, ASurveyOnTheSimulatorIsDrawnWithItsPeaksAtTheirEnergies)
{
    BuildSimulatorWithBeam(20240611);

    CAESSurvey survey; // 30 to 1030 eV at 1 eV
    survey.SetParameters(30.0f, 1030.0f, 1.0f, 20.0f, 1);
    auto* graph = dynamic_cast<CAESSurveyGraph*>(survey.GetGraph(QString()));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetSurvey(), &survey);

    // The view's drawing during the run: each stored point in place, the whole graph
    // again only when the graph asks for it.
    QImage image = testsupport::WhiteImage(1000, 700);
    int inPlace = 0, redrawn = 0;
    RecordingWindow window(&survey);
    window.onProgress = [&](int, platform::LPARAM) {
        CDC dc(&image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        if (graph->DrawIncremental(&dc)) {
            ++inPlace;
        } else {
            ++redrawn;
            image.fill(Qt::white);
            graph->Draw(&dc, kArea, CRect(), CSurveyGraph::ALL_CURVES);
        }
    };
    ASSERT_TRUE(RunToEnd(survey, window));
    ASSERT_TRUE(survey.m_bComplete);
    EXPECT_GT(inPlace, 900);
    EXPECT_LT(redrawn, 50);
    EXPECT_EQ(graph->GetYAxisTitle(), "N(E)");

    // The finished survey, drawn whole.
    image.fill(Qt::white);
    {
        CDC dc(&image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        EXPECT_TRUE(graph->Draw(&dc, kArea, CRect(), CSurveyGraph::ALL_CURVES));
    }
    const CRect logicalPlot = graph->GetPlotRect();
    const QRect plot(Device(logicalPlot.TopLeft()), Device(logicalPlot.BottomRight()));
    const CData<float>& raw = *survey.GetRawCurve(0);
    for (float line : {272.0f, 503.0f, 920.0f}) {
        SCOPED_TRACE(line);
        // The top of the line in the data, a few eV from its energy.
        const int centre = survey.EnergyToIndex(line);
        int top = centre;
        for (int i = centre - 6; i <= centre + 6; ++i)
            top = raw.GetAt(i) > raw.GetAt(top) ? i : top;
        ASSERT_GT(top, centre - 6);
        ASSERT_LT(top, centre + 6);
        // Where the plot puts that energy, from its edges alone; the curve stands
        // highest there among its neighbours.
        const double x = plot.left() + (survey.IndexToEnergy(top) - 30.0) / 1000.0 * plot.width();
        int highest = int(x) - 3;
        for (int c = int(x) - 3; c <= int(x) + 3; ++c)
            highest = Topmost(image, c) < Topmost(image, highest) ? c : highest;
        EXPECT_NEAR(highest, x, 1.5);
        EXPECT_LT(Topmost(image, highest), Topmost(image, int(x) - 12));
        EXPECT_LT(Topmost(image, highest), Topmost(image, int(x) + 12));
    }

    // Differentiated, the same survey is titled dN(E).
    ASSERT_TRUE(survey.ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    EXPECT_EQ(graph->GetYAxisTitle(), "dN(E)");
}

namespace {

// The main window's status pane.
class StatusPane : public platform::IMessageTarget {
public:
    StatusPane() { platform::SetMainWindowTarget(this); }
    ~StatusPane() override { platform::SetMainWindowTarget(nullptr); }
    platform::LRESULT HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM) override
    {
        if (message == platform::WM_SET_STATUS_TEXT)
            text = *reinterpret_cast<const QString*>(wParam);
        return 1;
    }
    QString text = QStringLiteral("(none)");
};

// A completed survey of 100 to 199 eV whose point i holds 2 i, drawn on a picture.
class SurveyCursorTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        {
            std::lock_guard<std::recursive_mutex> lock(survey.DataMutex());
            CData<float>* curve = survey.AddCurve();
            for (int i = 0; i < 100; ++i)
                curve->Set(float(2 * i), i);
        }
        survey.m_nLastStored = 99;
        survey.m_bComplete = true;
        survey.UpdateGraph();
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        graph().Draw(&dc, kArea, CRect(), CSurveyGraph::ALL_CURVES);
    }
    CSurveyGraph& graph() { return *static_cast<CSurveyGraph*>(survey.GetGraph(QString())); }
    CPoint PointOf(int index)
    {
        CPoint at;
        EXPECT_TRUE(graph().PointToPosition(index, &at, 0, 99, 0));
        return at;
    }

    CAESSurvey survey{100.0f, 199.0f, 1.0f, 20.0f, 1};
    QImage image = testsupport::WhiteImage(1000, 700);
    CDC dc{&image};
    StatusPane status;
    const CRect noZoom;
};

} // namespace

TEST_F(SurveyCursorTest, TheCursorReadOutShowsEnergyAndValueAndMovesTheLine)
{
    const QImage before = image;
    int index = 0;
    EXPECT_FLOAT_EQ(survey.TrackCursor(&dc, PointOf(40), noZoom, &index, QString(), CSurveyGraph::ALL_CURVES), 140.0f);
    EXPECT_EQ(index, 40);
    EXPECT_EQ(status.text, "140.00 eV   80");
    EXPECT_TRUE(graph().IsCursorShown());
    EXPECT_EQ(graph().GetCursorX(), PointOf(40).x);
    EXPECT_FALSE(image == before);

    // Off the plot nothing is read and the line stays.
    CPoint outside(graph().GetPlotRect().left - 100, PointOf(40).y);
    EXPECT_EQ(survey.TrackCursor(&dc, outside, noZoom, &index, QString(), 0), 0.0f);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(status.text, "140.00 eV   80");

    EXPECT_EQ(survey.EndTrackCursor(&dc, QString(), 0), 1);
    EXPECT_EQ(status.text, "");
    EXPECT_FALSE(graph().IsCursorShown());
    EXPECT_TRUE(image == before);
}

TEST_F(SurveyCursorTest, EndpointsBecomeTheRegionsTwoPointMarker)
{
    EXPECT_EQ(survey.SetEndpoints(&dc, PointOf(10), PointOf(30), noZoom, QString()), 2);
    CPoint outside(graph().GetPlotRect().right + 100, PointOf(30).y);
    EXPECT_EQ(survey.SetEndpoints(&dc, PointOf(10), outside, noZoom, QStringLiteral("Cu1")), 2);
    EXPECT_TRUE(survey.m_markerList.IsEmpty());

    // Positions are truncated to indexes: one unit right of a point is that point.
    auto right = [&](int i) { return PointOf(i) + CPoint(1, 0); };
    EXPECT_EQ(survey.SetEndpoints(&dc, right(10), right(30), noZoom, QStringLiteral("Cu1")), 1);
    EXPECT_EQ(survey.SetEndpoints(&dc, right(12), right(35), noZoom, QStringLiteral("Cu1")), 1);
    EXPECT_EQ(survey.SetEndpoints(&dc, right(50), right(60), noZoom, QStringLiteral("Ar1")), 1);
    ASSERT_EQ(survey.m_markerList.GetCount(), 2);
    const CMarker* cu = survey.m_markerList.Find(QStringLiteral("Cu1"));
    ASSERT_NE(cu, nullptr);
    EXPECT_TRUE(cu->m_bTwoPoints);
    EXPECT_TRUE(cu->m_bActive);
    EXPECT_FLOAT_EQ(cu->m_fX1, 112.0f);
    EXPECT_FLOAT_EQ(cu->m_fX2, 135.0f);
    EXPECT_EQ(cu->m_fY1, 0.0f);
    EXPECT_FALSE(survey.m_markerList.Find(QStringLiteral("Ar1"))->m_bActive);
}
