// Survey runs on a scripted board and on the simulated instrument, all on the manual
// clock: the order of one sweep's calls and reports, the running mean, continues, stop
// requests, emission trips, completion with automatic processing, and a survey of the
// default sample showing its Auger peaks.
#include "SurveyTestSupport.h"

#include "acquisition/CurveProcessing.h"
#include "acquisition/CurveTestSupport.h"
#include "platform/StringTable.h"
#include "platform/board/ScriptedBoard.h"
#include "platform/board/SimulatedBoard.h"

#include <algorithm>
#include <string>

using namespace surveytest;
using platform::board::BoardCall;
using platform::board::BoardOp;
using platform::board::FilledSamples;
using platform::board::Samples;
using platform::board::ScriptedBoard;

namespace {

// The board calls as short lines: "dac C", "line L=V", a run of reads of one input as
// "read I xN", and a pause of 50 ms or more between calls as "wait MS".
std::vector<std::string> ScriptOf(const std::vector<BoardCall>& calls)
{
    std::vector<std::string> out;
    int64_t previous = calls.empty() ? 0 : calls.front().timeUs;
    int readIndex = -1;
    int reads = 0;
    auto flushReads = [&] {
        if (reads > 0)
            out.push_back("read " + std::to_string(readIndex) + " x" + std::to_string(reads));
        reads = 0;
        readIndex = -1;
    };
    for (const BoardCall& c : calls) {
        if (c.timeUs - previous >= 50000) {
            flushReads();
            out.push_back("wait " + std::to_string((c.timeUs - previous) / 1000));
        }
        previous = c.timeUs;
        if (c.op == BoardOp::GenericVendorRead) {
            if (static_cast<int>(c.target) != readIndex)
                flushReads();
            readIndex = static_cast<int>(c.target);
            ++reads;
            continue;
        }
        flushReads();
        if (c.op == BoardOp::DACDirect)
            out.push_back("dac " + std::to_string(c.target));
        else if (c.op == BoardOp::DIO_Write1)
            out.push_back("line " + std::to_string(c.target) + "=" + std::to_string(c.value));
    }
    flushReads();
    return out;
}

class ScriptedSurveyTest : public ScriptedInstrumentTest {
protected:
    // A survey of points points from 30 eV, 1 eV and 5 ms per step.
    static std::unique_ptr<CAESSurvey> Survey(int points, int sweeps)
    {
        return std::make_unique<CAESSurvey>(30.0f, 30.0f + static_cast<float>(points - 1), 1.0f, 5.0f, sweeps);
    }
    std::vector<float> Raw(const CAESSurvey& survey) const
    {
        std::lock_guard<std::recursive_mutex> lock(survey.DataMutex());
        return survey.GetRawCurveCount() == 1 ? ValidValues(*survey.GetRawCurve(0)) : std::vector<float>{};
    }

};

} // namespace

TEST_F(ScriptedSurveyTest, OneSweepDrivesTheInstrumentAndReportsInOrder)
{
    auto survey = Survey(3, 1);
    RecordingWindow window(survey.get());
    board->Trace().Clear();
    ASSERT_TRUE(RunToEnd(*survey, window));

    const std::vector<std::string> expectedCalls = {
        "dac 4", "line 7=1", "dac 4", "wait 2500",  // multiplier at the default voltage
        "line 6=1", "wait 100",                     // analyzer on
        "read 1 x20",                               // the emission at the sweep's start
        "dac 3", "wait 300", "read 2 x5",           // 30 eV after 0 eV settles
        "dac 3", "read 2 x5", "dac 3", "read 2 x5", // 1-eV steps do not
        "dac 3", "wait 300", "line 6=0",            // analyzer off
        "dac 4", "line 7=0",                        // multiplier off
    };
    EXPECT_EQ(ScriptOf(board->Trace().Calls()), expectedCalls);

    // Texts (as "t:") and progress reports (as "p:") in the order they reached the window.
    std::vector<QString> seen;
    for (const RecordingWindow::Entry& e : window.Entries())
        seen.push_back(e.message == platform::WM_ACQUISITION_PROGRESS ? QStringLiteral("p:%1").arg(e.lParam)
                                                                      : QStringLiteral("t:") + e.text);
    const std::vector<QString> expectedReports = {
        "t:Initializing Electron Gun...",
        "t:Ramping Multiplier...",
        "p:2",
        "t:",
        "t:CMA: 1250V      Acquiring...  30.00 eV,  swp. 1/1",
        "p:0",
        "t:CMA: 1250V      Acquiring...  31.00 eV,  swp. 1/1",
        "p:0",
        "t:CMA: 1250V      Acquiring...  32.00 eV,  swp. 1/1",
        "p:1",
        "t:Survey Completed",
        "p:1",
    };
    EXPECT_EQ(seen, expectedReports);
    EXPECT_TRUE(survey->m_bComplete);
    EXPECT_FALSE(survey->m_bAcquiring);
    EXPECT_EQ(survey->m_fMultiplierVoltage.load(), 1250.0f);
    EXPECT_EQ(survey->m_nSweeps.load(), 1);
    EXPECT_EQ(survey->GetPreviousSweepCurve(), nullptr);
    EXPECT_NE(survey->GetTimeAcquired(), 0);
}

TEST_F(ScriptedSurveyTest, EachPointHoldsTheMeanOverItsSweepsAlsoAcrossAContinue)
{
    auto survey = Survey(30, 3);
    RecordingWindow window(survey.get());
    std::vector<float> firstSweep;
    std::vector<float> grey; // the previous-sweep curve at the end of sweep 2
    window.onProgress = [&](int, platform::LPARAM lParam) {
        if (lParam != platform::PROGRESS_SWEEP_DONE || !survey->m_bAcquiring)
            return;
        std::lock_guard<std::recursive_mutex> lock(survey->DataMutex());
        if (firstSweep.empty())
            firstSweep = ValidValues(*survey->GetRawCurve(0));
        else if (grey.empty())
            grey = ValidValues(*survey->GetPreviousSweepCurve());
    };
    ASSERT_TRUE(RunToEnd(*survey, window));
    ASSERT_EQ(firstSweep.size(), 30u);
    EXPECT_TRUE(std::is_sorted(firstSweep.begin(), firstSweep.end()));
    EXPECT_LT(firstSweep.front(), firstSweep.back());
    std::vector<float> expected = firstSweep;
    for (float& v : expected)
        v += 1000; // the mean of 1000, 2000 and 3000 above the point's own part
    EXPECT_EQ(Raw(*survey), expected);
    expected = firstSweep;
    for (float& v : expected)
        v += 500;
    EXPECT_EQ(grey, expected); // sweep 2 ends with the mean of two

    // Three more sweeps continue the same curve: sweeps 4 to 6, the mean of six counts.
    window.onProgress = nullptr;
    ASSERT_TRUE(RunToEnd(*survey, window, 3.0f));
    EXPECT_EQ(survey->m_nSweeps.load(), 6);
    expected = firstSweep;
    for (float& v : expected)
        v += 2500;
    EXPECT_EQ(Raw(*survey), expected);
    const std::vector<QString> texts = window.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("CMA: 1250V      Acquiring...  30.00 eV,  swp. 4/6")),
              texts.end());
}

TEST_F(ScriptedSurveyTest, AContinueKeepsTheMultiplierVoltageOrSearchesWithoutOne)
{
    const struct {
        const char* name;
        float voltage;         // set before the continue
        const char* settle;    // the multiplier's settling wait
    } cases[] = {
        {"voltage kept", 1250.0f, "wait 5000"},
        {"no voltage, as imported", 0.0f, "wait 2500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto survey = Survey(3, 1);
        RecordingWindow window(survey.get());
        ASSERT_TRUE(RunToEnd(*survey, window));
        survey->m_fMultiplierVoltage = c.voltage;
        board->Trace().Clear();
        ASSERT_TRUE(RunToEnd(*survey, window, 1.0f));
        const std::vector<std::string> calls = ScriptOf(board->Trace().Calls());
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[3], c.settle);
        EXPECT_EQ(survey->m_fMultiplierVoltage.load(), 1250.0f);
        EXPECT_EQ(survey->m_nSweeps.load(), 2);
    }
}

TEST_F(ScriptedSurveyTest, StopAtEndCompletesTheSweepAndStopNowCancels)
{
    const struct {
        const char* name;
        int request;
        bool complete;
        int sweeps;
        int curves;
        const char* text;
    } cases[] = {
        {"stop at end", STOP_AT_END, true, 2, 1, "Survey Completed"},
        {"stop now", STOP_NOW, false, 4, 0, "Survey Cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto survey = Survey(10, 4);
        RecordingWindow window(survey.get());
        // The request comes at the third point of sweep 2 (the worker waits meanwhile).
        window.onProgress = [&](int n, platform::LPARAM) {
            if (n == 1 + 10 + 3)
                survey->m_nStopRequest = c.request;
        };
        ASSERT_TRUE(RunToEnd(*survey, window));
        EXPECT_EQ(survey->m_bComplete.load(), c.complete);
        EXPECT_FALSE(survey->m_bAcquiring);
        EXPECT_EQ(survey->m_nSweeps.load(), c.sweeps);
        EXPECT_EQ(survey->GetRawCurveCount(), c.curves);
        EXPECT_EQ(window.Texts().back(), QString::fromLatin1(c.text));
        EXPECT_EQ(board->Line(CSystemControl::LINE_ANALYZER_ENABLE), 0);
        EXPECT_EQ(board->Line(CSystemControl::LINE_MULTIPLIER_ENABLE), 0);
    }
}

TEST_F(ScriptedSurveyTest, AnEmissionTripEndsTheSweepsAndKeepsWhatWasCompleted)
{
    const struct {
        const char* name;
        int sweepsBefore;  // a completed survey continued by 2 sweeps, or 0 for a new run
        int tripAtSweep;   // the sweep whose opening emission reading is over the limit
        bool complete;
        int sweeps;
        bool message160;
    } cases[] = {
        {"new run, at sweep 2", 0, 2, true, 1, true},
        {"new run, at sweep 1", 0, 1, false, 3, false},
        {"continue, at its first sweep", 2, 3, true, 2, true},
        {"continue, at its second sweep", 2, 4, true, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        tripAfterReads = 1 << 30;
        control->FilamentOn(); // a trip switched it off
        auto survey = Survey(5, c.sweepsBefore > 0 ? c.sweepsBefore : 3);
        RecordingWindow window(survey.get());
        std::vector<float> before;
        if (c.sweepsBefore > 0) {
            ASSERT_TRUE(RunToEnd(*survey, window));
            before = Raw(*survey);
        }
        // Over the limit from a read among the ten averaged of that sweep's reading.
        tripAfterReads = board->ReadCount(1) + 20 * (c.tripAtSweep - c.sweepsBefore - 1) + 10;
        ASSERT_TRUE(RunToEnd(*survey, window, c.sweepsBefore > 0 ? 2.0f : 0.0f));
        EXPECT_EQ(survey->m_bComplete.load(), c.complete);
        EXPECT_EQ(survey->m_nSweeps.load(), c.sweeps);
        EXPECT_EQ(survey->GetRawCurveCount(), c.complete ? 1 : 0);
        if (c.sweepsBefore > 0 && c.sweeps == c.sweepsBefore)
            EXPECT_EQ(Raw(*survey), before); // the completed survey as it was
        EXPECT_FALSE(control->m_bFilamentOn);
        ASSERT_EQ(prompts.MessageCount(), c.message160 ? 1u : 0u);
        if (c.message160)
            EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(160));
    }
}

TEST_F(ScriptedSurveyTest, CompletionDifferentiatesAndSmoothsWhenTheOptionAsks)
{
    options.autoDiffSmooth = true;
    auto survey = Survey(30, 1);
    RecordingWindow window(survey.get());
    ASSERT_TRUE(RunToEnd(*survey, window));
    EXPECT_EQ(survey->GetHistory(), QStringLiteral("Differentiate 5\nSmooth 5\n"));
    EXPECT_TRUE(survey->IsProcessed());
    EXPECT_TRUE(survey->GetViewProcessed());
    CData<float> expected(30);
    DifferentiateCurve(*survey->GetRawCurve(0), expected, 5);
    SmoothCurve(expected, expected, 5);
    EXPECT_EQ(ValidValues(*survey->GetCurve(0)), ValidValues(expected));

    // A survey that is already differentiated is left as it is.
    options.autoDiffSmooth = true;
    survey->m_bComplete = false;
    ASSERT_TRUE(RunToEnd(*survey, window));
    EXPECT_EQ(survey->GetHistory(), QStringLiteral("Differentiate 5\nSmooth 5\n"));
}

TEST_F(ScriptedSurveyTest, WithProcessedCurvesShownOnlyEveryTwentiethPointIsReplayedAndReported)
{
    auto survey = Survey(61, 1);
    RecordingWindow window(survey.get());
    window.onProgress = [&](int n, platform::LPARAM) {
        if (n == 2) // after point 0: the user smooths the data so far
            survey->ApplyProcessing(QStringLiteral("Smooth 5"), true);
    };
    ASSERT_TRUE(RunToEnd(*survey, window));
    // Started, point 0, then points 20, 40 and 60 (after their replays), and the end.
    const std::vector<platform::LPARAM> expected = {2, 0, 0, 0, 0, 0};
    EXPECT_EQ(window.Progress(), expected);
    EXPECT_EQ(survey->m_nLastStored.load(), -1);
    CData<float> smoothed(61);
    SmoothCurve(*survey->GetRawCurve(0), smoothed, 5);
    EXPECT_EQ(ValidValues(*survey->GetCurve(0)), ValidValues(smoothed)); // replayed at completion
}

TEST_F(ScriptedSurveyTest, RunsThatCannotStartAreRefused)
{
    auto survey = Survey(3, 1);
    RecordingWindow window(survey.get());
    // A continue of a survey without data changes nothing.
    EXPECT_EQ(survey->Start(Document(), 2.0f, true, 0), 0);
    EXPECT_FALSE(survey->m_bAcquiring);
    EXPECT_EQ(survey->m_nAdditionalSweeps.load(), 0);
    // A range of fewer than two points.
    ASSERT_EQ(survey->SetParameters(100.0f, 100.4f, 1.0f, 5.0f, 1), 1);
    ASSERT_EQ(survey->m_nPoints.load(), 1);
    EXPECT_EQ(survey->Start(Document(), 0.0f, true, 0), 0);
    EXPECT_FALSE(survey->m_bAcquiring);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(62500));
    EXPECT_TRUE(window.Entries().empty());
}

TEST_F(SurveyFixture, WithoutABoardEveryPointStoresZero)
{
    auto board = std::make_shared<ScriptedBoard>();
    board->SetPresent(false);
    Build(board);
    CAESSurvey survey(30.0f, 39.0f, 1.0f, 5.0f, 2);
    RecordingWindow window(&survey);
    ASSERT_TRUE(RunToEnd(survey, window));
    EXPECT_EQ(ValidValues(*survey.GetRawCurve(0)), std::vector<float>(10, 0.0f));
    EXPECT_TRUE(survey.m_bComplete);
}

TEST_F(SurveyFixture, ASurveyWithoutADocumentSendsNoProgress)
{
    auto board = std::make_shared<ScriptedBoard>();
    board->SetReadTimeMicroseconds(1000);
    Build(board);
    control->m_bMultiplierAutoEms = false;
    CAESSurvey survey(30.0f, 34.0f, 1.0f, 5.0f, 1);
    RecordingWindow window(&survey);
    ASSERT_EQ(survey.Start(nullptr, 0.0f, true, 0), 1);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        const std::vector<QString> texts = window.Texts();
        return !texts.empty() && texts.back() == QStringLiteral("Survey Completed");
    }));
    EXPECT_TRUE(window.Progress().empty());
}

TEST_F(SurveyFixture, DeletingARunningSurveyStopsItsWorker)
{
    auto board = std::make_shared<ScriptedBoard>();
    board->SetReadTimeMicroseconds(1000);
    Build(board);
    auto survey = std::make_unique<CAESSurvey>(30.0f, 1029.0f, 1.0f, 50.0f, 100);
    RecordingWindow window(survey.get());
    // The window closes the document a little later, while the worker goes on.
    window.onProgress = [&](int n, platform::LPARAM) {
        if (n == 5)
            platform::PostToUiThread([&] { survey.reset(); });
    };
    ASSERT_EQ(survey->Start(Document(), 0.0f, true, 0), 1);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return survey == nullptr; }));
    EXPECT_EQ(board->Line(CSystemControl::LINE_ANALYZER_ENABLE), 0);
    EXPECT_EQ(board->Line(CSystemControl::LINE_MULTIPLIER_ENABLE), 0);
}

// ---- On the simulated instrument ------------------------------------------------------

TEST_F(SurveyFixture, ASurveyOfTheDefaultSampleShowsItsAugerPeaks)
{
    BuildSimulatorWithBeam(20240611);

    CAESSurvey survey; // 30 to 1030 eV at 1 eV
    survey.SetParameters(30.0f, 1030.0f, 1.0f, 20.0f, 1);
    RecordingWindow window(&survey);
    ASSERT_TRUE(RunToEnd(survey, window));
    ASSERT_TRUE(survey.m_bComplete);
    EXPECT_EQ(prompts.MessageCount(), 0u); // no emission trip
    EXPECT_GT(survey.m_fMultiplierVoltage.load(), 600.0f);
    EXPECT_LT(survey.m_fMultiplierVoltage.load(), 900.0f);
    const CData<float>& raw = *survey.GetRawCurve(0);
    ASSERT_EQ(raw.GetCount(), 1001);
    EXPECT_LT(raw.GetMaximum(), 65535.0f); // the multiplier search kept it off full scale

    // Each line stands out of the straight background through points 25 eV to either
    // side, by far more than the counting noise; a stretch without lines does not.
    auto bump = [&](float energy) {
        const int i = survey.EnergyToIndex(energy);
        const float background = (raw.GetAt(i - 25) + raw.GetAt(i + 25)) / 2;
        float peak = 0;
        for (int k = i - 4; k <= i + 4; ++k)
            peak = std::max(peak, raw.GetAt(k));
        return (peak - background) / background;
    };
    for (float line : {272.0f, 503.0f, 920.0f}) {
        SCOPED_TRACE(line);
        EXPECT_GT(bump(line), 0.02);
    }
    EXPECT_LT(bump(430.0f), 0.01);
    EXPECT_LT(bump(680.0f - 40.0f), 0.01);
}
