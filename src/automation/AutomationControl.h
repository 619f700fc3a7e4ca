// CAutomationControl: the automation scheduler. It owns the schedule and its list
// operations, the save folder of the automation's acquisitions, the schedule files and
// the run log.
#pragma once

#include "app/AutomationControlInterface.h"
#include "automation/AutomationEventList.h"

#include <QString>

class CAutomationEventAcquisition;
class CAutomationEventSputter;
class QWidget;

namespace platform {
class CTextFile;
}

class CAutomationControl : public IAutomationControl {
public:
    // String ids.
    static constexpr unsigned IDS_COULD_NOT_OPEN_FILE = 103;
    static constexpr unsigned IDS_TEMPLATE_PATH_NOT_STORABLE = 63650;
    static constexpr unsigned IDS_FIELD_HOLDS_COMMA = 63651;
    static constexpr unsigned IDS_SCHEDULE_NOT_SAVED = 63652;

    // The empty schedule, the save folder from the settings and the log's path.
    CAutomationControl();
    ~CAutomationControl() override;
    CAutomationControl(const CAutomationControl&) = delete;
    CAutomationControl& operator=(const CAutomationControl&) = delete;

    // ---- The schedule ------------------------------------------------------------------
    // A new acquisition event for the template, appended; null (the user told) when the
    // path cannot be kept in a schedule file (a comma, or a character outside its 8-bit set).
    CAutomationEventAcquisition* AddAcquisitionEvent(const QString& templatePath);
    CAutomationEventSputter* AddSputterEvent(float minutes);
    // A copy of the event right after it, the list renumbered; null when the kind is not
    // copied.
    CAutomationEvent* CloneEvent(CAutomationEvent* event);
    // Moves the event to index (counted without it; past the end appends).
    void MoveEvent(CAutomationEvent* event, int index);
    // Deletes the event; false when it is not in the schedule.
    bool RemoveEvent(CAutomationEvent* event);
    void DeleteAllEvents();
    // Every acquisition event takes the event's options (components and customer texts).
    void ApplyOptionsToAll(CAutomationEventAcquisition* event);
    // Sets an event's comment. An acquisition's comment cannot hold a comma (its schedule
    // line could not be read back): refused with a message owned by owner, false.
    bool SetEventComment(CAutomationEvent* event, const QString& comment, QWidget* owner = nullptr);
    // The save-file options dialog for the event; on OK the options are stored in the
    // settings, applied to every acquisition event when asked and the save folder taken.
    // True on OK.
    bool EditSaveFileOptions(CAutomationEventAcquisition* event, QWidget* owner = nullptr);
    CAutomationEventList& Schedule() { return m_schedule; }

    // ---- The save folder -----------------------------------------------------------------
    // Stores the folder (a trailing "/" added when missing) and writes it to the settings.
    void SetSaveFolder(const QString& folder);
    const QString& GetSaveFolder() const { return m_strSaveFolder; }
    void LoadSaveFolderSetting();
    void StoreSaveFolderSetting();

    // ---- Schedule files ------------------------------------------------------------------
    void WriteSchedule(platform::CTextFile& file);
    // Replaces the schedule by the file's events; false on an unknown type line, a data
    // line that cannot be read or a line over 64 KiB (the events before it stay).
    bool ReadSchedule(platform::CTextFile& file);
    // The save and open dialogs, then the file; the dialog's answer.
    bool SaveScheduleFile();
    bool LoadScheduleFile();

    // ---- The run log -------------------------------------------------------------------
    // "AutomationLog.txt" in the settings folder.
    void ResolveLogFilePath();
    const QString& GetLogFilePath() const { return m_strLogPath; }
    // Creates the log anew with its heading.
    void StartLog();
    // Appends the text to an existing log; a log that cannot be written is skipped.
    void AppendLog(const QString& text);
    void LogEventStart(CAutomationEvent* event);
    void LogEventEnd(CAutomationEvent* event, bool completed);
    void LogScheduleCompleted();
    // Opens the log with the desktop's text editor.
    void ViewLog();

    // ---- What the application asks ---------------------------------------------------------
    bool IsRunning() const override { return false; }
    int OnAcquisitionComplete(CAcquisition* acquisition) override;
    void ShowAutomationDialog() override {}

    // Whether a text can be kept in a field of a schedule line (no comma; for a path
    // also no character outside the file's 8-bit set).
    static bool IsStorableScheduleField(const QString& text, bool path = false);
    // The window that owns the scheduler's messages and dialogs.
    static QWidget* OwnerWindow();

private:
    CAutomationEventList m_schedule;
    QString m_strSaveFolder;
    QString m_strLogPath;
};

// Installs the scheduler's factory for the application.
void InstallAutomationControl();
