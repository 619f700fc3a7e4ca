// The controller's conditioning window: running it, taking its choices and values back,
// saving its sections, and the hooks through which it reaches the gun pane.
#include "instrument/SystemControl.h"

#include "instrument/DialogRoutines.h"
#include "instrument/DlgConditionAll.h"

#include <atomic>

namespace {

// Both hooks start null and stay so until SetGunPaneHooks is called; while a hook is null, the
// matching call below does nothing.
std::atomic<CSystemControl::GunPaneCall> g_lockGunPane{nullptr};
std::atomic<CSystemControl::GunPaneCall> g_showGunPaneStandby{nullptr};

} // namespace

// Either argument may be null, which turns off just that call; a later call replaces both hooks.
void CSystemControl::SetGunPaneHooks(GunPaneCall lock, GunPaneCall standby)
{
    g_lockGunPane = lock;
    g_showGunPaneStandby = standby;
}

void CSystemControl::LockGunPane(bool lock)
{
    // The hook is loaded once into a local, so the pointer that is tested is the one called, even
    // if another thread replaces the hooks in between.
    if (const GunPaneCall call = g_lockGunPane.load())
        call(lock);
}

void CSystemControl::ShowGunPaneStandby(bool standby)
{
    if (const GunPaneCall call = g_showGunPaneStandby.load())
        call(standby);
}

void CSystemControl::ShowConditionAll()
{
    // Copies taken inside the block, because the dialog and its members are destroyed at the
    // closing brace.
    ConditioningChoices choices;
    ConditioningValues values;
    {
        CDlgConditionAll dialog(*this, ApplicationMainWindow());
        // The result of exec is not checked, so the copies below run whether the window was
        // accepted or closed.
        dialog.exec();
        choices = dialog.m_choices;
        values = dialog.m_values;
    }
    // However the window ended; the degas currents stay the controller's.
    m_bConditionAllDegasFilament = choices.degas;
    m_bConditionAllConditionBeam = choices.beam;
    m_bConditionAllConditionMultiplier = choices.multiplier;
    m_bFilamentExtendedConditioning = choices.extended;
    m_bConditionAllStandbyOnComplete = choices.standbyOnComplete;
    m_bConditionAllCloseOnComplete = choices.closeOnComplete;
    m_bBeamConditioningFilamentCurrentOn = choices.beamFilamentOn;
    m_bMultiplierConditioningDynamicMode = choices.dynamicMode;
    m_dFilamentDegasTimeMins = values.degasMinutes;
    m_dFilamentExtendedConditioningTime = values.extendedMinutes;
    m_dBeamConditioningTimeMins = values.beamMinutes;
    m_dMultiplierConditioningTimeMins = values.multiplierMinutes;
    m_dBeamConditioningStartVoltage = values.beamStartVoltage;
    m_dBeamConditioningEndVoltage = values.beamEndVoltage;
    m_dMultiplierConditioningStartVoltage = values.multiplierStartVoltage;
    m_dMultiplierConditioningEndVoltage = values.multiplierEndVoltage;
    m_dMultiplierConditioningDynamicMaxCountsPercent = values.maxCountsPercent;
    m_dMultiplierConditioningDynamicAnalyzerVoltage = values.analyzerVoltage;
    // Runs after every field is copied, so the saved sections hold the values just taken from the
    // window.
    SaveConditioningSettings();
}

// Writes five settings sections in turn, each with the same true argument.
void CSystemControl::SaveConditioningSettings()
{
    SaveFilamentDegasSettings(true);
    SaveBeamConditioningSettings(true);
    SaveMultiplierConditioningSettings(true);
    SaveConditionAllSettings(true);
    SaveExtendedConditioningSettings(true);
}
