// CAlignment: one short energy window swept again and again until stopped, keeping only
// the newest sweep (and the one before it while sweeping); its curves, the point store
// with its reports, the processing, the worker's thread and its archive block.
#pragma once

#include "acquisition/SweepAcquisition.h"
#include "graph/AlignmentGraphSource.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

class CAlignment : public CSweepAcquisition, public IAlignmentGraphSource {
public:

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
    // Previous-sweep curve 0, or nullptr.
    Curve* GetPreviousSweep() const { return GetPreviousSweepCurve(); }

    // ---- What the alignment graph reads (the rest: CSweepAcquisition) -----------------------
    int RawCurveCount() const override { return GetRawCurveCount(); }
    float EnergyOfPoint(int index) const override { return IndexToEnergy(index); }

    // ---- Fields (m_strName, always empty for an alignment but stored, and the sweep's in
    // CSweepAcquisition) ------------------------------------------------------------------
    int32_t m_nReserved = 0; // not used

protected:
    // Starts AlignmentThreadProc on this alignment.
    void StartWorker();
};

// The alignment's sweep worker: ends at once with -1 unless alignment is an AES
// alignment; otherwise sweeps until stopped or tripped and ends with 0.
int AlignmentThreadProc(CAlignment* alignment);
