// Depth profiles in documents, on the simulated instrument: a two-point interval run that
// interleaves its cycles over the points, the point that set up the instrument sputtering
// the sample between them, and a continuous profile that refuses to run over two points.
#include "DocumentFixture.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "app/CommandIds.h"
#include "app/CycleComboButton.h"
#include "instrument/Sputter.h"
#include "instrument/SystemControl.h"

using namespace doctest;
using Log = std::vector<std::string>;

namespace {

CAESDepthProfile& ProfileOf(const CQuillonDoc& document, int point)
{
    return dynamic_cast<CAESDepthProfile&>(*document.GetAcquisition(point));
}

// The ion-gun switch-ons the simulated board has seen (the line is active low).
int Sputters(platform::board::SimulatedBoard& simulator)
{
    int count = 0;
    for (const auto& call : simulator.Trace().Calls(platform::board::BoardOp::DIO_Write1))
        if (call.target == CSystemControl::LINE_ION_GUN_REMOTE && call.value == 0)
            ++count;
    return count;
}

// A new depth-profile document whose profile holds C and Cu, for requested points.
CAESDepthProfile& NewProfile(CQuillonDoc& document, SputterMode mode, int cycles)
{
    auto* profile = dynamic_cast<CAESDepthProfile*>(document.GetCurrentAcquisition());
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    auto region = [](const char* name, float start) {
        auto survey = std::make_unique<CAESSurvey>(start, start + 6.0f, 1.0f, 5.0f, 1);
        survey->m_strName = QString::fromLatin1(name);
        return survey;
    };
    profile->AddRegion(region("C", 266));
    profile->AddRegion(region("Cu", 914));
    profile->m_nSputterMode = mode;
    profile->m_nCycles = cycles;
    profile->m_nPreSputterCycles = 0;
    profile->m_fSputterMinutes = 0.1f;
    profile->ResetRawCurves();
    return *profile;
}

class DepthProfileDocumentTest : public DocumentTest {
protected:
    // A new depth-profile document on the simulated instrument, its profile of three
    // cycles started over two points; returns once the run is no longer going.
    CQuillonDoc& RunOverTwoPoints(uint32_t seed, SputterMode mode)
    {
        StartOnSimulator(seed);
        app->m_nAcquisitionType = ACQUISITION_TYPE_DEPTH_PROFILE;
        auto& document = *static_cast<CQuillonDoc*>(app->OnFileNew());
        EXPECT_NE(dynamic_cast<CAESDepthProfile*>(document.GetCurrentAcquisition()), nullptr);
        NewProfile(document, mode, 3);
        app->m_nRequestedPoints = 2;
        app->log.clear();
        prompts.Clear();
        document.OnCmdMsg(ID_ACQUISITION_START);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
        return document;
    }
};

} // namespace

TEST_F(DepthProfileDocumentTest, ATwoPointIntervalProfileInterleavesItsCyclesAndSputtersBetweenThem)
{
    CQuillonDoc& document = RunOverTwoPoints(26, SPUTTER_INTERVAL);

    // Each cycle of point 0, then the same cycle of point 1; the pass comes back to point
    // 0 through StartNextPoint.
    EXPECT_EQ(app->log, (Log{"move 0", "move 1", "move 0", "move 1", "move 0", "move 1", "report"}));
    ASSERT_EQ(document.GetAcquisitionCount(), 2);
    for (int point = 0; point < 2; ++point) {
        SCOPED_TRACE(point);
        const CAESDepthProfile& p = ProfileOf(document, point);
        EXPECT_TRUE(p.m_bComplete);
        EXPECT_FALSE(p.m_bAcquiring);
        EXPECT_EQ(p.m_nCycles.load(), 3);
        EXPECT_EQ(p.m_nCurrentCycle.load(), -1);
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(p.GetRegion(r)->GetRawCurveCount(), 3) << r;
        // Two sputters of 0.1 minute between the three cycles.
        EXPECT_FLOAT_EQ(p.m_fTotalSputterMinutes.load(), 0.2f);
        EXPECT_EQ(p.m_fMultiplierVoltage.load(), ProfileOf(document, 0).m_fMultiplierVoltage.load());
    }
    EXPECT_TRUE(ProfileOf(document, 0).m_bHardwareRun);
    EXPECT_FALSE(ProfileOf(document, 1).m_bHardwareRun);
    // Only the point that set up the instrument sputtered: once after each of the first
    // two cycles, for both points.
    EXPECT_EQ(Sputters(*simulator), 2);
    EXPECT_FALSE(CSputter::IsAnyRunning());
    const platform::board::SimulatorState state = simulator->Snapshot();
    EXPECT_EQ(state.lines[CSystemControl::LINE_ANALYZER_ENABLE], 0);
    EXPECT_EQ(state.lines[CSystemControl::LINE_MULTIPLIER_ENABLE], 0);
    EXPECT_FALSE(state.ionGunOn);

    // The window's cycle selector offers every cycle of the profile shown, numbered from
    // the pre-sputter count.
    CMainFrame* frame = app->GetMainFrame();
    QComboBox* cycles = frame ? frame->GetCycleCombo() : nullptr;
    ASSERT_NE(cycles, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return cycles->count() == 4; })) << cycles->count();
    QStringList items;
    for (int i = 0; i < cycles->count(); ++i)
        items << cycles->itemText(i);
    EXPECT_EQ(items, (QStringList{"All", "0", "1", "2"}));
}

TEST_F(DepthProfileDocumentTest, AContinuousProfileOverTwoPointsSaysWhyAndDoesNotRun)
{
    CQuillonDoc& document = RunOverTwoPoints(27, SPUTTER_CONTINUOUS);
    EXPECT_FALSE(app->m_bAcquiring);
    EXPECT_EQ(prompts.LastMessage().text,
              QStringLiteral("A continuous depth profile cannot be acquired at several points. Use the interval "
                             "sputter mode for several points."));
    // The run's points are set-up copies; none of them acquired anything.
    ASSERT_EQ(document.GetAcquisitionCount(), 2);
    for (int point = 0; point < 2; ++point) {
        const CAESDepthProfile& profile = ProfileOf(document, point);
        EXPECT_FALSE(profile.m_bAcquiring) << point;
        EXPECT_FALSE(profile.m_bComplete) << point;
        EXPECT_EQ(profile.GetRegion(0)->GetRawCurveCount(), 0) << point;
    }
    EXPECT_EQ(Sputters(*simulator), 0);
    EXPECT_FALSE(CSputter::IsAnyRunning());
}
