// The settings dialogs of the acquisitions, which lie above them: a narrow seam through
// which each kind's EditSettings runs the dialog of its kind. The application sets the
// dialogs at start-up; without them every dialog answers Cancel.
#pragma once

#include "instrument/AESGunProperties.h"

#include <algorithm>
#include <memory>
#include <vector>

class CAESSurvey;
class CAESAlignment;

// The results a settings dialog closes with.
constexpr int SETTINGS_RESULT_CANCEL = 2;
constexpr int SETTINGS_RESULT_APPLY = 1707;
constexpr int SETTINGS_RESULT_ACQUIRE = 1708;
constexpr int SETTINGS_RESULT_GUN = 1823;

// Whether the dialog closed with changes to take: Apply, Acquire or the gun settings.
constexpr bool SettingsChanged(int result)
{
    return result == SETTINGS_RESULT_APPLY || result == SETTINGS_RESULT_ACQUIRE || result == SETTINGS_RESULT_GUN;
}

// What a region acquisition hands its dialog and takes back: the regions to copy in
// (not owned, empty for none), the run parameters and the gun properties; after Apply or
// Acquire the dialog's regions in its order (owned), after the gun settings the edited
// gun properties.
struct RegionSettings {
    std::vector<const CAESSurvey*> regions;
    bool bComplete = false;
    float fRegionTimePerStep = 50.0f;
    bool bAutoDiffSmooth = false;
    CAESGunProperties gunProperties;
    std::vector<std::unique_ptr<CAESSurvey>> result;
};

struct MultiplexSettings : RegionSettings {
    int nCycles = 10;
};

struct DepthProfileSettings : RegionSettings {
    bool bInterval = true;         // alternating (interval) sputtering, else continuous
    int nCycles = 62;
    float fMinutesPerCycle = 1.0f; // the sputter of one interval
    float fTotalMinutes = 60.0f;   // the continuous sputter
};

class ISettingsDialogs {
public:
    virtual ~ISettingsDialogs() = default;
    // Runs the survey's or alignment's dialog on the acquisition itself; the dialog's result.
    virtual int EditSurveySettings(CAESSurvey&) { return SETTINGS_RESULT_CANCEL; }
    virtual int EditAlignmentSettings(CAESAlignment&) { return SETTINGS_RESULT_CANCEL; }
    // Run the region acquisitions' dialogs on copies of the regions given; the dialog's
    // result, with what it hands back filled in.
    virtual int EditMultiplexSettings(MultiplexSettings&) { return SETTINGS_RESULT_CANCEL; }
    virtual int EditDepthProfileSettings(DepthProfileSettings&) { return SETTINGS_RESULT_CANCEL; }
};

// A new default survey with the region's parameters and name, as the region dialogs and
// their acquisitions copy regions.
std::unique_ptr<CAESSurvey> CopyRegion(const CAESSurvey& region);

// What a region acquisition (multiplex or depth profile) shares with its dialog: its
// regions in use and the parameters both kinds hand over.
template <typename Acquisition>
void GiveRegionSettings(const Acquisition& acquisition, RegionSettings& settings)
{
    const int inUse = std::min(acquisition.m_nRegions.load(), acquisition.GetRegionListSize());
    for (int i = 0; i < inUse; ++i)
        settings.regions.push_back(acquisition.GetRegion(i));
    settings.bComplete = acquisition.m_bComplete;
    settings.fRegionTimePerStep = acquisition.m_fRegionTimePerStep;
    settings.gunProperties = acquisition.m_gunProperties;
    settings.bAutoDiffSmooth = acquisition.m_bAutoDiffSmooth;
}

// Apply and Acquire: the acquisition's regions replaced by copies of the dialog's, in its
// order, and no data held.
template <typename Acquisition>
void TakeRegions(Acquisition& acquisition, const RegionSettings& settings)
{
    acquisition.DeleteRegions();
    acquisition.m_nRegions = 0;
    acquisition.m_bComplete = false;
    for (const std::unique_ptr<CAESSurvey>& region : settings.result)
        acquisition.AddRegion(CopyRegion(*region));
}

// The gun settings: the dialog's gun properties into the acquisition and every region in
// use.
template <typename Acquisition>
void TakeGunProperties(Acquisition& acquisition, const RegionSettings& settings)
{
    acquisition.m_gunProperties = settings.gunProperties;
    const int inUse = std::min(acquisition.m_nRegions.load(), acquisition.GetRegionListSize());
    for (int i = 0; i < inUse; ++i)
        acquisition.GetRegion(i)->m_gunProperties = settings.gunProperties;
}

// The dialogs in use: those the application set, else ones that answer Cancel.
ISettingsDialogs& SettingsDialogs();
void SetSettingsDialogs(ISettingsDialogs* dialogs);
