// The depth-profile settings dialog: its sputter mode buttons and apply routine.
#include "dialogs/DlgAESDepthProfileSettings.h"

#include "instrument/DialogRoutines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// One cursor shared by every depth-profile dialog, so two walks through GetNextRegion at the same
// time move each other's position.
int CDlgAESDepthProfileSettings::s_nRegionCursor = 0;

CDlgAESDepthProfileSettings::CDlgAESDepthProfileSettings(QWidget* parent)
    : CDlgRegionSettings(IDD, QStringLiteral("Depth Profile Settings"), parent)
{
    auto* layout = new QVBoxLayout(this);
    AddRegionControls(*layout, QStringLiteral("Acquisistion Time"));

    auto* sputter = new QGroupBox(QStringLiteral("Sputter Time"), this);
    sputter->setObjectName(QStringLiteral("IDC_1188"));
    auto* grid = new QGridLayout(sputter);
    m_pAlternating = new QRadioButton(QStringLiteral("A&lternating"), sputter);
    m_pAlternating->setObjectName(QStringLiteral("IDC_1617"));
    m_pContinuous = new QRadioButton(QStringLiteral("&Continuous"), sputter);
    m_pContinuous->setObjectName(QStringLiteral("IDC_1618"));
    grid->addWidget(m_pAlternating, 0, 0);
    grid->addWidget(m_pContinuous, 0, 1);
    // Cycles, minutes per cycle and total time take grid rows 1 to 3, under the two mode buttons
    // in row 0.
    m_pCycles = AddEdit(*grid, 1, QStringLiteral("&Cycles:"), 1207);
    m_pMinutesPerCycle = AddEdit(*grid, 2, QStringLiteral("&Mins. Per:"), 1312, QStringLiteral("min."));
    m_pTotalTime = AddEdit(*grid, 3, QStringLiteral("Ti&me:"), 1405, QStringLiteral("min."));
    layout->addWidget(sputter);

    // The rotation stage's choice is shown; nothing reads it.
    auto* rotation = new QGroupBox(QStringLiteral("Zalar Rotation"), this);
    auto* rotationRow = new QHBoxLayout(rotation);
    auto* rotationButtons = new QButtonGroup(rotation);
    const std::pair<const char*, unsigned> rotations[] = {{"O&ff", 1388}, {"Clock&wise", 1389}, {"Counter-Cl&k.", 1390}};
    for (const auto& [text, id] : rotations) {
        auto* button = new QRadioButton(QLatin1String(text), rotation);
        button->setObjectName(QStringLiteral("IDC_%1").arg(id));
        rotationButtons->addButton(button);
        rotationRow->addWidget(button);
    }
    // Off is ticked in each new dialog.
    rotationButtons->buttons().front()->setChecked(true);
    layout->addWidget(rotation);

    AddCommonControls(*layout, QStringLiteral("Load Electron Gun Defaults"), true);
    // The template's box 1301 is hidden and disabled: nothing ever ticks it.
    m_pAutoDiffSmooth->setVisible(false);
    m_pAutoDiffSmooth->setEnabled(false);

    // Connected to clicked, not toggled, so only a user's click calls SetMode; SetMode's own
    // setChecked calls do not call it again.
    connect(m_pAlternating, &QRadioButton::clicked, this, [this] { SetMode(MODE_ALTERNATING); });
    connect(m_pContinuous, &QRadioButton::clicked, this, [this] { SetMode(MODE_CONTINUOUS); });
}

CDlgAESDepthProfileSettings::~CDlgAESDepthProfileSettings() = default;

void CDlgAESDepthProfileSettings::AddRegion(const CAESSurvey& region) { AppendCopy(region); }

CAESSurvey* CDlgAESDepthProfileSettings::GetNextRegion(bool first) { return NextRegion(first, s_nRegionCursor); }

void CDlgAESDepthProfileSettings::InitDialog()
{
    // The fields show the members, the times with two decimals, e.g. 1.0 as "1.00".
    m_pCycles->setText(QString::number(m_nCycles));
    m_pMinutesPerCycle->setText(FieldText("%.2f", m_fMinutesPerCycle));
    m_pTotalTime->setText(FieldText("%.2f", m_fTotalMinutes));
    m_pAutoDiffSmooth->setChecked(false);
    // Ticks the matching mode button and enables its fields before the base class's InitDialog
    // runs.
    SetMode(m_nSputterMode);
    CDlgRegionSettings::InitDialog();
}

void CDlgAESDepthProfileSettings::SetMode(int mode)
{
    // Any mode other than MODE_ALTERNATING, e.g. 5, is taken as continuous, so m_nSputterMode only
    // ever holds 0 or 1 after this.
    m_nSputterMode = mode == MODE_ALTERNATING ? MODE_ALTERNATING : MODE_CONTINUOUS;
    const bool alternating = m_nSputterMode == MODE_ALTERNATING;
    m_pAlternating->setChecked(alternating);
    m_pContinuous->setChecked(!alternating);
    m_pCycles->setEnabled(alternating);
    m_pMinutesPerCycle->setEnabled(alternating);
    m_pTotalTime->setEnabled(!alternating);
}

bool CDlgAESDepthProfileSettings::ApplySettings()
{
    // The region fields are applied first; a refused region stops before the sputter fields are
    // read.
    if (!ApplyCurrentRegion())
        return false;
    // Only the active mode's fields are validated and stored: alternating needs 2 to 5000 cycles
    // and 0.01 to 60 minutes per cycle, continuous 0.1 to 5000 minutes in all; the other mode's
    // members keep their values.
    if (m_nSputterMode == MODE_ALTERNATING) {
        if (!ValidateEditRange(m_pCycles, m_nCycles, 2, 5000, QStringLiteral("Cycles")))
            return false;
        if (!ValidateEditRange(m_pMinutesPerCycle, m_fMinutesPerCycle, 0.01f, 60.0f, QStringLiteral("Mins. Per Cycle")))
            return false;
    } else if (!ValidateEditRange(m_pTotalTime, m_fTotalMinutes, 0.1f, 5000.0f, QStringLiteral("Time"))) {
        return false;
    }
    ApplyTargetCurrent();
    // InitDialog unticks this hidden, disabled box, so unless something ticks it afterwards this
    // stores false.
    m_bAutoDiffSmooth = m_pAutoDiffSmooth->isChecked();
    return true;
}
