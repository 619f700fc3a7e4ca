// CRegionAcquisition: what the acquisitions built of element regions share (the multiplex
// and the depth profile): the region list and the count in use, the region and cycle
// counters of a run, the operations handed on to a named region, the instrument put to
// rest after a run, the value range of one-value-per-region curves, the region parts of
// setup copies, settings sections and archive blocks, and what the AES kinds of both
// share: the multiplier voltage and gun properties of a run, the instrument made ready,
// the processing handed to the regions and the frame of the text import.
#pragma once

#include "acquisition/Acquisition.h"
#include "acquisition/Data.h"
#include "instrument/AESGunProperties.h"
#include "settings/SettingsSection.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CAESSurvey;
class CGraph;
struct RegionSettings;
class CRegionTextLines;
class CSettingsTree;
class CSystemControl;

namespace platform {
class CTextFile;
}

class CRegionAcquisition : public CAcquisition {
public:
    using RegionArray = std::vector<std::unique_ptr<CAESSurvey>>;
    using CurveList = std::vector<std::unique_ptr<CData<float>>>;

    CRegionAcquisition();
    ~CRegionAcquisition() override;

    // ---- Operations of the base handed to the named region ----------------------------
    // The region's answer, then the history replayed when it changed the endpoints; 2
    // when there is no such region.
    int SetEndpoints(platform::CDC* pDC, platform::CPoint first, platform::CPoint second, const platform::CRect& zoom,
                     const QString& region) override;
    // A non-empty region's markers, then the history replayed.
    void EditMarkers(const QString& region) override;
    // The region's data dialog; when it changed the data, OnRegionDataEdited. 2 when there
    // is no such region.
    int EditData(const QString& region, int curve) override;
    // The region's new annotation for a region name, else one on the acquisition's graph.
    CTextAnnotation* InsertAnnotation(const QString& region) override;
    // The acquisition's graph for an empty name, else the named region's own.
    CGraph* GetGraph(const QString& region) override;
    bool CanStart() const override { return m_nRegions != 0; }
    QString GetCurrentRegionName() const override;
    // The names of the regions in use, in order.
    QStringList GetRegionNames() const override;
    // The graph shows the acquisition again (on the UI thread), unless it is going.
    void UpdateGraph() override;
    // Attaches a graph of this acquisition's (the family's graph reads it through its
    // source); here through SetAcquisition.
    virtual void AttachGraph(CGraph* graph);
    // The named region's answer (a region is asked as itself, with no region name); with
    // no region name the acquisition's own markers answer.
    bool HasEndpointMarker(bool want, const QString& region) const override;
    bool IsProcessed() const override { return m_bProcessed.load(); }

    // ---- Regions (the data mutex guards the list) ---------------------------------------
    // Region i of the list, or nullptr outside it.
    CAESSurvey* GetRegion(int index) const;
    // The first of the regions in use named exactly name, or nullptr.
    CAESSurvey* FindRegion(const QString& name) const;
    int GetRegionListSize() const;
    // Appends a region in use; the acquisition takes it.
    void AddRegion(std::unique_ptr<CAESSurvey> region);
    // Every entry of the list goes (each joins its worker, without the lock).
    void DeleteRegions();
    // The data of every region in use.
    void ClearRegionData();
    // The regions in use, in order.
    std::vector<const CAESSurvey*> RegionsInUse() const;

    // ---- Fields ------------------------------------------------------------------------
    RegionArray m_regions;
    std::atomic<int> m_nRegions{0};
    std::atomic<int> m_nCurrentRegion{-1};
    std::atomic<int> m_nCurrentCycle{-1};
    std::atomic<int> m_nCycles{0};
    CQuillonDoc* m_pNotifyTarget = nullptr;
    std::atomic<bool> m_bProcessed{false};         // processed values exist
    std::atomic<float> m_fMultiplierVoltage{0.0f}; // V, copied into every region (AES kinds)
    CAESGunProperties m_gunProperties;             // of the run (AES kinds)
    float m_fRegionTimePerStep = 50.0f;            // ms per step of new regions (AES kinds)

protected:
    // The instrument at rest after a run: analyzer and multiplier off, the beam blanked
    // again when the run un-blanked it.
    static void InstrumentOff();
    // From now on no report of a region may go on with the run (the acquisition goes).
    void DetachRegions() { m_bDetachedRegions = true; }
    bool IsDetached() const { return m_bDetachedRegions.load(); }
    // Called under the data lock when the region list has been emptied.
    virtual void OnRegionsDeleted() {}
    // After a region's data dialog changed its data.
    virtual void OnRegionDataEdited() {}
    // Takes region out of the regions in use (under the data lock); its index into index.
    // nullptr when it is not among them. The caller deletes it without the lock.
    std::unique_ptr<CAESSurvey> TakeRegion(CAESSurvey* region, int* index);
    // The text of a non-empty region that exists; false otherwise.
    bool GetRegionInfoText(QString& text, const QString& region);

    // The range of the shown curves (processed while those are viewed), one per region in
    // use; 0..100 for concentrations in percent. False as soon as one has no value.
    bool GetShownRange(const CurveList& raw, const CurveList& processed, float* minimum, float* maximum) const;
    // One new empty curve per region in use.
    void ResetCurves(CurveList& curves);

    // The multiplier voltage into every region of the list.
    void CopyVoltageToRegions(float volts);
    // The middle of the highest region window in use (0 at the least): where the
    // multiplier is set up.
    float HighestRegionMiddle() const;
    // The setup copy of each of the first count regions, named like it, appended to
    // clone; adjust (when given) sees each copy with its index.
    void CloneRegionsInto(CRegionAcquisition& clone, int count,
                          const std::function<void(int, CAESSurvey&)>& adjust = nullptr) const;
    // The region list block: the entry count, then every region's block.
    void WriteRegionBlocks(platform::CArchive& ar);
    // Reads a region list block into new regions; a count in use above the stored count is
    // damage.
    RegionArray ReadRegionBlocks(platform::CArchive& ar);
    // The region list the block read becomes the acquisition's.
    void ReplaceRegions(RegionArray regions);
    // The regions of a settings section: "region_%d_name" and the survey parameters under
    // "region_%d_", count regions read (replacing the list) or those in use written.
    void LoadRegionSettings(CSettingsTree& tree, SettingsSection section, int count);
    void SaveRegionSettings(CSettingsTree& tree, SettingsSection section);

    // ---- The instrument for a run (AES kinds) ----------------------------------------------
    // With setUpHardware: the gun properties read (loadGun) and the beam un-blanked for
    // the run (in that order, or the other way round with gunAfterUnblank), the target
    // current read where the board has the 7406, the multiplier ramped (RampMultiplier),
    // its voltage kept for the other points of the sequence and the analyzer on, under the
    // wait cursor with the messages of each step. Without: the sequence's voltage (when
    // it has one) into the acquisition and every region.
    void PrepareInstrument(CSystemControl& control, CQuillonDoc* notifyTarget, bool setUpHardware, bool continued,
                           double setpointPercent, const std::function<void()>& loadGun, bool gunAfterUnblank);
    // Undoes a start that did not get going: the instrument at rest again (when the
    // start set it up), no run under way and, for a continue, the cycles planned before
    // it. 0.
    int RefuseStart(bool setUpHardware, int plannedCycles, bool continued);
    // The multiplier for the run: a continue starts it again at its voltage (when it has
    // one); a new run searches it at the middle of the highest region window for the
    // setpoint percent given and copies it into every region.
    void RampMultiplier(CSystemControl& control, bool continued, double setpointPercent);
    // The run's gun properties into every region; on the UI thread, whose info texts
    // read them.
    void CopyGunPropertiesToRegions();

    // ---- Processing handed to the regions ----------------------------------------------
    // command to every region in use that takes it; while nothing is processed yet, the
    // others get a processed copy ("Scale 1") so that all are shown processed alike.
    void HandToRegions(const QString& command, bool redraw, const std::function<bool(const CAESSurvey&)>& takes);
    // The text after the blank that follows the amount of "Shift %g ...": the region's
    // name and what follows it.
    static QString ShiftTarget(const QString& command);
    // The shift dialog of the named region, which is asked as asked; the amount and the
    // choice to record go back through shift and recordAsProcessing. A recorded shift
    // carries the other regions in use along (a processed copy while nothing is
    // processed yet), then recorded(amount) records it; an unrecorded one is followed by
    // unrecorded(). The region's answer, 2 without such a region.
    int ShiftRegion(const QString& region, const QString& asked, int curve, float* shift, bool* recordAsProcessing,
                    const std::function<void(float)>& recorded, const std::function<void()>& unrecorded);
    // The AES kinds' own commands: "AtomicConcentration" (data stored as differentiated
    // first get processed copies while unprocessed; ComputeAtomicConcentration, whose
    // failure replays the history and records nothing, then the command recorded and
    // OnConcentrationRecorded) and "Differentiate" (every region in use with its own
    // point count, then per eV; the command's count is only recorded). Other commands
    // go to generic. Redrawn when asked.
    bool ApplyAESProcessing(const QString& command, bool redraw, bool unprocessed,
                            const std::function<bool(const QString&, bool)>& generic);
    virtual bool ComputeAtomicConcentration() { return false; }
    virtual void OnConcentrationRecorded() {}
    // What a concentration is computed from: the element table loaded and the data
    // differentiated (or stored so), the processed values deleted, and then for each
    // region in use (placeholder() first, so the processed values keep one entry per
    // region) its Sens3 factor, the region shown processed. False at the first region
    // that is missing or has no factor (RegionSensitivity tells the user).
    bool GetConcentrationRegions(const std::function<void()>& placeholder, std::vector<CAESSurvey*>& regions,
                                 std::vector<float>& sensitivities);
    // The AES kinds' menu rule before their generic one: nothing while acquiring, a first
    // differentiation offered, a concentration only of differentiated data not yet
    // turned into one. 1 or 0 where it decides, -1 where the generic rule does.
    int AESProcessingRule(const QString& command) const;
    // After a command has processed the regions: the processed values again
    // (RebuildProcessedValues), the processed flag and view, and the command's history
    // line.
    void RecordProcessing(const QString& command);
    virtual void RebuildProcessedValues() {}
    // Every region's processing and the processed values (DeleteProcessedValues) go,
    // the history is emptied and the raw data are shown; redrawn when asked. 1.
    int RevertRegionProcessing(bool redraw);
    virtual void DeleteProcessedValues() {}

    // ---- Settings (AES kinds) -------------------------------------------------------------
    // The settings dialog's frame: Cancel while acquiring (the regions are replaced on
    // Apply, never under a running scan or sputter); otherwise the regions in use and
    // the shared parameters go into settings and run() runs the kind's dialog on them.
    // After Apply or Acquire the regions are replaced by the dialog's, the values reset
    // (ResetValues), the processing reverted, take() takes the kind's own parameters,
    // then the shared ones are taken, the defaults saved and the graph shown; after the
    // gun settings the gun properties go into the acquisition and every region in use,
    // then gunTaken() runs. The dialog's result.
    int EditRegionSettings(RegionSettings& settings, const std::function<int()>& run, const std::function<void()>& take,
                           const std::function<void()>& gunTaken);
    // New empty values, one per region in use.
    virtual void ResetValues() {}
    // The settings section's frame: false for a complete acquisition; otherwise the
    // cycles and the time per step of new regions under their keys, loadOwn(tree) for the
    // kind's own keys and, when the options ask for the previous regions, the regions
    // (their count under countKey) with new values.
    bool LoadRegionDefaults(SettingsSection section, const QString& cyclesKey, int defaultCycles,
                            const QString& timeKey, const QString& countKey,
                            const std::function<void(CSettingsTree&)>& loadOwn);
    // Writes the cycles, the time per step, saveOwn(tree), the region count and the
    // regions, and saves the settings.
    void SaveRegionDefaults(SettingsSection section, const QString& cyclesKey, const QString& timeKey,
                            const QString& countKey, const std::function<void(CSettingsTree&)>& saveOwn);

    // ---- The archive block (AES kinds) -------------------------------------------------
    // The AES kinds' block after their generic one: version, the region list block, the
    // multiplier voltage and a reserved value of reservedBytes (1 or 4; read from version
    // 1 on), the gun properties and the graph block (graphBlock, either way). Read, the
    // regions replace the list.
    void SerializeAESBlock(platform::CArchive& ar, int32_t version, int reservedBytes,
                           const std::function<void(platform::CArchive&)>& graphBlock);

    // ---- The text import (AES kinds) ---------------------------------------------------
    // The acquisition emptied first (regions, values, processing, history: a refused
    // file leaves nothing half-read in it), then the file read by read with the system's
    // gun properties; a file read is taken by take (under the data lock) and the
    // acquisition holds it raw and complete with those gun properties and no multiplier
    // voltage. The graph shows the result either way; false when refused.
    bool ImportRegionText(platform::CTextFile& file,
                          const std::function<bool(CRegionTextLines&, const CAESGunProperties&, QString&)>& read,
                          const std::function<void(const CAESGunProperties&)>& take);
    // The raw and processed values of the acquisition go (under the data lock).
    virtual void DeleteAllValues() {}

    // The graph the acquisition owns (its AES class makes it).
    std::unique_ptr<CGraph> m_pGraph;

private:
    std::atomic<bool> m_bDetachedRegions{false};
};
