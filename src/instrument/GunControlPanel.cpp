// The gun control panel: its controls, the field handlers, the arrows, the buttons, the
// 250 ms emission poll and the enabling table.
#include "instrument/GunControlPanel.h"

#include "instrument/DialogExt.h"
#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/UpDownControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Upper bound for the beam voltage field and its arrow.
constexpr float BEAM_MAXIMUM_VOLTS = 3000.0f;
// The 2 kV and 3 kV values are compared exactly with CSystemControl::s_lastBeamVoltage. The result
// checks "2 kV", enables the Wehnelt "Setpoint" and picks which Wehnelt setpoint that button
// stores.
constexpr float BEAM_2KV_VOLTS = 2000.0f;
constexpr float BEAM_3KV_VOLTS = 3000.0f;
// Lower bound for the standby current field and its arrows.
constexpr float STANDBY_MINIMUM_AMPS = 0.5f;
constexpr float WEHNELT_MAXIMUM_PERCENT = 100.0f;
// Minimum width of every value field, display fields included.
constexpr int FIELD_WIDTH = 56;

// Object names follow the control ids, for example 1714 becomes "IDC_1714".
QString IdName(unsigned id) { return QStringLiteral("IDC_%1").arg(id); }

// One report of an over-limit reading at a time, per form, across the process.
bool g_reportOpen[2] = {false, false};

} // namespace

// The panel is a child of host, so it is destroyed with it. The poll timer is connected here but
// only started by SetUp(true).
CGunControlPanel::CGunControlPanel(QWidget* host, CSystemControl& control, Form form)
    : QObject(host), m_control(control), m_form(form)
{
    Build(host);
    m_timer.setInterval(POLL_INTERVAL_MS);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CGunControlPanel::~CGunControlPanel() = default;

// ---- Building ------------------------------------------------------------------------------

QLabel* CGunControlPanel::MakeLabel(QWidget* parent, unsigned id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(IdName(id));
    // Every control goes into m_all, which lets EnableControls(false) grey the whole panel in one
    // loop.
    m_all.push_back(label);
    return label;
}

QPushButton* CGunControlPanel::MakeButton(QWidget* parent, unsigned id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(IdName(id));
    button->setAutoDefault(false);
    m_all.push_back(button);
    return button;
}

QPushButton* CGunControlPanel::MakePushLike(QWidget* parent, unsigned id, const QString& text)
{
    QPushButton* button = MakeButton(parent, id, text);
    button->setCheckable(true);
    // The checkable buttons are also kept apart, so that EnableControls(false) can clear their
    // checks.
    m_pushLike.push_back(button);
    return button;
}

QCheckBox* CGunControlPanel::MakeCheck(QWidget* parent, unsigned id, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(IdName(id));
    m_all.push_back(box);
    return box;
}

// With a handler, the field applies its text as it changes and restores the applied value, read
// through the applied member pointer and formatted, when editing ends on a non-number. Without
// one, it is a read-only display.
QLineEdit* CGunControlPanel::MakeField(QWidget* parent, unsigned id, void (CGunControlPanel::*handler)(),
                                       float CGunControlPanel::*applied, const char* format)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(IdName(id));
    field->setMinimumWidth(FIELD_WIDTH);
    m_all.push_back(field);
    if (handler) {
        // Every textChanged runs the handler, including those produced by WriteField, so
        // programmatic writes apply the value too.
        connect(field, &QLineEdit::textChanged, this, [this, handler] { (this->*handler)(); });
        // Enter, or the focus moving on.
        connect(field, &QLineEdit::editingFinished, this,
                [this, field, applied, format] { ShowAppliedIfNotNumber(field, applied, format); });
    }
    // The window's value fields change only by their arrows and buttons.
    if (m_form == Form::Window || !handler)
        field->setReadOnly(true);
    return field;
}

platform::CUpDownControl* CGunControlPanel::MakeUpDown(QWidget* parent, unsigned id, const SpinRule& rule)
{
    auto* upDown = new platform::CUpDownControl(parent);
    upDown->setObjectName(IdName(id));
    m_all.push_back(upDown);
    // The rule is copied into the handler, so each arrow keeps its own field, step, bounds and
    // format.
    upDown->SetHandler([this, rule](NMUPDOWN& notify) { OnSpin(notify, rule); });
    return upDown;
}

QGroupBox* CGunControlPanel::MakeFrame(QWidget* host, unsigned id, const QString& title)
{
    auto* frame = new QGroupBox(title, host);
    frame->setObjectName(IdName(id));
    m_all.push_back(frame);
    // Every frame gets a QGridLayout here. The builders and AddButtonRow reach it by
    // static_casting frame->layout(), which relies on this.
    new QGridLayout(frame);
    return frame;
}

void CGunControlPanel::AddButtonRow(QGroupBox* frame, const std::vector<QPushButton*>& buttons, int columns)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    // The button row takes row 0, spanning as many columns as the rows built below it.
    static_cast<QGridLayout*>(frame->layout())->addLayout(row, 0, 0, 1, columns);
}

QGroupBox* CGunControlPanel::BuildBeamFrame(QWidget* host)
{
    QGroupBox* frame = MakeFrame(host, 1755, QStringLiteral("Beam"));
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    m_beamOn = MakePushLike(frame, 1735, QStringLiteral("On"));
    m_beam2kV = MakePushLike(frame, 1737, QStringLiteral("2 kV"));
    m_beamOff = MakePushLike(frame, 1756, QStringLiteral("Off"));
    AddButtonRow(frame, {m_beamOn, m_beam2kV, m_beamOff}, 4);

    QLabel* label = MakeLabel(frame, 1720, QStringLiteral("&Voltage"));
    m_voltage = MakeField(frame, 1714, &CGunControlPanel::OnVoltageChange, &CGunControlPanel::m_fBeamVoltage, "%.0f");
    label->setBuddy(m_voltage);
    auto* upDown = MakeUpDown(frame, 1722, {m_voltage, &CGunControlPanel::m_fBeamVoltage, 10.0f, 0.0f,
                                            BEAM_MAXIMUM_VOLTS, false, "%.0f", true, false});
    QLabel* unit = MakeLabel(frame, 1742, QStringLiteral("V"));
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_voltage, 1, 1);
    grid->addWidget(upDown, 1, 2);
    grid->addWidget(unit, 1, 3);
    // These companions of the voltage field are enabled and disabled together with it in
    // EnableControls.
    m_voltageControls = {label, upDown, unit};

    m_blank = MakeCheck(frame, 1301, QStringLiteral("B&lank"));
    grid->addWidget(m_blank, 2, 0, 1, 4);

    connect(m_beamOn, &QPushButton::clicked, this, [this] { OnBeamOn(); });
    connect(m_beamOff, &QPushButton::clicked, this, [this] { OnBeamOff(); });
    connect(m_beam2kV, &QPushButton::clicked, this, [this] { OnBeam2kV(); });
    connect(m_blank, &QCheckBox::clicked, this, [this] { OnBlank(); });
    return frame;
}

QGroupBox* CGunControlPanel::BuildFilamentFrame(QWidget* host)
{
    QGroupBox* frame = MakeFrame(host, 1746, QStringLiteral("Filament"));
    auto* grid = static_cast<QGridLayout*>(frame->layout());
    m_filamentOn = MakePushLike(frame, 1736, QStringLiteral("On"));
    m_warmUp = MakeButton(frame, 1761, QStringLiteral("Warm-up"));
    m_filamentOff = MakePushLike(frame, 1738, QStringLiteral("Off"));
    AddButtonRow(frame, {m_filamentOn, m_warmUp, m_filamentOff}, 5);

    // A current field with its coarse and fine arrows, in one row of the grid.
    const auto currentRow = [&](int row, unsigned labelId, const QString& text, unsigned fieldId,
                                void (CGunControlPanel::*handler)(), float CGunControlPanel::*applied,
                                unsigned coarseId, unsigned fineId, unsigned unitId, float minimum, bool standby) {
        QLabel* label = MakeLabel(frame, labelId, text);
        QLineEdit* field = MakeField(frame, fieldId, handler, applied, "%.3f");
        label->setBuddy(field);
        // The coarse and fine arrows of a current differ only in their step, 0.01 A against 0.001
        // A.
        auto* coarse = MakeUpDown(frame, coarseId, {field, applied, 0.01f, minimum, 0.0f, true, "%.3f", true, standby});
        auto* fine = MakeUpDown(frame, fineId, {field, applied, 0.001f, minimum, 0.0f, true, "%.3f", true, standby});
        QLabel* unit = MakeLabel(frame, unitId, QStringLiteral("A"));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(coarse, row, 2);
        grid->addWidget(fine, row, 3);
        grid->addWidget(unit, row, 4);
        return std::make_pair(field, std::vector<QWidget*>{label, coarse, fine, unit});
    };
    auto current = currentRow(1, 1743, QStringLiteral("&Current"), 1718, &CGunControlPanel::OnFilamentCurrentChange,
                              &CGunControlPanel::m_fFilamentCurrent, 1724, 1727, 1744, 0.0f, false);
    m_current = current.first;
    m_currentControls = current.second;
    m_filamentSetpoint = MakeButton(frame, 1762, QStringLiteral("Setpoint"));
    // The filament "Setpoint" sits in row 2, between the current row and the standby row.
    grid->addWidget(m_filamentSetpoint, 2, 1, 1, 4);
    auto standby = currentRow(3, 1753, QStringLiteral("Standby"), 1740, &CGunControlPanel::OnStandbyCurrentChange,
                              &CGunControlPanel::m_fStandbyCurrent, 1739, 1728, 1754, STANDBY_MINIMUM_AMPS, true);
    m_standbyCurrent = standby.first;
    m_standbyControls = standby.second;

    connect(m_filamentOn, &QPushButton::clicked, this, [this] { OnFilamentOn(); });
    connect(m_filamentOff, &QPushButton::clicked, this, [this] { OnFilamentOff(); });
    connect(m_warmUp, &QPushButton::clicked, this, [this] { OnWarmUp(); });
    connect(m_filamentSetpoint, &QPushButton::clicked, this, [this] { OnFilamentSetpoint(); });
    return frame;
}

QGroupBox* CGunControlPanel::BuildEmissionFrame(QWidget* host)
{
    QGroupBox* frame = MakeFrame(host, 1747, QStringLiteral("Emission"));
    auto* grid = static_cast<QGridLayout*>(frame->layout());

    QLabel* label = MakeLabel(frame, 1757, QStringLiteral("Wehnelt"));
    m_wehnelt =
        MakeField(frame, 1749, &CGunControlPanel::OnWehneltChange, &CGunControlPanel::m_fWehneltPercent, "%.1f");
    label->setBuddy(m_wehnelt);
    auto* upDown = MakeUpDown(frame, 1750, {m_wehnelt, &CGunControlPanel::m_fWehneltPercent, 0.1f, 0.0f,
                                            WEHNELT_MAXIMUM_PERCENT, false, "%.1f", false, false});
    QLabel* unit = MakeLabel(frame, 1758, QStringLiteral("%"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_wehnelt, 0, 1);
    grid->addWidget(upDown, 0, 2);
    grid->addWidget(unit, 0, 3);
    // Appending here relies on BuildFilamentFrame having filled m_standbyControls first. The
    // Wehnelt controls are then greyed in standby like the standby current's.
    m_standbyControls.insert(m_standbyControls.end(), {label, upDown, unit});
    m_wehneltSetpoint = MakeButton(frame, 1741, QStringLiteral("Setpoint"));
    grid->addWidget(m_wehneltSetpoint, 1, 1, 1, 3);

    const bool window = m_form == Form::Window;
    QLabel* emissionLabel = MakeLabel(frame, 1751, window ? QStringLiteral("Emission Current") : QStringLiteral("Current"));
    // No handler, so this field is a read-only display that OnTimer fills with the emission
    // reading.
    m_emission = MakeField(frame, 1721, nullptr);
    QLabel* emissionUnit = MakeLabel(frame, 1752, QStringLiteral("uA"));
    QLabel* targetLabel = MakeLabel(frame, 1759, window ? QStringLiteral("Estimated Target Current")
                                                          : QStringLiteral("Estimated\nTarget Current"));
    m_target = MakeField(frame, 1723, nullptr);
    QLabel* targetUnit = MakeLabel(frame, 1760, QStringLiteral("nA"));
    grid->addWidget(emissionLabel, 2, 0);
    grid->addWidget(m_emission, 2, 1, 1, 2);
    grid->addWidget(emissionUnit, 2, 3);
    grid->addWidget(targetLabel, 3, 0);
    grid->addWidget(m_target, 3, 1, 1, 2);
    grid->addWidget(targetUnit, 3, 3);
    m_emissionControls = {emissionLabel, m_emission, emissionUnit, targetLabel, m_target, targetUnit};
    // The target controls are a subset of the emission group. SetUp shows or hides them by
    // m_control.m_bEstimateTargetCurrent.
    m_targetControls = {targetLabel, m_target, targetUnit};

    connect(m_wehneltSetpoint, &QPushButton::clicked, this, [this] { OnWehneltSetpoint(); });
    return frame;
}

void CGunControlPanel::Build(QWidget* host)
{
    // The layout is created without a parent and kept in m_layout rather than installed on host
    // here.
    auto* layout = new QVBoxLayout;
    m_layout = layout;
    m_beamFrame = BuildBeamFrame(host);
    m_filamentFrame = BuildFilamentFrame(host);
    // The order matters: BuildFilamentFrame assigns m_standbyControls and BuildEmissionFrame
    // appends to it, so swapping them would lose the standby current's controls.
    m_emissionFrame = BuildEmissionFrame(host);
    // The "Standby" box stays usable while the frames are greyed in standby (it is how
    // standby is left), so it sits beside them rather than in one.
    m_standby = MakeCheck(host, 1302, QStringLiteral("Standby"));
    connect(m_standby, &QCheckBox::clicked, this, [this] { OnStandby(); });

    // The pane stacks the frames with a title. The window instead puts filament and emission side
    // by side in a "Current" group, so m_currentFrame exists only in window form.
    if (m_form == Form::Pane) {
        auto* title = new QLabel(QStringLiteral("Electron Gun Control"), host);
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        layout->addWidget(m_beamFrame);
        layout->addWidget(m_filamentFrame);
        layout->addWidget(m_standby);
        layout->addWidget(m_emissionFrame);
    } else {
        m_currentFrame = new QGroupBox(QStringLiteral("Current"), host);
        m_currentFrame->setObjectName(IdName(1748));
        m_all.push_back(m_currentFrame);
        auto* inner = new QHBoxLayout(m_currentFrame);
        // The frames were built on host and are reparented into the group, so they are enabled and
        // laid out with it.
        m_filamentFrame->setParent(m_currentFrame);
        m_emissionFrame->setParent(m_currentFrame);
        inner->addWidget(m_filamentFrame);
        inner->addWidget(m_emissionFrame);
        layout->addWidget(m_beamFrame);
        layout->addWidget(m_currentFrame);
        layout->addWidget(m_standby);
    }
    layout->addStretch();
}

// ---- Showing -------------------------------------------------------------------------------

void CGunControlPanel::WriteField(QLineEdit* field, const QString& text)
{
    // Emitting on an unchanged text makes the field's handler run whether or not the text differs,
    // so a write always applies the value.
    if (field->text() == text)
        Q_EMIT field->textChanged(text);
    else
        field->setText(text);
}

QWidget* CGunControlPanel::MessageOwner() const
{
    // Messages go to the application's main window when there is one, else to the host the panel
    // was built on.
    if (QWidget* main = ApplicationMainWindow())
        return main;
    return qobject_cast<QWidget*>(parent());
}

float CGunControlPanel::CurrentLimit() const { return static_cast<float>(m_control.m_dFilamentCurrentLimit); }

void CGunControlPanel::SetUp(bool startPoll)
{
    // The values are written first, so the visibility and the poll start from the setpoints now
    // held by m_control.
    ShowAllValues();
    for (QWidget* control : m_targetControls)
        control->setVisible(m_control.m_bEstimateTargetCurrent);
    if (startPoll)
        m_timer.start();
}

void CGunControlPanel::ShowAllValues()
{
    // Each write runs the field's handler, so these setpoints are also taken into the panel's
    // applied members and passed back to m_control.
    WriteField(m_voltage, platform::QFormatC("%.0f", m_control.m_dBeamVoltageSetpoint));
    WriteField(m_current, platform::QFormatC("%.3f", m_control.m_dFilamentCurrentSetpoint));
    WriteField(m_standbyCurrent, platform::QFormatC("%.3f", m_control.m_dFilamentStandbyCurrent));
    WriteField(m_wehnelt, platform::QFormatC("%.1f", m_control.m_dWehneltSetpoint));
    // The readings are cleared until the next poll fills them.
    m_emission->clear();
    m_target->clear();
    EnableControls();
}

void CGunControlPanel::ShowWehneltSetpoint()
{
    WriteField(m_wehnelt, platform::QFormatC("%.1f", m_control.m_dWehneltSetpoint));
}

void CGunControlPanel::RefreshBeamValues()
{
    // Each flag swallows exactly one handler call, the one WriteField always triggers below. This
    // keeps the voltage from being applied again, which would set the Wehnelt anew.
    m_bSkipVoltageChange = true;
    m_bSkipWehneltChange = true;
    WriteField(m_voltage, platform::QFormatC("%.0f", m_control.m_dBeamVoltageSetpoint));
    WriteField(m_wehnelt, platform::QFormatC("%.1f", m_control.m_dWehneltSetpoint));
}

void CGunControlPanel::ShowStandby(bool on)
{
    if (on) {
        // Entering standby shows the operating current in the current field, and the write applies
        // it through the field's handler.
        m_fFilamentCurrent = static_cast<float>(m_control.m_dFilamentOperatingCurrent);
        WriteField(m_current, platform::QFormatC("%.3f", m_fFilamentCurrent));
        m_standby->setChecked(true);
    }
    EnableControls(true);
}

// ---- Enabling ------------------------------------------------------------------------------

void CGunControlPanel::EnableCommandButtons()
{
    const bool fil = m_control.m_bFilamentOn;
    const bool blank = m_control.m_bBeamBlanked;
    const bool sb = m_control.m_bStandby;
    const double volts = CSystemControl::s_lastBeamVoltage.load();
    // Warm-up needs the filament off, and the filament "Setpoint" needs it on. Both are refused in
    // standby or while blanked.
    m_warmUp->setEnabled(!sb && !blank && !fil);
    m_filamentSetpoint->setEnabled(!sb && !blank && fil);
    // Example: after 2000 V has been applied the Wehnelt "Setpoint" is enabled, while at 2500 V it
    // stays disabled.
    m_wehneltSetpoint->setEnabled(volts == BEAM_2KV_VOLTS || volts == BEAM_3KV_VOLTS);
}

void CGunControlPanel::EnableControls(bool allow)
{
    // m_bAllow is remembered so that UpdateCommandButtons does not re-enable buttons while the
    // panel is greyed.
    m_bAllow = allow;
    if (!allow) {
        // Greyed, the panel shows no state: every push-like button is unchecked as well as
        // disabled.
        for (QWidget* control : m_all)
            control->setEnabled(false);
        for (QPushButton* button : m_pushLike)
            button->setChecked(false);
        return;
    }
    const bool beam = m_control.m_bBeamOn;
    const bool fil = m_control.m_bFilamentOn;
    const bool blank = m_control.m_bBeamBlanked;
    const bool sb = m_control.m_bStandby;
    const double volts = CSystemControl::s_lastBeamVoltage.load();
    const bool beamControls = !sb && !blank;

    // All frames grey in standby. m_currentFrame is null in pane form, hence the test.
    for (QGroupBox* frame : {m_beamFrame, m_filamentFrame, m_emissionFrame, m_currentFrame}) {
        if (frame)
            frame->setEnabled(!sb);
    }
    m_beamOn->setEnabled(beamControls);
    // With the beam on but blanked, both On and Off end up unchecked.
    m_beamOn->setChecked(beam && !sb && !blank);
    m_beamOff->setEnabled(beamControls);
    m_beamOff->setChecked(!beam);
    m_beam2kV->setEnabled(beamControls);
    m_beam2kV->setChecked(beam && volts == BEAM_2KV_VOLTS);
    m_voltage->setEnabled(beamControls);
    for (QWidget* control : m_voltageControls)
        control->setEnabled(beamControls);
    // Blank is usable only with beam and filament both on and standby off.
    m_blank->setEnabled(beam && fil && !sb);
    m_blank->setChecked(blank);
    m_filamentOn->setEnabled(beamControls);
    m_filamentOn->setChecked(fil && !sb && !blank);
    m_filamentOff->setEnabled(beamControls);
    m_filamentOff->setChecked(!fil);
    m_current->setEnabled(beamControls && fil);
    for (QWidget* control : m_currentControls)
        control->setEnabled(beamControls && fil);
    // Example: with a filament current of 1.2 A and a standby current of 1.5 A, the box is
    // disabled. It lies outside the frames, so it can stay usable in standby and let standby be
    // left.
    m_standby->setEnabled(beam && fil && m_fFilamentCurrent >= m_fStandbyCurrent);
    m_standbyCurrent->setEnabled(!sb);
    m_wehnelt->setEnabled(!sb);
    for (QWidget* control : m_standbyControls)
        control->setEnabled(!sb);
    for (QWidget* control : m_emissionControls)
        control->setEnabled(!sb && fil);
    EnableCommandButtons();
}

void CGunControlPanel::UpdateCommandButtons()
{
    if (m_bAllow)
        EnableCommandButtons();
}

// ---- Fields and arrows ---------------------------------------------------------------------

bool CGunControlPanel::TakeFieldValue(QLineEdit* field, float& value, float minimum, float maximum,
                                      const QString& name)
{
    // An emptied field, or one whose text starts with something else than a number, is a
    // text on its way to a number: read as 0 it would drop the beam or the filament at
    // once, so it applies nothing and the last applied value stays.
    if (!WindowStartsWithNumber(field))
        return false;
    // ValidateEditRange reads the text into value within the bounds. On false, the handler applies
    // nothing.
    return ValidateEditRange(field, value, minimum, maximum, name);
}

void CGunControlPanel::OnVoltageChange()
{
    // The flag was set by RefreshBeamValues for this one write, which only clears it.
    if (m_bSkipVoltageChange) {
        m_bSkipVoltageChange = false;
        return;
    }
    if (!TakeFieldValue(m_voltage, m_fBeamVoltage, 0.0f, BEAM_MAXIMUM_VOLTS, QStringLiteral("Beam Voltage")))
        return;
    // The Wehnelt field is rewritten after the voltage, and that write applies the Wehnelt percent
    // through OnWehneltChange.
    m_control.SetBeamVoltage(m_fBeamVoltage, true, true);
    ShowWehneltSetpoint();
    // "2 kV" and the Wehnelt "Setpoint" follow the voltage now applied.
    EnableControls();
}

void CGunControlPanel::OnFilamentCurrentChange()
{
    // The upper bound is read from m_control.m_dFilamentCurrentLimit on every change, so a new
    // limit takes effect without rebuilding.
    if (!TakeFieldValue(m_current, m_fFilamentCurrent, 0.0f, CurrentLimit(), QStringLiteral("Filament Current")))
        return;
    m_control.SetFilamentCurrent(m_fFilamentCurrent, true);
    EnableControls();
}

void CGunControlPanel::OnStandbyCurrentChange()
{
    // The standby current may not go below 0.5 A.
    if (!TakeFieldValue(m_standbyCurrent, m_fStandbyCurrent, STANDBY_MINIMUM_AMPS, CurrentLimit(),
                        QStringLiteral("Filament Standby Current")))
        return;
    m_control.SetStandbyCurrent(m_fStandbyCurrent);
    EnableControls();
}

void CGunControlPanel::OnWehneltChange()
{
    if (m_bSkipWehneltChange) {
        m_bSkipWehneltChange = false;
        return;
    }
    if (!TakeFieldValue(m_wehnelt, m_fWehneltPercent, 0.0f, WEHNELT_MAXIMUM_PERCENT,
                        QStringLiteral("Wehnelt Voltage Percent")))
        return;
    m_control.SetWehneltPercent(m_fWehneltPercent, true);
    EnableControls();
}

void CGunControlPanel::ShowAppliedIfNotNumber(QLineEdit* field, float CGunControlPanel::*applied, const char* format)
{
    // A number stays as typed. Example: after 1500 V was applied, an emptied voltage field shows
    // "1500" again when editing ends.
    if (WindowStartsWithNumber(field))
        return;
    // The value shown is the one applied already: the handler stays out, for applying it
    // again is not a no-op (a voltage applied sets the Wehnelt for it anew).
    const QSignalBlocker quiet(field);
    field->setText(platform::QFormatC(format, static_cast<double>(this->*applied)));
}

void CGunControlPanel::OnSpin(NMUPDOWN& notify, const SpinRule& rule)
{
    // The current arrows take their upper bound from the current limit rather than a fixed
    // maximum.
    const float maximum = rule.limitMaximum ? CurrentLimit() : rule.maximum;
    // A text that is not a number would read as 0; the arrow steps from what the gun runs at.
    const float from =
        WindowStartsWithNumber(rule.field) ? CDialogExt::GetControlFloat(rule.field) : this->*rule.applied;
    const float value = CDialogExt::SpinStep(notify, from, rule.step, rule.minimum, maximum);
    // Writing the value runs the field's handler, which validates and applies it.
    WriteField(rule.field, platform::QFormatC(rule.format, value));
    if (rule.enabling)
        EnableControls();
    // Only the pane saves the gun's user settings after an arrow step.
    if (rule.saveSection && m_form == Form::Pane)
        m_control.SaveGunUserSettings(false);
}

// ---- Buttons -------------------------------------------------------------------------------

void CGunControlPanel::OnBeamOn()
{
    // Clicking a checked On unchecks it, which switches the beam off.
    if (m_beamOn->isChecked())
        m_control.BeamOn(true);
    else
        m_control.BeamOff();
    EnableControls();
}

void CGunControlPanel::OnBeamOff()
{
    // Clicking a checked Off unchecks it and sends nothing. EnableControls then checks it again
    // from the beam's state.
    if (m_beamOff->isChecked())
        m_control.BeamOff();
    EnableControls();
}

void CGunControlPanel::OnBeam2kV()
{
    if (m_beam2kV->isChecked()) {
        // The write runs OnVoltageChange, which applies 2000 V and the Wehnelt for it. The beam is
        // then switched on only if it was off.
        WriteField(m_voltage, QStringLiteral("2000"));
        if (!m_control.m_bBeamOn) {
            m_control.BeamOn(true);
            ShowWehneltSetpoint();
        }
    }
    EnableControls();
}

void CGunControlPanel::OnBlank()
{
    // The box's new check state is passed straight to the controller.
    m_control.BlankBeam(m_blank->isChecked());
    EnableControls();
}

void CGunControlPanel::OnFilamentOn()
{
    // While m_bWarmUpOffer is set, the first checked click in pane form only asks about a warm-up
    // and does not switch the filament on directly.
    if (m_form == Form::Pane && m_bWarmUpOffer && m_filamentOn->isChecked()) {
        // The first switching on of a program run only asks; No leaves the filament off.
        m_bWarmUpOffer = false;
        AskWarmUp();
        // EnableControls takes the On check from m_control, so after a No the button is shown
        // unchecked again.
        EnableControls();
        return;
    }
    if (m_filamentOn->isChecked()) {
        m_control.FilamentOn();
    } else {
        m_control.FilamentOff();
        // Writing 0.000 runs OnFilamentCurrentChange, which applies 0 A.
        WriteField(m_current, QStringLiteral("0.000"));
    }
    EnableControls();
}

void CGunControlPanel::OnFilamentOff()
{
    if (m_filamentOff->isChecked()) {
        m_control.FilamentOff();
        WriteField(m_current, QStringLiteral("0.000"));
    }
    EnableControls();
}

void CGunControlPanel::AskWarmUp()
{
    const int answer = platform::CaptionMessageBox(MessageOwner(), IDS_WARMUP_QUESTION, platform::ApplicationTitle(),
                                                   platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer == platform::IDYES)
        OnWarmUp();
}

void CGunControlPanel::OnWarmUp()
{
    // Only a warm-up that reports success shows the operating current, and that write applies it
    // through the field's handler.
    if (m_control.WarmUpFilament())
        WriteField(m_current, platform::QFormatC("%.3f", m_control.m_dFilamentOperatingCurrent));
    EnableControls();
}

void CGunControlPanel::OnStandby()
{
    m_control.SetStandby(m_standby->isChecked());
    EnableControls();
}

void CGunControlPanel::OnFilamentSetpoint()
{
    // MB_DEFBUTTON2 makes No the default, so Enter does not change the operating current.
    const QString text =
        platform::QFormatC("Current filament operating current is %.3f.\nChange filament operating current to %.3f?",
                           m_control.m_dFilamentOperatingCurrent, static_cast<double>(m_fFilamentCurrent));
    if (platform::AppMessageBox(MessageOwner(), text,
                                platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) ==
        platform::IDYES) {
        const double amps = m_fFilamentCurrent;
        m_control.SetFilamentOperatingCurrent(amps);
        // The controller takes only a current above 0 and below the limit; say so rather
        // than leave the Yes without effect.
        if (m_control.m_dFilamentOperatingCurrent != amps)
            platform::AppMessageBoxFormat(MessageOwner(), IDS_OPERATING_CURRENT_RANGE,
                                          platform::QFormatC("%.3f", m_control.m_dFilamentCurrentLimit), QString(),
                                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    EnableControls();
}

void CGunControlPanel::OnWehneltSetpoint()
{
    // The store is picked by the last applied beam voltage. At any other voltage nothing is asked,
    // and EnableCommandButtons keeps the button disabled there.
    const double volts = CSystemControl::s_lastBeamVoltage.load();
    double* setpoint = nullptr;
    const char* format = nullptr;
    if (volts == BEAM_2KV_VOLTS) {
        setpoint = &m_control.m_dWehneltVoltage2kV;
        format = "Current 2kV Wehenelt setpoint is %.1f.\nChange 2kV Wehnelt to %.1f?";
    } else if (volts == BEAM_3KV_VOLTS) {
        setpoint = &m_control.m_dWehneltVoltage3kV;
        format = "Current 3kV Wehenelt setpoint is %.1f.\nChange 3kV Wehnelt to %.1f?";
    }
    if (setpoint) {
        // The question shows the stored setpoint and the present Wehnelt value. Yes stores the
        // present value.
        const QString text = platform::QFormatC(format, *setpoint, m_control.m_dPresentWehnelt);
        if (platform::AppMessageBox(MessageOwner(), text,
                                    platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) ==
            platform::IDYES)
            *setpoint = m_control.m_dPresentWehnelt;
    }
    EnableControls();
}

// ---- Poll ----------------------------------------------------------------------------------

bool CGunControlPanel::ReportOpen() const { return g_reportOpen[m_form == Form::Pane ? 1 : 0]; }

// The flag is indexed 1 for the pane and 0 for the window, and shared by every panel of the same
// form.
void CGunControlPanel::SetReportOpen(bool open) { g_reportOpen[m_form == Form::Pane ? 1 : 0] = open; }

void CGunControlPanel::OnTimer()
{
    // The report's message box runs a nested loop; its ticks do nothing.
    if (ReportOpen())
        return;
    // With the filament off or in standby there is nothing to read, so the readings are cleared.
    if (!m_control.m_bFilamentOn || m_control.m_bStandby) {
        m_emission->clear();
        m_target->clear();
        return;
    }
    bool overLimit = false;
    // The reading also reports, through overLimit, whether it was over the limit.
    const double emission = m_control.ReadEmissionCurrent(overLimit, CSystemControl::EMISSION_READ_GUN_PANEL);
    m_emission->setText(platform::QFormatC("%.3f", emission));
    if (m_control.m_bEstimateTargetCurrent) {
        m_fTargetCurrent = static_cast<float>(m_control.EstimateTargetCurrent(emission));
        // The estimated target current is shown without decimals.
        m_target->setText(platform::QFormatC("%.0f", static_cast<double>(m_fTargetCurrent)));
    }
    if (overLimit) {
        // The controller has switched filament and beam off already.
        SetReportOpen(true);
        m_bAllow = true;
        // The values are re-read from m_control, which now reflects the filament and beam switched
        // off.
        ShowAllValues();
        platform::AppMessageBox(MessageOwner(), IDS_EMISSION_OVER_LIMIT, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        // The flag is cleared only after the message box closes, so the ticks that run meanwhile
        // inside the box's loop return at once.
        SetReportOpen(false);
    }
}
