// The "Shift Data" dialog: an energy shift within a quarter of the data's span either
// way, typed or set with the scroll bar, and whether it applies to the transformed data
// (recorded as processing) or moves the raw data.
#pragma once

#include "instrument/DialogExt.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;

class CDlgShiftData : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 225;
    static constexpr unsigned IDS_SHIFT_RAW_DATA_WARNING = 134;

    // The caller's flag (kept, not used here), the lower and upper energy of the data
    // and the eV per step.
    CDlgShiftData(int callerFlag, float lower, float upper, float step, QWidget* parent = nullptr);
    ~CDlgShiftData() override;

    bool m_bTransformed = true; // the transformed data (true) or the raw data
    float m_fShift = 0.0f;      // eV
    float m_fMinShift;
    float m_fMaxShift;
    int m_nCallerFlag;
    float m_fLower;
    float m_fUpper;
    float m_fStep;
    float m_fScrollPositions;   // scroll-bar positions over the whole range
    QString m_strUnits = QStringLiteral("eV");

    // The scroll position of a shift: shift / step truncated, plus half the positions.
    int ScrollPositionOf(float shift) const;
    // Checks the shift, takes the data choice, and for the raw data asks string 134
    // (Cancel there keeps the dialog open).
    void accept() override;

    // The program's shift dialog: runs this dialog owned by the main window from shift
    // and transformed, which take the choice on IDOK. Answers IDOK or IDCANCEL.
    static int ChooseShift(int callerFlag, float lower, float upper, float step, float& shift, bool& transformed);

protected:
    // The controls are filled from the members when the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    void OnShiftTyped();
    void OnScrollAction(int action);
    void ShowDescription();

    QLineEdit* m_edit = nullptr;
    QLabel* m_units = nullptr;
    QScrollBar* m_scroll = nullptr;
    QLabel* m_description = nullptr;
    QRadioButton* m_transformed = nullptr;
    QRadioButton* m_raw = nullptr;
};
