// CAESDepthProfile: the depth profile of the instrument: the multiplier voltage and the
// gun properties of the run, the default dwell of new regions, its graph, the start with
// the gun preparation, the multiplier search and the sputter, the sputter's progress,
// completion, the settings section, the info text and the archive block.
#pragma once

#include "acquisition/DepthProfile.h"
#include "instrument/AESGunProperties.h"

#include <atomic>
#include <memory>

class CSystemControl;

class CAESDepthProfile : public CDepthProfile {
    DECLARE_SERIAL_CLASS(CAESDepthProfile)
public:
    // A new profile: 62 cycles, 1 pre-sputter cycle, 1 minute sputters and 50 ms per
    // step for new regions, then the settings' defaults, and its graph.
    CAESDepthProfile();
    ~CAESDepthProfile() override;

    // ---- Operations of the base ----------------------------------------------------
    // The generic block, then version 1, the region list, the multiplier voltage, one
    // reserved byte, the gun properties and the graph.
    void Serialize(platform::CArchive& ar) override;
    // The same sputter parameters, cycles and regions (each its own setup copy).
    std::unique_ptr<CAcquisition> CloneSetup() const override;
    // A new run (additional 0) or a continue by cycles (interval) or minutes (continuous).
    // 0 when refused: no regions, no controller, a continuous profile asked to be one
    // point of several, a sputter or a region that cannot start.
    int Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining) override;
    int StartNextPoint(CQuillonDoc* notifyTarget) override;
    int FinishAcquisition() override;
    bool CanEditSelection(bool regionLevel, const QString& region) override;
    bool LoadDefaults() override; // section "acquisition_aes_depth_profiles"
    void SaveDefaults() override;
    void ApplyViewSettings() override;
    void GetInfoText(QString& text, const QString& region) override;
    void SetTargetCurrent(double amperes) override;
    int OnRegionComplete(CAcquisition* sender, bool finished) override;
    // The generic completion, the gun properties into every region, the history replayed.
    void OnAcquisitionComplete() override;

    // ---- The depth profile's own operations --------------------------------------------
    int OnSputterProgress(int64_t elapsedSeconds, bool done) override;
    // The x-axis dialog (answers Cancel until it is built).
    bool EditXAxis() override;
    void LoadGunProperties() override;
    virtual bool ComputeAtomicConcentration();
    // Finds the region among those in use, removes and deletes it; false when absent
    // (the caller adjusts the count in use).
    bool RemoveRegion(CAESSurvey* region);
    // The sputter minutes of the data after t1 cycles were removed at the start and t2 at
    // the end, with the pre-sputter count before.
    void RescaleSputterTime(int removedFirst, int removedLast, int oldPreSputterCycles);

    // ---- Fields ------------------------------------------------------------------------
    std::atomic<float> m_fMultiplierVoltage{0.0f}; // V, copied into every region
    CAESGunProperties m_gunProperties;
    float m_fRegionTimePerStep = 50.0f; // ms per step of new regions

private:
    void RampMultiplier(CSystemControl& control, bool continued);
    // Undoes a start that did not get going.
    int RefuseStart(bool setUpHardware, int plannedCycles, bool continued);
};

// The x-axis editor of a depth profile: true when it ended with OK and changed the
// graph's axis. Until its dialog is built the seam answers Cancel (false).
using ProfileXAxisEditor = bool (*)(CAESDepthProfile& profile);
void SetProfileXAxisEditor(ProfileXAxisEditor editor);
