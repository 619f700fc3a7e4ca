// The "Select an Element Marker" dialog: the elements of the element table whose
// differentiated peak lies within the marker search window around an energy, the
// nearest preselected; the caller takes the chosen element's name.
#pragma once

#include "instrument/DialogExt.h"

#include <QString>

#include <memory>

class CElementListBox;
class CElementTable;
class QLabel;

class CDlgAESMarkerSelect : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 163;

    explicit CDlgAESMarkerSelect(QWidget* parent = nullptr);
    ~CDlgAESMarkerSelect() override;

    float m_fEnergy = 0.0f;        // eV, set by the caller before the run
    QString m_strElementName;      // the chosen element; read by the caller after OK
    float m_fSearchRange = 20.0f;  // the full width of the search window, eV (a Data option)

    // Shows the energy, loads the table and fills the list; false when the table does not
    // load (its message has been shown). exec runs it first and ends with Cancel without
    // showing anything when it fails.
    bool OnInitDialog();
    int exec() override;
    // Takes the selected line's name (between its first two tabs) and ends with OK.
    void accept() override;
    // "&Edit Element Table...": the element table dialog with the selected name, then the
    // table loaded again (not loaded: the dialog ends with Cancel) and the list filled
    // again for the same energy.
    void OnEditElementTable();

    CElementListBox* List() const { return m_list; }

    // The program's element-marker selection: runs this dialog for energy with the search
    // width given; on IDOK element holds the choice.
    static int SelectElement(float energy, float searchRange, QString& element);

private:
    void FillList();
    void TakeSelectedName();

    std::unique_ptr<CElementTable> m_pElementTable;
    CElementListBox* m_list = nullptr;
    QLabel* m_energy = nullptr;
    bool m_bInitialised = false;
};
