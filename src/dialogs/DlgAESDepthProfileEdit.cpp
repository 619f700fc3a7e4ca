// The depth-profile edit dialog's cycle counts and their tests.
#include "dialogs/DlgAESDepthProfileEdit.h"

#include "acquisition/ContinueEditDialogs.h"
#include "instrument/DialogRoutines.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgAESDepthProfileEdit::CDlgAESDepthProfileEdit(std::vector<const CAESSurvey*> regions, int cycles,
                                                 QWidget* parent)
    : CDlgAESMultiplexEdit(IDD, "Edit Depth Profile", std::move(regions), parent), m_nCycles(cycles)
{
    auto* group = new QGroupBox(QStringLiteral("Cycles"), this);
    auto* grid = new QGridLayout(group);
    // Adds one grid row: a caption whose shortcut focuses the edit, the edit named IDC_<id>, and
    // the word "cycles"; returns the edit.
    auto addRow = [&](int row, const char* label, int id) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QStringLiteral("IDC_%1").arg(id));
        auto* caption = new QLabel(QLatin1String(label), group);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("cycles"), group), row, 2);
        return edit;
    };
    m_pRemoveFirst = addRow(0, "Remove &First:", 1101);
    m_pRemoveLast = addRow(1, "Remove L&ast:", 1106);
    ContentLayout()->addWidget(group);
}

CDlgAESDepthProfileEdit::~CDlgAESDepthProfileEdit() = default;

void CDlgAESDepthProfileEdit::accept()
{
    // The current region copy is tested first; if it fails nothing else is checked.
    if (!TestCurrentRegion())
        return;
    // Both counts are parsed into locals, so if the second is refused neither member changes; each
    // must lie from 0 to m_nCycles, e.g. with 62 cycles a count of 70 is refused.
    int first = m_nRemoveFirst;
    int last = m_nRemoveLast;
    if (!ValidateEditRange(m_pRemoveFirst, first, 0, m_nCycles, QStringLiteral("Remove first cycles")) ||
        !ValidateEditRange(m_pRemoveLast, last, 0, m_nCycles, QStringLiteral("Remove last cycles")))
        return;
    m_nRemoveFirst = first;
    m_nRemoveLast = last;
    CDialogExt::accept();
}

int CDlgAESDepthProfileEdit::EditDepthProfile(RegionEdit& edit)
{
    // The dialog gets the region pointers and, through AddRegion, a copy of each, and is parented
    // to the main window.
    CDlgAESDepthProfileEdit dialog({edit.regions.begin(), edit.regions.end()}, edit.nCycles,
                                   ApplicationMainWindow());
    for (const CAESSurvey* region : edit.regions)
        dialog.AddRegion(*region);
    // On Cancel edit is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // The regions are handed back before the two counts are written into edit.
    dialog.HandBack(edit);
    edit.nRemoveFirst = dialog.m_nRemoveFirst;
    edit.nRemoveLast = dialog.m_nRemoveLast;
    return platform::IDOK;
}
