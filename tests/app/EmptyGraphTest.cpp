// New documents of every kind before their first point: the window shows the frame, the
// titles and the energies of the settings, and no number that is not one of the data
// (no Min/Max line, no values made of the graphs' starting extremes).
#include "DocumentFixture.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "app/QuillonView.h"
#include "graph/AESMultiplexGraph.h"
#include "graph/AESMultiplexRegionGraph.h"
#include "graph/Graph.h"
#include "platform/draw/DrawContext.h"
#include "support/RecordingPage.h"

#include <QRegularExpression>

using namespace doctest;
using testsupport::RecordingPage;

namespace {

// What the view's graph draws in the view's graph area, text by text, as on its window.
QStringList DrawnTexts(const CQuillonView& view)
{
    RecordingPage page(QSize(760, 520), 96);
    CGraph* graph = view.GetShownGraph();
    EXPECT_NE(graph, nullptr);
    if (graph) {
        platform::CDC dc(&page);
        dc.MapLogicalSquare(platform::CRect(0, 0, 760, 520));
        graph->Draw(&dc, CQuillonView::ComputeGraphRect(&dc), view.GetZoom(), view.GetCycle());
    }
    return page.Texts();
}

// Texts that are numbers.
QStringList Numbers(const QStringList& texts)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9.]+(e[+-][0-9]+)?$"));
    QStringList numbers;
    for (const QString& text : texts)
        if (number.match(text).hasMatch())
            numbers.append(text);
    return numbers;
}

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end)
{
    auto region = std::make_unique<CAESSurvey>(start, end, 1.0f, 5.0f, 1);
    region->m_strName = QString::fromLatin1(name);
    return region;
}

} // namespace

TEST_F(DocumentTest, ANewDocumentOfEveryKindDrawsNoNumberThatIsNotItsData)
{
    Start();
    enum Setup { AS_MADE, WITH_REGIONS };
    const struct Case {
        const char* name;
        int type;
        bool regionGraph;
        Setup setup;
        QStringList numbers; // the energies or cycles the axis carries, in order; empty: none
    } cases[] = {
        {"alignment", ACQUISITION_TYPE_ALIGNMENT, false, AS_MADE, {}},
        {"survey", ACQUISITION_TYPE_SURVEY, false, AS_MADE, {}},
        {"multiplex bars", ACQUISITION_TYPE_MULTIPLEX, false, AS_MADE, {}},
        {"multiplex curves", ACQUISITION_TYPE_MULTIPLEX, true, AS_MADE, {}},
        {"multiplex bars with regions", ACQUISITION_TYPE_MULTIPLEX, false, WITH_REGIONS, {}},
        {"multiplex curves with regions", ACQUISITION_TYPE_MULTIPLEX, true, WITH_REGIONS,
         {"200", "210", "220", "230", "240", "250", "260", "270", "280", "290", "300"}},
        {"depth profile", ACQUISITION_TYPE_DEPTH_PROFILE, false, AS_MADE, {}},
        {"depth profile with regions", ACQUISITION_TYPE_DEPTH_PROFILE, false, WITH_REGIONS, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->m_viewOptions.m_bMultiplexSurveyGraph = c.regionGraph;
        app->m_nAcquisitionType = c.type;
        CQuillonDoc* document = NewDocument();
        ASSERT_NE(document, nullptr);
        CAcquisition* acquisition = document->GetCurrentAcquisition();
        ASSERT_NE(acquisition, nullptr);
        if (c.setup == WITH_REGIONS) {
            if (auto* multiplex = dynamic_cast<CAESMultiplex*>(acquisition)) {
                multiplex->AddRegion(Region("C", 200, 260));
                multiplex->AddRegion(Region("O", 250, 300));
                multiplex->ResetResults();
            } else if (auto* profile = dynamic_cast<CAESDepthProfile*>(acquisition)) {
                profile->DeleteRegions();
                profile->AddRegion(Region("C", 200, 260));
                profile->m_nCycles = 5;
                profile->ResetRawCurves();
            }
            acquisition->UpdateGraph();
        }
        CQuillonView* view = ShowActiveView();
        ASSERT_NE(view, nullptr);
        const QStringList texts = DrawnTexts(*view);
        const QString all = texts.join(QLatin1Char('|'));
        // The frame and its titles are there.
        EXPECT_FALSE(texts.isEmpty());
        for (const QString& text : texts) {
            EXPECT_FALSE(text.startsWith(QLatin1String("Min:")) || text.startsWith(QLatin1String("Max:"))) << all.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("2147483")) || text.contains(QLatin1String("e+09")))
                << all.toStdString();
        }
        const QStringList numbers = Numbers(texts);
        if (!c.numbers.isEmpty()) {
            EXPECT_EQ(numbers, c.numbers) << all.toStdString();
        }
        if (c.type == ACQUISITION_TYPE_MULTIPLEX && c.setup == AS_MADE) {
            EXPECT_TRUE(numbers.isEmpty()) << all.toStdString(); // no regions, no energies
        }
        if (c.type == ACQUISITION_TYPE_SURVEY || c.type == ACQUISITION_TYPE_ALIGNMENT) {
            EXPECT_EQ(numbers.size(), 11) << all.toStdString(); // the energies of the settings
        }
        app->GetDocTemplate()->CloseDocument(document);
    }
}
