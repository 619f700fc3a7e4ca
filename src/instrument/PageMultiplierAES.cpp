// The AES multiplier page: its layout, the Auto EMS enabling, the range checks of its
// fields and the acquisition of the gain curve.
#include "instrument/PageMultiplierAES.h"

#include "instrument/PropertySheet.h"

#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each row is described by its object name, a label with its mnemonic, a unit (an empty string
// means no unit label), the name used in the range message, and the accepted range.
struct FieldLayout {
    const char* id;
    const char16_t* label;
    const char16_t* unit;
    const char16_t* name;
    float minimum, maximum;
};

// All four set-points are percentages from 0 to 100.
const FieldLayout kSetpointFields[] = {
    {"IDC_1004", u"&Align.:", u"", u"VF Setpoint Align", 0, 100},
    {"IDC_1010", u"S&urveys:", u"", u"VF Setpoint Survey", 0, 100},
    {"IDC_1015", u"&Profiles:", u"", u"VF Setpoint Profile", 0, 100},
    {"IDC_1407", u"&Multiplexes:", u"", u"VF Setpoint Multiplex", 0, 100},
};

// The order must match gainCurveValues in the constructor. Indexes 0 and 2 are also kept as the
// starting-voltage and voltage-per-step edits for the extra checks before a run.
const FieldLayout kGainCurveFields[] = {
    {"IDC_1105", u"&Starting V:", u"", u"Starting Voltage", 0, 3000},
    {"IDC_1201", u"Ma&x V:", u"", u"Maximum Voltage", 0, 2500},
    {"IDC_1209", u"&V/Step:", u"", u"Voltage/Step", 0, 100},
    {"IDC_1402", u"&Time/Step:", u"mS.", u"Time/Step", 10, 500},
    {"IDC_1917", u"Analy&zer:", u"eV", u"Analyzer Energy", 0, 3000},
};

const FieldLayout kDefaultVoltageField = {"IDC_1916", u"Default Volta&ge", u"V", u"Default Voltage", 0, 3000};

} // namespace

CPageMultiplierAES::CPageMultiplierAES(CSystemControl& control, QWidget* parent)
    : CPageMultiplier(parent), m_control(control)
{
    setObjectName(QStringLiteral("IDD_178"));
    setWindowTitle(QStringLiteral("AES"));

    m_autoEms = new QCheckBox(QStringLiteral("Auto &EMS"), this);
    m_autoEms->setObjectName(QStringLiteral("IDC_1307"));
    // clicked fires only on user action, not on setChecked. That is why OnInitDialog calls
    // OnAutoEms itself after setting the box.
    connect(m_autoEms, &QCheckBox::clicked, this, &CPageMultiplierAES::OnAutoEms);

    // A field's row; inside a frame its label, field and unit follow Auto EMS.
    auto addField = [this](QGridLayout* grid, int row, const FieldLayout& f, float* value, bool autoEms) {
        // A grid without a parent widget, such as the default-voltage grid, makes the page the
        // owner of the row's widgets.
        QWidget* owner = grid->parentWidget() ? grid->parentWidget() : this;
        auto* label = new QLabel(QString::fromUtf16(f.label), owner);
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(QLatin1String(f.id));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        QLabel* unit = nullptr;
        // The unit is only added when present, so the enabling loop below skips its null entry.
        if (*f.unit) {
            unit = new QLabel(QString::fromUtf16(f.unit), owner);
            grid->addWidget(unit, row, 2);
        }
        if (autoEms) {
            for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(unit)})
                if (w)
                    m_autoEmsControls.push_back(w);
        }
        // Fields are recorded in creation order: set-points, then gain-curve settings, then
        // default voltage. This is the order in which ValidateFields checks them.
        m_fields.push_back({edit, value, f.minimum, f.maximum, QString::fromUtf16(f.name)});
        return edit;
    };

    auto* setpoints = new QGroupBox(QStringLiteral("Setpoints (%)"), this);
    setpoints->setObjectName(QStringLiteral("IDC_SETPOINTS_FRAME"));
    auto* setpointGrid = new QGridLayout(setpoints);
    float* setpointValues[] = {&m_fSetpointAlign, &m_fSetpointSurvey, &m_fSetpointProfile, &m_fSetpointMultiplex};
    for (int i = 0; i < 4; ++i)
        addField(setpointGrid, i, kSetpointFields[i], setpointValues[i], true);

    auto* gainCurve = new QGroupBox(QStringLiteral("Gain Curve Settings"), this);
    gainCurve->setObjectName(QStringLiteral("IDC_GAIN_CURVE_FRAME"));
    auto* gainCurveGrid = new QGridLayout(gainCurve);
    float* gainCurveValues[] = {&m_fStartingVoltage, &m_fMaximumVoltage, &m_fVoltagePerStep, &m_fTimePerStep,
                                &m_fAnalyzerEnergy};
    for (int i = 0; i < 5; ++i) {
        QLineEdit* edit = addField(gainCurveGrid, i, kGainCurveFields[i], gainCurveValues[i], true);
        if (i == 0)
            m_startingVoltage = edit;
        else if (i == 2)
            m_voltagePerStep = edit;
    }
    // The frames are listed too. Disabling a frame also disables the widgets inside it.
    m_autoEmsControls.push_back(setpoints);
    m_autoEmsControls.push_back(gainCurve);

    auto* defaultGrid = new QGridLayout;
    // The default voltage is left out of the Auto EMS list, so it stays editable whatever the box
    // shows.
    m_defaultVoltage = addField(defaultGrid, 0, kDefaultVoltageField, &m_fDefaultVoltage, false);
    SetDefaultVoltageEdit(m_defaultVoltage);

    auto* left = new QVBoxLayout;
    left->addWidget(m_autoEms);
    left->addWidget(setpoints);
    left->addWidget(gainCurve);
    left->addLayout(defaultGrid);
    left->addWidget(m_acquire);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    // The plot frame takes a stretch of 1, so it gets the spare width and the field column keeps
    // its natural size.
    layout->addWidget(m_frame, 1);

    connect(m_acquire, &QPushButton::clicked, this, &CPageMultiplierAES::AcquireGainCurve);
}

CPageMultiplierAES::~CPageMultiplierAES() = default;

void CPageMultiplierAES::OnInitDialog()
{
    m_autoEms->setChecked(m_bAutoEms);
    OnAutoEms();
    // Values are shown rounded to whole numbers; for example, 1850.6 appears as "1851".
    for (const Field& f : m_fields)
        f.edit->setText(platform::QFormatC("%.0f", double(*f.value)));
}

void CPageMultiplierAES::OnAutoEms()
{
    m_bAutoEms = m_autoEms->isChecked();
    // The list holds each widget once per row, plus the two frames.
    for (QWidget* w : m_autoEmsControls)
        w->setEnabled(m_bAutoEms);
}

bool CPageMultiplierAES::ValidateFields()
{
    // The loop stops at the first refused field. Fields after it keep their previous member
    // values.
    for (const Field& f : m_fields)
        if (!ValidateEditRange(f.edit, *f.value, f.minimum, f.maximum, f.name))
            return false;
    return true;
}

void CPageMultiplierAES::AcquireGainCurve()
{
    if (!ValidateFields())
        return;
    // A step below 1 V would never reach the maximum, and a start at or above it would
    // measure nothing.
    if (!ValidateEditRange(m_startingVoltage, m_fStartingVoltage, 0.0f, m_fMaximumVoltage - 1.0f,
                           QStringLiteral("Starting Voltage")) ||
        !ValidateEditRange(m_voltagePerStep, m_fVoltagePerStep, 1.0f, 100.0f, QStringLiteral("Voltage/Step")))
        return;
    // Declining the question leaves everything as it was, including any previous curve and its
    // plot. The range checks above need the stored maximum: with a maximum of 2500, the start must
    // be at most 2499.
    if (platform::AppMessageBox(this, IDS_BEAM_CURRENT_QUESTION, platform::MB_YESNO | platform::MB_ICONEXCLAMATION) !=
        platform::IDYES)
        return;

    // The sheet is hidden while the run blocks the thread, its modal run going on; the
    // progress window is the sheet's own, so it takes input.
    QWidget* sheet = window();
    // A page that is not in a CPropertySheet skips the hiding and showing but still runs.
    auto* propertySheet = qobject_cast<CPropertySheet*>(sheet);
    if (propertySheet)
        propertySheet->HideDuringRun();
    // Starting a new curve destroys the previous one and hides it from the plot for the whole run.
    CGainCurve& curve = NewGainCurve();
    const bool acquired = m_control.RunGainCurve(m_fStartingVoltage, m_fMaximumVoltage, m_fVoltagePerStep,
                                                 m_fTimePerStep, m_fAnalyzerEnergy, curve, sheet);
    if (propertySheet)
        propertySheet->ShowAfterRun();

    if (acquired) {
        // On success, the knee found in the new curve replaces the default voltage, both in the
        // member and in its field.
        m_fDefaultVoltage = static_cast<float>(
            CSystemControl::FindGainCurveKnee(m_fStartingVoltage, m_fMaximumVoltage, m_fVoltagePerStep, curve));
        m_defaultVoltage->setText(platform::QFormatC("%.0f", double(m_fDefaultVoltage)));
        if (auto* ok = sheet->findChild<QPushButton*>(QStringLiteral("IDOK")))
            ok->setDown(false);
        // Focus and selection land on the new default, so typing a value replaces it at once.
        m_defaultVoltage->setFocus();
        m_defaultVoltage->selectAll();
    }
    // This is called after the knee has been taken. On failure the curve is dropped and the
    // default voltage is left as it was before the run.
    EndGainCurve(acquired);
}
