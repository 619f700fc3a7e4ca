// The docking pane of the gun control panel.
#include "instrument/PaneElectronGunControl.h"

#include "instrument/PaneDlgElectronGunControl.h"

#include <QContextMenuEvent>

CPaneElectronGunControl::CPaneElectronGunControl(CSystemControl* control, QWidget* parent)
    : QDockWidget(QStringLiteral("Electron Gun Control"), parent)
{
    // Without a controller an empty widget fills the pane and m_dialog stays null, so callers of
    // Dialog() must allow for null.
    if (control) {
        m_dialog = new CPaneDlgElectronGunControl(*control, this);
        m_dialog->setWindowTitle(QStringLiteral("Electron Gun Control"));
        m_dialog->setProperty("paneId", CPaneDlgElectronGunControl::PANE_ID);
        setWidget(m_dialog); // the whole client area
    } else {
        setWidget(new QWidget(this));
    }
}

CPaneElectronGunControl::~CPaneElectronGunControl() = default;

// Accepting the event keeps it from passing on to the parent widgets, so no context menu opens
// from the pane.
void CPaneElectronGunControl::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
