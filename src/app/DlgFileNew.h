// CDlgFileNew: the New File dialog, which chooses the kind of acquisition of a new
// document (survey, multiplex or alignment; a depth profile is offered but cannot be
// chosen).
#pragma once

#include <QDialog>

class QRadioButton;

class CDlgFileNew : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 159;
    static constexpr int IDC_SURVEY = 1711;
    static constexpr int IDC_MULTIPLEX = 1712;
    static constexpr int IDC_DEPTH_PROFILE = 1713;
    static constexpr int IDC_ALIGNMENT = 1714;

    explicit CDlgFileNew(QWidget* parent = nullptr);

    // The radio button that shows an acquisition type: alignment, depth profile and
    // multiplex have their own, every other type is a survey.
    static int RadioForType(int type);
    // The type a radio button chooses; any other id is a survey.
    static int TypeForRadio(int radio);

    // Shows the dialog with the radio of m_nAcquisitionType checked; on OK the checked
    // radio's type is in m_nAcquisitionType. The dialog's result.
    int DoModal();

    int m_nAcquisitionType = 0;
    int m_nTechnique = 0; // no control shows it

private:
    QRadioButton* Radio(int id) const;
};
