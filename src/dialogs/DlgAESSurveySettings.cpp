// The survey settings dialog: its fields, read-outs, Continuous box and apply routine.
#include "dialogs/DlgAESSurveySettings.h"

#include "acquisition/AESSurvey.h"
#include "dialogs/SettingsDialogHost.h"
#include "dialogs/SettingsReadouts.h"
#include "instrument/DialogRoutines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Shared by every survey settings dialog and not reset when one opens, so the box shows the last
// choice made.
bool CDlgAESSurveySettings::s_bContinuous = false;

CDlgAESSurveySettings::CDlgAESSurveySettings(QWidget* parent)
    : CDlgAcquisitionSettings(IDD, QStringLiteral("Survey Settings"), parent)
{
    auto* layout = new QVBoxLayout(this);
    AddEnergyAndTimeGroups(*layout, QStringLiteral("Acquisistion Time"), true);
    // The time goes in row 2 of the time group, below time per step (row 0) and sweeps (row 1);
    // its label is kept so it can be disabled with the field.
    m_pTime = AddEdit(*m_pTimeGrid, 2, QStringLiteral("Ti&me:"), 1204, QString(), &m_pTimeLabel);
    m_pTimeLabel->setObjectName(QStringLiteral("IDC_1609"));
    // The unit is added here rather than through AddEdit so that the dialog keeps the label and
    // can disable it with the field.
    m_pTimeUnit = new QLabel(QStringLiteral("min."), m_pTime->parentWidget());
    m_pTimeUnit->setObjectName(QStringLiteral("IDC_1606"));
    m_pTimeGrid->addWidget(m_pTimeUnit, 2, 2);
    m_pContinuous = new QCheckBox(QStringLiteral("&Continuous"), m_pTime->parentWidget());
    m_pContinuous->setObjectName(QStringLiteral("IDC_1302"));
    // Continuous spans all three columns of row 3.
    m_pTimeGrid->addWidget(m_pContinuous, 3, 0, 1, 3);
    AddCommonControls(*layout, QStringLiteral("Auto Diff / Smooth After Acquisition"), true);

    // Only what the user types starts a recomputation; the values the dialog writes do not.
    FollowTypedValues([this] { UpdateTime(); });
    connect(m_pTime, &QLineEdit::textEdited, this, [this] { UpdateSweeps(); });
    // clicked fires only for the user's clicks, so setChecked in InitDialog does not run this;
    // InitDialog sets the enabling itself.
    connect(m_pContinuous, &QCheckBox::clicked, this, [this](bool on) { OnContinuous(on); });
}

CDlgAESSurveySettings::~CDlgAESSurveySettings() = default;

// Only stores the pointer; it must be set before the dialog first shows, when InitDialog uses it.
bool CDlgAESSurveySettings::SetSurvey(CAESSurvey* survey)
{
    m_pSurvey = survey;
    return true;
}

// False when no survey is set; the base InitDialog uses it to enable Apply and Edit Gun Settings.
bool CDlgAESSurveySettings::HoldsData() const { return m_pSurvey && m_pSurvey->m_bComplete; }

// m_pSurvey must be set; InitDialog ensures this before the buttons can be clicked.
CAESGunProperties& CDlgAESSurveySettings::GunProperties() { return m_pSurvey->m_gunProperties; }

void CDlgAESSurveySettings::InitDialog()
{
    if (!m_pSurvey) {
        // The dialog owns this survey through the unique_ptr, so m_pSurvey stays valid for the
        // dialog's whole life.
        m_pOwnSurvey = std::make_unique<CAESSurvey>();
        m_pOwnSurvey->LoadDefaults();
        m_pSurvey = m_pOwnSurvey.get();
    }
    FillEnergyAndTime(m_pSurvey->m_fStartEnergy, m_pSurvey->m_fEndEnergy, m_pSurvey->m_fEvPerStep, m_pSurvey->m_fTimePerStep);
    // The sweep count is read through load() and kept as the working value.
    m_nSweeps = m_pSurvey->m_nSweeps.load();
    m_pSweeps->setText(QString::number(m_nSweeps));
    CDlgAcquisitionSettings::InitDialog();
    m_pAutoDiffSmooth->setChecked(m_pSurvey->m_bAutoDiffSmooth);
    // The host's saved option decides the box's final state.
    m_pAutoDiffSmooth->setChecked(SettingsDialogHost().GetOption(SettingsOption::AutoDiffSmoothSurveys));
    m_pContinuous->setChecked(s_bContinuous);
    // The sweeps and time controls start disabled when Continuous is already on.
    EnableSweepControls();
    // The time is derived from the values just filled, not taken from the survey.
    UpdateTime();
}

void CDlgAESSurveySettings::EnableSweepControls()
{
    for (QWidget* w : {static_cast<QWidget*>(m_pSweeps), static_cast<QWidget*>(m_pTime),
                       static_cast<QWidget*>(m_pSweepsLabel), static_cast<QWidget*>(m_pTimeLabel),
                       static_cast<QWidget*>(m_pTimeUnit)})
        w->setEnabled(!s_bContinuous);
}

void CDlgAESSurveySettings::OnContinuous(bool on)
{
    s_bContinuous = on;
    EnableSweepControls();
}

void CDlgAESSurveySettings::UpdateTime()
{
    float minutes = 0.0f;
    // When the read-out fails, the time field keeps its previous text.
    if (SurveyMinutesReadout(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, m_fTimePerStep, m_nSweeps, minutes))
        m_pTime->setText(FieldText("%.1f", minutes));
}

void CDlgAESSurveySettings::UpdateSweeps()
{
    int sweeps = 0;
    // Sweeps come from the typed time; when that fails, the working sweeps and their field stay
    // unchanged.
    if (SurveySweepsReadout(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, m_fTimePerStep, GetWindowFloat(m_pTime), sweeps)) {
        m_nSweeps = sweeps;
        m_pSweeps->setText(QString::number(sweeps));
    }
}

bool CDlgAESSurveySettings::ApplySettings()
{
    // The lower limit may go up to 2399 eV; the upper limit's own range is fixed in
    // ValidateEnergyAndTime.
    if (!ValidateEnergyAndTime(2399.0f))
        return false;
    if (s_bContinuous)
        m_nSweeps = 1000;
    else if (!ValidateEditRange(m_pSweeps, m_nSweeps, 1, 1000, QStringLiteral("Sweeps")))
        return false;
    ApplyTargetCurrent();
    // Applying discards any data the survey holds before its new parameters are set.
    m_pSurvey->ClearData();
    m_pSurvey->SetParameters(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, m_fTimePerStep, m_nSweeps);
    const bool autoDiffSmooth = m_pAutoDiffSmooth->isChecked();
    m_pSurvey->SetAutoDiffSmooth(autoDiffSmooth);
    ISettingsDialogHost& host = SettingsDialogHost();
    // The option is stored with the host and saved, so later dialogs start with this choice.
    host.SetOption(SettingsOption::AutoDiffSmoothSurveys, autoDiffSmooth);
    host.SaveAppProperties();
    return true;
}
