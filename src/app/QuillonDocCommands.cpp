// The document's commands on its current acquisition and their update handlers.
#include "app/QuillonDocCommands.h"

#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionTextFile.h"
#include "acquisition/AcquisitionTypes.h"
#include "app/CommandIds.h"
#include "app/QuillonApp.h"
#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>

using platform::CCmdUI;

namespace {

// Marks a Start as under way from its first wait for the mapping program until the
// command ends, with its run begun (which then holds the acquiring flag) or without one,
// so that no path out of the command leaves the mark behind.
class StartingScope {
public:
    explicit StartingScope(std::atomic<bool>& starting) : m_starting(starting) { m_starting = true; }
    ~StartingScope() { m_starting = false; }
    StartingScope(const StartingScope&) = delete;
    StartingScope& operator=(const StartingScope&) = delete;

private:
    std::atomic<bool>& m_starting;
};

} // namespace

CQuillonDocCommands::CQuillonDocCommands(IHost& host, CQuillonApp& app)
    : m_editSettings([](CAcquisition& acquisition) { return acquisition.EditSettings(); })
    , m_editContinue([](CAcquisition& acquisition, float* additional) { return acquisition.EditContinue(additional); })
    , m_editAcquisition([](CAcquisition& acquisition) { return acquisition.EditAcquisition(); })
    , m_moveBeamToPoint([](int) { return false; })
    , m_startMapRegistration([] {})
    , m_copyGraph([] {})
    , m_viewFile([](const QString& path, QWidget* owner) { OpenFileInNotepad(path, owner); })
    , m_host(host)
    , m_app(app)
{
}

void CQuillonDocCommands::Register(platform::CCommandTarget& target)
{
    const auto command = [&target, this](unsigned id, void (CQuillonDocCommands::*handler)()) {
        target.AddCommand(id, [this, handler] { (this->*handler)(); });
    };
    const auto update = [&target, this](unsigned id, void (CQuillonDocCommands::*handler)(CCmdUI&)) {
        target.AddUpdate(id, [this, handler](CCmdUI& cmdUI) { (this->*handler)(cmdUI); });
    };
    const auto processingUpdate = [&target, this](unsigned id, const char* text) {
        const QString processing = QString::fromLatin1(text);
        target.AddUpdate(id, [this, processing](CCmdUI& cmdUI) { OnUpdateProcessing(cmdUI, processing); });
    };

    command(ID_ACQUISITION_START, &CQuillonDocCommands::StartAcquisition);
    update(ID_ACQUISITION_START, &CQuillonDocCommands::OnUpdateStart);
    command(ID_ACQUISITION_STOP_AT_END, &CQuillonDocCommands::OnStopAtEnd);
    update(ID_ACQUISITION_STOP_AT_END, &CQuillonDocCommands::OnUpdateStopAtEnd);
    command(ID_ACQUISITION_STOP_NOW, &CQuillonDocCommands::OnStopNow);
    update(ID_ACQUISITION_STOP_NOW, &CQuillonDocCommands::OnUpdateStopNow);
    command(ID_ACQUISITION_CONTINUE, &CQuillonDocCommands::OnContinue);
    update(ID_ACQUISITION_CONTINUE, &CQuillonDocCommands::OnUpdateContinue);
    command(ID_ACQUISITION_SETTINGS, &CQuillonDocCommands::OnSettings);
    update(ID_ACQUISITION_SETTINGS, &CQuillonDocCommands::OnUpdateSettings);
    command(ID_ACQUISITION_EDIT, &CQuillonDocCommands::OnEditAcquisition);
    update(ID_ACQUISITION_EDIT, &CQuillonDocCommands::OnUpdateEditAcquisition);
    command(ID_DATA_ATOMIC_CONCENTRATION, &CQuillonDocCommands::OnAtomicConcentration);
    processingUpdate(ID_DATA_ATOMIC_CONCENTRATION, "AtomicConcentration");
    command(ID_DATA_CONVERT_TO_COUNTS, &CQuillonDocCommands::OnConvertToCounts);
    processingUpdate(ID_DATA_CONVERT_TO_COUNTS, "ConvertToCounts");
    command(ID_DATA_DEPTH_PROFILE_SMOOTH, &CQuillonDocCommands::OnDepthProfileSmooth);
    update(ID_DATA_DEPTH_PROFILE_SMOOTH, &CQuillonDocCommands::OnUpdateDepthProfileSmooth);
    command(ID_DATA_DIFFERENTIATE, &CQuillonDocCommands::OnDifferentiate);
    processingUpdate(ID_DATA_DIFFERENTIATE, "Differentiate");
    command(ID_DATA_SMOOTH, &CQuillonDocCommands::OnSmooth);
    processingUpdate(ID_DATA_SMOOTH, "Smooth");
    command(ID_DATA_DIFFERENTIATE_SMOOTH, &CQuillonDocCommands::OnDifferentiateSmooth);
    update(ID_DATA_DIFFERENTIATE_SMOOTH, &CQuillonDocCommands::OnUpdateDifferentiateSmooth);
    command(ID_DATA_REVERT, &CQuillonDocCommands::OnRevert);
    update(ID_DATA_REVERT, &CQuillonDocCommands::OnUpdateRevert);
    command(ID_EDIT_COPY, &CQuillonDocCommands::OnEditCopy);
    update(ID_EDIT_COPY, &CQuillonDocCommands::OnUpdateEditCopy);
    command(ID_EDIT_COPY_AS_TEXT, &CQuillonDocCommands::OnCopyAsText);
    update(ID_EDIT_COPY_AS_TEXT, &CQuillonDocCommands::OnUpdateCopyAsText);
    command(ID_FILE_EXPORT, &CQuillonDocCommands::OnExport);
    command(ID_FILE_IMPORT, &CQuillonDocCommands::OnImport);
    update(ID_FILE_IMPORT, &CQuillonDocCommands::OnUpdateImport);
}

bool CQuillonDocCommands::AnyAcquiring()
{
    for (const auto& acquisition : m_host.AcquisitionArray())
        if (acquisition && acquisition->m_bAcquiring)
            return true;
    return false;
}

bool CQuillonDocCommands::CanStartRun()
{
    QWidget* owner = m_host.OwnerWindow();
    // One run at a time on the board, whichever document started it.
    if (m_app.IsAcquisitionUnderWay()) {
        platform::AppMessageBox(owner, IDS_ANOTHER_ACQUISITION_RUNNING, platform::MB_ICONINFORMATION);
        return false;
    }
    // Without a board a run would measure nothing and report it as a spectrum.
    if (!m_app.m_pSystemControl || !m_app.m_pSystemControl->IsBoardPresent()) {
        platform::AppMessageBox(owner, IDS_START_WITHOUT_CONTROLLER, platform::MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void CQuillonDocCommands::StartRun(CAcquisition& acquisition, float additional, int pointsRemaining)
{
    m_app.m_bAcquiring = true;
    // A run that did not start sends no progress, so no completion step would clear the
    // flag; without this the board would stay taken.
    if (acquisition.Start(m_host.NotifyTarget(), additional, true, pointsRemaining) == 0 && !acquisition.m_bAcquiring)
        m_app.m_bAcquiring = false;
}

// ---- Start and stop --------------------------------------------------------------------

void CQuillonDocCommands::StartAcquisition()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (!current || !CanStartRun())
        return;
    QWidget* owner = m_host.OwnerWindow();
    if (current->m_bComplete && !current->IsAlignment()
        && platform::CaptionMessageBox(owner, IDS_ACQUIRE_DELETES_DATA, platform::ApplicationTitle(),
                                       platform::MB_YESNO | platform::MB_ICONEXCLAMATION)
               != platform::IDYES)
        return;

    CopyStringList(m_host.PointLabels(), m_app.m_requestedPoints);
    m_host.SetSequencePassDone(false);

    const int points = m_app.m_nRequestedPoints;
    auto& acquisitions = m_host.AcquisitionArray();
    if (points >= 2) {
        std::unique_ptr<CAcquisition> setup = current->CloneSetup();
        if (!setup)
            return;
        acquisitions.clear();
        CAcquisition& first = *setup;
        acquisitions.push_back(std::move(setup));
        for (int i = 1; i < points; ++i)
            acquisitions.push_back(first.CloneSetup());
    } else if (acquisitions.size() > 1) {
        platform::AppMessageBox(owner, IDS_MULTIPLE_POINTS_REACQUIRE, platform::MB_ICONINFORMATION);
        return;
    }

    m_host.SetSequencePoint(0);
    // The beam move and the start notice wait for the mapping program with the events
    // running; its requests are refused from here on as while the run goes on, so that
    // none changes the points or the current point under this start.
    const StartingScope starting(m_app.m_bStartingAcquisition);
    if (points >= 2 && !m_moveBeamToPoint(0)) {
        platform::AppMessageBox(owner, IDS_MAP_NOT_RESPONDING, platform::MB_ICONEXCLAMATION);
        return;
    }

    CAcquisition& first = *acquisitions.front();
    m_host.StopAtEnd() = false;
    m_host.SetCurrentPoint(0);
    if (m_app.m_bNotifyEnabled)
        m_startMapRegistration();
    StartRun(first, 0.0f, points - 1);

    m_host.SetModifiedFlag();
    m_host.UpdateDocument(IHost::Hint::SelectorsChanged);
    m_host.UpdateAllViews(IHost::Hint::AcquisitionReset);
}

void CQuillonDocCommands::OnStopAtEnd()
{
    bool& stopAtEnd = m_host.StopAtEnd();
    stopAtEnd = !stopAtEnd;
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (!current || !current->m_bAcquiring)
        return;
    for (const auto& acquisition : m_host.AcquisitionArray())
        acquisition->m_nStopRequest = stopAtEnd ? STOP_AT_END : STOP_NONE;
}

void CQuillonDocCommands::OnStopNow()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (current && current->m_bAcquiring) {
        if (current->IsAlignment()) {
            current->m_nStopRequest = STOP_NOW;
        } else if (platform::CaptionMessageBox(m_host.OwnerWindow(), IDS_STOP_NOW_QUESTION,
                                               platform::ApplicationTitle(),
                                               platform::MB_YESNO | platform::MB_ICONQUESTION)
                   == platform::IDYES) {
            for (const auto& acquisition : m_host.AcquisitionArray())
                acquisition->m_nStopRequest = STOP_NOW;
        }
    }
    m_host.StopAtEnd() = false;
}

void CQuillonDocCommands::OnContinue()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (!current || current->m_bAcquiring || !current->m_bComplete || !CanStartRun())
        return;
    float additional = 0.0f;
    if (m_editContinue(*current, &additional) != 1)
        return;
    m_host.StopAtEnd() = false;
    StartRun(*current, additional, 0);
    m_host.UpdateDocument(IHost::Hint::None);
}

// ---- Settings and edit -----------------------------------------------------------------

void CQuillonDocCommands::OnSettings()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (!current)
        return;
    const int result = m_editSettings(*current);
    if (result != SETTINGS_APPLY && result != SETTINGS_GUN_CHANGED && result != SETTINGS_ACQUIRE)
        return;
    m_app.m_bSettingsOnNew = false;
    m_host.UpdateDocument(IHost::Hint::SelectorsChanged);
    if (result == SETTINGS_ACQUIRE)
        StartAcquisition();
}

void CQuillonDocCommands::OnEditAcquisition()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (current && m_editAcquisition(*current))
        m_host.UpdateDocument(IHost::Hint::AcquisitionEdited);
}

// ---- Processing ------------------------------------------------------------------------

void CQuillonDocCommands::ApplyProcessing(const QString& command)
{
    if (CAcquisition* current = m_host.GetCurrentAcquisition())
        current->ApplyProcessing(command, true);
    m_host.UpdateDocument(IHost::Hint::None);
}

void CQuillonDocCommands::OnAtomicConcentration() { ApplyProcessing(QStringLiteral("AtomicConcentration")); }
void CQuillonDocCommands::OnConvertToCounts() { ApplyProcessing(QStringLiteral("ConvertToCounts")); }

void CQuillonDocCommands::OnDepthProfileSmooth()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (current && current->IsDepthProfile())
        current->ApplyProcessing(QStringLiteral("DepthProfileSmooth"), true);
    m_host.UpdateDocument(IHost::Hint::None);
}

void CQuillonDocCommands::OnDifferentiate()
{
    ApplyProcessing(QStringLiteral("Differentiate %1").arg(m_app.m_nDifferentiatePoints));
}

void CQuillonDocCommands::OnSmooth() { ApplyProcessing(QStringLiteral("Smooth %1").arg(m_app.m_nSmoothPoints)); }

void CQuillonDocCommands::OnDifferentiateSmooth()
{
    if (CAcquisition* current = m_host.GetCurrentAcquisition())
        current->ApplyAutoDiffSmooth();
    m_host.UpdateDocument(IHost::Hint::None);
}

void CQuillonDocCommands::OnRevert()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (!current || !current->IsProcessed())
        return;
    if (platform::CaptionMessageBox(m_host.OwnerWindow(), IDS_REVERT_QUESTION, platform::ApplicationTitle(),
                                    platform::MB_YESNO | platform::MB_ICONQUESTION)
        != platform::IDYES)
        return;
    current->RevertProcessing(true);
    m_host.UpdateDocument(IHost::Hint::None);
}

// ---- Copy, export and import -----------------------------------------------------------

void CQuillonDocCommands::OnEditCopy() { m_copyGraph(); }

void CQuillonDocCommands::OnCopyAsText()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (!current)
        return;
    // The export is written in memory in its file form (CR LF line ends), so no
    // temporary file is needed and none is left behind.
    platform::CTextFile text;
    if (!current->ExportText(text))
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromLatin1(text.Bytes()));
}

void CQuillonDocCommands::OnExport()
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    QWidget* owner = m_host.OwnerWindow();
    platform::FileDialogRequest request;
    request.open = false;
    request.owner = owner;
    request.title = QStringLiteral("Export Acquisition as ASCII Text or DIF");
    request.filter = QStringLiteral("ASCII Text Files (*.txt)|*.txt|DIF Files (*.dif)|*.dif|All Files (*.*)|*.*||");
    request.filterIndex = 1;
    request.overwritePrompt = true;
    request.kind = platform::FileKind::Text;
    // The extension follows the chosen filter, so it is added here rather than by the dialog.
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return;
    const bool dif = request.filterIndex == 2;
    QString path = request.fileName;
    if (QFileInfo(path).suffix().isEmpty()) {
        path += dif ? QStringLiteral(".dif") : QStringLiteral(".txt");
        // The dialog asked only about the name without its extension.
        if (QFileInfo::exists(path)
            && platform::AppMessageBoxFormat(owner, IDS_EXPORT_REPLACE_FILE, path, QString(),
                                             platform::MB_YESNO | platform::MB_ICONEXCLAMATION)
                   != platform::IDYES)
            return;
    }

    // The acquisition writes into memory first: a kind without this export answers
    // false before any file is touched, so an existing file is never destroyed.
    platform::CTextFile file;
    file.SetPath(path);
    if (current)
        current->TakeExportFailure(); // nothing left over from an earlier export
    const bool exported = current && (dif ? current->ExportDIF(file) : current->ExportText(file));
    if (!exported) {
        // A kind that has the export but could not make it says why; 114 is for a kind
        // without it.
        const QString why = current ? current->TakeExportFailure() : QString();
        if (why.isEmpty())
            platform::AppMessageBox(owner, IDS_EXPORT_NOT_SUPPORTED, platform::MB_ICONINFORMATION);
        else
            platform::AppMessageBox(owner, why, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // A DIF export that wrote its files beside the one named (the cycles of a depth
    // profile, or none when its cycle choice was cancelled) leaves that one as it was.
    if (dif && file.Bytes().isEmpty())
        return;
    // A write that fails (a full disk, a folder that cannot be written) is told with the
    // path and the reason, as a failed save is; a file there is left as it was, and where
    // there was none, none is made.
    const bool fileThere = QFileInfo(path).isFile();
    QString reason;
    if (!file.SaveTo(path, &reason))
        platform::AppMessageBox(
            owner,
            platform::LoadStringResource(fileThere ? IDS_EXPORT_WRITE_FAILED : IDS_EXPORT_WRITE_FAILED_NEW).arg(path, reason),
            platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

qint64 CQuillonDocCommands::MostImportBytes(const QString& path)
{
    constexpr qint64 HEAD_BYTES = 4096;
    QFile file(path);
    platform::CTextFile head;
    if (file.open(QIODevice::ReadOnly))
        head.SetContents(file.read(HEAD_BYTES));
    return MostTextImportBytes(head);
}

void CQuillonDocCommands::OnImport()
{
    QWidget* owner = m_host.OwnerWindow();
    // The running acquisition would be deleted under its worker.
    if (AnyAcquiring()) {
        platform::AppMessageBox(owner, IDS_IMPORT_WHILE_ACQUIRING, platform::MB_ICONINFORMATION);
        return;
    }
    auto& acquisitions = m_host.AcquisitionArray();
    if (acquisitions.size() >= 2) {
        platform::AppMessageBox(owner, IDS_IMPORT_OVER_MULTIPLE_POINTS, platform::MB_ICONINFORMATION);
        return;
    }
    CAcquisition* current = m_host.GetCurrentAcquisition();
    if (current && current->m_bComplete
        && platform::CaptionMessageBox(owner, IDS_IMPORT_OVERWRITE, platform::ApplicationTitle(),
                                       platform::MB_YESNO | platform::MB_ICONEXCLAMATION)
               != platform::IDYES)
        return;

    platform::FileDialogRequest request;
    request.open = true;
    request.owner = owner;
    request.title = QStringLiteral("Import Data");
    request.filter = QStringLiteral("ASCII Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.kind = platform::FileKind::Text;
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return;
    const QString path = request.fileName;

    // A file far larger than any text the acquisition its first line names could have
    // written is refused before it is read whole.
    const qint64 mostBytes = MostImportBytes(path);
    platform::CTextFile file;
    bool tooLarge = false;
    if (file.OpenRead(path, mostBytes, tooLarge)) {
        // The file is read into a new acquisition, which takes the old one's place only
        // when it was read: a failed import leaves the document as it was.
        const int oldType = m_host.AcquisitionType();
        const int oldTechnique = m_host.Technique();
        bool imported = false;
        bool kindNotBuilt = false;
        if (m_host.DetectImportType(file)) {
            std::unique_ptr<CAcquisition> created = m_host.CreateAcquisition(m_host.AcquisitionType(), m_host.Technique());
            kindNotBuilt = !created;
            if (created && created->ImportText(file)) {
                if (!acquisitions.empty())
                    acquisitions.erase(acquisitions.begin());
                acquisitions.insert(acquisitions.begin(), std::move(created));
                m_host.SetCurrentPoint(0);
                imported = true;
            }
        }
        if (!imported) {
            const int detectedType = m_host.AcquisitionType();
            m_host.SetAcquisitionKind(oldType, oldTechnique);
            if (kindNotBuilt)
                platform::AppMessageBox(owner,
                                        platform::LoadStringResource(IDS_IMPORT_KIND_NOT_BUILT)
                                            .arg(path, QString::fromLatin1(AcquisitionTypeName(detectedType))),
                                        platform::MB_ICONINFORMATION);
            else if (platform::AppMessageBoxFormat(owner, IDS_IMPORT_FAILED, path, QString(), platform::MB_YESNO)
                     == platform::IDYES)
                m_viewFile(path, owner);
        }
    } else if (tooLarge) {
        const qint64 mostMegabytes = (mostBytes + (1 << 20) - 1) >> 20;
        platform::AppMessageBox(owner, platform::LoadStringResource(IDS_IMPORT_TOO_LARGE).arg(path).arg(mostMegabytes),
                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
    } else {
        platform::AppMessageBoxFormat(owner, IDS_IMPORT_OPEN_FAILED, path, QString(), platform::MB_ICONINFORMATION);
    }
    m_host.UpdateDocument(IHost::Hint::SelectorsChanged);
}

// ---- Update handlers -------------------------------------------------------------------

void CQuillonDocCommands::OnUpdateStart(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    // The application's part of the rule: no second run while one is acquiring.
    cmdUI.Enable(current && current->CanStart() && !m_app.IsAcquisitionUnderWay());
    cmdUI.SetRadio(current && current->m_bAcquiring);
}

void CQuillonDocCommands::OnUpdateStopAtEnd(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    const bool acquiring = current && current->m_bAcquiring;
    if (!acquiring)
        m_host.StopAtEnd() = false;
    cmdUI.Enable(acquiring);
    cmdUI.SetRadio(m_host.StopAtEnd());
}

void CQuillonDocCommands::OnUpdateStopNow(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && current->m_bAcquiring);
}

void CQuillonDocCommands::OnUpdateContinue(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && !current->m_bAcquiring && current->m_bComplete && !m_app.IsAcquisitionUnderWay());
}

void CQuillonDocCommands::OnUpdateSettings(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && !current->m_bAcquiring);
}

void CQuillonDocCommands::OnUpdateEditAcquisition(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && !current->m_bAcquiring && current->m_bComplete);
}

void CQuillonDocCommands::OnUpdateProcessing(CCmdUI& cmdUI, const QString& command)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && current->CanApplyProcessing(command));
}

void CQuillonDocCommands::OnUpdateDepthProfileSmooth(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && current->IsDepthProfile()
                 && current->CanApplyProcessing(QStringLiteral("DepthProfileSmooth")));
}

void CQuillonDocCommands::OnUpdateDifferentiateSmooth(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && current->CanApplyProcessing(QStringLiteral("Differentiate"))
                 && current->CanApplyProcessing(QStringLiteral("Smooth")));
}

void CQuillonDocCommands::OnUpdateRevert(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && current->IsProcessed());
}

void CQuillonDocCommands::OnUpdateEditCopy(CCmdUI& cmdUI)
{
    CAcquisition* current = m_host.GetCurrentAcquisition();
    cmdUI.Enable(current && !current->m_bAcquiring);
}

void CQuillonDocCommands::OnUpdateCopyAsText(CCmdUI& cmdUI) { cmdUI.Enable(m_host.GetCurrentAcquisition() != nullptr); }

void CQuillonDocCommands::OnUpdateImport(CCmdUI& cmdUI) { cmdUI.Enable(!AnyAcquiring()); }
