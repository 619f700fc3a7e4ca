// The hardware controller: the one object that talks to the data-acquisition board,
// with the instrument's set-points, state and calibration, and its settings sections.
#pragma once

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class CDlgElectronGunControl;
class CDlgDiagnosticsDorv;
class CPageHardwareAES;
class CPageMultiplierAES;
class QWidget;

class CSystemControl {
public:
    // Builds the controller: clears the present values and state, loads every settings
    // section (re-reading the settings file), probes the board and switches the ion gun's
    // remote line off. The controller reaches the settings through GetSettingsTree().
    CSystemControl();
    CSystemControl(const CSystemControl&) = delete;
    CSystemControl& operator=(const CSystemControl&) = delete;
    // Deleted without any board call: the outputs keep their last values. A diagnostics
    // window still open goes with it.
    ~CSystemControl();

    // Board channels.
    static constexpr unsigned DAC_FILAMENT = 0;   // filament current
    static constexpr unsigned DAC_BEAM = 1;       // beam voltage
    static constexpr unsigned DAC_WEHNELT = 2;    // Wehnelt
    static constexpr unsigned DAC_ANALYZER = 3;   // analyzer (outer cylinder)
    static constexpr unsigned DAC_MULTIPLIER = 4; // multiplier
    static constexpr unsigned LINE_FILAMENT = 0;  // filament enable (and indicator)
    static constexpr unsigned LINE_BEAM_LED = 1;  // beam indicator
    static constexpr unsigned LINE_ION_GUN_REMOTE = 2;
    static constexpr unsigned LINE_LINEAR_MOTION = 3;
    static constexpr unsigned LINE_ANALYZER_DISCHARGE = 4;
    static constexpr unsigned LINE_BEAM_ENABLE = 5;
    static constexpr unsigned LINE_ANALYZER_ENABLE = 6;
    static constexpr unsigned LINE_MULTIPLIER_ENABLE = 7;

    // ---- Board layer (SystemControl.cpp) ---------------------------------------------
    // Probes the board and puts every output in its safe state; true when a board with a
    // product id in 0x8060..0x807F answers.
    bool OpenBoard();
    bool IsBoardPresent() const { return m_bBoardPresent; }
    // Analog output channel (0..15) to volts (0..5 V as 0..65535 counts, 13107 counts per
    // volt, clamped to the 16-bit range). False for a channel above 15.
    bool WriteDac(unsigned channel, float volts);
    bool WriteDigitalBit(unsigned line, bool value);
    // Digital lines, written only with a board present.
    void SetFilamentLine(bool value);       // line 0
    void SetBeamLedLine(bool value);        // line 1
    void SetBeamEnableLine(bool value);     // line 5
    void SetAnalyzerEnableLine(bool value); // line 6
    void SetMultiplierEnableLine(bool value); // line 7
    // Counting input (read index 2): mean of the 32 samples, raw counts.
    void ReadCountChannel(double& mean);
    // Emission input (read index 1): integer mean of samples 2..29, in volts.
    void ReadEmissionChannel(double& volts);
    // Analog input 0 (emission) or 1 (counting): integer mean of the 32 samples, volts.
    bool ReadAnalogInput(unsigned input, double& volts);
    // Mean counting-channel value over a dwell of dwellMs (at least one read); false
    // without a board, rate then untouched.
    bool CountForDwell(int32_t& rate, double dwellMs);
    // Busy wait on the process clock; blocks the calling thread without pumping messages.
    void WaitMilliseconds(int64_t ms);
    // The instrument windows forget themselves here when they close; the gun control
    // dialog's close also saves the gun user's section and writes the settings file.
    void OnGunControlClosed(CDlgElectronGunControl* dialog);
    void OnDiagnosticsClosed(CDlgDiagnosticsDorv* window);

    // ---- Analyzer and multiplier operations (SystemControlAnalyzer.cpp) ---------------
    // Board writes act only with a board present; the waits take place in any case.
    // Analyzer energy (eV) with its settle rules, from the last energy written: a step of
    // 5 eV or less is written without a wait, a larger one waits 300 ms, a jump of 100 eV
    // or more the sweep delay; a jump down that ends at or below 500 eV first switches the
    // analyzer off and discharges it. Without a board nothing happens at all.
    void SetAnalyzerEnergy(double ev);
    // Analog output 3 = (ev / gain + offset) / 480 V.
    void WriteAnalyzerDac(double ev, double offset, double gain);
    // Line 4 high for 100 ms, then 250 ms to settle.
    void DischargeAnalyzer();
    void AnalyzerOn();  // line 6 high, 100 ms
    void AnalyzerOff(); // energy 0, line 6 low
    // Analog output 4 = volts x 0.00125 for 0..3000 V; any other voltage is ignored.
    void SetMultiplierVoltage(double volts);
    void MultiplierOn();  // output 4 to 0 V, line 7 high
    void MultiplierOff(); // output 4 to 0 V, line 7 low
    // Multiplier on at volts, then 5000 ms to settle when wait is set.
    void StartMultiplier(double volts, bool wait);
    // Auto EMS, at the analyzer energy ev: steps the multiplier up from the gain-curve
    // starting voltage, at most to the default voltage, until the count rate reaches
    // setpointPercent of full scale, then back down until it falls below again, and
    // leaves the multiplier at that voltage (in volts); a miss gives the default voltage.
    // False, with the default voltage set and in volts, when auto EMS is off.
    bool FindMultiplierVoltage(float& volts, double ev, double setpointPercent);
    // The same search for the conditioning window in 5 V steps of 25 ms from
    // startVoltage up to volts; true when the target was reached (volts then holds the
    // voltage found), false with volts unchanged. keepAnalyzerOn leaves the analyzer on.
    bool FindConditioningMultiplierVoltage(double& volts, double ev, double countsPercent, double startVoltage,
                                           bool keepAnalyzerOn);
    // The gain curve: one count rate per voltage start, start + step, ... below maximum,
    // each counted for dwellMs at the analyzer energy ev, appended to curve (a CData of
    // floats: Set with a negative index appends). A progress window shows each step and
    // may cancel the run: false then, with the rates so far in the curve. Multiplier and
    // analyzer end off. Runs on the UI thread. A progress window with an owner (a modal
    // sheet, which keeps its input) belongs to it and stands in the middle of its screen.
    template <class Curve>
    bool RunGainCurve(double start, double maximum, double step, double dwellMs, double ev, Curve& curve,
                      QWidget* statusOwner = nullptr)
    {
        return RunGainCurveSteps(start, maximum, step, dwellMs, ev, [&curve](float rate) { curve.Set(rate, -1); },
                                 statusOwner);
    }
    // The voltage 100 V above where the gain curve flattens (value i belongs to
    // start + i x step), or start when it does not flatten. The maximum is not used.
    template <class Curve>
    static double FindGainCurveKnee(double start, [[maybe_unused]] double maximum, double step, const Curve& curve)
    {
        std::vector<float> values(static_cast<size_t>(std::max(curve.GetCount(), 0)));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = curve.GetAt(static_cast<int>(i));
        return FindKnee(start, step, values, curve.GetMinimum(), curve.GetMaximum());
    }

private:
    // The multiplier searches: start set and settled, upward until the rate reaches
    // target, back down until it falls below; on a miss upper is set. found is the result.
    bool SearchMultiplierVoltage(double start, double upper, double step, double dwellMs, double target,
                                 double& found);
    bool RunGainCurveSteps(double start, double maximum, double step, double dwellMs, double ev,
                           const std::function<void(float)>& append, QWidget* statusOwner);
    static double FindKnee(double start, double step, const std::vector<float>& values, float minimum, float maximum);

public:

    // ---- Electron-gun operations (SystemControlGun.cpp) -------------------------------
    // Who reads the emission current: the main frame's status timer, the acquisition
    // threads, the gun control dialog and pane.
    static constexpr int EMISSION_READ_STATUS = 1;
    static constexpr int EMISSION_READ_ACQUISITION = 2;
    static constexpr int EMISSION_READ_GUN_PANEL = 3;

    // Beam on: at 0 V with its enable and indicator lines high, then (with ramp) up to
    // the set-point. Beam off: to 0 V, both lines low; blanking, standby and the
    // un-blanked-for-acquisition mark end with it, the set-point stays.
    void BeamOn(bool ramp);
    void BeamOff();
    // Blanks (0 V, lines 5 and 1 low) or un-blanks (lines high, ramp to the set-point);
    // only with a board, the beam and filament on and not in standby.
    void BlankBeam(bool blank);
    // Standby: beam to 0 V with line 5 low and the filament lowered to the standby
    // current; leaving it raises line 5 and returns beam and filament to their
    // set-points. Only with a board and the beam and filament on; ends blanking.
    void SetStandby(bool on);
    // Around an acquisition: a blanked beam is un-blanked when "auto_blank_beam_acquisition"
    // asks for it, and blanked again afterwards.
    void UnblankForAcquisition();
    void ReblankAfterAcquisition();
    // Beam voltage 0..3000 V; store makes it the set-point (even when not written).
    // Written only with a board and the beam on, not blanked and not in standby; a rise
    // of more than 100 V ramps in 100 V steps, 200 ms each, with the wait cursor shown.
    // The Wehnelt then follows the voltage; refresh updates an open gun control dialog.
    void SetBeamVoltage(double volts, bool store, bool refresh);
    // The Wehnelt for the present beam voltage: the 2 kV value at or below 2000 V, the
    // 3 kV value at or above 3000 V, the straight line between; stored as the set-point.
    void UpdateWehneltForBeamVoltage();
    void SetWehneltPercent(double percent, bool store);
    // The filament is switched on and off at 0 A; off also ends blanking and standby.
    void FilamentOn();
    void FilamentOff();
    // Filament current (A); store makes it the set-point. Written only with a board and
    // the filament on, not blanked and not in standby.
    void SetFilamentCurrent(double amps, bool store);
    // Accepted when 0 < amps < "filament_current_limit": stored and section 1 written.
    void SetFilamentOperatingCurrent(double amps);
    void SetStandbyCurrent(double amps);
    // Emission current (uA) with the filament on, else 0. While an acquisition runs only
    // its own threads (EMISSION_READ_ACQUISITION) read the board, less a further 0.25 uA;
    // the other readers get the last reading. A reading above "emission_current_limit"
    // sets overLimit and switches filament and beam off.
    double ReadEmissionCurrent(bool& overLimit, int mode);
    // Target current (nA) from an emission current (uA) by "emission_current_ratio";
    // 0 when the ratio is 0 or less.
    double EstimateTargetCurrent(double emissionMicroamps) const;
    // Ion gun's remote line (line 2): on writes the opposite of "ion_gun_remote_on_low",
    // off writes its value; both only with a board, which is also when the flag changes.
    void IonGunRemoteOn();
    void IonGunRemoteOff();
    bool IsGunOff() const { return !m_bBeamOn && !m_bFilamentOn; }
    // The filament warm-up: refused with message 5 when the standby current is above
    // "filament_operating_current"; otherwise the warm-up window runs from 0 A through the
    // standby current to the operating current over 5 minutes. True when it ran to its end.
    bool WarmUpFilament();

    // How the warm-up is run: (final A, intermediate A, start A, minutes) -> true when the
    // warm-up completed. Null (the default) runs the warm-up window.
    using FilamentWarmup = bool (*)(CSystemControl& control, double finalCurrent, double intermediateCurrent,
                                    double startCurrent, int minutes);
    static void SetFilamentWarmup(FilamentWarmup warmup);

    // The diagnostics window wrote level volts to the beam output: the present beam
    // voltage and the ramp's last-written voltage become the beam voltage it stands for.
    void OnRawBeamWrite(float volts);

    // ---- Window openers ----------------------------------------------------------------
    // The modal conditioning window; however it ends, its choices and values (not the
    // degas currents) are copied back and sections 7, 6, 4, 9 and 8 saved, each with a
    // write.
    void ShowConditionAll();
    // The conditioning window's sections 7, 6, 4, 9 and 8, in that order, each saved with
    // a write.
    void SaveConditioningSettings();
    // How the conditioning window reaches the main frame's gun pane: lock (all controls
    // disabled) or unlock it, and make it show the standby. The application installs them;
    // without them nothing happens.
    using GunPaneCall = void (*)(bool);
    static void SetGunPaneHooks(GunPaneCall lock, GunPaneCall standby);
    static void LockGunPane(bool lock);
    static void ShowGunPaneStandby(bool standby);
    // The diagnostics window, after the password prompt was accepted; nothing while one
    // is open. parent owns the prompt and the window.
    void ShowDiagnostics(QWidget* parent = nullptr);
    // The modeless gun control window, made when none is open.
    void ShowElectronGunControl();
    // The modal "Hardware Properties" sheet filled from sections 1 and the two Wehnelt
    // set-points; after OK its values are applied once more.
    void ShowHardwareProperties();
    // The modal "Multiplier Properties" sheet filled from section 3; after OK its values
    // are taken and section 3 saved with a write.
    void ShowMultiplierProperties();
    void FillMultiplierPage(CPageMultiplierAES& page) const;
    // The hardware page filled from the controller and opened (its fields, remembered
    // scale factor and target-current choice).
    void FillHardwarePage(CPageHardwareAES& page) const;
    // Takes the hardware page's values, saves sections 1 and 2 (each with a write) and,
    // when the beam scale factor was changed and the beam is on at its voltage, writes
    // that voltage again with the new scale. A changed ion-gun remote level is written
    // to the remote line at once while the ion gun is off.
    void ApplyHardwareProperties(const CPageHardwareAES& page, bool beamScaleChanged);

    // Whether an acquisition runs: the application answers (its m_bAcquiring); without
    // an answer none runs. Read from any thread.
    using AcquiringQuery = bool (*)();
    static void SetAcquiringQuery(AcquiringQuery query);
    static bool IsAcquiring();
    // How the open gun control dialog shows the beam values again; its window installs
    // it. Always called on the UI thread.
    using GunControlRefresh = void (*)(CDlgElectronGunControl* dialog);
    static void SetGunControlRefresh(GunControlRefresh refresh);

    // ---- Settings sections (SystemControlSettings.cpp) --------------------------------
    // One loader per section; reread re-reads the settings file first.
    void LoadSystemSettings(bool reread);                 // "system_control"
    void LoadGunUserSettings(bool reread);                // "system_control_electron_gun_user"
    void LoadMultiplierSettings(bool reread);             // "system_control_multiplier"
    void LoadMultiplierConditioningSettings(bool reread); // "system_control_multiplier_conditioning"
    void LoadBeamConditioningSettings(bool reread);       // "system_control_electon_gun_beam_conditioning"
    void LoadFilamentDegasSettings(bool reread);          // "system_control_electron_gun_filament_degas"
    void LoadExtendedConditioningSettings(bool reread);   // "..._filament_extended_conditioning"
    void LoadConditionAllSettings(bool reread);           // "system_control_condition_all"
    // One saver per section; write writes the settings file after putting the keys.
    void SaveSystemSettings(bool write);
    void SaveGunUserSettings(bool write);
    void SaveMultiplierSettings(bool write);
    void SaveMultiplierConditioningSettings(bool write);
    void SaveBeamConditioningSettings(bool write);
    void SaveFilamentDegasSettings(bool write);
    void SaveExtendedConditioningSettings(bool write);
    void SaveConditionAllSettings(bool write);
    // All eight sections (order 1, 2, 3, 4, 6, 7, 9, 8), one re-read or one write.
    void LoadAllSettings(bool reread);
    void SaveAllSettings(bool write);
    // The gun user's section with a write (the gun pane when it closes).
    void FlushGunUserSettings();
    // Takes the controller's eight sections over from a settings copy: the tree becomes
    // the copy, the controller loads its sections from it (keeping the live beam,
    // filament and Wehnelt set-points), the settings file is re-read and the controller's
    // sections are put back and written. A copy that is missing, unreadable, rejected or
    // holds none of the eight sections changes nothing: false with the reason in *error.
    // The caller saves its own options to the settings file first.
    bool ImportControllerSettings(const QString& path, QString* error = nullptr);
    // Whether ImportControllerSettings would take the copy at path: the same checks, and
    // nothing changes. False with the reason in *error.
    static bool CanImportControllerSettings(const QString& path, QString* error = nullptr);

    // Process-wide values of the controller, 0 at start: the last analyzer energy (eV)
    // and the last beam voltage (V) written to the board.
    static std::atomic<double> s_lastAnalyzerEnergy;
    static std::atomic<double> s_lastBeamVoltage;

    // ---- Fields, in their documented order ---------------------------------------------
    // The property pages and instrument windows read and write the settings-backed
    // fields directly; the state shared with acquisition threads is atomic, and so are
    // the settings an acquisition's worker reads that Hardware Properties may apply
    // while it runs (analyzer and beam gains, sweep delay, emission limit and offset,
    // automatic un-blanking, and how a run's target current is obtained).
    double m_dBeamVoltageSetpoint = 0.0;      // V
    double m_dFilamentCurrentSetpoint = 0.0;  // A
    double m_dFilamentStandbyCurrent = 0.75;  // A, "user_filament_standby_current"
    double m_dWehneltSetpoint = 0.0;          // percent
    bool m_bConditionAllDegasFilament = true;       // "condition_all_degas_filament"
    bool m_bConditionAllConditionBeam = true;       // "condition_all_condition_beam"
    bool m_bConditionAllConditionMultiplier = false; // "condition_all_condition_multiplier"
    double m_dBeamConditioningStartVoltage = 1000.0; // "beam_conditioning_start_voltage"
    double m_dBeamConditioningEndVoltage = 3000.0;   // "beam_conditioning_end_voltage"
    double m_dBeamConditioningTimeMins = 60.0;       // "beam_conditioning_time_mins"
    bool m_bBeamConditioningFilamentCurrentOn = true; // "beam_conditioning_filament_current_on"
    double m_dFilamentDegasStartCurrent = 0.0;       // A, 0 after every load, not stored
    double m_dFilamentDegasTimeMins = 60.0;          // "filament_degas_time_mins"
    bool m_bFilamentExtendedConditioning = false;    // "filament_extended_conditioning"
    double m_dFilamentExtendedConditioningTime = 120.0; // "filament_extended_conditioning_time", minutes
    bool m_bConditionAllStandbyOnComplete = false;   // "condition_all_standby_on_complete"
    bool m_bConditionAllCloseOnComplete = false;     // "condition_all_close_on_complete"
    double m_dPresentBeamVoltage = 0.0;       // V, last written to the board
    double m_dPresentFilamentCurrent = 0.0;   // A, last written
    double m_dPresentWehnelt = 0.0;           // percent, last written
    std::atomic<bool> m_bBeamOn{false};
    std::atomic<bool> m_bBeamBlanked{false};
    std::atomic<bool> m_bFilamentOn{false};
    std::atomic<bool> m_bStandby{false};
    std::atomic<bool> m_bIonGunRemoteOn{false};
    std::atomic<double> m_dAnalyzerGain{1.0};  // "aes_analyzer_gain"
    std::atomic<double> m_dSweepDelay{500.0};  // "aes_sweep_delay", ms
    double m_dFilamentScaleFactor = 1.0;      // fixed, not stored
    std::atomic<double> m_dBeamVoltageGain{1.0}; // "beam_voltage_gain"
    std::atomic<double> m_dEmissionCurrentOffset{0.0}; // "emission_current_offset", uA
    double m_dFilamentOperatingCurrent = 0.0; // "filament_operating_current", A
    double m_dFilamentDegasCurrent = 0.0;     // "filament_degas_current", A
    double m_dFilamentCurrentLimit = 0.8;     // "filament_current_limit", A
    std::atomic<double> m_dEmissionCurrentLimit{15.0}; // "emission_current_limit", uA
    double m_dWehneltVoltage2kV = 30.0;       // "user_wehnelt_voltage_2kv", percent
    double m_dWehneltVoltage3kV = 30.0;       // "user_wehnelt_voltage_3kv", percent
    std::atomic<bool> m_bAutoBlankBeamAcquisition{false}; // "auto_blank_beam_acquisition"
    std::atomic<bool> m_bUnblankedForAcquisition{false};
    bool m_bIonGunRemoteOnLow = true;         // "ion_gun_remote_on_low"
    std::atomic<double> m_dLastEmissionReading{0.0}; // uA, the cached reading
    std::atomic<unsigned> m_nEmissionTrips{0};       // readings over the limit so far
    std::atomic<bool> m_bUse7406{false};      // "use_7406"
    std::atomic<bool> m_bEstimateTargetCurrent{false}; // "estimate_target_current"
    std::atomic<double> m_dEmissionCurrentRatio{20.0}; // "emission_current_ratio"
    bool m_bMultiplierAutoEms = true;                  // "aes_multiplier_auto_ems"
    double m_dMultiplierSetpointPercentAlign = 30.0;    // "aes_multiplier_setpoint_percent_align"
    double m_dMultiplierSetpointPercentSurvey = 80.0;   // "aes_multiplier_setpoint_percent_survey"
    double m_dMultiplierSetpointPercentProfile = 50.0;  // "aes_multiplier_setpoint_percent_profile"
    double m_dMultiplierSetpointPercentMultiplex = 50.0; // "aes_multiplier_setpoint_percent_multiplex"
    double m_dMultiplierDefaultVoltage = 1250.0;        // "aes_multiplier_default_voltage", V
    double m_dGainCurveStartingVoltage = 500.0;         // "aes_multiplier_gain_curve_starting_voltage", V
    double m_dGainCurveMaximumVoltage = 1400.0;         // "aes_multiplier_gain_curve_maximum_voltage", V
    double m_dGainCurveVoltagePerStep = 5.0;            // "aes_multiplier_gain_curve_voltage_per_step", V
    double m_dGainCurveTimePerStep = 25.0;              // "aes_multiplier_gain_curve_time_per_step", ms
    double m_dGainCurveAnalyzerEnergy = 1000.0;         // "aes_multiplier_gain_curve_analyzer_energy", eV
    double m_dMultiplierConditioningStartVoltage = 0.0;     // "multiplier_conditioning_start_voltage"
    double m_dMultiplierConditioningEndVoltage = 1200.0;    // "multiplier_conditioning_end_voltage"
    double m_dMultiplierConditioningTimeMins = 20.0;        // "multiplier_conditioning_time_mins"
    bool m_bMultiplierConditioningDynamicMode = false;      // "multiplier_conditioning_dynamic_mode"
    double m_dMultiplierConditioningDynamicMaxCountsPercent = 60.0; // "..._dynamic_max_counts_percent"
    double m_dMultiplierConditioningDynamicAnalyzerVoltage = 1030.0; // "..._dynamic_analyzer_voltage"
    CDlgElectronGunControl* m_pGunControlDialog = nullptr; // the open gun control dialog or none
    CDlgDiagnosticsDorv* m_pDiagnosticsWindow = nullptr;   // the open diagnostics window or none
    bool m_bBoardPresent = false;             // decided once, at construction

private:
    void ResetGunSetpoints();
};
