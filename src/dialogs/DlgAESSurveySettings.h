// The "Survey Settings" dialog: a survey's energy window, step, dwell and sweeps, the
// time those take, the process-wide Continuous state and the common settings buttons.
#pragma once

#include "dialogs/DlgAcquisitionSettings.h"

#include <memory>

class CAESSurvey;
class QCheckBox;

class CDlgAESSurveySettings : public CDlgAcquisitionSettings {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 137;

    explicit CDlgAESSurveySettings(QWidget* parent = nullptr);
    ~CDlgAESSurveySettings() override;

    // The survey to edit (not owned); without one the dialog edits a default survey of
    // its own with the saved defaults. True.
    bool SetSurvey(CAESSurvey* survey);

    // Continuous: the sweeps become 1000 on apply; remembered while the program runs.
    static bool s_bContinuous;

protected:
    void InitDialog() override;
    bool ApplySettings() override;
    bool HoldsData() const override;
    CAESGunProperties& GunProperties() override;

private:
    // The read-outs: the time from the sweeps, the sweeps from the time.
    void UpdateTime();
    void UpdateSweeps();
    void OnContinuous(bool on);
    void EnableSweepControls();

    CAESSurvey* m_pSurvey = nullptr;
    std::unique_ptr<CAESSurvey> m_pOwnSurvey;
    QLineEdit* m_pTime = nullptr;        // 1204
    QLabel* m_pTimeLabel = nullptr;      // 1609
    QLabel* m_pTimeUnit = nullptr;       // 1606
    QCheckBox* m_pContinuous = nullptr;  // 1302
};
