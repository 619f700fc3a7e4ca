// CAESSurvey: the survey of the instrument: start and end energy, eV and time per step,
// the multiplier voltage and the gun properties of the run, the sweep loop that drives
// the analyzer and counts, completion, range edits, concentrations and its archive block.
#pragma once

#include "acquisition/Survey.h"
#include "graph/AESSurveyGraph.h"
#include "instrument/AESGunProperties.h"
#include "platform/NumberFormat.h"

#include <QString>

#include <atomic>
#include <memory>

class CSystemControl;
class IElementLines;
struct SurveyTextContents;

class CAESSurvey : public CSurvey {
public:
    // The defaults: 30 to 1030 eV at 1 eV and 50 ms per step, 10 sweeps (1001 points).
    CAESSurvey();
    CAESSurvey(float start, float end, float evPerStep, float msPerStep, int sweeps);
    // Stops and joins a running worker first.
    ~CAESSurvey() override;

    // ---- Operations of the base ----------------------------------------------------
    // The generic block, then version 2, the five floats, a reserved byte and int, the
    // gun properties and the graph.
    void Serialize(platform::CArchive& ar) override;
    // The same parameters and sweeps, without data and with multiplier voltage 0.
    std::unique_ptr<CAcquisition> CloneSetup() const override;
    // A new run (additional 0) or a continue by that many sweeps: prepares the curves,
    // records the gun properties and starts the worker. 0 when refused: fewer than two
    // points (with a message), a continue without data, or no controller.
    int Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining) override;
    // The cursor read-out: the energy under point (0 off the plot); the status pane shows
    // energy and value, the graph's cursor line moves there and *index is the point's
    // index (-1 without a value there).
    float TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                      const QString& region, int curve) override;
    // Empties the status pane and takes the cursor line away.
    int EndTrackCursor(platform::CDC* pDC, const QString& region, int curve) override;
    // A region's endpoints from two points on the plot: the two-point marker named after
    // the region (inactive for "Ar..."), replacing one of that name. 1 set, 2 not.
    int SetEndpoints(platform::CDC* pDC, platform::CPoint first, platform::CPoint second, const platform::CRect& zoom,
                     const QString& region) override;
    bool CanEditSelection(bool regionLevel, const QString& region) override;
    // Element marking at a point of the survey shown whole: the element-marker selection
    // for the energy of the point, then the chosen element's markers. 1 when an element
    // was chosen, 2 otherwise (a region, a point off the plot, Cancel or no choice).
    int MarkElementAt(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom,
                      const QString& region) override;
    // The marker editor on a copy of the markers (marker-list files and check boxes for
    // the survey edited whole, one-point lists within start .. end); on OK the markers
    // become the copy and the history is replayed.
    void EditMarkers(const QString& region) override;
    bool ApplyProcessing(const QString& command, bool redraw) override;
    bool CanApplyProcessing(const QString& command) override;
    bool LoadDefaults() override; // section "acquisition_aes_surveys", no prefix
    void SaveDefaults() override;
    // 2 while acquiring; otherwise the survey settings dialog edits this survey, and on
    // Apply, Acquire or an edit of the gun settings the parameters become the defaults
    // and the graph is attached again. The dialog's result.
    int EditSettings() override;
    void GetInfoText(QString& text, const QString& region) override;
    CGraph* GetGraph(const QString& region) override;
    void SetTargetCurrent(double amperes) override;
    // Attaches the survey to its graph again (on the UI thread).
    void UpdateGraph() override;
    // Attaches the graph again, then gives it the current view options.
    void ApplyViewSettings() override;
    // The base step, the history replayed, then the automatic differentiate and smooth
    // when the option asks for it (not for a region, not on differentiated data).
    void OnAcquisitionComplete() override;
    // The text and DIF forms (SurveyText.cpp). The import reads the first survey block of
    // a text file into a new raw curve with its parameters; a refused file changes
    // nothing and the user is told why.
    bool ImportText(platform::CTextFile& file) override;
    bool ExportDIF(platform::CTextFile& file) override; // ExportCurveDIF (file, 0)
    // A survey block read from a text file taken as a new raw curve with its name and
    // parameters: complete, multiplier voltage 0, the gun properties given.
    void AppendTextCurve(const SurveyTextContents& contents, const CAESGunProperties& gun);
    // The raw-data edit dialog on raw curve curve; on OK the edited copy replaces it and
    // the history is replayed. 2 while the survey acquires (SurveyDataEdit.cpp).
    int EditData(const QString& region, int curve) override;
    // The continue dialog from 1 sweep, the additional sweeps in *additional; 2 without a
    // dialog while the survey acquires or when it holds no data.
    int EditContinue(float* additional) override;
    // The edit dialog from the survey's energies; on OK a shift of 0 crops the survey to
    // the new limits, any other shift moves it; then the history is replayed. False
    // without a dialog while the survey acquires or when it holds no data.
    bool EditAcquisition() override;
    // The shift dialog from *shift and *recordAsProcessing; on OK either "Shift %g" (or
    // "Shift %g <region>:<curve>" for one curve) is applied as processing, or the raw
    // curve (every one for 0x7FFFFFFF) moves by whole points and the history is replayed.
    // 2 while the survey acquires.
    int ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing) override;

    // ---- The survey's operations ---------------------------------------------------------
    // The DIF file of shown curve number curve. 1.
    virtual int ExportCurveDIF(platform::CTextFile& file, int curve);
    // The same file announcing curveCount shown curves instead of the survey's own count:
    // a depth profile's cycle files are written from one merged cycle at a time, each
    // announcing all the cycles exported. 1.
    int ExportCurveDIFAmong(platform::CTextFile& file, int curve, int curveCount);
    int EnergyToIndex(float energy) const override;
    float IndexToEnergy(int index) const override;
    int AddElementMarkers(const QString& element, float energy) override;
    bool LoadParameters(SettingsSection section, const QString& prefix) override;
    void SaveParameters(SettingsSection section, const QString& prefix) override;
    void CropRange(float start, float end) override;
    void ShiftEnergyRange(float shift) override;
    float GetTimePerStep() const override { return m_fTimePerStep; }
    float GetDwellTime() const override { return m_fTimePerStep; }
    float GetEvPerStep() const override { return m_fEvPerStep; }
    float GetAcquisitionMinutes() const override;
    float GetStartEnergy() const override { return m_fStartEnergy; }
    float GetEndEnergy() const override { return m_fEndEnergy; }
    int SweepsForMinutes(float minutes) const override;

    // Parameter setters: refused (0, nothing changed) while the survey holds data or
    // acquires; otherwise the values are set, the points recomputed (not by the two
    // single setters) and the graph updated.
    int SetParameters(float start, float end, float evPerStep, float msPerStep, int sweeps);
    int CopyParameters(const CAESSurvey& other);
    int SetStartEnergy(float start);
    int SetEndEnergy(float end);
    void SetSweeps(int sweeps) { m_nSweeps = sweeps; }
    // (int)((end - start) / eV per step + 1 + 0.5) in single precision.
    static int ComputePoints(float start, float end, float evPerStep);
    void ComputePoints();

    // Atomic concentrations of the active markers from the differentiated shown curve 0:
    // each marker's peak-to-peak value over its element's window divided by the element's
    // sensitivity factor, as percentages of their sum. False (nothing changed) when a
    // marker's element, factor or window is missing or the data are not differentiated.
    bool ComputeAtomicConcentration();
    bool ComputeAtomicConcentration(const IElementLines& table);
    // The peak-to-peak value of curve over lower..upper eV (1-eV steps): the minimum, then
    // the maximum at or below the minimum's energy. False when the window lies outside the
    // survey or would read past the curve's last value.
    bool PeakToPeak(const Curve& curve, float lower, float upper, float* value) const;

    // The sweep loop of SurveyThreadProc.
    int RunSweeps();

    // ---- Fields ------------------------------------------------------------------------
    float m_fStartEnergy = 30.0f;    // eV
    float m_fEndEnergy = 1030.0f;    // eV
    float m_fEvPerStep = 1.0f;       // eV
    float m_fTimePerStep = 50.0f;    // ms, the dwell of every point
    std::atomic<float> m_fMultiplierVoltage{0.0f}; // V, found or kept for the run
    CAESGunProperties m_gunProperties;             // the gun's conditions of the run
    int32_t m_nReserved = 0;                       // stored; nothing else reads it

private:
    // Raw curves exist (under the data lock).
    bool HoldsData();
    void Construct();
    bool ParametersLocked() const { return m_bComplete || m_bAcquiring; }
    // The status text of point energy in sweep, made in a kept buffer (the sweep's
    // worker only).
    const QString& PointText(float energy, int sweep);

    // The survey's graph, attached from construction on.
    std::unique_ptr<CAESSurveyGraph> m_pGraph;
    // The buffers of the points' status texts.
    platform::CAlternatingText m_pointText;
};

// The settings and continue dialogs' estimates: the sweeps that fill minutes (1 without
// points) and the minutes that sweeps take.
int EstimateSurveySweeps(float start, float end, float evPerStep, float msPerStep, float minutes);
float EstimateSurveyMinutes(float start, float end, float evPerStep, float msPerStep, int sweeps);
