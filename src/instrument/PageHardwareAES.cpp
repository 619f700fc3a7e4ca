// The hardware page: its layout, the change rules of its fields, the exchange with its
// members and its apply.
#include "instrument/PageHardwareAES.h"

#include "instrument/DialogRoutines.h"
#include "instrument/NumberCheck.h"
#include "instrument/SystemControl.h"
#include "instrument/SystemPropertiesHost.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A field whose object name is the given control id.
QLineEdit* NewEdit(QWidget* parent, const char* id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(id));
    return edit;
}

// A row of the grid: the label, the field and its unit.
void AddRow(QGridLayout* grid, int row, const QString& label, QLineEdit* edit, const QString& unit = QString())
{
    auto* text = new QLabel(label, edit->parentWidget());
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    // Rows without a unit, the two scale factors, leave column 2 empty.
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, edit->parentWidget()), row, 2);
}

// A float field checked with the framework's range message.
bool ExchangeFloat(QLineEdit* edit, float& value, float minimum, float maximum)
{
    // The range message uses the %g bounds of CheckNumberFieldRange. A refusal leaves value
    // unchanged and stops the caller's exchange.
    return CheckNumberFieldRange(edit, value, minimum, maximum);
}

} // namespace

// m_control is held by reference and is used again in OnApply, so the controller must outlive the
// page.
CPageHardwareAES::CPageHardwareAES(CSystemControl& control, QWidget* parent) : QWidget(parent), m_control(control)
{
    setObjectName(QStringLiteral("IDD_160"));
    setWindowTitle(QStringLiteral("General"));
    auto* layout = new QVBoxLayout(this);

    // Eight rows of label, field and unit, from the operating current down to the sweep delay.
    auto* grid = new QGridLayout;
    m_operating = NewEdit(this, "IDC_1738");
    m_degas = NewEdit(this, "IDC_1739");
    m_limit = NewEdit(this, "IDC_1736");
    m_shutdown = NewEdit(this, "IDC_1737");
    m_offset = NewEdit(this, "IDC_1576");
    m_beamScale = NewEdit(this, "IDC_1735");
    m_analyzerScale = NewEdit(this, "IDC_1731");
    m_sweepDelay = NewEdit(this, "IDC_1732");
    AddRow(grid, 0, QStringLiteral("Filament &Operating Current"), m_operating, QStringLiteral("A"));
    AddRow(grid, 1, QStringLiteral("Filament &Degas Current"), m_degas, QStringLiteral("A"));
    AddRow(grid, 2, QStringLiteral("Filament Current &Limit:"), m_limit, QStringLiteral("A"));
    AddRow(grid, 3, QStringLiteral("Emission Shutdown Current:"), m_shutdown, QStringLiteral("uA"));
    AddRow(grid, 4, QStringLiteral("Emission Current Offset"), m_offset, QStringLiteral("uA"));
    AddRow(grid, 5, QStringLiteral("&Beam Voltage Scale Factor:"), m_beamScale);
    AddRow(grid, 6, QStringLiteral("&Analyzer Energy Scale Factor:"), m_analyzerScale);
    AddRow(grid, 7, QStringLiteral("S&weep Delay:"), m_sweepDelay, QStringLiteral("mS"));
    layout->addLayout(grid);

    auto* wehnelt = new QHBoxLayout;
    wehnelt->addWidget(new QLabel(QStringLiteral("Wehnelt Setpoints:"), this));
    m_wehnelt2kV = NewEdit(this, "IDC_1733");
    m_wehnelt3kV = NewEdit(this, "IDC_1740");
    auto* label2kV = new QLabel(QStringLiteral("2 kV:"), this);
    label2kV->setBuddy(m_wehnelt2kV);
    auto* label3kV = new QLabel(QStringLiteral("3 kV:"), this);
    label3kV->setBuddy(m_wehnelt3kV);
    wehnelt->addWidget(label2kV);
    wehnelt->addWidget(m_wehnelt2kV);
    wehnelt->addWidget(new QLabel(QStringLiteral("%"), this));
    wehnelt->addWidget(label3kV);
    wehnelt->addWidget(m_wehnelt3kV);
    wehnelt->addWidget(new QLabel(QStringLiteral("%"), this));
    layout->addLayout(wehnelt);

    // The three radio buttons share one parent, so they exclude each other. The ratio field
    // matters only for "Estimate" and is enabled only with it.
    auto* target = new QGroupBox(QStringLiteral("Target (Beam) Current"), this);
    auto* targetLayout = new QGridLayout(target);
    m_manual = new QRadioButton(QStringLiteral("Enter manually"), target);
    m_manual->setObjectName(QStringLiteral("IDC_1832"));
    m_estimate = new QRadioButton(QStringLiteral("Estimate"), target);
    m_estimate->setObjectName(QStringLiteral("IDC_1833"));
    m_use7406 = new QRadioButton(QStringLiteral("Use 7406"), target);
    m_use7406->setObjectName(QStringLiteral("IDC_1834"));
    m_ratio = NewEdit(target, "IDC_1734");
    m_ratioLabel = new QLabel(QStringLiteral("Emission Current Ratio:"), target);
    m_ratioLabel->setObjectName(QStringLiteral("IDC_1835"));
    m_ratioLabel->setBuddy(m_ratio);
    targetLayout->addWidget(m_manual, 0, 0);
    targetLayout->addWidget(m_estimate, 1, 0);
    targetLayout->addWidget(m_ratioLabel, 1, 1);
    targetLayout->addWidget(m_ratio, 1, 2);
    targetLayout->addWidget(m_use7406, 2, 0);
    layout->addWidget(target);

    m_autoUnblank = new QCheckBox(QStringLiteral("Automatically un-blank beam during acqusiitions"), this);
    m_autoUnblank->setObjectName(QStringLiteral("IDC_1768"));
    layout->addWidget(m_autoUnblank);
    m_ionGunRemoteOnLow = new QCheckBox(QStringLiteral("Ion gun remote turns on when logic low"), this);
    m_ionGunRemoteOnLow->setObjectName(QStringLiteral("IDC_1811"));
    layout->addWidget(m_ionGunRemoteOnLow);

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Properties File:"), this));
    m_propertiesFile = new QLabel(this);
    m_propertiesFile->setObjectName(QStringLiteral("IDC_1415"));
    file->addWidget(m_propertiesFile, 1);
    layout->addLayout(file);
    layout->addStretch();

    // Every change marks the page modified; the current limit is checked first.
    for (QLineEdit* edit : {m_operating, m_degas, m_shutdown, m_offset, m_beamScale, m_analyzerScale, m_sweepDelay,
                            m_wehnelt2kV, m_wehnelt3kV, m_ratio})
        connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(true); });
    // The limit field is checked as it is typed before the page is marked modified. The other
    // fields and boxes mark it modified on any change.
    connect(m_limit, &QLineEdit::textChanged, this, &CPageHardwareAES::OnCurrentLimitChanged);
    // toggled fires for both the button that clears and the one that sets. Filtering on on gives
    // one OnTargetModeChanged per change of mode.
    for (QRadioButton* radio : {m_manual, m_estimate, m_use7406})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OnTargetModeChanged();
        });
    for (QCheckBox* box : {m_autoUnblank, m_ionGunRemoteOnLow})
        connect(box, &QCheckBox::toggled, this, [this] { SetModified(true); });
}

CPageHardwareAES::~CPageHardwareAES() = default;

// Each setText emits textChanged. m_bFilling keeps these writes from marking the page modified and
// from running the limit check. The sweep delay is an integer, so it is written with
// QString::number.
void CPageHardwareAES::Fill()
{
    m_bFilling = true;
    m_operating->setText(platform::QFormatG(m_fOperatingCurrent));
    m_degas->setText(platform::QFormatG(m_fDegasCurrent));
    m_limit->setText(platform::QFormatG(m_fCurrentLimit));
    m_shutdown->setText(platform::QFormatG(m_fEmissionShutdownCurrent));
    m_offset->setText(platform::QFormatG(m_fEmissionCurrentOffset));
    m_beamScale->setText(platform::QFormatG(m_fBeamVoltageScaleFactor));
    m_analyzerScale->setText(platform::QFormatG(m_fAnalyzerEnergyScaleFactor));
    m_sweepDelay->setText(QString::number(m_nSweepDelay));
    m_wehnelt2kV->setText(platform::QFormatG(m_fWehnelt2kV));
    m_wehnelt3kV->setText(platform::QFormatG(m_fWehnelt3kV));
    m_ratio->setText(platform::QFormatG(m_fEmissionCurrentRatio));
    m_autoUnblank->setChecked(m_bAutoUnblank);
    m_ionGunRemoteOnLow->setChecked(m_bIonGunRemoteOnLow);
    m_bFilling = false;
}

void CPageHardwareAES::OnInitDialog()
{
    Fill();
    // The baseline for OnApply's scale-factor warning: only a factor that differs from this asks
    // the question.
    m_fBeamVoltageScaleFactorAtOpening = m_fBeamVoltageScaleFactor;
    ShowPropertiesFile();
    m_bFilling = true;
    // The stored flags pick one mode. "Use 7406" wins over "Estimate", so with both flags true the
    // 7406 button is checked; with neither, "Enter manually".
    if (m_bUse7406)
        m_use7406->setChecked(true);
    else if (m_bEstimateTargetCurrent)
        m_estimate->setChecked(true);
    else
        m_manual->setChecked(true);
    m_bFilling = false;
    // Set here directly because the mode was chosen while filling; the enabling must not depend on
    // the toggled handler alone.
    m_ratio->setEnabled(m_estimate->isChecked());
    m_ratioLabel->setEnabled(m_estimate->isChecked());
    // Ends the set-up reporting the page as unmodified, so the callback starts from a clean state.
    SetModified(false);
}

void CPageHardwareAES::ShowPropertiesFile()
{
    const ISystemPropertiesHost* host = GetSystemPropertiesHost();
    QString text = host ? host->SystemPropertiesFile() : QString();
    // A non-empty text implies a host, so host is never null when it is dereferenced here. With no
    // host the label is empty.
    if (!text.isEmpty() && host->SystemPropertiesModified())
        text += QStringLiteral(" (modified)");
    m_propertiesFile->setText(text);
}

// Writes made while filling are ignored entirely. Otherwise the flag is kept and every change,
// including back to false, is passed to the callback.
void CPageHardwareAES::SetModified(bool modified)
{
    if (m_bFilling)
        return;
    m_bModified = modified;
    if (m_onModified)
        m_onModified(modified);
}

void CPageHardwareAES::OnCurrentLimitChanged()
{
    if (m_bFilling)
        return;
    // The operating current is checked against the limit as typed.
    if (!ValidateEditRange(m_limit, m_fCurrentLimit, 0.0f, 3.0f, QStringLiteral("Filament Current Limit")))
        return;
    SetModified(true);
}

void CPageHardwareAES::OnTargetModeChanged()
{
    const bool estimate = m_estimate->isChecked();
    m_ratio->setEnabled(estimate);
    m_ratioLabel->setEnabled(estimate);
    SetModified(true);
}

// Checks run in this order and stop at the first refusal. Members already taken stay written, so a
// refused degas current leaves the new operating current stored. The offset must only be a number,
// with no range. The two boxes are read only after every field passes; the target mode flags are
// set in OnApply.
bool CPageHardwareAES::UpdateValues()
{
    if (!CheckIntegerField(m_sweepDelay, m_nSweepDelay, 0, 2500))
        return false;
    if (!ExchangeFloat(m_analyzerScale, m_fAnalyzerEnergyScaleFactor, 0.5f, 1.5f))
        return false;
    if (!ExchangeFloat(m_beamScale, m_fBeamVoltageScaleFactor, 0.95f, 1.05f))
        return false;
    if (!CheckNumberField(m_offset))
        return false;
    m_fEmissionCurrentOffset = ReadFloatFromText(m_offset->text());
    if (!ExchangeFloat(m_operating, m_fOperatingCurrent, 0.0f, m_fCurrentLimit))
        return false;
    // The degas maximum follows the operating current just taken. For example, an operating
    // current of 1.8 allows a degas current up to 1.85.
    if (!ExchangeFloat(m_degas, m_fDegasCurrent, 0.0f, m_fOperatingCurrent + 0.05f))
        return false;
    if (!ExchangeFloat(m_limit, m_fCurrentLimit, 0.0f, 3.0f))
        return false;
    if (!ExchangeFloat(m_shutdown, m_fEmissionShutdownCurrent, 1.0f, 20.0f))
        return false;
    if (!ExchangeFloat(m_ratio, m_fEmissionCurrentRatio, 1.0f, 40.0f))
        return false;
    if (!ExchangeFloat(m_wehnelt2kV, m_fWehnelt2kV, 0.0f, 100.0f))
        return false;
    if (!ExchangeFloat(m_wehnelt3kV, m_fWehnelt3kV, 0.0f, 100.0f))
        return false;
    m_bAutoUnblank = m_autoUnblank->isChecked();
    m_bIonGunRemoteOnLow = m_ionGunRemoteOnLow->isChecked();
    return true;
}

// On refusal or a "No" to the warning the result is false, but the values UpdateValues took stay
// in the members. Otherwise the controller gets the page, the host is marked modified and may
// export a copy, and the page becomes unmodified.
bool CPageHardwareAES::OnApply()
{
    if (!UpdateValues())
        return false;
    // An exact comparison, so any change of the factor, however small, asks for confirmation.
    if (m_fBeamVoltageScaleFactor != m_fBeamVoltageScaleFactorAtOpening) {
        if (platform::CaptionMessageBox(this, IDS_BEAM_SCALE_WARNING, platform::ApplicationTitle(),
                                        platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES)
            return false;
        // Once set, this flag is never cleared here, so later applies also pass true to the
        // controller.
        m_bBeamVoltageScaleChanged = true;
        // The new baseline keeps a second apply of the same factor from asking again.
        m_fBeamVoltageScaleFactorAtOpening = m_fBeamVoltageScaleFactor;
    }
    m_bEstimateTargetCurrent = m_estimate->isChecked();
    m_bUse7406 = m_use7406->isChecked();
    m_control.ApplyHardwareProperties(*this, m_bBeamVoltageScaleChanged);
    ISystemPropertiesHost* host = GetSystemPropertiesHost();
    if (host)
        host->SetSystemPropertiesModified(true);
    // m_bModified is read before the SetModified(false) below, so the copy is offered only when a
    // change was made since opening or the last apply.
    if (m_bModified && host &&
        platform::CaptionMessageBox(this, IDS_SAVE_COPY, platform::ApplicationTitle(),
                                    platform::MB_YESNO | platform::MB_ICONEXCLAMATION) == platform::IDYES)
        host->ExportProperties(true);
    SetModified(false);
    // Refreshes the label so it can now show " (modified)" after the host was marked.
    ShowPropertiesFile();
    return true;
}
