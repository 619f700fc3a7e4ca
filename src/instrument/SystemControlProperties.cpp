// The controller's property sheets: hardware properties (sections 1 and 2) and
// multiplier properties (section 3), their openers and the hardware page's apply.
#include "instrument/SystemControl.h"

#include "instrument/DialogRoutines.h"
#include "instrument/DlgHardware.h"
#include "instrument/DlgMultiplier.h"
#include "instrument/PageHardwareAES.h"
#include "instrument/PageMultiplierAES.h"

// Copies the controller's hardware values into the page, narrowing each double to the page's float
// or int, then initialises the page so its controls start from these values. Fields that
// acquisition workers share are read with load.
void CSystemControl::FillHardwarePage(CPageHardwareAES& page) const
{
    page.m_fAnalyzerEnergyScaleFactor = static_cast<float>(m_dAnalyzerGain.load());
    // The sweep delay is cut to a whole number here. For example, 500.7 shows as 500, and if the
    // dialog is accepted the controller stores 500.
    page.m_nSweepDelay = static_cast<int>(m_dSweepDelay.load());
    page.m_fBeamVoltageScaleFactor = static_cast<float>(m_dBeamVoltageGain.load());
    page.m_fOperatingCurrent = static_cast<float>(m_dFilamentOperatingCurrent);
    page.m_fDegasCurrent = static_cast<float>(m_dFilamentDegasCurrent);
    page.m_fCurrentLimit = static_cast<float>(m_dFilamentCurrentLimit);
    page.m_bAutoUnblank = m_bAutoBlankBeamAcquisition;
    page.m_bUse7406 = m_bUse7406;
    page.m_bEstimateTargetCurrent = m_bEstimateTargetCurrent;
    page.m_fEmissionCurrentRatio = static_cast<float>(m_dEmissionCurrentRatio);
    page.m_bIonGunRemoteOnLow = m_bIonGunRemoteOnLow;
    page.m_fEmissionShutdownCurrent = static_cast<float>(m_dEmissionCurrentLimit.load());
    page.m_fEmissionCurrentOffset = static_cast<float>(m_dEmissionCurrentOffset.load());
    page.m_fWehnelt2kV = static_cast<float>(m_dWehneltVoltage2kV);
    page.m_fWehnelt3kV = static_cast<float>(m_dWehneltVoltage3kV);
    // This runs only after every field above is set, so the page's controls start from the
    // controller's values.
    page.OnInitDialog();
}

// Opens the modal hardware sheet over the main window. Nothing in the controller changes unless
// the user accepts it.
void CSystemControl::ShowHardwareProperties()
{
    CDlgHardware sheet(*this, ApplicationMainWindow());
    CPageHardwareAES& page = *sheet.Page();
    // The page must be filled before the opening value is taken below. Otherwise the comparison
    // would be against the page's own initial value.
    FillHardwarePage(page);
    // Compared at the page's precision, so an unchanged factor is not taken as a change.
    const float beamScaleAtOpening = page.m_fBeamVoltageScaleFactor;
    // exec blocks until the sheet closes. On any answer but Accepted, the page's edits are dropped
    // and nothing is applied or saved.
    if (sheet.exec() != QDialog::Accepted)
        return;
    // Example: a factor raised from 1.0 to 1.05 gives true, so the beam voltage is rewritten with
    // the new scale. A factor left untouched gives false.
    ApplyHardwareProperties(page, page.m_fBeamVoltageScaleFactor != beamScaleAtOpening);
}

// Takes every page value back into the controller and saves sections 1 and 2. It then reacts to
// the two changes that act on live hardware: the ion gun remote level and the beam voltage scale.
void CSystemControl::ApplyHardwareProperties(const CPageHardwareAES& page, bool beamScaleChanged)
{
    m_dAnalyzerGain = page.m_fAnalyzerEnergyScaleFactor;
    m_dSweepDelay = page.m_nSweepDelay;
    m_dEmissionCurrentLimit = page.m_fEmissionShutdownCurrent;
    m_dBeamVoltageGain = page.m_fBeamVoltageScaleFactor;
    m_dEmissionCurrentOffset = page.m_fEmissionCurrentOffset;
    m_dFilamentOperatingCurrent = page.m_fOperatingCurrent;
    m_dFilamentDegasCurrent = page.m_fDegasCurrent;
    m_dFilamentCurrentLimit = page.m_fCurrentLimit;
    m_bAutoBlankBeamAcquisition = page.m_bAutoUnblank;
    m_bUse7406 = page.m_bUse7406;
    m_bEstimateTargetCurrent = page.m_bEstimateTargetCurrent;
    m_dEmissionCurrentRatio = page.m_fEmissionCurrentRatio;
    // The old level has to be read before the next line overwrites it; after that, a change can no
    // longer be detected.
    const bool remoteLevelChanged = m_bIonGunRemoteOnLow != page.m_bIonGunRemoteOnLow;
    m_bIonGunRemoteOnLow = page.m_bIonGunRemoteOnLow;
    m_dWehneltVoltage2kV = page.m_fWehnelt2kV;
    m_dWehneltVoltage3kV = page.m_fWehnelt3kV;
    // The line keeps telling the ion gun "off" under the new level.
    if (remoteLevelChanged && !m_bIonGunRemoteOn)
        IonGunRemoteOff();

    // Section 1 holds the gain, sweep, filament and emission keys, and section 2 holds the Wehnelt
    // values. Each save asks the tree to write the file.
    SaveSystemSettings(true);
    SaveGunUserSettings(true);
    // The new scale is written at once only where the beam stands at its voltage:
    // blanked or in standby the present voltage is 0, and storing it would lose the
    // set-point; the un-blanking writes the set-point with the new scale.
    if (beamScaleChanged && m_bBeamOn && !m_bBeamBlanked && !m_bStandby)
        SetBeamVoltage(m_dPresentBeamVoltage, true, true);
}

// This is the multiplier counterpart of FillHardwarePage. Each double is narrowed to the page's
// float before the page is initialised.
void CSystemControl::FillMultiplierPage(CPageMultiplierAES& page) const
{
    page.m_bAutoEms = m_bMultiplierAutoEms;
    page.m_fSetpointAlign = static_cast<float>(m_dMultiplierSetpointPercentAlign);
    page.m_fSetpointSurvey = static_cast<float>(m_dMultiplierSetpointPercentSurvey);
    page.m_fSetpointProfile = static_cast<float>(m_dMultiplierSetpointPercentProfile);
    page.m_fSetpointMultiplex = static_cast<float>(m_dMultiplierSetpointPercentMultiplex);
    page.m_fDefaultVoltage = static_cast<float>(m_dMultiplierDefaultVoltage);
    page.m_fStartingVoltage = static_cast<float>(m_dGainCurveStartingVoltage);
    page.m_fMaximumVoltage = static_cast<float>(m_dGainCurveMaximumVoltage);
    page.m_fVoltagePerStep = static_cast<float>(m_dGainCurveVoltagePerStep);
    page.m_fTimePerStep = static_cast<float>(m_dGainCurveTimePerStep);
    page.m_fAnalyzerEnergy = static_cast<float>(m_dGainCurveAnalyzerEnergy);
    page.OnInitDialog();
}

// Follows the same open, fill and accept pattern as ShowHardwareProperties, but applies the values
// inline. On accept, the page's values replace the multiplier settings and section 3 is saved; no
// hardware is driven here.
void CSystemControl::ShowMultiplierProperties()
{
    CDlgMultiplier sheet(*this, ApplicationMainWindow());
    CPageMultiplierAES& page = *sheet.Page();
    FillMultiplierPage(page);
    if (sheet.exec() != QDialog::Accepted)
        return;
    // Floats widen back to double exactly, so a value that went through the page keeps its float
    // rounding. For example, 0.1 comes back as 0.100000001490116.
    m_bMultiplierAutoEms = page.m_bAutoEms;
    m_dMultiplierSetpointPercentAlign = page.m_fSetpointAlign;
    m_dMultiplierSetpointPercentSurvey = page.m_fSetpointSurvey;
    m_dMultiplierSetpointPercentProfile = page.m_fSetpointProfile;
    m_dMultiplierSetpointPercentMultiplex = page.m_fSetpointMultiplex;
    m_dMultiplierDefaultVoltage = page.m_fDefaultVoltage;
    m_dGainCurveStartingVoltage = page.m_fStartingVoltage;
    m_dGainCurveMaximumVoltage = page.m_fMaximumVoltage;
    m_dGainCurveVoltagePerStep = page.m_fVoltagePerStep;
    m_dGainCurveTimePerStep = page.m_fTimePerStep;
    m_dGainCurveAnalyzerEnergy = page.m_fAnalyzerEnergy;
    // Writes section 3 at once, so accepted values are in the file even if the program ends before
    // the next save.
    SaveMultiplierSettings(true);
}
