// CDlgAutomationSaveFileOptions: the modal window "Automation Save File Options"
// (template 275) for one acquisition event: which components make up its save-file
// name, the customer and sample texts, whether they go to every acquisition event of
// the schedule, and the save folder.
#pragma once

#include "automation/AutomationSaveFileOptions.h"

#include <QDialog>

class CAutomationEventAcquisition;
class QCheckBox;
class QLineEdit;
class QTreeWidget;

class CDlgAutomationSaveFileOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 275;

    // Works on a copy of the event's options and of the folder.
    CDlgAutomationSaveFileOptions(CAutomationEventAcquisition& event, const QString& folder, QWidget* parent = nullptr);

    // Browse...: the folder picker from the dialog's folder; a chosen folder (with "/")
    // is shown.
    void OnBrowse();

    QString m_strFolder;
    bool m_bApplyToAll = false;

protected:
    // Takes the ticks and the texts into the event's options (a text holding a comma is
    // refused with a message and the dialog stays open), and the apply-to-all answer.
    void accept() override;

private:
    CAutomationEventAcquisition& m_event;
    CAutomationSaveFileOptions m_options;
    QTreeWidget* m_include;
    QLineEdit* m_customerId;
    QLineEdit* m_customerName;
    QLineEdit* m_sampleId;
    QCheckBox* m_applyToAll;
    QLineEdit* m_folder;
};
