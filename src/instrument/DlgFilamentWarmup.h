// The modal window "Warm-up Filament" (template 374): once a second it raises the filament
// current along the warm-up curve to the operating current, showing the current, the
// minutes left and the progress. A stop asked for and confirmed, or a filament found
// switched off, ends it as cancelled.
#pragma once

#include "instrument/DialogExt.h"
#include "instrument/FilamentWarmupCurve.h"

#include <QTimer>

#include <ctime>

class CSystemControl;
class QLabel;
class QLineEdit;
class QProgressBar;

class CDlgFilamentWarmup : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 374;

    CDlgFilamentWarmup(CSystemControl& control, double finalCurrent, double intermediateCurrent, double startCurrent,
                       int minutes, QWidget* parent = nullptr);
    ~CDlgFilamentWarmup() override;

    // The warm-up window run modally over the main window; true when it ran to its end.
    static bool Run(CSystemControl& control, double finalCurrent, double intermediateCurrent, double startCurrent,
                    int minutes);

    // Dialog initialisation: the texts, the timer and the start of the warm-up (filament on
    // at the start current, the set-point left alone).
    void OnInitDialog();
    // The timer's tick: the curve at the whole seconds elapsed, from the wall clock.
    void OnTimer();
    // Cancel, Esc and the close box: closes at once when not running; otherwise asks, and
    // Yes stops the warm-up with the filament off.
    void reject() override;
    int exec() override;

    QTimer& Timer() { return m_timer; }

    CSystemControl& m_control;
    bool m_bRunning = false;
    bool m_bCancelled = false;
    std::time_t m_tStartTime = 0;
    int m_nMinutes;
    double m_dMinutesLeft = 0.0;
    double m_dStartCurrent;
    double m_dIntermediateCurrent;
    double m_dFinalCurrent;

private:
    // Ends the warm-up as stopped: 0 A, filament off, the window closed.
    void Stop();
    void Complete();

    QTimer m_timer;
    QLabel* m_title;
    QLineEdit* m_current;
    QLineEdit* m_minutesLeft;
    QProgressBar* m_progress;
};
