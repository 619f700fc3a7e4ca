// Alignment runs on the simulated instrument and on a scripted board, all on the manual
// clock: the order of the instrument's steps at the start and end of a run, the elastic
// peak at 2 kV, the ends of a run (stop at end, stop now, emission trips) and the
// progress reports with and without processed data.
#include "SurveyTestSupport.h"

#include "acquisition/AESAlignment.h"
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
using platform::board::ScriptedBoard;

namespace {

// The writes of the beam, analyzer and multiplier lines, as "line L=V".
std::vector<std::string> LineWrites(const std::vector<BoardCall>& calls)
{
    std::vector<std::string> out;
    for (const BoardCall& c : calls) {
        if (c.op == BoardOp::DIO_Write1
            && (c.target == CSystemControl::LINE_BEAM_LED || c.target == CSystemControl::LINE_BEAM_ENABLE
                || c.target == CSystemControl::LINE_ANALYZER_ENABLE
                || c.target == CSystemControl::LINE_MULTIPLIER_ENABLE))
            out.push_back("line " + std::to_string(c.target) + "=" + std::to_string(c.value));
    }
    return out;
}

// The index of the n-th call (from 0) matching, or -1.
int Nth(const std::vector<BoardCall>& calls, int n, BoardOp op, uint32_t target, int value = -1)
{
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op == op && calls[i].target == target && (value < 0 || calls[i].value == uint32_t(value)) && n-- == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The first write to a channel after call index from.
int NextWrite(const std::vector<BoardCall>& calls, int from, uint32_t channel)
{
    for (size_t i = size_t(from) + 1; i < calls.size(); ++i) {
        if (calls[i].op == BoardOp::DACDirect && calls[i].target == channel)
            return static_cast<int>(calls[i].value);
    }
    return -1;
}

std::vector<float> Raw(const CAESAlignment& alignment)
{
    std::lock_guard<std::recursive_mutex> lock(alignment.DataMutex());
    return alignment.GetRawCurveCount() == 1 ? ValidValues(*alignment.GetRawCurve(0)) : std::vector<float>{};
}

// Keeps the first whole sweep when it is done and asks the alignment to stop at its end.
void KeepFirstSweepAndStop(CAESAlignment& alignment, RecordingWindow& window, std::vector<float>& firstSweep)
{
    window.onProgress = [&](int, platform::LPARAM lParam) {
        if (lParam == platform::PROGRESS_SWEEP_DONE && firstSweep.empty()) {
            firstSweep = Raw(alignment);
            alignment.m_nStopRequest = STOP_AT_END;
        }
    };
}

} // namespace

TEST_F(SurveyFixture, AnAlignmentUnblanksSetsTwoKilovoltsSearchesAtItsLowerLimitAndEndsInOrder)
{
    BuildSimulatorWithBeam(31);
    control->m_bAutoBlankBeamAcquisition = true;
    control->BlankBeam(true);
    options.auto2kVBeamAlignments = true;
    auto* board = dynamic_cast<platform::board::SimulatedBoard*>(platform::board::CurrentBackend().get());
    ASSERT_NE(board, nullptr);
    board->Trace().Clear();

    CAESAlignment alignment; // 1950 to 2050 eV
    RecordingWindow window(&alignment);
    std::vector<float> firstSweep;
    KeepFirstSweepAndStop(alignment, window, firstSweep);
    ASSERT_TRUE(RunToEnd(alignment, window));
    ASSERT_TRUE(alignment.m_bComplete);

    const std::vector<BoardCall> calls = board->Trace().Calls();
    // Un-blank, then the search (analyzer and multiplier on, analyzer off), the run's
    // analyzer on; at the end analyzer off, multiplier off, and the beam blanked again.
    const std::vector<std::string> expected = {
        "line 5=1", "line 1=1",             // un-blanked
        "line 6=1", "line 7=1", "line 6=0", // the multiplier search
        "line 6=1",                         // the run
        "line 6=0", "line 7=0",             // analyzer off, multiplier off
        "line 5=0", "line 1=0",             // blanked again
    };
    // The analyzer's own off-and-on around the fall back to the window's start at a new
    // sweep is left out.
    std::vector<std::string> writes = LineWrites(calls);
    for (size_t i = 6; i + 1 < writes.size();) {
        if (writes[i] == "line 6=0" && writes[i + 1] == "line 6=1")
            writes.erase(writes.begin() + long(i), writes.begin() + long(i) + 2);
        else
            ++i;
    }
    EXPECT_EQ(writes, expected);
    // The beam rose to its set-point on un-blanking and then went down to 2 kV before
    // the search.
    const int unblank = Nth(calls, 0, BoardOp::DIO_Write1, CSystemControl::LINE_BEAM_ENABLE, 1);
    const int search = Nth(calls, 0, BoardOp::DIO_Write1, CSystemControl::LINE_ANALYZER_ENABLE, 1);
    const int run = Nth(calls, 1, BoardOp::DIO_Write1, CSystemControl::LINE_ANALYZER_ENABLE, 1);
    uint32_t highest = 0, lastBeam = 0;
    for (int i = unblank; i < search; ++i) {
        if (calls[size_t(i)].op == BoardOp::DACDirect && calls[size_t(i)].target == CSystemControl::DAC_BEAM) {
            highest = std::max(highest, calls[size_t(i)].value);
            lastBeam = calls[size_t(i)].value;
        }
    }
    EXPECT_NEAR(double(lastBeam) / double(highest), 2000.0 / 3000.0, 0.01);
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 2000.0);
    // The search is made at 1950 eV, the run's first energy.
    EXPECT_EQ(NextWrite(calls, search, CSystemControl::DAC_ANALYZER), NextWrite(calls, run, CSystemControl::DAC_ANALYZER));
    EXPECT_GT(alignment.m_fMultiplierVoltage.load(), 300.0f);

    // At 2 kV the elastic peak stands in the middle of the window, on the centre line.
    ASSERT_EQ(firstSweep.size(), 101u);
    const auto peak = std::max_element(firstSweep.begin(), firstSweep.end()) - firstSweep.begin();
    EXPECT_NEAR(double(peak), 50.0, 2.0);
    EXPECT_GT(firstSweep[size_t(peak)], 3.0f * firstSweep.front());
    EXPECT_EQ(window.Texts().back(), QStringLiteral("Alignment Completed"));
}

TEST_F(SurveyFixture, TheDefaultAlignmentKeepsTheElasticPeakWithinTheCountingRange)
{
    // The default window and multiplier search (30 % of full scale at the window's lower
    // edge) at 2 kV: the peak's top stays readable, well clear of the counting's limit.
    for (uint32_t seed : {41u, 42u, 43u}) {
        SCOPED_TRACE(seed);
        CSystemControl::s_lastAnalyzerEnergy = 0.0;
        CSystemControl::s_lastBeamVoltage = 0.0;
        BuildSimulatorWithBeam(seed);
        options.auto2kVBeamAlignments = true;
        CAESAlignment alignment;
        RecordingWindow window(&alignment);
        std::vector<float> firstSweep;
        KeepFirstSweepAndStop(alignment, window, firstSweep);
        ASSERT_TRUE(RunToEnd(alignment, window));
        ASSERT_EQ(firstSweep.size(), 101u);
        const float top = *std::max_element(firstSweep.begin(), firstSweep.end());
        EXPECT_GE(top, 0.60f * 65535.0f);
        EXPECT_LE(top, 0.95f * 65535.0f);
        // The search's target holds at the lower edge.
        EXPECT_LE(firstSweep.front(), 0.31f * 65535.0f);
        EXPECT_GE(firstSweep.front(), 0.20f * 65535.0f);
    }
}

namespace {

class ScriptedAlignmentTest : public ScriptedInstrumentTest {};

// The thousands of every value: the sweep the curve was taken in (0 for none).
int SweepOf(const std::vector<float>& values)
{
    if (values.empty())
        return 0;
    const int sweep = int(values.front()) / 1000;
    for (float v : values) {
        if (int(v) / 1000 != sweep)
            return -1;
    }
    return sweep;
}

} // namespace

TEST_F(ScriptedAlignmentTest, TheEndsOfARun)
{
    const struct {
        const char* name;
        int request;       // asked at point 5 of sweep requestInSweep (STOP_NONE: none)
        int requestInSweep;
        int tripAtReading; // the emission reading over the limit (0: none)
        bool complete;
        int rawSweep;      // the sweep left as raw curve 0 (0: no curve)
        const char* text;
        bool message160;
    } cases[] = {
        {"stop at end in sweep 3", STOP_AT_END, 3, 0, true, 3, "Alignment Completed", false},
        {"stop now in sweep 1", STOP_NOW, 1, 0, false, 0, "Alignment Cancelled", false},
        {"trip after a whole sweep", STOP_NONE, 0, 2, true, 1, "Alignment Completed", true},
        {"trip before the first sweep", STOP_NONE, 0, 1, false, 0, "Alignment Cancelled", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        control->FilamentOn(); // a trip switched it off
        tripAfterReads = c.tripAtReading > 0 ? board->ReadCount(1) + 20 * (c.tripAtReading - 1) + 10 : 1 << 30;
        const int readsBefore = board->ReadCount(1);
        CAESAlignment alignment(30, 39, 1, 5);
        RecordingWindow window(&alignment);
        int sweepDone = 0;
        int previousWhileThird = -2;
        window.onProgress = [&](int, platform::LPARAM lParam) {
            if (!alignment.m_bAcquiring)
                return;
            const int sweep = (board->ReadCount(1) - readsBefore) / 20;
            if (lParam == platform::PROGRESS_SWEEP_DONE)
                ++sweepDone;
            if (sweep == c.requestInSweep && alignment.m_nLastStored == 5) {
                alignment.m_nStopRequest = c.request;
                if (sweep == 3 && c.requestInSweep == 3) {
                    std::lock_guard<std::recursive_mutex> lock(alignment.DataMutex());
                    previousWhileThird = SweepOf(ValidValues(*alignment.GetPreviousSweep()));
                }
            }
        };
        ASSERT_TRUE(RunToEnd(alignment, window));
        EXPECT_EQ(alignment.m_bComplete.load(), c.complete);
        EXPECT_FALSE(alignment.m_bAcquiring);
        EXPECT_EQ(alignment.GetRawCurveCount(), c.rawSweep > 0 ? 1 : 0);
        EXPECT_EQ(alignment.GetPreviousSweep(), nullptr);
        if (c.rawSweep > 0) {
            EXPECT_EQ(SweepOf(Raw(alignment)), c.rawSweep + readsBefore / 20);
        }
        if (c.requestInSweep == 3) {
            EXPECT_EQ(previousWhileThird, 2);
        }
        EXPECT_EQ(window.Texts().back(), QString::fromLatin1(c.text));
        ASSERT_EQ(prompts.MessageCount(), c.message160 ? 1u : 0u);
        if (c.message160) {
            EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(160));
        }
        EXPECT_EQ(board->Line(CSystemControl::LINE_ANALYZER_ENABLE), 0);
        EXPECT_EQ(board->Line(CSystemControl::LINE_MULTIPLIER_ENABLE), 0);
    }
}

TEST_F(ScriptedAlignmentTest, ProgressOfEveryPointOrWithProcessedDataOfTheFirstTenAndEveryTenthAfterAReplay)
{
    for (const bool processed : {false, true}) {
        SCOPED_TRACE(processed ? "processed" : "raw");
        CAESAlignment alignment; // 101 points
        RecordingWindow window(&alignment);
        struct Report {
            int index;
            platform::LPARAM lParam;
            int lastStored;
        };
        std::vector<Report> reports;
        int sweeps = 0;
        window.onProgress = [&](int n, platform::LPARAM lParam) {
            if (n == 1 && processed)
                alignment.ApplyProcessing(QStringLiteral("Smooth 5"), true);
            if (!alignment.m_bAcquiring || n == 1)
                return;
            const int index = sweeps;
            reports.push_back({index, lParam, alignment.m_nLastStored});
            if (lParam == platform::PROGRESS_SWEEP_DONE && ++sweeps == 1)
                alignment.m_nStopRequest = STOP_AT_END; // asked after the first sweep
        };
        // The stop comes at the end of the first sweep, so the run ends after it with
        // its last point reported as a plain step.
        ASSERT_TRUE(RunToEnd(alignment, window));
        ASSERT_TRUE(alignment.m_bComplete);
        const size_t perSweep = processed ? 10 + 10 : 101;
        ASSERT_EQ(reports.size(), perSweep);
        for (size_t i = 0; i < reports.size(); ++i) {
            const int point = processed && i >= 10 ? int(i - 9) * 10 : int(i);
            SCOPED_TRACE(point);
            EXPECT_EQ(reports[i].lParam, point == 100 ? platform::PROGRESS_SWEEP_DONE : platform::PROGRESS_STEP);
            EXPECT_EQ(reports[i].lastStored, processed && point >= 10 ? -1 : point);
        }
        EXPECT_EQ(window.Progress().front(), platform::PROGRESS_STARTED);
        EXPECT_EQ(window.Progress().back(), platform::PROGRESS_STEP); // the end report
        if (processed) {
            EXPECT_EQ(alignment.GetHistory(), QStringLiteral("Smooth 5\n"));
        }
    }
}

TEST_F(ScriptedAlignmentTest, CompletionDifferentiatesAndSmoothsWhenTheOptionAsks)
{
    options.autoDiffSmoothAlignments = true;
    CAESAlignment alignment(30, 59, 1, 5);
    RecordingWindow window(&alignment);
    window.onProgress = [&](int, platform::LPARAM lParam) {
        if (lParam == platform::PROGRESS_SWEEP_DONE)
            alignment.m_nStopRequest = STOP_AT_END;
    };
    ASSERT_TRUE(RunToEnd(alignment, window));
    EXPECT_EQ(alignment.GetHistory(), QStringLiteral("Differentiate 5\nSmooth 5\n"));
    EXPECT_TRUE(alignment.GetViewProcessed());
    EXPECT_EQ(alignment.GetGraph(QString())->GetYAxisTitle(), QStringLiteral("dN(E)"));

    // A new run starts from nothing: there is no continue.
    window.onProgress = [&](int n, platform::LPARAM) {
        if (n == 1) {
            EXPECT_FALSE(alignment.m_bComplete);
            EXPECT_TRUE(alignment.GetHistory().isEmpty());
            EXPECT_FALSE(alignment.GetViewProcessed());
        }
        if (n == 3)
            alignment.m_nStopRequest = STOP_NOW;
    };
    ASSERT_TRUE(RunToEnd(alignment, window));
    EXPECT_EQ(alignment.GetRawCurveCount(), 0);
}

TEST_F(ScriptedAlignmentTest, DeletingARunningAlignmentStopsItsWorker)
{
    auto alignment = std::make_unique<CAESAlignment>(30, 59, 1, 5);
    RecordingWindow window(alignment.get());
    window.onProgress = [&](int n, platform::LPARAM) {
        if (n == 40)
            platform::PostToUiThread([&] { alignment.reset(); });
    };
    ASSERT_EQ(alignment->Start(Document(), 0.0f, true, 0), 1);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return alignment == nullptr; }));
    EXPECT_EQ(board->Line(CSystemControl::LINE_ANALYZER_ENABLE), 0);
    EXPECT_EQ(board->Line(CSystemControl::LINE_MULTIPLIER_ENABLE), 0);
}
