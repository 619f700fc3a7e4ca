// The acquisition settings dialogs' shared fields, buttons and apply steps.
#include "dialogs/DlgAcquisitionSettings.h"

#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/SettingsDialogs.h"
#include "dialogs/SettingsDialogHost.h"
#include "dialogs/SettingsReadouts.h"
#include "instrument/AESGunProperties.h"
#include "instrument/DialogRoutines.h"
#include "instrument/DlgGun.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// String table entries for the acquire warnings.
constexpr unsigned IDS_ACQUIRE_DELETES_DATA = 110;
constexpr unsigned IDS_ANOTHER_ACQUISITION_RUNNING = 62754;
} // namespace

// printf-style formatting of one value, e.g. "%.2f" of 1.5 gives "1.50".
QString FieldText(const char* format, double value)
{
    return platform::QFormatC(format, value);
}

CDlgAcquisitionSettings::CDlgAcquisitionSettings(unsigned templateId, const QString& title, QWidget* parent)
    : CDialogExt(templateId, parent)
{
    // Named after its template, e.g. 137 gives "IDD_137".
    setObjectName(QStringLiteral("IDD_%1").arg(templateId));
    setWindowTitle(title);
}

CDlgAcquisitionSettings::~CDlgAcquisitionSettings() = default;

QLineEdit* CDlgAcquisitionSettings::AddEdit(QGridLayout& grid, int row, const QString& label, unsigned id,
                                            const QString& unit, QLabel** labelOut)
{
    // Controls belong to the grid's group box when the grid is installed on one, otherwise to the
    // dialog.
    QWidget* owner = grid.parentWidget() ? grid.parentWidget() : this;
    auto* text = new QLabel(label, owner);
    auto* edit = new QLineEdit(owner);
    // Only the edit gets the IDC name; the label stays unnamed unless the caller names it through
    // labelOut.
    edit->setObjectName(QStringLiteral("IDC_%1").arg(id));
    // The buddy lets the label's & mnemonic move the focus to the edit.
    text->setBuddy(edit);
    grid.addWidget(text, row, 0);
    grid.addWidget(edit, row, 1);
    if (!unit.isEmpty())
        grid.addWidget(new QLabel(unit, owner), row, 2);
    if (labelOut)
        *labelOut = text;
    return edit;
}

void CDlgAcquisitionSettings::AddEnergyAndTimeGroups(QVBoxLayout& layout, const QString& timeGroup, bool withSweeps)
{
    auto* energy = new QGroupBox(QStringLiteral("Energy"), this);
    auto* energyGrid = new QGridLayout(energy);
    m_pLowerLimit = AddEdit(*energyGrid, 0, QStringLiteral("&Lower Limit:"), 1001, QStringLiteral("eV"));
    m_pUpperLimit = AddEdit(*energyGrid, 1, QStringLiteral("&Upper Limit:"), 1008, QStringLiteral("eV"));
    m_pEvPerStep = AddEdit(*energyGrid, 2, QStringLiteral("&EV/Step:"), 1911, QStringLiteral("eV"));
    layout.addWidget(energy);

    auto* time = new QGroupBox(timeGroup, this);
    // The time grid is kept so the derived dialogs can add their own rows below time per step.
    m_pTimeGrid = new QGridLayout(time);
    m_pTimePerStep = AddEdit(*m_pTimeGrid, 0, QStringLiteral("&Time/Step:"), 1103, QStringLiteral("mS"));
    if (withSweeps) {
        // Sweeps sit in row 1 of the time group; their label is named so the survey dialog can
        // disable it.
        m_pSweeps = AddEdit(*m_pTimeGrid, 1, QStringLiteral("&Sweeps:"), 1108, QString(), &m_pSweepsLabel);
        m_pSweepsLabel->setObjectName(QStringLiteral("IDC_1605"));
    }
    layout.addWidget(time);
}

void CDlgAcquisitionSettings::AddCommonControls(QVBoxLayout& layout, const QString& checkText, bool withTargetCurrent)
{
    if (withTargetCurrent) {
        // The target-current row sits directly in the dialog, outside the groups, and is hidden as
        // a whole by InitDialog.
        auto* row = new QHBoxLayout;
        m_pTargetLabel = new QLabel(QStringLiteral("&Target Current:"), this);
        m_pTargetLabel->setObjectName(QStringLiteral("IDC_1607"));
        m_pTargetCurrent = new QLineEdit(this);
        m_pTargetCurrent->setObjectName(QStringLiteral("IDC_1109"));
        m_pTargetLabel->setBuddy(m_pTargetCurrent);
        m_pTargetUnit = new QLabel(QStringLiteral("nA"), this);
        m_pTargetUnit->setObjectName(QStringLiteral("IDC_1610"));
        row->addWidget(m_pTargetLabel);
        row->addWidget(m_pTargetCurrent);
        row->addWidget(m_pTargetUnit);
        layout.addLayout(row);
    }
    m_pAutoDiffSmooth = new QCheckBox(checkText, this);
    m_pAutoDiffSmooth->setObjectName(QStringLiteral("IDC_1301"));
    layout.addWidget(m_pAutoDiffSmooth);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& text, const char* id) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(id));
        // With no auto-default button, Enter presses the default button, Acquire, rather than the
        // one with focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    m_pAcquire = addButton(QStringLiteral("Acquire"), "IDC_1708");
    m_pAcquire->setDefault(true);
    m_pApply = addButton(QStringLiteral("&Apply"), "IDC_1707");
    m_pEditGun = addButton(QStringLiteral("Edit G&un Settings..."), "IDC_1823");
    // Cancel goes through reject, which ends the dialog with SETTINGS_RESULT_CANCEL.
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), "IDCANCEL");
    // Help is answered as handled and does nothing: the program has no help file.
    addButton(QStringLiteral("&Help"), "IDHELP");
    layout.addLayout(buttons);

    connect(m_pAcquire, &QPushButton::clicked, this, &CDlgAcquisitionSettings::OnAcquire);
    connect(m_pApply, &QPushButton::clicked, this, &CDlgAcquisitionSettings::OnApply);
    connect(m_pEditGun, &QPushButton::clicked, this, &CDlgAcquisitionSettings::OnEditGunSettings);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgAcquisitionSettings::FollowTypedValues(const std::function<void()>& changed)
{
    // Each connection keeps its own copy of changed; value refers to a member, so it lives as long
    // as the dialog.
    const auto readFloat = [this, changed](QLineEdit* edit, float& value) {
        // textEdited fires only for the user's typing, so FillEnergyAndTime's setText calls start
        // no read-out.
        connect(edit, &QLineEdit::textEdited, this, [edit, &value, changed] {
            value = GetWindowFloat(edit);
            changed();
        });
    };
    readFloat(m_pLowerLimit, m_fLowerLimit);
    readFloat(m_pUpperLimit, m_fUpperLimit);
    readFloat(m_pEvPerStep, m_fEvPerStep);
    readFloat(m_pTimePerStep, m_fTimePerStep);
    // Sweeps are followed only when AddEnergyAndTimeGroups created them.
    if (m_pSweeps) {
        connect(m_pSweeps, &QLineEdit::textEdited, this, [this, changed] {
            m_nSweeps = ReadDecimalInt(m_pSweeps->text());
            changed();
        });
    }
}

void CDlgAcquisitionSettings::showEvent(QShowEvent* event)
{
    // InitDialog runs on the first show only, so hiding and showing the dialog again does not
    // refill its fields.
    if (!m_bInitialised) {
        m_bInitialised = true;
        InitDialog();
    }
    CDialogExt::showEvent(event);
}

void CDlgAcquisitionSettings::InitDialog()
{
    // Apply is offered only when there is no data, and Edit Gun Settings only when there is.
    m_pApply->setEnabled(!HoldsData());
    // Acquire is disabled while the host is acquiring; OnAcquire checks the same thing again when
    // clicked.
    m_pAcquire->setEnabled(!SettingsDialogHost().IsAcquiring());
    m_pEditGun->setEnabled(HoldsData());
    if (m_pTargetCurrent) {
        const CSystemControl* control = AcquisitionControl();
        // Without a controller the target-current row stays visible; it is hidden when the
        // controller uses the 7406 or estimates the target current.
        const bool hidden = control && (control->m_bUse7406 || control->m_bEstimateTargetCurrent);
        for (QWidget* w : {static_cast<QWidget*>(m_pTargetLabel), static_cast<QWidget*>(m_pTargetCurrent),
                           static_cast<QWidget*>(m_pTargetUnit)})
            w->setVisible(!hidden);
    }
}

void CDlgAcquisitionSettings::FillEnergyAndTime(float lower, float upper, float evPerStep, float msPerStep,
                                                bool wholeMilliseconds)
{
    m_fLowerLimit = lower;
    m_fUpperLimit = upper;
    m_fEvPerStep = evPerStep;
    // The working values are taken before the fields are written, so read-outs computed afterwards
    // use them.
    m_fTimePerStep = msPerStep;
    m_pLowerLimit->setText(FieldText("%.2f", m_fLowerLimit));
    m_pUpperLimit->setText(FieldText("%.2f", m_fUpperLimit));
    m_pEvPerStep->setText(FieldText("%.2f", m_fEvPerStep));
    // Whole milliseconds drop the decimal, e.g. 50 gives "50" rather than "50.0".
    m_pTimePerStep->setText(FieldText(wholeMilliseconds ? "%.0f" : "%.1f", m_fTimePerStep));
}

bool CDlgAcquisitionSettings::ValidateEnergyAndTime(float maxLower)
{
    // The checks stop at the first failure; values that passed before it are already in the
    // working values.
    if (!ValidateEditRange(m_pLowerLimit, m_fLowerLimit, 0.0f, maxLower, QStringLiteral("Lower Limit")))
        return false;
    if (!ValidateEditRange(m_pUpperLimit, m_fUpperLimit, 1.0f, 2400.0f, QStringLiteral("Upper Limit")))
        return false;
    // A window that ends below its start would have no points to acquire.
    if (m_fUpperLimit < m_fLowerLimit &&
        !ValidateEditRange(m_pUpperLimit, m_fUpperLimit, m_fLowerLimit, 2400.0f, QStringLiteral("Upper Limit")))
        return false;
    // The eV per step must lie from 0.025 to 100, and the time per step from 0.1 to 655.3 ms.
    if (!ValidateEditRange(m_pEvPerStep, m_fEvPerStep, 0.025f, 100.0f, QStringLiteral("EVPerStep")))
        return false;
    return ValidateEditRange(m_pTimePerStep, m_fTimePerStep, 0.1f, 655.3f, QStringLiteral("Time/Step"));
}

void CDlgAcquisitionSettings::ApplyTargetCurrent()
{
    // Dialogs built without the target-current row apply nothing here.
    if (!m_pTargetCurrent)
        return;
    const float target = GetWindowFloat(m_pTargetCurrent);
    // A target of 0 counts as none and leaves the system gun properties unchanged.
    if (target == 0.0f)
        return;
    CAESGunProperties& system = SystemGunProperties();
    // The properties are refreshed from the controller, when there is one, before the target is
    // set.
    if (const CSystemControl* control = AcquisitionControl())
        system.RefreshFromControl(*control);
    system.m_fTargetCurrent = target;
}

void CDlgAcquisitionSettings::OnApply()
{
    // A failed apply keeps the dialog open with the range message shown.
    if (ApplySettings())
        done(SETTINGS_RESULT_APPLY);
}

void CDlgAcquisitionSettings::OnAcquire()
{
    // Another run may have started since the dialog opened; starting now would clear this
    // acquisition's data for a run the document then refuses.
    if (SettingsDialogHost().IsAcquiring()) {
        platform::AppMessageBox(this, IDS_ANOTHER_ACQUISITION_RUNNING);
        return;
    }
    // The warning is shown only when data would be lost; any answer but Yes leaves the dialog open
    // with nothing applied.
    if (HoldsData() &&
        platform::CaptionMessageBox(this, IDS_ACQUIRE_DELETES_DATA, platform::ApplicationTitle(),
                                    platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES)
        return;
    if (ApplySettings())
        done(SETTINGS_RESULT_ACQUIRE);
}

void CDlgAcquisitionSettings::OnEditGunSettings()
{
    CDlgGun dialog(this);
    // The gun dialog offers only its acquisition settings.
    dialog.SetAcquisitionOnly();
    dialog.SetProperties(GunProperties());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The edited properties are written back only when the gun dialog is accepted; the settings
    // dialog then ends without running ApplySettings.
    dialog.GetProperties(GunProperties());
    done(SETTINGS_RESULT_GUN);
}

void CDlgAcquisitionSettings::reject()
{
    // Overriding reject makes every way of cancelling end with the same result code.
    done(SETTINGS_RESULT_CANCEL);
}
