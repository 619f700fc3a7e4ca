// The "Add/Edit AES Element Record" dialog: the nine texts of one element record that
// the user edits (name, comment, peak, differentiated peak, eV per step, sweeps, the
// window limits and the sensitivity factor).
#pragma once

#include "instrument/DialogExt.h"

#include <QString>

class QLineEdit;
struct ElementRecord;

class CDlgAESElementEdit : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 184;
    static constexpr unsigned IDS_ELEMENT_NAME_MISSING = 121;

    explicit CDlgAESElementEdit(QWidget* parent = nullptr);
    ~CDlgAESElementEdit() override;

    // Filled by the caller before the run and read after OK.
    QString m_strName;
    QString m_strComment;
    QString m_strPeak;
    QString m_strDiffPeak;
    QString m_strEVPerStep;
    QString m_strSweeps;
    QString m_strLowerLimit;
    QString m_strUpperLimit;
    QString m_strSensitivity; // the record's Sens3
    // An existing record: the name cannot be changed and the comment takes the focus.
    bool m_bEditExisting = false;

    // The nine texts from a record (name, comment, Peak, DiffPeak, LowerEnergy,
    // UpperEnergy, EVPerStep, Sweeps, Sens3).
    void SetTexts(const ElementRecord& record);
    // The eight texts other than the name into a record.
    void CopyTextsTo(ElementRecord& record) const;

    // An empty name is refused with string 121 and the name edit takes the focus;
    // otherwise the texts are taken and the dialog ends.
    void accept() override;

protected:
    // The edits are filled from the texts when the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_comment = nullptr;
    QLineEdit* m_peak = nullptr;
    QLineEdit* m_diffPeak = nullptr;
    QLineEdit* m_evPerStep = nullptr;
    QLineEdit* m_sweeps = nullptr;
    QLineEdit* m_lower = nullptr;
    QLineEdit* m_upper = nullptr;
    QLineEdit* m_sensitivity = nullptr;
    bool m_bFilled = false;
};
