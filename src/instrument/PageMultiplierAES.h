// The "AES" page of the "Multiplier Properties" sheet: automatic multiplier voltage
// (Auto EMS) with its four count set-points, the gain-curve settings, the default
// voltage, and the acquisition of the gain curve with its plot.
#pragma once

#include "instrument/PageMultiplier.h"

#include <vector>

class CSystemControl;
class QCheckBox;
class QLineEdit;

class CPageMultiplierAES : public CPageMultiplier {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 178;
    static constexpr unsigned IDS_BEAM_CURRENT_QUESTION = 169;

    explicit CPageMultiplierAES(CSystemControl& control, QWidget* parent = nullptr);
    ~CPageMultiplierAES() override;

    // Opening, after the members were filled: the Auto EMS box and its enabling, every
    // value written with "%.0f".
    void OnInitDialog();
    // Every field checked with its range in the page's order; the first refusal shows
    // its message and answers false; each accepted value is stored.
    bool ValidateFields();
    // "Acquire Gain Curve": the fields checked, the beam-current question, the run with
    // its progress window, and the knee as the new default voltage.
    void AcquireGainCurve();

    bool m_bAutoEms = true;                // "aes_multiplier_auto_ems"
    float m_fSetpointAlign = 0.0f;         // percent, "aes_multiplier_setpoint_percent_align"
    float m_fSetpointSurvey = 0.0f;        // "aes_multiplier_setpoint_percent_survey"
    float m_fSetpointProfile = 0.0f;       // "aes_multiplier_setpoint_percent_profile"
    float m_fSetpointMultiplex = 0.0f;     // "aes_multiplier_setpoint_percent_multiplex"

private:
    void OnAutoEms();

    struct Field {
        QLineEdit* edit;
        float* value;
        float minimum, maximum;
        QString name; // the field's name in the range message
    };
    CSystemControl& m_control;
    QCheckBox* m_autoEms = nullptr;
    std::vector<Field> m_fields;
    // The frames, labels, units and fields Auto EMS enables.
    std::vector<QWidget*> m_autoEmsControls;
    QLineEdit* m_startingVoltage = nullptr;
    QLineEdit* m_voltagePerStep = nullptr;
    QLineEdit* m_defaultVoltage = nullptr;
};
