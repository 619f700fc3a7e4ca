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
    // The depth-profile settings dialog on copies of the regions and the sputter timing;
    // Apply and Acquire replace the regions and take the timing, the gun settings go
    // into the profile and every region. 2 while acquiring. The dialog's result.
    int EditSettings() override;
    // The edit dialog on copies of the regions (ContinueEditDialogs.cpp): as the
    // multiplex's, and cycles removed at the start and the end (a removal that would
    // leave fewer than two cycles is not made); then the sputter time rescaled and the
    // curves rebuilt. False without a dialog while acquiring or without regions.
    bool EditAcquisition() override;
    void SaveDefaults() override;
    void ApplyViewSettings() override;
    void GetInfoText(QString& text, const QString& region) override;
    void SetTargetCurrent(double amperes) override;
    int OnRegionComplete(CAcquisition* sender, bool finished) override;
    // "AtomicConcentration" (one set of percentages per cycle from the table's Sens3;
    // a failure replays the history and records nothing) and "Differentiate" (every
    // region with its own point count, then per eV); anything else as the generic
    // profile does.
    bool ApplyProcessing(const QString& command, bool redraw) override;
    // Nothing while acquiring; a first differentiation and a concentration of
    // differentiated data are offered; the rest by the generic rule.
    bool CanApplyProcessing(const QString& command) override;
    // The generic completion, the gun properties into every region, the history replayed.
    void OnAcquisitionComplete() override;
    // The text and DIF forms (DepthProfileText.cpp): the header with the sputter time,
    // the pre-sputter line, the optional lines, the table of values per cycle and region
    // and one survey block per cycle and region; the probe of the header; the import,
    // which replaces the regions and curves by the file's (complete) or, refused, leaves
    // the profile empty and tells the user why; and the DIF export of the cycles the
    // cycle chooser gives, one file per cycle beside the file given, which itself is
    // left as it is (false when a cycle file cannot be written or the regions' steps have
    // no common step).
    bool ImportText(platform::CTextFile& file) override;
    bool IsTextFile(platform::CTextFile& file) override;
    bool ExportText(platform::CTextFile& file) override;
    bool ExportDIF(platform::CTextFile& file) override;

    // ---- The depth profile's own operations --------------------------------------------
    int OnSputterProgress(int64_t elapsedSeconds, bool done) override;
    // The x-axis dialog through the x-axis editor: true when it changed the graph's axis.
    bool EditXAxis() override;
    void LoadGunProperties() override;
    // One percentage per region for each cycle every region has scanned; false when the
    // table is missing, the data are not differentiated, a region's element or factor is
    // missing (messages 115, 119) or a cycle has no signal at all.
    bool ComputeAtomicConcentration() override;
    // Finds the region among those in use, removes and deletes it; false when absent
    // (the caller adjusts the count in use).
    bool RemoveRegion(CAESSurvey* region);
    // The sputter minutes of the data after t1 cycles were removed at the start and t2 at
    // the end, with the pre-sputter count before.
    void RescaleSputterTime(int removedFirst, int removedLast, int oldPreSputterCycles);

    // The multiplier voltage, the gun properties and the time per step of new regions
    // are the region acquisition's (m_fMultiplierVoltage, m_gunProperties,
    // m_fRegionTimePerStep).

private:
};

// The x-axis editor of a depth profile: true when it ended with OK and changed the
// graph's axis. Without an editor set the seam answers Cancel (false).
using ProfileXAxisEditor = bool (*)(CAESDepthProfile& profile);
void SetProfileXAxisEditor(ProfileXAxisEditor editor);

// The choice of the cycles a DIF export writes: from the profile's cycles and pre-sputter
// cycles, IDOK with the first and last cycle index (from 0) or any other result to write
// nothing. Without a chooser set the seam answers IDOK with every cycle, the choice the
// dialog opens with.
using ProfileCycleChooser = int (*)(int cycles, int preSputterCycles, int* first, int* last);
void SetProfileCycleChooser(ProfileCycleChooser chooser);

// The file of cycle index cycle of a cycle DIF export to path: the cycle number put
// before the first "." of the file name (in front of a name without one), in the same
// folder.
QString CycleFilePath(const QString& path, int cycle);
