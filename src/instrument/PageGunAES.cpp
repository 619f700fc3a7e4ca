// The gun properties page: its layout, and the exchange of its six values with its edits.
#include "instrument/PageGunAES.h"

#include "instrument/DialogRoutines.h"
#include "instrument/NumberCheck.h"
#include "platform/NumberFormat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

namespace {

// One row of a group: the edit's object name, the label text with its & mnemonic, the unit text,
// the name passed to the range check, and the member the edit exchanges with.
struct FieldLayout {
    const char* id;
    const char16_t* label;
    const char16_t* unit;
    const char16_t* name;
    float CPageGunAES::*value;
};

// The rows in display order. This order also becomes the order of m_fields, so UpdateValues checks
// and refuses the fields from top to bottom.
const FieldLayout kElectronGunFields[] = {
    {"IDC_BEAM_VOLTAGE", u"Beam Voltage.:", u"V", u"Beam Voltage", &CPageGunAES::m_fBeamVoltage},
    {"IDC_FILAMENT_CURRENT", u"Filament Current:", u"A", u"Filament Current", &CPageGunAES::m_fFilamentCurrent},
    {"IDC_WEHNELT_PERCENT", u"Wehnelt Percent:", u"%", u"Wehnelt Percent", &CPageGunAES::m_fWehnelt},
    {"IDC_EMISSION_CURRENT", u"&Emission Current:", u"uA", u"Emission Current", &CPageGunAES::m_fEmissionCurrent},
    {"IDC_TARGET_CURRENT", u"&Target (Beam) Current:", u"nA", u"Target (Beam) Current", &CPageGunAES::m_fTargetCurrent},
};

const FieldLayout kIonGunFields[] = {
    {"IDC_SPUTTER_RATE", u"&Sputter Rate:", u"\u00C5 / sec", u"Sputter Rate", &CPageGunAES::m_fIonSputterRate},
};

// The widest finite float bounds. The range check therefore refuses only a number too large for a
// float, such as 1e39, and never an ordinary value.
constexpr float kLowest = -std::numeric_limits<float>::max();
constexpr float kHighest = std::numeric_limits<float>::max();

} // namespace

CPageGunAES::CPageGunAES(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("IDD_172"));
    setWindowTitle(QStringLiteral("AES"));
    auto* layout = new QVBoxLayout(this);

    // A generic lambda that takes either array. Both groups append to the same m_fields, so it
    // holds the five electron-gun rows and then the sputter rate, six entries in all.
    auto addGroup = [&](const QString& title, const auto& fields) {
        auto* group = new QGroupBox(title, this);
        auto* grid = new QGridLayout(group);
        int row = 0;
        for (const FieldLayout& f : fields) {
            auto* label = new QLabel(QString::fromUtf16(f.label), group);
            auto* edit = new QLineEdit(group);
            edit->setObjectName(QLatin1String(f.id));
            // The buddy lets the label's & mnemonic move the focus to this edit.
            label->setBuddy(edit);
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row, 1);
            grid->addWidget(new QLabel(QString::fromUtf16(f.unit), group), row, 2);
            m_fields.push_back({edit, f.value, QString::fromUtf16(f.name)});
            ++row;
        }
        layout->addWidget(group);
    };
    addGroup(QStringLiteral("Electron Gun"), kElectronGunFields);
    addGroup(QStringLiteral("Ion Gun"), kIonGunFields);

    m_note = new QLabel(QStringLiteral("Note that these settings are recorded for this acquisition only.\n\n"
                                       "If data is re-acquired, the current global settings will take effect."),
                        this);
    m_note->setObjectName(QStringLiteral("IDC_ACQUISITION_NOTE"));
    m_note->setWordWrap(true);
    // Hidden until ShowAcquisitionNote(true).
    m_note->setHidden(true);
    layout->addWidget(m_note);
    layout->addStretch();

    // At construction this shows the members' initial zeros. Values set on the members afterwards
    // appear only after another call.
    UpdateControls();
}

CPageGunAES::~CPageGunAES() = default;

void CPageGunAES::UpdateControls()
{
    for (const Field& f : m_fields)
        f.edit->setText(platform::QFormatG(this->*f.value));
}

bool CPageGunAES::UpdateValues()
{
    // Two passes: every field is checked into taken before any member is written. A refusal at the
    // fourth field therefore leaves all six members unchanged.
    std::vector<float> taken;
    taken.reserve(m_fields.size());
    for (const Field& f : m_fields) {
        float value = this->*f.value;
        // A value beyond a float's range would be stored as an infinity.
        if (!CheckNumberField(f.edit) || !ValidateEditRange(f.edit, value, kLowest, kHighest, f.name))
            return false;
        taken.push_back(value);
    }
    for (size_t i = 0; i < m_fields.size(); ++i)
        this->*m_fields[i].value = taken[i];
    return true;
}

void CPageGunAES::ShowAcquisitionNote(bool show) { m_note->setHidden(!show); }
