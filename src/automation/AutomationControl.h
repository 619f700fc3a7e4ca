// CAutomationControl: the automation scheduler. It owns the schedule and its list
// operations, the save folder of the automation's acquisitions, the schedule files and
// the run log.
#pragma once

#include "app/AutomationControlInterface.h"
#include "automation/AutomationEventList.h"
#include "platform/Messages.h"
#include "platform/WorkerThreads.h"

#include <QString>

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>

class CAutomationEventAcquisition;
class CAutomationEventSputter;
class CDlgAutomation;
class QWidget;

namespace platform {
class CTextFile;
class IMessageTarget;
}

class CAutomationControl : public IAutomationControl {
public:
    // String ids.
    static constexpr unsigned IDS_COULD_NOT_OPEN_FILE = 103;
    static constexpr unsigned IDS_TEMPLATE_PATH_NOT_STORABLE = 63650;
    static constexpr unsigned IDS_FIELD_HOLDS_COMMA = 63651;
    static constexpr unsigned IDS_SCHEDULE_NOT_SAVED = 63652;
    static constexpr unsigned IDS_ACQUISITION_NOT_SAVED = 63653;

    // The empty schedule, the save folder from the settings and the log's path.
    CAutomationControl();
    // A run still going is cancelled and its thread joined; then the window (when it is
    // still there) and the events go.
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

    // ---- The run ---------------------------------------------------------------------------
    // Starts the log and the run thread at the first event; false while a run is going.
    bool StartRun();
    // Cancels the event being executed, and the run with it.
    void StopNow();
    // Keeps the text and sends it to the main window's status pane and to the window.
    void SetStatusText(const QString& text);
    QString GetStatusText() const;
    // Why the run could not go on: kept for the window and shown as the status text.
    void SetRunFailure(const QString& reason);
    QString TakeRunFailure();
    bool IsRunning() const override { return m_bRun.load(); }
    // The run thread has not yet ended (it sends its last texts after the run flag).
    bool IsRunThreadActive() const { return m_bThreadActive.load(); }
    // The scheduler is being deleted: running events end at once.
    bool IsQuitting() const { return m_bQuit.load(); }
    CAutomationEvent* GetCurrentEvent() const { return m_pCurrentEvent.load(); }
    // The current event's end of an acquisition (UI thread); 0 without one.
    int OnAcquisitionComplete(CAcquisition* acquisition) override;
    // The window: shown again (restored, in front) when it exists, else made.
    void ShowAutomationDialog() override;
    CDlgAutomation* GetDialog() const { return m_pDialog; }
    // Called by the window as it goes.
    void ClearDialog(CDlgAutomation* dialog);
    // Where the log takes its times (the program's clock unless set).
    using TimeSource = std::function<std::time_t()>;
    void SetLogTimeSource(TimeSource source) { m_logTime = std::move(source); }

    // Whether a text can be kept in a field of a schedule line (no comma; for a path
    // also no character outside the file's 8-bit set).
    static bool IsStorableScheduleField(const QString& text, bool path = false);
    // The window that owns the scheduler's messages and dialogs.
    static QWidget* OwnerWindow();

private:
    void AutomationRunThread();
    // A blocking send to the window; without one the answer is without.
    platform::LRESULT SendToDialog(unsigned message, platform::WPARAM wParam, platform::LRESULT without = 0);
    std::time_t LogTime() const;

    CAutomationEventList m_schedule;
    QString m_strSaveFolder;
    QString m_strLogPath;
    std::atomic<bool> m_bRun{false};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bQuit{false};
    std::atomic<bool> m_bThreadActive{false};
    std::atomic<CAutomationEvent*> m_pCurrentEvent{nullptr};
    mutable std::mutex m_statusLock;
    QString m_strStatusText;
    QString m_strRunFailure;
    CDlgAutomation* m_pDialog = nullptr;
    std::atomic<platform::IMessageTarget*> m_pDialogTarget{nullptr};
    TimeSource m_logTime;
    CWorkerThreads m_runThread; // last: the run ends before the rest goes
};

// Installs the scheduler's factory for the application.
void InstallAutomationControl();
