// The gun properties record: its archive block, the system instance's settings section,
// the refresh from the hardware controller and the edit command.
#include "instrument/AESGunProperties.h"

#include "instrument/DlgGun.h"
#include "instrument/SystemControl.h"
#include "settings/SettingsTree.h"

namespace {

// Stored blocks always carry this version; reading accepts lower versions and takes only the
// fields each one has.
constexpr int32_t kGunPropertiesVersion = 5;

// Used only by InitSystemProperties, as the values kept when the settings hold no beam voltage or
// sputter rate.
constexpr float kSystemBeamVoltage = 3000.0f; // V, before the settings are read
constexpr float kSystemSputterRate = 30.0f;

constexpr SettingsSection kSection = SECTION_SYSTEM_GUN_PROPERTIES;
const QString kBeamVoltageKey = QStringLiteral("system_properties_electron_beam_voltage");
const QString kTargetCurrentKey = QStringLiteral("system_properties_electron_beam_current");
const QString kEmissionCurrentKey = QStringLiteral("system_properties_electron_emission_current");
const QString kWehneltKey = QStringLiteral("system_properties_electron_wehnelt_voltage_percent");
// Holds the filament current in amperes, whatever its name says.
const QString kFilamentCurrentKey = QStringLiteral("system_properties_electron_filament_percent");
const QString kSputterRateKey = QStringLiteral("system_properties_ion_sputter_rate");
const QString kCommentKey = QStringLiteral("system_properties_comment");

// Writes zero floats as placeholders; SkipReserved must skip the same counts at the same places
// for the layout to line up.
void WriteReserved(platform::CArchive& ar, int floats)
{
    for (int i = 0; i < floats; ++i)
        ar << 0.0f;
}

void SkipReserved(platform::CArchive& ar, int floats)
{
    float unused = 0.0f;
    for (int i = 0; i < floats; ++i)
        ar >> unused;
}

} // namespace

IMPLEMENT_SERIAL_CLASS(CAESGunProperties, 0)

CAESGunProperties::CAESGunProperties()
    : m_fBeamVoltage(0.0f), m_fTargetCurrent(0.0f), m_fEmissionCurrent(0.0f), m_fWehnelt(0.0f),
      m_fFilamentCurrent(0.0f), m_fIonSputterRate(0.0f)
{
}

CAESGunProperties::~CAESGunProperties() = default;

void CAESGunProperties::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        // Each version's fields follow those of the earlier versions, so a version-n block is read
        // by the first n steps of the reader.
        ar << kGunPropertiesVersion << m_fBeamVoltage << m_fTargetCurrent;
        WriteReserved(ar, 5);
        ar << m_fIonSputterRate << m_strComment;
        WriteReserved(ar, 3);            // version 1
        ar << int16_t(0);                // version 2
        WriteReserved(ar, 2);            // version 3
        ar << m_fEmissionCurrent;        // version 4
        // These 8 floats belong to version 4, which is why the reader skips them only when the
        // version is at least 4.
        WriteReserved(ar, 8);
        ar << m_fWehnelt << m_fFilamentCurrent; // version 5
        return;
    }

    // Read into a copy so that a block cut short changes nothing.
    CAESGunProperties read(*this);
    // A version-0 block sets only beam voltage, target current, sputter rate and comment; emission
    // current, Wehnelt and filament current keep this object's values.
    int32_t version = 0;
    ar >> version >> read.m_fBeamVoltage >> read.m_fTargetCurrent;
    SkipReserved(ar, 5);
    ar >> read.m_fIonSputterRate >> read.m_strComment;
    if (version >= 1)
        SkipReserved(ar, 3);
    if (version >= 2) {
        int16_t unused = 0;
        ar >> unused;
    }
    if (version >= 3)
        SkipReserved(ar, 2);
    if (version >= 4) {
        ar >> read.m_fEmissionCurrent;
        SkipReserved(ar, 8);
    }
    // A version above 5 is read like version 5; anything such a block adds after these fields is
    // not read.
    if (version >= 5)
        ar >> read.m_fWehnelt >> read.m_fFilamentCurrent;
    *this = read;
}

void CAESGunProperties::InitSystemProperties()
{
    *this = CAESGunProperties();
    m_fBeamVoltage = kSystemBeamVoltage;
    m_fIonSputterRate = kSystemSputterRate;
    // Whether the file could be read is ignored here; missing values keep the ones just set.
    LoadSystemProperties();
}

bool CAESGunProperties::LoadSystemProperties()
{
    CSettingsTree& settings = GetSettingsTree();
    const bool loaded = settings.LoadSettings();
    // Each GetSetting falls back to the current member, so a missing key leaves that field
    // unchanged.
    m_fBeamVoltage = settings.GetSetting(kSection, kBeamVoltageKey, m_fBeamVoltage);
    m_fTargetCurrent = settings.GetSetting(kSection, kTargetCurrentKey, m_fTargetCurrent);
    m_fEmissionCurrent = settings.GetSetting(kSection, kEmissionCurrentKey, m_fEmissionCurrent);
    m_fWehnelt = settings.GetSetting(kSection, kWehneltKey, m_fWehnelt);
    m_fFilamentCurrent = settings.GetSetting(kSection, kFilamentCurrentKey, m_fFilamentCurrent);
    m_fIonSputterRate = settings.GetSetting(kSection, kSputterRateKey, m_fIonSputterRate);
    m_strComment = settings.GetSetting(kSection, kCommentKey, m_strComment);
    return loaded;
}

bool CAESGunProperties::SaveSystemProperties() const
{
    CSettingsTree& settings = GetSettingsTree();
    settings.SetSetting(kSection, kBeamVoltageKey, m_fBeamVoltage);
    settings.SetSetting(kSection, kTargetCurrentKey, m_fTargetCurrent);
    settings.SetSetting(kSection, kEmissionCurrentKey, m_fEmissionCurrent);
    settings.SetSetting(kSection, kWehneltKey, m_fWehnelt);
    settings.SetSetting(kSection, kFilamentCurrentKey, m_fFilamentCurrent);
    settings.SetSetting(kSection, kSputterRateKey, m_fIonSputterRate);
    settings.SetSetting(kSection, kCommentKey, m_strComment);
    // Answers whether the settings file was written.
    return settings.SaveSettings();
}

CAESGunProperties& CAESGunProperties::RefreshFromControl(const CSystemControl& control)
{
    // The emission reading is loaded once, so the stored emission current and the target-current
    // estimate use the same value even if the controller updates it meanwhile.
    const double emission = control.m_dLastEmissionReading.load();
    m_fBeamVoltage = static_cast<float>(control.m_dBeamVoltageSetpoint);
    m_fWehnelt = static_cast<float>(control.m_dWehneltSetpoint);
    m_fFilamentCurrent = static_cast<float>(control.m_dFilamentCurrentSetpoint);
    m_fEmissionCurrent = static_cast<float>(emission);
    // Without estimation the target current keeps its earlier value, from the settings or an
    // archive.
    if (control.m_bEstimateTargetCurrent)
        m_fTargetCurrent = static_cast<float>(control.EstimateTargetCurrent(emission));
    return *this;
}

void CAESGunProperties::RefreshAndCopyTo(const CSystemControl& control, CAESGunProperties& target)
{
    RefreshFromControl(control);
    // Afterwards both this object and target hold the refreshed values.
    target.Copy(*this);
}

void CAESGunProperties::Copy(const CAESGunProperties& source)
{
    // Copying onto itself is skipped.
    if (&source != this)
        *this = source;
}

bool CAESGunProperties::Edit(const CSystemControl& control, QWidget* parent)
{
    // The dialog opens on the controller's live setpoints. A cancel still leaves this object
    // refreshed, but nothing is saved.
    RefreshFromControl(control);
    CDlgGun dialog(parent);
    dialog.SetProperties(*this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetProperties(*this);
    // The result of saving is not checked; accepting the dialog always answers true.
    SaveSystemProperties();
    return true;
}
