// The alignment settings dialog: its fields, the 2 kV window and its apply routine.
#include "dialogs/DlgAESAlignmentSettings.h"

#include "acquisition/AESAlignment.h"
#include "dialogs/SettingsDialogHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgAESAlignmentSettings::CDlgAESAlignmentSettings(QWidget* parent)
    : CDlgAcquisitionSettings(IDD, QStringLiteral("Alignment Settings"), parent)
{
    auto* layout = new QVBoxLayout(this);
    AddEnergyAndTimeGroups(*layout, QStringLiteral("Acquisistion Time"), false);
    auto* elastic = new QPushButton(QStringLiteral("&2 kV Elastic Peak Settings"), this);
    elastic->setObjectName(QStringLiteral("IDC_2107"));
    elastic->setAutoDefault(false);
    layout->addWidget(elastic);
    m_pAuto2kV = new QCheckBox(QStringLiteral("Auto Set Beam to 2 kV "), this);
    m_pAuto2kV->setObjectName(QStringLiteral("IDC_1302"));
    layout->addWidget(m_pAuto2kV);
    AddCommonControls(*layout, QStringLiteral("Auto Diff / Smooth After Acquisition"), false);

    // The window of the 2 kV elastic peak; nothing else changes until the dialog applies.
    connect(elastic, &QPushButton::clicked, this, [this] {
        // The limits become 1950.00 and 2050.00, 50 either side of 2000; the alignment takes them
        // only when ApplySettings succeeds.
        m_pLowerLimit->setText(QStringLiteral("1950.00"));
        m_pUpperLimit->setText(QStringLiteral("2050.00"));
    });
}

CDlgAESAlignmentSettings::~CDlgAESAlignmentSettings() = default;

// Always returns true; with a null alignment InitDialog later makes one of its own.
bool CDlgAESAlignmentSettings::SetAlignment(CAESAlignment* alignment)
{
    m_pAlignment = alignment;
    return true;
}

// False while there is no alignment or its data is not complete.
bool CDlgAESAlignmentSettings::HoldsData() const { return m_pAlignment && m_pAlignment->m_bComplete; }

// Dereferences m_pAlignment, so SetAlignment with an alignment or InitDialog must have run first.
CAESGunProperties& CDlgAESAlignmentSettings::GunProperties() { return m_pAlignment->m_gunProperties; }

void CDlgAESAlignmentSettings::InitDialog()
{
    // Without an alignment from the caller the dialog makes one loaded with the defaults, kept
    // alive by m_pOwnAlignment as long as the dialog.
    if (!m_pAlignment) {
        m_pOwnAlignment = std::make_unique<CAESAlignment>();
        m_pOwnAlignment->LoadDefaults();
        m_pAlignment = m_pOwnAlignment.get();
    }
    FillEnergyAndTime(m_pAlignment->m_fLowerLimit, m_pAlignment->m_fUpperLimit, m_pAlignment->m_fEvPerStep,
                      m_pAlignment->m_fTimePerStep);
    CDlgAcquisitionSettings::InitDialog();
    const ISettingsDialogHost& host = SettingsDialogHost();
    m_pAutoDiffSmooth->setChecked(m_pAlignment->m_bAutoDiffSmooth);
    m_pAutoDiffSmooth->setChecked(host.GetOption(SettingsOption::AutoDiffSmoothAlignments));
    // The 2 kV box shows the host's saved option, not a value held by the alignment.
    m_pAuto2kV->setChecked(host.GetOption(SettingsOption::Auto2kVBeamAlignments));
}

bool CDlgAESAlignmentSettings::ApplySettings()
{
    // Validation, given 2400, comes first; when it fails false is returned before anything below
    // touches the alignment or the host options.
    if (!ValidateEnergyAndTime(2400.0f))
        return false;
    // Acquired data is cleared on every successful apply before the new parameters are set, even
    // when the values are unchanged.
    m_pAlignment->ClearData();
    m_pAlignment->SetParameters(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, m_fTimePerStep);
    const bool autoDiffSmooth = m_pAutoDiffSmooth->isChecked();
    m_pAlignment->SetAutoDiffSmooth(autoDiffSmooth);
    ISettingsDialogHost& host = SettingsDialogHost();
    // Both boxes are stored as host options and saved with the application's properties, so
    // InitDialog shows them in the next dialog.
    host.SetOption(SettingsOption::Auto2kVBeamAlignments, m_pAuto2kV->isChecked());
    host.SetOption(SettingsOption::AutoDiffSmoothAlignments, autoDiffSmooth);
    host.SaveAppProperties();
    return true;
}
