// The element record dialog: its layout, the edits limited to what a record holds, and
// the name check on OK.
#include "dialogs/DlgAESElementEdit.h"

#include "acquisition/ElementTable.h"
#include "dialogs/DialogButtons.h"
#include "platform/Prompts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgAESElementEdit::CDlgAESElementEdit(QWidget* parent) : CDialogExt(IDD, parent)
{
    setObjectName(QStringLiteral("IDD_184"));
    setWindowTitle(QStringLiteral("Add/Edit AES Element Record"));

    auto* form = new QFormLayout;
    // Each edit takes no more than its field of the record holds, so nothing typed is cut
    // off unseen when the table is written.
    const auto addEdit = [&](const char* label, const char* name, int width) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(width);
        form->addRow(QString::fromLatin1(label), edit);
        return edit;
    };
    // The name and the comment have widths of their own; the seven numeric texts share
    // NUMBER_WIDTH.
    m_name = addEdit("&Name:", "IDC_1507", ElementRecord::NAME_WIDTH);
    m_comment = addEdit("&Comment:", "IDC_1503", ElementRecord::COMMENT_WIDTH);
    m_peak = addEdit("&Peak:", "IDC_1406", ElementRecord::NUMBER_WIDTH);
    m_diffPeak = addEdit("&Diff. Peak:", "IDC_1511", ElementRecord::NUMBER_WIDTH);
    m_evPerStep = addEdit("&EV/Step:", "IDC_1911", ElementRecord::NUMBER_WIDTH);
    m_sweeps = addEdit("S&weeps:", "IDC_1108", ElementRecord::NUMBER_WIDTH);
    m_lower = addEdit("&Lower Limit:", "IDC_1401", ElementRecord::NUMBER_WIDTH);
    m_upper = addEdit("&Upper Limit:", "IDC_1305", ElementRecord::NUMBER_WIDTH);
    m_sensitivity = addEdit("Sensitivity Factor:", "IDC_1514", ElementRecord::NUMBER_WIDTH);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddOkCancelHelpButtons(*this, *layout);
}

CDlgAESElementEdit::~CDlgAESElementEdit() = default;

// The edits are filled on the first show only, so a later show keeps what the user typed; callers
// must set the m_str members and m_bEditExisting before exec.
void CDlgAESElementEdit::showEvent(QShowEvent* event)
{
    if (!m_bFilled) {
        m_bFilled = true;
        m_name->setText(m_strName);
        m_comment->setText(m_strComment);
        m_peak->setText(m_strPeak);
        m_diffPeak->setText(m_strDiffPeak);
        m_evPerStep->setText(m_strEVPerStep);
        m_sweeps->setText(m_strSweeps);
        m_lower->setText(m_strLowerLimit);
        m_upper->setText(m_strUpperLimit);
        m_sensitivity->setText(m_strSensitivity);
        // For an existing record the name is read-only, since the record is found by it, and the
        // comment takes the focus; a new record starts at the name.
        m_name->setReadOnly(m_bEditExisting);
        (m_bEditExisting ? m_comment : m_name)->setFocus(Qt::OtherFocusReason);
    }
    CDialogExt::showEvent(event);
}

void CDlgAESElementEdit::accept()
{
    // Only an empty name is refused, a name of spaces passes; no text is taken then, so the
    // members still hold the caller's values.
    if (m_name->text().isEmpty()) {
        platform::AppMessageBox(this, IDS_ELEMENT_NAME_MISSING, platform::MB_OK | platform::MB_ICONINFORMATION);
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The texts are copied only on OK, so after Cancel the members hold what the caller set.
    m_strName = m_name->text();
    m_strComment = m_comment->text();
    m_strPeak = m_peak->text();
    m_strDiffPeak = m_diffPeak->text();
    m_strEVPerStep = m_evPerStep->text();
    m_strSweeps = m_sweeps->text();
    m_strLowerLimit = m_lower->text();
    m_strUpperLimit = m_upper->text();
    m_strSensitivity = m_sensitivity->text();
    CDialogExt::accept();
}

// The sensitivity comes from the record's sens3; the record's fields are read in an order other
// than the edits'.
void CDlgAESElementEdit::SetTexts(const ElementRecord& record)
{
    m_strName = record.name;
    m_strComment = record.comment;
    m_strPeak = record.peak;
    m_strDiffPeak = record.diffPeak;
    m_strLowerLimit = record.lowerEnergy;
    m_strUpperLimit = record.upperEnergy;
    m_strEVPerStep = record.evPerStep;
    m_strSweeps = record.sweeps;
    m_strSensitivity = record.sens3;
}

// The name is left out because the record is found by it; the select dialog passes a new name to
// FindOrAdd instead.
void CDlgAESElementEdit::CopyTextsTo(ElementRecord& record) const
{
    record.comment = m_strComment;
    record.peak = m_strPeak;
    record.diffPeak = m_strDiffPeak;
    record.lowerEnergy = m_strLowerLimit;
    record.upperEnergy = m_strUpperLimit;
    record.evPerStep = m_strEVPerStep;
    record.sweeps = m_strSweeps;
    record.sens3 = m_strSensitivity;
}
