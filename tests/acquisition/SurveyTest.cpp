// The survey without its worker: point counts, energies and time estimates, parameters
// from and to the settings, processing commands, the range crop, element markers, the
// concentration scan and the archive block.
#include "SurveyTestSupport.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/CurveTestSupport.h"
#include "acquisition/DataEditDialogs.h"
#include "acquisition/ElementLines.h"
#include "graph/Graph.h"
#include "graph/TextAnnotation.h"
#include "graph/ViewOptions.h"
#include "platform/Archive.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <cmath>

using namespace surveytest;
using platform::CArchive;

namespace {

// A completed survey whose raw curves hold the given values.
void Fill(CAESSurvey& survey, const std::vector<std::vector<float>>& curves)
{
    for (const auto& values : curves) {
        CData<float>* curve = survey.AddCurve();
        for (size_t i = 0; i < values.size(); ++i)
            curve->Set(values[i], static_cast<int>(i));
    }
    survey.m_bComplete = true;
}

std::vector<float> Ramp(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(i);
    return v;
}

QByteArray Store(CAcquisition& acquisition)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    acquisition.Serialize(ar);
    return bytes;
}

ElementLine Line(const char* name, float peak, float lower, float upper, float sens3)
{
    ElementLine line;
    line.name = QString::fromLatin1(name);
    line.peak = peak;
    line.diffPeak = peak + 2;
    line.lowerEnergy = lower;
    line.upperEnergy = upper;
    line.sens3 = sens3;
    return line;
}

} // namespace

TEST(SurveyParameters, PointsEnergiesAndTimeEstimates)
{
    CAESSurvey survey;
    EXPECT_EQ(survey.m_nPoints.load(), 1001);
    EXPECT_EQ(survey.m_nSweeps.load(), 10);
    EXPECT_EQ(survey.GetTimePerStep(), 50.0f);
    EXPECT_EQ(CAESSurvey::ComputePoints(100.0f, 100.4f, 0.5f), 2);
    EXPECT_EQ(CAESSurvey::ComputePoints(30.0f, 1030.0f, 0.0f), 0); // no step, no points
    EXPECT_EQ(survey.IndexToEnergy(20), 50.0f);
    EXPECT_EQ(survey.EnergyToIndex(50.9f), 20);
    EXPECT_EQ(EstimateSurveySweeps(30, 1030, 1, 50, 20), 24);
    EXPECT_NEAR(EstimateSurveyMinutes(30, 1030, 1, 50, 10), 8.34f, 0.005f);
    EXPECT_EQ(survey.SweepsForMinutes(20), 24);
    // Without a controller there is no sweep delay to add.
    SetAcquisitionControl(nullptr);
    EXPECT_FLOAT_EQ(survey.GetAcquisitionMinutes(), (9 * 300 + 50 * 10010) / 60000.0f);

    // Parameters are refused while the survey holds data.
    EXPECT_EQ(survey.SetParameters(100, 200, 0.5f, 20, 3), 1);
    EXPECT_EQ(survey.m_nPoints.load(), 201);
    survey.m_bComplete = true;
    EXPECT_EQ(survey.SetParameters(30, 1030, 1, 50, 10), 0);
    EXPECT_EQ(survey.SetStartEnergy(10), 0);
    EXPECT_EQ(survey.GetStartEnergy(), 100.0f);
    const auto clone = survey.CloneSetup();
    auto* copy = dynamic_cast<CAESSurvey*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nPoints.load(), 201);
    EXPECT_EQ(copy->m_nSweeps.load(), 3);
    EXPECT_FALSE(copy->m_bComplete);
}

TEST_F(SurveyFixture, ParametersComeFromTheSettingsWithinTheDialogsRanges)
{
    const struct {
        const char* name;
        const char* lower;
        const char* upper;
        const char* step;
        const char* time;
        const char* sweeps;
        float start, end, evPerStep, msPerStep;
        int sweepCount;
    } cases[] = {
        {"in range", "100", "2400", "0.025", "655.3", "1000", 100, 2400, 0.025f, 655.3f, 1000},
        {"out of range", "2400", "0.5", "0.01", "700", "0", 30, 1030, 0.5f, 20, 3},
        {"not numbers", "x", "", "1e999", "nan", "2.5", 30, 1030, 0.5f, 20, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAESSurvey survey(0, 1, 0.5f, 20, 3); // the current step, time and sweeps
        auto put = [&](const char* key, const char* text) {
            tree.SetSetting(SECTION_ACQUISITION_AES_SURVEYS, QLatin1String(key), QLatin1String(text));
        };
        put("aes_survey_lower_limit", c.lower);
        put("aes_survey_upper_limit", c.upper);
        put("aes_survey_ev_per_step", c.step);
        put("aes_survey_time_per_step", c.time);
        put("aes_survey_number_of_sweeps", c.sweeps);
        ASSERT_TRUE(tree.SaveSettings());
        ASSERT_TRUE(survey.LoadDefaults());
        EXPECT_EQ(survey.GetStartEnergy(), c.start);
        EXPECT_EQ(survey.GetEndEnergy(), c.end);
        EXPECT_EQ(survey.GetEvPerStep(), c.evPerStep);
        EXPECT_EQ(survey.GetTimePerStep(), c.msPerStep);
        EXPECT_EQ(survey.m_nSweeps.load(), c.sweepCount);
        EXPECT_EQ(survey.m_nPoints.load(), CAESSurvey::ComputePoints(c.start, c.end, c.evPerStep));
    }

    // Saving writes the five keys; a survey holding data refuses to load.
    CAESSurvey saved(50, 500, 2, 10, 7);
    saved.SaveDefaults();
    CSettingsTree reread;
    SetSettingsTree(&reread);
    CAESSurvey loaded;
    EXPECT_TRUE(loaded.LoadDefaults());
    EXPECT_EQ(loaded.m_nPoints.load(), 226);
    EXPECT_EQ(loaded.m_nSweeps.load(), 7);
    loaded.m_bComplete = true;
    loaded.SetSweeps(1);
    EXPECT_FALSE(loaded.LoadDefaults());
    EXPECT_EQ(loaded.m_nSweeps.load(), 1);
    SetSettingsTree(&tree);
}

TEST(SurveyProcessing, CommandsWorkOnEveryShownCurve)
{
    const struct {
        const char* name;
        float evPerStep;
        QString command;
        std::vector<float> curve0, curve1;
    } cases[] = {
        {"shift rounds to whole points", 0.5f, "Shift 2.5", {1, 1, 1, 1, 1, 1, 2, 3}, {8, 8, 8, 8, 8, 8, 7, 6}},
        {"negative shift", 1.0f, "Shift -0.7", {2, 3, 4, 5, 6, 7, 8, 8}, {7, 6, 5, 4, 3, 2, 1, 1}},
        {"shift of one curve", 0.5f, "Shift 2.5 :1", {1, 2, 3, 4, 5, 6, 7, 8}, {8, 8, 8, 8, 8, 8, 7, 6}},
        {"scale alone", 1.0f, "Scale", {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"scale by two", 1.0f, "Scale 2", {2, 4, 6, 8, 10, 12, 14, 16}, {16, 14, 12, 10, 8, 6, 4, 2}},
        {"convert to counts", 1.0f, "ConvertToCounts", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAESSurvey survey(0, 7 * c.evPerStep, c.evPerStep, 10, 1);
        Fill(survey, {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}});
        ASSERT_TRUE(survey.ApplyProcessing(c.command, false));
        EXPECT_TRUE(survey.GetViewProcessed());
        ASSERT_EQ(survey.GetCurveCount(), 2);
        EXPECT_EQ(ValidValues(*survey.GetCurve(0)), c.curve0);
        EXPECT_EQ(ValidValues(*survey.GetCurve(1)), c.curve1);
        EXPECT_EQ(survey.GetHistory(), c.command + QLatin1Char('\n'));
    }

    CAESSurvey survey(0, 7, 1, 10, 1);
    Fill(survey, {{1, 2, 3, 4, 5, 6, 7, 8}});
    EXPECT_FALSE(survey.ApplyProcessing(QStringLiteral("Rotate 3"), false));
    EXPECT_FALSE(survey.IsProcessed());
    // The enable rules: differentiate once, then no second time; no concentration
    // without markers; nothing once a concentration is recorded.
    EXPECT_TRUE(survey.CanApplyProcessing(QStringLiteral("Differentiate 5")));
    ASSERT_TRUE(survey.ApplyProcessing(QStringLiteral("Differentiate 5"), false));
    EXPECT_FALSE(survey.CanApplyProcessing(QStringLiteral("Differentiate 5")));
    EXPECT_TRUE(survey.CanApplyProcessing(QStringLiteral("Smooth 5")));
    EXPECT_FALSE(survey.CanApplyProcessing(QStringLiteral("AtomicConcentration")));
    survey.SetHistory(survey.GetHistory() + QStringLiteral("AtomicConcentration\n"));
    EXPECT_FALSE(survey.CanApplyProcessing(QStringLiteral("Smooth 5")));
    EXPECT_EQ(survey.RevertProcessing(false), 1);
    EXPECT_FALSE(survey.IsProcessed());
    EXPECT_TRUE(survey.GetHistory().isEmpty());
}

TEST(SurveyCrop, ResamplesToTheNewRangeInWholeSteps)
{
    const struct {
        const char* name;
        float start, end;
        float newStart, newEnd;
        int points;
        float firstValue, lastValue;
    } cases[] = {
        {"narrower", 50, 1000, 50, 1000, 951, 20, 970},
        {"two points before the start", 28, 1030, 28, 1030, 1003, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAESSurvey survey;
        Fill(survey, {Ramp(1001)});
        survey.CropRange(c.start, c.end);
        EXPECT_EQ(survey.GetStartEnergy(), c.newStart);
        EXPECT_EQ(survey.GetEndEnergy(), c.newEnd);
        EXPECT_EQ(survey.m_nPoints.load(), c.points);
        EXPECT_EQ(survey.m_nLastStored.load(), c.points - 1);
        const CData<float>& curve = *survey.GetRawCurve(0);
        ASSERT_EQ(curve.GetCount(), c.points);
        EXPECT_EQ(curve.GetAt(0), c.firstValue);
        EXPECT_EQ(curve.GetAt(c.points - 1), c.lastValue);
    }
    CAESSurvey survey;
    Fill(survey, {Ramp(1001)});
    survey.CropRange(28, 1030);
    EXPECT_EQ(ValidValues(*survey.GetRawCurve(0))[2], 0.0f); // the old first value, three times
    // At 2 eV an end left as it was stays, and a start 20 eV in moves by whole steps.
    CAESSurvey coarse(30, 1030, 2, 50, 10);
    ASSERT_EQ(coarse.m_nPoints.load(), 501);
    Fill(coarse, {Ramp(501)});
    coarse.CropRange(50, 1030);
    EXPECT_EQ(coarse.GetStartEnergy(), 50.0f);
    EXPECT_EQ(coarse.GetEndEnergy(), 1030.0f);
    EXPECT_EQ(coarse.m_nPoints.load(), 491);
    const std::vector<float> cropped = ValidValues(*coarse.GetRawCurve(0));
    ASSERT_EQ(cropped.size(), 491u);
    EXPECT_EQ(cropped.front(), 10.0f);
    EXPECT_EQ(cropped.back(), 500.0f); // the last measured point, no padding past it
    // Three steps and a part of one out: the part is rounded away, whole steps are kept.
    coarse.CropRange(43.2f, 1023.1f);
    EXPECT_EQ(coarse.GetStartEnergy(), 44.0f);
    EXPECT_EQ(coarse.GetEndEnergy(), 1024.0f);
    EXPECT_EQ(coarse.m_nPoints.load(), 491);
    // Without data only the range changes.
    CAESSurvey empty;
    empty.CropRange(100.3f, 200.7f);
    EXPECT_EQ(empty.GetStartEnergy(), 100.3f);
    EXPECT_EQ(empty.m_nPoints.load(), 1001);
}

TEST_F(SurveyFixture, ElementMarkersAndTheirQuestions)
{
    SetElementLinesFactory([] {
        return std::make_unique<Table>(std::vector<ElementLine>{
            Line("Cu1", 920, 900, 940, 0.2f), Line("Cu4", 60, 50, 70, 0.2f), Line("Cu2", 2000, 1990, 2010, 0.2f),
            Line("Fe", 703, 690, 720, 0.5f)});
    });
    CAESSurvey survey;
    EXPECT_EQ(survey.AddElementMarkers(QStringLiteral("Cu1"), 921), 1);
    // The other lines of copper inside the survey, inactive; Cu2 lies outside.
    ASSERT_EQ(survey.m_markerList.GetCount(), 2);
    EXPECT_TRUE(survey.m_markerList.Find(QStringLiteral("Cu1"))->m_bActive);
    EXPECT_EQ(survey.m_markerList.Find(QStringLiteral("Cu4"))->m_fX1, 60.0f);
    EXPECT_FALSE(survey.m_markerList.Find(QStringLiteral("Cu4"))->m_bActive);

    EXPECT_EQ(survey.AddMarker(QStringLiteral("Ar"), 215, true), 1);
    EXPECT_FALSE(survey.m_markerList.Find(QStringLiteral("Ar"))->m_bActive);
    prompts.QueueAnswer(platform::IDNO);
    EXPECT_EQ(survey.AddMarker(QStringLiteral("Cu1"), 930, true), 0);
    EXPECT_EQ(survey.m_markerList.Find(QStringLiteral("Cu1"))->m_fX1, 921.0f);
    prompts.QueueAnswer(platform::IDYES);
    EXPECT_EQ(survey.AddMarker(QStringLiteral("Cu1"), 930, true), 1);
    EXPECT_EQ(survey.m_markerList.Find(QStringLiteral("Cu1"))->m_fX1, 930.0f);
    ASSERT_EQ(prompts.MessageCount(), 2u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(117));
    SetElementLinesFactory(nullptr);
}

TEST_F(SurveyFixture, ConcentrationsFromThePeakToPeakValues)
{
    // A differentiated survey from 0 to 99 eV: a swing of 10 in each element's window.
    auto survey = std::make_unique<CAESSurvey>(0.0f, 99.0f, 1.0f, 10.0f, 1);
    std::vector<float> values(100, 0.0f);
    values[20] = 6, values[24] = -4; // Cu: 20..30 eV
    values[60] = 4, values[65] = -6; // Fe: 55..70 eV
    Fill(*survey, {values});
    survey->m_bStoredDifferentiated = true;
    survey->AddMarker(QStringLiteral("Cu"), 22, true);
    survey->AddMarker(QStringLiteral("Fe"), 62, true);
    const Table table({Line("Cu", 22, 20, 30, 0.2f), Line("Fe", 62, 55, 70, 0.5f)});
    GetViewOptions().m_bCreateAcTables = true;
    ASSERT_TRUE(survey->ComputeAtomicConcentration(table));
    GetViewOptions().m_bCreateAcTables = false;
    EXPECT_NEAR(survey->m_markerList.Find(QStringLiteral("Cu"))->m_fValue, 71.43f, 0.01f);
    EXPECT_NEAR(survey->m_markerList.Find(QStringLiteral("Fe"))->m_fValue, 28.57f, 0.01f);
    auto* tableText = dynamic_cast<CTextAnnotation*>(survey->GetGraph(QString())->FindAnnotationByTag(1));
    ASSERT_NE(tableText, nullptr);
    EXPECT_EQ(tableText->GetText(), QStringLiteral("Atomic Concentration\r\nCu\t71.4 %\r\nFe\t28.6 %"));

    const struct {
        const char* name;
        ElementLine fe;
        unsigned message; // 0: refused without one
    } refusals[] = {
        {"element missing", Line("Mn", 62, 55, 70, 0.5f), 115},
        {"no sensitivity factor", Line("Fe", 62, 55, 70, 0.0f), 119},
        {"window outside the survey", Line("Fe", 300, 290, 310, 0.5f), 62501},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        const Table other({Line("Cu", 22, 20, 30, 0.2f), c.fe});
        survey->m_markerList.Find(QStringLiteral("Cu"))->m_fValue = -1;
        EXPECT_FALSE(survey->ComputeAtomicConcentration(other));
        EXPECT_EQ(survey->m_markerList.Find(QStringLiteral("Cu"))->m_fValue, -1.0f);
        ASSERT_EQ(prompts.MessageCount(), c.message ? 1u : 0u);
        if (c.message) {
            QString text = platform::LoadStringResource(c.message);
            EXPECT_EQ(prompts.LastMessage().text, text.replace(QStringLiteral("%1"), QStringLiteral("Fe")));
        }
    }
    // A window up to the survey's end reads its last value; on a curve shorter than the
    // survey it would read past that value, and is refused without a message.
    const Table toEnd({Line("Cu", 22, 20, 30, 0.2f), Line("Fe", 62, 55, 120, 0.5f)});
    prompts.Clear();
    EXPECT_TRUE(survey->ComputeAtomicConcentration(toEnd));
    survey->m_bComplete = false;
    ASSERT_EQ(survey->SetEndEnergy(100.0f), 1); // one eV past the last value
    survey->m_bComplete = true;
    EXPECT_FALSE(survey->ComputeAtomicConcentration(toEnd));
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(SurveyFixture, TheArchiveBlockReadsBackWhatWasStored)
{
    CAESSurvey survey(100, 109, 1, 20, 4);
    Fill(survey, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}});
    survey.m_strName = QStringLiteral("Cu1");
    survey.m_fMultiplierVoltage = 745.5f;
    survey.m_gunProperties.m_fBeamVoltage = 3000;
    survey.m_gunProperties.m_strComment = QStringLiteral("gun");
    survey.m_nLastStored = 9;
    survey.AddMarker(QStringLiteral("Cu"), 104, true);
    ASSERT_TRUE(survey.ApplyProcessing(QStringLiteral("Scale 2"), false));
    survey.UpdateGraph(); // the graph's y range, which the block also holds, from these curves
    const QByteArray bytes = Store(survey);

    CAESSurvey loaded;
    {
        CArchive ar(bytes);
        loaded.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(loaded.m_strName, QStringLiteral("Cu1"));
    EXPECT_EQ(loaded.GetStartEnergy(), 100.0f);
    EXPECT_EQ(loaded.GetEndEnergy(), 109.0f);
    EXPECT_EQ(loaded.GetTimePerStep(), 20.0f);
    EXPECT_EQ(loaded.m_nPoints.load(), 10);
    EXPECT_EQ(loaded.m_nSweeps.load(), 4);
    EXPECT_EQ(loaded.m_nLastStored.load(), 9);
    EXPECT_EQ(loaded.m_fMultiplierVoltage.load(), 745.5f);
    EXPECT_EQ(loaded.m_gunProperties.m_strComment, QStringLiteral("gun"));
    EXPECT_TRUE(loaded.m_bComplete);
    EXPECT_TRUE(loaded.IsProcessed());
    ASSERT_EQ(loaded.GetRawCurveCount(), 2);
    ASSERT_EQ(loaded.GetProcessedCurveCount(), 2);
    EXPECT_EQ(ValidValues(*loaded.GetRawCurve(0)), ValidValues(*survey.GetRawCurve(0)));
    EXPECT_EQ(ValidValues(*loaded.GetCurve(1)), std::vector<float>(10, 10.0f));
    EXPECT_EQ(loaded.GetHistory(), QStringLiteral("Scale 2\n"));
    EXPECT_EQ(loaded.m_markerList.GetCount(), 1);
    EXPECT_EQ(Store(loaded), bytes);

    // The AES part begins with version 2 right after the two curve arrays.
    const int aesVersionAt = bytes.indexOf(QByteArray("\x02\x00\x00\x00\x00\x00\xc8\x42", 8));
    EXPECT_GT(aesVersionAt, 0);

    // A short block is the archive's error; a negative curve count too.
    QByteArray shortBlock = bytes.left(bytes.size() - 5);
    CAESSurvey broken;
    CArchive shortArchive(shortBlock);
    EXPECT_THROW(broken.Serialize(shortArchive), platform::CArchiveException);
}

// A step of 0 eV, as a settings file or a document can hold, gives no number of steps:
// energies map to point 0 and a shift of the raw data moves nothing, in the survey and
// the alignment alike (the quotient is infinite, and its conversion to int undefined).
TEST(SurveyShift, AZeroStepGivesNoStepsWhereverAnEnergyOrShiftIsCountedInSteps)
{
    SetDataEditDialogs(nullptr, [](int, float, float, float, float& shift, bool& transformed) {
        shift = 2.0f;
        transformed = false; // the raw data move
        return platform::IDOK;
    });
    CAESSurvey survey(100.0f, 104.0f, 1.0f, 10.0f, 1);
    Fill(survey, {{1, 2, 3, 4, 5}});
    CAESAlignment alignment(100.0f, 104.0f, 1.0f, 10.0f);
    EXPECT_EQ(survey.EnergyToIndex(103.0f), 3);
    EXPECT_EQ(alignment.EnergyToIndex(103.0f), 3);
    survey.m_fEvPerStep = 0.0f;
    alignment.m_fEvPerStep = 0.0f;
    for (float energy : {103.0f, 100.0f, 90.0f}) {
        EXPECT_EQ(survey.EnergyToIndex(energy), 0) << energy;
        EXPECT_EQ(alignment.EnergyToIndex(energy), 0) << energy;
    }
    float shift = 0.0f;
    bool record = false;
    EXPECT_EQ(survey.ShiftData(QString(), ALL_CURVES, &shift, &record), 1);
    EXPECT_EQ(alignment.ShiftData(QString(), 0, &shift, &record), 1);
    SetDataEditDialogs(nullptr, nullptr);
    const CData<float>* raw = survey.GetRawCurve(0);
    ASSERT_NE(raw, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(raw->GetAt(i), float(i + 1)) << i;
    // A huge shift over a tiny step is held, not converted past the int range.
    survey.m_fEvPerStep = 1.0e-30f;
    EXPECT_EQ(survey.EnergyToIndex(2000.0f), 100000000);
}
