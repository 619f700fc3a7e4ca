// The filament warm-up window.
#include "instrument/DlgFilamentWarmup.h"

#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "instrument/TimedProcedure.h"
#include "platform/NumberFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Object names follow the "IDC_<id>" form, e.g. id 1609 gives "IDC_1609".
QLabel* Label(QWidget* parent, unsigned id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("IDC_%1").arg(id));
    return label;
}

QLineEdit* ReadOnlyField(QWidget* parent, unsigned id)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("IDC_%1").arg(id));
    field->setReadOnly(true);
    return field;
}

} // namespace

CDlgFilamentWarmup::CDlgFilamentWarmup(CSystemControl& control, double finalCurrent, double intermediateCurrent,
                                       double startCurrent, int minutes, QWidget* parent)
    : CDialogExt(IDD, parent)
    , m_control(control)
    , m_nMinutes(minutes)
    , m_dStartCurrent(startCurrent)
    , m_dIntermediateCurrent(intermediateCurrent)
    , m_dFinalCurrent(finalCurrent)
{
    setObjectName(QStringLiteral("IDD_%1").arg(IDD));
    setWindowTitle(QStringLiteral("Warm-up Filament"));

    // The title stays empty until OnInitDialog fills it with the final current.
    m_title = Label(this, 1609, QString());
    auto* grid = new QGridLayout;
    grid->addWidget(Label(this, 1608, QStringLiteral("Filament Current")), 0, 0);
    m_current = ReadOnlyField(this, 1008);
    grid->addWidget(m_current, 0, 1);
    grid->addWidget(Label(this, 1770, QStringLiteral("A")), 0, 2);
    grid->addWidget(Label(this, 1607, QStringLiteral("Time Remaning:")), 1, 0);
    m_minutesLeft = ReadOnlyField(this, 1007);
    grid->addWidget(m_minutesLeft, 1, 1);
    grid->addWidget(Label(this, 1769, QStringLiteral("mins")), 1, 2);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("IDC_1765"));
    // The curve's progress values are shown on this 0..100 scale; Complete and Stop both reset it
    // to 0.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(cancel, &QPushButton::clicked, this, &CDlgFilamentWarmup::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Each tick reads the wall clock rather than counting ticks, so a late tick does not slow the
    // curve.
    m_timer.setInterval(PROCEDURE_TICK_MS);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CDlgFilamentWarmup::~CDlgFilamentWarmup() = default;

bool CDlgFilamentWarmup::Run(CSystemControl& control, double finalCurrent, double intermediateCurrent,
                             double startCurrent, int minutes)
{
    // The dialog lives on the stack, so it is destroyed when Run returns. Run returns false only
    // when Stop ran.
    CDlgFilamentWarmup dialog(control, finalCurrent, intermediateCurrent, startCurrent, minutes,
                              ApplicationMainWindow());
    dialog.exec();
    return !dialog.m_bCancelled;
}

int CDlgFilamentWarmup::exec()
{
    // OnInitDialog runs first, so the filament is on and the timer running before the modal loop
    // starts.
    OnInitDialog();
    return CDialogExt::exec();
}

void CDlgFilamentWarmup::OnInitDialog()
{
    m_title->setText(platform::QFormatC("Warmup filament to operating current of %.3f A", m_dFinalCurrent));
    m_timer.start();
    m_bRunning = true;
    m_dMinutesLeft = m_nMinutes;
    m_tStartTime = ProcedureClockNow();
    m_current->setText(platform::QFormatC("%.3f", m_dStartCurrent));
    // The filament is switched on before its start current is set.
    m_control.FilamentOn();
    m_control.SetFilamentCurrent(m_dStartCurrent, false);
}

void CDlgFilamentWarmup::OnTimer()
{
    // Ticks after Complete or Stop set m_bRunning false are ignored.
    if (!m_bRunning)
        return;
    // A filament switched off meanwhile (an emission trip switches filament and beam off)
    // is not warm: the warm-up ends as stopped, and whoever read the trip reports it.
    if (!m_control.m_bFilamentOn) {
        Stop();
        return;
    }
    // The curve is rebuilt each tick from the four stored values and read at the whole seconds
    // since the start, e.g. 90 s into the warm-up.
    const FilamentWarmupCurve curve{m_dStartCurrent, m_dIntermediateCurrent, m_dFinalCurrent, m_nMinutes};
    const FilamentWarmupCurve::Tick tick = curve.At(WholeSecondsSince(m_tStartTime));
    m_dMinutesLeft = tick.minutesLeft;
    m_minutesLeft->setText(platform::QFormatC("%.1f", tick.minutesLeft));
    m_progress->setValue(tick.progress);
    // On completion the final current is set in Complete rather than the tick's current.
    if (tick.complete) {
        Complete();
        return;
    }
    m_control.SetFilamentCurrent(tick.current, false);
    m_current->setText(platform::QFormatC("%.3f", tick.current));
}

void CDlgFilamentWarmup::Complete()
{
    m_bRunning = false;
    m_timer.stop();
    m_dMinutesLeft = 0.0;
    m_minutesLeft->setText(QStringLiteral("0"));
    m_current->setText(platform::QFormatC("%.3f", m_dFinalCurrent));
    m_progress->setValue(0);
    m_control.SetFilamentCurrent(m_dFinalCurrent, false);
    // Calls the base reject directly; this class's reject would ask for confirmation. m_bCancelled
    // stays false, so Run returns true.
    CDialogExt::reject();
}

void CDlgFilamentWarmup::Stop()
{
    m_dMinutesLeft = 0.0;
    m_bRunning = false;
    m_timer.stop();
    m_progress->setValue(0);
    m_control.SetFilamentCurrent(0.0, false);
    m_control.FilamentOff();
    m_current->setText(QStringLiteral("0.000"));
    m_minutesLeft->clear();
    // This flag is what makes Run return false.
    m_bCancelled = true;
    CDialogExt::reject();
}

void CDlgFilamentWarmup::reject()
{
    if (!m_bRunning) {
        CDialogExt::reject();
        return;
    }
    // m_bRunning is checked again after the question: the warm-up may have completed or stopped
    // while it was open, and then Yes does nothing more.
    if (ConfirmProcedureStop(this, QStringLiteral("Do you wish to stop warming up the filament before completion?"),
                             QStringLiteral("Warmup Filament")) &&
        m_bRunning)
        Stop();
}
