// The diagnostics window: direct access to the board's raw channels (the eight analog
// outputs in volts, the eight digital lines and the two analog inputs), past every rule
// of the instrument operations. Modeless; it deletes itself when it closes.
#pragma once

#include "instrument/DialogExt.h"

#include <array>

class CSystemControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CDlgDiagnosticsDorv : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 293;
    static constexpr int CHANNELS = 8;
    static constexpr int TIMER_INTERVAL_MS = 1000;
    static constexpr int READS_PER_INPUT = 10;

    // Builds and shows the window at once: every voltage field to "0.00", which writes
    // 0 V to outputs 0..7; the input reading on; the 1 s timer started. The controller
    // forgets the window when it is destroyed.
    explicit CDlgDiagnosticsDorv(CSystemControl& control, QWidget* parent = nullptr);
    ~CDlgDiagnosticsDorv() override;

    // Handlers, public so that they can be driven as the controls drive them.
    // The field of channel n changed: checked for 0..5 V, then written.
    void OnVoltageChanged(int channel);
    // An arrow of channel n's up-down: the field stepped by 0.01 V within 0..5 V.
    void OnVoltageSpin(int channel, NMUPDOWN& notify);
    // Line n's button: the line follows the button (1 when pressed).
    void OnLineClicked(int line);
    // "Enabled": the input reading follows the box.
    void OnReadingClicked();
    // The timer: the means of ten reads of each input, or dashes while reading is off.
    void OnTimer();

    bool IsReading() const { return m_bReading; }

private:
    CSystemControl& m_control;
    bool m_bReading = true;
    QLabel* m_status = nullptr;
    std::array<QLineEdit*, CHANNELS> m_voltages{};
    std::array<QPushButton*, CHANNELS> m_lines{};
    QLabel* m_emission = nullptr;
    QLabel* m_data = nullptr;
    QCheckBox* m_enabled = nullptr;
    QTimer* m_timer = nullptr;
};
