// The settings dialogs run for the acquisitions' EditSettings.
#include "dialogs/ProgramSettingsDialogs.h"

#include "acquisition/SettingsDialogs.h"
#include "acquisition/AESSurvey.h"
#include "dialogs/DlgAESAlignmentSettings.h"
#include "dialogs/DlgAESDepthProfileSettings.h"
#include "dialogs/DlgAESMultiplexSettings.h"
#include "dialogs/DlgAESSurveySettings.h"
#include "instrument/DialogRoutines.h"

namespace {

// What both region dialogs take before they run.
void GiveRunParameters(CDlgRegionSettings& dialog, const RegionSettings& settings)
{
    // With no regions given, the dialog is told to start with Add.
    dialog.m_bStartWithAdd = settings.regions.empty();
    dialog.m_bComplete = settings.bComplete;
    dialog.m_bAutoDiffSmooth = settings.bAutoDiffSmooth;
    dialog.m_gunProperties = settings.gunProperties;
    dialog.SetRegionTimePerStep(settings.fRegionTimePerStep);
}

// What both region dialogs hand back for result: on Apply and Acquire copies of their
// regions in order with the run parameters, on the gun settings the gun properties.
template <typename Dialog>
bool TakeResults(Dialog& dialog, int result, RegionSettings& settings)
{
    // Gun properties are taken on the gun result even though the function then returns false and
    // leaves the regions alone.
    if (result == SETTINGS_RESULT_GUN)
        settings.gunProperties = dialog.m_gunProperties;
    // Any result other than Apply or Acquire leaves the result list and run parameters untouched.
    if (result != SETTINGS_RESULT_APPLY && result != SETTINGS_RESULT_ACQUIRE)
        return false;
    // The result is rebuilt from scratch. GetNextRegion(true) starts the walk and false continues
    // it until nullptr; each region is copied before the dialog goes out of scope.
    settings.result.clear();
    for (CAESSurvey* region = dialog.GetNextRegion(true); region; region = dialog.GetNextRegion(false))
        settings.result.push_back(CopyRegion(*region));
    settings.bAutoDiffSmooth = dialog.m_bAutoDiffSmooth;
    settings.fRegionTimePerStep = dialog.GetRegionTimePerStep();
    return true;
}

// Each Edit method builds its dialog on the stack with the main window as parent, runs it modally,
// and returns exec's result code to the caller.
class CProgramSettingsDialogs final : public ISettingsDialogs {
public:
    int EditSurveySettings(CAESSurvey& survey) override
    {
        CDlgAESSurveySettings dialog(ApplicationMainWindow());
        dialog.SetSurvey(&survey);
        return dialog.exec();
    }
    int EditAlignmentSettings(CAESAlignment& alignment) override
    {
        CDlgAESAlignmentSettings dialog(ApplicationMainWindow());
        dialog.SetAlignment(&alignment);
        return dialog.exec();
    }
    int EditMultiplexSettings(MultiplexSettings& settings) override
    {
        CDlgAESMultiplexSettings dialog(ApplicationMainWindow());
        GiveRunParameters(dialog, settings);
        // Cycles are set before the regions are added, and each AddRegion also receives the count.
        dialog.m_nCycles = settings.nCycles;
        for (const CAESSurvey* region : settings.regions)
            dialog.AddRegion(*region, settings.nCycles);
        const int result = dialog.exec();
        if (TakeResults(dialog, result, settings))
            settings.nCycles = dialog.m_nCycles;
        return result;
    }
    int EditDepthProfileSettings(DepthProfileSettings& settings) override
    {
        CDlgAESDepthProfileSettings dialog(ApplicationMainWindow());
        GiveRunParameters(dialog, settings);
        // bInterval selects alternating sputtering, otherwise continuous; the same mapping is
        // reversed after the dialog.
        dialog.m_nSputterMode = settings.bInterval ? CDlgAESDepthProfileSettings::MODE_ALTERNATING
                                                   : CDlgAESDepthProfileSettings::MODE_CONTINUOUS;
        dialog.m_nCycles = settings.nCycles;
        dialog.m_fMinutesPerCycle = settings.fMinutesPerCycle;
        dialog.m_fTotalMinutes = settings.fTotalMinutes;
        for (const CAESSurvey* region : settings.regions)
            dialog.AddRegion(*region);
        const int result = dialog.exec();
        if (TakeResults(dialog, result, settings)) {
            settings.bInterval = dialog.m_nSputterMode == CDlgAESDepthProfileSettings::MODE_ALTERNATING;
            settings.nCycles = dialog.m_nCycles;
            settings.fMinutesPerCycle = dialog.m_fMinutesPerCycle;
            settings.fTotalMinutes = dialog.m_fTotalMinutes;
        }
        return result;
    }
};

} // namespace

ISettingsDialogs& ProgramSettingsDialogs()
{
    // A function-local static, built on the first call and returned by every later call.
    static CProgramSettingsDialogs dialogs;
    return dialogs;
}
