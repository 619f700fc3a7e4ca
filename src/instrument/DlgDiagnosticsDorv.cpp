// The diagnostics window's layout and its raw writes and reads of the board.
#include "instrument/DlgDiagnosticsDorv.h"

#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/UpDownControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Channel n's controls are named from these bases plus n, so channel 3's field is "IDC_1010", its
// up-down "IDC_1726" and its line button "IDC_1715". Over eight channels the ranges run 1007–1014,
// 1712–1719 and 1723–1730. They stay clear of each other and of the other named controls (1699,
// 1710, 1720, 1722).
constexpr int IDC_VOLTAGE_FIRST = 1007;
constexpr int IDC_SPIN_FIRST = 1723;
constexpr int IDC_LINE_FIRST = 1712;
// The same 0..5 V limits bound both the arrows' stepping in OnVoltageSpin and the check in
// OnVoltageChanged, so a stepped value is never refused by the check.
constexpr float VOLTAGE_STEP = 0.01f;
constexpr float VOLTAGE_MINIMUM = 0.0f;
constexpr float VOLTAGE_MAXIMUM = 5.0f;

// Indexed by channel number, which is also the analog output number written. Sizing the array by
// CHANNELS makes the compiler reject a ninth initialiser.
const char16_t* const kChannelLabels[CDlgDiagnosticsDorv::CHANNELS] = {
    u"0 - Filament Current", u"1 - Beam Voltage", u"2 - Emission Voltage", u"3 - O.C. Voltage",
    u"4 - Multiplier Voltage", u"5:", u"6:", u"7:",
};

// Indexed by line number, which is the bit index OnLineClicked passes to WriteDigitalBit, so the
// label order must follow the board's bit order.
const char16_t* const kLineLabels[CDlgDiagnosticsDorv::CHANNELS] = {
    u"0 - Filament LED", u"1 - Beam LED", u"2 - Ion Gun Remote", u"3 - Linear Motion ",
    u"4  -O.C. Discharge", u"5 - Beam Enable", u"6 - O.C. Enable", u"7 - Multiplier Enable",
};

// Object name of a control from its id, e.g. Id(1699) gives "IDC_1699", so each control can be
// found by name.
QString Id(int id) { return QStringLiteral("IDC_%1").arg(id); }

// Two decimals, matching the 0.01 V step: 1.5f becomes "1.50". The initial "0.00" written through
// this also drives the first write of each output.
QString FormatVolts(float volts) { return platform::QFormatC("%0.2f", static_cast<double>(volts)); }

} // namespace

CDlgDiagnosticsDorv::CDlgDiagnosticsDorv(CSystemControl& control, QWidget* parent)
    : CDialogExt(IDD, parent), m_control(control)
{
    setObjectName(QStringLiteral("IDD_293"));
    setWindowTitle(QStringLiteral("Diagnostics (Dorvik)"));
    setModal(false);
    // With the window modeless, closing it deletes it, which runs the destructor and so tells the
    // controller the window is gone.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* statusGroup = new QGroupBox(QStringLiteral("USB Controller Board Status"), this);
    // A maximum vertical policy keeps the status box at its natural height, leaving the extra
    // height to the DAC group below it.
    statusGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* statusLayout = new QVBoxLayout(statusGroup);
    m_status = new QLabel(statusGroup);
    m_status->setObjectName(Id(1699));
    m_status->setAlignment(Qt::AlignCenter);
    statusLayout->addWidget(m_status);

    auto* dacGroup = new QGroupBox(QStringLiteral("DAC (Control) Voltages"), this);
    auto* dacGrid = new QGridLayout(dacGroup);
    // Each lambda captures n by value, so every control reports its own channel. The field is
    // read-only, so its text changes only through the arrows or code.
    for (int n = 0; n < CHANNELS; ++n) {
        auto* edit = new QLineEdit(dacGroup);
        edit->setObjectName(Id(IDC_VOLTAGE_FIRST + n));
        edit->setReadOnly(true);
        edit->setMaximumWidth(70);
        auto* spin = new platform::CUpDownControl(dacGroup);
        spin->setObjectName(Id(IDC_SPIN_FIRST + n));
        auto* label = new QLabel(QString::fromUtf16(kChannelLabels[n]), dacGroup);
        label->setBuddy(edit);
        dacGrid->addWidget(label, n, 0);
        dacGrid->addWidget(edit, n, 1);
        dacGrid->addWidget(spin, n, 2);
        dacGrid->addWidget(new QLabel(QStringLiteral("V"), dacGroup), n, 3);
        // textChanged also fires on setText from code, so both the arrows' new text and the
        // constructor's "0.00" reach the board through OnVoltageChanged.
        connect(edit, &QLineEdit::textChanged, this, [this, n] { OnVoltageChanged(n); });
        spin->SetHandler([this, n](NMUPDOWN& notify) { OnVoltageSpin(n, notify); });
        m_voltages[static_cast<size_t>(n)] = edit;
    }

    auto* lineGroup = new QGroupBox(QStringLiteral("TTLs (Enables)"), this);
    auto* lineLayout = new QVBoxLayout(lineGroup);
    for (int n = 0; n < CHANNELS; ++n) {
        auto* button = new QPushButton(QString::fromUtf16(kLineLabels[n]), lineGroup);
        button->setObjectName(Id(IDC_LINE_FIRST + n));
        // The checked state is the bit value written. With autoDefault off, Enter does not press a
        // line button and flip a hardware line.
        button->setCheckable(true);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, n] { OnLineClicked(n); });
        lineLayout->addWidget(button);
        m_lines[static_cast<size_t>(n)] = button;
    }

    auto* inputGroup = new QGroupBox(QStringLiteral("A/D Inputs"), this);
    auto* inputGrid = new QGridLayout(inputGroup);
    m_emission = new QLabel(QStringLiteral("-------------"), inputGroup);
    m_emission->setObjectName(Id(1710));
    m_data = new QLabel(QStringLiteral("-------------"), inputGroup);
    m_data->setObjectName(Id(1720));
    inputGrid->addWidget(new QLabel(QStringLiteral("1 - Emission"), inputGroup), 0, 0);
    inputGrid->addWidget(m_emission, 0, 1);
    inputGrid->addWidget(new QLabel(QStringLiteral("V"), inputGroup), 0, 2);
    inputGrid->addWidget(new QLabel(QStringLiteral("2 - Data"), inputGroup), 1, 0);
    inputGrid->addWidget(m_data, 1, 1);
    inputGrid->addWidget(new QLabel(QStringLiteral("V"), inputGroup), 1, 2);
    m_enabled = new QCheckBox(QStringLiteral("Enabled"), inputGroup);
    m_enabled->setObjectName(Id(1722));
    // clicked fires only on user clicks, not on setChecked, so the constructor's setChecked below
    // does not run OnReadingClicked; m_bReading already holds that value.
    connect(m_enabled, &QCheckBox::clicked, this, [this] { OnReadingClicked(); });
    inputGrid->addWidget(m_enabled, 2, 0, 1, 3);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("IDCANCEL"));
    close->setAutoDefault(false);
    // Closing leads to deletion through WA_DeleteOnClose, set above.
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* left = new QVBoxLayout;
    left->addWidget(statusGroup);
    left->addWidget(dacGroup);
    auto* right = new QVBoxLayout;
    right->addWidget(lineGroup);
    right->addWidget(inputGroup);
    // The stretch pushes the Close button to the bottom right, whatever the heights of the two
    // groups.
    right->addStretch();
    right->addWidget(close, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    // Initialisation: every output to 0 V through its field's change handler.
    for (QLineEdit* edit : m_voltages)
        edit->setText(FormatVolts(0.0f));
    m_enabled->setChecked(m_bReading);
    // Board presence is read once here; the timer does not refresh the status.
    m_status->setText(m_control.IsBoardPresent() ? QStringLiteral("- initialized -")
                                                 : QStringLiteral("- not found -"));
    // Parented to the window, so the timer is destroyed with it and no tick reaches a deleted
    // window.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timer1"));
    m_timer->setInterval(TIMER_INTERVAL_MS);
    connect(m_timer, &QTimer::timeout, this, &CDlgDiagnosticsDorv::OnTimer);
    // The first reading comes one interval (1 s) after opening; until then the input labels show
    // the constructor's dashes.
    m_timer->start();
    show();
}

CDlgDiagnosticsDorv::~CDlgDiagnosticsDorv()
{
    m_control.OnDiagnosticsClosed(this);
}

void CDlgDiagnosticsDorv::OnVoltageChanged(int channel)
{
    QLineEdit* edit = m_voltages[static_cast<size_t>(channel)];
    float volts = 0.0f;
    const QString name = QStringLiteral("DAC %1 Voltage").arg(channel);
    // Nothing is written when ValidateEditRange refuses the text for the 0..5 V range. The channel
    // number is the output number, so field 4 writes output 4.
    if (!ValidateEditRange(edit, volts, VOLTAGE_MINIMUM, VOLTAGE_MAXIMUM, name))
        return;
    const unsigned output = static_cast<unsigned>(channel);
    m_control.WriteDac(output, volts);
    // Only the output equal to DAC_BEAM also reports the value to the controller as a raw beam
    // write.
    if (output == CSystemControl::DAC_BEAM)
        m_control.OnRawBeamWrite(volts);
}

void CDlgDiagnosticsDorv::OnVoltageSpin(int channel, NMUPDOWN& notify)
{
    QLineEdit* edit = m_voltages[static_cast<size_t>(channel)];
    // Steps from the field's current value. The new text then runs OnVoltageChanged, which does
    // the board write, so this handler never writes the board itself.
    const float value = SpinStep(notify, GetControlFloat(edit), VOLTAGE_STEP, VOLTAGE_MINIMUM, VOLTAGE_MAXIMUM);
    edit->setText(FormatVolts(value));
    notify.result = 0;
}

void CDlgDiagnosticsDorv::OnLineClicked(int line)
{
    // The button index is the bit number; a pressed (checked) button writes true.
    m_control.WriteDigitalBit(static_cast<unsigned>(line), m_lines[static_cast<size_t>(line)]->isChecked());
}

void CDlgDiagnosticsDorv::OnReadingClicked()
{
    // Only the flag changes here; the labels change at the next tick, up to one second later.
    m_bReading = m_enabled->isChecked();
}

void CDlgDiagnosticsDorv::OnTimer()
{
    // While reading is off, each tick puts dashes in place of the values and reads no input.
    if (!m_bReading) {
        m_emission->setText(QStringLiteral("---------"));
        m_data->setText(QStringLiteral("---------"));
        return;
    }
    double emission = 0.0;
    double data = 0.0;
    // Input 0 is shown as emission and input 1 as data; within each pass the two reads alternate.
    for (int i = 0; i < READS_PER_INPUT; ++i) {
        double volts = 0.0;
        m_control.ReadAnalogInput(0, volts);
        emission += volts;
        m_control.ReadAnalogInput(1, volts);
        data += volts;
    }
    // Mean of the ten reads to three decimals, e.g. a sum of 12.3 V shows as "1.230".
    m_emission->setText(platform::QFormatC("%.3f", emission / READS_PER_INPUT));
    m_data->setText(platform::QFormatC("%.3f", data / READS_PER_INPUT));
}
