// Making, opening, showing and closing documents.
#include "platform/DocTemplate.h"

#include "platform/WindowState.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Watches one frame of a document: closing the document's last frame first asks the
// document (SaveModified), and a frame that goes away is taken off the document.
class FrameWatcher : public QObject {
public:
    // The name lets the template's destructor find this watcher among a frame's direct children
    // and delete it.
    static constexpr const char* NAME = "kivraFrameWatcher";

    FrameWatcher(QWidget* frame, CDocument* document) : QObject(frame), m_document(document)
    {
        setObjectName(QLatin1String(NAME));
    }

protected:
    // Only a close of the document's last frame asks SaveModified, so with two frames open one
    // closes without a question. A refusal ignores the event and stops it here, so the frame stays
    // open.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && m_document->GetFrames().size() == 1 && !m_document->SaveModified()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CDocument* m_document;
};

// Two spellings of one file, such as a relative path and a symlink, compare equal. A file that
// does not exist has no canonical path, so its absolute path is used instead.
QString CanonicalPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// The template string is split on '\n'. For example, "\nAcquisition" gives an empty windowTitle
// and the docName "Acquisition".
CDocTemplate::CDocTemplate(const QString& templateString, DocumentFactory factory)
    : m_docStrings(templateString.split(QLatin1Char('\n'))), m_factory(std::move(factory))
{
}

CDocTemplate::~CDocTemplate()
{
    // The frames belong to their windows; the documents only stop watching them.
    for (const auto& document : m_documents) {
        // Marking each remaining document as closing makes CloseDocument and OnFrameDestroyed do
        // nothing for it while the list is torn down.
        document->m_bClosing = true;
        for (QWidget* frame : document->m_frames) {
            // Frames outlive the template, so their destroyed connections are cut to keep them
            // from calling back into it. Their watchers are deleted so a later close never reaches
            // a deleted document.
            QObject::disconnect(frame, &QObject::destroyed, frame, nullptr);
            qDeleteAll(frame->findChildren<QObject*>(QLatin1String(FrameWatcher::NAME), Qt::FindDirectChildrenOnly));
        }
    }
}

QString CDocTemplate::GetDocString(DocStringIndex index) const
{
    // An index past the fields given yields an empty string; a two-field template has no
    // filterExt.
    return index < m_docStrings.size() ? m_docStrings[index] : QString();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // Without a factory a plain CDocument is made. A factory that returns null makes this return
    // null with nothing listed.
    std::unique_ptr<CDocument> document = m_factory ? m_factory() : std::make_unique<CDocument>();
    if (!document)
        return nullptr;
    document->m_pDocTemplate = this;
    m_documents.push_back(std::move(document));
    return m_documents.back().get();
}

CDocument* CDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    if (!path.isEmpty()) {
        // An open file is not read again. makeVisible only brings its first frame forward, and a
        // document without frames is returned as it is.
        if (CDocument* open = FindDocument(path)) {
            if (makeVisible && !open->m_frames.empty()) {
                QWidget* frame = open->m_frames.front();
                frame->show();
                frame->raise();
                frame->activateWindow();
                frame->setFocus();
            }
            return open;
        }
    }

    CDocument* document = CreateNewDocument();
    if (!document)
        return nullptr;
    // Any exception from reading or showing closes the half-made document before it goes on to the
    // caller.
    try {
        return OpenCreatedDocument(document, path, makeVisible);
    } catch (...) {
        // Out of memory on the way: the half-made document goes with its frames.
        CloseDocument(document);
        throw;
    }
}

CDocument* CDocTemplate::OpenCreatedDocument(CDocument* document, const QString& path, bool makeVisible)
{
    if (path.isEmpty()) {
        QString base = GetDocString(docName);
        if (base.isEmpty())
            base = QStringLiteral("Untitled");
        // The count only grows. A failed OnNewDocument or a closed untitled document still uses up
        // its number, so the third new document is "Acquisition3" even if the first two are gone.
        ++m_nUntitledCount;
        document->SetTitle(base + QString::number(m_nUntitledCount));
        if (!document->OnNewDocument()) {
            CloseDocument(document);
            return nullptr;
        }
    } else {
        if (!document->OnOpenDocument(path)) {
            CloseDocument(document);
            return nullptr;
        }
        // The path is set only after a successful read, and the recent list gets the path as the
        // document stores it.
        document->SetPathName(path);
        CWindowState::AddRecentFile(document->GetPathName());
    }
    if (makeVisible)
        CreateFrame(*document);
    return document;
}

QWidget* CDocTemplate::CreateFrame(CDocument& document)
{
    // A document that is closed, or that belongs to another template, gets no frame.
    if (!m_frameFactory || !IsListed(&document))
        return nullptr;
    QWidget* frame = m_frameFactory(document);
    if (frame)
        AddFrame(document, frame);
    return frame;
}

void CDocTemplate::AddFrame(CDocument& document, QWidget* frame)
{
    document.m_frames.push_back(frame);
    document.UpdateFrameCounts();
    frame->installEventFilter(new FrameWatcher(frame, &document));
    CDocument* target = &document;
    // The frame is the connection's context, so the connection dies with the frame. The template
    // itself is captured raw, which is why its destructor cuts these connections.
    QObject::connect(frame, &QObject::destroyed, frame, [this, target, frame] { OnFrameDestroyed(target, frame); });
}

void CDocTemplate::OnFrameDestroyed(CDocument* document, QWidget* frame)
{
    // A document already deleted is only compared by address here and never touched.
    if (!IsListed(document))
        return;
    auto& frames = document->m_frames;
    frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
    // The last frame going closes the document. While the document is closing, CloseDocument
    // manages the frame list itself.
    if (frames.empty() && !document->m_bClosing)
        CloseDocument(document);
    else if (!document->m_bClosing)
        document->UpdateFrameCounts(); // the windows left are numbered again
}

void CDocTemplate::CloseDocument(CDocument* document)
{
    // Guards against re-entry: OnCloseDocument and the frame deletions can lead back here.
    if (!IsListed(document) || document->m_bClosing)
        return;
    document->m_bClosing = true;
    document->OnCloseDocument();
    // The frames go without asking again: the document has agreed to close.
    const std::vector<QWidget*> frames = document->m_frames;
    document->m_frames.clear();
    for (QWidget* frame : frames) {
        QObject::disconnect(frame, &QObject::destroyed, frame, nullptr);
        delete frame;
    }
    // The document leaves the list before it is destroyed: its destructor may run events
    // (a worker's last sends) that open another document and so change the list.
    const auto listed = std::find_if(m_documents.begin(), m_documents.end(),
                                     [document](const auto& each) { return each.get() == document; });
    // OnCloseDocument may already have taken the document off the list.
    if (listed == m_documents.end())
        return;
    std::unique_ptr<CDocument> closing = std::move(*listed);
    m_documents.erase(listed);
    closing.reset();
}

bool CDocTemplate::SaveAllModified()
{
    // This walks a snapshot of the list, because a callback may open or close documents and change
    // m_documents.
    for (CDocument* document : GetDocuments()) {
        if (!document->SaveModified())
            return false;
    }
    return true;
}

void CDocTemplate::CloseAllDocuments()
{
    // CloseDocument erases from m_documents, so the loop walks a copy.
    for (CDocument* document : GetDocuments())
        CloseDocument(document);
}

std::vector<CDocument*> CDocTemplate::GetDocuments() const
{
    std::vector<CDocument*> documents;
    for (const auto& document : m_documents)
        documents.push_back(document.get());
    return documents;
}

CDocument* CDocTemplate::FindDocument(const QString& path) const
{
    const QString wanted = CanonicalPath(path);
    for (const auto& document : m_documents) {
        // Untitled documents are skipped. Each comparison resolves the stored path again, so one
        // lookup touches the filesystem once per document.
        if (!document->GetPathName().isEmpty() && CanonicalPath(document->GetPathName()) == wanted)
            return document.get();
    }
    return nullptr;
}

bool CDocTemplate::IsListed(const CDocument* document) const
{
    // Only addresses are compared, so a dangling pointer is safe to pass.
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [document](const auto& listed) { return listed.get() == document; });
}

} // namespace platform
