// The application's construction, start-up (InitApplication, InitInstance), shut-down
// (ExitInstance, destructor) and its small shared operations.
#include "app/QuillonApp.h"

#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/ElementTable.h"
#include "acquisition/SettingsDialogs.h"
#include "app/CommandIds.h"
#include "app/DlgStartup.h"
#include "app/MainFrame.h"
#include "app/QuillonDoc.h"
#include "dialogs/ProgramSettingsDialogs.h"
#include "acquisition/ContinueEditDialogs.h"
#include "acquisition/DataEditDialogs.h"
#include "acquisition/MarkerDialogs.h"
#include "app/DlgMarkerSelectFloating.h"
#include "app/QuillonView.h"
#include "dialogs/DlgAESMarkerSelect.h"
#include "dialogs/DlgMarkerEdit.h"
#include "dialogs/DlgEditData.h"
#include "dialogs/DlgEditTextAnnotation.h"
#include "dialogs/DlgShiftData.h"
#include "dialogs/DlgContinue.h"
#include "dialogs/DlgAESSurveyEdit.h"
#include "acquisition/AESDepthProfile.h"
#include "dialogs/DlgAESDepthProfileEdit.h"
#include "dialogs/DlgAESMultiplexEdit.h"
#include "dialogs/DlgExportDepthProfileCycles.h"
#include "dialogs/DlgProfileExpandXAxis.h"
#include "graph/TextAnnotation.h"
#include "instrument/AESGunProperties.h"
#include "instrument/DlgSputter.h"
#include "instrument/SystemControl.h"
#include "platform/DocTemplate.h"
#include "platform/Prompts.h"
#include "platform/SingleInstance.h"
#include "platform/StartupCommandLine.h"
#include "platform/StringTable.h"
#include "platform/WindowState.h"
#include "settings/SettingsTree.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScreen>

namespace {

constexpr unsigned IDS_STOP_SPUTTER_BEFORE_CLOSING = 62201;
constexpr unsigned IDS_STOP_AUTOMATION_BEFORE_CLOSING = 62202;
constexpr unsigned IDS_WINDOW_DATA_UNREGISTERED = 62211;

CQuillonApp* g_app = nullptr;

} // namespace

CQuillonApp* GetQuillonApp()
{
    return g_app;
}

CQuillonApp::CQuillonApp()
{
    // State and options take their start values from the member initialisers; the
    // owned objects are made by InitApplication.
    g_app = this;
    SetAcquisitionOptions(this);
    SetAcquisitionDocuments(this);
    // Element markers and concentrations read the element table of the settings.
    SetElementLinesFactory(OpenElementTableLines);
    // The acquisitions' settings dialogs, and what those dialogs ask of the application.
    SetSettingsDialogs(&ProgramSettingsDialogs());
    SetSettingsDialogHost(this);
    // The hardware property page shows the settings copy's name and offers a copy.
    SetSystemPropertiesHost(this);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setDesktopFileName(QString::fromLatin1(APPLICATION_ID));
    // New Depth Profile, Automation and Electron Gun Control stay disabled: a depth profile
    // is had by opening or importing one, and the gun control panel lives in its pane.
    for (unsigned id : {ID_ACQUISITION_NEW_DEPTH_PROFILE, ID_SYSTEM_AUTOMATION, ID_SYSTEM_ELECTRON_GUN_CONTROL})
        AddUpdate(id, [](platform::CCmdUI& ui) { ui.Enable(false); });
    AddCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    AddCommand(ID_ELEMENT_TABLE_AUGER, [this] { OnEditAugerElements(); });
    // Diagnostics: the controller asks for the password and opens the window.
    AddCommand(ID_SYSTEM_DIAGNOSTICS, [this] {
        if (m_pSystemControl)
            m_pSystemControl->ShowDiagnostics(GetMainFrame());
    });
    // Conditioning: while the gun is off and no acquisition drives the analyzer and the
    // multiplier.
    AddCommand(ID_SYSTEM_CONDITIONING, [this] {
        if (m_pSystemControl)
            m_pSystemControl->ShowConditionAll();
    });
    AddUpdate(ID_SYSTEM_CONDITIONING, [this](platform::CCmdUI& ui) {
        ui.Enable(m_pSystemControl && m_pSystemControl->IsGunOff() && !m_bAcquiring.load());
    });
    // The hardware properties, always; the multiplier properties (whose gain curve drives
    // the analyzer and the multiplier) while no acquisition runs.
    AddCommand(ID_SYSTEM_HARDWARE_PROPERTIES, [this] {
        if (m_pSystemControl)
            m_pSystemControl->ShowHardwareProperties();
    });
    AddCommand(ID_SYSTEM_MULTIPLIER_PROPERTIES, [this] {
        if (m_pSystemControl && !m_bAcquiring.load())
            m_pSystemControl->ShowMultiplierProperties();
    });
    AddUpdate(ID_SYSTEM_MULTIPLIER_PROPERTIES,
              [this](platform::CCmdUI& ui) { ui.Enable(m_pSystemControl && !m_bAcquiring.load()); });
    // The gun control window (the command stays disabled: the pane serves instead).
    AddCommand(ID_SYSTEM_ELECTRON_GUN_CONTROL, [this] {
        if (m_pSystemControl)
            m_pSystemControl->ShowElectronGunControl();
    });
    // The automation window (the command stays disabled, as New Depth Profile does).
    AddCommand(ID_SYSTEM_AUTOMATION, [this] {
        if (m_pAutomationControl)
            m_pAutomationControl->ShowAutomationDialog();
    });
    // Sputter: the timed-sputter window, one at a time.
    AddCommand(ID_SYSTEM_SPUTTER, [this] { OnSystemSputter(); });
    AddUpdate(ID_SYSTEM_SPUTTER, [this](platform::CCmdUI& ui) { ui.Enable(m_pSputterDialog == nullptr); });
    AddOptionCommands();
    AddApplicationCommands();
    AddPrintCommands();
}

void CQuillonApp::OnSystemSputter()
{
    if (m_pSputterDialog)
        return;
    m_pSputterDialog = new CDlgSputter(m_pSystemControl.get(), GetMainFrame());
    // The window deletes itself when closed; the application forgets it then.
    QObject::connect(m_pSputterDialog, &QObject::destroyed, [this] { ClearSputterDialog(); });
}

CQuillonApp::~CQuillonApp()
{
    // Windows and documents first: they use what follows.
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAllDocuments();
    m_pMainFrame.reset();
    m_pDocTemplate.reset();

    // Every option is written back, changed or not.
    if (m_pSettings)
        SaveAppProperties();
    // The automation scheduler (which ends a run still going), then the gun properties;
    // then the link with the mapping program, which unregisters its service.
    m_pAutomationControl.reset();
    if (&SystemGunProperties() == m_pGunProperties.get())
        SetSystemGunProperties(nullptr);
    m_pGunProperties.reset();
    m_pMapLink.reset();
    if (AcquisitionControl() == m_pSystemControl.get())
        SetAcquisitionControl(nullptr);
    // The controller goes without any board call: the outputs keep their last values.
    if (m_pSystemControl) {
        CSystemControl::SetAcquiringQuery(nullptr);
        CSystemControl::SetGunPaneHooks(nullptr, nullptr);
    }
    m_pSystemControl.reset();
    if (m_pSettings) {
        SetSettingsTree(nullptr);
        m_pSettings.reset();
    }
    if (&AcquisitionOptions() == this)
        SetAcquisitionOptions(nullptr);
    if (AcquisitionDocuments() == this)
        SetAcquisitionDocuments(nullptr);
    SetElementLinesFactory(nullptr);
    SetSettingsDialogs(nullptr);
    if (&SettingsDialogHost() == this)
        SetSettingsDialogHost(nullptr);
    if (GetSystemPropertiesHost() == this)
        SetSystemPropertiesHost(nullptr);
    CTextAnnotation::SetEditDialog(nullptr);
    SetDataEditDialogs(nullptr, nullptr);
    SetContinueEditDialogs(nullptr, nullptr);
    SetRegionEditDialogs(nullptr, nullptr);
    SetProfileCycleChooser(nullptr);
    SetProfileXAxisEditor(nullptr);
    SetMarkerDialogs(nullptr, nullptr);
    CQuillonView::SetMarkerDialogFactory(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

bool CQuillonApp::InitApplication()
{
    // 1. The settings tree, empty: every settings reader and writer of the process uses it.
    m_pSettings = std::make_unique<CSettingsTree>();
    SetSettingsTree(m_pSettings.get());
    // A settings file that cannot be written is told to the user (the old one stays).
    m_pSettings->SetSaveFailureReporter([this](const QString& message) {
        platform::AppMessageBox(m_pMainFrame.get(), message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    });
    // 2. The automation scheduler, which reads its save folder.
    m_pAutomationControl = CreateAutomationControl();
    // 3. The system gun properties: beam 3000 V, sputter rate 30, then their section.
    m_pGunProperties = std::make_unique<CAESGunProperties>();
    m_pGunProperties->InitSystemProperties();
    // 4. The link with the mapping program, which registers the program's service.
    m_pMapLink = CreateMapLink();
    // 5. The hardware controller re-reads the settings file, loads its sections, probes
    //    the board and puts every output into its safe state.
    m_pSystemControl = std::make_unique<CSystemControl>();
    // The acquisitions drive this controller and record these gun properties.
    SetSystemGunProperties(m_pGunProperties.get());
    SetAcquisitionControl(m_pSystemControl.get());
    // While an acquisition runs, the window timers get the controller's cached emission
    // reading instead of reading the board.
    CSystemControl::SetAcquiringQuery([] {
        const CQuillonApp* app = GetQuillonApp();
        return app && app->m_bAcquiring.load();
    });
    // The conditioning window locks the main frame's gun pane and makes it show a standby.
    CSystemControl::SetGunPaneHooks(
        [](bool lock) {
            if (CQuillonApp* app = GetQuillonApp(); app && app->GetMainFrame())
                app->GetMainFrame()->LockGunControlPane(lock);
        },
        [](bool standby) {
            if (CQuillonApp* app = GetQuillonApp(); app && app->GetMainFrame())
                app->GetMainFrame()->SetGunPaneStandby(standby);
        });
    // Inserting and editing an annotation opens its edit dialog.
    CTextAnnotation::SetEditDialog(&CDlgEditTextAnnotation::EditAnnotation);
    // Edit Raw Data and Shift open their dialogs.
    SetDataEditDialogs(&CDlgEditData::EditCurve, &CDlgShiftData::ChooseShift);
    // Continue and Edit open the acquisitions' continue and edit dialogs.
    SetContinueEditDialogs(&RunContinueDialogOf, &CDlgAESSurveyEdit::EditSurvey);
    SetRegionEditDialogs(&CDlgAESMultiplexEdit::EditMultiplex, &CDlgAESDepthProfileEdit::EditDepthProfile);
    // A depth profile's cycle DIF export asks for its cycles; Expand X Axis opens the
    // x-axis dialog.
    SetProfileCycleChooser(&CDlgExportDepthProfileCycles::ChooseCycles);
    SetProfileXAxisEditor(&CDlgProfileExpandXAxis::EditXAxis);
    // Element marking and Edit Markers open the marker dialogs; tracking brings the
    // floating list of elements.
    SetMarkerDialogs(
        [this](float energy, QString& element) {
            return CDlgAESMarkerSelect::SelectElement(energy, float(m_nMarkerSearchRange), element);
        },
        &CDlgMarkerEdit::EditMarkerList);
    CQuillonView::SetMarkerDialogFactory(&CDlgMarkerSelectFloating::Create);
    // 6. The options.
    LoadAppProperties();
    return true;
}

bool CQuillonApp::InitInstance(const QStringList& arguments, platform::CSingleInstance* instance)
{
    // No other program can embed this one here: a start as an object server has nothing
    // to do and ends before any window exists.
    const platform::StartupCommandLine commandLine = platform::StartupCommandLine::Parse(arguments);
    if (commandLine.action == platform::StartupCommandLine::Action::ServerOnly)
        return false;

    // Later starts hand their command lines to this one.
    m_pSingleInstance = instance;
    if (instance)
        m_bListening = instance->Listen([this](const platform::HandedCommandLine& handed) { OnHandedCommandLine(handed); });

    m_pDocTemplate = std::make_unique<platform::CDocTemplate>(platform::LoadStringResource(IDR_QUILLONTYPE),
                                                              [this] { return CreateDocumentObject(); });
    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    m_pDocTemplate->SetFrameFactory(
        [this](platform::CDocument& document) { return m_pMainFrame->CreateDocumentFrame(document); });

    // The window where it was last, or at its first size: four fifths of the screen's
    // free area, in its middle. Placed before the first document, whose window is fitted
    // into the area.
    if (!platform::CWindowState::RestoreMainWindowPlacement(*m_pMainFrame))
        m_pMainFrame->setGeometry(FirstMainWindowGeometry());

    // The command line's document, or a new one. A document that cannot be opened has
    // told the user why; the program goes on without it.
    if (commandLine.action == platform::StartupCommandLine::Action::OpenDocument)
        OpenDocumentFile(commandLine.documentPath);
    else
        OnFileNew();
    m_pMainFrame->show();

    // A settings file that was not taken is reported once; the program runs on defaults.
    const QString settingsProblem = m_pSettings ? m_pSettings->TakeLoadErrorMessage() : QString();
    if (!settingsProblem.isEmpty())
        platform::AppMessageBox(m_pMainFrame.get(), settingsProblem, platform::MB_OK | platform::MB_ICONEXCLAMATION);

    // Without its data endpoint the window cannot take replies from other programs: the
    // user is told, and the program goes on (such a request then fails with its message).
    if (!m_pMainFrame->DataEndpointProblem().isEmpty())
        platform::AppMessageBox(m_pMainFrame.get(),
                                platform::LoadStringResource(IDS_WINDOW_DATA_UNREGISTERED)
                                    .arg(m_pMainFrame->DataEndpointProblem()),
                                platform::MB_OK | platform::MB_ICONEXCLAMATION);

    // The controller state in status pane 2, with a message when there is no board.
    QString controllerState = QStringLiteral("Controller connected");
    if (!m_pSystemControl || !m_pSystemControl->IsBoardPresent()) {
        platform::AppMessageBox(m_pMainFrame.get(), QStringLiteral("Dorvik Controller not found."),
                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
        controllerState = QStringLiteral("No controller connected");
    }
    m_pMainFrame->SetInstrumentStatusText(controllerState);

    if (m_bShowStartupDialog)
        ShowStartupDialog();
    return true;
}

QRect CQuillonApp::FirstMainWindowGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 1000, 700);
    const QRect available = screen->availableGeometry();
    QRect geometry(QPoint(0, 0), available.size() * 4 / 5);
    geometry.moveCenter(available.center());
    return geometry;
}

int CQuillonApp::ExitInstance()
{
    if (m_pSingleInstance && m_bListening)
        m_pSingleInstance->Listen({}); // later starts are still answered, their lines dropped
    m_bListening = false;
    m_pHandedDocumentsTimer.reset();
    m_handedDocuments.clear();
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAllDocuments();
    m_pMainFrame.reset();
    return 0;
}

void CQuillonApp::ShowStartupDialog()
{
    bool showAtStart = m_bShowStartupDialog;
    RunStartupDialog(showAtStart);
    m_bShowStartupDialog = showAtStart;
    SaveAppProperties();
}

void CQuillonApp::RunStartupDialog(bool& showAtStart)
{
    CDlgStartup dialog([this] { ImportProperties(); }, GetMainFrame());
    dialog.m_bShowAtStart = showAtStart;
    dialog.DoModal();
    showAtStart = dialog.m_bShowAtStart;
}

std::unique_ptr<platform::CDocument> CQuillonApp::CreateDocumentObject()
{
    return std::make_unique<CQuillonDoc>();
}

platform::CDocument* CQuillonApp::OnFileNew()
{
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(QString()) : nullptr;
}

platform::CDocument* CQuillonApp::OpenDocumentFile(const QString& path)
{
    if (!m_pDocTemplate)
        return nullptr;
    // Every way a document is opened (a command, a dropped file, the command line, a
    // later start's hand-over) ends here: one that runs out of memory is reported, and the
    // other documents stay as they were.
    try {
        return m_pDocTemplate->OpenDocumentFile(path);
    } catch (const std::bad_alloc&) {
        platform::ReportOutOfMemory(m_pMainFrame.get());
        return nullptr;
    }
}

platform::CDocument* CQuillonApp::OnFileOpen()
{
    if (!m_pDocTemplate)
        return nullptr;
    // "Quillon Files (*.qln)" and ".QLN" of the template string give the filter.
    const QString filterName = m_pDocTemplate->GetDocString(platform::CDocTemplate::filterName);
    const QString extension = m_pDocTemplate->GetDocString(platform::CDocTemplate::filterExt).toLower();
    platform::FileDialogRequest request;
    request.open = true;
    request.owner = m_pMainFrame.get();
    request.title = QStringLiteral("Open");
    request.filter = filterName + QStringLiteral("|*") + extension + QStringLiteral("|All Files (*.*)|*.*||");
    request.kind = platform::FileKind::Documents;
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return nullptr;
    return OpenDocumentFile(request.fileName);
}

bool CQuillonApp::IsSputterRunning() const { return CSputter::IsAnyRunning(); }

bool CQuillonApp::IsAutomationRunning() const
{
    return m_pAutomationControl && m_pAutomationControl->IsRunning();
}

bool CQuillonApp::CanCloseMainWindow()
{
    // Their workers drive the instrument and the documents, so they end first.
    if (IsSputterRunning()) {
        platform::AppMessageBox(m_pMainFrame.get(), IDS_STOP_SPUTTER_BEFORE_CLOSING, platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    if (IsAutomationRunning()) {
        platform::AppMessageBox(m_pMainFrame.get(), IDS_STOP_AUTOMATION_BEFORE_CLOSING,
                                platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    // Every document is asked (a running acquisition refuses); the flag makes several
    // modified documents share one prompt.
    m_bClosingAll = true;
    if (m_pDocTemplate) {
        if (!m_pDocTemplate->SaveAllModified()) {
            EndClosingAll();
            return false;
        }
        m_pDocTemplate->CloseAllDocuments();
    }
    return true;
}

void CQuillonApp::OnHandedCommandLine(const platform::HandedCommandLine& handed)
{
    ActivateMainWindow();
    const platform::StartupCommandLine commandLine = platform::StartupCommandLine::Parse(handed.arguments);
    if (commandLine.action != platform::StartupCommandLine::Action::OpenDocument)
        return;
    // The other start was told its document is taken: it is kept until it can be opened.
    m_handedDocuments.push_back(commandLine.ResolvedPath(handed.workingDirectory));
    OpenHandedDocuments();
}

void CQuillonApp::OpenHandedDocuments()
{
    // Polled rather than waited for: a dialog that waits may be any of the program's, and
    // an open's own message may itself be such a dialog.
    constexpr int RETRY_MS = 100;
    while (!m_handedDocuments.empty() && m_pMainFrame) {
        // While a dialog waits for an answer, or a handed document is being opened (its
        // messages run events), the rest wait their turn.
        if (QApplication::activeModalWidget() || m_bOpeningHandedDocument) {
            if (!m_pHandedDocumentsTimer) {
                m_pHandedDocumentsTimer = std::make_unique<QTimer>();
                m_pHandedDocumentsTimer->setSingleShot(true);
                QObject::connect(m_pHandedDocumentsTimer.get(), &QTimer::timeout, [this] { OpenHandedDocuments(); });
            }
            if (!m_pHandedDocumentsTimer->isActive())
                m_pHandedDocumentsTimer->start(RETRY_MS);
            return;
        }
        const QString path = m_handedDocuments.front();
        m_handedDocuments.pop_front();
        const QScopedValueRollback<bool> opening(m_bOpeningHandedDocument, true);
        OpenDocumentFile(path);
    }
}

void CQuillonApp::ActivateMainWindow()
{
    if (!m_pMainFrame)
        return;
    if (m_pMainFrame->isMinimized())
        m_pMainFrame->setWindowState((m_pMainFrame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_pMainFrame->show();
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

bool CQuillonApp::TakeCalibrationRequest()
{
    const bool request = m_bCalibrationRequest;
    m_bCalibrationRequest = false;
    return request;
}

void CQuillonApp::ForEachDocument(const std::function<void(CQuillonDoc&)>& action) const
{
    if (!m_pDocTemplate)
        return;
    for (platform::CDocument* document : m_pDocTemplate->GetDocuments()) {
        if (auto* quillonDocument = dynamic_cast<CQuillonDoc*>(document))
            action(*quillonDocument);
    }
}

void CQuillonApp::RefreshAllDocuments()
{
    ForEachDocument([](CQuillonDoc& document) { document.RefreshAcquisitions(); });
}

void CQuillonApp::NotifyElementTableChanged()
{
    ForEachDocument([](CQuillonDoc& document) { document.OnElementTableChanged(); });
}

void CQuillonApp::SetDepthProfileXAxis(int axis)
{
    m_viewOptions.m_nDepthProfileXAxis = axis;
    SaveAppProperties();
    RefreshAllDocuments();
}
