// Multiplex runs on the simulated instrument with the manual clock: regions and cycles
// driven from the regions' workers, the sweeps each cycle adds, the progress reports,
// peak-to-peak results on two samples, and how Stop at End, Stop Now, an emission trip
// and a continue end or extend a run.
#include "SurveyTestSupport.h"

#include "acquisition/AESMultiplex.h"
#include "graph/ViewOptions.h"
#include "platform/StringTable.h"
#include "platform/board/SimulatedSample.h"

#include <algorithm>

using namespace surveytest;
using platform::board::SampleElement;
using platform::board::SampleLayer;

namespace {

// A region that records what its parent starts it with.
class RecordingRegion : public CAESSurvey {
public:
    struct Call {
        QString region;
        float x;
        int sweeps;
    };
    RecordingRegion(const char* name, float start, float end, float ms, int sweeps, std::vector<Call>* calls)
        : CAESSurvey(start, end, 1.0f, ms, sweeps), m_calls(calls)
    {
        m_strName = QString::fromLatin1(name);
    }
    int AcquireRegion(CAcquisition* parent, float additional) override
    {
        m_calls->push_back({m_strName, additional, m_nSweeps.load()});
        return CAESSurvey::AcquireRegion(parent, additional);
    }

private:
    std::vector<Call>* m_calls;
};

std::vector<float> ValuesOf(const CAESSurvey& region)
{
    std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
    const CSurvey::Curve* curve = region.GetRawCurve(0);
    std::vector<float> values;
    for (int i = 0; curve && i < curve->GetCount(); ++i)
        values.push_back(curve->GetAt(i));
    return values;
}

struct RegionSetup {
    const char* name;
    float start, end;
    int sweeps;
};

class MultiplexRunTest : public SurveyFixture {
protected:
    // A multiplex of the regions at ms per step and cycles.
    std::unique_ptr<CAESMultiplex> Multiplex(std::initializer_list<RegionSetup> regions, int cycles, float ms)
    {
        auto multiplex = std::make_unique<CAESMultiplex>();
        multiplex->DeleteRegions();
        multiplex->m_nRegions = 0;
        for (const RegionSetup& r : regions)
            multiplex->AddRegion(std::make_unique<RecordingRegion>(r.name, r.start, r.end, ms, r.sweeps, &calls));
        multiplex->m_nCycles = cycles;
        multiplex->ResetResults();
        return multiplex;
    }
    // Starts a run (or a continue by additional cycles) and pumps until the multiplex
    // has said it completed or was cancelled.
    bool RunToEnd(CAESMultiplex& multiplex, RecordingWindow& window, float additional = 0.0f)
    {
        window.Clear();
        calls.clear();
        if (multiplex.Start(Document(), additional, true, 0) != 1)
            return false;
        return testsupport::PumpUntil(
            [&] {
                const std::vector<QString> texts = window.Texts();
                return !texts.empty()
                       && (texts.back() == QStringLiteral("Multiplex Complete")
                           || texts.back() == QStringLiteral("Multiplex Cancelled"));
            });
    }
    static std::vector<int> Sweeps(const CAESMultiplex& multiplex)
    {
        std::vector<int> sweeps;
        for (int i = 0; i < multiplex.GetRegionCount(); ++i)
            sweeps.push_back(multiplex.GetRegion(i)->m_nSweeps);
        return sweeps;
    }
    static float Result(const CAESMultiplex& multiplex, int i)
    {
        const CMultiplex::Result* result = multiplex.GetResult(i);
        return result && result->GetCount() == 1 ? result->GetAt(0) : -1.0f;
    }
    std::vector<RecordingRegion::Call> calls;
};

} // namespace

TEST_F(MultiplexRunTest, ThreeCyclesAverageIntoTheSameCurvesAndANewRunStartsAgain)
{
    BuildSimulatorWithBeam(77);
    auto multiplex = Multiplex({{"C", 262, 282, 2}, {"O", 493, 513, 1}, {"Cu", 910, 930, 3}, {"None", 420, 440, 1}},
                               3, 10.0f);
    RecordingWindow window(multiplex.get());
    ASSERT_TRUE(RunToEnd(*multiplex, window));

    ASSERT_TRUE(multiplex->m_bComplete);
    EXPECT_FALSE(multiplex->m_bAcquiring);
    EXPECT_EQ(multiplex->m_nCurrentRegion.load(), -1);
    EXPECT_EQ(multiplex->m_nCurrentCycle.load(), -1);
    EXPECT_EQ(Sweeps(*multiplex), (std::vector<int>{6, 3, 9, 3}));
    EXPECT_GT(multiplex->m_fMultiplierVoltage.load(), 300.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(multiplex->GetRegion(i)->m_fMultiplierVoltage.load(), multiplex->m_fMultiplierVoltage.load());
        EXPECT_EQ(multiplex->GetRegion(i)->GetRawCurveCount(), 1);
    }

    // x is the sweeps so far over the cycles completed: 0 in cycle 0, then the sweeps per
    // cycle, so each cycle adds exactly that many to the same curve.
    std::vector<float> xs;
    for (const auto& call : calls)
        xs.push_back(call.x);
    EXPECT_EQ(xs, (std::vector<float>{0, 0, 0, 0, 2, 1, 3, 1, 2, 1, 3, 1}));
    // Progress: one "cycle finished" before each later cycle starts, every other report
    // a stored point; then the completion.
    const std::vector<platform::LPARAM> progress = window.Progress();
    EXPECT_EQ(std::count(progress.begin(), progress.end(), platform::PROGRESS_SWEEP_DONE), 2);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), platform::PROGRESS_STARTED), 0);
    EXPECT_EQ(window.Texts().back(), QStringLiteral("Multiplex Complete"));
    EXPECT_NE(multiplex->GetTimeAcquired(), 0);
    EXPECT_EQ(prompts.MessageCount(), 0u);

    // Each line's peak-to-peak value stands well above that of the window without one,
    // which holds only the background's slope and the noise.
    const float none = Result(*multiplex, 3);
    ASSERT_GT(none, 0.0f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(Result(*multiplex, i), 1.5f * none);
    }

    // A new run sets the sweeps back to the sweeps per cycle before it scans.
    ASSERT_TRUE(RunToEnd(*multiplex, window));
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].sweeps, 2);
    EXPECT_EQ(calls[2].sweeps, 3);
    EXPECT_EQ(Sweeps(*multiplex), (std::vector<int>{6, 3, 9, 3}));
}

TEST_F(MultiplexRunTest, OnACopperSampleCopperRisesAndCarbonFallsToTheBackground)
{
    const auto run = [&](std::vector<SampleLayer> sample, std::vector<float>& results) {
        BuildSimulatorWithBeam(77, std::move(sample));
        auto multiplex = Multiplex({{"C", 262, 282, 1}, {"Cu", 910, 930, 1}, {"None", 420, 440, 1}}, 1, 10.0f);
        RecordingWindow window(multiplex.get());
        ASSERT_TRUE(RunToEnd(*multiplex, window));
        for (int i = 0; i < 3; ++i)
            results.push_back(Result(*multiplex, i));
        SetAcquisitionControl(nullptr);
        control.reset();
    };
    std::vector<float> coated, copper;
    run(platform::board::DefaultSampleLayers(), coated);
    run({SampleLayer::Make(0, {{SampleElement::Cu, 1.0}})}, copper);
    ASSERT_EQ(copper.size(), 3u);
    EXPECT_GT(copper[1], 1.5f * coated[1]);
    EXPECT_LT(copper[0], 2.0f * copper[2]);
    EXPECT_GT(coated[0], 3.0f * coated[2]);
}

// How a run of 3 cycles over regions of 2, 1 and 1 sweeps ends when it is stopped, when
// the emission trips, and when a complete one is continued.
TEST_F(MultiplexRunTest, StopsTripsAndAContinueEndOrExtendTheRun)
{
    enum class Act { None, StopAtEnd, Withdraw, StopNow, Trip };
    struct Trigger {
        int cycle, region, point; // at the progress of this stored point (-1: any point)
        Act act;
    };
    const struct {
        const char* name;
        std::vector<Trigger> triggers;
        bool complete;
        int cycles;
        std::vector<int> sweeps;
        bool tripMessage;
        float continueBy = 0.0f;
    } cases[] = {
        {"stop at end in cycle 0", {{0, 1, -1, Act::StopAtEnd}}, true, 1, {2, 1, 1}, false},
        {"stop at end in cycle 1", {{1, 1, -1, Act::StopAtEnd}}, true, 2, {4, 2, 2}, false},
        {"stop at end in cycle 2", {{2, 1, -1, Act::StopAtEnd}}, true, 3, {6, 3, 3}, false},
        {"stop at end at the last region's end call", {{0, 2, 4, Act::StopAtEnd}}, true, 1, {2, 1, 1}, false},
        {"stop at end withdrawn in time", {{0, 0, -1, Act::StopAtEnd}, {0, 1, -1, Act::Withdraw}}, true, 3, {6, 3, 3},
         false},
        {"stop now in cycle 0", {{0, 1, -1, Act::StopNow}}, false, 3, {2, 1, 1}, false},
        {"stop now in cycle 2", {{2, 1, -1, Act::StopNow}}, false, 3, {2, 1, 1}, false},
        {"trip in cycle 1", {{1, 0, 4, Act::Trip}}, true, 1, {2, 1, 1}, true},
        {"trip in cycle 0", {{0, 1, -1, Act::Trip}}, false, 3, {2, 1, 1}, true},
        {"continue by 4 cycles", {}, true, 7, {14, 7, 7}, false, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = std::make_shared<TrippingBoard>(5);
        Build(board);
        ReadyBeam();
        prompts.Clear();
        auto multiplex = Multiplex({{"C", 262, 266, 2}, {"O", 493, 497, 1}, {"Cu", 910, 914, 1}}, 3, 5.0f);
        RecordingWindow window(multiplex.get());
        std::vector<bool> fired(c.triggers.size(), false);
        std::vector<std::vector<float>> cycleEnd; // the curves when cycle 0 has ended
        window.onProgress = [&](int, platform::LPARAM lParam) {
            CAESMultiplex& m = *multiplex;
            if (lParam == platform::PROGRESS_SWEEP_DONE && cycleEnd.empty()) {
                for (int i = 0; i < 3; ++i)
                    cycleEnd.push_back(ValuesOf(*m.GetRegion(i)));
            }
            for (size_t k = 0; k < c.triggers.size(); ++k) {
                const Trigger& t = c.triggers[k];
                const CAESSurvey* region = m.GetRegion(m.m_nCurrentRegion);
                if (fired[k] || !region || m.m_nCurrentCycle != t.cycle || m.m_nCurrentRegion != t.region
                    || (t.point >= 0 && region->m_nLastStored != t.point))
                    continue;
                fired[k] = true;
                if (t.act == Act::StopAtEnd)
                    m.m_nStopRequest = STOP_AT_END;
                else if (t.act == Act::Withdraw)
                    m.m_nStopRequest = STOP_NONE;
                else if (t.act == Act::StopNow)
                    m.m_nStopRequest = STOP_NOW;
                else if (t.act == Act::Trip)
                    board->tripped = true; // the next sweep's reading is over the limit
            }
        };
        ASSERT_TRUE(RunToEnd(*multiplex, window));
        if (c.continueBy > 0.0f) {
            window.onProgress = nullptr;
            ASSERT_TRUE(RunToEnd(*multiplex, window, c.continueBy));
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0].x, 2.0f); // 6 sweeps over 3 cycles
        }
        for (size_t k = 0; k < c.triggers.size(); ++k)
            EXPECT_TRUE(fired[k]) << k;

        EXPECT_EQ(multiplex->m_bComplete.load(), c.complete);
        EXPECT_FALSE(multiplex->m_bAcquiring);
        EXPECT_EQ(multiplex->m_nCycles.load(), c.cycles);
        EXPECT_EQ(Sweeps(*multiplex), c.sweeps);
        EXPECT_EQ(CMultiplex::s_bMultiplexStopAtEnd.load(), 0);
        EXPECT_EQ(window.Texts().back(),
                  c.complete ? QStringLiteral("Multiplex Complete") : QStringLiteral("Multiplex Cancelled"));
        for (int i = 0; i < 3; ++i) {
            const CAESSurvey& region = *multiplex->GetRegion(i);
            EXPECT_EQ(region.GetRawCurveCount(), c.complete ? 1 : 0);
            EXPECT_EQ(Result(*multiplex, i) > 0.0f, c.complete);
        }
        // A trip puts back the regions as they stood when the interrupted cycle began.
        if (c.tripMessage && c.complete) {
            ASSERT_EQ(cycleEnd.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(ValuesOf(*multiplex->GetRegion(i)), cycleEnd[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(prompts.MessageCount(), c.tripMessage ? 1u : 0u);
        if (c.tripMessage)
            EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(IDS_EMISSION_OVER_LIMIT_IN_RUN));

        // A later run starts from the sweeps per cycle whatever ended this one (and runs
        // the cycles left after a Stop at End).
        if (control->m_bFilamentOn) {
            window.onProgress = nullptr;
            ASSERT_TRUE(RunToEnd(*multiplex, window));
            const int n = multiplex->m_nCycles;
            EXPECT_EQ(Sweeps(*multiplex), (std::vector<int>{2 * n, n, n}));
        }
        multiplex.reset();
        SetAcquisitionControl(nullptr);
        control.reset();
    }
}

// A start un-blanks a blanked beam for the run (its end blanks it again) and, while the
// regions have windows of their own, asks the main window to show them all.
TEST_F(MultiplexRunTest, AStartUnblanksTheBeamAndAsksForTheRegionWindows)
{
    ViewOptions& view = GetViewOptions();
    const bool ownWindows = view.m_bRegionsOwnWindow;
    for (bool regionWindows : {true, false}) {
        SCOPED_TRACE(regionWindows);
        view.m_bRegionsOwnWindow = regionWindows;
        BuildSimulatorWithBeam(9);
        control->m_bAutoBlankBeamAcquisition = true;
        control->BlankBeam(true);
        {
            // The window goes before the multiplex it watches, so that a message still on its
            // way when the run has ended never reaches a multiplex that is gone.
            auto multiplex = Multiplex({{"C", 262, 266, 1}, {"Cu", 910, 914, 1}}, 1, 5.0f);
            RecordingWindow window(multiplex.get());
            bool blankedWhileScanning = true;
            window.onProgress = [&](int, platform::LPARAM) {
                if (multiplex->m_bAcquiring)
                    blankedWhileScanning = control->m_bBeamBlanked;
            };
            ASSERT_TRUE(RunToEnd(*multiplex, window));
            EXPECT_FALSE(blankedWhileScanning);
            EXPECT_TRUE(control->m_bBeamBlanked.load());
            const auto& entries = window.Entries();
            const auto posts = std::count_if(entries.begin(), entries.end(),
                                             [](const auto& e) { return e.message == platform::WM_COMMAND; });
            EXPECT_EQ(posts, regionWindows ? 1 : 0);
        }
        SetAcquisitionControl(nullptr);
        control.reset();
    }
    view.m_bRegionsOwnWindow = ownWindows;
}
