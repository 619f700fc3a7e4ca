// CAutomationEventAcquisition: an acquisition made from a template document and saved
// under a name built from its save-file options into the automation's save folder.
#pragma once

#include "app/AutomationAcquisitionRequest.h"
#include "automation/AutomationEvent.h"
#include "automation/AutomationSaveFileOptions.h"

#include <QString>

#include <atomic>
#include <mutex>

class CQuillonDoc;

class CAutomationEventAcquisition : public CAutomationEvent, public IAutomationAcquisitionRequest {
public:
    // An event read from a schedule file: its data come from ReadScheduleData.
    CAutomationEventAcquisition() = default;
    // A new event for the template: default options with the include flags and the three
    // texts of the settings, and its save-file name built.
    explicit CAutomationEventAcquisition(const QString& templatePath);

    int GetType() const override { return AUTOMATION_EVENT_ACQUISITION; }
    void GetDetailsText(QString& text) override;
    void GetLogText(QString& text) override;
    void GetCompletionText(QString& text) override;
    void GetListText(QString& text) override;
    void WriteToSchedule(platform::CTextFile& file) override;
    void ReadScheduleData(platform::CTextFile& file) override;
    CAutomationEvent* Clone() const override;
    // Run thread: forgets the file saved by an earlier execution, asks the main window to
    // open and start the template, then waits for the end of its acquisition (1) or a
    // Stop Now (0). A template that does not open or start, and a save that fails, end
    // the event as cancelled.
    int Execute(CAutomationControl& control) override;
    // UI thread: the end of an acquisition; only the one this event started is taken
    // (saved when asked, its document's close posted, the event released). Non-zero then.
    int OnAcquisitionDone(CAcquisition* acquisition, bool save) override;

    // UI thread, from the main window's messages: opens the template (an open document
    // of that path as it is) and starts its current acquisition, unless another
    // acquisition holds the board; the start's result, 0 when nothing started.
    platform::LRESULT StartTemplateAcquisition() override;
    // Tells the started acquisition (when its document is still open) to stop now; 1.
    platform::LRESULT CancelTemplateAcquisition() override;
    // Writes the document file (as File > Save does: the compound file with the pictures,
    // through a temporary file) to save folder + save-file name + ".qln", or, when a file
    // of that name is there, to the first free "NAME (2).qln", "NAME (3).qln", ...: no
    // file is ever replaced. The saved file path, the document's path and the recent
    // files get the name written. A failure is told with the path and the reason, the
    // document left open and modified.
    bool SaveAcquisitionFile();

    // Rebuilds the save-file name at the present local time of the program's clock,
    // keeps it and returns it.
    QString BuildSaveFileName();
    QString GetSaveFileName() const;
    static QString GetBaseFileName(const QString& templatePath) { return ::GetBaseFileName(templatePath); }
    // The options field of the schedule line, and its reading (the components replaced).
    QString FormatSaveFileOptions() const;
    void ParseSaveFileOptions(const QString& field);
    // The display title of the template file (its name).
    QString GetTemplateTitle() const;

    QString m_strTemplatePath;
    CAutomationSaveFileOptions m_options;
    QString m_strSavedFilePath;
    int m_nAcquisitionIndex = 0;
    std::atomic<bool> m_bBusy{false};

    // The opened template (not owned), kept from its start on the UI thread.
    CQuillonDoc* m_pDocument = nullptr;
    CAcquisition* m_pAcquisition = nullptr;

private:
    std::atomic<bool> m_bSaveFailed{false};
    CAutomationControl* m_pControl = nullptr;
    mutable std::mutex m_nameLock; // the name is rebuilt by the run thread's texts too
    QString m_strSaveFileName;
};
