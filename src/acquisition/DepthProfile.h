// CDepthProfile: element regions, each a small survey, acquired cycle after cycle while
// the ion gun sputters the sample between cycles (interval mode) or throughout the run
// (continuous mode). Each region keeps one spectrum per cycle; the profile reduces every
// spectrum to its peak-to-peak value, giving one curve per region over the cycles. It
// holds the regions, the curves, the sputter timing, the sequencing that the regions'
// and the sputter's workers drive, and the generic archive block.
#pragma once

#include "acquisition/Data.h"
#include "acquisition/RegionAcquisition.h"
#include "graph/DepthProfileGraphSource.h"
#include "instrument/Sputter.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CAESSurvey;
class CGraph;
class CDepthProfileGraph;

// The sputter modes.
enum SputterMode : int {
    SPUTTER_INTERVAL = 0,   // a cycle, a sputter of fixed time, the next cycle
    SPUTTER_CONTINUOUS = 1, // the gun sputters while the cycles are acquired
};

class CDepthProfile : public CRegionAcquisition, public ISputterOwner, public IDepthProfileGraphSource {
    DECLARE_SERIAL_CLASS(CDepthProfile)
public:
    using Curve = CData<float>;
    using CurveList = CRegionAcquisition::CurveList;

    // The stop-at-end bookkeeping shared by every depth profile (one acquisition runs at
    // a time): set while a Stop at End has cut the cycles, with the cycles it set aside.
    static std::atomic<int> s_bProfileStopAtEnd;
    static std::atomic<int> s_nProfileSavedCycles;

    CDepthProfile();
    // Stops the sputter and a running region first (no report reaches the windows).
    ~CDepthProfile() override;

    // ---- Operations of the base ----------------------------------------------------
    // The base block, then version 1, the sputter parameters, a reserved int, the
    // processed flag and the two curve arrays, each after its count.
    void Serialize(platform::CArchive& ar) override;
    // A named region's read-out is the region's; with no region name the cycle under the
    // point with its sputter time and depth goes to the status pane and the graph's
    // cursor line moves there. The cycle the user sees (counted from depth zero).
    float TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                      const QString& region, int curve) override;
    int EndTrackCursor(platform::CDC* pDC, const QString& region, int curve) override;
    // The named region's shift dialog; a recorded shift becomes "Shift %g %s" (every
    // cycle) or "Shift %g %s:%d" (one cycle) in the profile's history, an unrecorded one
    // rebuilds the curves from the shifted raw spectra. 2 without such a region.
    int ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing) override;
    // The history commands handed to the regions' spectra, the processed curves rebuilt
    // from them; a shift or a depth-profile smoothing carries the other regions along as
    // processed copies. False for a command the profile does not know.
    bool ApplyProcessing(const QString& command, bool redraw) override;
    // The menu rule: nothing while incomplete, nothing after a concentration or a
    // depth-profile smoothing, no second conversion to counts, no differentiation.
    bool CanApplyProcessing(const QString& command) override;
    // The processed curves and every region's processing go; the history is emptied.
    int RevertProcessing(bool redraw) override;
    // The continue dialog (minutes from 10 in continuous mode, else cycles from 10), the
    // amount in *additional; 2 without a dialog while acquiring or before the first cycle.
    int EditContinue(float* additional) override;
    void SetViewProcessed(bool viewProcessed) override;
    // The completion: the base step, the gun properties, the counters at -1, the curves
    // rebuilt; then the acquiring flag off.
    void OnAcquisitionComplete() override;

    // ---- The depth profile's own operations ---------------------------------------------
    // The sputter's once-a-second call (its worker thread); generic: 0.
    int OnSputterProgress(int64_t elapsedSeconds, bool done) override;
    // The x-axis dialog on the graph; true when it changed the axis.
    virtual bool EditXAxis();
    virtual float GetMinutesPerCycle() const;
    virtual float GetDepthPerCycle() const;
    virtual void LoadGunProperties();
    // One value per region and cycle: the raw spectra's peak-to-peak values; without
    // rebuild only the cycles acquired since the last call are added. False without
    // regions.
    virtual bool BuildRawCurves(bool rebuild);
    virtual bool BuildProcessedCurves();
    virtual bool ApplyDepthProfileSmooth();
    // The run's bookkeeping: x < 1 a new run; otherwise a continue by (int)x cycles
    // (interval) or by x minutes (continuous).
    virtual int PrepareRun(CQuillonDoc* notifyTarget, float x, bool setUpHardware, int pointsRemaining);
    // BuildRawCurves, the history replayed, the graph updated; the first result.
    virtual bool RebuildCurves(bool rebuild);

    // ---- Curves (the data mutex guards them) -------------------------------------------------
    // The shown curve of region i (processed while those are viewed), or nullptr.
    const Curve* GetCurve(int index) const;
    void ResetRawCurves();
    void DeleteRawCurves();
    void DeleteProcessedCurves();
    // The time one cycle's scans take, in minutes.
    float GetCycleAcquisitionMinutes() const;
    // The status text of the cursor read-out at cycle (counted from the first cycle).
    QString CursorText(int cycle, bool angstroms) const;
    // The range of the shown curves; 0..100 for concentrations in percent. False as soon
    // as one region has no value.
    bool GetValueRange(float* minimum, float* maximum) const;
    // Drops the run's data and flags: "Profile Cancelled".
    void CancelRun();
    // The sputter (its elapsed minutes are read by the sequencing).
    CSputter& Sputter() { return m_sputter; }
    // The graph of the profile, as its own class (nullptr until the AES class makes one).
    CDepthProfileGraph* GetProfileGraph() const;

    // ---- What the depth-profile graph reads (RegionGraphLink.cpp) --------------------------
    std::recursive_mutex& ProfileLock() const override { return DataMutex(); }
    int Cycles() const override { return m_nCycles; }
    int PreSputterCycles() const override { return m_nPreSputterCycles; }
    int CurrentCycle() const override { return m_nCurrentCycle; }
    float MinutesPerCycle() const override { return GetMinutesPerCycle(); }
    float DepthPerCycle() const override { return GetDepthPerCycle(); }
    int ProfileRegionCount() const override { return m_nRegions; }
    QString ProfileRegionName(int region) const override;
    SurveyCurve CycleCurve(int region) const override;
    void CycleValueRange(float* minimum, float* maximum) const override { GetValueRange(minimum, maximum); }
    SurveyDataState DataState() const override;
    // A depth-profile graph is attached through what the profile answers it.
    void AttachGraph(CGraph* graph) override;

    // ---- Fields ------------------------------------------------------------------------
    CurveList m_rawCurves;
    CurveList m_processedCurves;
    std::atomic<int> m_nSputterMode{SPUTTER_INTERVAL};
    std::atomic<int> m_nPreSputterCycles{0};
    std::atomic<float> m_fTotalSputterMinutes{0.0f};
    std::atomic<float> m_fSputterMinutes{0.0f};
    std::atomic<float> m_fSputterRate{0.0f};

protected:
    // Stops the sputter and the regions (their reports no longer reach the profile);
    // every class of the profile calls it first in its destructor.
    void StopRun();
    // The curves again after a region's data dialog changed its data.
    void OnRegionDataEdited() override;
    // Starts region m_nCurrentRegion of the current cycle (a new spectrum). False when it
    // did not start.
    bool StartCurrentRegion();
    // Starts a sputter of minutes (0: until stopped). When it cannot start, the run ends
    // with what it holds and the user is told why; false then.
    bool StartSputter(float minutes);
    // The end of the run's last cycle: completion, "Profile Complete".
    void CompleteRun();
    // Ends the run with the cycles every region holds (as Stop at End would), or cancels
    // when no cycle is complete.
    int EndWithCompleteCycles();
    // The sequencing of regions and cycles, one thread at a time (Sequence takes the
    // lock, SequenceRegions is the work).
    int Sequence(CAcquisition* sender, bool finished);
    int SequenceRegions(CAcquisition* sender, bool finished);
    // The processed curves rebuilt from the regions' processed spectra, after a command
    // has processed them.
    void RebuildProcessedValues() override;
    void DeleteProcessedValues() override;
    void DeleteAllValues() override;
    void ResetValues() override { ResetRawCurves(); }
    // The completion's work without clearing the acquiring flag (the completion does that
    // last).
    void CompleteProfileRun();
    // StartNextPoint's and FinishAcquisition's work.
    int ContinueNextPoint();
    int FinishRun();
    // The sputter's call of the AES class: status countdown, the sequencing at its end.
    int SputterProgress(int64_t elapsedSeconds, bool done);

    CSputter m_sputter;

private:
    // Every region keeps only its first cycles spectra.
    void KeepCycles(int cycles);
    std::recursive_mutex m_sequenceMutex;
};
