// The modal window "Conditioning" (template 305): the operator chooses the steps (filament
// degas, beam, multiplier, extended) and their values, starts the procedure and watches
// its status; a one-second timer drives it. The electron-gun pane is locked while the
// window exists.
#pragma once

#include "instrument/ConditioningProcedure.h"
#include "instrument/DialogExt.h"

#include <QTimer>

#include <memory>
#include <vector>

class CSystemControl;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace platform {
class CUpDownControl;
}

class CDlgConditionAll : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 305;
    static constexpr unsigned IDS_NOTE = 63300;
    static constexpr unsigned IDS_CAUTION = 63301;
    static constexpr unsigned IDS_CONTINUE = 63302;
    static constexpr unsigned IDS_STOP_QUESTION = 63303;
    static constexpr unsigned IDS_STOP_CAPTION = 63304;

    // Takes the choices and values from the controller and locks the gun pane.
    explicit CDlgConditionAll(CSystemControl& control, QWidget* parent = nullptr);
    // Unlocks the gun pane.
    ~CDlgConditionAll() override;

    // Dialog initialisation: the check boxes and fields, the enabling rules, the timer.
    void OnInitDialog();
    // The timer's tick.
    void OnTimer();
    // Start, and Stop while a step runs.
    void OnStart();
    void OnDefaults();
    // Close, Esc and the close box: while a step runs the stop question first.
    void reject() override;
    int exec() override;

    QTimer& Timer() { return m_timer; }
    const CConditioningProcedure& Procedure() const { return m_procedure; }
    CConditioningProcedure& Procedure() { return m_procedure; }

    CSystemControl& m_control;
    ConditioningChoices m_choices;
    ConditioningValues m_values;

private:
    // One value field with its up-down: its member, step and limits.
    struct Field {
        QLineEdit* edit = nullptr;
        platform::CUpDownControl* upDown = nullptr;
        double ConditioningValues::*value = nullptr;
        double step = 1.0;
        double minimum = 0.0;
        double maximum = 0.0;
        std::vector<QWidget*> labels;
    };
    QGroupBox* MakeFrame(unsigned id);
    QCheckBox* MakeCheck(QWidget* parent, unsigned id, const QString& text, bool ConditioningChoices::*choice);
    QLineEdit* MakeEdit(QWidget* parent, unsigned id, bool readOnly);
    QLabel* MakeLabel(QWidget* parent, unsigned id, const QString& text);
    // A row of label, field, up-down and unit in grid.
    Field* AddField(QWidget* parent, QGridLayout* grid, int row, const QString& label, unsigned labelId,
                    unsigned editId, unsigned upDownId, const QString& unit, unsigned unitId,
                    double ConditioningValues::*value, double step, double minimum, double maximum);
    void OnSpin(NMUPDOWN& notify, Field& field);
    // Every field checked in order and each valid value stored (a field with an empty
    // range only when its step is in plan); false at the first out of range.
    bool ValidateFields(const ConditioningPlan& plan);
    bool AskStop();
    void UpdateControls();
    void UpdateStatus();
    void ShowValues();
    void OnChanged();
    void OnCompleted();

    CConditioningProcedure m_procedure;
    QTimer m_timer;
    std::vector<std::unique_ptr<Field>> m_fields;
    Field* m_degasTime = nullptr;
    Field* m_beamStart = nullptr;
    Field* m_beamEnd = nullptr;
    Field* m_beamTime = nullptr;
    Field* m_multiplierStart = nullptr;
    Field* m_multiplierEnd = nullptr;
    Field* m_multiplierTime = nullptr;
    Field* m_maxCounts = nullptr;
    Field* m_analyzer = nullptr;
    Field* m_extendedTime = nullptr;
    std::vector<std::pair<QCheckBox*, bool ConditioningChoices::*>> m_checks;
    QGroupBox* m_degasFrame = nullptr;
    QGroupBox* m_beamFrame = nullptr;
    QGroupBox* m_multiplierFrame = nullptr;
    QCheckBox* m_degasCheck = nullptr;
    QCheckBox* m_beamCheck = nullptr;
    QCheckBox* m_multiplierCheck = nullptr;
    QCheckBox* m_extendedCheck = nullptr;
    QCheckBox* m_filamentOnCheck = nullptr;
    QCheckBox* m_dynamicCheck = nullptr;
    QCheckBox* m_standbyCheck = nullptr;
    QCheckBox* m_closeCheck = nullptr;
    QLineEdit* m_degasStart = nullptr;
    QLineEdit* m_degasEnd = nullptr;
    std::vector<QWidget*> m_degasCurrentControls; // the two current fields, labels and units
    QLabel* m_filamentOnCurrent = nullptr;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_firstLabel = nullptr;
    QLineEdit* m_firstValue = nullptr;
    QLabel* m_firstUnit = nullptr;
    QLabel* m_secondLabel = nullptr;
    QLineEdit* m_secondValue = nullptr;
    QLabel* m_secondUnit = nullptr;
    QLineEdit* m_stepTime = nullptr;
    QLineEdit* m_planTime = nullptr;
    QProgressBar* m_stepBar = nullptr;
    QProgressBar* m_planBar = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_defaults = nullptr;
    QPushButton* m_close = nullptr;
};
