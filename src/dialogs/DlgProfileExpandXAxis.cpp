// The x-axis dialog's three linked fields, its reset and its check, and the editor that
// takes its choice into the profile's graph.
#include "dialogs/DlgProfileExpandXAxis.h"

#include "acquisition/AESDepthProfile.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/UpDownBuddy.h"
#include "graph/DepthProfileGraph.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/UpDownControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// This is the upper bound for both the spin control and the "Cycles" check on OK.
constexpr int kMostCycles = 5000;
// A typed time or depth is held to this many cycles before it becomes a whole count, so
// no value converts outside the integers.
constexpr double kCycleLimit = 1.0e6;

// %g gives the shortest form, for example 12.5 as "12.5" and 1e7 as "1e+07".
QString FormatG(double value) { return platform::QFormatC("%g", value); }

} // namespace

CDlgProfileExpandXAxis::CDlgProfileExpandXAxis(int axisCycles, int cycles, int preSputterCycles,
                                               float minutesPerCycle, float depthPerCycle, QWidget* parent)
    : CDialogExt(IDD, parent)
    , m_nExpandedCycles(axisCycles)
    , m_nCycles(cycles)
    , m_nPreSputterCycles(preSputterCycles)
    , m_fMinutesPerCycle(minutesPerCycle)
    , m_fDepthPerCycle(depthPerCycle)
{
    setObjectName(QStringLiteral("IDD_223"));
    setWindowTitle(QStringLiteral("Expand Depth Profile X - Axis"));
    auto* grid = new QGridLayout;
    // addRow builds a caption, an edit and an optional unit label in one grid row and returns the
    // edit. The caption's mnemonic focuses the edit.
    auto addRow = [&](int row, const QString& label, int id, const QString& unit) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("IDC_%1").arg(id));
        auto* caption = new QLabel(label, this);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, this), row, 2);
        return edit;
    };
    m_pCycles = addRow(0, QStringLiteral("&Cycles:"), 1207, QString());
    // The validator accepts digits only, so the cycles field never holds a sign. An empty field is
    // still allowed.
    m_pCycles->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pCycles));
    auto* spin = new platform::CUpDownControl(this);
    spin->setObjectName(QStringLiteral("IDC_1912"));
    // The spin control runs OnCyclesEdited itself, because text set by the spin control does not
    // emit textEdited.
    SetUpDownBuddyInt(*spin, *m_pCycles, 0, kMostCycles, [this] { OnCyclesEdited(); });
    grid->addWidget(spin, 0, 2);
    m_pTime = addRow(1, QStringLiteral("&Time:"), 1204, QStringLiteral("mins."));
    // The depth unit is the angstrom sign.
    m_pDepth = addRow(2, QStringLiteral("&Depth:"), 1002, QString(QChar(0x00C5)));
    auto* reset = MakeDialogButton("&Reset to 1:1", "IDC_1247", this);
    grid->addWidget(reset, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddOkCancelHelpButtons(*this, *layout);

    // The fields are filled before the connections are made.
    m_pCycles->setText(QString::number(axisCycles));
    ShowTimeAndDepth(axisCycles);
    // Typing only: a text the dialog writes starts no recomputation of its own.
    connect(m_pCycles, &QLineEdit::textEdited, this, &CDlgProfileExpandXAxis::OnCyclesEdited);
    connect(m_pTime, &QLineEdit::textEdited, this, &CDlgProfileExpandXAxis::OnTimeEdited);
    connect(m_pDepth, &QLineEdit::textEdited, this, &CDlgProfileExpandXAxis::OnDepthEdited);
    connect(reset, &QPushButton::clicked, this, &CDlgProfileExpandXAxis::OnReset);
}

CDlgProfileExpandXAxis::~CDlgProfileExpandXAxis() = default;

void CDlgProfileExpandXAxis::ShowTimeAndDepth(int cycles)
{
    // Steps count the cycles after the pre-sputter cycles and one more. For example, 12 cycles
    // with 1 pre-sputter cycle give 10 steps. At 0.5 min and 20 Å per cycle, that shows time 5 and
    // depth 200.
    const double steps = double(cycles) - m_nPreSputterCycles - 1;
    m_pTime->setText(FormatG(steps * m_fMinutesPerCycle));
    m_pDepth->setText(FormatG(steps * m_fDepthPerCycle));
}

bool CDlgProfileExpandXAxis::CyclesFor(float value, float perCycle, int& cycles) const
{
    // No time or depth per cycle: a typed one says nothing about the count.
    if (perCycle == 0.0f)
        return false;
    // Adding 0.5 before the int cast rounds positive values to the nearest whole step. The clamp
    // keeps the cast inside int and sends infinities to ±1e6. A NaN passes through the clamp
    // unchanged, so it is checked next. Example: time 5 at 0.5 min per cycle gives 10.5, which
    // truncates to 10 steps; with 1 pre-sputter cycle that makes 12 cycles.
    const double steps = std::clamp(double(value) / perCycle + 0.5, -kCycleLimit, kCycleLimit);
    if (std::isnan(steps))
        return false;
    cycles = m_nPreSputterCycles + 1 + static_cast<int>(steps);
    return true;
}

void CDlgProfileExpandXAxis::OnCyclesEdited()
{
    // Any typing cancels a previous reset, so OK then sets the cycle count.
    m_bReset = false;
    // An empty field counts 0.
    const QByteArray text = m_pCycles->text().trimmed().toLatin1();
    // The parsed count is clamped to 0..1e6 before the int cast.
    long long cycles = platform::ParseIntegerC(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    cycles = std::clamp<long long>(cycles, 0, static_cast<long long>(kCycleLimit));
    ShowTimeAndDepth(static_cast<int>(cycles));
}

void CDlgProfileExpandXAxis::OnTimeEdited() { OnAmountEdited(m_pTime, m_fMinutesPerCycle, m_pDepth, m_fDepthPerCycle); }

void CDlgProfileExpandXAxis::OnDepthEdited() { OnAmountEdited(m_pDepth, m_fDepthPerCycle, m_pTime, m_fMinutesPerCycle); }

void CDlgProfileExpandXAxis::OnAmountEdited(QLineEdit* typed, float perCycle, QLineEdit* other, float otherPerCycle)
{
    m_bReset = false;
    int cycles = 0;
    // When a cycle covers no time or depth, or the value is NaN, all three fields stay as they
    // are.
    if (!CyclesFor(GetWindowFloat(typed), perCycle, cycles))
        return;
    // setText emits no textEdited, so writing the other fields here never runs their handlers.
    m_pCycles->setText(QString::number(cycles));
    // The other amount comes from the rounded cycle count. It can differ from an exact conversion
    // of the typed value. The typed field itself keeps its text.
    other->setText(FormatG((double(cycles) - m_nPreSputterCycles - 1) * otherPerCycle));
}

void CDlgProfileExpandXAxis::OnReset()
{
    // The reset shows the profile's own cycle count and marks it as chosen, so that EditXAxis
    // resets the graph instead of setting a count.
    m_pCycles->setText(QString::number(m_nCycles));
    ShowTimeAndDepth(m_nCycles);
    m_bReset = true;
}

void CDlgProfileExpandXAxis::accept()
{
    // m_nExpandedCycles changes only after the check passes; a refusal returns with the dialog
    // open.
    int cycles = m_nExpandedCycles;
    if (!ValidateEditRange(m_pCycles, cycles, 2, kMostCycles, QStringLiteral("Cycles")))
        return;
    m_nExpandedCycles = cycles;
    CDialogExt::accept();
}

bool CDlgProfileExpandXAxis::EditXAxis(CAESDepthProfile& profile)
{
    // Only a depth-profile graph can be edited. Any other graph, or none, returns false without
    // opening the dialog.
    auto* graph = dynamic_cast<CDepthProfileGraph*>(profile.GetGraph(QString()));
    if (!graph)
        return false;
    CDlgProfileExpandXAxis dialog(graph->GetAxisCycleCount(), profile.m_nCycles, profile.m_nPreSputterCycles,
                                  profile.GetMinutesPerCycle(), profile.GetDepthPerCycle(), ApplicationMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // After a reset, the graph is reset with its own m_nCycles, not the count shown in the dialog.
    if (dialog.m_bReset)
        graph->ResetAxisCycles(graph->m_nCycles);
    else
        graph->SetAxisCycles(dialog.m_nExpandedCycles);
    return true;
}
