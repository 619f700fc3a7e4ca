// The depth profile: runs on the simulated instrument with the manual clock (interval
// and continuous sputtering, and how stops, a refused sputter and an emission trip end a
// run), the continuous time rule, the settings section, the archive blocks and the
// values derived from the cycles.
#include "SurveyTestSupport.h"

#include "acquisition/AESDepthProfile.h"
#include "graph/AESDepthProfileGraph.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "platform/board/SimulatedBoard.h"

#include <cerrno>
#include <mutex>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace surveytest;

namespace {

class ProfileOptions final : public IAcquisitionOptions {
public:
    int GetDifferentiatePoints() const override { return 5; }
    int GetSmoothPoints() const override { return 5; }
    bool GetLoadPreviousMuxProfileSettings() const override { return loadRegions; }
    bool loadRegions = false;
};

// A region that records, at each start, how many sputters the ion gun line has seen.
class CountingRegion : public CAESSurvey {
public:
    CountingRegion(const char* name, float start, float end, float ms, std::function<int()> sputters,
                   std::vector<std::pair<QString, int>>* calls, std::mutex* mutex)
        : CAESSurvey(start, end, 1.0f, ms, 1), m_sputters(std::move(sputters)), m_calls(calls), m_mutex(mutex)
    {
        m_strName = QString::fromLatin1(name);
    }
    int AcquireRegion(CAcquisition* parent, float additional) override
    {
        {
            const int sputters = m_sputters();
            std::lock_guard<std::mutex> lock(*m_mutex);
            m_calls->emplace_back(m_strName, sputters);
            // The scan's worker takes the priority of the thread that starts it.
            errno = 0;
            const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
            if (errno == 0)
                niceValues.push_back(nice);
        }
        return CAESSurvey::AcquireRegion(parent, additional);
    }

    static std::vector<int> niceValues; // guarded by the calls' mutex

private:
    std::function<int()> m_sputters;
    std::vector<std::pair<QString, int>>* m_calls;
    std::mutex* m_mutex;
};

std::vector<int> CountingRegion::niceValues;

class DepthProfileTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        SetAcquisitionOptions(&profileOptions);
    }
    // The simulated instrument (one that can trip) with the gun at 3 kV.
    void BuildSimulator()
    {
        simulator = std::make_shared<TrippingBoard>(26);
        Build(simulator);
        ReadyBeam();
    }
    // The ion-gun switch-ons the simulated board has seen (the line is active low).
    int Sputters() const
    {
        int count = 0;
        for (const auto& call : simulator->Simulator().Trace().Calls(platform::board::BoardOp::DIO_Write1))
            if (call.target == CSystemControl::LINE_ION_GUN_REMOTE && call.value == 0)
                ++count;
        return count;
    }
    // A profile of C (272 eV), O (503 eV) and Cu (920 eV), ms per step.
    std::unique_ptr<CAESDepthProfile> Profile(int cycles, int preSputter, SputterMode mode, float minutes,
                                              float ms = 10.0f)
    {
        auto profile = std::make_unique<CAESDepthProfile>();
        profile->DeleteRegions();
        profile->m_nRegions = 0;
        auto sputters = [this] { return simulator ? Sputters() : 0; };
        profile->AddRegion(std::make_unique<CountingRegion>("C", 262, 282, ms, sputters, &calls, &callsMutex));
        profile->AddRegion(std::make_unique<CountingRegion>("O", 493, 513, ms, sputters, &calls, &callsMutex));
        profile->AddRegion(std::make_unique<CountingRegion>("Cu", 910, 930, ms, sputters, &calls, &callsMutex));
        profile->m_nCycles = cycles;
        profile->m_nPreSputterCycles = preSputter;
        profile->m_nSputterMode = mode;
        profile->m_fSputterMinutes = minutes;
        profile->ResetRawCurves();
        return profile;
    }
    bool Ended(RecordingWindow& window)
    {
        return testsupport::PumpUntil(
            [&] {
                const std::vector<QString> texts = window.Texts();
                return !texts.empty()
                       && (texts.back() == QStringLiteral("Profile Complete")
                           || texts.back() == QStringLiteral("Profile Cancelled"));
            });
    }
    static std::vector<float> CurveOf(const CDepthProfile& profile, int region)
    {
        std::vector<float> values;
        std::lock_guard<std::recursive_mutex> lock(profile.DataMutex());
        const CDepthProfile::Curve* curve = profile.GetCurve(region);
        for (int i = 0; curve && i < curve->GetCount(); ++i)
            values.push_back(curve->GetAt(i));
        return values;
    }
    // The sputters seen at the start of each cycle (region 0's starts).
    std::vector<int> SputtersBeforeCycles() const
    {
        std::vector<int> counts;
        std::lock_guard<std::mutex> lock(callsMutex);
        for (const auto& call : calls)
            if (call.first == QStringLiteral("C"))
                counts.push_back(call.second);
        return counts;
    }

    ProfileOptions profileOptions;
    std::shared_ptr<TrippingBoard> simulator;
    // Written by the regions' workers.
    mutable std::mutex callsMutex;
    std::vector<std::pair<QString, int>> calls;
    size_t CallCount() const
    {
        std::lock_guard<std::mutex> lock(callsMutex);
        return calls.size();
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(callsMutex);
        calls.clear();
    }
};

} // namespace

TEST_F(DepthProfileTest, AnIntervalProfileSputtersAfterEveryCycleFromThePreSputterCountButTheLast)
{
    BuildSimulator();
    CountingRegion::niceValues.clear();
    auto profile = Profile(12, 1, SPUTTER_INTERVAL, 1.0f);
    RecordingWindow window(profile.get());
    ASSERT_EQ(profile->Start(Document(), 0.0f, true, 0), 1);
    ASSERT_TRUE(Ended(window));
    // Every scan, also those the sputter's worker starts, runs at the program's priority.
    {
        std::lock_guard<std::mutex> lock(callsMutex);
        const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        EXPECT_EQ(CountingRegion::niceValues, std::vector<int>(36, own));
    }
    EXPECT_EQ(window.Texts().back(), QStringLiteral("Profile Complete"));
    ASSERT_TRUE(profile->m_bComplete);
    EXPECT_FALSE(profile->m_bAcquiring);
    EXPECT_EQ(profile->m_nCycles.load(), 12);
    EXPECT_EQ(profile->m_nCurrentCycle.load(), -1);
    // Cycles 0 and 1 unsputtered, then one sputter after each of cycles 1 .. 10.
    EXPECT_EQ(SputtersBeforeCycles(), (std::vector<int>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Sputters(), 10);
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    EXPECT_EQ(profile->m_fTotalSputterMinutes.load(), 10.0f);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(profile->GetRegion(r)->GetRawCurveCount(), 12);
        ASSERT_EQ(CurveOf(*profile, r).size(), 12u);
    }
    // The overlayer goes: carbon and oxygen fall, copper rises.
    const std::vector<float> c = CurveOf(*profile, 0), o = CurveOf(*profile, 1), cu = CurveOf(*profile, 2);
    EXPECT_LT(c.back(), c.front());
    EXPECT_LT(o.back(), o.front());
    EXPECT_GT(cu.back(), cu.front());
    EXPECT_EQ(profile->GetMinutesPerCycle(), 1.0f);
}

// Continuous sputtering runs from the start with no pre-sputter cycle and from the end of
// the third cycle with two; either way the run ends by the time rule, the gun off.
TEST_F(DepthProfileTest, AContinuousProfileSputtersFromItsPreSputterCyclesUntilTheTimeIsUp)
{
    struct Case {
        int preSputter;
        std::vector<int> firstSputters; // the sputters seen at the start of the first cycles
    };
    for (const Case& c : {Case{0, {1}}, Case{2, {0, 0, 0, 1}}}) {
        SCOPED_TRACE(c.preSputter);
        BuildSimulator();
        ClearCalls();
        // A minute of sputtering, planned for fewer cycles than it may take: cycles are
        // added as needed. (On the manual clock the sputter's own polls move the time on,
        // so how many cycles fit is not fixed.)
        auto profile = Profile(2, c.preSputter, SPUTTER_CONTINUOUS, 1.0f);
        RecordingWindow window(profile.get());
        ASSERT_EQ(profile->Start(Document(), 0.0f, true, 0), 1);
        ASSERT_TRUE(Ended(window));
        EXPECT_EQ(window.Texts().back(), QStringLiteral("Profile Complete"));
        ASSERT_TRUE(profile->m_bComplete);
        EXPECT_FALSE(profile->m_bAcquiring);
        const std::vector<int> sputters = SputtersBeforeCycles();
        ASSERT_GE(sputters.size(), c.firstSputters.size());
        EXPECT_EQ(std::vector<int>(sputters.begin(), sputters.begin() + static_cast<long>(c.firstSputters.size())),
                  c.firstSputters);
        // One sputter the whole run, ended with it.
        EXPECT_EQ(Sputters(), 1);
        EXPECT_EQ(sputters.back(), 1);
        EXPECT_FALSE(control->m_bIonGunRemoteOn);
        EXPECT_FALSE(CSputter::IsAnyRunning());
        const int cycles = profile->m_nCycles;
        EXPECT_EQ(static_cast<int>(sputters.size()), cycles);

        // The time rule: less than half a cycle's scans was left at the end.
        EXPECT_GT(profile->m_fTotalSputterMinutes.load(), 1.0f - 0.5f * profile->GetCycleAcquisitionMinutes());
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(profile->GetRegion(r)->GetRawCurveCount(), cycles);
            EXPECT_EQ(CurveOf(*profile, r).size(), static_cast<size_t>(cycles));
        }
        profile.reset();
        SetAcquisitionControl(nullptr);
        control.reset();
    }
}

// How stops, a refused sputter and an emission trip end a run of 4 interval cycles with 1
// pre-sputter cycle (sputters after cycles 1 and 2), and Stop Now a continuous run.
TEST_F(DepthProfileTest, StopsARefusedSputterAndATripEndTheRun)
{
    enum class Act { StopAtEnd, Withdraw, StopNow, Trip };
    // At the first progress message of region `region` from cycle `cycle` on, or (region
    // -1) at the first countdown of a sputter from that cycle on.
    struct Trigger {
        int cycle, region;
        Act act;
    };
    const struct {
        const char* name;
        SputterMode mode;
        std::vector<Trigger> triggers;
        bool otherSputter; // another sputter runs all along
        bool complete;
        int cycles;
        int sputters;
        QString message;
    } cases[] = {
        {"stop at end during a scan", SPUTTER_INTERVAL, {{1, 1, Act::StopAtEnd}}, false, true, 2, 0, {}},
        {"stop at end during a sputter", SPUTTER_INTERVAL, {{1, -1, Act::StopAtEnd}}, false, true, 3, 1, {}},
        {"stop at end withdrawn", SPUTTER_INTERVAL, {{1, 0, Act::StopAtEnd}, {1, 2, Act::Withdraw}}, false, true, 4,
         2, {}},
        {"stop now during a scan", SPUTTER_INTERVAL, {{2, 1, Act::StopNow}}, false, false, 4, 1, {}},
        {"stop now during a sputter", SPUTTER_INTERVAL, {{1, -1, Act::StopNow}}, false, false, 4, 1, {}},
        {"stop now in a continuous run", SPUTTER_CONTINUOUS, {{0, -1, Act::StopNow}}, false, false, 4, 1, {}},
        {"a refused sputter", SPUTTER_INTERVAL, {}, true, true, 2, 0,
         QStringLiteral("The depth profile cannot sputter: another sputter is running. The profile ends with the "
                        "cycles acquired.")},
        {"a trip in cycle 2", SPUTTER_INTERVAL, {{2, 0, Act::Trip}}, false, true, 2, 1,
         platform::LoadStringResource(IDS_EMISSION_OVER_LIMIT_IN_RUN)},
        {"a trip in cycle 0", SPUTTER_INTERVAL, {{0, 0, Act::Trip}}, false, false, 4, 0,
         platform::LoadStringResource(IDS_EMISSION_OVER_LIMIT_IN_RUN)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildSimulator();
        prompts.Clear();
        CSputter other;
        if (c.otherSputter) {
            ASSERT_TRUE(other.Start(nullptr, 0.0f));
        }
        // Continuous: sputtering from the start, with time for many more cycles.
        const bool continuous = c.mode == SPUTTER_CONTINUOUS;
        auto profile = Profile(4, continuous ? 0 : 1, c.mode, continuous ? 60.0f : 0.1f);
        RecordingWindow window(profile.get());
        std::vector<bool> fired(c.triggers.size(), false);
        // On the UI thread, while the sending worker waits.
        window.onMessage = [&](unsigned message) {
            if (!profile)
                return; // the profile is going
            CAESDepthProfile& p = *profile;
            const bool countdown = message == platform::WM_SET_STATUS_TEXT && p.Sputter().IsRunning();
            for (size_t k = 0; k < c.triggers.size(); ++k) {
                const Trigger& t = c.triggers[k];
                if (fired[k] || p.m_nCurrentCycle < t.cycle)
                    continue;
                if (t.region < 0 ? !countdown
                                 : message != platform::WM_ACQUISITION_PROGRESS || p.m_nCurrentRegion != t.region)
                    continue;
                fired[k] = true;
                if (t.act == Act::StopAtEnd)
                    p.m_nStopRequest = STOP_AT_END;
                else if (t.act == Act::Withdraw)
                    p.m_nStopRequest = STOP_NONE;
                else if (t.act == Act::StopNow)
                    p.m_nStopRequest = STOP_NOW;
                else
                    simulator->tripped = true; // the next emission reading is over the limit
            }
        };
        ASSERT_EQ(profile->Start(Document(), 0.0f, true, 0), 1);
        ASSERT_TRUE(Ended(window));
        for (size_t k = 0; k < c.triggers.size(); ++k)
            EXPECT_TRUE(fired[k]) << k;
        other.Stop(nullptr);

        EXPECT_EQ(profile->m_bComplete.load(), c.complete);
        EXPECT_FALSE(profile->m_bAcquiring);
        EXPECT_EQ(profile->m_nCycles.load(), c.cycles);
        EXPECT_EQ(profile->m_nCurrentCycle.load(), -1);
        EXPECT_EQ(window.Texts().back(), c.complete ? QStringLiteral("Profile Complete") : QStringLiteral("Profile Cancelled"));
        EXPECT_EQ(Sputters(), c.sputters);
        EXPECT_FALSE(control->m_bIonGunRemoteOn);
        EXPECT_FALSE(CSputter::IsAnyRunning());
        EXPECT_EQ(CDepthProfile::s_bProfileStopAtEnd.load(), 0);
        // A complete run keeps one spectrum per region and cycle, a cancelled one none.
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(profile->GetRegion(r)->GetRawCurveCount(), c.complete ? c.cycles : 0) << r;
            EXPECT_EQ(CurveOf(*profile, r).size(), c.complete ? static_cast<size_t>(c.cycles) : 0u) << r;
        }
        EXPECT_EQ(prompts.MessageCount(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty() && prompts.MessageCount() > 0) {
            EXPECT_EQ(prompts.LastMessage().text, c.message);
        }
        if (c.complete && c.mode == SPUTTER_INTERVAL) {
            EXPECT_EQ(profile->m_fTotalSputterMinutes.load(), std::max(c.cycles - 2, 0) * 0.1f);
        }
        window.onMessage = nullptr;
        profile.reset();
        SetAcquisitionControl(nullptr);
        control.reset();
    }
}

TEST_F(DepthProfileTest, TheContinuousTimeRuleEndsWhenLessThanHalfACycleIsLeft)
{
    // Cycle scans of 4 minutes and a 30-minute run: at 27.5 sputter minutes another
    // cycle follows, at 28.5 the cycle is the last.
    struct Case {
        float elapsed;
        bool last;
    };
    for (const Case& c : {Case{27.5f, false}, Case{28.5f, true}}) {
        SCOPED_TRACE(c.elapsed);
        auto profile = std::make_unique<CAESDepthProfile>();
        profile->DeleteRegions();
        profile->m_nRegions = 0;
        // 4 minutes a scan: 2 points of 120 s.
        auto region = std::make_unique<CAESSurvey>(100.0f, 101.0f, 1.0f, 120000.0f, 1);
        region->m_strName = QStringLiteral("X");
        profile->AddRegion(std::move(region));
        ASSERT_FLOAT_EQ(profile->GetCycleAcquisitionMinutes(), 4.0f);
        profile->m_nSputterMode = SPUTTER_CONTINUOUS;
        profile->m_fSputterMinutes = 30.0f;
        profile->m_nCycles = 6;
        profile->m_nCurrentCycle = 5; // the last planned cycle
        profile->m_nCurrentRegion = 0;
        profile->m_bAcquiring = true;
        profile->m_bHardwareRun = false;
        profile->Sputter().SetElapsedMinutes(c.elapsed);
        profile->ResetRawCurves();
        profile->OnRegionComplete(profile->GetRegion(0), true);
        if (c.last) {
            EXPECT_TRUE(profile->m_bComplete);
            EXPECT_EQ(profile->m_nCycles.load(), 6);
        } else {
            EXPECT_EQ(profile->m_nCycles.load(), 7); // one more than was planned
            EXPECT_EQ(profile->m_nCurrentCycle.load(), 6);
            profile->m_nStopRequest = STOP_NOW;
        }
    }
}

TEST_F(DepthProfileTest, TheArchiveBlocksRoundTripWithOneReservedByte)
{
    auto profile = Profile(3, 1, SPUTTER_CONTINUOUS, 2.5f);
    for (int r = 0; r < 3; ++r) {
        for (int cycle = 0; cycle < 3; ++cycle) {
            CSurvey::Curve* curve = profile->GetRegion(r)->AddCurve();
            curve->Set(100.0f, 0);
            curve->Set(100.0f + 10.0f * float(r + cycle), 1);
        }
        profile->GetRegion(r)->UpdateGraph();
    }
    profile->m_fMultiplierVoltage = 812.5f;
    profile->m_fTotalSputterMinutes = 4.0f;
    profile->m_fSputterRate = 30.0f;
    profile->m_bComplete = true;
    profile->RebuildCurves(true);
    QByteArray bytes;
    {
        platform::CArchive ar(&bytes);
        profile->Serialize(ar);
    }
    CAESDepthProfile read;
    {
        platform::CArchive ar(bytes);
        read.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(read.GetRegionNames(), (QStringList{QStringLiteral("C"), QStringLiteral("O"), QStringLiteral("Cu")}));
    EXPECT_EQ(read.m_nSputterMode.load(), SPUTTER_CONTINUOUS);
    EXPECT_EQ(read.m_nCycles.load(), 3);
    EXPECT_EQ(read.m_nPreSputterCycles.load(), 1);
    EXPECT_EQ(read.m_fTotalSputterMinutes.load(), 4.0f);
    EXPECT_EQ(CurveOf(read, 2), (std::vector<float>{20.0f, 30.0f, 40.0f}));
    // 4 minutes over 1 sputter step, 30 Angstrom a minute.
    EXPECT_EQ(read.GetMinutesPerCycle(), 4.0f);
    EXPECT_EQ(read.GetDepthPerCycle(), 120.0f);
    auto* graph = dynamic_cast<CAESDepthProfileGraph*>(read.GetGraph(QString()));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->m_nCycles, 3);
    EXPECT_EQ(graph->GetXAxisTitle(), QStringLiteral("Cycles"));
    EXPECT_EQ(graph->GetYAxisTitle(), QStringLiteral("N(E)"));
    QByteArray again;
    {
        platform::CArchive ar(&again);
        read.Serialize(ar);
    }
    ASSERT_EQ(again.size(), bytes.size());
    for (int i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(again[i], bytes[i]) << "at " << i << " of " << bytes.size();
    // The multiplier voltage, one reserved zero byte, then the gun properties' block.
    QByteArray tail;
    {
        platform::CArchive ar(&tail);
        ar << 812.5f << uint8_t(0);
        profile->m_gunProperties.Serialize(ar);
    }
    EXPECT_GE(bytes.indexOf(tail), 0);

    profile->m_nRegions = 4; // one more in use than stored
    QByteArray damaged;
    {
        platform::CArchive ar(&damaged);
        profile->Serialize(ar);
    }
    profile->m_nRegions = 3;
    CAESDepthProfile refused;
    platform::CArchive ar(damaged);
    EXPECT_THROW(refused.Serialize(ar), platform::CArchiveException);
}

TEST_F(DepthProfileTest, SectionThirteenRoundTripsAndCapitalContinuousReadsAsInterval)
{
    profileOptions.loadRegions = true;
    {
        auto profile = Profile(20, 1, SPUTTER_CONTINUOUS, 2.5f);
        profile->m_fRegionTimePerStep = 30.0f;
        profile->SaveDefaults();
    }
    CAESDepthProfile read;
    EXPECT_EQ(read.m_nCycles.load(), 20);
    EXPECT_EQ(read.m_nSputterMode.load(), SPUTTER_CONTINUOUS);
    EXPECT_EQ(read.m_fSputterMinutes.load(), 2.5f);
    EXPECT_EQ(read.m_fRegionTimePerStep, 30.0f);
    EXPECT_EQ(read.m_nPreSputterCycles.load(), 1);
    EXPECT_EQ(read.GetRegionNames(), (QStringList{QStringLiteral("C"), QStringLiteral("O"), QStringLiteral("Cu")}));
    EXPECT_EQ(read.GetRegion(1)->m_fStartEnergy, 493.0f);
    EXPECT_EQ(tree.GetSetting(SECTION_ACQUISITION_AES_DEPTH_PROFILES,
                              QStringLiteral("aes_depth_profiile_sputter_interval_time"), 0.0f),
              2.5f);

    tree.SetSetting(SECTION_ACQUISITION_AES_DEPTH_PROFILES, QStringLiteral("aes_depth_profile_sputter_type"),
                    QStringLiteral("Continuous"));
    tree.SaveSettings();
    CAESDepthProfile capital;
    EXPECT_EQ(capital.m_nSputterMode.load(), SPUTTER_INTERVAL);
}

TEST_F(DepthProfileTest, InfoTextCopiesAndRegionRemoval)
{
    auto profile = Profile(12, 2, SPUTTER_INTERVAL, 1.5f);
    QString text;
    profile->GetInfoText(text, QString());
    EXPECT_EQ(text, QStringLiteral("AES Profile\n\nInterval\nT/Cyc\t1.50 min"));
    auto clone = profile->CloneSetup();
    auto* copy = dynamic_cast<CAESDepthProfile*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRegionNames(), profile->GetRegionNames());
    EXPECT_EQ(copy->m_nCycles.load(), 12);
    EXPECT_EQ(copy->m_nPreSputterCycles.load(), 2);
    EXPECT_EQ(copy->m_fSputterMinutes.load(), 1.5f);
    EXPECT_TRUE(profile->RemoveRegion(profile->GetRegion(1)));
    profile->m_nRegions = 2;
    EXPECT_FALSE(profile->RemoveRegion(copy->GetRegion(0)));
    EXPECT_EQ(profile->GetRegionNames(), (QStringList{QStringLiteral("C"), QStringLiteral("Cu")}));
    // Without regions a cycle takes no time and a continue adds no cycles.
    CAESDepthProfile empty;
    EXPECT_EQ(empty.GetCycleAcquisitionMinutes(), 0.0f);
    EXPECT_FALSE(empty.CanStart());
}

TEST_F(DepthProfileTest, TheInfoTextNamesTheModeAndTheRunConditions)
{
    auto profile = Profile(12, 1, SPUTTER_CONTINUOUS, 30.0f);
    profile->m_fTotalSputterMinutes = 27.6f;
    QString text;
    profile->GetInfoText(text, QString());
    EXPECT_EQ(text, QStringLiteral("AES Profile\n\nContinuous\nTime\t28 min"));
    profile->m_bComplete = true;
    profile->m_fMultiplierVoltage = 812.5f;
    profile->m_gunProperties.m_fBeamVoltage = 3000.0f;
    profile->m_gunProperties.m_fTargetCurrent = 12.25f;
    profile->m_gunProperties.m_fFilamentCurrent = 2.1f;
    profile->m_gunProperties.m_fWehnelt = 45.0f;
    profile->m_gunProperties.m_fEmissionCurrent = 0.5f;
    profile->GetInfoText(text, QString());
    EXPECT_EQ(text, QStringLiteral("AES Profile\n\nContinuous\nTime\t28 min\n\nMult.\t812.5 V\n\nBeam\t3000 V\n"
                                   "Target\t12.2 nA\nFilmt.\t2.1 A \nWehn.\t45 %\nEmis.\t0.500 uA"));
    // A region named: the region's own text; an unknown name: the profile's.
    QString regionText;
    profile->GetRegion(1)->GetInfoText(regionText, QString());
    profile->GetInfoText(text, QStringLiteral("O"));
    EXPECT_EQ(text, regionText);
    profile->GetInfoText(text, QStringLiteral("N"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("AES Profile\n\nContinuous")));
}

TEST_F(DepthProfileTest, RemovedCyclesRescaleTheSputterTime)
{
    const struct {
        const char* name;
        SputterMode mode;
        int cyclesLeft, preSputterLeft, removedFirst, removedLast, oldPreSputter;
        float before, after;
    } cases[] = {
        {"nothing removed", SPUTTER_CONTINUOUS, 8, 1, 0, 0, 1, 14.0f, 14.0f},
        {"interval: the sputters between the cycles left", SPUTTER_INTERVAL, 8, 1, 2, 1, 2, 20.0f, 12.0f},
        {"interval: no sputter left", SPUTTER_INTERVAL, 1, 0, 0, 4, 0, 8.0f, 0.0f},
        // 14 minutes over the 8 cycles after the pre-sputter one before; 6 are left.
        {"continuous: in proportion", SPUTTER_CONTINUOUS, 7, 1, 1, 1, 1, 14.0f, 10.5f},
        {"continuous: no sputtered cycle before", SPUTTER_CONTINUOUS, 1, 1, 0, 1, 2, 5.0f, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto profile = Profile(c.cyclesLeft, c.preSputterLeft, c.mode, 2.0f);
        profile->m_fTotalSputterMinutes = c.before;
        profile->RescaleSputterTime(c.removedFirst, c.removedLast, c.oldPreSputter);
        EXPECT_FLOAT_EQ(profile->m_fTotalSputterMinutes.load(), c.after);
    }
}

TEST_F(DepthProfileTest, TheEndOfAMultiPointRunKeepsTheCyclesReachedOrCancelsOnStopNow)
{
    RecordingWindow window;
    const struct {
        const char* name;
        SputterMode mode;
        int stop;
        int result;
        bool complete;
        int cycles;
        float totalMinutes;
        const char* message;
    } cases[] = {
        {"interval", SPUTTER_INTERVAL, STOP_NONE, 1, true, 3, 2.0f * 1.5f, "Profile Complete"},
        {"interval after stop at end", SPUTTER_INTERVAL, STOP_AT_END, 1, true, 3, 2.0f * 1.5f, "Profile Complete"},
        {"stop now", SPUTTER_INTERVAL, STOP_NOW, 0, false, 6, 0.0f, "Profile Cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.Clear();
        auto profile = Profile(6, 0, c.mode, 1.5f);
        // Three cycles of two points acquired; the run stands between points.
        for (int r = 0; r < 3; ++r) {
            for (int cycle = 0; cycle < 3; ++cycle) {
                CSurvey::Curve* curve = profile->GetRegion(r)->AddCurve();
                curve->Set(100.0f, 0);
                curve->Set(110.0f + float(cycle), 1);
            }
        }
        profile->m_nCurrentCycle = 2;
        profile->m_nCurrentRegion = 2;
        profile->m_nStopRequest = c.stop;
        EXPECT_EQ(profile->FinishAcquisition(), c.result);
        EXPECT_EQ(profile->m_bComplete.load(), c.complete);
        EXPECT_FALSE(profile->m_bAcquiring);
        EXPECT_EQ(profile->m_nCycles.load(), c.cycles);
        EXPECT_EQ(profile->m_nCurrentCycle.load(), -1);
        EXPECT_FLOAT_EQ(profile->m_fTotalSputterMinutes.load(), c.totalMinutes);
        ASSERT_FALSE(window.Texts().empty());
        EXPECT_EQ(window.Texts().back(), QString::fromLatin1(c.message));
        if (c.complete)
            EXPECT_EQ(CurveOf(*profile, 0), (std::vector<float>{10.0f, 11.0f, 12.0f}));
        else
            EXPECT_EQ(profile->GetRegion(0)->GetRawCurveCount(), 0);
    }
    // A continuous profile never resumes a later point.
    auto continuous = Profile(6, 0, SPUTTER_CONTINUOUS, 1.5f);
    continuous->m_nCurrentCycle = 1;
    EXPECT_EQ(continuous->StartNextPoint(nullptr), 0);
    EXPECT_FALSE(continuous->m_bAcquiring);
}
