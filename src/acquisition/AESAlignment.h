// CAESAlignment: the alignment of the instrument: the energy window, dwell time,
// multiplier voltage and gun properties of the run, the sweep loop that drives the
// analyzer and counts, completion, its settings, info text and archive block.
#pragma once

#include "acquisition/Alignment.h"
#include "graph/AESAlignmentGraph.h"
#include "instrument/AESGunProperties.h"

#include <atomic>
#include <memory>

class CAESAlignment : public CAlignment {
public:
    // The defaults: 1950 to 2050 eV at 1 eV and 10 ms per step (101 points).
    CAESAlignment();
    CAESAlignment(float lower, float upper, float evPerStep, float msPerStep);
    // Stops and joins a running worker first.
    ~CAESAlignment() override;

    // ---- Operations of the base ----------------------------------------------------
    // The generic block, then version 1, the five floats, a reserved byte, the gun
    // properties and the graph.
    void Serialize(platform::CArchive& ar) override;
    // The same window, step and dwell, without data and with a new graph.
    std::unique_ptr<CAcquisition> CloneSetup() const override;
    // Prepares the run, records the gun properties and starts the worker. 0 when
    // refused: no controller, or a run already going.
    int Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining) override;
    // The cursor read-out: the energy under point (0 off the plot); the status pane shows
    // energy and value, the graph's cursor line moves there and *index is the point's
    // index (-1 without a value there).
    float TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                      const QString& region, int curve) override;
    // Takes the cursor line away.
    int EndTrackCursor(platform::CDC* pDC, const QString& region, int curve) override;
    // Section "acquisition_aes_alignments": loading is refused (false) while the
    // alignment holds data; values outside the settings dialog's ranges are not taken.
    // 2 while acquiring; otherwise the alignment settings dialog edits this alignment,
    // and on Apply, Acquire or an edit of the gun settings the graph is attached again
    // and the parameters become the defaults. The dialog's result.
    int EditSettings() override;
    bool LoadDefaults() override;
    void SaveDefaults() override;
    // Attaches the graph again, then gives it the current view options.
    void ApplyViewSettings() override;
    void GetInfoText(QString& text, const QString& region) override;
    CGraph* GetGraph(const QString& region) override;
    // The raw-data edit dialog on raw curve 0, the copy stored as raw curve curve, then
    // the history replayed; the shift dialog, recorded as "Shift %g" or moving raw curve
    // 0 by whole points. Both answer 2 while the alignment acquires (AlignmentDataEdit.cpp).
    int EditData(const QString& region, int curve) override;
    int ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing) override;
    // Attaches the alignment to its graph again (on the UI thread).
    void UpdateGraph() override;
    // The base step, the gun properties recorded again, the history replayed, then the
    // automatic differentiate and smooth when the option asks for it.
    void OnAcquisitionComplete() override;

    // ---- The alignment's operations ------------------------------------------------------
    int EnergyToIndex(float energy) const override;
    float IndexToEnergy(int index) const override;
    float GetTimePerStep() const override { return m_fTimePerStep; }
    float GetDwellTime() const override { return m_fTimePerStep; }
    float GetEvPerStep() const override { return m_fEvPerStep; }
    float GetMinutesPerSweep() const override;

    // The window, step and dwell: refused (0) while the alignment holds data; otherwise
    // set, the points recomputed and the graph attached again. 1.
    int SetParameters(float lower, float upper, float evPerStep, float msPerStep);
    void ComputePoints();

    // The sweep loop of AlignmentThreadProc.
    int RunSweeps();

    // ---- Fields ------------------------------------------------------------------------
    float m_fLowerLimit = 1950.0f;                 // eV, first energy of a sweep
    float m_fUpperLimit = 2050.0f;                 // eV, last energy of a sweep
    float m_fEvPerStep = 1.0f;                     // eV
    float m_fTimePerStep = 10.0f;                  // ms, the dwell of every point
    std::atomic<float> m_fMultiplierVoltage{0.0f}; // V, found at the start of a run
    CAESGunProperties m_gunProperties;             // the gun's conditions of the run

private:
    void Construct();

    // The alignment's graph, attached from construction on.
    std::unique_ptr<CAESAlignmentGraph> m_pGraph;
};
