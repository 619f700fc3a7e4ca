// CAlignment: one short energy window swept again and again until stopped, keeping only
// the newest sweep (and the one before it while sweeping); its curves, the point store
// with its reports, the processing, the worker's thread and its archive block.
#pragma once

#include "acquisition/Acquisition.h"
#include "acquisition/CurveArray.h"
#include "acquisition/Data.h"
#include "platform/WorkerThreads.h"
#include "graph/AlignmentGraphSource.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

class CAlignment : public CAcquisition, public IAlignmentGraphSource {
public:
    using Curve = CData<float>;

    // While processed curves exist, the points from this one on are reported (each after
    // a replay of the history) only at its multiples.
    static constexpr int REPLAY_INTERVAL = 10;

    CAlignment();
    // Stops a running worker (as a stop-now request) and waits for it.
    ~CAlignment() override;

    // ---- Operations of the base ----------------------------------------------------
    // The base block, then version 0, name, points, last stored, processed flag, the raw
    // and the processed curves, each array after its count. The previous sweep is not
    // stored.
    void Serialize(platform::CArchive& ar) override;
    // "Differentiate", "Smooth", "Scale" (a copy, whatever factor is given),
    // "ConvertToCounts" and "Shift" on every raw curve: into new processed curves for the
    // first command, in place afterwards.
    bool ApplyProcessing(const QString& command, bool redraw) override;
    // A second "Differentiate" is refused; every other command is allowed.
    bool CanApplyProcessing(const QString& command) override;
    int RevertProcessing(bool redraw) override;
    bool IsProcessed() const override;
    // A new text annotation on the graph, edited first; nullptr without one.
    CTextAnnotation* InsertAnnotation(const QString& region) override;

    // ---- The alignment's own operations ------------------------------------------------
    virtual int EnergyToIndex(float energy) const;
    virtual float IndexToEnergy(int index) const;
    virtual float GetTimePerStep() const;
    virtual float GetDwellTime() const;
    virtual float GetEvPerStep() const;
    // Deletes every raw, processed and previous-sweep curve, empties the history, shows
    // the raw curves and clears the holds-data flag.
    virtual void ClearData();
    virtual float GetMinutesPerSweep() const;
    // A new run: acquiring, no stop request, the markers and all data gone, one empty
    // raw curve and one empty previous sweep, the graph attached again. 1.
    virtual int PrepareRun(CQuillonDoc* notifyTarget);

    // Stores count at index in the current raw curve (each sweep overwrites the one
    // before), or ends the run (completed: with the last whole sweep; else cancelled),
    // then reports to the notify target.
    void StorePoint(uint32_t count, int index, bool completed, bool end);
    // Copies shown curve 0 into the previous sweep (which must exist).
    void CopyPreviousSweep();

    // ---- Curves (read them with DataMutex held) ------------------------------------------
    // The shown set: processed curve i while the view shows processed data, else raw.
    Curve* GetCurve(int i) const;
    Curve* GetRawCurve(int i) const;
    int GetRawCurveCount() const { return static_cast<int>(m_rawCurves.size()); }
    Curve* GetProcessedCurve(int i) const;
    int GetProcessedCurveCount() const { return static_cast<int>(m_processedCurves.size()); }
    // Previous-sweep curve 0, or nullptr.
    Curve* GetPreviousSweep() const;

    // ---- What the alignment graph reads ----------------------------------------------------
    std::recursive_mutex& CurveLock() const override { return DataMutex(); }
    int RawCurveCount() const override { return GetRawCurveCount(); }
    SurveyCurve ShownCurve(int index) const override;
    SurveyCurve PreviousSweepCurve() const override;
    int SweepPoints() const override { return m_nPoints; }
    int LastStoredPoint() const override { return m_nLastStored; }
    bool IsSweeping() const override { return m_bAcquiring; }
    float EnergyOfPoint(int index) const override { return IndexToEnergy(index); }
    SurveyDataState DataState() const override;

    // ---- Fields ------------------------------------------------------------------------
    QString m_strName;                      // always empty for an alignment; stored
    std::atomic<int> m_nLastStored{0};      // last stored point of the sweep; -1 after a replay
    int m_nCurrentCurve = 0;                // raw curve being filled
    CQuillonDoc* m_pNotifyTarget = nullptr; // wParam of the progress messages; none sends none
    int32_t m_nReserved = 0;                // not used
    std::atomic<int> m_nPoints{0};          // points per sweep
    std::atomic<bool> m_bProcessed{false};  // processed curves exist

protected:
    // Starts AlignmentThreadProc on this alignment.
    void StartWorker();
    // Asks a running worker to stop now, lets it end without reporting to the windows,
    // and joins it. Every class of the alignment calls it first in its destructor.
    void StopWorkers();
    // While set, the worker sends no text and no progress (the alignment is being deleted).
    bool IsDetached() const { return m_workers.IsStopping(); }
    // The message pane text, unless the alignment is being deleted.
    void ShowMessage(const QString& text);

    CurveArray m_rawCurves;
    CurveArray m_previousSweepCurves;
    CurveArray m_processedCurves;

private:
    CWorkerThreads m_workers;
};

// The alignment's sweep worker: ends at once with -1 unless alignment is an AES
// alignment; otherwise sweeps until stopped or tripped and ends with 0.
int AlignmentThreadProc(CAlignment* alignment);
