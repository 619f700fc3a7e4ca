// Atomic concentrations that come out right: a homogeneous sample of known composition
// acquired on the simulated instrument at 3 kV, as a survey with its peaks marked and as
// a multiplex of the element lines, its concentrations computed with the starter element
// table that the build calibrates on the same instrument.
#include "SurveyTestSupport.h"

#include "acquisition/AESMultiplex.h"
#include "graph/Marker.h"
#include "graph/MarkerList.h"

#include <QDir>
#include <QFile>

#include <cmath>

using namespace surveytest;
using platform::board::SampleElement;
using platform::board::SampleLayer;

namespace {

struct Part {
    SampleElement element;
    const char* line; // the table's line of the element that is measured
    double percent;
};

// Carbon, oxygen, copper and nitrogen, mixed evenly through the sample.
const Part kMix[] = {
    {SampleElement::C, "C1", 45},
    {SampleElement::O, "O1", 25},
    {SampleElement::Cu, "Cu1", 20},
    {SampleElement::N, "N1", 10},
};
constexpr double kTolerancePoints = 3.0;

std::vector<SampleLayer> MixedSample()
{
    SampleLayer layer;
    for (const Part& part : kMix)
        layer.fraction[static_cast<size_t>(part.element)] = part.percent / 100.0;
    return {layer};
}

class ConcentrationTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        CElementTable::GetFolderPath(folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::remove(folder + "elem_aes.tbl");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVRA_STARTER_TABLE), folder + "elem_aes.tbl"));
        SetElementLinesFactory(OpenElementTableLines);
        BuildSimulatorWithBeam(59, MixedSample());
    }
    void TearDown() override
    {
        SetElementLinesFactory(nullptr);
        QDir(folder).removeRecursively();
        SurveyFixture::TearDown();
    }
    static const ElementRecord& Record(const CElementTable& table, const char* name)
    {
        const ElementRecord* record = table.FindByName(QString::fromLatin1(name));
        EXPECT_NE(record, nullptr) << name;
        static const ElementRecord none;
        return record ? *record : none;
    }

    QString folder;
};

} // namespace

TEST_F(ConcentrationTest, ASurveyWithItsPeaksMarkedGivesTheComposition)
{
    CElementTable table;
    ASSERT_TRUE(table.IsLoaded());
    CAESSurvey survey(30.0f, 1030.0f, 1.0f, 20.0f, 2);
    RecordingWindow window(&survey);
    ASSERT_TRUE(RunToEnd(survey, window));
    ASSERT_TRUE(survey.m_bComplete);
    // Each element marked at its line, as the element selection marks it.
    for (const Part& part : kMix)
        ASSERT_EQ(survey.AddElementMarkers(QString::fromLatin1(part.line),
                                           ElementRecord::ToNumber(Record(table, part.line).peak)),
                  1);
    ASSERT_TRUE(survey.ApplyProcessing(QStringLiteral("Differentiate 5"), false));
    ASSERT_TRUE(survey.CanApplyProcessing(QStringLiteral("AtomicConcentration")));
    ASSERT_TRUE(survey.ApplyProcessing(QStringLiteral("AtomicConcentration"), false));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    for (const Part& part : kMix) {
        const CMarker* marker = survey.Markers().Find(QString::fromLatin1(part.line));
        ASSERT_NE(marker, nullptr) << part.line;
        EXPECT_NEAR(marker->m_fValue, part.percent, kTolerancePoints) << part.line;
    }
}

TEST_F(ConcentrationTest, AMultiplexOfTheElementLinesGivesTheComposition)
{
    CElementTable table;
    ASSERT_TRUE(table.IsLoaded());
    CAESMultiplex multiplex;
    multiplex.DeleteRegions();
    multiplex.m_nRegions = 0;
    // The regions as the element selection makes them: the line's window, eV per step
    // and sweeps.
    for (const Part& part : kMix) {
        const ElementRecord& record = Record(table, part.line);
        auto region = std::make_unique<CAESSurvey>();
        region->m_strName = record.name;
        ASSERT_EQ(region->SetParameters(ElementRecord::ToNumber(record.lowerEnergy),
                                        ElementRecord::ToNumber(record.upperEnergy),
                                        ElementRecord::ToNumber(record.evPerStep), multiplex.m_fRegionTimePerStep,
                                        static_cast<int>(ElementRecord::ToNumber(record.sweeps))),
                  1);
        multiplex.AddRegion(std::move(region));
    }
    multiplex.m_nCycles = 2;
    multiplex.ResetResults();
    RecordingWindow window(&multiplex);
    ASSERT_TRUE(RunToEnd(multiplex, window));
    ASSERT_TRUE(multiplex.m_bComplete);
    ASSERT_TRUE(multiplex.ApplyProcessing(QStringLiteral("Differentiate 5"), false));
    ASSERT_TRUE(multiplex.CanApplyProcessing(QStringLiteral("AtomicConcentration")));
    ASSERT_TRUE(multiplex.ApplyProcessing(QStringLiteral("AtomicConcentration"), false));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    for (int i = 0; i < multiplex.GetRegionCount(); ++i) {
        const CMultiplex::Result* result = multiplex.GetResult(i);
        ASSERT_TRUE(result && result->GetCount() == 1) << kMix[i].line;
        EXPECT_NEAR(result->GetAt(0), kMix[i].percent, kTolerancePoints) << kMix[i].line;
    }
}
