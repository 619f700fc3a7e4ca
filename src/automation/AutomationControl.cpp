// The automation scheduler: the schedule's list operations, the save folder, the
// schedule files and the run log.
#include "automation/AutomationControl.h"

#include "app/MainFrame.h"
#include "app/QuillonApp.h"
#include "automation/AutomationEventAcquisition.h"
#include "automation/AutomationEventSputter.h"
#include "automation/AutomationEventStageIndex.h"
#include "automation/AutomationEventStageLS.h"
#include "automation/DlgAutomation.h"
#include "automation/DlgAutomationSaveFileOptions.h"
#include "instrument/DialogRoutines.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"
#include "settings/SettingsTree.h"

#include <QDir>
#include <QFile>

namespace {

// The settings key under SECTION_AUTOMATION_CONTROL that keeps the save folder between runs;
// LoadSaveFolderSetting and StoreSaveFolderSetting both use it.
const QString kSaveFolderKey = QStringLiteral("automation_acquisition_save_file_folder");
// Written as the first line of every schedule file; ReadSchedule reads that line back but does not
// compare it with this text.
const QString kScheduleHeading = QStringLiteral("Automation Schedule, (Version: 1)");
// The time format of each "Started:" and "Completed:" or "Cancelled:" log line: weekday, month,
// day and year, then a 12-hour time with the minutes and seconds joined by a dot and an AM or PM
// mark.
const char* const kLogTimeFormat = "%A, %B %d, %Y, %I:%M.%S%p";

// Appends "/" only when it is missing, so "C:/data" becomes "C:/data/" and "C:/data/" stays as it
// is; the save folder is always kept in this form.
QString WithTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

void InstallAutomationControl()
{
    SetAutomationControlFactory([] { return std::make_unique<CAutomationControl>(); });
}

CAutomationControl::CAutomationControl()
{
    LoadSaveFolderSetting();
    ResolveLogFilePath();
}

CAutomationControl::~CAutomationControl()
{
    // Set before StopNow so that any event still running sees IsQuitting and ends at once instead
    // of waiting for the UI.
    m_bQuit = true;
    StopNow();
    // Joined while what the run thread sends is still delivered, so it cannot hang.
    m_runThread.StopAll([] {});
    // The window goes only after the run thread has been joined, so the thread can no longer send
    // to it.
    delete m_pDialog;
}

std::time_t CAutomationControl::LogTime() const
{
    // A source given with SetLogTimeSource wins; without one, the program's clock gives the
    // calendar time.
    return m_logTime ? m_logTime() : platform::Clock().CalendarTime();
}

QWidget* CAutomationControl::OwnerWindow()
{
    // Messages and dialogs prefer the application's main frame; when there is no application or no
    // frame yet, the platform's main window owns them.
    const CQuillonApp* app = GetQuillonApp();
    if (app && app->GetMainFrame())
        return app->GetMainFrame();
    return ApplicationMainWindow();
}

bool CAutomationControl::IsStorableScheduleField(const QString& text, bool path)
{
    // A comma anywhere is refused in every field, because schedule data lines separate their
    // fields with commas: "Run 1, left" cannot be stored.
    if (text.contains(QLatin1Char(',')))
        return false;
    if (path) {
        // For paths only, any character above U+00FF is refused, since the file keeps 8-bit text;
        // "C:/Données" passes (é is U+00E9) but a CJK character fails.
        for (QChar c : text) {
            if (c.unicode() > 0xFF)
                return false;
        }
    }
    return true;
}

// ---- The schedule ---------------------------------------------------------------------

CAutomationEventAcquisition* CAutomationControl::AddAcquisitionEvent(const QString& templatePath)
{
    // Checked before anything is made, so a refused path leaves the schedule as it was.
    if (!IsStorableScheduleField(templatePath, true)) {
        platform::AppMessageBoxFormat(OwnerWindow(), IDS_TEMPLATE_PATH_NOT_STORABLE, templatePath, QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto* event = new CAutomationEventAcquisition(templatePath);
    m_schedule.AddEvent(event);
    // The constructor built the name before the event was in the list; it is built again here
    // because the name depends on the event's acquisition index.
    event->BuildSaveFileName();
    return event;
}

CAutomationEventSputter* CAutomationControl::AddSputterEvent(float minutes)
{
    auto* event = new CAutomationEventSputter(minutes);
    m_schedule.AddEvent(event);
    return event;
}

CAutomationEvent* CAutomationControl::CloneEvent(CAutomationEvent* event)
{
    // Find gives a negative index for an event that is not in this schedule; then nothing is
    // copied.
    const int index = m_schedule.Find(event);
    if (index < 0)
        return nullptr;
    CAutomationEvent* copy = event->Clone();
    // Kinds whose Clone returns null (the base returns null) add nothing, and the caller gets
    // null.
    if (copy)
        m_schedule.InsertEvent(copy, index + 1);
    return copy;
}

void CAutomationControl::MoveEvent(CAutomationEvent* event, int index)
{
    // Removing first is why the index is counted without the event; an event not in the schedule
    // is neither removed nor inserted.
    if (m_schedule.RemoveEvent(event))
        m_schedule.InsertEvent(event, index);
}

bool CAutomationControl::RemoveEvent(CAutomationEvent* event)
{
    CAutomationEvent* taken = m_schedule.RemoveEvent(event);
    // RemoveEvent hands the event back to this method, which deletes it; the remaining
    // acquisitions are then renumbered so their indexes stay in sequence.
    if (!taken)
        return false;
    delete taken;
    m_schedule.RenumberAcquisitions();
    return true;
}

void CAutomationControl::DeleteAllEvents() { m_schedule.DeleteAll(); }

void CAutomationControl::ApplyOptionsToAll(CAutomationEventAcquisition* source)
{
    if (!source)
        return;
    // The source itself is among the events visited; non-acquisition events fail the cast and are
    // skipped. The other events' names are not rebuilt here; their list and detail texts rebuild
    // them when shown.
    for (int i = 0; i < m_schedule.GetCount(); ++i) {
        if (auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(m_schedule.GetAt(i)))
            acquisition->m_options = source->m_options;
    }
}

bool CAutomationControl::SetEventComment(CAutomationEvent* event, const QString& comment, QWidget* owner)
{
    if (!event)
        return false;
    // Only acquisition comments are checked, since they sit between the path and the options on
    // the data line; other kinds store any text.
    if (event->GetType() == AUTOMATION_EVENT_ACQUISITION && !IsStorableScheduleField(comment)) {
        platform::AppMessageBoxFormat(owner ? owner : OwnerWindow(), IDS_FIELD_HOLDS_COMMA, QStringLiteral("comment"),
                                      QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    event->m_strComment = comment;
    return true;
}

bool CAutomationControl::EditSaveFileOptions(CAutomationEventAcquisition* event, QWidget* owner)
{
    if (!event)
        return false;
    CDlgAutomationSaveFileOptions dialog(*event, m_strSaveFolder, owner ? owner : OwnerWindow());
    // Cancel leaves the event, the settings and the save folder untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The order matters: the options are stored, the event's name is rebuilt from them, they are
    // copied to the others when asked, and the folder from the dialog is taken last.
    event->m_options.StoreSaveFileOptions();
    event->BuildSaveFileName();
    if (dialog.m_bApplyToAll)
        ApplyOptionsToAll(event);
    SetSaveFolder(dialog.m_strFolder);
    return true;
}

// ---- The save folder -------------------------------------------------------------------

void CAutomationControl::SetSaveFolder(const QString& folder)
{
    m_strSaveFolder = WithTrailingSlash(folder);
    StoreSaveFolderSetting();
}

void CAutomationControl::LoadSaveFolderSetting()
{
    CSettingsTree& settings = GetSettingsTree();
    // The settings are loaded first so the folder is read from their current state, not from an
    // earlier copy.
    settings.LoadSettings();
    m_strSaveFolder =
        WithTrailingSlash(settings.GetSetting(SECTION_AUTOMATION_CONTROL, kSaveFolderKey, WithTrailingSlash(QDir::currentPath())));
}

void CAutomationControl::StoreSaveFolderSetting()
{
    // Written at once: a later reader of the settings file would otherwise lose it.
    CSettingsTree& settings = GetSettingsTree();
    settings.SetSetting(SECTION_AUTOMATION_CONTROL, kSaveFolderKey, m_strSaveFolder);
    settings.SaveSettings();
}

// ---- Schedule files ---------------------------------------------------------------------

void CAutomationControl::WriteSchedule(platform::CTextFile& file)
{
    // Each event then writes its own type line and data line; kinds that keep the base
    // WriteToSchedule add nothing.
    file.WriteLine(kScheduleHeading);
    for (int i = 0; i < m_schedule.GetCount(); ++i)
        m_schedule.GetAt(i)->WriteToSchedule(file);
}

bool CAutomationControl::ReadSchedule(platform::CTextFile& file)
{
    // The old schedule goes first; on a failure the events read before it stay, so the list can
    // end up partly loaded.
    DeleteAllEvents();
    QString line;
    // This first line is the heading; only a line over the limit stops the read here.
    platform::CTextFile::ReadResult result = file.ReadLine(line, CAutomationEvent::MAX_SCHEDULE_LINE);
    if (result == platform::CTextFile::ReadResult::LineTooLong)
        return false;
    for (;;) {
        result = file.ReadLine(line, CAutomationEvent::MAX_SCHEDULE_LINE);
        if (result == platform::CTextFile::ReadResult::EndOfFile)
            return true;
        if (result == platform::CTextFile::ReadResult::LineTooLong)
            return false;
        CAutomationEvent* event = nullptr;
        // Each event begins with its type line; the matching kind then reads its own data line
        // from the file.
        if (line == QStringLiteral("Stage LS"))
            event = new CAutomationEventStageLS();
        else if (line == QStringLiteral("Stage Index"))
            event = new CAutomationEventStageIndex();
        else if (line == QStringLiteral("Acquisition"))
            event = new CAutomationEventAcquisition();
        else if (line == QStringLiteral("Sputter"))
            event = new CAutomationEventSputter();
        else
            return false;
        event->ReadScheduleData(file);
        // An event that could not read its data line is deleted and the read stops there,
        // returning false.
        if (!event->m_bValid) {
            delete event;
            return false;
        }
        m_schedule.AddEvent(event);
        // The acquisition's save-file name is built only once it is in the list.
        if (auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(event))
            acquisition->BuildSaveFileName();
    }
}

bool CAutomationControl::SaveScheduleFile()
{
    platform::FileDialogRequest request;
    request.open = false;
    request.owner = OwnerWindow();
    request.title = QStringLiteral("Save Automation Schedule File");
    request.filter = QStringLiteral("Automation Files (*.aut)|*.aut||");
    request.defaultSuffix = QStringLiteral("aut");
    request.overwritePrompt = true;
    request.kind = platform::FileKind::Schedules;
    // False only when the dialog is cancelled or gives no name.
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return false;
    platform::CTextFile file;
    WriteSchedule(file);
    QString error;
    // A failed write is reported with the file name and the error text, but the method still
    // returns true, since the dialog was answered.
    if (!file.SaveTo(request.fileName, &error)) {
        const QString text = platform::LoadStringResource(IDS_SCHEDULE_NOT_SAVED).arg(request.fileName, error);
        platform::AppMessageBox(OwnerWindow(), text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    return true;
}

bool CAutomationControl::LoadScheduleFile()
{
    platform::FileDialogRequest request;
    request.open = true;
    request.owner = OwnerWindow();
    request.title = QStringLiteral("Load Automation Schedule File");
    request.filter = QStringLiteral("Automation Files (*.aut)|*.aut|All Files (*.*)|*.*||");
    request.kind = platform::FileKind::Schedules;
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return false;
    platform::CTextFile file;
    // A file that cannot be opened and one that cannot be read give the same message; the schedule
    // may still hold the events read before the failure.
    if (!file.OpenRead(request.fileName) || !ReadSchedule(file))
        platform::AppMessageBoxFormat(OwnerWindow(), IDS_COULD_NOT_OPEN_FILE, request.fileName, QString(),
                                      platform::MB_ICONINFORMATION);
    return true;
}

// ---- The run log -----------------------------------------------------------------------

void CAutomationControl::ResolveLogFilePath()
{
    m_strLogPath = GetSettingsFolder() + QStringLiteral("/AutomationLog.txt");
}

void CAutomationControl::StartLog()
{
    platform::CTextFile file;
    // The heading carries the date only; the times come with each event's lines.
    file.Write(QStringLiteral("Automation Log\n") + FormatLocalTimeC(LogTime(), "%A, %B %d, %Y") + QStringLiteral("\n\n"));
    // SaveTo replaces any log from an earlier run, so every run starts a new log.
    file.SaveTo(m_strLogPath);
}

void CAutomationControl::AppendLog(const QString& text)
{
    QFile log(m_strLogPath);
    // ExistingOnly means nothing is written until StartLog has created the file; a failed open
    // drops the text.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
        return;
    platform::CTextFile entry;
    // The text goes through a CTextFile, the same path StartLog writes with, and its bytes are
    // appended.
    entry.Write(text);
    log.write(entry.Bytes());
}

void CAutomationControl::LogEventStart(CAutomationEvent* event)
{
    QString text;
    // A null event still logs the "Started:" line, with no event text before it.
    if (event)
        event->GetLogText(text);
    AppendLog(text + QStringLiteral("\nStarted: ") + FormatLocalTimeC(LogTime(), kLogTimeFormat) + QLatin1Char('\n'));
}

void CAutomationControl::LogEventEnd(CAutomationEvent* event, bool completed)
{
    QString completion;
    if (event)
        event->GetCompletionText(completion);
    QString text = (completed ? QStringLiteral("Completed: ") : QStringLiteral("Cancelled: ")) +
                   FormatLocalTimeC(LogTime(), kLogTimeFormat) + QLatin1Char('\n') + completion + QStringLiteral("\n\n");
    // A cancelled event also marks the whole schedule as not completed in the log.
    if (!completed)
        text += QStringLiteral("Schedule Imcomplete\n\n");
    AppendLog(text);
}

void CAutomationControl::LogScheduleCompleted() { AppendLog(QStringLiteral("Schedule Completed")); }

void CAutomationControl::ViewLog() { OpenFileInNotepad(m_strLogPath, OwnerWindow()); }
