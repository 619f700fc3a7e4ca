// What the multiplex's and depth profile's EditSettings hand their dialog and take back
// from it, through a scripted dialog seam: the region copies at their sweeps per cycle,
// the sputter timing of each mode, the regions and parameters taken on Apply and the gun
// properties taken on the gun settings.
#include "SurveyTestSupport.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/SettingsDialogs.h"

#include <functional>

using namespace surveytest;

namespace {

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float ev, float ms, int sweeps)
{
    auto region = std::make_unique<CAESSurvey>(start, end, ev, ms, sweeps);
    region->m_strName = QString::fromLatin1(name);
    return region;
}

// A dialog seam that records what it was handed and answers as the test says.
class ScriptedDialogs final : public ISettingsDialogs {
public:
    // Records what EditSettings handed over before the scripted answer runs, so the seen values
    // show the multiplex's own state and not what the script wrote back. The first region's sweeps
    // are read only when a region exists, so an empty list records 0. It returns result whatever
    // the answer did.
    int EditMultiplexSettings(MultiplexSettings& settings) override
    {
        ++opened;
        seenRegions = Names(settings.regions);
        seenSweeps = settings.regions.empty() ? 0 : settings.regions.front()->m_nSweeps.load();
        seenComplete = settings.bComplete;
        seenTimePerStep = settings.fRegionTimePerStep;
        if (answerMultiplex)
            answerMultiplex(settings);
        return result;
    }
    // Records only the region names; each depth profile test captures the timing fields in its own
    // answerProfile.
    int EditDepthProfileSettings(DepthProfileSettings& settings) override
    {
        ++opened;
        seenRegions = Names(settings.regions);
        if (answerProfile)
            answerProfile(settings);
        return result;
    }
    // Dereferences each pointer, so the list handed over must hold no null entry.
    static std::vector<QString> Names(const std::vector<const CAESSurvey*>& regions)
    {
        std::vector<QString> names;
        for (const CAESSurvey* region : regions)
            names.push_back(region->m_strName);
        return names;
    }

    // Defaults to cancel, so a test that sets no result sees EditSettings take nothing back; the
    // cancel half of the gun test relies on this.
    int result = SETTINGS_RESULT_CANCEL;
    // Counts calls of either Edit method, so a test can show that no dialog opened at all.
    int opened = 0;
    std::vector<QString> seenRegions;
    int seenSweeps = 0;
    bool seenComplete = false;
    float seenTimePerStep = 0;
    // Both answers are optional; when empty, the settings go back exactly as they were handed
    // over.
    std::function<void(MultiplexSettings&)> answerMultiplex;
    std::function<void(DepthProfileSettings&)> answerProfile;
};

class RegionSettingsTest : public SurveyFixture {
protected:
    // Installs the seam after the base setup and, in TearDown, clears it before the base teardown,
    // so no dialog call can reach this fixture's dialogs member once the fixture is gone.
    void SetUp() override
    {
        SurveyFixture::SetUp();
        SetSettingsDialogs(&dialogs);
    }
    void TearDown() override
    {
        SetSettingsDialogs(nullptr);
        SurveyFixture::TearDown();
    }
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(RegionSettingsTest, MultiplexHandsOverItsRegionsAndApplyReplacesThem)
{
    CAESMultiplex multiplex;
    // Removes the regions the constructor may hold, so the dialog is handed only C.
    multiplex.DeleteRegions();
    multiplex.AddRegion(Region("C", 250, 300, 0.5f, 20, 12));
    multiplex.m_nCycles = 4;
    // Marks the region and the multiplex complete, so the test can see bComplete handed to the
    // dialog and then cleared by Apply.
    multiplex.GetRegion(0)->m_bComplete = true;
    multiplex.m_bComplete = true;
    multiplex.m_fRegionTimePerStep = 20;
    dialogs.result = SETTINGS_RESULT_APPLY;
    // Checks the cycles on the way in, then answers with two new regions in result and new
    // parameters.
    dialogs.answerMultiplex = [](MultiplexSettings& s) {
        EXPECT_EQ(s.nCycles, 4);
        s.result.push_back(Region("Cu1", 875, 935, 0.1f, 50, 2));
        s.result.push_back(Region("O", 480, 520, 1, 50, 1));
        s.nCycles = 7;
        s.bAutoDiffSmooth = true;
        s.fRegionTimePerStep = 50;
    };
    EXPECT_EQ(multiplex.EditSettings(), SETTINGS_RESULT_APPLY);
    EXPECT_EQ(dialogs.seenRegions, (std::vector<QString>{"C"}));
    EXPECT_EQ(dialogs.seenSweeps, 12); // the dialog divides by the cycles itself
    EXPECT_TRUE(dialogs.seenComplete);
    EXPECT_EQ(dialogs.seenTimePerStep, 20.0f);
    ASSERT_EQ(multiplex.GetRegionCount(), 2);
    EXPECT_EQ(multiplex.GetRegion(0)->m_strName, QStringLiteral("Cu1"));
    // 601 points follow from Cu1's range and step: (935 − 875) / 0.1 + 1 = 601.
    EXPECT_EQ(multiplex.GetRegion(0)->m_nPoints, 601);
    // Apply leaves the multiplex incomplete although it was complete before.
    EXPECT_FALSE(multiplex.m_bComplete);
    EXPECT_EQ(multiplex.m_nCycles.load(), 7);
    EXPECT_TRUE(multiplex.m_bAutoDiffSmooth);
    EXPECT_EQ(multiplex.m_fRegionTimePerStep, 50.0f);
    // One raw result per applied region.
    EXPECT_EQ(multiplex.m_rawResults.size(), 2u);
    // The new parameters are the defaults in the settings file.
    CSettingsTree file;
    // A fresh settings tree reads the file, so these checks show that Apply wrote the parameters
    // and did not only keep them in memory. region_1_name holds O, the second region pushed, so
    // the region keys count from zero.
    file.LoadSettings();
    const SettingsSection section = SECTION_ACQUISITION_AES_MULTIPLEXES;
    EXPECT_EQ(file.GetSetting(section, QStringLiteral("aes_multiplex_number_of_cycles"), 0), 7);
    EXPECT_EQ(file.GetSetting(section, QStringLiteral("aes_multiplex_number_of_regions"), 0), 2);
    EXPECT_EQ(file.GetSetting(section, QStringLiteral("region_1_name"), QString()), QStringLiteral("O"));
}

TEST_F(RegionSettingsTest, MultiplexTakesTheGunSettingsIntoEveryRegionAndNothingOnCancel)
{
    CAESMultiplex multiplex;
    multiplex.DeleteRegions();
    multiplex.AddRegion(Region("C", 250, 300, 0.5f, 20, 1));
    multiplex.AddRegion(Region("O", 480, 520, 1, 50, 1));
    multiplex.m_nCycles = 3;
    // The script changes the gun voltage and the cycles, but result is still cancel.
    dialogs.answerMultiplex = [](MultiplexSettings& s) {
        s.gunProperties.m_fBeamVoltage = 2500;
        s.nCycles = 99;
    };
    EXPECT_EQ(multiplex.EditSettings(), SETTINGS_RESULT_CANCEL);
    EXPECT_NE(multiplex.m_gunProperties.m_fBeamVoltage, 2500.0f);
    EXPECT_EQ(multiplex.m_nCycles.load(), 3);

    // With the gun result only the gun properties are taken, into the multiplex and each of its
    // two regions; the script's 99 cycles are dropped.
    dialogs.result = SETTINGS_RESULT_GUN;
    EXPECT_EQ(multiplex.EditSettings(), SETTINGS_RESULT_GUN);
    EXPECT_EQ(multiplex.m_gunProperties.m_fBeamVoltage, 2500.0f);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(multiplex.GetRegion(i)->m_gunProperties.m_fBeamVoltage, 2500.0f);
    EXPECT_EQ(multiplex.m_nCycles.load(), 3);

    // While it acquires no dialog opens.
    multiplex.m_bAcquiring = true;
    const int opened = dialogs.opened;
    EXPECT_EQ(multiplex.EditSettings(), SETTINGS_RESULT_CANCEL);
    EXPECT_EQ(dialogs.opened, opened);
    multiplex.m_bAcquiring = false;
}

TEST_F(RegionSettingsTest, DepthProfileHandsOverTheTimingOfItsMode)
{
    // One row per timing case: the profile's sweep mode, cycles, pre-sputter cycles, spectra added
    // to its one region, sputter and total minutes, completion and whether it has a region, then
    // what the dialog should be handed.
    struct Case {
        const char* what;
        int mode, cycles, preSputter, spectra;
        float sputterMinutes, totalMinutes;
        bool complete, regions;
        int wantCycles;
        float wantMinutesPerCycle, wantTotal;
    };
    // In the interval row the wanted total 5.0 equals (12 − 1 − 1) × 0.5, the same relation the
    // Apply test checks for 21 cycles. In the acquired continuous row the wanted 2.0 minutes per
    // cycle is 16 / (10 − 2).
    const Case cases[] = {
        {"interval", SPUTTER_INTERVAL, 12, 1, 0, 0.5f, 0, false, true, 12, 0.5f, 5.0f},
        {"continuous, no regions", SPUTTER_CONTINUOUS, 5, 2, 0, 3.0f, 9.6f, false, false, 13, 1.0f, 3.0f},
        {"continuous, acquired", SPUTTER_CONTINUOUS, 10, 2, 10, 3.0f, 16.0f, true, true, 10, 2.0f, 16.0f},
        {"continuous, all pre-sputter", SPUTTER_CONTINUOUS, 3, 3, 2, 3.0f, 4.4f, true, true, 7, 1.0f, 4.4f},
        // Cycles all pre-sputter yet spectra beyond them: no division by zero.
        {"continuous, no sputtered cycles", SPUTTER_CONTINUOUS, 2, 2, 4, 3.0f, 4.0f, true, true, 4, 1.0f, 4.0f},
    };
    for (const Case& c : cases) {
        CAESDepthProfile profile;
        profile.DeleteRegions();
        // Also zeroes the region count, so it agrees with the emptied region list.
        profile.m_nRegions = 0;
        if (c.regions) {
            profile.AddRegion(Region("Cu", 900, 940, 1, 50, 1));
            // Each AddCurve gives the region one more spectrum, which is how spectra sets the data
            // the profile already holds.
            for (int i = 0; i < c.spectra; ++i)
                profile.GetRegion(0)->AddCurve();
        }
        profile.m_nSputterMode = c.mode;
        profile.m_nCycles = c.cycles;
        profile.m_nPreSputterCycles = c.preSputter;
        profile.m_fSputterMinutes = c.sputterMinutes;
        profile.m_fTotalSputterMinutes = c.totalMinutes;
        profile.m_bComplete = c.complete;
        // The handed settings live only during the dialog call, so the answer copies the four
        // timing fields out into seen.
        DepthProfileSettings seen;
        dialogs.answerProfile = [&](DepthProfileSettings& s) {
            seen.bInterval = s.bInterval;
            seen.nCycles = s.nCycles;
            seen.fMinutesPerCycle = s.fMinutesPerCycle;
            seen.fTotalMinutes = s.fTotalMinutes;
        };
        profile.EditSettings();
        EXPECT_EQ(seen.bInterval, c.mode == SPUTTER_INTERVAL) << c.what;
        EXPECT_EQ(seen.nCycles, c.wantCycles) << c.what;
        EXPECT_FLOAT_EQ(seen.fMinutesPerCycle, c.wantMinutesPerCycle) << c.what;
        EXPECT_FLOAT_EQ(seen.fTotalMinutes, c.wantTotal) << c.what;
    }
}

TEST_F(RegionSettingsTest, DepthProfileApplyTakesTheRegionsAndTheTimingOfEachMode)
{
    CAESDepthProfile profile;
    profile.DeleteRegions();
    profile.m_nRegions = 0;
    // One pre-sputter cycle feeds the expected total below.
    profile.m_nPreSputterCycles = 1;
    dialogs.result = SETTINGS_RESULT_APPLY;
    dialogs.answerProfile = [](DepthProfileSettings& s) {
        s.result.push_back(Region("Cu", 900, 959, 1, 50, 2)); // 60 points x 2 sweeps: 0.105 minutes
        s.bInterval = true;
        s.nCycles = 21;
        s.fMinutesPerCycle = 0.5f;
        s.fRegionTimePerStep = 40;
    };
    EXPECT_EQ(profile.EditSettings(), SETTINGS_RESULT_APPLY);
    ASSERT_EQ(profile.m_nRegions.load(), 1);
    EXPECT_EQ(profile.GetRegion(0)->m_strName, QStringLiteral("Cu"));
    EXPECT_EQ(profile.m_nSputterMode.load(), SPUTTER_INTERVAL);
    EXPECT_EQ(profile.m_nCycles.load(), 21);
    EXPECT_FLOAT_EQ(profile.m_fSputterMinutes.load(), 0.5f);
    EXPECT_FLOAT_EQ(profile.m_fTotalSputterMinutes.load(), 9.5f); // (21 - 1 - 1) x 0.5
    EXPECT_EQ(profile.m_fRegionTimePerStep, 40.0f);
    // The script never sets auto differentiation, so it stays false.
    EXPECT_FALSE(profile.m_bAutoDiffSmooth);
    CSettingsTree file;
    file.LoadSettings();
    EXPECT_EQ(file.GetSetting(SECTION_ACQUISITION_AES_DEPTH_PROFILES, QStringLiteral("aes_depth_profile_number_of_cycles"), 0),
              21);

    // A continuous Apply keeps the total minutes as the sputter minutes and derives the cycles by
    // truncating total over one cycle's acquisition time: 3.05 / 0.105 ≈ 29.05, which truncates to
    // 29, above 20.
    dialogs.answerProfile = [](DepthProfileSettings& s) {
        s.result.push_back(Region("Cu", 900, 959, 1, 50, 2));
        s.bInterval = false;
        s.fTotalMinutes = 3.05f;
    };
    profile.EditSettings();
    EXPECT_EQ(profile.m_nSputterMode.load(), SPUTTER_CONTINUOUS);
    EXPECT_FLOAT_EQ(profile.m_fSputterMinutes.load(), 3.05f);
    const int expected = static_cast<int>(3.05f / profile.GetCycleAcquisitionMinutes());
    EXPECT_EQ(profile.m_nCycles.load(), expected);
    EXPECT_GT(expected, 20);

    // Without regions a continuous profile has no cycle time: no cycles, and no
    // undefined conversion of an infinite count.
    dialogs.answerProfile = [](DepthProfileSettings& s) {
        s.bInterval = false;
        s.fTotalMinutes = 5;
    };
    profile.EditSettings();
    EXPECT_EQ(profile.m_nRegions.load(), 0);
    EXPECT_EQ(profile.m_nCycles.load(), 0);

    // The region is added directly, so the gun answer applies to the profile and to that region.
    // The ion sputter rate from the gun properties becomes the profile's sputter rate.
    dialogs.result = SETTINGS_RESULT_GUN;
    profile.AddRegion(Region("O", 480, 520, 1, 50, 1));
    dialogs.answerProfile = [](DepthProfileSettings& s) {
        s.gunProperties.m_fBeamVoltage = 2000;
        s.gunProperties.m_fIonSputterRate = 12;
    };
    profile.EditSettings();
    EXPECT_EQ(profile.m_gunProperties.m_fBeamVoltage, 2000.0f);
    EXPECT_EQ(profile.GetRegion(0)->m_gunProperties.m_fBeamVoltage, 2000.0f);
    EXPECT_EQ(profile.m_fSputterRate.load(), 12.0f);
}
