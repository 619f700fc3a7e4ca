// The "Depth Profile Settings" dialog: the profile's regions with their windows, steps
// and sweeps, the sputter mode with its cycles and times, and the common settings
// buttons.
#pragma once

#include "dialogs/DlgRegionSettings.h"

class QRadioButton;

class CDlgAESDepthProfileSettings : public CDlgRegionSettings {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 144;
    // The sputter modes as the dialog holds them.
    static constexpr int MODE_CONTINUOUS = 0;
    static constexpr int MODE_ALTERNATING = 1;

    explicit CDlgAESDepthProfileSettings(QWidget* parent = nullptr);
    ~CDlgAESDepthProfileSettings() override;

    // Appends a copy of region.
    void AddRegion(const CAESSurvey& region);
    // The dialog's regions in order, through one cursor for every depth-profile dialog
    // (restarted by first); nullptr past the end.
    CAESSurvey* GetNextRegion(bool first);

    int m_nSputterMode = MODE_ALTERNATING;
    int m_nCycles = 62;
    float m_fMinutesPerCycle = 1.0f;
    float m_fTotalMinutes = 60.0f;

protected:
    void InitDialog() override;
    bool ApplySettings() override;

private:
    // Alternating: cycles and minutes per cycle on, the total time off; continuous the
    // reverse.
    void SetMode(int mode);

    static int s_nRegionCursor;
    QLineEdit* m_pCycles = nullptr;          // 1207
    QLineEdit* m_pMinutesPerCycle = nullptr; // 1312
    QLineEdit* m_pTotalTime = nullptr;       // 1405
    QRadioButton* m_pAlternating = nullptr;  // 1617
    QRadioButton* m_pContinuous = nullptr;   // 1618
};
