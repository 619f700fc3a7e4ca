// CRegionAcquisition: what the acquisitions built of element regions share (the multiplex
// and the depth profile): the region list and the count in use, the region and cycle
// counters of a run, the operations handed on to a named region, the instrument put to
// rest after a run, the value range of one-value-per-region curves, and the region parts
// of setup copies, settings sections and archive blocks.
#pragma once

#include "acquisition/Acquisition.h"
#include "acquisition/Data.h"
#include "settings/SettingsSection.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CAESSurvey;
class CGraph;
class CSettingsTree;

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

    // ---- Fields ------------------------------------------------------------------------
    RegionArray m_regions;
    std::atomic<int> m_nRegions{0};
    std::atomic<int> m_nCurrentRegion{-1};
    std::atomic<int> m_nCurrentCycle{-1};
    CQuillonDoc* m_pNotifyTarget = nullptr;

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

    // The graph the acquisition owns (its AES class makes it).
    std::unique_ptr<CGraph> m_pGraph;

private:
    std::atomic<bool> m_bDetachedRegions{false};
};
