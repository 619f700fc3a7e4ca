// The survey edit dialog's layout, the limits enabled by the shift, and the checks on OK.
#include "dialogs/DlgAESSurveyEdit.h"

#include "dialogs/DialogButtons.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <tuple>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr float HIGHEST_ENERGY = 2400.0f; // eV

} // namespace

CDlgAESSurveyEdit::CDlgAESSurveyEdit(float lower, float upper, QWidget* parent)
    : CDialogExt(IDD, parent), m_fLowerLimit(lower), m_fUpperLimit(upper)
{
    setObjectName(QStringLiteral("IDD_197"));
    setWindowTitle(QStringLiteral("Edit Survey"));
    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const char* label, int editId, int labelId, int unitId, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QStringLiteral("IDC_%1").arg(editId));
        auto* caption = new QLabel(QLatin1String(label), this);
        caption->setObjectName(QStringLiteral("IDC_%1").arg(labelId));
        caption->setBuddy(edit);
        auto* unit = new QLabel(QStringLiteral("eV"), this);
        unit->setObjectName(QStringLiteral("IDC_%1").arg(unitId));
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
        ++row;
        return std::make_tuple(edit, caption, unit);
    };
    auto [lowerEdit, lowerLabel, lowerUnit] =
        addRow("&Lower Limit:", 1001, 1812, 1816, platform::QFormatC("%.2f", double(lower)));
    auto [upperEdit, upperLabel, upperUnit] =
        addRow("&Upper Limit:", 1008, 1813, 1817, platform::QFormatC("%.2f", double(upper)));
    auto shiftRow = addRow("&Shift Survey:", 1009, 1814, 1818, QString());
    m_lower = lowerEdit;
    m_upper = upperEdit;
    m_shift = std::get<0>(shiftRow);
    m_limitControls = {lowerEdit, lowerLabel, lowerUnit, upperEdit, upperLabel, upperUnit};
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddOkCancelHelpButtons(*this, *layout);
    connect(m_shift, &QLineEdit::textChanged, this, &CDlgAESSurveyEdit::OnShiftChanged);
}

CDlgAESSurveyEdit::~CDlgAESSurveyEdit() = default;

void CDlgAESSurveyEdit::OnShiftChanged()
{
    m_fShift = GetWindowFloat(m_shift);
    for (QWidget* control : m_limitControls)
        control->setEnabled(m_fShift == 0.0f);
}

void CDlgAESSurveyEdit::accept()
{
    if (m_fShift == 0.0f) {
        float lower = m_fLowerLimit;
        float upper = m_fUpperLimit;
        // The upper limit may not lie below the lower one: a reversed crop would leave
        // a curve of negative length.
        if (!ValidateEditRange(m_lower, lower, 0.0f, HIGHEST_ENERGY, QStringLiteral("Lower Limit")) ||
            !ValidateEditRange(m_upper, upper, lower, HIGHEST_ENERGY, QStringLiteral("Upper Limit")))
            return;
        m_fLowerLimit = lower;
        m_fUpperLimit = upper;
    }
    CDialogExt::accept();
}

int CDlgAESSurveyEdit::EditSurvey(float& lower, float& upper, float& shift)
{
    CDlgAESSurveyEdit dialog(lower, upper, ApplicationMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    lower = dialog.m_fLowerLimit;
    upper = dialog.m_fUpperLimit;
    shift = dialog.m_fShift;
    return platform::IDOK;
}
