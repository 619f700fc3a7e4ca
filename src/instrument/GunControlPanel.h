// The electron-gun control panel's controls and rules, shared by its two forms: the
// docking pane's dialog and the modeless window. Beam on, off and at 2 kV, voltage,
// blanking, filament on and off, warm-up, filament and standby currents, standby, the
// Wehnelt, storing set-points, and the emission read every 250 ms. Every action goes to
// the controller; the panel keeps only the last valid field values.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class CSystemControl;
class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;
struct NMUPDOWN;

namespace platform {
class CUpDownControl;
}

class CGunControlPanel : public QObject {
    Q_OBJECT
public:
    // Where the two forms differ: the window's value fields are read-only and it has a
    // "Current" frame around the filament and emission frames; the pane's fields apply
    // every change of their text and its standby arrows put the gun user's section.
    enum class Form { Window, Pane };

    static constexpr int POLL_INTERVAL_MS = 250;
    static constexpr unsigned IDS_WARMUP_QUESTION = 4;
    static constexpr unsigned IDS_EMISSION_OVER_LIMIT = 133;
    static constexpr unsigned IDS_OPERATING_CURRENT_RANGE = 62710;

    // Builds the controls into host (which takes the returned layout).
    CGunControlPanel(QWidget* host, CSystemControl& control, Form form);
    ~CGunControlPanel() override;

    QLayout* Layout() const { return m_layout; }

    // Set-up: every value shown (and so applied again), the target-current controls shown
    // by "estimate_target_current", and (with startPoll) the poll started.
    void SetUp(bool startPoll = true);
    // The four set-points in their fields (each write runs the field's handler), the
    // emission and target fields emptied, and the enabling rules.
    void ShowAllValues();
    // The enabling table; with allow false every control is disabled and every push-like
    // button released. The rules applied after an action use the last allow given.
    void EnableControls(bool allow);
    void EnableControls() { EnableControls(m_bAllow); }
    // The pane's lock: the enabling rules with allow = not lock.
    void LockControls(bool lock) { EnableControls(!lock); }
    // With on, the operating current in the current field and the "Standby" box set; then
    // the enabling rules with allow.
    void ShowStandby(bool on);
    // The window's refresh from the controller: the beam-voltage and Wehnelt set-points
    // shown, their next text changes ignored.
    void RefreshBeamValues();
    // The pane's idle update of "Warm-up" and both "Setpoint" buttons by the state rules
    // (nothing while the pane is locked).
    void UpdateCommandButtons();

    // The poll's tick: the emission current (and the target estimate) with the filament
    // on and out of standby, and the report of a reading over the limit.
    void OnTimer();
    QTimer& PollTimer() { return m_timer; }

    // The warm-up question (string 4): Yes runs the warm-up as the "Warm-up" button.
    void AskWarmUp();
    // The "Warm-up" button: after a completed warm-up the operating current is shown in
    // the current field, which makes it the set-point.
    void OnWarmUp();

    // The last valid values of the fields and the last target estimate.
    CSystemControl& m_control;
    bool m_bSkipVoltageChange = false;
    bool m_bSkipWehneltChange = false;
    float m_fBeamVoltage = 0.0f;     // V
    float m_fFilamentCurrent = 0.0f; // A
    float m_fWehneltPercent = 0.0f;  // %
    float m_fStandbyCurrent = 0.0f;  // A
    float m_fTargetCurrent = 0.0f;   // nA
    // The pane's first click on filament "On" offers the warm-up.
    bool m_bWarmUpOffer = true;

private:
    void Build(QWidget* host);
    // A frame with a grid, and its first row of buttons across columns.
    QGroupBox* MakeFrame(QWidget* host, unsigned id, const QString& title);
    static void AddButtonRow(QGroupBox* frame, const std::vector<QPushButton*>& buttons, int columns);
    QGroupBox* BuildBeamFrame(QWidget* host);
    QGroupBox* BuildFilamentFrame(QWidget* host);
    QGroupBox* BuildEmissionFrame(QWidget* host);
    // A value field; with a handler, also the member that keeps its last applied value and
    // the format it is shown in (null for the read-only emission and target fields).
    QLineEdit* MakeField(QWidget* parent, unsigned id, void (CGunControlPanel::*handler)(),
                         float CGunControlPanel::*applied = nullptr, const char* format = nullptr);
    // How an up-down steps its field: the member of its last applied value, step, range
    // (the maximum the filament current limit when limitMaximum), format; whether the
    // enabling rules follow and whether the pane puts the gun user's section after it.
    struct SpinRule {
        QLineEdit* field;
        float CGunControlPanel::*applied;
        float step;
        float minimum;
        float maximum;
        bool limitMaximum;
        const char* format;
        bool enabling;
        bool saveSection;
    };
    platform::CUpDownControl* MakeUpDown(QWidget* parent, unsigned id, const SpinRule& rule);
    QPushButton* MakePushLike(QWidget* parent, unsigned id, const QString& text);
    QPushButton* MakeButton(QWidget* parent, unsigned id, const QString& text);
    QCheckBox* MakeCheck(QWidget* parent, unsigned id, const QString& text);
    QLabel* MakeLabel(QWidget* parent, unsigned id, const QString& text);
    // Writes a field's text; the field's handler runs for every write, also of the text
    // it holds already, as an edit control reports each write.
    void WriteField(QLineEdit* field, const QString& text);
    QWidget* MessageOwner() const;
    float CurrentLimit() const;

    // A value field's text checked for its handler: a number within minimum..maximum is
    // stored into value (true); a number out of range shows the range message; a text that
    // does not start with a number (empty, or a letter first) leaves value as it was, with
    // no message. Either refusal answers false and applies nothing.
    bool TakeFieldValue(QLineEdit* field, float& value, float minimum, float maximum, const QString& name);
    // Enter in a field, or the field losing the focus: a text that is not a number gives
    // way to the last applied value again, so the field shows what the gun runs at.
    void ShowAppliedIfNotNumber(QLineEdit* field, float CGunControlPanel::*applied, const char* format);
    // Text changes of the value fields.
    void OnVoltageChange();
    void OnFilamentCurrentChange();
    void OnStandbyCurrentChange();
    void OnWehneltChange();
    // Arrows: the field stepped within its range and written; a field whose text is not a
    // number steps from its last applied value.
    void OnSpin(NMUPDOWN& notify, const SpinRule& rule);
    // Buttons.
    void OnBeamOn();
    void OnBeamOff();
    void OnBeam2kV();
    void OnBlank();
    void OnFilamentOn();
    void OnFilamentOff();
    void OnStandby();
    void OnFilamentSetpoint();
    void OnWehneltSetpoint();
    void ShowWehneltSetpoint();
    // "Warm-up", filament "Setpoint" and Wehnelt "Setpoint" by the state rules.
    void EnableCommandButtons();
    bool ReportOpen() const;
    void SetReportOpen(bool open);

    const Form m_form;
    bool m_bAllow = true;
    QLayout* m_layout = nullptr;
    QTimer m_timer;

    QGroupBox* m_beamFrame = nullptr;
    QGroupBox* m_filamentFrame = nullptr;
    QGroupBox* m_emissionFrame = nullptr;
    QGroupBox* m_currentFrame = nullptr; // the window's only
    QPushButton* m_beamOn = nullptr;
    QPushButton* m_beam2kV = nullptr;
    QPushButton* m_beamOff = nullptr;
    QLineEdit* m_voltage = nullptr;
    std::vector<QWidget*> m_voltageControls; // label, up-down, unit
    QCheckBox* m_blank = nullptr;
    QPushButton* m_filamentOn = nullptr;
    QPushButton* m_warmUp = nullptr;
    QPushButton* m_filamentOff = nullptr;
    QLineEdit* m_current = nullptr;
    std::vector<QWidget*> m_currentControls; // label, both up-downs, unit
    QPushButton* m_filamentSetpoint = nullptr;
    QLineEdit* m_standbyCurrent = nullptr;
    QCheckBox* m_standby = nullptr;
    std::vector<QWidget*> m_standbyControls; // standby label, up-downs, unit; Wehnelt label, up-down, unit
    QLineEdit* m_wehnelt = nullptr;
    QPushButton* m_wehneltSetpoint = nullptr;
    QLineEdit* m_emission = nullptr;
    QLineEdit* m_target = nullptr;
    std::vector<QWidget*> m_emissionControls; // labels and units of emission and target
    std::vector<QWidget*> m_targetControls;   // 1759, 1723, 1760
    std::vector<QPushButton*> m_pushLike;     // released when locked
    std::vector<QWidget*> m_all;              // every control
};
