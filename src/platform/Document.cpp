// The document's own part of the framework: title, path and the default framework steps.
#include "platform/Document.h"

#include "platform/DocTemplate.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/WindowState.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace platform {

namespace {
constexpr unsigned IDS_CANNOT_OPEN_DOCUMENT = 62200;
constexpr unsigned IDS_ASK_TO_SAVE = 62300;

// Characters a file name cannot carry on any of the systems the files travel to.
QString FileNameFromTitle(const QString& title)
{
    QString name = title;
    for (QChar& c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return name;
}
} // namespace

CDocument::CDocument()
{
    // Save As passes an empty path, which makes DoSave ask for one with the file dialog.
    AddCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    AddCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    AddCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    // The frames' titles are rebuilt from the new title at once, so every frame shows it.
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    // Numbers appear only with two or more frames: with two frames, the title "x.qln" gives
    // "x.qln:1" and "x.qln:2"; a single frame shows the title alone.
    const bool numbered = m_frames.size() > 1;
    for (size_t i = 0; i < m_frames.size(); ++i)
        m_frames[i]->setWindowTitle(numbered ? m_strTitle + QLatin1Char(':') + QString::number(i + 1) : m_strTitle);
}

void CDocument::SetPathName(const QString& path)
{
    const QFileInfo info(path);
    // The path is stored absolute, and the title is set through the virtual SetTitle, so an
    // override in a derived document also runs.
    m_strPathName = info.absoluteFilePath();
    SetTitle(info.fileName());
}

bool CDocument::OnNewDocument()
{
    // With no path, the next Save takes the Save As route through DoFileSave.
    m_strPathName.clear();
    m_bModified = false;
    return true;
}

bool CDocument::OnOpenDocument(const QString& path)
{
    QFile file(path);
    // The file is opened only to check that it can be read; QFile closes it when it goes out of
    // scope.
    if (!file.open(QIODevice::ReadOnly)) {
        AppMessageBoxFormat(nullptr, IDS_CANNOT_OPEN_DOCUMENT, path, QString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_bModified = false;
    return true;
}

bool CDocument::OnSaveDocument(const QString& /*path*/)
{
    // With nothing to write, DoSave stops here and the path and modified flag stay as they were.
    return false;
}

bool CDocument::DoSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        FileDialogRequest request;
        request.open = false;
        request.title = QStringLiteral("Save As");
        QString extension; // ".qln" from the template's ".QLN"
        if (m_pDocTemplate) {
            const QString filterName = m_pDocTemplate->GetDocString(CDocTemplate::filterName);
            // The template's extension is lowercased, so ".QLN" becomes ".qln", and the filter
            // reads as the filter name, then "|*.qln||".
            extension = m_pDocTemplate->GetDocString(CDocTemplate::filterExt).toLower();
            if (!filterName.isEmpty() && !extension.isEmpty())
                request.filter = filterName + QStringLiteral("|*") + extension + QStringLiteral("||");
        }
        // The dialog's default suffix drops the dot: "qln".
        if (extension.startsWith(QLatin1Char('.')))
            request.defaultSuffix = extension.mid(1);
        // The document's file, or its title with the kind's extension.
        if (!m_strPathName.isEmpty()) {
            request.fileName = m_strPathName;
        } else {
            request.fileName = FileNameFromTitle(m_strTitle);
            // The extension is added only when the sanitised title has no dot: "Untitled" becomes
            // "Untitled.qln", while "mux1.qln" is left as it is.
            if (!extension.isEmpty() && !request.fileName.contains(QLatin1Char('.')))
                request.fileName += extension;
        }
        request.overwritePrompt = true;
        request.kind = FileKind::Documents;
        if (!ShowFileDialog(request))
            return false;
        target = request.fileName;
    }
    // The file is written first, and only a successful write takes the path, clears the modified
    // flag and adds the recent file, so a failed save leaves the document as it was.
    if (!OnSaveDocument(target))
        return false;
    SetPathName(target);
    m_bModified = false;
    CWindowState::AddRecentFile(m_strPathName);
    return true;
}

bool CDocument::DoFileSave()
{
    // An empty path here makes DoSave open the Save As dialog.
    return DoSave(m_strPathName);
}

bool CDocument::OnFileClose()
{
    // A false answer from the prompt leaves the document and its frames in place.
    if (!SaveModified())
        return false;
    // The document is deleted here: nothing of it is touched afterwards.
    if (m_pDocTemplate)
        m_pDocTemplate->CloseDocument(this);
    return true;
}

bool CDocument::SaveModified()
{
    if (!m_bModified)
        return true;
    // The prompt names the file's own name, or the title when the document has never been saved.
    const QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    switch (AppMessageBoxFormat(nullptr, IDS_ASK_TO_SAVE, name, QString(), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        // A cancelled dialog or a failed write returns false here, so the document stays open.
        return DoFileSave();
    case IDNO:
        return true;
    // Cancel, and any other answer, keeps the document open.
    default:
        return false;
    }
}

} // namespace platform
