// CMultiplex: a list of element regions, each a small survey, acquired one after the
// other in cycles; every cycle adds the regions' sweeps to the same running average, and
// after each cycle one peak-to-peak value per region is computed. It holds the regions,
// the cycles, the results and the sequencing that the regions' workers drive, and the
// generic archive block.
#pragma once

#include "acquisition/Data.h"
#include "acquisition/RegionAcquisition.h"
#include "graph/MultiplexGraphSource.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class CAESSurvey;
class CGraph;

class CMultiplex : public CRegionAcquisition, public IMultiplexGraphSource {
    DECLARE_SERIAL_CLASS(CMultiplex)
public:
    using Result = CData<float>;
    using ResultArray = std::vector<std::unique_ptr<Result>>;

    // The stop-at-end bookkeeping shared by every multiplex (one acquisition runs at a
    // time): set while a Stop at End has cut the cycles, with the cycles it set aside.
    static std::atomic<int> s_bMultiplexStopAtEnd;
    static std::atomic<int> s_nMultiplexSavedCycles;

    CMultiplex();
    // Stops a running region first (no report reaches the windows), then deletes the
    // regions, the results and the graph.
    ~CMultiplex() override;

    // ---- Operations of the base ----------------------------------------------------
    // The base block, then version 0, regions in use, cycles, processed flag and the two
    // result arrays, each after its count.
    void Serialize(platform::CArchive& ar) override;
    // The next cycle of a multi-point run: region 0 of the current cycle starts again.
    int StartNextPoint(CQuillonDoc* notifyTarget) override;
    // The end of a multi-point run: the instrument is put to rest; a Stop Now cancels,
    // anything else completes.
    int FinishAcquisition() override;
    // The named region's answers.
    float TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                      const QString& region, int curve) override;
    int EndTrackCursor(platform::CDC* pDC, const QString& region, int curve) override;
    bool CanEditSelection(bool regionLevel, const QString& region) override;
    int MarkElementAt(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom,
                      const QString& region) override; // 0
    // The continue dialog from 10 cycles, the cycles in *additional; 2 without a dialog
    // while acquiring or before the first cycle.
    int EditContinue(float* additional) override;
    // The region's shift; recorded, every other region is carried along as processed.
    int ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing) override;
    // The sequencing of regions and cycles, run on the worker of the region that
    // stored a point (finished false) or ended its scan (finished true).
    int OnRegionComplete(CAcquisition* sender, bool finished) override;
    void SetViewProcessed(bool viewProcessed) override;
    void ApplyViewSettings() override;
    // The processing commands that act on every region's curves: Smooth, Scale and
    // ConvertToCounts go to every region, "Shift %g %s" to the region named (the others
    // get a processed copy the first time); then the processed peak-to-peak values and
    // the history line. False for any other command.
    bool ApplyProcessing(const QString& command, bool redraw) override;
    // The document's update rule for the processing commands.
    bool CanApplyProcessing(const QString& command) override;
    // Processed results, every region's processing and the history dropped; raw data
    // shown again. 1.
    int RevertProcessing(bool redraw) override;

    // ---- The multiplex's own operations ------------------------------------------------
    // The concentration table on the multiplex graph (its heading, then each region's
    // name and concentration in the option's region order): added once, its text
    // replaced afterwards. Runs on the UI thread.
    virtual void AddConcentrationAnnotation();
    // Value 0 of each region's result array: the peak-to-peak value of its raw curve 0
    // (processed: of its shown processed curve 0). False without regions.
    virtual bool ComputePeakToPeak();
    virtual bool ComputeProcessedPeakToPeak();
    // The run's bookkeeping: x < 1 a new run, otherwise a continue by (int)x cycles.
    virtual int PrepareRun(CQuillonDoc* notifyTarget, float x, bool setUpHardware, int pointsRemaining);

    // ---- Regions and results (the data mutex guards them) ----------------------------------
    // The shown result of region i (processed while those are viewed), or nullptr when
    // there is none.
    const Result* GetResult(int index) const;
    // The value range of the shown results; 0..100 for concentrations in percent. False
    // as soon as one region has no value.
    bool GetResultRange(float* minimum, float* maximum) const;
    // The indices of the regions in use in the order given (a REGION_ORDER_ value):
    // ascending start energy, list order, ascending name, or descending concentration
    // once one is computed (list order before); every sort keeps equal ones in list
    // order, and any other order is the list order. indices is sized to the regions.
    virtual bool SortRegions(int order, std::vector<int>& indices) const;
    // Value 0 of region i's processed result, 0 when there is none.
    float GetProcessedValue(int index) const;
    int GetRegionCount() const { return m_nRegions.load(); }

    // ---- What the multiplex graphs read (RegionGraphLink.cpp) ------------------------------
    std::recursive_mutex& RegionLock() const override { return DataMutex(); }
    int RegionCount() const override { return GetRegionCount(); }
    const ISurveyGraphSource* Region(int index) const override;
    int CurrentRegion() const override { return m_nCurrentRegion; }
    int ResultCount(int index) const override;
    float ResultValue(int index) const override { return GetResult(index)->GetAt(0); }
    void ResultRange(float* lowest, float* largest) const override { GetResultRange(lowest, largest); }
    float ProcessedValue(int index) const override { return GetProcessedValue(index); }
    void RegionOrder(int order, std::vector<int>& indices) const override { SortRegions(order, indices); }
    SurveyDataState DataState() const override;
    // A multiplex graph is attached through what the multiplex answers it.
    void AttachGraph(CGraph* graph) override;
    void ResetResults();
    void DeleteRawResults();
    void DeleteProcessedResults();
    // A complete multiplex turns its regions' accumulated sweeps back into sweeps per
    // cycle.
    void RestoreRegionSweeps();
    // The sweeps per cycle of region i: as kept by the last run started here, otherwise
    // its sweep count divided by the cycles when the multiplex holds data.
    int SweepsPerCycle(int index) const;
    // The copper test check of a calibration multiplex.
    bool AutoCalibrate();

    // ---- Fields ------------------------------------------------------------------------
    ResultArray m_rawResults;
    ResultArray m_processedResults;

protected:
    // Stops a running region (its reports no longer reach the multiplex) and deletes the
    // regions; every class of the multiplex calls it first in its destructor.
    void StopRegions();
    // Starts region m_nCurrentRegion with x = accumulated sweeps / completed cycles (0 in
    // cycle 0). False when it did not start.
    bool StartCurrentRegion();
    // The regions' curves and sweep counts at the start of a cycle, put back when an
    // emission trip interrupts it.
    void KeepCycleStart();
    void RestoreCycleStart();
    // Keeps every region's sweeps per cycle for later runs; forgets them (one region's,
    // or all for -1) when the region list changes; sets every region back to them.
    void KeepSweepsPerCycle();
    void ForgetSweepsPerCycle(int index);
    void ReturnToSweepsPerCycle();
    // Drops what a cancelled run acquired: results reset, region data cleared, regions
    // at their sweeps per cycle, no run under way.
    void DropRunData();
    // The cancel from the sequencing: the instrument at rest, the data dropped, the
    // progress report and "Multiplex Cancelled".
    void CancelRun();
    // The end of the run's last cycle: completion, results, "Multiplex Complete".
    void CompleteRun(bool instrumentOff);
    // An emission trip: a run in its first cycle is cancelled as a Stop Now would be;
    // a later one completes with the cycles finished, the regions as they stood at the
    // start of the interrupted cycle.
    int EndAfterEmissionTrip();
    // The sequencing of regions and cycles that OnRegionComplete of an instrument's
    // multiplex runs.
    int SequenceRegions(CAcquisition* sender, bool finished);
    // StartNextPoint's work: region m_nCurrentRegion of the current cycle starts again.
    int ContinueNextPoint();
    // FinishAcquisition's work.
    int FinishRun();
    // The processed peak-to-peak values, after a command has processed the regions.
    void RebuildProcessedValues() override;
    void DeleteProcessedValues() override;
    void DeleteAllValues() override;
    void ResetValues() override { ResetResults(); }
    // The kept sweeps and cycle start go with the regions.
    void OnRegionsDeleted() override;
    // The peak-to-peak values again, and the history replayed.
    void OnRegionDataEdited() override;

private:
    struct RegionStart {
        std::vector<std::unique_ptr<Result>> curves;
        int sweeps = 0;
    };
    bool ComputeResults(ResultArray& results, bool processed);

    std::vector<int> m_sweepsPerCycle;     // kept at the start of a new run
    std::vector<RegionStart> m_cycleStart; // the regions at the start of the current cycle
};
