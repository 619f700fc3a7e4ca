// The docking pane "Electron Gun Control": it hosts the gun control panel's pane dialog
// for the main frame's life (without a controller it stays empty).
#pragma once

#include <QDockWidget>

class CPaneDlgElectronGunControl;
class CSystemControl;

class CPaneElectronGunControl : public QDockWidget {
    Q_OBJECT
public:
    explicit CPaneElectronGunControl(CSystemControl* control, QWidget* parent = nullptr);
    ~CPaneElectronGunControl() override;

    // The hosted dialog, null without a controller.
    CPaneDlgElectronGunControl* Dialog() const { return m_dialog; }

protected:
    // A right click on the pane does nothing.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CPaneDlgElectronGunControl* m_dialog = nullptr;
};
