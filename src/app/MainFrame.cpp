// The main window's document area, status bar, window messages, closing and dropped files.
#include "app/MainFrame.h"

#include "app/QuillonApp.h"
#include "platform/DocTemplate.h"
#include "platform/Messages.h"
#include "platform/StringTable.h"
#include "platform/WindowState.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

namespace {

constexpr int STATUS_PANE_WIDTH = 240;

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

} // namespace

CMainFrame::CMainFrame(CQuillonApp& app, QWidget* parent) : QMainWindow(parent), m_app(app)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(platform::LoadStringResource(CQuillonApp::IDR_MAINFRAME));
    setAcceptDrops(true);

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

    m_messagePane = MakePane("statusPane0");
    m_statusPane = MakePane("statusPane1");
    m_statusPane->setFixedWidth(STATUS_PANE_WIDTH);
    m_instrumentPane = MakePane("statusPane2");
    statusBar()->addWidget(m_messagePane, 1);
    statusBar()->addPermanentWidget(m_statusPane);
    statusBar()->addPermanentWidget(m_instrumentPane);

    m_router.SetFrame(this);
    m_router.SetApplication(&m_app);
    platform::SetMainWindowTarget(this);
}

CMainFrame::~CMainFrame()
{
    if (platform::MainWindowTarget() == this)
        platform::SetMainWindowTarget(nullptr);
}

platform::LRESULT CMainFrame::HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM /*lParam*/)
{
    const auto* text = reinterpret_cast<const QString*>(wParam);
    switch (message) {
    case platform::WM_SET_MESSAGE_TEXT:
        SetMessageText(text ? *text : QString());
        return 1;
    case platform::WM_SET_STATUS_TEXT:
        SetStatusText(text ? *text : QString());
        return 1;
    case platform::WM_SET_INSTRUMENT_STATUS_TEXT:
        SetInstrumentStatusText(text ? *text : QString());
        return 1;
    default:
        return 0;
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

QWidget* CMainFrame::CreateDocumentFrame(platform::CDocument& document)
{
    auto* view = new QWidget; // the document's view takes this place
    view->setObjectName(QStringLiteral("documentView"));
    QMdiSubWindow* frame = m_mdiArea->addSubWindow(view);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(document.GetTitle());
    frame->resize(600, 400);
    frame->show();
    return frame;
}

platform::CDocument* CMainFrame::GetActiveDocument() const
{
    const QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    const platform::CDocTemplate* docTemplate = m_app.GetDocTemplate();
    if (!active || !docTemplate)
        return nullptr;
    for (platform::CDocument* document : docTemplate->GetDocuments()) {
        for (const QWidget* frame : document->GetFrames()) {
            if (frame == active)
                return document;
        }
    }
    return nullptr;
}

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
