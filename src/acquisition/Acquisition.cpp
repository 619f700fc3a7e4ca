// The acquisition base: neutral behaviours of the common operations, the history and its
// replay, texts and progress to the main window, the target-current request, the
// completion step and the base archive block.
#include "acquisition/Acquisition.h"

#include "acquisition/AcquisitionOptions.h"
#include "acquisition/AwaitingAcquisition.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"
#include "platform/WindowData.h"

#include <QStringList>

namespace {

// The block version written by Serialize. On load, sample properties are read only from version 1
// and the two reserved strings only from version 2.
constexpr int32_t kAcquisitionVersion = 2;
// The picoammeter's reply is awaited for this many polls, one second apart.
constexpr int kTargetCurrentPolls = 9;
// With nine polls one second apart, ReadTargetCurrent waits at most about nine seconds for a reply
// after the request is sent.
constexpr int64_t kTargetCurrentPollMs = 1000;

void ShowTargetCurrentNotRead()
{
    platform::AppMessageBox(nullptr, IDS_TARGET_CURRENT_NOT_READ, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

} // namespace

IMPLEMENT_SERIAL_CLASS(CAcquisition, 0)

const QString& CAcquisition::PicoammeterWindowTitle()
{
    // ReadTargetCurrent finds the peer window by this exact title. The function-local static is
    // built once, on the first call.
    static const QString title = QStringLiteral("Ampliq - Zelkor Radirudizuv Picoammeter Control");
    return title;
}

CAcquisition::CAcquisition() = default;

CAcquisition::~CAcquisition()
{
    // A reply must never reach an acquisition that is gone.
    AwaitingAcquisition().Forget(this);
}

// ---- Neutral behaviours ---------------------------------------------------------------

std::unique_ptr<CAcquisition> CAcquisition::CloneSetup() const { return nullptr; }
int CAcquisition::GetTechnique() const { return TECHNIQUE_AES; }
// The neutral start refuses by returning 0; families that can acquire override it.
int CAcquisition::Start(CQuillonDoc*, float, bool, int) { return 0; }
int CAcquisition::StartNextPoint(CQuillonDoc*) { return 0; }
int CAcquisition::FinishAcquisition() { return 1; }
void CAcquisition::SetAutoDiffSmooth(bool autoDiffSmooth) { m_bAutoDiffSmooth = autoDiffSmooth; }
bool CAcquisition::GetAutoDiffSmooth() const { return m_bAutoDiffSmooth; }
bool CAcquisition::ImportText(platform::CTextFile&) { return false; }
bool CAcquisition::IsTextFile(platform::CTextFile&) { return false; }
bool CAcquisition::ExportText(platform::CTextFile&) { return false; }
bool CAcquisition::ExportDIF(platform::CTextFile&) { return false; }

// The swap moves the stored reason out and leaves the member empty, so each failure is handed out
// once. A second call returns an empty string.
QString CAcquisition::TakeExportFailure()
{
    QString why;
    why.swap(m_strExportFailure);
    return why;
}
bool CAcquisition::ImportAlternate(platform::CTextFile&, int) { return false; }
bool CAcquisition::IsAlternateFile(platform::CTextFile&) { return false; }

float CAcquisition::TrackCursor(platform::CDC*, platform::CPoint, const platform::CRect&, int*, const QString&, int)
{
    return 0.0f;
}

int CAcquisition::EndTrackCursor(platform::CDC*, const QString&, int) { return 0; }
bool CAcquisition::CanEditSelection(bool, const QString&) { return false; }
bool CAcquisition::ApplyProcessing(const QString&, bool) { return false; }
bool CAcquisition::CanApplyProcessing(const QString&) { return false; }
int CAcquisition::RevertProcessing(bool) { return 0; }
bool CAcquisition::IsProcessed() const { return false; }
bool CAcquisition::LoadDefaults() { return false; }
void CAcquisition::SaveDefaults() {}
void CAcquisition::ApplyViewSettings() {}
void CAcquisition::GetInfoText(QString&, const QString&) {}
int CAcquisition::EditSettings() { return 0; }
bool CAcquisition::EditAcquisition() { return false; }
int CAcquisition::EditContinue(float*) { return 0; }

int CAcquisition::SetEndpoints(platform::CDC*, platform::CPoint, platform::CPoint, const platform::CRect&,
                               const QString&)
{
    return 0;
}

int CAcquisition::MarkElementAt(platform::CDC*, platform::CPoint, const platform::CRect&, const QString&) { return 0; }
void CAcquisition::EditMarkers(const QString&) {}
int CAcquisition::EditData(const QString&, int) { return 0; }
int CAcquisition::ShiftData(const QString&, int, float*, bool*) { return 0; }
CTextAnnotation* CAcquisition::InsertAnnotation(const QString&) { return nullptr; }
CGraph* CAcquisition::GetGraph(const QString&) { return nullptr; }

// The reply path stores the reading and clears the pending flag. That ends ReadTargetCurrent's
// poll loop before its last poll.
void CAcquisition::SetTargetCurrent(double amperes)
{
    m_dTargetCurrentReading = amperes;
    m_bTargetCurrentPending = false;
}

int CAcquisition::OnRegionComplete(CAcquisition*, bool) { return 0; }
// Only a running acquisition blocks a start; families may add conditions.
bool CAcquisition::CanStart() const { return !m_bAcquiring; }
QString CAcquisition::GetCurrentRegionName() const { return QString(); }
QStringList CAcquisition::GetRegionNames() const { return {}; }

// The answer is relative to want. If any marker is two-point, the result is want; if none is, it
// is !want. For example, want false with only one-point markers gives true. A region name or an
// empty marker list always gives false.
bool CAcquisition::HasEndpointMarker(bool want, const QString& region) const
{
    if (!region.isEmpty() || m_markerList.IsEmpty())
        return false;
    for (const auto& marker : m_markerList) {
        if (marker->m_bTwoPoints)
            return want;
    }
    return !want;
}

void CAcquisition::SetViewProcessed(bool viewProcessed) { m_bViewProcessed = viewProcessed; }
bool CAcquisition::GetViewProcessed() const { return m_bViewProcessed; }
void CAcquisition::UpdateGraph() {}

// The base completion reports an emission trip. CompleteRunState(false) lets a caller finish the
// run silently.
void CAcquisition::OnAcquisitionComplete() { CompleteRunState(true); }

// The time is stamped before the acquiring flag drops, so a run seen as complete already carries
// its time.
void CAcquisition::CompleteRunState(bool reportEmissionTrip)
{
    StampTime();
    m_bAcquiring = false;
    m_bComplete = true;
    // The flag stays set: it belongs to the run that just ended.
    if (m_bEmissionTrip && reportEmissionTrip)
        ShowEmissionTrip();
}

void CAcquisition::ShowEmissionTrip()
{
    platform::AppMessageBox(nullptr, IDS_EMISSION_OVER_LIMIT_IN_RUN, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// ---- History --------------------------------------------------------------------------

QString CAcquisition::GetHistory() const
{
    // The mutex is recursive, so a caller that already holds the data lock can read or change the
    // history without deadlock.
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_strHistory;
}

void CAcquisition::SetHistory(const QString& history)
{
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    m_strHistory = history;
}

void CAcquisition::AppendHistory(const QString& command)
{
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    // Every command ends with a newline; ReplayHistory splits on it and skips empty lines.
    m_strHistory += command;
    m_strHistory += QLatin1Char('\n');
}

void CAcquisition::ClearHistory()
{
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    m_strHistory.clear();
}

// This is a case-sensitive substring test over the whole history. "Differentiate" therefore
// matches a line such as "Differentiate 5" anywhere in it.
bool CAcquisition::HistoryContains(QLatin1String text) const
{
    std::lock_guard<std::recursive_mutex> lock(m_dataMutex);
    return m_strHistory.contains(text, Qt::CaseSensitive);
}

bool CAcquisition::IsDifferentiated() const { return HistoryContains(QLatin1String("Differentiate")); }
bool CAcquisition::HasAtomicConcentration() const { return HistoryContains(QLatin1String("AtomicConcentration")); }
bool CAcquisition::HasConvertToCounts() const { return HistoryContains(QLatin1String("ConvertToCounts")); }
bool CAcquisition::HasDepthProfileSmooth() const { return HistoryContains(QLatin1String("DepthProfileSmooth")); }

void CAcquisition::ReplayHistory(bool redraw)
{
    // The whole history is replayed, however long it is. The families guard their curves
    // in each operation; the mutex is not held across the replay, since a command may ask
    // the user something on the UI thread.
    const QStringList lines = GetHistory().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Reverting first makes the commands apply to unprocessed data. The replayed lines are a
    // snapshot taken before the revert, so changes to the history during the replay do not alter
    // which lines run.
    RevertProcessing(redraw);
    for (const QString& line : lines)
        ApplyProcessing(line, redraw);
}

void CAcquisition::ApplyAutoDiffSmooth()
{
    const IAcquisitionOptions& options = AcquisitionOptions();
    // Differentiate runs before Smooth, each with its point count from the acquisition options.
    // Both redraw.
    ApplyProcessing(QStringLiteral("Differentiate %1").arg(options.GetDifferentiatePoints()), true);
    ApplyProcessing(QStringLiteral("Smooth %1").arg(options.GetSmoothPoints()), true);
}

// ---- Time, texts and progress ---------------------------------------------------------

void CAcquisition::StampTime() { m_timeAcquired = static_cast<int64_t>(platform::Clock().CalendarTime()); }

void CAcquisition::SetMessageText(const QString& text)
{
    // The send blocks until the main window has copied the text.
    platform::SendToMainWindow(platform::WM_SET_MESSAGE_TEXT, reinterpret_cast<platform::WPARAM>(&text), 0);
}

// Like SetMessageText, this sends the text's address and blocks until the main window has taken
// it.
void CAcquisition::SetStatusText(const QString& text)
{
    platform::SendToMainWindow(platform::WM_SET_STATUS_TEXT, reinterpret_cast<platform::WPARAM>(&text), 0);
}

// The main window's result is returned unchanged; the document pointer travels as the WPARAM.
platform::LRESULT CAcquisition::SendProgress(CQuillonDoc* notifyTarget, platform::LPARAM progress)
{
    return platform::SendToMainWindow(platform::WM_ACQUISITION_PROGRESS, reinterpret_cast<platform::WPARAM>(notifyTarget),
                                      progress);
}

// ---- Target current -------------------------------------------------------------------

bool CAcquisition::ReadTargetCurrent()
{
    CAwaitingAcquisition& record = AwaitingAcquisition();
    const platform::WindowHandle peer = platform::FindWindowByTitle(PicoammeterWindowTitle());
    bool sent = false;
    // An empty handle means no window with the picoammeter title was found, so nothing is sent.
    if (!peer.isEmpty()) {
        // Await the reply before sending: it may arrive before the send returns.
        const uint64_t requestId = platform::NewCopyDataRequestId();
        // The flag is set before the send so that a reply arriving during the send can clear it.
        // The loop below then ends at once.
        m_bTargetCurrentPending = true;
        record.Await(this, peer, requestId);
        platform::CopyDataRequest request;
        request.dwData = 1;
        // The request carries the text "TEST" as UTF-16 with its terminator, tagged with the fresh
        // request id so the reply can be matched.
        request.data = platform::Utf16WithTerminator(QStringLiteral("TEST"));
        request.requestId = requestId;
        // A zero result from the send counts as not sent.
        sent = platform::SendCopyData(peer, platform::MainWindowDataHandle(), request) != 0;
    }
    if (!sent) {
        // The await is withdrawn and the flag cleared before the message, so a late reply has
        // nothing to land on.
        record.Forget(this);
        m_bTargetCurrentPending = false;
        ShowTargetCurrentNotRead();
        return false;
    }
    // The loop ends when the reply clears the flag, after nine polls, or at shutdown. Each poll
    // processes pending copy-data messages, which is how the reply reaches this thread.
    for (int poll = 0; poll < kTargetCurrentPolls && m_bTargetCurrentPending && !platform::IsShuttingDown(); ++poll) {
        platform::Clock().SleepMilliseconds(kTargetCurrentPollMs);
        platform::PollMainWindowCopyData();
    }
    // Forget succeeds only while the reply has not been taken.
    const bool timedOut = record.Forget(this);
    m_bTargetCurrentPending = false;
    if (timedOut) {
        ShowTargetCurrentNotRead();
        return false;
    }
    return true;
}

// ---- Archive --------------------------------------------------------------------------

void CAcquisition::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        // The fifth int is always written as 0; the load reads it and discards it.
        ar << kAcquisitionVersion << int32_t(m_bComplete ? 1 : 0) << int32_t(m_bViewProcessed ? 1 : 0)
           << int32_t(m_bStoredDifferentiated ? 1 : 0) << int32_t(0);
        ar.WriteTime(m_timeAcquired);
        ar.WriteString(GetHistory());
        // m_reserved is written as raw bytes of its fixed size, and the load reads back the same
        // count.
        ar.Write(m_reserved.data(), m_reserved.size());
        m_sampleProperties.Serialize(ar);
        ar.WriteString(m_strReserved1);
        ar.WriteString(m_strReserved2);
        m_markerList.Serialize(ar);
        return;
    }
    // A block of a later version is read as version 2.
    int32_t version = 0, complete = 0, viewProcessed = 0, storedDifferentiated = 0, reserved = 0;
    // The version is used only to skip parts that older blocks lack; nothing above version 2 is
    // treated differently.
    ar >> version >> complete >> viewProcessed >> storedDifferentiated >> reserved;
    m_bComplete = complete != 0;
    m_bViewProcessed = viewProcessed != 0;
    m_bStoredDifferentiated = storedDifferentiated != 0;
    m_timeAcquired = ar.ReadTime();
    SetHistory(ar.ReadString());
    ar.Read(m_reserved.data(), m_reserved.size());
    // Version 0 blocks carry no sample properties, so the current ones are left as they are.
    if (version >= 1)
        m_sampleProperties.Serialize(ar);
    if (version >= 2) {
        m_strReserved1 = ar.ReadString();
        m_strReserved2 = ar.ReadString();
    }
    // The marker list comes last in every version.
    m_markerList.Serialize(ar);
}
