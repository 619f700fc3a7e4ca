// The timed-sputter window.
#include "instrument/DlgSputter.h"

#include "instrument/DialogRoutines.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Bounds for the minutes field as given to ValidateEditRange: 0.1 minute up to 1440 minutes (24
// hours).
constexpr float kMinimumMinutes = 0.1f;
constexpr float kMaximumMinutes = 1440.0f;

QPushButton* Button(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // With autoDefault off, focusing one of these buttons does not make it the dialog's default,
    // so Enter in the time field does not press Start or Close.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The run is handed this window, which implements ISputterOwner, so its worker reports progress
// through OnSputterProgress.
CDlgSputter::CDlgSputter(CSystemControl* control, QWidget* parent)
    : CDialogExt(IDD, parent), m_sputter(nullptr, this)
{
    m_sputter.SetControl(control);
    setObjectName(QStringLiteral("IDD_220"));
    setWindowTitle(QStringLiteral("Timed Sputter"));
    setModal(false);
    // Closing deletes the window, so the destructor, which stops and joins the worker, runs on
    // every close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* label = new QLabel(QStringLiteral("&Sputter for:"), this);
    m_time = new QLineEdit(this);
    m_time->setObjectName(QStringLiteral("IDC_1204"));
    label->setBuddy(m_time);
    m_startStop = Button(this, QStringLiteral("IDC_1241"), QStringLiteral("&Start"));
    auto* close = Button(this, QStringLiteral("IDCANCEL"), QStringLiteral("&Close"));
    auto* help = Button(this, QStringLiteral("IDHELP"), QStringLiteral("&Help"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("IDC_1606"));

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_time);
    row->addWidget(new QLabel(QStringLiteral("mins."), this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_startStop);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_startStop, &QPushButton::clicked, this, [this] { OnStartStop(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // The field starts from m_fSputterTime, which OnStartStop overwrites with each accepted value.
    m_time->setText(QStringLiteral("%1").arg(static_cast<double>(m_fSputterTime)));
    show();
}

CDlgSputter::~CDlgSputter()
{
    // The worker calls back into this window: it ends before anything of it goes.
    m_bRunning = false;
    // Stop is called after the flag is cleared, so a progress call already in flight returns 0.
    // Join then waits for the worker before the labels and buttons it posts to are destroyed.
    m_sputter.Stop(nullptr);
    m_sputter.Join();
}

void CDlgSputter::ShowIdle()
{
    m_status->clear();
    m_startStop->setText(QStringLiteral("&Start"));
}

void CDlgSputter::StopRun()
{
    // The flag is cleared before Stop, so any worker call arriving in between returns 0 and posts
    // no further text.
    m_bRunning = false;
    ShowIdle();
    m_sputter.Stop(nullptr);
}

void CDlgSputter::OnStartStop()
{
    if (m_bRunning) {
        StopRun();
        return;
    }
    float minutes = m_fSputterTime;
    // On a refused value nothing starts and m_fSputterTime keeps its previous minutes.
    if (!ValidateEditRange(m_time, minutes, kMinimumMinutes, kMaximumMinutes, QStringLiteral("Sputter time")))
        return;
    m_fSputterTime = minutes;
    // Running before the worker's first call, which would otherwise stop it.
    m_nLastShown = -1;
    m_bRunning = true;
    // On a refused Start, the flag that was set ahead of it is cleared and the idle look is
    // restored before the user is told.
    if (!m_sputter.Start(nullptr, minutes)) {
        m_bRunning = false;
        ShowIdle();
        platform::AppMessageBox(this, QStringLiteral("Another sputter is running. Wait for it to end or stop it first."),
                                platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    m_startStop->setText(QStringLiteral("&Stop"));
}

int CDlgSputter::UpdateSputterCountdown(int64_t elapsedSeconds, bool done)
{
    // The texts are applied later on the UI thread. If the window has been deleted by then, the
    // QPointer is null and the posted lambda does nothing.
    QPointer<CDlgSputter> window(this);
    if (!m_bRunning) {
        m_nLastShown = -1;
        return 0;
    }
    // The posted lambda checks that the window is still not running, so a new Start made before it
    // runs is not reset to the idle look.
    if (done) {
        m_bRunning = false;
        platform::PostToUiThread([window] {
            if (window && !window->m_bRunning)
                window->ShowIdle();
        });
        return 0;
    }
    // A text is posted only when the elapsed second changes. For example, a 2-minute run at 30 s
    // shows SputterCountdownText of MinutesToSeconds(2) minus 30.
    if (elapsedSeconds != m_nLastShown) {
        const QString text = SputterCountdownText(MinutesToSeconds(m_fSputterTime) - elapsedSeconds);
        platform::PostToUiThread([window, text] {
            if (window && window->m_bRunning)
                window->m_status->setText(text);
        });
        m_nLastShown = elapsedSeconds;
    }
    // Any non-zero answer lets the run go on.
    return 1;
}

void CDlgSputter::reject()
{
    // A running sputter is stopped before the dialog closes, so no countdown text arrives after
    // the window is gone.
    if (m_bRunning)
        StopRun();
    // Done deletes the window (it deletes itself on close).
    CDialogExt::reject();
}
