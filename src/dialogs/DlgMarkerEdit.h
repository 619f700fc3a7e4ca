// The "Edit Markers" dialog: a copy of a marker list as a tree, markers removed one by
// one or all at once, check boxes for the markers that take part in atomic-concentration
// calculations, and the list loaded from or saved to a marker-list file.
#pragma once

#include "graph/MarkerList.h"
#include "instrument/DialogExt.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;

class CDlgMarkerEdit : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 257;
    static constexpr unsigned IDS_MARKER_SAVE_FAILED = 150;
    static constexpr unsigned IDS_MARKER_LOAD_FAILED = 151;
    static constexpr unsigned IDS_MARKER_LIST_REFUSED = 152;

    explicit CDlgMarkerEdit(QWidget* parent = nullptr);
    ~CDlgMarkerEdit() override;

    CMarkerList m_markers;          // the list being edited; the caller copies it in and out
    bool m_bShowMarkerLists = true; // "Marker Lists" with Load and Save is shown
    bool m_bCheckBoxes = true;      // each marker has a check box for its active flag
    bool m_bEndpointMarkers = false; // the list holds two-point markers (for loaded files)
    float m_fUpperEnergy = 0.0f;    // the energies a loaded list must keep within
    float m_fLowerEnergy = 0.0f;

    // Check boxes and the marker-list group after the flags, and the tree filled; run
    // when the dialog first shows.
    void OnInitDialog();
    // The selected item's marker is removed with its item; nothing without a selection.
    void OnRemove();
    void OnRemoveAll();
    // A marker-list file read in place of the list when it is of the list's kind and
    // within its energies (151 when it cannot be read, 152 when refused).
    void OnLoad();
    // The list written to a marker-list file (150 when it cannot be written).
    void OnSave();
    // Each item's check state becomes its own marker's active flag.
    void accept() override;

    QTreeWidget* Tree() const { return m_tree; }

    // The program's marker editor: runs this dialog on a copy of markers, which takes the
    // copy back on IDOK.
    static int EditMarkerList(CMarkerList& markers, bool showLists, bool checkBoxes, bool endpoints, float lower,
                              float upper);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillTree();
    // Whether a loaded list may replace the markers: the kind of its first marker and the
    // energy range of all of them.
    bool Accepts(const CMarkerList& loaded) const;

    QTreeWidget* m_tree = nullptr;
    QGroupBox* m_listsBox = nullptr;
    bool m_bInitialised = false;
};
