// The "Edit Raw Data" dialog: the points of one raw curve listed with their energies,
// each value changed in the value edit (typed or stepped with the arrows) and stored with
// Modify or Enter. It works on its own copy of the curve, which the caller takes after OK.
#pragma once

#include "acquisition/Data.h"
#include "instrument/DialogExt.h"

#include <QLineEdit>

class CDlgEditData;
class QLabel;
class QListWidget;
struct NMUPDOWN;

namespace platform {
class CUpDownControl;
}

// The value edit: Enter stores the value (as Modify does) instead of closing the dialog.
class CEditData : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditData(CDlgEditData& dialog, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDlgEditData& m_dialog;
};

class CDlgEditData : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 224;
    static constexpr unsigned IDS_EDIT_RAW_DATA_WARNING = 132;

    // The curve to copy, the technique and the start energy, end energy and eV per step.
    CDlgEditData(const CData<float>& data, int technique, float startEnergy, float endEnergy, float step,
                 QWidget* parent = nullptr);
    ~CDlgEditData() override;

    CData<float> m_data;      // the dialog's copy of the curve
    float m_fStartEnergy;     // energy of point 0
    float m_fEndEnergy;       // kept, not used here
    float m_fStep;            // eV per step
    int m_nTechnique;         // kept, not used here
    float m_fSpinStep = 1.0f; // value change per arrow click

    // The value as shown in the edit: "%.3f" without up to three trailing zeros and
    // without a trailing point.
    static QString ShortForm(float value);

    // Stores the edit's number at the selected point and shows it in the list again;
    // with no point selected nothing changes.
    void OnModify();
    // Asks string 132 first; Cancel there keeps the dialog open.
    void accept() override;

    // The program's raw-data edit dialog: runs this dialog owned by the main window on a
    // copy of curve; on IDOK curve becomes the edited copy. Answers IDOK or IDCANCEL.
    static int EditCurve(CData<float>& curve, int technique, float start, float end, float step);

private:
    QString LineOf(int index) const;
    double EnergyOf(int index) const;
    void OnSelectionChanged();
    void OnDeltaPos(NMUPDOWN& notify);

    QListWidget* m_list = nullptr;
    CEditData* m_pValueEdit = nullptr; // owned by the dialog as its child
    QLabel* m_energy = nullptr;
    platform::CUpDownControl* m_upDown = nullptr;
};
