// The gun control panel as the dialog of the docking pane "Electron Gun Control"
// (template 375): editable fields applied at every change, set-up at every show and hide,
// the warm-up offered at the first filament "On", and the lock and standby of the main
// frame. Its end writes the gun user's section.
#pragma once

#include "instrument/PaneDialogExt.h"

#include <QTimer>

class CGunControlPanel;
class CSystemControl;

class CPaneDlgElectronGunControl : public CPaneDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 375;
    static constexpr unsigned PANE_ID = 2001;
    // How often the pane's command buttons follow the gun's state, as the frame's idle
    // update does for its commands.
    static constexpr int IDLE_UPDATE_MS = 250;

    explicit CPaneDlgElectronGunControl(CSystemControl& control, QWidget* parent = nullptr);
    // Saves the gun user's section and writes the settings file.
    ~CPaneDlgElectronGunControl() override;

    // The main frame's lock while the conditioning window runs: every control disabled,
    // every push-like button released (the poll goes on); false enables them by the rules.
    void LockControls(bool lock);
    // After a conditioning that ended in standby: the operating current and the "Standby"
    // box shown, then the rules.
    void ShowStandby(bool on);
    void EnableControls(bool allow);

    CGunControlPanel& Panel() const { return *m_panel; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CSystemControl& m_control;
    CGunControlPanel* m_panel;
    QTimer m_idleTimer;
};
