// The "General" page of the "Hardware Properties" sheet: the filament currents and limit,
// the emission limit and offset, the beam and analyzer scale factors, the sweep delay,
// the Wehnelt set-points, how the target current is obtained, automatic un-blanking and
// the ion gun's remote level.
#pragma once

#include <QWidget>

#include <functional>

class CSystemControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CPageHardwareAES : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 160;
    static constexpr unsigned IDS_BEAM_SCALE_WARNING = 3;
    static constexpr unsigned IDS_SAVE_COPY = 6;

    explicit CPageHardwareAES(CSystemControl& control, QWidget* parent = nullptr);
    ~CPageHardwareAES() override;

    // Opening, after the members were filled: the fields, the remembered beam scale
    // factor, the settings-copy name, the target-current choice; not modified.
    void OnInitDialog();
    // The fields into the members in the page's order, each with its range check; the
    // first refusal shows its message, selects the field and answers false.
    bool UpdateValues();
    // Apply and OK: the exchange, the question before a scale change, the controller's
    // apply, and the offer of a settings copy when the page was changed. False keeps the
    // sheet open.
    bool OnApply();

    bool IsModified() const { return m_bModified; }
    // Called with the page's modified state whenever it changes (the sheet's Apply).
    void SetModifiedHandler(std::function<void(bool)> handler) { m_onModified = std::move(handler); }

    float m_fOperatingCurrent = 0.0f;       // A, "filament_operating_current"
    float m_fDegasCurrent = 0.0f;           // A, "filament_degas_current"
    float m_fCurrentLimit = 0.0f;           // A, "filament_current_limit"
    float m_fEmissionShutdownCurrent = 0.0f; // uA, "emission_current_limit"
    float m_fEmissionCurrentOffset = 0.0f;  // uA, "emission_current_offset"
    float m_fBeamVoltageScaleFactor = 1.0f; // "beam_voltage_gain"
    float m_fAnalyzerEnergyScaleFactor = 1.0f; // "aes_analyzer_gain"
    int m_nSweepDelay = 0;                  // ms, "aes_sweep_delay"
    float m_fWehnelt2kV = 0.0f;             // percent, "user_wehnelt_voltage_2kv"
    float m_fWehnelt3kV = 0.0f;             // percent, "user_wehnelt_voltage_3kv"
    bool m_bUse7406 = false;                // "use_7406"
    bool m_bEstimateTargetCurrent = false;  // "estimate_target_current"
    float m_fEmissionCurrentRatio = 20.0f;  // "emission_current_ratio"
    bool m_bAutoUnblank = false;            // "auto_blank_beam_acquisition"
    bool m_bIonGunRemoteOnLow = true;       // "ion_gun_remote_on_low"

    // The beam scale factor as last confirmed, and whether it was changed and confirmed.
    float m_fBeamVoltageScaleFactorAtOpening = 1.0f;
    bool m_bBeamVoltageScaleChanged = false;

private:
    void SetModified(bool modified);
    void OnCurrentLimitChanged();
    void OnTargetModeChanged();
    void ShowPropertiesFile();
    void Fill();

    CSystemControl& m_control;
    bool m_bModified = false;
    bool m_bFilling = false;
    std::function<void(bool)> m_onModified;

    QLineEdit* m_operating;
    QLineEdit* m_degas;
    QLineEdit* m_limit;
    QLineEdit* m_shutdown;
    QLineEdit* m_offset;
    QLineEdit* m_beamScale;
    QLineEdit* m_analyzerScale;
    QLineEdit* m_sweepDelay;
    QLineEdit* m_wehnelt2kV;
    QLineEdit* m_wehnelt3kV;
    QLineEdit* m_ratio;
    QLabel* m_ratioLabel;
    QRadioButton* m_manual;
    QRadioButton* m_estimate;
    QRadioButton* m_use7406;
    QCheckBox* m_autoUnblank;
    QCheckBox* m_ionGunRemoteOnLow;
    QLabel* m_propertiesFile;
};
