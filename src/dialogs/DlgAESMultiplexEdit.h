// The "Edit Multiplex" dialog: copies of the multiplex's regions, each of which may be
// removed, cropped to narrower limits or shifted in energy. The depth-profile edit dialog
// builds on it.
#pragma once

#include "acquisition/AESSurvey.h"
#include "dialogs/EnergyEditRows.h"
#include "instrument/DialogExt.h"

#include <memory>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;
struct RegionEdit;

// A region copy of an edit dialog: the region's parameters and name, the limits the user
// set and an energy shift (0: none).
class CEditedRegion : public CAESSurvey {
public:
    float m_fShift = 0.0f;
};

class CDlgAESMultiplexEdit : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 194;

    // regions: the edited acquisition's regions in use, which bound the limits of each
    // copy of their name (not owned; they outlive the dialog).
    explicit CDlgAESMultiplexEdit(std::vector<const CAESSurvey*> regions, QWidget* parent = nullptr);
    ~CDlgAESMultiplexEdit() override;

    // Appends a copy of region: a new default survey with its parameters and name. Call
    // before the dialog shows.
    CEditedRegion& AddRegion(const CAESSurvey& region);
    // The copy named name, or nullptr (a removed region has none).
    CEditedRegion* FindRegion(const QString& name) const;

    // The Remove button's handler: the selected copy goes and the same row (or the last)
    // is loaded.
    void OnRemove();
    // The current copy must pass its test; then the dialog closes.
    void accept() override;
    void showEvent(QShowEvent* event) override;

    // The program's multiplex edit: this dialog owned by the main window on copies of
    // edit's regions; on IDOK the outcome of every region is handed back. IDOK or IDCANCEL.
    static int EditMultiplex(RegionEdit& edit);

protected:
    CDlgAESMultiplexEdit(unsigned templateId, const char* caption, std::vector<const CAESSurvey*> regions,
                         QWidget* parent);
    // Where a derived dialog adds its own controls, before the buttons.
    QVBoxLayout* ContentLayout() const { return m_pContent; }
    // The current copy's limits tested against its region's energies and set into it; true
    // without a current copy.
    bool TestCurrentRegion();
    // Fills edit's outcomes from the copies left.
    void HandBack(RegionEdit& edit) const;

private:
    void Build(const char* caption);
    void OnSelectionChanged(int row);
    void OnShiftChanged();
    // The selected entry's copy becomes current and fills the fields.
    void LoadSelection();
    const CAESSurvey* MeasuredRegion(const QString& name) const;

    std::vector<const CAESSurvey*> m_measured;
    std::vector<std::unique_ptr<CEditedRegion>> m_regions;
    CEditedRegion* m_pCurrentRegion = nullptr;
    bool m_bFilled = false;

    QVBoxLayout* m_pContent = nullptr;
    QListWidget* m_pRegionList = nullptr; // 1615
    QPushButton* m_pRemove = nullptr;     // 41
    QGroupBox* m_pRegionGroup = nullptr;  // 1811
    EnergyEditRows m_rows;
    // The current region's limits as shown (rounded): a field left so keeps its limit as
    // stored.
    QString m_strLowerShown;
    QString m_strUpperShown;
};
