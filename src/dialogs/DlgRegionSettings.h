// The part the multiplex and depth-profile settings dialogs share: their own copies of
// the acquisition's regions, the region list with Add, Remove and Remove All, the
// current region's fields and its gun properties, and the run parameters both hold.
#pragma once

#include "dialogs/DlgAcquisitionSettings.h"
#include "instrument/AESGunProperties.h"

#include <memory>
#include <vector>

class CAESSurvey;
class QGroupBox;
class QListWidget;

class CDlgRegionSettings : public CDlgAcquisitionSettings {
    Q_OBJECT
public:
    ~CDlgRegionSettings() override;

    // The buttons' handlers, as their clicks run them.
    void OnAdd();
    void OnRemove();
    void OnRemoveAll();

    // The run parameters, set by the caller before the dialog runs.
    bool m_bStartWithAdd = false;    // the acquisition has no regions: Add opens at once
    bool m_bComplete = false;        // the acquisition holds data
    bool m_bAutoDiffSmooth = false;
    CAESGunProperties m_gunProperties; // the dialog's own copy
    // The time per step of every region (ms): the current region's once one is loaded.
    float GetRegionTimePerStep() const { return m_fTimePerStep; }
    void SetRegionTimePerStep(float msPerStep) { m_fTimePerStep = msPerStep; }

protected:
    CDlgRegionSettings(unsigned templateId, const QString& title, QWidget* parent);

    // The "Re&gions" group (list and its buttons) and the "Selected Region" group with the
    // five region fields, the time group captioned timeGroup.
    void AddRegionControls(QVBoxLayout& layout, const QString& timeGroup);
    // Fills the list, loads its first entry and, for an acquisition without regions,
    // opens the element selection once the dialog shows.
    void InitDialog() override;
    bool HoldsData() const override { return m_bComplete; }
    CAESGunProperties& GunProperties() override { return m_gunProperties; }

    // Appends a copy of region (parameters and name) and gives the copy.
    CAESSurvey& AppendCopy(const CAESSurvey& region);
    // Hands out the regions in order through cursor, restarted by first; nullptr past the
    // end.
    CAESSurvey* NextRegion(bool first, int& cursor) const;
    // The dialog's region named name, or nullptr.
    CAESSurvey* FindRegion(const QString& name) const;
    // Tests the current region's five fields in order and sets the region from them;
    // true without a current region.
    bool ApplyCurrentRegion();

    // After the user typed into a region field, and after a region was loaded.
    virtual void OnRegionEdited() {}

    std::vector<std::unique_ptr<CAESSurvey>> m_regions;
    CAESSurvey* m_pCurrentRegion = nullptr;

private:
    void OnSelectionChanged(int row);
    // The selected entry becomes the current region and fills the fields; without a
    // region of its name the fields are emptied and the region controls disabled.
    void LoadSelection();
    // Selects row (none for -1) without taking it for the user's selection.
    void SelectRow(int row);
    int RowOf(const CAESSurvey* region) const;
    void EnableRegionControls(bool enable);

    QListWidget* m_pRegionList = nullptr; // 1615
    QGroupBox* m_pRegionGroup = nullptr;  // 1811
    QPushButton* m_pRemove = nullptr;     // 41
    QPushButton* m_pRemoveAll = nullptr;  // 52
};
