// The window form of the gun control panel.
#include "instrument/DlgElectronGunControl.h"

#include "instrument/GunControlPanel.h"
#include "instrument/SystemControl.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Stays true until the first window's OnInitDialog clears it; every later window in the run skips
// the offer.
bool CDlgElectronGunControl::s_bWarmUpOffer = true;

CDlgElectronGunControl::CDlgElectronGunControl(CSystemControl& control, QWidget* parent)
    : CDialogExt(IDD, parent), m_control(control)
{
    setObjectName(QStringLiteral("IDD_%1").arg(IDD));
    setWindowTitle(QStringLiteral("Electron Gun Control"));
    setModal(false);
    m_panel = new CGunControlPanel(this, control, CGunControlPanel::Form::Window);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_panel->Layout());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("IDCANCEL"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &CDlgElectronGunControl::reject);
    // The refresh hook is set through a static setter on every construction. The lambda captures
    // nothing, and the controller passes the window to refresh.
    CSystemControl::SetGunControlRefresh([](CDlgElectronGunControl* dialog) { dialog->RefreshBeamValues(); });
}

CDlgElectronGunControl::~CDlgElectronGunControl()
{
    // The poll is stopped before the controller is told, so no poll tick acts on a window that is
    // being destroyed.
    m_panel->PollTimer().stop();
    m_control.OnGunControlClosed(this);
}

void CDlgElectronGunControl::OnInitDialog()
{
    m_panel->SetUp(false);
    if (s_bWarmUpOffer) {
        // Cleared before the question, so the offer is made only once whatever the answer.
        s_bWarmUpOffer = false;
        m_panel->AskWarmUp();
    }
    // The poll starts last, after the set-up and any warm-up question.
    m_panel->PollTimer().start();
}

void CDlgElectronGunControl::RefreshBeamValues() { m_panel->RefreshBeamValues(); }

void CDlgElectronGunControl::EnableControls() { m_panel->EnableControls(true); }

void CDlgElectronGunControl::done(int result)
{
    CDialogExt::done(result);
    // deleteLater defers the deletion to the event loop, so the window is not destroyed inside the
    // handler that called done.
    deleteLater();
}
