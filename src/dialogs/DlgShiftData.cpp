// The data shift dialog: its layout, the shift kept in step between edit and scroll bar,
// and the checks on OK.
#include "dialogs/DlgShiftData.h"

#include "acquisition/CurveArray.h"
#include "dialogs/DialogButtons.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The scroll bar's span in steps: half the range over the step, held to +-1e8; 0 when
// that is no number, as with a step of 0 eV from a settings file or a document.
float ScrollSpan(float lower, float upper, float step)
{
    // The count is half the span in steps, so one position stands for one step of the half-span
    // shift range: 100 to 500 eV at 0.5 eV per step gives 200 * 0.5 / ... = 400 positions, and
    // upper below lower gives a negative count.
    const float positions = (upper - lower) * 0.5f / step;
    return std::isfinite(positions) ? std::clamp(positions, -1.0e8f, 1.0e8f) : 0.0f;
}

} // namespace

// The limits are a quarter of the span either way, so the whole range is half the span: 100 to 500
// eV gives -100 to +100 eV, which matches the scroll span's half span in steps.
CDlgShiftData::CDlgShiftData(int callerFlag, float lower, float upper, float step, QWidget* parent)
    : CDialogExt(IDD, parent), m_fMinShift((lower - upper) * 0.25f), m_fMaxShift((upper - lower) * 0.25f),
      m_nCallerFlag(callerFlag), m_fLower(lower), m_fUpper(upper), m_fStep(step),
      m_fScrollPositions(ScrollSpan(lower, upper, step))
{
    setObjectName(QStringLiteral("IDD_225"));
    setWindowTitle(QStringLiteral("Shift Data"));

    auto* shiftBox = new QGroupBox(QStringLiteral("&Shift"), this);
    auto* shiftLayout = new QVBoxLayout(shiftBox);
    m_edit = new QLineEdit(shiftBox);
    m_edit->setObjectName(QStringLiteral("IDC_1000"));
    m_units = new QLabel(m_strUnits, shiftBox);
    m_units->setObjectName(QStringLiteral("IDC_1816"));
    m_scroll = new QScrollBar(Qt::Horizontal, shiftBox);
    m_scroll->setObjectName(QStringLiteral("IDC_1257"));
    m_description = new QLabel(QStringLiteral("Data at x eV will shift to x eV"), shiftBox);
    m_description->setObjectName(QStringLiteral("IDC_1258"));
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_edit);
    editRow->addWidget(m_units);
    editRow->addStretch();
    shiftLayout->addLayout(editRow);
    shiftLayout->addWidget(m_scroll);
    shiftLayout->addWidget(m_description);

    auto* selectBox = new QGroupBox(QStringLiteral("Select data"), this);
    selectBox->setObjectName(QStringLiteral("IDC_1189"));
    auto* selectLayout = new QVBoxLayout(selectBox);
    m_transformed = new QRadioButton(QStringLiteral("&Transformed Data"), selectBox);
    m_transformed->setObjectName(QStringLiteral("IDC_1255"));
    m_raw = new QRadioButton(QStringLiteral("&Raw Data"), selectBox);
    m_raw->setObjectName(QStringLiteral("IDC_1256"));
    selectLayout->addWidget(m_transformed);
    selectLayout->addWidget(m_raw);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(shiftBox);
    layout->addWidget(selectBox);
    AddOkCancelHelpButtons(*this, *layout);

    // textChanged also fires on setText from code, which is why the places that write the edit
    // block its signals; actionTriggered fires only for user actions on the bar.
    connect(m_edit, &QLineEdit::textChanged, this, &CDlgShiftData::OnShiftTyped);
    connect(m_scroll, &QScrollBar::actionTriggered, this, &CDlgShiftData::OnScrollAction);
}

CDlgShiftData::~CDlgShiftData() = default;

// Shifts are counted from the middle of the bar: with 400 positions the added half is 200, so
// negative shifts fall below the middle and positive ones above it.
int CDlgShiftData::ScrollPositionOf(float shift) const
{
    return static_cast<int>(static_cast<float>(StepsOf(shift, m_fStep)) + m_fScrollPositions * 0.5f);
}

void CDlgShiftData::showEvent(QShowEvent* event)
{
    m_units->setText(m_strUnits);
    (m_bTransformed ? m_transformed : m_raw)->setChecked(true);
    {
        // Without the blocker, setText would run OnShiftTyped, which clamps m_fShift and sets the
        // bar before its range is set below.
        const QSignalBlocker quiet(m_edit);
        m_edit->setText(platform::QFormatC("%g", double(m_fShift)));
    }
    ShowDescription();
    // The range is set before the value so the value is not clamped to the bar's old range; the
    // cast truncates, and 0 positions leave a single position.
    m_scroll->setRange(0, static_cast<int>(m_fScrollPositions));
    m_scroll->setValue(ScrollPositionOf(m_fShift));
    CDialogExt::showEvent(event);
}

void CDlgShiftData::ShowDescription()
{
    // A positive shift is described from the lower limit and a negative one from the upper, so the
    // target stays in the data: lower 100 and shift 5 reads 100 to 105 eV, upper 500 and shift -5
    // reads 500 to 495 eV.
    const float energy = m_fShift >= 0.0f ? m_fLower : m_fUpper;
    m_description->setText(platform::QFormatC("Data at %g %s will shift to %g %s.", double(energy),
                                              m_strUnits.toLatin1().constData(), double(energy + m_fShift),
                                              m_strUnits.toLatin1().constData()));
}

void CDlgShiftData::OnShiftTyped()
{
    // The shift follows the typed number within its limits; the text stays as typed.
    m_fShift = std::clamp(GetWindowFloat(m_edit), m_fMinShift, m_fMaxShift);
    // setValue emits valueChanged but not actionTriggered, so this does not run OnScrollAction
    // back.
    m_scroll->setValue(ScrollPositionOf(m_fShift));
    ShowDescription();
}

void CDlgShiftData::OnScrollAction(int action)
{
    // Arrows move one step from the current shift and page clicks five steps.
    float shift = m_fShift;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: shift -= m_fStep; break;
    case QAbstractSlider::SliderSingleStepAdd: shift += m_fStep; break;
    case QAbstractSlider::SliderPageStepSub: shift -= 5.0f * m_fStep; break;
    case QAbstractSlider::SliderPageStepAdd: shift += 5.0f * m_fStep; break;
    case QAbstractSlider::SliderMove:
        // A drag inverts ScrollPositionOf: position 250 of 400 at 0.5 eV per step gives (250 -
        // 200) * 0.5 = 25 eV.
        shift = (static_cast<float>(m_scroll->sliderPosition()) - m_fScrollPositions * 0.5f) * m_fStep;
        break;
    case QAbstractSlider::SliderToMinimum: shift = m_fMinShift; break;
    case QAbstractSlider::SliderToMaximum: shift = m_fMaxShift; break;
    // Any other action changes nothing.
    default: return;
    }
    // Arrow and page steps can pass the limits, so the result is clamped to the quarter span.
    m_fShift = std::clamp(shift, m_fMinShift, m_fMaxShift);
    // The slider takes this position once the action is done.
    m_scroll->setSliderPosition(ScrollPositionOf(m_fShift));
    {
        // Blocked so the new text does not run OnShiftTyped, which would set the bar a second
        // time.
        const QSignalBlocker quiet(m_edit);
        m_edit->setText(platform::QFormatC("%g", double(m_fShift)));
    }
    ShowDescription();
}

void CDlgShiftData::accept()
{
    // When the edit's value is refused the dialog stays open and nothing else is taken.
    if (!ValidateEditRange(m_edit, m_fShift, m_fMinShift, m_fMaxShift, QStringLiteral("Shift")))
        return;
    // The transformed data is chosen unless Raw Data is checked.
    m_bTransformed = !m_raw->isChecked();
    // Moving the raw data needs a confirmation; Cancel in the message box returns without closing,
    // so the user can choose again.
    if (!m_bTransformed &&
        platform::CaptionMessageBox(ApplicationMainWindow(), IDS_SHIFT_RAW_DATA_WARNING, platform::ApplicationTitle(),
                                    platform::MB_OKCANCEL) == platform::IDCANCEL)
        return;
    CDialogExt::accept();
}

int CDlgShiftData::ChooseShift(int callerFlag, float lower, float upper, float step, float& shift, bool& transformed)
{
    CDlgShiftData dialog(callerFlag, lower, upper, step, ApplicationMainWindow());
    // The members are set before exec so showEvent fills the controls from them.
    dialog.m_fShift = shift;
    dialog.m_bTransformed = transformed;
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // The caller's shift and choice change only when the dialog was accepted.
    shift = dialog.m_fShift;
    transformed = dialog.m_bTransformed;
    return platform::IDOK;
}
