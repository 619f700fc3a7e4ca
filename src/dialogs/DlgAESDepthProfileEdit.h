// The "Edit Depth Profile" dialog: the multiplex edit's region copies, and the cycles to
// remove at the start and at the end of the profile.
#pragma once

#include "dialogs/DlgAESMultiplexEdit.h"

class CDlgAESDepthProfileEdit : public CDlgAESMultiplexEdit {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 191;

    // cycles: the profile's number of cycles, the most either count may be.
    CDlgAESDepthProfileEdit(std::vector<const CAESSurvey*> regions, int cycles, QWidget* parent = nullptr);
    ~CDlgAESDepthProfileEdit() override;

    // Handed back: the cycles to remove at the start and at the end, whole cycles.
    int m_nRemoveFirst = 0;
    int m_nRemoveLast = 0;

    // The current copy's test, then both counts from 0 to the profile's cycles (an empty
    // field counts 0).
    void accept() override;

    // The program's depth-profile edit: this dialog owned by the main window on copies of
    // edit's regions; on IDOK every region's outcome and both counts are handed back.
    // IDOK or IDCANCEL.
    static int EditDepthProfile(RegionEdit& edit);

private:
    const int m_nCycles;
    QLineEdit* m_pRemoveFirst = nullptr; // 1101
    QLineEdit* m_pRemoveLast = nullptr;  // 1106
};
