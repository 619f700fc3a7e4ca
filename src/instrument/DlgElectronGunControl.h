// The gun control panel as the modeless window "Electron Gun Control" (template 294):
// read-only fields changed by their arrows and buttons, set up once at opening, the
// warm-up offered at its first opening in a program run, refreshed from the controller's
// beam-voltage changes. Closing it saves the gun user's section and deletes it.
#pragma once

#include "instrument/DialogExt.h"

class CGunControlPanel;
class CSystemControl;

class CDlgElectronGunControl : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 294;

    CDlgElectronGunControl(CSystemControl& control, QWidget* parent = nullptr);
    // Tells the controller the window is gone (it saves the gun user's section).
    ~CDlgElectronGunControl() override;

    // Dialog initialisation: the warm-up offer of the first opening, the values, the
    // enabling rules and the poll.
    void OnInitDialog();
    // The controller's refresh: the beam-voltage and Wehnelt set-points shown, their next
    // text changes ignored.
    void RefreshBeamValues();
    void EnableControls();

    // Close, Esc and the close box end the window, which then deletes itself.
    void done(int result) override;

    CGunControlPanel& Panel() const { return *m_panel; }

    // Only the first opening of a program run offers the warm-up.
    static bool s_bWarmUpOffer;

private:
    CSystemControl& m_control;
    CGunControlPanel* m_panel;
};
