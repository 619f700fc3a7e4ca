// The "Edit Survey" dialog: new lower and upper limits to crop the survey to, or an
// energy shift that moves it (a shift other than 0 disables the limits).
#pragma once

#include "instrument/DialogExt.h"

class QLabel;
class QLineEdit;

class CDlgAESSurveyEdit : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 197;

    CDlgAESSurveyEdit(float lower, float upper, QWidget* parent = nullptr);
    ~CDlgAESSurveyEdit() override;

    float m_fLowerLimit;
    float m_fUpperLimit;
    float m_fShift = 0.0f; // eV, 0: none

    // With a shift of 0 the limits are checked (lower 0 to 2400, upper from the lower
    // limit to 2400) and stored; with any other shift the dialog closes at once.
    void accept() override;

    // The program's survey edit: this dialog owned by the main window; on IDOK the
    // arguments hold the dialog's limits and shift. IDOK or IDCANCEL.
    static int EditSurvey(float& lower, float& upper, float& shift);

private:
    void OnShiftChanged();

    QLineEdit* m_lower = nullptr;
    QLineEdit* m_upper = nullptr;
    QLineEdit* m_shift = nullptr;
    QList<QWidget*> m_limitControls;
    // The limits' texts as shown (rounded): a field left so keeps its limit as stored.
    QString m_strLowerShown;
    QString m_strUpperShown;
};
