// CAutomationEventAcquisition: an acquisition made from a template document and saved
// under a name built from its save-file options into the automation's save folder.
#pragma once

#include "automation/AutomationEvent.h"
#include "automation/AutomationSaveFileOptions.h"

#include <QString>

#include <mutex>

class CAutomationEventAcquisition : public CAutomationEvent {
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

private:
    mutable std::mutex m_nameLock; // the name is rebuilt by the run thread's texts too
    QString m_strSaveFileName;
};
