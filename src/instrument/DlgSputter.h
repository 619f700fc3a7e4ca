// CDlgSputter: the modeless window "Timed Sputter" (template 220): a sputter time in
// minutes, Start / Stop and the countdown. It owns its sputter run, whose worker calls
// UpdateSputterCountdown once a second; the texts go to the window on the UI thread.
#pragma once

#include "instrument/DialogExt.h"
#include "instrument/Sputter.h"

#include <atomic>
#include <cstdint>

class CSystemControl;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgSputter : public CDialogExt, public ISputterOwner {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 220;

    // Builds and shows the window at once; it deletes itself when closed.
    explicit CDlgSputter(CSystemControl* control, QWidget* parent = nullptr);
    ~CDlgSputter() override;

    // Button 1241: stops a running sputter, or starts one for the minutes in edit 1204
    // (0.1 to 1440). A start refused because another run is active tells the user.
    void OnStartStop();
    // The run's owner call (worker thread): 0 stops the run.
    int UpdateSputterCountdown(int64_t elapsedSeconds, bool done);
    int OnSputterProgress(int64_t elapsedSeconds, bool done) override
    {
        return UpdateSputterCountdown(elapsedSeconds, done);
    }

    bool IsRunning() const { return m_bRunning.load(); }
    CSputter& Sputter() { return m_sputter; }

    float m_fSputterTime = 0.0f; // minutes

protected:
    // "&Close" and the close box: a running sputter is stopped as by the button first.
    void reject() override;

private:
    // Idle: empty status, "&Start".
    void ShowIdle();
    void StopRun();

    std::atomic<bool> m_bRunning{false};
    std::atomic<int64_t> m_nLastShown{-1};
    QLineEdit* m_time;
    QPushButton* m_startStop;
    QLabel* m_status;
    CSputter m_sputter; // last: its worker ends before the rest of the window goes
};
