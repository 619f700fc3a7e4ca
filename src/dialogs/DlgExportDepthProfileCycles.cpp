// The cycle export dialog's fields, spins and checks.
#include "dialogs/DlgExportDepthProfileCycles.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/UpDownBuddy.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UpDownControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The field's text as one signed whole number.
bool ReadSignedInt(const QLineEdit* edit, long long& value)
{
    // Surrounding blanks are trimmed first; the remaining text must pass ParseIntegerStrict as a
    // whole.
    const QByteArray text = edit->text().trimmed().toLatin1();
    return platform::ParseIntegerStrict(std::string_view(text.constData(), static_cast<size_t>(text.size())), value);
}

} // namespace

CDlgExportDepthProfileCycles::CDlgExportDepthProfileCycles(int cycles, int preSputterCycles, QWidget* parent)
    : CDialogExt(IDD, parent), m_nCycles(cycles), m_nPreSputterCycles(preSputterCycles)
{
    setObjectName(QStringLiteral("IDD_204"));
    setWindowTitle(QStringLiteral("Enter Cycles to Export"));
    // With n = 10 and p = 2, the start field opens at -2 within -2..6, and the end field opens at
    // 7 within -1..7.
    const int p = preSputterCycles;
    const int n = cycles;
    auto* grid = new QGridLayout;
    auto addRow = [&](int row, const char* label, int editId, int spinId, int value, int lower, int upper) {
        auto* edit = new QLineEdit(QString::number(value), this);
        edit->setObjectName(QStringLiteral("IDC_%1").arg(editId));
        edit->setAlignment(Qt::AlignRight);
        auto* caption = new QLabel(QLatin1String(label), this);
        caption->setBuddy(edit);
        auto* spin = new platform::CUpDownControl(this);
        spin->setObjectName(QStringLiteral("IDC_%1").arg(spinId));
        SetUpDownBuddyInt(*spin, *edit, lower, upper);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(spin, row, 2);
        return edit;
    };
    m_pStart = addRow(0, "&Starting Cycle:", 1219, 1220, -p, -p, n - p - 2);
    m_pEnd = addRow(1, "&Ending Cycle:", 1221, 1222, n - p - 1, -p + 1, n - p - 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddOkCancelHelpButtons(*this, *layout);
}

CDlgExportDepthProfileCycles::~CDlgExportDepthProfileCycles() = default;

void CDlgExportDepthProfileCycles::accept()
{
    // The bounds are computed in long long, so n - p - 2 and the sums below cannot overflow int.
    const long long p = m_nPreSputterCycles;
    const long long n = m_nCycles;
    // The starting cycle must leave room for an ending cycle after it: the range of its
    // spin.
    long long start = 0;
    // A start above n - p - 2 would leave no later cycle to end on.
    if (!ReadSignedInt(m_pStart, start) || start < -p || start > n - p - 2) {
        platform::AppMessageBox(this,
                                platform::QFormatC("Enter a value between %d and %d for the starting cycle", int(-p),
                                                   int(n - p - 2)),
                                platform::MB_ICONINFORMATION);
        return;
    }
    // Shown numbers become indexes by adding p. For example, with p = 2 the start -2 is index 0.
    const long long first = start + p;
    long long end = 0;
    const bool number = ReadSignedInt(m_pEnd, end);
    const long long last = end + p;
    // The end must lie below n and after the start as indexes. With n = 10, p = 2 and start 3
    // (index 5), ends 4..7 pass (indexes 6..9); the message names 4 and 7.
    if (!number || last >= n || last <= first) {
        platform::AppMessageBox(this,
                                platform::QFormatC("Enter a value between %d and %d for the ending cycle",
                                                   int(start + 1), int(n - p - 1)),
                                platform::MB_ICONINFORMATION);
        return;
    }
    // After both checks, first and last lie within 0..n-1, so they fit in int.
    m_nFirstCycle = static_cast<int>(first);
    m_nLastCycle = static_cast<int>(last);
    CDialogExt::accept();
}

int CDlgExportDepthProfileCycles::ChooseCycles(int cycles, int preSputterCycles, int* first, int* last)
{
    CDlgExportDepthProfileCycles dialog(cycles, preSputterCycles, ApplicationMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // Either pointer may be null; only the non-null ones are written.
    if (first)
        *first = dialog.m_nFirstCycle;
    if (last)
        *last = dialog.m_nLastCycle;
    return platform::IDOK;
}
