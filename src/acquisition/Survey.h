// CSurvey: one energy range swept several times at a fixed step and dwell, keeping per
// point the running mean of the count rates over the sweeps; its curves, the sweep
// bookkeeping and storing, the processing, the markers and the sweep worker's thread.
#pragma once

#include "acquisition/SweepAcquisition.h"
#include "graph/SurveyGraphSource.h"
#include "settings/SettingsSection.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CSurvey : public CSweepAcquisition, public ISurveyGraphSource {
public:
    using CurveArray = ::CurveArray;

    // Number of the point whose replay and report stand for the points between them
    // while processed curves are shown.
    static constexpr int REPLAY_INTERVAL = 20;

    CSurvey();
    // Stops a running worker (as a stop-now request) and waits for it.
    ~CSurvey() override;

    // ---- Operations of the base ----------------------------------------------------
    // The base block, then the survey's block: version 0, name, points, sweeps, last
    // stored, processed flag, the raw curves and the processed curves, each array after
    // its count. Previous-sweep curves are not stored.
    void Serialize(platform::CArchive& ar) override;
    int StartNextPoint(CQuillonDoc* notifyTarget) override; // 0
    int FinishAcquisition() override;                       // 1
    // "Differentiate", "Smooth", "Scale", "ConvertToCounts" and "Shift" on every shown
    // curve: from the raw curves for the first command, in place afterwards.
    bool ApplyProcessing(const QString& command, bool redraw) override;
    bool CanApplyProcessing(const QString& command) override;
    // The text form (SurveyText.cpp): every shown curve as one survey text block with
    // its optional lines; the probe of the survey header in the first line.
    bool ExportText(platform::CTextFile& file) override;
    bool IsTextFile(platform::CTextFile& file) override;

    // ---- The survey's own operations -------------------------------------------------
    // A region scan for a multiplex or depth profile: additional 0 appends a new raw
    // curve, otherwise the current one is continued by that many sweeps. 1 when started.
    virtual int AcquireRegion(CAcquisition* parent, float additional);
    // One text block of shown curve number cycle, headed "Region region + 1 of regions"
    // and "Depth Cycle cycle + 1 of cycles"; the optional lines as the options ask when
    // header is set; no rows when there is no such curve. 1.
    virtual int ExportCurveText(platform::CTextFile& file, int cycle, int cycles, int region, int regions,
                                bool header);
    virtual int EnergyToIndex(float energy) const;
    virtual float IndexToEnergy(int index) const;
    virtual int AddElementMarkers(const QString& element, float energy);
    // The five parameters from the settings (section, keys after prefix); refused (false,
    // nothing read) while the survey holds data.
    virtual bool LoadParameters(SettingsSection section, const QString& prefix);
    virtual void SaveParameters(SettingsSection section, const QString& prefix);
    virtual void CropRange(float start, float end);
    virtual void ShiftEnergyRange(float shift);
    virtual float GetTimePerStep() const;
    virtual float GetDwellTime() const;
    virtual float GetEvPerStep() const;
    virtual float GetAcquisitionMinutes() const;
    virtual float GetStartEnergy() const;
    virtual float GetEndEnergy() const;
    // Removes every raw, processed and previous-sweep curve, reverts the processing and
    // clears the holds-data flag.
    virtual void ClearData();
    virtual int SweepsForMinutes(float minutes) const;
    // The concentration table on the survey's graph: replaced when one is there, else
    // added. Runs on the UI thread (called from another thread it is handed over).
    virtual void AddConcentrationAnnotation();
    virtual bool PrepareRegionRun(CAcquisition* parent, float additional);
    virtual bool PrepareRun(CQuillonDoc* notifyTarget, float additional);

    // ---- Curves (read them with DataMutex held) ------------------------------------------
    // The shown set's size (its curves, the raw and the processed ones and the previous
    // sweep: CSweepAcquisition).
    int GetCurveCount() const;
    // Appends an empty raw curve and returns it.
    Curve* AddCurve();
    // Deletes the first or last n raw and processed curves; refused (0) unless n is
    // smaller than the raw curve count minus 1.
    int RemoveFirstCurves(int n);
    int RemoveLastCurves(int n);
    // Copies shown curve i into the first previous-sweep curve.
    void CopyPreviousSweep(int i);
    // Copies of the raw curves, and their return with the sweep count they stood for (a
    // multiplex puts back a region that an interrupted cycle left half-acquired); the
    // processed curves go.
    CurveArray CopyRawCurves() const;
    void RestoreRawCurves(CurveArray curves, int sweeps);

    // ---- What the survey graph reads (the rest: CSweepAcquisition) --------------------------
    int ShownCurveCount() const override { return GetCurveCount(); }
    float EnergyOfPoint(int index) const override { return IndexToEnergy(index); }
    int PointOfEnergy(float energy) const override { return EnergyToIndex(energy); }
    float StartEnergy() const override { return GetStartEnergy(); }
    float EndEnergy() const override { return GetEndEnergy(); }
    float EnergyStep() const override { return GetEvPerStep(); }
    QString RegionName() const override { return m_strName; }
    const CMarkerList& Markers() const override { return m_markerList; }

    // ---- Markers ---------------------------------------------------------------------------
    // A one-point marker at energy (a label beginning with "Ar" is inactive); a label
    // already in the list asks whether to replace it (No: 0). Replays the history when it
    // holds a concentration. 1 when added.
    int AddMarker(const QString& label, float energy, bool active);

    // ---- The sweep ---------------------------------------------------------------------
    // Stores count c of point index in sweep (the running mean over the sweeps), or ends
    // the run (end: sweep is the last completed sweep, 0 cancels), then reports.
    void StorePoint(uint32_t count, int index, int sweep, bool end);

    // ---- Fields ------------------------------------------------------------------------
    // Written by the worker and read by the UI thread, hence atomic.
    // (The name, the points, the last stored point and the processed flag: CSweepAcquisition.)
    std::atomic<int> m_nAdditionalSweeps{0};   // sweeps added by a continue; 0 for a new run
    CAcquisition* m_pParent = nullptr;         // the multiplex or depth profile of a region
    std::atomic<int> m_nSweeps{10};            // number of sweeps
    std::atomic<int> m_nRequestedSweeps{10};   // sweeps before the run, restored on cancel

protected:
    // Starts SurveyThreadProc on this survey. A worker that starts its own successor
    // (a region started again from its own end report) is kept until it has ended.
    void StartWorker();
    // True with two points or more; otherwise the user is told why the run cannot start.
    bool HasPointsToRun() const;
    // Applies one parsed curve command to every shown curve (guarded).
    bool ApplyCurveCommand(const QString& command);
    // The shift in points of an energy shift: dE / eV per step rounded half away from 0.
    int ShiftPoints(float shift) const;

private:
    // The run's bookkeeping and curves, shared by a run and a region run.
    void PrepareCurves(float additional, bool keepCurves);
};

// The survey's sweep worker: ends at once with -1 unless survey is an AES survey;
// otherwise runs its sweeps and ends with 0.
int SurveyThreadProc(CSurvey* survey);
