// The small modeless window that shows the progress of a multiplier gain-curve run: the
// voltage being measured, its count rate and a button that cancels the run.
#pragma once

#include <QDialog>

class QLabel;

class CDlgMultiplierGainCurveStatus final : public QDialog {
    Q_OBJECT
public:
    // Built and shown at once by the gain-curve run, which deletes it. Without an owner
    // it has no parent; with one (a modal sheet) it is the owner's window, so that it
    // takes input while the sheet is modal, and stands in the middle of its screen.
    explicit CDlgMultiplierGainCurveStatus(QWidget* owner = nullptr);
    ~CDlgMultiplierGainCurveStatus() override;

    // Lets the UI thread process what is waiting (so the cancel button works), shows
    // the voltage and the count rate, and answers false once the run was cancelled.
    bool UpdateGainCurveStatus(double voltage, double counts);
    bool IsCancelled() const { return m_bCancelled; }

protected:
    // Escape and the window's close act as "Cancel Acquisition": the flag is set and
    // the window stays until the run deletes it.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_bCancelled = false;
    QLabel* m_voltage = nullptr;
    QLabel* m_counts = nullptr;
};
