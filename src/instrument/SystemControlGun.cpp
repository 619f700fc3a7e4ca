// Electron-gun and ion-gun operations of the hardware controller: beam ramp, blanking,
// standby, Wehnelt, filament, the emission reading with its limit, and the remote line.
#include "instrument/SystemControl.h"

#include "instrument/DiagnosticsPassword.h"
#include "instrument/DialogRoutines.h"
#include "instrument/DlgDiagnosticsDorv.h"
#include "instrument/DlgElectronGunControl.h"
#include "instrument/DlgFilamentWarmup.h"
#include "instrument/DlgPassword.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/UiBridge.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double BEAM_MAXIMUM_VOLTS = 3000.0;
constexpr double BEAM_RAMP_STEP_VOLTS = 100.0;
constexpr int64_t BEAM_RAMP_HALF_STEP_MS = 100;
constexpr double BEAM_RAMP_VOLTS_PER_VOLT = 0.00125;               // 1/800 on the way up
constexpr double BEAM_VOLTS_PER_VOLT = 0.0012376237623762376;      // 1/808 at the end
constexpr double FILAMENT_VOLTS_PER_AMP = 1.6666666666666667;      // 5/3
constexpr double WEHNELT_FULL_SCALE_VOLTS = 5.0;
constexpr double WEHNELT_LOW_CORNER_VOLTS = 2000.0;
constexpr double WEHNELT_HIGH_CORNER_VOLTS = 3000.0;
constexpr int EMISSION_DISCARDED_READS = 10;
constexpr int EMISSION_AVERAGED_READS = 10;
constexpr double EMISSION_MICROAMPS_PER_VOLT = 4.0;
// The multiplier, enabled during an acquisition, adds about 0.0625 V (0.25 uA) to the
// emission input.
constexpr double EMISSION_ACQUISITION_CORRECTION = 0.25;

std::atomic<CSystemControl::AcquiringQuery> g_acquiringQuery{nullptr};
std::atomic<CSystemControl::GunControlRefresh> g_gunControlRefresh{nullptr};
std::atomic<CSystemControl::FilamentWarmup> g_filamentWarmup{nullptr};

constexpr unsigned IDS_WARMUP_OPERATING_BELOW_STANDBY = 5;
constexpr double WARMUP_START_CURRENT = 0.0;
constexpr int WARMUP_MINUTES = 5;

} // namespace

void CSystemControl::SetAcquiringQuery(AcquiringQuery query) { g_acquiringQuery = query; }

bool CSystemControl::IsAcquiring()
{
    const AcquiringQuery query = g_acquiringQuery.load();
    return query && query();
}

void CSystemControl::SetGunControlRefresh(GunControlRefresh refresh) { g_gunControlRefresh = refresh; }

void CSystemControl::SetFilamentWarmup(FilamentWarmup warmup) { g_filamentWarmup = warmup; }

bool CSystemControl::WarmUpFilament()
{
    if (m_dFilamentStandbyCurrent > m_dFilamentOperatingCurrent) {
        platform::CaptionMessageBox(ApplicationMainWindow(), IDS_WARMUP_OPERATING_BELOW_STANDBY,
                                    platform::ApplicationTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    FilamentWarmup warmup = g_filamentWarmup.load();
    if (!warmup)
        warmup = &CDlgFilamentWarmup::Run;
    return warmup(*this, m_dFilamentOperatingCurrent, m_dFilamentStandbyCurrent, WARMUP_START_CURRENT, WARMUP_MINUTES);
}

void CSystemControl::ShowElectronGunControl()
{
    if (m_pGunControlDialog)
        return;
    m_pGunControlDialog = new CDlgElectronGunControl(*this, ApplicationMainWindow());
    m_pGunControlDialog->OnInitDialog();
    m_pGunControlDialog->show();
}

void CSystemControl::BeamOn(bool ramp)
{
    m_bBeamOn = true;
    SetBeamVoltage(0.0, false, true);
    SetBeamEnableLine(true);
    SetBeamLedLine(true);
    if (ramp)
        SetBeamVoltage(m_dBeamVoltageSetpoint, true, true);
}

void CSystemControl::BeamOff()
{
    SetBeamVoltage(0.0, false, true);
    SetBeamEnableLine(false);
    SetBeamLedLine(false);
    m_bBeamOn = false;
    // A beam switched off (by hand or by an emission trip) is neither blanked nor in
    // standby any more, so that the next BeamOn drives it again.
    m_bBeamBlanked = false;
    m_bStandby = false;
    m_bUnblankedForAcquisition = false;
}

void CSystemControl::BlankBeam(bool blank)
{
    if (!m_bBoardPresent || !m_bBeamOn || !m_bFilamentOn || m_bStandby)
        return;
    if (blank) {
        SetBeamVoltage(0.0, false, true);
        SetBeamEnableLine(false);
        SetBeamLedLine(false);
        m_bBeamBlanked = true;
    } else {
        m_bBeamBlanked = false;
        SetBeamEnableLine(true);
        SetBeamLedLine(true);
        SetBeamVoltage(m_dBeamVoltageSetpoint, true, true);
    }
}

void CSystemControl::SetStandby(bool on)
{
    if (!m_bBoardPresent || !m_bBeamOn || !m_bFilamentOn)
        return;
    // Either way blanking ends; the beam indicator (line 1) is left as it is.
    if (on) {
        // Blanking ends first, so that standby entered from a blanked beam lowers the
        // filament as well.
        m_bBeamBlanked = false;
        SetBeamVoltage(0.0, false, true);
        SetBeamEnableLine(false);
        SetFilamentCurrent(std::min(m_dPresentFilamentCurrent, m_dFilamentStandbyCurrent), false);
        m_bStandby = true;
    } else {
        m_bStandby = false;
        SetBeamEnableLine(true);
        SetBeamVoltage(m_dBeamVoltageSetpoint, true, true);
        SetFilamentCurrent(m_dFilamentCurrentSetpoint, false);
        m_bBeamBlanked = false;
    }
}

void CSystemControl::UnblankForAcquisition()
{
    if (m_bBeamOn && m_bFilamentOn && m_bAutoBlankBeamAcquisition && m_bBeamBlanked) {
        BlankBeam(false);
        m_bUnblankedForAcquisition = true;
    }
}

void CSystemControl::ReblankAfterAcquisition()
{
    if (m_bAutoBlankBeamAcquisition && m_bUnblankedForAcquisition)
        BlankBeam(true);
    m_bUnblankedForAcquisition = false;
}

void CSystemControl::SetBeamVoltage(double volts, bool store, bool refresh)
{
    if (store)
        m_dBeamVoltageSetpoint = volts;
    if (!m_bBoardPresent || !m_bBeamOn || m_bBeamBlanked || m_bStandby)
        return;
    if (volts < 0.0 || volts > BEAM_MAXIMUM_VOLTS)
        return;

    // A rise of more than one step climbs in 100 V steps, each written level being the
    // one reached so far, at the ramp's scale.
    double level = s_lastBeamVoltage.load();
    if (volts - level > BEAM_RAMP_STEP_VOLTS) {
        const platform::CWaitCursor wait;
        while (std::fabs(volts - level) >= BEAM_RAMP_STEP_VOLTS) {
            WaitMilliseconds(BEAM_RAMP_HALF_STEP_MS);
            WriteDac(DAC_BEAM, static_cast<float>(level / m_dBeamVoltageGain * BEAM_RAMP_VOLTS_PER_VOLT));
            level += BEAM_RAMP_STEP_VOLTS;
            s_lastBeamVoltage = level;
            WaitMilliseconds(BEAM_RAMP_HALF_STEP_MS);
        }
    }
    WriteDac(DAC_BEAM, static_cast<float>(volts / m_dBeamVoltageGain * BEAM_VOLTS_PER_VOLT));
    m_dPresentBeamVoltage = volts;
    s_lastBeamVoltage = volts;

    UpdateWehneltForBeamVoltage();

    if (refresh) {
        // The dialog is opened and closed on the UI thread; look at it there.
        platform::RunOnUiThread([this] {
            const GunControlRefresh show = g_gunControlRefresh.load();
            if (m_pGunControlDialog && show)
                show(m_pGunControlDialog);
        });
    }
}

void CSystemControl::UpdateWehneltForBeamVoltage()
{
    const double beam = m_dPresentBeamVoltage;
    double percent = 0.0;
    if (beam <= WEHNELT_LOW_CORNER_VOLTS) {
        percent = m_dWehneltVoltage2kV;
    } else if (beam >= WEHNELT_HIGH_CORNER_VOLTS) {
        percent = m_dWehneltVoltage3kV;
    } else {
        const double fraction = (beam - WEHNELT_LOW_CORNER_VOLTS) / (WEHNELT_HIGH_CORNER_VOLTS - WEHNELT_LOW_CORNER_VOLTS);
        percent = std::clamp(m_dWehneltVoltage2kV + fraction * (m_dWehneltVoltage3kV - m_dWehneltVoltage2kV), 0.0, 100.0);
    }
    SetWehneltPercent(percent, true);
}

void CSystemControl::SetWehneltPercent(double percent, bool store)
{
    if (store)
        m_dWehneltSetpoint = percent;
    if (!m_bBoardPresent)
        return;
    WriteDac(DAC_WEHNELT, static_cast<float>(percent / 100.0 * WEHNELT_FULL_SCALE_VOLTS));
    m_dPresentWehnelt = percent;
}

void CSystemControl::FilamentOn()
{
    m_bFilamentOn = true;
    SetFilamentCurrent(0.0, true);
    SetFilamentLine(true);
}

void CSystemControl::FilamentOff()
{
    // Blanking and standby need the filament: they end with it, and the filament output
    // is written back to 0 A even when standby had held it.
    m_bBeamBlanked = false;
    m_bStandby = false;
    SetFilamentCurrent(0.0, true);
    m_bFilamentOn = false;
    SetFilamentLine(false);
}

void CSystemControl::SetFilamentCurrent(double amps, bool store)
{
    if (store)
        m_dFilamentCurrentSetpoint = amps;
    if (!m_bBoardPresent || !m_bFilamentOn || m_bBeamBlanked || m_bStandby)
        return;
    WriteDac(DAC_FILAMENT, static_cast<float>(amps / m_dFilamentScaleFactor * FILAMENT_VOLTS_PER_AMP));
    m_dPresentFilamentCurrent = amps;
}

void CSystemControl::SetFilamentOperatingCurrent(double amps)
{
    if (amps <= 0.0 || amps >= m_dFilamentCurrentLimit)
        return;
    m_dFilamentOperatingCurrent = amps;
    SaveSystemSettings(true);
}

void CSystemControl::SetStandbyCurrent(double amps) { m_dFilamentStandbyCurrent = amps; }

double CSystemControl::ReadEmissionCurrent(bool& overLimit, int mode)
{
    overLimit = false;
    if (!m_bFilamentOn)
        return 0.0;
    // While an acquisition drives the board, only its own threads read it; the timers of
    // the windows get the acquisition's last reading.
    const bool acquiring = IsAcquiring();
    if (acquiring && mode != EMISSION_READ_ACQUISITION)
        return m_dLastEmissionReading.load();

    // The first reads after a switch of input carry the previous channel; they are
    // discarded.
    double volts = 0.0;
    for (int i = 0; i < EMISSION_DISCARDED_READS; ++i)
        ReadEmissionChannel(volts);
    double sum = 0.0;
    for (int i = 0; i < EMISSION_AVERAGED_READS; ++i) {
        ReadEmissionChannel(volts);
        sum += volts;
    }
    const double mean = sum / EMISSION_AVERAGED_READS;

    double value = mean * EMISSION_MICROAMPS_PER_VOLT - m_dEmissionCurrentOffset;
    if (acquiring)
        value -= EMISSION_ACQUISITION_CORRECTION;
    if (value < 0.0)
        value = 0.0;
    m_dLastEmissionReading = value;

    overLimit = value > m_dEmissionCurrentLimit;
    if (overLimit) {
        ++m_nEmissionTrips;
        FilamentOff();
        BeamOff();
    }
    return m_dLastEmissionReading.load();
}

double CSystemControl::EstimateTargetCurrent(double emissionMicroamps) const
{
    if (m_dEmissionCurrentRatio <= 0.0)
        return 0.0;
    return emissionMicroamps / m_dEmissionCurrentRatio * 1000.0;
}

void CSystemControl::IonGunRemoteOn()
{
    if (!m_bBoardPresent)
        return;
    WriteDigitalBit(LINE_ION_GUN_REMOTE, !m_bIonGunRemoteOnLow);
    m_bIonGunRemoteOn = true;
}

void CSystemControl::IonGunRemoteOff()
{
    if (!m_bBoardPresent)
        return;
    WriteDigitalBit(LINE_ION_GUN_REMOTE, m_bIonGunRemoteOnLow);
    m_bIonGunRemoteOn = false;
}

void CSystemControl::OnRawBeamWrite(float volts)
{
    // The level written stands for this beam voltage at the final write's scale; the
    // next ramp starts from it, so a beam dropped here is raised again step by step.
    const double beam = static_cast<double>(volts) * m_dBeamVoltageGain / BEAM_VOLTS_PER_VOLT;
    m_dPresentBeamVoltage = beam;
    s_lastBeamVoltage = beam;
}

void CSystemControl::ShowDiagnostics(QWidget* parent)
{
    if (m_pDiagnosticsWindow)
        return;
    CDlgPassword prompt(ReadDiagnosticsPasswordHash(), parent);
    prompt.SetPrompt(QStringLiteral(" Please enter the password for the diagnostics window:"));
    if (prompt.exec() != QDialog::Accepted)
        return;
    m_pDiagnosticsWindow = new CDlgDiagnosticsDorv(*this, parent);
}
