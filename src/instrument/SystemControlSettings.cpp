// The controller's eight settings sections: every key with its default, the loaders and
// savers per section, and taking the sections over from a settings copy.
#include "instrument/SystemControl.h"

#include "settings/SettingsTree.h"

#include <atomic>
#include <span>

namespace {

// These are short names for the eight sections. There is no S5, and the same eight are passed to
// every import.
constexpr SettingsSection S1 = SECTION_SYSTEM_CONTROL;
constexpr SettingsSection S2 = SECTION_SYSTEM_CONTROL_ELECTRON_GUN_USER;
constexpr SettingsSection S3 = SECTION_SYSTEM_CONTROL_MULTIPLIER;
constexpr SettingsSection S4 = SECTION_SYSTEM_CONTROL_MULTIPLIER_CONDITIONING;
constexpr SettingsSection S6 = SECTION_SYSTEM_CONTROL_ELECTRON_GUN_BEAM_CONDITIONING;
constexpr SettingsSection S7 = SECTION_SYSTEM_CONTROL_ELECTRON_GUN_FILAMENT_DEGAS;
constexpr SettingsSection S8 = SECTION_SYSTEM_CONTROL_ELECTRON_GUN_FILAMENT_EXTENDED_CONDITIONING;
constexpr SettingsSection S9 = SECTION_SYSTEM_CONTROL_CONDITION_ALL;

using C = CSystemControl;

// One key of a section and the field behind it. Every number is written in the double
// form; a whole-number key reads back as an integer, so a stored fraction gives its
// default. A written-only key is put on saving and never read.
struct Key {
    // Real and Whole both store into a double field, and Whole reads through the int overload.
    // Flag stores into a bool field. LoadKeys skips WrittenOnly, but SaveKeys still puts it.
    enum Form { Real, Whole, Flag, WrittenOnly };
    const char16_t* name;
    Form form;
    // The builders below set exactly one of real, flag, atomicReal and atomicFlag. RealOf and
    // FlagOf use the atomic one when it is set and the plain one otherwise.
    double C::*real;
    bool C::*flag;
    double realDefault;
    bool flagDefault;
    double C::*defaultFrom; // when set, the default is this field's value (read before)
    // The fields that acquisition workers read while the UI may change them.
    std::atomic<double> C::*atomicReal = nullptr;
    std::atomic<bool> C::*atomicFlag = nullptr;

    // Atomic fields go through load and store, so a worker reading one at the same moment never
    // sees a half-written value.
    double RealOf(const C& control) const { return atomicReal ? (control.*atomicReal).load() : control.*real; }
    void SetReal(C& control, double value) const
    {
        if (atomicReal)
            (control.*atomicReal).store(value);
        else
            control.*real = value;
    }
    bool FlagOf(const C& control) const { return atomicFlag ? (control.*atomicFlag).load() : control.*flag; }
    void SetFlag(C& control, bool value) const
    {
        if (atomicFlag)
            (control.*atomicFlag).store(value);
        else
            control.*flag = value;
    }
};

// Each builder fills the aggregate in field order, and the atomic pointers stay null unless
// passed. The member pointer's type picks between the two Real and the two Flag overloads.
constexpr Key Real(const char16_t* name, double C::*field, double fallback)
{
    return {name, Key::Real, field, nullptr, fallback, false, nullptr};
}
constexpr Key Real(const char16_t* name, std::atomic<double> C::*field, double fallback)
{
    return {name, Key::Real, nullptr, nullptr, fallback, false, nullptr, field};
}
// When defaultFrom is set, LoadKeys never reads realDefault, so the 0.0 here has no effect. In
// SYSTEM_KEYS the degas current defaults to the operating current listed just before it.
constexpr Key RealDefaultingTo(const char16_t* name, double C::*field, double C::*from)
{
    return {name, Key::Real, field, nullptr, 0.0, false, from};
}
// The int default is held as a double and cast back when read. For example, 20 becomes 20.0 in the
// table and 20 again at GetSetting.
constexpr Key Whole(const char16_t* name, double C::*field, int fallback)
{
    return {name, Key::Whole, field, nullptr, static_cast<double>(fallback), false, nullptr};
}
constexpr Key Flag(const char16_t* name, bool C::*field, bool fallback)
{
    return {name, Key::Flag, nullptr, field, 0.0, fallback, nullptr};
}
constexpr Key Flag(const char16_t* name, std::atomic<bool> C::*field, bool fallback)
{
    return {name, Key::Flag, nullptr, nullptr, 0.0, fallback, nullptr, nullptr, field};
}
// Written-only keys use real, so SaveKeys puts them through RealOf like any other number.
constexpr Key WrittenOnly(const char16_t* name, double C::*field)
{
    return {name, Key::WrittenOnly, field, nullptr, 0.0, false, nullptr};
}

// Each table lists its section's keys in the order they are read and put.
const Key SYSTEM_KEYS[] = {
    Real(u"aes_analyzer_gain", &C::m_dAnalyzerGain, 1.0),
    Real(u"aes_sweep_delay", &C::m_dSweepDelay, 500.0),
    Real(u"beam_voltage_gain", &C::m_dBeamVoltageGain, 1.0),
    Real(u"filament_operating_current", &C::m_dFilamentOperatingCurrent, 0.0),
    RealDefaultingTo(u"filament_degas_current", &C::m_dFilamentDegasCurrent, &C::m_dFilamentOperatingCurrent),
    Real(u"filament_current_limit", &C::m_dFilamentCurrentLimit, 0.8),
    Flag(u"auto_blank_beam_acquisition", &C::m_bAutoBlankBeamAcquisition, false),
    Flag(u"use_7406", &C::m_bUse7406, false),
    Flag(u"estimate_target_current", &C::m_bEstimateTargetCurrent, false),
    Real(u"emission_current_ratio", &C::m_dEmissionCurrentRatio, 20.0),
    Flag(u"ion_gun_remote_on_low", &C::m_bIonGunRemoteOnLow, true),
    Real(u"emission_current_limit", &C::m_dEmissionCurrentLimit, 15.0),
    Real(u"emission_current_offset", &C::m_dEmissionCurrentOffset, 0.0),
};

// The beam voltage and Wehnelt set-points are written for reference but never read: a
// program start always begins at 2000 V with the 2 kV Wehnelt value (the constructor),
// and taking over a settings copy leaves the live set-points as they are.
const Key GUN_USER_KEYS[] = {
    WrittenOnly(u"user_beam_voltage", &C::m_dBeamVoltageSetpoint),
    Real(u"user_filament_standby_current", &C::m_dFilamentStandbyCurrent, 0.75),
    WrittenOnly(u"user_wehnelt_voltage_percent", &C::m_dWehneltSetpoint),
    Real(u"user_wehnelt_voltage_2kv", &C::m_dWehneltVoltage2kV, 30.0),
    Real(u"user_wehnelt_voltage_3kv", &C::m_dWehneltVoltage3kV, 30.0),
};

const Key MULTIPLIER_KEYS[] = {
    Flag(u"aes_multiplier_auto_ems", &C::m_bMultiplierAutoEms, true),
    Real(u"aes_multiplier_setpoint_percent_align", &C::m_dMultiplierSetpointPercentAlign, 30.0),
    Real(u"aes_multiplier_setpoint_percent_survey", &C::m_dMultiplierSetpointPercentSurvey, 80.0),
    Real(u"aes_multiplier_setpoint_percent_profile", &C::m_dMultiplierSetpointPercentProfile, 50.0),
    Real(u"aes_multiplier_setpoint_percent_multiplex", &C::m_dMultiplierSetpointPercentMultiplex, 50.0),
    Real(u"aes_multiplier_default_voltage", &C::m_dMultiplierDefaultVoltage, 1250.0),
    Real(u"aes_multiplier_gain_curve_starting_voltage", &C::m_dGainCurveStartingVoltage, 500.0),
    Real(u"aes_multiplier_gain_curve_maximum_voltage", &C::m_dGainCurveMaximumVoltage, 1400.0),
    Real(u"aes_multiplier_gain_curve_voltage_per_step", &C::m_dGainCurveVoltagePerStep, 5.0),
    Real(u"aes_multiplier_gain_curve_time_per_step", &C::m_dGainCurveTimePerStep, 25.0),
    Real(u"aes_multiplier_gain_curve_analyzer_energy", &C::m_dGainCurveAnalyzerEnergy, 1000.0),
};

const Key MULTIPLIER_CONDITIONING_KEYS[] = {
    Real(u"multiplier_conditioning_start_voltage", &C::m_dMultiplierConditioningStartVoltage, 0.0),
    Real(u"multiplier_conditioning_end_voltage", &C::m_dMultiplierConditioningEndVoltage, 1200.0),
    Whole(u"multiplier_conditioning_time_mins", &C::m_dMultiplierConditioningTimeMins, 20),
    Flag(u"multiplier_conditioning_dynamic_mode", &C::m_bMultiplierConditioningDynamicMode, false),
    Whole(u"multiplier_conditioning_dynamic_max_counts_percent", &C::m_dMultiplierConditioningDynamicMaxCountsPercent, 60),
    Whole(u"multiplier_conditioning_dynamic_analyzer_voltage", &C::m_dMultiplierConditioningDynamicAnalyzerVoltage, 1030),
};

const Key BEAM_CONDITIONING_KEYS[] = {
    Real(u"beam_conditioning_start_voltage", &C::m_dBeamConditioningStartVoltage, 1000.0),
    Real(u"beam_conditioning_end_voltage", &C::m_dBeamConditioningEndVoltage, 3000.0),
    Whole(u"beam_conditioning_time_mins", &C::m_dBeamConditioningTimeMins, 60),
    Flag(u"beam_conditioning_filament_current_on", &C::m_bBeamConditioningFilamentCurrentOn, true),
};

const Key FILAMENT_DEGAS_KEYS[] = {
    Whole(u"filament_degas_time_mins", &C::m_dFilamentDegasTimeMins, 60),
};

const Key EXTENDED_CONDITIONING_KEYS[] = {
    Flag(u"filament_extended_conditioning", &C::m_bFilamentExtendedConditioning, false),
    Real(u"filament_extended_conditioning_time", &C::m_dFilamentExtendedConditioningTime, 120.0),
};

const Key CONDITION_ALL_KEYS[] = {
    Flag(u"condition_all_degas_filament", &C::m_bConditionAllDegasFilament, true),
    Flag(u"condition_all_condition_beam", &C::m_bConditionAllConditionBeam, true),
    Flag(u"condition_all_condition_multiplier", &C::m_bConditionAllConditionMultiplier, false),
    Flag(u"condition_all_standby_on_complete", &C::m_bConditionAllStandbyOnComplete, false),
    Flag(u"condition_all_close_on_complete", &C::m_bConditionAllCloseOnComplete, false),
};

// Reads a section's keys into the controller (re-reading the settings file first when asked).
void LoadKeys(C& control, SettingsSection section, std::span<const Key> keys, bool reread)
{
    // Everything goes through the shared tree. Without reread, a load sees values that earlier
    // saves put into the tree even if they were never written to the file.
    CSettingsTree& tree = GetSettingsTree();
    // With reread, the tree is refilled from the settings file first, so the section gets what is
    // stored.
    if (reread)
        tree.LoadSettings();
    for (const Key& key : keys) {
        const QString name = QString::fromUtf16(key.name);
        switch (key.form) {
        case Key::Real:
            key.SetReal(control,
                        tree.GetSetting(section, name, key.defaultFrom ? control.*key.defaultFrom : key.realDefault));
            break;
        case Key::Whole:
            // Example: a default of 60 minutes is passed as int 60, and the int result is stored
            // as 60.0 in the double field.
            key.SetReal(control, tree.GetSetting(section, name, static_cast<int>(key.realDefault)));
            break;
        case Key::Flag:
            key.SetFlag(control, tree.GetSetting(section, name, key.flagDefault));
            break;
        // Written-only keys keep the controller's current values; a load never changes them.
        case Key::WrittenOnly:
            break;
        }
    }
}

// Puts a section's keys into the tree (and writes the settings file when asked).
void SaveKeys(const C& control, SettingsSection section, std::span<const Key> keys, bool write)
{
    CSettingsTree& tree = GetSettingsTree();
    for (const Key& key : keys) {
        const QString name = QString::fromUtf16(key.name);
        // WrittenOnly, Real and Whole all take the else branch and are put as doubles, which is
        // why whole-number keys are written in the double form.
        if (key.form == Key::Flag)
            tree.SetSetting(section, name, key.FlagOf(control));
        else
            tree.SetSetting(section, name, key.RealOf(control));
    }
    // Without write, only the tree changes. The all-section savers rely on this to put every
    // section first and then write once.
    if (write)
        tree.SaveSettingsIfChanged();
}

} // namespace

void CSystemControl::LoadSystemSettings(bool reread)
{
    LoadKeys(*this, S1, SYSTEM_KEYS, reread);
    // The filament scale factor has no key, so each load of section 1 resets it to 1.0, whatever
    // it held before.
    m_dFilamentScaleFactor = 1.0;
}

void CSystemControl::SaveSystemSettings(bool write) { SaveKeys(*this, S1, SYSTEM_KEYS, write); }

void CSystemControl::LoadGunUserSettings(bool reread) { LoadKeys(*this, S2, GUN_USER_KEYS, reread); }

void CSystemControl::SaveGunUserSettings(bool write) { SaveKeys(*this, S2, GUN_USER_KEYS, write); }

// This is the writing form of SaveGunUserSettings; it puts section 2 and asks the tree to save.
void CSystemControl::FlushGunUserSettings() { SaveGunUserSettings(true); }

void CSystemControl::LoadMultiplierSettings(bool reread) { LoadKeys(*this, S3, MULTIPLIER_KEYS, reread); }

void CSystemControl::SaveMultiplierSettings(bool write) { SaveKeys(*this, S3, MULTIPLIER_KEYS, write); }

void CSystemControl::LoadMultiplierConditioningSettings(bool reread)
{
    LoadKeys(*this, S4, MULTIPLIER_CONDITIONING_KEYS, reread);
}

void CSystemControl::SaveMultiplierConditioningSettings(bool write)
{
    SaveKeys(*this, S4, MULTIPLIER_CONDITIONING_KEYS, write);
}

void CSystemControl::LoadBeamConditioningSettings(bool reread) { LoadKeys(*this, S6, BEAM_CONDITIONING_KEYS, reread); }

void CSystemControl::SaveBeamConditioningSettings(bool write) { SaveKeys(*this, S6, BEAM_CONDITIONING_KEYS, write); }

void CSystemControl::LoadFilamentDegasSettings(bool reread)
{
    LoadKeys(*this, S7, FILAMENT_DEGAS_KEYS, reread);
    // The degas start current has no key and is reset to 0.0 after each load of section 7.
    m_dFilamentDegasStartCurrent = 0.0;
}

void CSystemControl::SaveFilamentDegasSettings(bool write) { SaveKeys(*this, S7, FILAMENT_DEGAS_KEYS, write); }

void CSystemControl::LoadExtendedConditioningSettings(bool reread)
{
    LoadKeys(*this, S8, EXTENDED_CONDITIONING_KEYS, reread);
}

void CSystemControl::SaveExtendedConditioningSettings(bool write)
{
    SaveKeys(*this, S8, EXTENDED_CONDITIONING_KEYS, write);
}

void CSystemControl::LoadConditionAllSettings(bool reread) { LoadKeys(*this, S9, CONDITION_ALL_KEYS, reread); }

void CSystemControl::SaveConditionAllSettings(bool write) { SaveKeys(*this, S9, CONDITION_ALL_KEYS, write); }

// ---- All sections ---------------------------------------------------------------------

void CSystemControl::LoadAllSettings(bool reread)
{
    // The file is reread once here, and each section then loads with false, so one reload serves
    // all eight sections.
    if (reread)
        GetSettingsTree().LoadSettings();
    LoadSystemSettings(false);
    LoadGunUserSettings(false);
    LoadMultiplierSettings(false);
    LoadMultiplierConditioningSettings(false);
    LoadBeamConditioningSettings(false);
    LoadFilamentDegasSettings(false);
    // Condition-all loads before extended conditioning, unlike the section order. No key in these
    // tables defaults from another table, so the order does not change the result.
    LoadConditionAllSettings(false);
    LoadExtendedConditioningSettings(false);
}

void CSystemControl::SaveAllSettings(bool write)
{
    // Every section is put without writing, then the file is written at most once at the end.
    SaveSystemSettings(false);
    SaveGunUserSettings(false);
    SaveMultiplierSettings(false);
    SaveMultiplierConditioningSettings(false);
    SaveBeamConditioningSettings(false);
    SaveFilamentDegasSettings(false);
    SaveConditionAllSettings(false);
    SaveExtendedConditioningSettings(false);
    if (write)
        GetSettingsTree().SaveSettingsIfChanged();
}

// Tries the import on a fresh local tree, so neither the shared tree nor the controller changes.
// Only the success of the attempt is reported.
bool CSystemControl::CanImportControllerSettings(const QString& path, QString* error)
{
    CSettingsTree probe;
    return probe.ImportSettings(path, error, {S1, S2, S3, S4, S6, S7, S8, S9});
}

bool CSystemControl::ImportControllerSettings(const QString& path, QString* error)
{
    CSettingsTree& tree = GetSettingsTree();
    // On failure it returns false before anything is loaded, so the controller keeps its values.
    if (!tree.ImportSettings(path, error, {S1, S2, S3, S4, S6, S7, S8, S9}))
        return false;
    // The controller takes the imported values from the tree before the reread. The reread then
    // refills the tree from the file, and SaveAllSettings puts the controller's values back and
    // writes them. Written-only set-points stay as they are live.
    LoadAllSettings(false);
    tree.LoadSettings();
    SaveAllSettings(true);
    return true;
}
