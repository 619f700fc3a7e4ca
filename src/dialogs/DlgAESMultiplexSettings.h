// The "Multiplex Settings" dialog: the multiplex's regions with their windows, steps and
// sweeps, the cycles and the total time they take, and the common settings buttons.
#pragma once

#include "dialogs/DlgRegionSettings.h"

class CDlgAESMultiplexSettings : public CDlgRegionSettings {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 193;

    explicit CDlgAESMultiplexSettings(QWidget* parent = nullptr);
    ~CDlgAESMultiplexSettings() override;

    // Appends a copy of region; a region that holds data goes in at its sweeps per cycle
    // (its sweeps divided by cycles, when cycles > 0), and the dialog takes those cycles.
    void AddRegion(const CAESSurvey& region, int cycles);
    // The dialog's regions in order, through one cursor for every multiplex dialog
    // (restarted by first); nullptr past the end.
    CAESSurvey* GetNextRegion(bool first);

    int m_nCycles = 10;
    float m_fTotalMinutes = 60.0f;

protected:
    void InitDialog() override;
    bool ApplySettings() override;
    void OnRegionEdited() override;

private:
    // The minutes of one cycle: the current region's fields and every other region's
    // own time; false where the current fields give no time.
    bool CycleMinutes(float& minutes) const;
    void UpdateTotalTime();
    void UpdateCycles();

    static int s_nRegionCursor;
    QLineEdit* m_pCycles = nullptr;    // 1207
    QLineEdit* m_pTotalTime = nullptr; // 1405
};
