// The continue dialogs' layout and their checks on Acquire.
#include "dialogs/DlgContinue.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/UpDownBuddy.h"
#include "instrument/DialogRoutines.h"
#include "instrument/NumberCheck.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UpDownControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The button row with OK labelled "Acquire".
void AddAcquireButtons(QDialog& dialog, QVBoxLayout& layout)
{
    // The button is found by its object name; if none is found it keeps its own label.
    AddOkCancelHelpButtons(dialog, layout);
    if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("IDOK")))
        ok->setText(QStringLiteral("Acquire"));
}

// e.g. 1207 gives "IDC_1207".
QString ControlName(int id) { return QStringLiteral("IDC_%1").arg(id); }

} // namespace

CDlgContinueCount::CDlgContinueCount(unsigned templateId, const char* caption, const char* label, int editId,
                                     int spinId, int value, int minimum, int maximum, QWidget* parent)
    : CDialogExt(templateId, parent), m_nValue(value), m_nMinimum(minimum), m_nMaximum(maximum)
{
    // Named after its template, e.g. "IDD_" followed by the number.
    setObjectName(QStringLiteral("IDD_%1").arg(templateId));
    setWindowTitle(QLatin1String(caption));
    m_edit = new QLineEdit(QString::number(value), this);
    m_edit->setObjectName(ControlName(editId));
    m_edit->setAlignment(Qt::AlignRight);
    auto* spin = new platform::CUpDownControl(this);
    spin->setObjectName(ControlName(spinId));
    // The spin control is bound to the edit with the same limits that accept checks.
    SetUpDownBuddyInt(*spin, *m_edit, minimum, maximum);
    auto* text = new QLabel(QLatin1String(label), this);
    text->setBuddy(m_edit);
    auto* row = new QHBoxLayout;
    row->addWidget(text);
    row->addWidget(m_edit);
    row->addWidget(spin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddAcquireButtons(*this, *layout);
}

void CDlgContinueCount::accept()
{
    // The typed count is checked against the limits into m_nValue; out of range, the dialog stays
    // open.
    if (!CheckIntegerField(m_edit, m_nValue, m_nMinimum, m_nMaximum))
        return;
    CDialogExt::accept();
}

// Sweeps start at 1 and may range from 1 to 1000.
CDlgSurveyContinue::CDlgSurveyContinue(QWidget* parent)
    : CDlgContinueCount(IDD, "Continue Survey", "Additional &Sweeps:", 1108, 1517, 1, 1, 1000, parent)
{
}

// Cycles start at 10 and may range from 1 to 4900.
CDlgMultiplexContinue::CDlgMultiplexContinue(QWidget* parent)
    : CDlgContinueCount(IDD, "Continue Multiplex", "Additional &Cycles:", 1207, 1912, 10, 1, 4900, parent)
{
}

// The same start and range as the multiplex cycles, under the profile's own template.
CDlgProfileContinueCycles::CDlgProfileContinueCycles(QWidget* parent)
    : CDlgContinueCount(IDD, "Continue Profile", "Additional &Cycles:", 1207, 1912, 10, 1, 4900, parent)
{
}

CDlgProfileContinueTime::CDlgProfileContinueTime(QWidget* parent) : CDialogExt(IDD, parent)
{
    setObjectName(QStringLiteral("IDD_186"));
    setWindowTitle(QStringLiteral("Continue Profile"));
    // The edit starts with the default time in "%g", e.g. 5 shows as "5" and 2.5 as "2.5".
    m_edit = new QLineEdit(platform::QFormatC("%g", double(m_fValue)), this);
    m_edit->setObjectName(ControlName(1204));
    auto* text = new QLabel(QStringLiteral("Additional &Time:"), this);
    text->setBuddy(m_edit);
    auto* row = new QHBoxLayout;
    row->addWidget(text);
    row->addWidget(m_edit);
    row->addWidget(new QLabel(QStringLiteral("mins."), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddAcquireButtons(*this, *layout);
}

void CDlgProfileContinueTime::accept()
{
    // The time is read into m_fValue only when it lies within the dialog's limits; otherwise the
    // dialog stays open.
    if (!CheckNumberFieldRange(m_edit, m_fValue, m_fMinimum, m_fMaximum))
        return;
    CDialogExt::accept();
}

namespace {

template <typename Dialog>
int RunCount(float& value)
{
    // The dialog is modal under the main window.
    Dialog dialog(ApplicationMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // The count becomes a float so that every kind can share one output argument; on cancel, value
    // is left untouched.
    value = static_cast<float>(dialog.m_nValue);
    return platform::IDOK;
}

} // namespace

int RunContinueDialogOf(ContinueKind kind, float& value)
{
    switch (kind) {
    case ContinueKind::SurveySweeps: return RunCount<CDlgSurveyContinue>(value);
    case ContinueKind::MultiplexCycles: return RunCount<CDlgMultiplexContinue>(value);
    case ContinueKind::ProfileCycles: return RunCount<CDlgProfileContinueCycles>(value);
    case ContinueKind::ProfileMinutes: {
        CDlgProfileContinueTime dialog(ApplicationMainWindow());
        if (dialog.exec() != QDialog::Accepted)
            return platform::IDCANCEL;
        value = dialog.m_fValue;
        return platform::IDOK;
    }
    }
    // A kind outside the switch shows no dialog and counts as cancelled.
    return platform::IDCANCEL;
}
