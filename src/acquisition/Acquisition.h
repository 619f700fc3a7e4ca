// CAcquisition: the common base of every acquisition kind. It holds the state that the
// document, the view, the main frame and the automation run read on any acquisition,
// declares the operations through which they drive every kind (each with a neutral base
// behaviour), and owns what all kinds share: the processing history and its replay, the
// automatic differentiate-and-smooth step, texts and progress sent to the main window,
// the target-current request to the picoammeter program, the completion step and the
// base archive block.
#pragma once

#include "acquisition/SampleProperties.h"
#include "graph/MarkerList.h"
#include "instrument/DialogRoutines.h" // TECHNIQUE_AES
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/draw/Geometry.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CAlignment;
class CSurvey;
class CMultiplex;
class CDepthProfile;
class CGraph;
class CTextAnnotation;
class CQuillonDoc;

namespace platform {
class CDC;
class CTextFile;
} // namespace platform

// What the workers are asked to do with the run in progress.
enum StopRequest : int {
    STOP_NONE = 0,   // keep acquiring
    STOP_AT_END = 1, // finish the current sweep or cycle and complete
    STOP_NOW = 2,    // abandon the current sweep or cycle at the next point and cancel
};


// Texts of the string table.
constexpr unsigned IDS_EMISSION_OVER_LIMIT_IN_RUN = 160;
constexpr unsigned IDS_TARGET_CURRENT_NOT_READ = 165;

class CAcquisition : public platform::CObject {
    // Position 0: GetRuntimeClass.
    DECLARE_SERIAL_CLASS(CAcquisition)
public:
    // The title of the picoammeter control program's window.
    static const QString& PicoammeterWindowTitle();

    CAcquisition();
    CAcquisition(const CAcquisition&) = delete;
    CAcquisition& operator=(const CAcquisition&) = delete;

    // The operations through which the program drives every kind, in this order; each
    // family keeps it and declares its own operations after these. "region" names one
    // region of a multiplex or depth profile; an empty name means the acquisition itself.

    // 1: deletes the markers.
    ~CAcquisition() override;
    // 2: the base archive block (every family writes it first).
    void Serialize(platform::CArchive& ar) override;
    // 3: a new acquisition of the same class and parameters without data; base: none.
    virtual std::unique_ptr<CAcquisition> CloneSetup() const;
    // 4: the technique code; TECHNIQUE_AES.
    virtual int GetTechnique() const;
    // 5: starts a run (additional 0) or extends one by sweeps, cycles or minutes; the
    // notify target is the wParam of the progress messages. 1 when started; base 0.
    virtual int Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining);
    // 6: starts the next point of a multi-point run; base 0.
    virtual int StartNextPoint(CQuillonDoc* notifyTarget);
    // 7: ends a run after its completion was handled; base 1.
    virtual int FinishAcquisition();
    // 8, 9: the differentiate-and-smooth-after-acquisition choice of the settings dialogs.
    virtual void SetAutoDiffSmooth(bool autoDiffSmooth);
    virtual bool GetAutoDiffSmooth() const;
    // 10-13: text import, the probe of a text file's first line (position restored), text
    // export and DIF export; base false.
    virtual bool ImportText(platform::CTextFile& file);
    virtual bool IsTextFile(platform::CTextFile& file);
    virtual bool ExportText(platform::CTextFile& file);
    virtual bool ExportDIF(platform::CTextFile& file);
    // Why the last export answered false although the kind has that export (a file that
    // could not be written, data that cannot take the form), cleared by the reading;
    // empty when the kind has no such export.
    QString TakeExportFailure();
    // 14, 15: a second import form that no kind offers; false.
    virtual bool ImportAlternate(platform::CTextFile& file, int kind);
    virtual bool IsAlternateFile(platform::CTextFile& file);
    // 16: the cursor read-out at point; *index receives the data index under the cursor
    // (-1 for none). The energy under the point; base 0 and no cursor.
    virtual float TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                              const QString& region, int curve);
    // 17: ends the cursor read-out; base 0.
    virtual int EndTrackCursor(platform::CDC* pDC, const QString& region, int curve);
    // 18: whether the selection may be edited (Edit Markers at level 0, the endpoint
    // commands at level 1); base false.
    virtual bool CanEditSelection(bool regionLevel, const QString& region);
    // 19: applies one processing command and records it in the history; false when the
    // command is not recognised (nothing changes). Base false.
    virtual bool ApplyProcessing(const QString& command, bool redraw);
    // 20: the enable rule of a processing command; base false.
    virtual bool CanApplyProcessing(const QString& command);
    // 21: drops every processed curve, empties the history, shows the raw curves; base 0.
    virtual int RevertProcessing(bool redraw);
    // 22: processed curves exist; base false.
    virtual bool IsProcessed() const;
    // 23, 24: the parameters from and to the settings; loading is refused (false) while
    // the acquisition holds data. Base: false, nothing.
    virtual bool LoadDefaults();
    virtual void SaveDefaults();
    // 25: takes the current view options; base nothing.
    virtual void ApplyViewSettings();
    // 26: the description shown beside the graph; base leaves the text unchanged.
    virtual void GetInfoText(QString& text, const QString& region);
    // 27-29: the settings, edit and continue dialogs; results are the dialogs' (base 0).
    // EditContinue returns the amount to add in *additional.
    virtual int EditSettings();
    virtual bool EditAcquisition();
    virtual int EditContinue(float* additional);
    // 30: sets a region's endpoints from two points; 1 set, 2 not; base 0.
    virtual int SetEndpoints(platform::CDC* pDC, platform::CPoint first, platform::CPoint second,
                             const platform::CRect& zoom, const QString& region);
    // 31: marks the element at point; 1 marker added, 2 not; base 0.
    virtual int MarkElementAt(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom,
                              const QString& region);
    // 32: the marker edit dialog; base nothing.
    virtual void EditMarkers(const QString& region);
    // 33: the data edit dialog on one curve; base 0.
    virtual int EditData(const QString& region, int curve);
    // 34: the data shift dialog for one curve (0x7FFFFFFF: all); the shift in eV and
    // whether to record it as processing go in and come out. Base 0.
    virtual int ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing);
    // 35: a new text annotation on the region's graph, or nullptr; base nullptr.
    virtual CTextAnnotation* InsertAnnotation(const QString& region);
    // 36: the graph to draw for the region; base nullptr.
    virtual CGraph* GetGraph(const QString& region);
    // 37: the picoammeter's reading in amperes. Base: keeps the reading and clears the
    // pending flag; the families that keep gun properties also store it there.
    virtual void SetTargetCurrent(double amperes);
    // 38: a region of this acquisition stored a point or ended; base 0.
    virtual int OnRegionComplete(CAcquisition* sender, bool finished);
    // 39: a run may start; base: not acquiring.
    virtual bool CanStart() const;
    // 40: the name of the region being acquired; base empty.
    virtual QString GetCurrentRegionName() const;
    // 41: whether the acquisition has (want) or lacks (!want) a two-point marker; base:
    // false for a region or without markers, else the first two-point marker decides.
    virtual bool HasEndpointMarker(bool want, const QString& region) const;
    // 42, 43: views show the processed (true) or the raw curves.
    virtual void SetViewProcessed(bool viewProcessed);
    virtual bool GetViewProcessed() const;
    // 44: gives the graph the current curves and scales; base nothing.
    virtual void UpdateGraph();
    // 45: the completion step every family runs first: time stamp, acquiring off, holds
    // data on, and message 160 when the run's emission reading was over the limit.
    virtual void OnAcquisitionComplete();

    // The names of the regions in use, in order (a multiplex or depth profile); none for
    // the kinds without regions.
    virtual QStringList GetRegionNames() const;

    // ---- Shared machinery (not virtual) ------------------------------------------------
    // Re-applies the whole history to the current raw curves: reverts the processing,
    // then applies each line again (empty lines skipped), so the history ends as it began
    // less the lines no family recognises.
    void ReplayHistory(bool redraw);
    // Applies "Differentiate %d" and then "Smooth %d" with the application's options.
    void ApplyAutoDiffSmooth();
    // Asks the picoammeter program for the target current and waits up to 9 polls one
    // second apart for the reply (delivered to SetTargetCurrent on the UI thread). True
    // when the reading came; otherwise message 165 and false. Runs on the worker thread.
    bool ReadTargetCurrent();
    // m_timeAcquired = now.
    void StampTime();
    // The message pane and status pane 1 of the main window (blocking sends; any thread).
    void SetMessageText(const QString& text);
    void SetStatusText(const QString& text);
    // WM_ACQUISITION_PROGRESS to the main window: wParam the notify target, lParam one of
    // PROGRESS_STEP, PROGRESS_SWEEP_DONE, PROGRESS_STARTED (blocking; any thread).
    platform::LRESULT SendProgress(CQuillonDoc* notifyTarget, platform::LPARAM progress);

    // The processing history: one command a line, each ended by "\n". Guarded by the
    // data mutex, so any thread may read it.
    QString GetHistory() const;
    void SetHistory(const QString& history);
    // Appends the command and "\n".
    void AppendHistory(const QString& command);
    void ClearHistory();
    // Whether the history contains "Differentiate", "AtomicConcentration",
    // "ConvertToCounts" or "DepthProfileSmooth" anywhere (case-sensitive).
    bool IsDifferentiated() const;
    bool HasAtomicConcentration() const;
    bool HasConvertToCounts() const;
    bool HasDepthProfileSmooth() const;

    // The family of the object (a region of a multiplex is a survey), and the object as
    // that family or nullptr.
    bool IsAlignment() const { return m_pAsAlignment != nullptr; }
    bool IsSurvey() const { return m_pAsSurvey != nullptr; }
    bool IsMultiplex() const { return m_pAsMultiplex != nullptr; }
    bool IsDepthProfile() const { return m_pAsDepthProfile != nullptr; }
    CAlignment* AsAlignment() const { return m_pAsAlignment; }
    CSurvey* AsSurvey() const { return m_pAsSurvey; }
    CMultiplex* AsMultiplex() const { return m_pAsMultiplex; }
    CDepthProfile* AsDepthProfile() const { return m_pAsDepthProfile; }

    // Guards the curves (and the history): held by the worker while it changes them and
    // by the UI while it reads or draws them, never across a blocking send. Recursive, so
    // a family that holds it may call the base's history operations.
    std::recursive_mutex& DataMutex() const { return m_dataMutex; }

    // The last reading taken by SetTargetCurrent, in amperes (0 before any).
    double GetTargetCurrentReading() const { return m_dTargetCurrentReading.load(); }
    int64_t GetTimeAcquired() const { return m_timeAcquired.load(); }

    // ---- State ---------------------------------------------------------------------
    // Flags shared with the worker threads are atomic.
    std::atomic<bool> m_bComplete{false};          // holds completed data; setters refuse
    std::atomic<bool> m_bAcquiring{false};         // a run is in progress
    std::atomic<int> m_nStopRequest{STOP_NONE};    // a StopRequest
    std::atomic<bool> m_bEmissionTrip{false};      // the run's emission reading was over the limit
    std::atomic<bool> m_bTargetCurrentPending{false}; // ReadTargetCurrent awaits the reply
    std::atomic<bool> m_bViewProcessed{false};     // views show the processed curves
    std::atomic<bool> m_bStoredDifferentiated{false}; // data count as differentiated (files only)
    CMarkerList m_markerList;                      // owned markers (UI thread)
    std::atomic<int64_t> m_timeAcquired{0};        // seconds since 1970 of the last completion
    CSampleProperties m_sampleProperties;
    QString m_strReserved1;                        // stored; nothing else uses them
    QString m_strReserved2;
    bool m_bHardwareRun = true;                    // the run sets up the hardware
    int m_nPointsRemaining = 0;                    // points still to run after this one
    std::array<uint8_t, 8> m_reserved{};           // stored as 8 raw bytes
    bool m_bCalibration = false;                   // a calibration multiplex; not stored
    bool m_bAutoDiffSmooth = false;                // not stored

protected:
    // The base completion step; a region leaves the report of an emission trip to its
    // parent, which reports it once for the whole run.
    void CompleteRunState(bool reportEmissionTrip);
    // Message 160: the emission was over its limit during the run.
    static void ShowEmissionTrip();
    // Each family's constructor names itself, for the kind tests.
    void RegisterFamily(CAlignment* self) { m_pAsAlignment = self; }
    void RegisterFamily(CSurvey* self) { m_pAsSurvey = self; }
    void RegisterFamily(CMultiplex* self) { m_pAsMultiplex = self; }
    void RegisterFamily(CDepthProfile* self) { m_pAsDepthProfile = self; }
    // An export that fails tells why (UI thread).
    void SetExportFailure(const QString& why) { m_strExportFailure = why; }

private:
    bool HistoryContains(QLatin1String text) const;

    mutable std::recursive_mutex m_dataMutex;
    QString m_strHistory; // guarded by m_dataMutex
    std::atomic<double> m_dTargetCurrentReading{0.0};
    CAlignment* m_pAsAlignment = nullptr;
    CSurvey* m_pAsSurvey = nullptr;
    CMultiplex* m_pAsMultiplex = nullptr;
    CDepthProfile* m_pAsDepthProfile = nullptr;
    QString m_strExportFailure;
};
