// The conditioning window.
#include "instrument/DlgConditionAll.h"

#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "instrument/TimedProcedure.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives a control the object name "IDC_<id>", so 1820 becomes "IDC_1820"; the numeric ids passed
// below decide these names.
QString IdName(unsigned id) { return QStringLiteral("IDC_%1").arg(id); }

// The values that Defaults writes into the fields.
constexpr double DEFAULT_DEGAS_MINUTES = 60;
constexpr double DEFAULT_EXTENDED_MINUTES = 120;
constexpr double DEFAULT_BEAM_START = 1000;
constexpr double DEFAULT_BEAM_END = 3000;
constexpr double DEFAULT_BEAM_MINUTES = 60;
constexpr double DEFAULT_MULTIPLIER_START = 0;
// This default ending voltage falls inside the end field's range 500 .. gain-curve maximum only
// when that maximum is at least 1200. Otherwise the next Start refuses it with the range message,
// unless that range is empty and the multiplier step is not chosen.
constexpr double DEFAULT_MULTIPLIER_END = 1200;
constexpr double DEFAULT_MULTIPLIER_MINUTES = 20;
constexpr double DEFAULT_MAX_COUNTS = 60;
constexpr double DEFAULT_ANALYZER = 1030;

} // namespace

// The procedure gets two callbacks into this window: OnChanged after each change it reports and
// OnCompleted when it finishes. Both act on this window's controls.
CDlgConditionAll::CDlgConditionAll(CSystemControl& control, QWidget* parent)
    : CDialogExt(IDD, parent)
    , m_control(control)
    , m_procedure(
          control, [this] { OnChanged(); }, [this] { OnCompleted(); })
{
    // For IDD 305 the name is "IDD_305".
    setObjectName(QStringLiteral("IDD_%1").arg(IDD));
    setWindowTitle(QStringLiteral("Conditioning"));

    // The window works on its own copies of the controller's choices and values. The check boxes
    // and fields edit these copies, and Start hands them to the procedure.
    const CSystemControl& c = control;
    m_choices.degas = c.m_bConditionAllDegasFilament;
    m_choices.beam = c.m_bConditionAllConditionBeam;
    m_choices.multiplier = c.m_bConditionAllConditionMultiplier;
    m_choices.extended = c.m_bFilamentExtendedConditioning;
    m_choices.beamFilamentOn = c.m_bBeamConditioningFilamentCurrentOn;
    m_choices.dynamicMode = c.m_bMultiplierConditioningDynamicMode;
    m_choices.standbyOnComplete = c.m_bConditionAllStandbyOnComplete;
    m_choices.closeOnComplete = c.m_bConditionAllCloseOnComplete;
    m_values.degasStartCurrent = c.m_dFilamentDegasStartCurrent;
    m_values.degasEndCurrent = c.m_dFilamentDegasCurrent;
    m_values.degasMinutes = c.m_dFilamentDegasTimeMins;
    m_values.beamStartVoltage = c.m_dBeamConditioningStartVoltage;
    m_values.beamEndVoltage = c.m_dBeamConditioningEndVoltage;
    m_values.beamMinutes = c.m_dBeamConditioningTimeMins;
    m_values.multiplierStartVoltage = c.m_dMultiplierConditioningStartVoltage;
    m_values.multiplierEndVoltage = c.m_dMultiplierConditioningEndVoltage;
    m_values.multiplierMinutes = c.m_dMultiplierConditioningTimeMins;
    m_values.extendedMinutes = c.m_dFilamentExtendedConditioningTime;
    m_values.maxCountsPercent = c.m_dMultiplierConditioningDynamicMaxCountsPercent;
    m_values.analyzerVoltage = c.m_dMultiplierConditioningDynamicAnalyzerVoltage;
    // The upper bound of the multiplier's ending voltage. Below 500 it leaves that field's range
    // empty, and ValidateFields then passes the field over when the multiplier step is not
    // planned.
    const double multiplierMaximum = c.m_dGainCurveMaximumVoltage;

    using V = ConditioningValues;
    using C = ConditioningChoices;

    // Filament degas.
    m_degasFrame = MakeFrame(1796);
    // MakeFrame installed a QGridLayout on the frame, so this cast matches what layout() returns.
    auto* degasGrid = static_cast<QGridLayout*>(m_degasFrame->layout());
    m_degasCheck = MakeCheck(m_degasFrame, 1820, QStringLiteral("Filament Degas"), &C::degas);
    // The check box spans all four columns (label, field, up-down, unit), so it reads as the
    // frame's title.
    degasGrid->addWidget(m_degasCheck, 0, 0, 1, 4);
    QLabel* startLabel = MakeLabel(m_degasFrame, 0, QStringLiteral("Starting:"));
    // The two current fields are read-only and have no up-down and no Field entry. Only ShowValues
    // and Defaults write them, and they are not among the fields ValidateFields checks.
    m_degasStart = MakeEdit(m_degasFrame, 1785, true);
    QLabel* startUnit = MakeLabel(m_degasFrame, 0, QStringLiteral("A"));
    QLabel* endLabel = MakeLabel(m_degasFrame, 0, QStringLiteral("Ending:"));
    m_degasEnd = MakeEdit(m_degasFrame, 1789, true);
    QLabel* endUnit = MakeLabel(m_degasFrame, 0, QStringLiteral("A"));
    degasGrid->addWidget(startLabel, 1, 0);
    degasGrid->addWidget(m_degasStart, 1, 1);
    degasGrid->addWidget(startUnit, 1, 3);
    degasGrid->addWidget(endLabel, 2, 0);
    degasGrid->addWidget(m_degasEnd, 2, 1);
    degasGrid->addWidget(endUnit, 2, 3);
    // Kept together so UpdateControls can enable or disable the current rows as one group with the
    // degas choice.
    m_degasCurrentControls = {startLabel, m_degasStart, startUnit, endLabel, m_degasEnd, endUnit};
    // Label and unit ids of 0 leave those labels unnamed. The time steps by 1 within 5 .. 720
    // minutes.
    m_degasTime = AddField(m_degasFrame, degasGrid, 3, QStringLiteral("Time:"), 0, 1793, 1794,
                           QStringLiteral("mins."), 0, &V::degasMinutes, 1, 5, 720);

    // Beam conditioning.
    m_beamFrame = MakeFrame(1771);
    auto* beamGrid = static_cast<QGridLayout*>(m_beamFrame->layout());
    m_beamCheck = MakeCheck(m_beamFrame, 1821, QStringLiteral("Beam Conditioning"), &C::beam);
    beamGrid->addWidget(m_beamCheck, 0, 0, 1, 4);
    // The start range 0 .. 2000 and end range 1000 .. 3000 overlap. Each field is checked on its
    // own, so a start above the end is not refused here.
    m_beamStart = AddField(m_beamFrame, beamGrid, 1, QStringLiteral("Starting:"), 0, 1778, 1781, QStringLiteral("V"),
                           0, &V::beamStartVoltage, 10, 0, 2000);
    m_beamEnd = AddField(m_beamFrame, beamGrid, 2, QStringLiteral("Ending:"), 0, 1779, 1782, QStringLiteral("V"), 0,
                         &V::beamEndVoltage, 10, 1000, 3000);
    m_beamTime = AddField(m_beamFrame, beamGrid, 3, QStringLiteral("Time:"), 0, 1780, 1783, QStringLiteral("mins."),
                          0, &V::beamMinutes, 1, 5, 720);
    m_filamentOnCheck = MakeCheck(m_beamFrame, 1301, QStringLiteral("Filament On"), &C::beamFilamentOn);
    // Stays empty unless UpdateControls finds degas, beam and Filament On all chosen; then it
    // shows the degas ending current.
    m_filamentOnCurrent = MakeLabel(m_beamFrame, 1816, QString());
    beamGrid->addWidget(m_filamentOnCheck, 4, 0, 1, 2);
    beamGrid->addWidget(m_filamentOnCurrent, 4, 2, 1, 2);

    // Multiplier conditioning.
    m_multiplierFrame = MakeFrame(1809);
    auto* multiplierGrid = static_cast<QGridLayout*>(m_multiplierFrame->layout());
    m_multiplierCheck = MakeCheck(m_multiplierFrame, 1304, QStringLiteral("Multiplier Conditioning"), &C::multiplier);
    multiplierGrid->addWidget(m_multiplierCheck, 0, 0, 1, 4);
    m_multiplierStart = AddField(m_multiplierFrame, multiplierGrid, 1, QStringLiteral("Starting:"), 0, 1798, 1799,
                                 QStringLiteral("V"), 0, &V::multiplierStartVoltage, 10, 0, 500);
    m_multiplierEnd = AddField(m_multiplierFrame, multiplierGrid, 2, QStringLiteral("Ending:"), 0, 1802, 1803,
                               QStringLiteral("V"), 0, &V::multiplierEndVoltage, 10, 500, multiplierMaximum);
    m_multiplierTime = AddField(m_multiplierFrame, multiplierGrid, 3, QStringLiteral("Time:"), 0, 1806, 1807,
                                QStringLiteral("mins."), 0, &V::multiplierMinutes, 1, 10, 720);
    m_dynamicCheck = MakeCheck(m_multiplierFrame, 1302, QStringLiteral("Dynamic Mode"), &C::dynamicMode);
    multiplierGrid->addWidget(m_dynamicCheck, 4, 0, 1, 4);
    // Unlike the rows above, these labels get ids (1822, 1825), so they carry object names.
    m_maxCounts = AddField(m_multiplierFrame, multiplierGrid, 5, QStringLiteral("Max. Counts.:"), 1822, 1823, 1824,
                           QStringLiteral("%"), 1825, &V::maxCountsPercent, 1, 20, 100);
    m_analyzer = AddField(m_multiplierFrame, multiplierGrid, 6, QStringLiteral("Analyzer:"), 1827, 1828, 1829,
                          QStringLiteral("V"), 1830, &V::analyzerVoltage, 1, 0, 3000);

    // Extended conditioning.
    auto* extendedRow = new QWidget(this);
    // A plain widget rather than a frame. Zero margins keep its grid columns in line with the
    // frames' rows.
    auto* extendedGrid = new QGridLayout(extendedRow);
    extendedGrid->setContentsMargins(0, 0, 0, 0);
    m_extendedCheck = MakeCheck(extendedRow, 1303, QStringLiteral("Extended Conditioning"), &C::extended);
    extendedGrid->addWidget(m_extendedCheck, 0, 0, 1, 4);
    m_extendedTime = AddField(extendedRow, extendedGrid, 1, QStringLiteral("Time.:"), 1832, 1833, 1834,
                              QStringLiteral("mins."), 1835, &V::extendedMinutes, 1, 5, 300);

    // Status.
    auto* status = new QWidget(this);
    auto* statusGrid = new QGridLayout(status);
    statusGrid->setContentsMargins(0, 0, 0, 0);
    m_statusTitle = MakeLabel(status, 1309, QStringLiteral("Status..."));
    statusGrid->addWidget(m_statusTitle, 0, 0, 1, 3);
    m_firstLabel = MakeLabel(status, 1831, QStringLiteral("Status:"));
    m_firstValue = MakeEdit(status, 1008, true);
    m_firstUnit = MakeLabel(status, 1770, QStringLiteral("units"));
    m_secondLabel = MakeLabel(status, 1836, QStringLiteral("Status:"));
    m_secondValue = MakeEdit(status, 1010, true);
    m_secondUnit = MakeLabel(status, 1786, QStringLiteral("units"));
    statusGrid->addWidget(m_firstLabel, 1, 0);
    statusGrid->addWidget(m_firstValue, 1, 1);
    statusGrid->addWidget(m_firstUnit, 1, 2);
    statusGrid->addWidget(m_secondLabel, 2, 0);
    statusGrid->addWidget(m_secondValue, 2, 1);
    statusGrid->addWidget(m_secondUnit, 2, 2);
    // Builds one status row: an unnamed label, a read-only time field and a bar from 0 to 100 with
    // no text. It captures the grid and widget by reference and is used only inside this
    // constructor.
    const auto timeRow = [&](int row, const QString& label, unsigned editId, unsigned barId, QLineEdit*& edit,
                             QProgressBar*& bar) {
        statusGrid->addWidget(MakeLabel(status, 0, label), row, 0);
        edit = MakeEdit(status, editId, true);
        statusGrid->addWidget(edit, row, 1);
        bar = new QProgressBar(status);
        bar->setObjectName(IdName(barId));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        statusGrid->addWidget(bar, row, 2);
    };
    timeRow(3, QStringLiteral("Time Remaning:"), 1007, 1810, m_stepTime, m_stepBar);
    timeRow(4, QStringLiteral("Total Time Remaning:"), 1009, 1813, m_planTime, m_planBar);

    // These two check boxes sit directly on the dialog, outside every frame, so disabling a frame
    // while running does not disable them.
    m_standbyCheck = MakeCheck(this, 1305, QStringLiteral("Standby on Complete"), &C::standbyOnComplete);
    m_closeCheck = MakeCheck(this, 1306, QStringLiteral("Close on Complete"), &C::closeOnComplete);
    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_start->setObjectName(IdName(1241));
    m_defaults = new QPushButton(QStringLiteral("Defaults"), this);
    m_defaults->setObjectName(IdName(1242));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("IDCANCEL"));
    // With no auto-default button, Enter in a field presses none of Start, Defaults or Close.
    m_start->setAutoDefault(false);
    m_defaults->setAutoDefault(false);
    m_close->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    // Close goes through the overridden reject, so it asks the same stop question as Esc and the
    // close box.
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });

    auto* steps = new QVBoxLayout;
    steps->addWidget(m_degasFrame);
    steps->addWidget(m_beamFrame);
    auto* right = new QVBoxLayout;
    right->addWidget(m_multiplierFrame);
    right->addWidget(extendedRow);
    auto* top = new QHBoxLayout;
    top->addLayout(steps);
    top->addLayout(right);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_standbyCheck);
    checks->addWidget(m_closeCheck);
    checks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_defaults);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(status);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // The timer only starts in OnInitDialog, so the procedure gets no ticks before the window is
    // shown.
    m_timer.setInterval(PROCEDURE_TICK_MS);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });

    // The lock lasts for the object's whole life and is released only in the destructor, even if
    // the window is never shown.
    CSystemControl::LockGunPane(true);
}

CDlgConditionAll::~CDlgConditionAll() { CSystemControl::LockGunPane(false); }

// The grid layout is created with the frame as its parent, which installs it on the frame; callers
// fetch it back through layout().
QGroupBox* CDlgConditionAll::MakeFrame(unsigned id)
{
    // The frame has no title of its own: its check box on the top row reads as one.
    auto* frame = new QGroupBox(this);
    frame->setObjectName(IdName(id));
    new QGridLayout(frame);
    return frame;
}

// Records the box with its member so OnInitDialog can set the initial state. The clicked signal
// fires only for the user's clicks, not for setChecked, so code that calls setChecked must set
// m_choices itself, as OnDefaults does.
QCheckBox* CDlgConditionAll::MakeCheck(QWidget* parent, unsigned id, const QString& text,
                                       bool ConditioningChoices::*choice)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(IdName(id));
    m_checks.emplace_back(box, choice);
    connect(box, &QCheckBox::clicked, this, [this, box, choice] {
        m_choices.*choice = box->isChecked();
        UpdateControls();
    });
    return box;
}

QLineEdit* CDlgConditionAll::MakeEdit(QWidget* parent, unsigned id, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(IdName(id));
    edit->setReadOnly(readOnly);
    return edit;
}

// Id 0 means no object name, so several labels can share it.
QLabel* CDlgConditionAll::MakeLabel(QWidget* parent, unsigned id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    if (id != 0)
        label->setObjectName(IdName(id));
    return label;
}

// Each Field lives on the heap and is owned by m_fields. Its address therefore stays fixed as the
// vector grows, which keeps the returned pointer and the one the up-down handler captures usable
// for the window's life.
CDlgConditionAll::Field* CDlgConditionAll::AddField(QWidget* parent, QGridLayout* grid, int row, const QString& label,
                                                    unsigned labelId, unsigned editId, unsigned upDownId,
                                                    const QString& unit, unsigned unitId,
                                                    double ConditioningValues::*value, double step, double minimum,
                                                    double maximum)
{
    auto field = std::make_unique<Field>();
    field->edit = MakeEdit(parent, editId, false);
    field->upDown = new platform::CUpDownControl(parent);
    field->upDown->setObjectName(IdName(upDownId));
    field->value = value;
    field->step = step;
    field->minimum = minimum;
    field->maximum = maximum;
    QLabel* labelWidget = MakeLabel(parent, labelId, label);
    QLabel* unitWidget = MakeLabel(parent, unitId, unit);
    field->labels = {labelWidget, unitWidget};
    grid->addWidget(labelWidget, row, 0);
    grid->addWidget(field->edit, row, 1);
    grid->addWidget(field->upDown, row, 2);
    grid->addWidget(unitWidget, row, 3);
    Field* raw = field.get();
    field->upDown->SetHandler([this, raw](NMUPDOWN& notify) { OnSpin(notify, *raw); });
    m_fields.push_back(std::move(field));
    return raw;
}

// Every exec re-runs the initialisation. A second showing therefore starts from the window's
// current choices and values, not from the controller's.
int CDlgConditionAll::exec()
{
    OnInitDialog();
    return CDialogExt::exec();
}

// setChecked emits no clicked signal here, so the loop shows the choices without writing them back
// or re-running UpdateControls for each box.
void CDlgConditionAll::OnInitDialog()
{
    for (auto& [box, choice] : m_checks)
        box->setChecked(m_choices.*choice);
    ShowValues();
    UpdateControls();
    m_timer.start();
}

// Currents get three decimals and every Field none. A stored 60.4 minutes therefore shows "60",
// and Start, which reads the text, stores 60.
void CDlgConditionAll::ShowValues()
{
    m_degasStart->setText(platform::QFormatC("%.3f", m_values.degasStartCurrent));
    m_degasEnd->setText(platform::QFormatC("%.3f", m_values.degasEndCurrent));
    for (const auto& field : m_fields)
        field->edit->setText(platform::QFormatC("%.0f", m_values.*field->value));
}

// The step starts from the number the field shows, not the stored one, so a typed but not yet
// validated number is the base. The result is stored in m_values at once and shown without
// decimals.
void CDlgConditionAll::OnSpin(NMUPDOWN& notify, Field& field)
{
    const double value =
        SpinStep(notify, static_cast<double>(GetControlFloat(field.edit)), field.step, field.minimum, field.maximum);
    m_values.*field.value = value;
    field.edit->setText(platform::QFormatC("%.0f", value));
}

// Each tick lets the procedure advance; it reports back through OnChanged and OnCompleted.
void CDlgConditionAll::OnTimer()
{
    m_procedure.Tick();
}

bool CDlgConditionAll::ValidateFields(const ConditioningPlan& plan)
{
    // Every field, whether its step is to run or not, so that what the operator typed (or
    // Defaults wrote) is kept for the next time; the first invalid one ends Start with its
    // message. Only a field whose range is empty (the multiplier's ending voltage with a
    // gain-curve maximum below 500 V) is passed over while its step is not to run: no
    // value could pass it, and a step left out should not stop the others.
    struct Check {
        bool planned;
        Field* field;
        const char* name;
    };
    // The order of this table decides which message comes first. Degas time is checked before
    // extended time, and beam before multiplier.
    const Check checks[] = {
        {plan.degas, m_degasTime, "Filament Degas Time"},
        {plan.extended, m_extendedTime, "Filament Extended Conditioning Time"},
        {plan.beam, m_beamStart, "Condition Beam Start Voltage"},
        {plan.beam, m_beamEnd, "Condition Beam End Voltage"},
        {plan.beam, m_beamTime, "Condition Beam Time"},
        {plan.multiplier, m_multiplierStart, "Condition Multiplier Start Voltage"},
        {plan.multiplier, m_multiplierEnd, "Condition Multiplier End Voltage"},
        {plan.multiplier, m_multiplierTime, "Condition Multiplier Time"},
        {plan.dynamic, m_maxCounts, "Condition Multiplier Dynamic Mode Max Counts Percent"},
        {plan.dynamic, m_analyzer, "Condition Multiplier Dynamic Mode Analyzer Voltage"},
    };
    for (const Check& check : checks) {
        Field& field = *check.field;
        if (!check.planned && field.minimum > field.maximum)
            continue;
        // Each accepted value is stored through the field's member as the loop goes. On a failure,
        // the fields before it keep their new values in m_values and the rest keep their old ones.
        if (!ValidateEditRange(field.edit, m_values.*field.value, field.minimum, field.maximum,
                               QString::fromLatin1(check.name)))
            return false;
    }
    return true;
}

// The question and caption come from the string table; a true answer means stop.
bool CDlgConditionAll::AskStop()
{
    return ConfirmProcedureStop(this, platform::LoadStringResource(IDS_STOP_QUESTION),
                                platform::LoadStringResource(IDS_STOP_CAPTION));
}

void CDlgConditionAll::OnStart()
{
    // A running procedure is only ever asked to stop.
    if (m_procedure.IsRunning()) {
        // IsRunning is asked again after the answer, so Stop is called only on a procedure still
        // running when the answer comes.
        if (AskStop() && m_procedure.IsRunning())
            m_procedure.Stop();
        return;
    }
    const ConditioningPlan plan = ConditioningPlan::From(m_choices);
    if (!ValidateFields(plan))
        return;
    // A multiplier step without extended conditioning needs a confirmation: the note, the caution
    // as well in dynamic mode, then the question. Any answer but Yes cancels the start, although
    // ValidateFields has already stored the field values.
    if (m_choices.multiplier && !m_choices.extended) {
        QString note = platform::LoadStringResource(IDS_NOTE);
        if (m_choices.dynamicMode)
            note += platform::LoadStringResource(IDS_CAUTION);
        note += platform::LoadStringResource(IDS_CONTINUE);
        if (platform::AppMessageBox(this, note, platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES)
            return;
    }
    // The procedure gets the window's copies as they stand after validation.
    m_procedure.Start(m_choices, m_values);
}

// Only the four step choices are reset. Filament On, Dynamic Mode, Standby and Close on Complete
// keep their states, and the boxes are set by hand because setChecked does not run MakeCheck's
// handler.
void CDlgConditionAll::OnDefaults()
{
    m_choices.degas = true;
    m_choices.beam = true;
    m_choices.multiplier = false;
    m_choices.extended = false;
    m_degasCheck->setChecked(true);
    m_beamCheck->setChecked(true);
    m_multiplierCheck->setChecked(false);
    m_extendedCheck->setChecked(false);
    // The numbers take effect at the next Start (or up-down step).
    m_degasStart->setText(QStringLiteral("0.000"));
    // The ending current comes from the controller's stored degas current, not from a constant,
    // while the start is always zero.
    m_degasEnd->setText(platform::QFormatC("%.3f", m_control.m_dFilamentDegasCurrent));
    const std::pair<Field*, double> defaults[] = {
        {m_degasTime, DEFAULT_DEGAS_MINUTES},         {m_extendedTime, DEFAULT_EXTENDED_MINUTES},
        {m_beamStart, DEFAULT_BEAM_START},            {m_beamEnd, DEFAULT_BEAM_END},
        {m_beamTime, DEFAULT_BEAM_MINUTES},           {m_multiplierStart, DEFAULT_MULTIPLIER_START},
        {m_multiplierEnd, DEFAULT_MULTIPLIER_END},    {m_multiplierTime, DEFAULT_MULTIPLIER_MINUTES},
        {m_maxCounts, DEFAULT_MAX_COUNTS},            {m_analyzer, DEFAULT_ANALYZER},
    };
    for (const auto& [field, value] : defaults)
        field->edit->setText(platform::QFormatC("%.0f", value));
    UpdateControls();
}

// While running, a No answer keeps the window open with the procedure going. Only after Stop does
// the window close, and the timer stops first so no tick reaches a closing window.
void CDlgConditionAll::reject()
{
    if (m_procedure.IsRunning()) {
        if (!AskStop() || !m_procedure.IsRunning())
            return;
        m_procedure.Stop();
    }
    m_timer.stop();
    CDialogExt::reject();
}

// Start doubles as Stop: its text follows the running state on every reported change.
void CDlgConditionAll::OnChanged()
{
    m_start->setText(m_procedure.IsRunning() ? QStringLiteral("Stop") : QStringLiteral("Start"));
    UpdateControls();
    UpdateStatus();
    // The blocking waits of the steps do not let the window paint: show it now.
    if (isVisible())
        repaint();
}

// Closes through the base reject, skipping the stop question, which has nothing to ask once the
// procedure is complete. Without Close on Complete the window stays open showing the final status.
void CDlgConditionAll::OnCompleted()
{
    if (m_choices.closeOnComplete) {
        m_timer.stop();
        CDialogExt::reject();
    }
}

// Sets every control's enabled state from the choices and the running state; it is called after
// each click, Defaults and each change the procedure reports. Multiplier and extended exclude each
// other. The multiplier box is enabled only while extended and standby are off, and the extended
// and standby boxes only while multiplier is off.
void CDlgConditionAll::UpdateControls()
{
    const ConditioningChoices& c = m_choices;
    const bool idle = !m_procedure.IsRunning();
    const auto enableField = [](Field* field, bool enable) {
        field->edit->setEnabled(enable);
        field->upDown->setEnabled(enable);
        for (QWidget* label : field->labels)
            label->setEnabled(enable);
    };
    // This does not depend on idle, so the button stays usable as Stop while running. Extended
    // alone cannot enable it; one of degas, beam or multiplier must be chosen.
    m_start->setEnabled(c.degas || c.beam || c.multiplier);
    // Disabling a frame also disables every control inside it, including the multiplier and
    // dynamic check boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{m_degasCheck, m_degasFrame, m_beamCheck, m_beamFrame,
                                                      m_multiplierFrame, m_defaults})
        w->setEnabled(idle);
    for (QWidget* w : m_degasCurrentControls)
        w->setEnabled(idle && c.degas);
    enableField(m_degasTime, idle && c.degas);
    for (Field* f : {m_beamStart, m_beamEnd, m_beamTime})
        enableField(f, idle && c.beam);
    const bool filamentOn = idle && c.degas && c.beam;
    m_filamentOnCheck->setEnabled(filamentOn);
    // With a degas ending current of 1.85, the label reads "1.850 A".
    m_filamentOnCurrent->setText(filamentOn && c.beamFilamentOn ? platform::QFormatC("%.3f A", m_values.degasEndCurrent)
                                                                : QString());
    m_multiplierCheck->setEnabled(idle && !c.extended && !c.standbyOnComplete);
    for (Field* f : {m_multiplierStart, m_multiplierEnd, m_multiplierTime})
        enableField(f, idle && c.multiplier);
    // Dynamic mode needs all of multiplier, beam, degas and Filament On. Its two fields also need
    // dynamic mode chosen.
    const bool dynamic = idle && c.multiplier && c.beam && c.degas && c.beamFilamentOn;
    m_dynamicCheck->setEnabled(dynamic);
    enableField(m_maxCounts, dynamic && c.dynamicMode);
    enableField(m_analyzer, dynamic && c.dynamicMode);
    // Standby on Complete shares the extended check's rule, so it can only be chosen while the
    // multiplier step is off.
    const bool extended = idle && c.degas && c.beam && c.beamFilamentOn && !c.multiplier;
    m_extendedCheck->setEnabled(extended);
    m_standbyCheck->setEnabled(extended);
    enableField(m_extendedTime, extended && c.extended);
    // Close on Complete and Close stay usable even while the procedure runs.
    m_closeCheck->setEnabled(true);
    m_close->setEnabled(true);
}

// Every row is cleared first, so a value left from an earlier state, such as the counts row, does
// not remain.
void CDlgConditionAll::UpdateStatus()
{
    const ConditioningStatus& s = m_procedure.Status();
    for (QLabel* label : {m_statusTitle, m_firstLabel, m_firstUnit, m_secondLabel, m_secondUnit})
        label->clear();
    for (QLineEdit* edit : {m_firstValue, m_secondValue, m_stepTime, m_planTime})
        edit->clear();
    const auto first = [&](const QString& label, const QString& value, const QString& unit) {
        m_firstLabel->setText(label);
        m_firstValue->setText(value);
        m_firstUnit->setText(unit);
    };
    const auto second = [&](const QString& label, const QString& value, const QString& unit) {
        m_secondLabel->setText(label);
        m_secondValue->setText(value);
        m_secondUnit->setText(unit);
    };
    switch (s.state) {
    case CONDITION_STATE_COMPLETE:
        m_statusTitle->setText(QStringLiteral("Conditioning Complete"));
        break;
    case CONDITION_STATE_CANCELLED:
        m_statusTitle->setText(QStringLiteral("Conditioning Cancelled"));
        break;
    case CONDITION_STATE_DEGAS:
        m_statusTitle->setText(QStringLiteral("Degassing Filament"));
        first(QStringLiteral("Filament Current:"), platform::QFormatC("%.3f", s.value), QStringLiteral("A"));
        break;
    case CONDITION_STATE_BEAM:
        m_statusTitle->setText(QStringLiteral("Conditioning Beam"));
        first(QStringLiteral("Beam Voltage:"), platform::QFormatC("%.0f", s.value), QStringLiteral("V"));
        break;
    case CONDITION_STATE_MULTIPLIER:
        m_statusTitle->setText(QStringLiteral("Conditioning Multiplier"));
        first(QStringLiteral("Multiplier Voltage:"), platform::QFormatC("%.0f", s.value), QStringLiteral("V"));
        // The counts row appears only when the running plan is in dynamic mode; "%0.0f" prints
        // with no decimals, as "%.0f" does.
        if (m_procedure.Plan().dynamic)
            second(QStringLiteral("Multiplier Counts"), platform::QFormatC("%0.0f", s.secondValue),
                   QStringLiteral("Counts"));
        break;
    case CONDITION_STATE_EXTENDED:
        m_statusTitle->setText(QStringLiteral("Extended Conditioning"));
        first(QStringLiteral("Filament Current:"), platform::QFormatC("%.3f", s.value), QStringLiteral("A"));
        second(QStringLiteral("Beam Voltage:"), platform::QFormatC("%.0f", s.secondValue), QStringLiteral("V"));
        break;
    default:
        break;
    }
    // Remaining times are shown only in running states. For 125 seconds left in the step the field
    // reads "2m 5s.", while the bars are set in every state.
    if (CConditioningProcedure::IsRunningState(s.state)) {
        m_stepTime->setText(platform::QFormatC("%dm %ds.", s.stepSecondsLeft / 60, s.stepSecondsLeft % 60));
        m_planTime->setText(platform::QFormatC("%d mins.", s.totalMinutesLeft));
    }
    m_stepBar->setValue(s.StepBar());
    m_planBar->setValue(s.PlanBar());
}
