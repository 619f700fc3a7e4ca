// Every graph kind drawn from documents acquired on the simulated instrument with a fixed
// seed and the manual clock: a survey, an alignment, a multiplex as bars, as region
// curves and one of its regions, and a depth profile with one of its regions; each also
// differentiated. Each picture is drawn twice and must come out the same and with
// something on it. With KIVRA_RENDER_DIR set, the pictures are also written there as
// PNG files, so that scripts/compare-graph-renders can compare the drawings of two
// versions of the program byte for byte.
#include "SurveyTestSupport.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "graph/Graph.h"
#include "platform/draw/DrawContext.h"
#include "support/ImageProbe.h"

#include <QImage>

#include <memory>

using namespace surveytest;
using platform::CDC;
using platform::CRect;

namespace {

const CRect kArea(300, 300, 32467, 32467);

QImage Picture(CGraph& graph)
{
    QImage image = testsupport::WhiteImage(1000, 700);
    CDC dc(&image);
    dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
    graph.Draw(&dc, kArea, CRect(), 0x7FFFFFFF);
    return image;
}

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float ev)
{
    auto survey = std::make_unique<CAESSurvey>(start, end, ev, 10.0f, 1);
    survey->m_strName = QString::fromLatin1(name);
    return survey;
}

class GraphRenderTest : public SurveyFixture {
protected:
    // Draws the graph twice, checks both pictures, and writes one where asked.
    void Render(CAcquisition& acquisition, const QString& region, const char* name)
    {
        SCOPED_TRACE(name);
        CGraph* graph = acquisition.GetGraph(region);
        ASSERT_NE(graph, nullptr);
        const QImage first = Picture(*graph);
        const QImage second = Picture(*graph);
        EXPECT_EQ(first, second);
        EXPECT_NE(first, testsupport::WhiteImage(1000, 700));
        const QString folder = qEnvironmentVariable("KIVRA_RENDER_DIR");
        if (!folder.isEmpty())
            EXPECT_TRUE(first.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"), "PNG"));
    }
};

} // namespace

TEST_F(GraphRenderTest, EachGraphKindDrawsTheSamePictureTwice)
{
    BuildSimulatorWithBeam(20240611);

    CAESSurvey survey;
    survey.SetParameters(200.0f, 1000.0f, 2.0f, 10.0f, 1);
    {
        RecordingWindow window(&survey);
        ASSERT_TRUE(RunToEnd(survey, window));
    }
    ASSERT_TRUE(survey.m_bComplete);
    Render(survey, QString(), "survey");
    ASSERT_TRUE(survey.ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    Render(survey, QString(), "survey-differentiated");

    CAESAlignment alignment;
    {
        RecordingWindow window(&alignment);
        window.onProgress = [&](int, platform::LPARAM lParam) {
            if (lParam == platform::PROGRESS_SWEEP_DONE)
                alignment.m_nStopRequest = STOP_AT_END;
        };
        ASSERT_TRUE(RunToEnd(alignment, window));
    }
    ASSERT_TRUE(alignment.m_bComplete);
    Render(alignment, QString(), "alignment");
    ASSERT_TRUE(alignment.ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    Render(alignment, QString(), "alignment-differentiated");

    CAESMultiplex multiplex;
    multiplex.DeleteRegions();
    multiplex.m_nRegions = 0;
    multiplex.AddRegion(Region("Cu", 905, 935, 0.5f));
    multiplex.AddRegion(Region("C", 262, 282, 1.0f));
    multiplex.m_nCycles = 2;
    multiplex.ResetResults();
    {
        RecordingWindow window(&multiplex);
        window.Clear();
        ASSERT_EQ(multiplex.Start(Document(), 0.0f, true, 0), 1);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                const std::vector<QString> texts = window.Texts();
                return !texts.empty() && texts.back() == QStringLiteral("Multiplex Complete");
            }));
    }
    ASSERT_TRUE(multiplex.m_bComplete);
    multiplex.UseBarGraph();
    Render(multiplex, QString(), "multiplex-bars");
    multiplex.UseRegionGraph();
    Render(multiplex, QString(), "multiplex-regions");
    Render(multiplex, QStringLiteral("C"), "multiplex-region-C");
    ASSERT_TRUE(multiplex.ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    Render(multiplex, QString(), "multiplex-regions-differentiated");
    multiplex.UseBarGraph();
    Render(multiplex, QString(), "multiplex-bars-differentiated");

    CAESDepthProfile profile;
    profile.DeleteRegions();
    profile.m_nRegions = 0;
    profile.AddRegion(Region("C", 262, 282, 1.0f));
    profile.AddRegion(Region("O", 493, 513, 1.0f));
    profile.AddRegion(Region("Cu", 910, 930, 1.0f));
    profile.m_nCycles = 4;
    profile.m_nPreSputterCycles = 1;
    profile.m_nSputterMode = SPUTTER_INTERVAL;
    profile.m_fSputterMinutes = 1.0f;
    profile.ResetRawCurves();
    {
        RecordingWindow window(&profile);
        window.Clear();
        ASSERT_EQ(profile.Start(Document(), 0.0f, true, 0), 1);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                const std::vector<QString> texts = window.Texts();
                return !texts.empty() && texts.back() == QStringLiteral("Profile Complete");
            }));
    }
    ASSERT_TRUE(profile.m_bComplete);
    Render(profile, QString(), "depth-profile");
    Render(profile, QStringLiteral("O"), "depth-profile-region-O");
    ASSERT_TRUE(profile.ApplyProcessing(QStringLiteral("Differentiate 7"), true));
    Render(profile, QString(), "depth-profile-differentiated");
}
