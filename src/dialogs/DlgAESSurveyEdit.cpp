// The survey edit dialog's layout, the limits enabled by the shift, and the checks on OK.
#include "dialogs/DlgAESSurveyEdit.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/EnergyEditRows.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The top of both limits' ranges.
constexpr float HIGHEST_ENERGY = 2400.0f; // eV

} // namespace

CDlgAESSurveyEdit::CDlgAESSurveyEdit(float lower, float upper, QWidget* parent)
    : CDialogExt(IDD, parent), m_fLowerLimit(lower), m_fUpperLimit(upper)
{
    setObjectName(QStringLiteral("IDD_197"));
    setWindowTitle(QStringLiteral("Edit Survey"));
    auto* grid = new QGridLayout;
    const EnergyEditRows rows = AddEnergyEditRows(*this, *grid);
    m_lower = rows.lower;
    m_upper = rows.upper;
    m_shift = rows.shift;
    m_limitControls = rows.limitControls;
    // Two decimals, e.g. a limit of 100.456 shows as "100.46".
    m_strLowerShown = platform::QFormatC("%.2f", double(lower));
    m_strUpperShown = platform::QFormatC("%.2f", double(upper));
    m_lower->setText(m_strLowerShown);
    m_upper->setText(m_strUpperShown);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddOkCancelHelpButtons(*this, *layout);
    // textChanged also fires for text the program sets, so the limits' enabling follows every
    // change to the shift field.
    connect(m_shift, &QLineEdit::textChanged, this, &CDlgAESSurveyEdit::OnShiftChanged);
}

CDlgAESSurveyEdit::~CDlgAESSurveyEdit() = default;

void CDlgAESSurveyEdit::OnShiftChanged()
{
    m_fShift = GetWindowFloat(m_shift);
    // The limits can be edited only while the shift reads exactly 0, e.g. "0.5" disables them.
    for (QWidget* control : m_limitControls)
        control->setEnabled(m_fShift == 0.0f);
}

void CDlgAESSurveyEdit::accept()
{
    if (m_fShift == 0.0f) {
        // Local copies keep the stored limits unchanged when either check fails and the dialog
        // stays open.
        float lower = m_fLowerLimit;
        float upper = m_fUpperLimit;
        // The upper limit may not lie below the lower one: a reversed crop would leave
        // a curve of negative length.
        if (!ValidateEditRange(m_lower, lower, 0.0f, HIGHEST_ENERGY, QStringLiteral("Lower Limit"), m_strLowerShown) ||
            !ValidateEditRange(m_upper, upper, lower, HIGHEST_ENERGY, QStringLiteral("Upper Limit"), m_strUpperShown))
            return;
        m_fLowerLimit = lower;
        m_fUpperLimit = upper;
    }
    // With a shift other than 0 the limits are not read, so they keep the constructor's values.
    CDialogExt::accept();
}

int CDlgAESSurveyEdit::EditSurvey(float& lower, float& upper, float& shift)
{
    // The dialog lives on the stack and is modal under the main window.
    CDlgAESSurveyEdit dialog(lower, upper, ApplicationMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // The arguments are written only after OK; on cancel the caller's values stay untouched.
    lower = dialog.m_fLowerLimit;
    upper = dialog.m_fUpperLimit;
    shift = dialog.m_fShift;
    return platform::IDOK;
}
