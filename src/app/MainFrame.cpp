// The main window: its menus, toolbars, status bar and docking pane, its own commands, the
// window messages of workers and the automation run, the emission read-out, the
// picoammeter's reply, the document windows, closing and dropped files.
#include "app/MainFrame.h"

#include "acquisition/Acquisition.h"
#include "acquisition/AwaitingAcquisition.h"
#include "app/AutomationAcquisitionRequest.h"
#include "app/CommandIds.h"
#include "app/CycleComboButton.h"
#include "app/MainMenus.h"
#include "app/ProgramIcon.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "app/QuillonView.h"
#include "app/RegionComboButton.h"
#include "app/ToolbarImages.h"
#include "instrument/PaneDlgElectronGunControl.h"
#include "instrument/PaneElectronGunControl.h"
#include "instrument/SystemControl.h"
#include "platform/Conversations.h"
#include "platform/DocTemplate.h"
#include "platform/Messages.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/WindowState.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolBar>
#include <QUrl>
#include <QWidgetAction>

#include <algorithm>

namespace {

constexpr int STATUS_PANE_WIDTH = 240;
constexpr int INFO_BAR_WIDTH = 110; // the view's information bar at least, about 70 dialog units
// Marks the toolbar item that holds a selector, with the selector's command id.
const char* const SELECTOR_PROPERTY = "kivraSelectorCommand";
// The document a child window was made for (checked against the open documents before use).
const char* const DOCUMENT_PROPERTY = "kivraDocument";
// Marks the Window menu's items of the open child windows.
const char* const WINDOW_LIST_PROPERTY = "kivraWindowListItem";

// The buttons of the two toolbars in order; 0 is a separator.
const std::vector<unsigned> MAIN_TOOLBAR_BUTTONS = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT, 0,
    ID_REGION_COMBO, ID_CYCLE_COMBO, 0, ID_APP_ABOUT,
};
const std::vector<unsigned> ACQUISITION_TOOLBAR_BUTTONS = {
    ID_ACQUISITION_START, ID_ACQUISITION_STOP_AT_END, ID_ACQUISITION_STOP_NOW, ID_ACQUISITION_CONTINUE, 0,
    ID_ACQUISITION_SETTINGS, ID_ACQUISITION_EDIT, 0, ID_VIEW_ZOOM, ID_VIEW_RESTORE, 0, ID_EDIT_MARK_TRACK,
    ID_EDIT_MARKERS, 0, ID_DATA_DIFFERENTIATE, ID_DATA_SMOOTH,
};

QLabel* MakePane(const char* name)
{
    auto* pane = new QLabel;
    pane->setObjectName(QLatin1String(name));
    return pane;
}

QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// A menu text that shows text as it is ('&' would otherwise mark a mnemonic).
QString Literal(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString RecentFileText(int index, const QString& path)
{
    return QStringLiteral("&%1 %2").arg(index + 1).arg(Literal(QDir::toNativeSeparators(path)));
}

} // namespace

CMainFrame::CMainFrame(CQuillonApp& app, QWidget* parent) : QMainWindow(parent), m_app(app)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(platform::LoadStringResource(CQuillonApp::IDR_MAINFRAME));
    // The main window carries the program's own icon, each document window the document's.
    setWindowIcon(ProgramWindowIcon());
    setAcceptDrops(true);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateActiveTargets(); });

    m_router.SetFrame(this);
    m_router.SetApplication(&m_app);
    AddCommands();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateGunControlPane();
    UpdateActiveTargets();
    // Toolbar buttons and shortcuts follow their commands' states between menu openings.
    m_router.StartIdleUpdates();

    m_emissionTimer.setInterval(EMISSION_TIMER_MS);
    connect(&m_emissionTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_emissionTimer.start();

    // The reply address of the program's requests to other programs' windows.
    m_dataEndpoint = new platform::CWindowDataEndpoint(
        [this](const platform::CopyDataMessage& message) { return OnCopyData(message); }, this);
    if (m_dataEndpoint->Register())
        platform::SetMainWindowDataEndpoint(m_dataEndpoint);
    else
        m_dataEndpointProblem = m_dataEndpoint->ErrorString();

    platform::SetMainWindowTarget(this);
}

CMainFrame::~CMainFrame()
{
    if (platform::MainWindowTarget() == this)
        platform::SetMainWindowTarget(nullptr);
    m_emissionTimer.stop();
    m_router.StopIdleUpdates();
    delete m_dataEndpoint; // no data message reaches a frame being taken apart
    m_dataEndpoint = nullptr;
    // Child windows that go with the frame's widgets report to nothing of it any more.
    m_mdiArea->disconnect(this);
    for (QMdiSubWindow* child : m_mdiArea->subWindowList()) {
        child->disconnect(this);
        if (CQuillonView* view = ViewOfChild(child))
            view->disconnect(this);
    }
}

// ---- Building ----------------------------------------------------------------------------

void CMainFrame::CreateMenus()
{
    m_noDocumentMenus = BuildMainMenu(IDR_MENU_NO_DOCUMENT, m_router, this);
    m_documentMenus = BuildMainMenu(IDR_MENU_DOCUMENT, m_router, this);
    for (QMenu* menu : m_noDocumentMenus + m_documentMenus) {
        if (menu->actions().contains(m_router.Action(ID_FILE_MRU_FILE1)))
            AddRecentFileItems(menu);
    }
    // The Window menu lists the open child windows after its commands.
    for (QMenu* menu : m_documentMenus) {
        if (menu->actions().contains(m_router.Action(ID_WINDOW_NEW)))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { ShowWindowList(menu); });
    }
}

QToolBar* CMainFrame::LoadToolBar(unsigned toolbarId, const QString& title, const std::vector<unsigned>& buttons)
{
    auto* toolbar = new QToolBar(title, this);
    toolbar->setObjectName(QStringLiteral("IDR_%1").arg(toolbarId));
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar->setMovable(true);
    toolbar->setIconSize(QSize(16, 16));
    for (unsigned id : buttons) {
        if (id == 0) {
            toolbar->addSeparator();
            continue;
        }
        // A button shares its command's menu action; the selectors' commands have none.
        QAction* action = m_router.Action(id);
        if (!action)
            action = m_router.CreateAction(id, id == ID_CYCLE_COMBO ? QStringLiteral("Cycle") : QStringLiteral("Region"));
        if (action->icon().isNull())
            action->setIcon(ToolbarImage(id));
        toolbar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, toolbar);
    return toolbar;
}

void CMainFrame::CreateToolBars()
{
    m_mainToolBar = LoadToolBar(IDR_MAIN_TOOLBAR, QStringLiteral("Main"), MAIN_TOOLBAR_BUTTONS);
    m_acquisitionToolBar = LoadToolBar(IDR_ACQUISITION_TOOLBAR, QStringLiteral("Acquisition"), ACQUISITION_TOOLBAR_BUTTONS);
    // A freshly loaded toolbar is reset, which puts the selectors into the main toolbar.
    OnResetToolbar(IDR_MAIN_TOOLBAR);
    OnResetToolbar(IDR_ACQUISITION_TOOLBAR);
}

void CMainFrame::CreateStatusBar()
{
    m_messagePane = MakePane("statusPane0");
    m_statusPane = MakePane("statusPane1");
    m_statusPane->setFixedWidth(STATUS_PANE_WIDTH);
    m_instrumentPane = MakePane("statusPane2");
    statusBar()->addWidget(m_messagePane, 1);
    statusBar()->addPermanentWidget(m_statusPane);
    statusBar()->addPermanentWidget(m_instrumentPane);
}

void CMainFrame::CreateGunControlPane()
{
    m_gunPane = new CPaneElectronGunControl(m_app.m_pSystemControl.get(), this);
    m_gunPane->setObjectName(QStringLiteral("IDW_%1").arg(ID_GUN_CONTROL_PANE));
    m_gunPane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                           QDockWidget::DockWidgetClosable);
    m_gunPane->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::RightDockWidgetArea, m_gunPane);
    resizeDocks({m_gunPane}, {GUN_PANE_WIDTH}, Qt::Horizontal);
}

void CMainFrame::AddCommands()
{
    // Toolbars and the status bar: shown or hidden, checked while shown. The region bar is
    // never created, so its item is checked never and, without a handler, stays disabled.
    const auto toggle = [this](unsigned id, const std::function<QWidget*()>& bar) {
        AddCommand(id, [bar] { ToggleVisible(bar()); });
        AddUpdate(id, [bar](platform::CCmdUI& ui) {
            QWidget* widget = bar();
            ui.Enable(widget != nullptr);
            ui.SetCheck(widget && !widget->isHidden());
        });
    };
    toggle(ID_VIEW_MAIN_TOOLBAR, [this] { return m_mainToolBar; });
    toggle(ID_VIEW_TOOLBAR, [this] { return m_mainToolBar; });
    toggle(ID_VIEW_ACQUISITION_TOOLBAR, [this] { return m_acquisitionToolBar; });
    toggle(ID_VIEW_STATUS_BAR, [this] { return statusBar(); });
    AddUpdate(ID_VIEW_REGION_TOOLBAR, [](platform::CCmdUI& ui) { ui.SetCheck(0); });

    // The child windows, while there is an active one.
    const auto childCommand = [this](unsigned id, std::function<void()> handler) {
        AddCommand(id, std::move(handler));
        AddUpdate(id, [this](platform::CCmdUI& ui) { ui.Enable(ActiveChild() != nullptr); });
    };
    childCommand(ID_WINDOW_NEW, [this] {
        if (platform::CDocument* document = GetActiveDocument())
            OpenRegionWindow(*document, QString());
    });
    childCommand(ID_WINDOW_CASCADE, [this] { CascadeChildren(); });
    childCommand(ID_WINDOW_TILE_HORZ, [this] { TileChildren(true); });
    childCommand(ID_WINDOW_TILE_VERT, [this] { TileChildren(false); });
    childCommand(ID_WINDOW_ARRANGE, [this] { ArrangeMinimizedChildren(); });

    // The recent files: each item opens its file; one that cannot be opened leaves the list.
    AddCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, [this](unsigned id) {
        const QStringList files = platform::CWindowState::RecentFiles();
        const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
        if (index >= files.size())
            return;
        const QString path = files[index];
        if (!m_app.OpenDocumentFile(path))
            platform::CWindowState::RemoveRecentFile(path);
    });
    AddUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, [](platform::CCmdUI& ui) {
        const QStringList files = platform::CWindowState::RecentFiles();
        const int index = static_cast<int>(ui.m_nID - ID_FILE_MRU_FILE1);
        if (index < files.size()) {
            ui.SetText(RecentFileText(index, files[index]));
            ui.Enable(true);
        } else {
            ui.SetText(QStringLiteral("Recent File"));
            ui.Enable(false);
        }
    });

    // Display All Regions, for the kinds that have regions.
    AddCommand(ID_WINDOW_DISPLAY_ALL_REGIONS, [this] { OnDisplayAllRegions(); });
    AddUpdate(ID_WINDOW_DISPLAY_ALL_REGIONS, [this](platform::CCmdUI& ui) {
        const CQuillonDoc* document = GetActiveQuillonDoc();
        const CAcquisition* acquisition = document ? document->GetCurrentAcquisition() : nullptr;
        ui.Enable(acquisition && (acquisition->IsDepthProfile() || acquisition->IsMultiplex()));
    });

    AddCommand(ID_APP_EXIT, [this] { close(); });
}

void CMainFrame::AddRecentFileItems(QMenu* fileMenu)
{
    // The first recent-file item is in the menu's table; the others follow it.
    QAction* first = m_router.Action(ID_FILE_MRU_FILE1);
    const QList<QAction*> actions = fileMenu->actions();
    const qsizetype at = actions.indexOf(first);
    QAction* before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    for (unsigned id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_FILE4; ++id) {
        QAction* item = m_router.Action(id);
        if (!item)
            item = m_router.CreateAction(id, QStringLiteral("Recent File"));
        fileMenu->insertAction(before, item);
        item->setVisible(false);
    }
    connect(fileMenu, &QMenu::aboutToShow, this, [this] { ShowRecentFileItems(); });
}

void CMainFrame::ShowRecentFileItems()
{
    // The first item stays (as "Recent File", disabled, while the list is empty).
    const qsizetype count = platform::CWindowState::RecentFiles().size();
    for (unsigned id = ID_FILE_MRU_FILE1 + 1; id <= ID_FILE_MRU_FILE4; ++id) {
        if (QAction* item = m_router.Action(id))
            item->setVisible(static_cast<qsizetype>(id - ID_FILE_MRU_FILE1) < count);
    }
}

void CMainFrame::ShowWindowList(QMenu* windowMenu)
{
    for (QAction* action : windowMenu->actions()) {
        if (action->property(WINDOW_LIST_PROPERTY).toBool())
            delete action;
    }
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    if (children.isEmpty())
        return;
    QAction* separator = windowMenu->addSeparator();
    separator->setProperty(WINDOW_LIST_PROPERTY, true);
    const QMdiSubWindow* active = ActiveChild();
    for (qsizetype i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children[i];
        QAction* item = windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(Literal(child->windowTitle())));
        item->setProperty(WINDOW_LIST_PROPERTY, true);
        item->setCheckable(true);
        item->setChecked(child == active);
        QPointer<QMdiSubWindow> target(child);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdiArea->setActiveSubWindow(target);
        });
    }
}

// ---- Window messages ---------------------------------------------------------------------

platform::LRESULT CMainFrame::HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    const auto* text = reinterpret_cast<const QString*>(wParam);
    switch (message) {
    case platform::WM_ACQUISITION_PROGRESS:
        return OnAcquisitionProgress(wParam, lParam);
    case platform::WM_SET_MESSAGE_TEXT:
        SetMessageText(text ? *text : QString());
        return 1;
    case platform::WM_SET_STATUS_TEXT:
        SetStatusText(text ? *text : QString());
        return 1;
    case platform::WM_SET_INSTRUMENT_STATUS_TEXT:
        SetInstrumentStatusText(text ? *text : QString());
        return 1;
    case platform::WM_AUTOMATION_START_ACQUISITION: {
        auto* request = reinterpret_cast<IAutomationAcquisitionRequest*>(wParam);
        return request ? request->StartTemplateAcquisition() : 0;
    }
    case platform::WM_AUTOMATION_CANCEL_ACQUISITION: {
        auto* request = reinterpret_cast<IAutomationAcquisitionRequest*>(wParam);
        return request ? request->CancelTemplateAcquisition() : 0;
    }
    case platform::WM_AUTOMATION_ACQUISITION_SAVED:
        return OnAutomationAcquisitionSaved(wParam);
    case platform::WM_COMMAND:
        return m_router.OnCommand(static_cast<unsigned>(wParam)) ? 1 : 0;
    default:
        return 0;
    }
}

platform::LRESULT CMainFrame::OnAcquisitionProgress(platform::WPARAM document, platform::LPARAM progress)
{
    // The acquisition's notify target, given to it by its document's Start.
    auto* target = reinterpret_cast<CQuillonDoc*>(document);
    return target ? target->OnAcquisitionFinished(progress) : 0;
}

platform::LRESULT CMainFrame::OnAutomationAcquisitionSaved(platform::WPARAM document)
{
    // A conversation that waits for the mapping program runs the window's events, and the
    // document may be the one whose end of run waits there: it closes once no wait runs,
    // after the closes put off before it.
    QPointer<CMainFrame> self(this);
    platform::RunOutsideConversationWaits([self, document] {
        if (self)
            self->CloseAutomationDocument(document);
    });
    return 1;
}

void CMainFrame::CloseAutomationDocument(platform::WPARAM document)
{
    // The message is posted, so the document may have gone meanwhile: only an open one is
    // closed.
    platform::CDocTemplate* docTemplate = m_app.GetDocTemplate();
    if (!docTemplate)
        return;
    for (platform::CDocument* open : docTemplate->GetDocuments()) {
        if (reinterpret_cast<platform::WPARAM>(dynamic_cast<CQuillonDoc*>(open)) == document) {
            docTemplate->CloseDocument(open);
            break;
        }
    }
}

void CMainFrame::SetMessageText(const QString& text)
{
    m_messagePane->setText(text);
}

void CMainFrame::SetStatusText(const QString& text)
{
    m_statusPane->setText(text);
}

void CMainFrame::SetInstrumentStatusText(const QString& text)
{
    m_instrumentPane->setText(text);
}

QString CMainFrame::MessageText() const
{
    return m_messagePane->text();
}

QString CMainFrame::StatusText() const
{
    return m_statusPane->text();
}

QString CMainFrame::InstrumentStatusText() const
{
    return m_instrumentPane->text();
}

void CMainFrame::OnTimer()
{
    CSystemControl* control = m_app.m_pSystemControl.get();
    if (!control || !control->m_bFilamentOn)
        return;
    bool overLimit = false;
    const double microamps = control->ReadEmissionCurrent(overLimit, CSystemControl::EMISSION_READ_STATUS);
    const QString text = platform::QFormatC("%3f", microamps);
    SetInstrumentStatusText(text);
    if (overLimit)
        platform::AppMessageBox(this, IDS_EMISSION_OVER_LIMIT, platform::MB_ICONEXCLAMATION);
}

platform::LRESULT CMainFrame::OnCopyData(const platform::CopyDataMessage& message)
{
    AwaitingAcquisition().OnCopyData(message);
    return 1;
}

bool CMainFrame::PollCopyData()
{
    return m_dataEndpoint && m_dataEndpoint->PollCopyData();
}

// ---- Toolbars and pane ---------------------------------------------------------------------

platform::LRESULT CMainFrame::OnResetToolbar(unsigned toolbarId)
{
    if (toolbarId == IDR_MAIN_TOOLBAR && m_mainToolBar) {
        ReplaceWithSelector(m_mainToolBar, ID_REGION_COMBO);
        ReplaceWithSelector(m_mainToolBar, ID_CYCLE_COMBO);
    }
    return 1;
}

void CMainFrame::ReplaceWithSelector(QToolBar* toolbar, unsigned commandId)
{
    QAction* command = m_router.Action(commandId);
    if (!command)
        return;
    // The item to replace: the command's button as loaded, or the selector of a reset before.
    QAction* old = nullptr;
    for (QAction* action : toolbar->actions()) {
        if (action == command || action->property(SELECTOR_PROPERTY).toUInt() == commandId) {
            old = action;
            break;
        }
    }
    if (!old)
        return;
    CToolBarComboBoxButton* selector = nullptr;
    if (commandId == ID_REGION_COMBO)
        m_regionCombo = static_cast<CRegionComboButton*>(selector = new CRegionComboButton(command, SELECTOR_WIDTH));
    else
        m_cycleCombo = static_cast<CCycleComboButton*>(selector = new CCycleComboButton(command, SELECTOR_WIDTH));
    selector->setIconSize(QSize(16, 16));
    QAction* holder = toolbar->insertWidget(old, selector);
    holder->setProperty(SELECTOR_PROPERTY, commandId);
    if (old == command)
        toolbar->removeAction(command);
    else
        delete old; // its selector with it
}

CRegionComboButton* CMainFrame::GetRegionCombo() const
{
    return m_regionCombo.data();
}

CCycleComboButton* CMainFrame::GetCycleCombo() const
{
    return m_cycleCombo.data();
}

void CMainFrame::LockGunControlPane(bool lock)
{
    if (CPaneDlgElectronGunControl* dialog = m_gunPane ? m_gunPane->Dialog() : nullptr)
        dialog->LockControls(lock);
}

void CMainFrame::SetGunPaneStandby(bool standby)
{
    if (CPaneDlgElectronGunControl* dialog = m_gunPane ? m_gunPane->Dialog() : nullptr)
        dialog->ShowStandby(standby);
}

void CMainFrame::ToggleVisible(QWidget* widget)
{
    if (widget)
        widget->setVisible(widget->isHidden());
}

// ---- Child windows -------------------------------------------------------------------------

QWidget* CMainFrame::CreateDocumentFrame(platform::CDocument& document)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("documentView"));
    CQuillonView* view = nullptr;
    auto* quillonDoc = dynamic_cast<CQuillonDoc*>(&document);
    if (quillonDoc) {
        // The view with its information bar docked at its left.
        view = new CQuillonView(*quillonDoc, this);
        auto* layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        QLabel* infoBar = view->InfoBar();
        // As wide as its longest line of label and value, and never narrower than usual.
        infoBar->setMinimumWidth(INFO_BAR_WIDTH);
        infoBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        infoBar->setFrameShape(QFrame::StyledPanel);
        infoBar->setMargin(4);
        layout->addWidget(infoBar);
        layout->addWidget(view, 1);
        quillonDoc->AddView(view);
        // A view that goes leaves its document's list, while the document is still open.
        IDocumentView* listed = view;
        connect(view, &QObject::destroyed, this, [this, quillonDoc, listed] {
            const platform::CDocTemplate* docTemplate = m_app.GetDocTemplate();
            if (docTemplate && docTemplate->IsListed(quillonDoc))
                quillonDoc->RemoveView(listed);
        });
    }
    QMdiSubWindow* frame = m_mdiArea->addSubWindow(content);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setProperty(DOCUMENT_PROPERTY, QVariant::fromValue(static_cast<void*>(&document)));
    frame->setWindowTitle(document.GetTitle());
    frame->setWindowIcon(DocumentWindowIcon());
    // A document renamed by Save As renames its windows, and the main window's title
    // follows; so it does when the window is maximised or restored.
    connect(frame, &QWidget::windowTitleChanged, this, [this] { UpdateFrameTitle(); });
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this] { UpdateFrameTitle(); });
    PlaceNewDocumentFrame(*frame);
    frame->show();
    m_mdiArea->setActiveSubWindow(frame);
    // After a child window has gone the next one (or none) decides the menu and routing.
    connect(frame, &QObject::destroyed, this, [this] { QMetaObject::invokeMethod(this, [this] { UpdateActiveTargets(); }, Qt::QueuedConnection); });
    if (view)
        view->OnInitialUpdate();
    UpdateActiveTargets();
    return frame;
}

QMdiSubWindow* CMainFrame::ActiveChild() const
{
    // The current child stays current while the program is not the active application.
    if (QMdiSubWindow* current = m_mdiArea->currentSubWindow())
        return current;
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    return children.isEmpty() ? nullptr : children.last();
}

platform::CDocument* CMainFrame::DocumentOfChild(const QMdiSubWindow* child) const
{
    const platform::CDocTemplate* docTemplate = m_app.GetDocTemplate();
    if (!child || !docTemplate)
        return nullptr;
    // A window being made is not yet among its document's frames; its mark names it.
    const void* marked = child->property(DOCUMENT_PROPERTY).value<void*>();
    for (platform::CDocument* document : docTemplate->GetDocuments()) {
        if (document == marked)
            return document;
        for (const QWidget* frame : document->GetFrames()) {
            if (frame == child)
                return document;
        }
    }
    return nullptr;
}

platform::CDocument* CMainFrame::GetActiveDocument() const
{
    return DocumentOfChild(ActiveChild());
}

CQuillonView* CMainFrame::ViewOfChild(const QMdiSubWindow* child)
{
    const QWidget* content = child ? child->widget() : nullptr;
    if (!content)
        return nullptr;
    // The view class has no meta-object of its own, so it is found by its C++ type.
    for (QObject* part : content->children()) {
        if (auto* view = dynamic_cast<CQuillonView*>(part))
            return view;
    }
    return nullptr;
}

CQuillonView* CMainFrame::GetActiveDocView() const
{
    return ViewOfChild(ActiveChild());
}

CQuillonDoc* CMainFrame::GetActiveQuillonDoc() const
{
    return dynamic_cast<CQuillonDoc*>(GetActiveDocument());
}

void CMainFrame::UpdateActiveTargets()
{
    const QMdiSubWindow* child = ActiveChild();
    CQuillonView* view = ViewOfChild(child);
    m_router.SetActiveDocument(DocumentOfChild(child));
    m_router.SetActiveView(view);
    ShowMenu(child ? IDR_MENU_DOCUMENT : IDR_MENU_NO_DOCUMENT);
    UpdateFrameTitle();
    // The view that stops being the active one is told first, then the new one.
    if (view != m_activeView) {
        if (m_activeView)
            m_activeView->OnActivateView(false);
        m_activeView = view;
        if (view)
            view->OnActivateView(true);
    }
}

void CMainFrame::UpdateFrameTitle()
{
    ApplyFrameTitle();
    // A maximised child window writes its own form of the title after its signals; the
    // program's form is put back once that is done.
    QMetaObject::invokeMethod(this, [this] { ApplyFrameTitle(); }, Qt::QueuedConnection);
}

void CMainFrame::ApplyFrameTitle()
{
    const QString title = platform::LoadStringResource(CQuillonApp::IDR_MAINFRAME);
    const platform::CDocument* document = GetActiveDocument();
    const QMdiSubWindow* child = ActiveChild();
    QString shown = title;
    // A maximised document window shows its own title (the document's, numbered when the
    // document has several windows) in brackets, as its own title bar is gone.
    if (document && child && child->isMaximized())
        shown = title + QStringLiteral(" - [") + child->windowTitle() + QLatin1Char(']');
    else if (document)
        shown = title + QStringLiteral(" - ") + document->GetTitle();
    if (windowTitle() != shown)
        setWindowTitle(shown);
}

void CMainFrame::ShowMenu(unsigned menuId)
{
    if (menuId == m_nMenuId)
        return;
    m_nMenuId = menuId;
    menuBar()->clear();
    for (QMenu* menu : menuId == IDR_MENU_DOCUMENT ? m_documentMenus : m_noDocumentMenus)
        menuBar()->addMenu(menu);
}

void CMainFrame::OpenRegionWindow(platform::CDocument& document, const QString& regionName)
{
    platform::CDocTemplate* docTemplate = m_app.GetDocTemplate();
    auto* frame = docTemplate ? qobject_cast<QMdiSubWindow*>(docTemplate->CreateFrame(document)) : nullptr;
    CQuillonView* view = ViewOfChild(frame);
    if (view && !regionName.isEmpty())
        view->SelectRegionByName(regionName);
}

void CMainFrame::OnDisplayAllRegions()
{
    CQuillonDoc* document = GetActiveQuillonDoc();
    CAcquisition* acquisition = document ? document->GetCurrentAcquisition() : nullptr;
    if (!document)
        return;
    // What the document's windows show already.
    QStringList shown;
    for (const QWidget* frame : document->GetFrames()) {
        if (const CQuillonView* view = ViewOfChild(qobject_cast<const QMdiSubWindow*>(frame)))
            shown.append(view->GetRegion());
    }
    if (!shown.contains(QString()))
        OpenRegionWindow(*document, QString());
    if (acquisition && (acquisition->IsDepthProfile() || acquisition->IsMultiplex())) {
        for (const QString& region : acquisition->GetRegionNames()) {
            if (!shown.contains(region))
                OpenRegionWindow(*document, region);
        }
    }
    TileChildren(true);
}

void CMainFrame::TileChildren(bool horizontally)
{
    // Horizontally: one above the other, each the area's width; vertically: side by side.
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : m_mdiArea->subWindowList()) {
        if (child->isVisible() && !child->isMinimized())
            children.append(child);
    }
    if (children.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = static_cast<int>(children.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = children[i];
        if (child->isMaximized())
            child->showNormal();
        if (horizontally) {
            const int top = area.height() * i / n;
            child->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            const int left = area.width() * i / n;
            child->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
    }
}

int CMainFrame::CaptionHeight(const QMdiSubWindow& child)
{
    // The band above the window's contents, as its style draws it.
    if (const QWidget* contents = child.widget(); contents && contents->y() > 0)
        return contents->y();
    QStyleOptionTitleBar caption;
    caption.initFrom(&child);
    return child.style()->pixelMetric(QStyle::PM_TitleBarHeight, &caption, &child);
}

void CMainFrame::PlaceNewDocumentFrame(QMdiSubWindow& frame)
{
    // Before the main window is first shown its layout has not yet given the area its
    // size; the area's own geometry is kept at once, its viewport's only once shown.
    if (!isVisible() && layout())
        layout()->activate();
    const QRect area = m_mdiArea->isVisible() ? m_mdiArea->viewport()->rect()
                                              : QRect(QPoint(0, 0), m_mdiArea->contentsRect().size());
    QSize size(DOCUMENT_FRAME_WIDTH, DOCUMENT_FRAME_HEIGHT);
    if (!area.isEmpty())
        size = size.boundedTo(area.size());
    QMdiSubWindow* before = m_lastNewFrame;
    if (!before || before == &frame)
        before = m_mdiArea->activeSubWindow();
    QPoint position(0, 0);
    if (before && before != &frame && !before->isMinimized()) {
        const int step = std::max(1, CaptionHeight(*before));
        const QPoint next = before->geometry().topLeft() + QPoint(step, step);
        if (area.contains(QRect(next, size)))
            position = next;
    }
    frame.setGeometry(QRect(position, size));
    m_lastNewFrame = &frame;
}

void CMainFrame::CascadeChildren()
{
    // Each window one caption lower and further right than the one behind it, the front
    // (active) window last; each as large as the area less the offsets of the windows
    // stepped, so every caption shows and every window keeps a useful size. When the
    // offsets would take more than a third of the area, the steps begin again at the
    // top-left corner.
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* child : m_mdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (child->isVisible() && !child->isMinimized())
            children.append(child);
    }
    if (children.isEmpty())
        return;
    QMdiSubWindow* front = m_mdiArea->activeSubWindow();
    if (front && children.removeOne(front))
        children.append(front);
    // A maximised window shows no caption of its own.
    for (QMdiSubWindow* child : children) {
        if (child->isMaximized())
            child->showNormal();
    }
    const QRect area = m_mdiArea->viewport()->rect();
    const int step = std::max(1, CaptionHeight(*children.front()));
    const int n = static_cast<int>(children.size());
    const int fitting = 1 + std::min(area.width(), area.height()) / 3 / step;
    const int perRun = std::max(1, std::min(n, fitting));
    const QSize size(area.width() - (perRun - 1) * step, area.height() - (perRun - 1) * step);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* child = children[i];
        const int offset = (i % perRun) * step;
        child->setGeometry(QRect(QPoint(offset, offset), size));
        child->raise();
    }
    if (front)
        m_mdiArea->setActiveSubWindow(front);
}

void CMainFrame::ArrangeMinimizedChildren()
{
    // Minimised windows in a row along the bottom of the area, from the left.
    const QRect area = m_mdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* child : m_mdiArea->subWindowList()) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        if (x > 0 && x + size.width() > area.width())
            x = 0;
        child->move(x, area.height() - size.height());
        x += size.width();
    }
}

// ---- Closing and dropped files -------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_app.CanCloseMainWindow()) {
        event->ignore();
        return;
    }
    platform::CWindowState::SaveMainWindowPlacement(*this);
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    for (const QString& file : files)
        m_app.OpenDocumentFile(file);
}
