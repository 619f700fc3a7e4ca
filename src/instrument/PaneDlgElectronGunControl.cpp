// The pane form of the gun control panel.
#include "instrument/PaneDlgElectronGunControl.h"

#include "instrument/GunControlPanel.h"
#include "instrument/SystemControl.h"

#include <QHideEvent>
#include <QLayout>
#include <QShowEvent>

CPaneDlgElectronGunControl::CPaneDlgElectronGunControl(CSystemControl& control, QWidget* parent)
    : CPaneDialogExt(IDD, parent), m_control(control)
{
    // In the main window the pane's mnemonics ("&Voltage", "B&lank") act only while the
    // focus is inside the pane, as a dialog's do; from anywhere else Alt and a letter
    // open the menu bar's menu. A child of the sub-window kind gets exactly that from the
    // shortcut rules. On its own (no parent) it is a window and its mnemonics are its own.
    if (parent)
        setWindowFlags(Qt::SubWindow);
    m_panel = new CGunControlPanel(this, control, CGunControlPanel::Form::Pane);
    setLayout(m_panel->Layout());
    m_idleTimer.setInterval(IDLE_UPDATE_MS);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { m_panel->UpdateCommandButtons(); });
    m_idleTimer.start();
}

CPaneDlgElectronGunControl::~CPaneDlgElectronGunControl()
{
    m_idleTimer.stop();
    m_panel->PollTimer().stop();
    m_control.FlushGunUserSettings();
}

void CPaneDlgElectronGunControl::LockControls(bool lock) { m_panel->LockControls(lock); }

void CPaneDlgElectronGunControl::ShowStandby(bool on) { m_panel->ShowStandby(on); }

void CPaneDlgElectronGunControl::EnableControls(bool allow) { m_panel->EnableControls(allow); }

// The pane is set up whenever it is shown or hidden, for showing and hiding alike. The
// window system's own show and hide (the main window minimised and restored) are not the
// pane's: they change nothing.
void CPaneDlgElectronGunControl::showEvent(QShowEvent* event)
{
    CPaneDialogExt::showEvent(event);
    if (!event->spontaneous())
        m_panel->SetUp();
}

void CPaneDlgElectronGunControl::hideEvent(QHideEvent* event)
{
    CPaneDialogExt::hideEvent(event);
    if (!event->spontaneous())
        m_panel->SetUp();
}
