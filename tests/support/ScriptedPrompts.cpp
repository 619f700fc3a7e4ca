#include "support/ScriptedPrompts.h"

#include <QPrinter>
#include <QTemporaryDir>

namespace testsupport {

void ScriptedPrompts::QueueAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

void ScriptedPrompts::QueueFile(const QString& path, int filterIndex)
{
    // An empty path is queued as an empty list. FileDialog still consumes that entry, but treats
    // it as a cancel.
    QueueFiles(path.isEmpty() ? QStringList() : QStringList{path}, filterIndex);
}

void ScriptedPrompts::QueueFiles(const QStringList& paths, int filterIndex)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.emplace_back(paths, filterIndex);
}

void ScriptedPrompts::QueueFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.push_back(folder);
}

std::vector<AskedMessage> ScriptedPrompts::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

size_t ScriptedPrompts::MessageCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

AskedMessage ScriptedPrompts::LastMessage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // When no message has been asked, this returns a default AskedMessage: empty caption and text,
    // type 0 and a null owner.
    return m_messages.empty() ? AskedMessage{} : m_messages.back();
}

std::vector<platform::FileDialogRequest> ScriptedPrompts::FileRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fileRequests;
}

QStringList ScriptedPrompts::StartFolders() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList folders;
    for (const auto& request : m_fileRequests)
        folders.append(request.initialFolder);
    return folders;
}

void ScriptedPrompts::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.clear();
    m_files.clear();
    m_folders.clear();
    m_messages.clear();
    m_fileRequests.clear();
}

int ScriptedPrompts::MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The box is recorded before its answer is chosen, so queued and default answers are both
    // counted.
    m_messages.push_back({caption, text, type, owner});
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    // The default answer depends on the button set in the type's masked bits. MB_YESNOCANCEL gives
    // IDYES, MB_ABORTRETRYIGNORE gives IDABORT, and MB_OK or any unlisted set gives IDOK.
    switch (type & platform::MB_TYPEMASK) {
    case platform::MB_YESNO:
    case platform::MB_YESNOCANCEL: return platform::IDYES;
    case platform::MB_RETRYCANCEL: return platform::IDRETRY;
    case platform::MB_ABORTRETRYIGNORE: return platform::IDABORT;
    default: return platform::IDOK;
    }
}

bool ScriptedPrompts::FileDialog(platform::FileDialogRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The request is recorded as the caller passed it, before any answer is written back into it.
    // FileRequests and StartFolders therefore show what was asked.
    m_fileRequests.push_back(request);
    if (m_files.empty())
        return false;
    auto [paths, index] = m_files.front();
    m_files.pop_front();
    // A queued empty list cancels the dialog and leaves the request's fields as they were.
    if (paths.isEmpty())
        return false;
    request.fileNames = paths;
    // The first path also fills the single file name, for callers that read only one file.
    request.fileName = paths.front();
    request.filterIndex = index;
    return true;
}

bool ScriptedPrompts::FolderDialog(QWidget*, const QString&, QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_folders.empty())
        return false;
    folder = m_folders.front();
    m_folders.pop_front();
    // A queued empty folder is consumed, assigned to folder, and reported as a cancel.
    return !folder.isEmpty();
}

void ScriptedPrompts::QueuePrint(const QString& path, std::optional<bool> selection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prints.push_back({path, selection});
}

void ScriptedPrompts::QueuePrintSetup(QPageLayout::Orientation orientation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_printSetups.push_back(orientation);
}

void ScriptedPrompts::QueuePreview(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_previews.push_back(path);
}

std::vector<platform::PrintDialogRequest> ScriptedPrompts::PrintRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_printRequests;
}

QStringList ScriptedPrompts::PrintJobNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_printJobNames;
}

int ScriptedPrompts::PrintSetupCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_printSetupCount;
}

int ScriptedPrompts::PreviewCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_previewCount;
}

bool ScriptedPrompts::PrintDialog(QPrinter& printer, platform::PrintDialogRequest& request)
{
    PrintAnswer answer;
    {
        // The lock covers only the records and the queue. It is released before the printer is
        // changed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_printRequests.push_back(request);
        // The job name is recorded even when the dialog is then cancelled.
        m_printJobNames.append(printer.docName());
        if (m_prints.empty())
            return false;
        answer = m_prints.front();
        m_prints.pop_front();
    }
    if (answer.path.isEmpty())
        return false;
    // As the dialog's print to file does.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(answer.path);
    // An unset selection leaves request.selection as the caller opened it. A requested Selection
    // holds only if the request offered one: true with selectionOffered false gives false.
    if (answer.selection)
        request.selection = *answer.selection && request.selectionOffered;
    return true;
}

bool ScriptedPrompts::PrintSetupDialog(QWidget*, QPrinter& printer)
{
    QPageLayout::Orientation orientation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The setup dialog is counted even when it is cancelled for lack of a queued orientation.
        ++m_printSetupCount;
        if (m_printSetups.empty())
            return false;
        orientation = m_printSetups.front();
        m_printSetups.pop_front();
    }
    printer.setPageOrientation(orientation);
    return true;
}

void ScriptedPrompts::PrintPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_previewCount;
        if (!m_previews.empty()) {
            path = m_previews.front();
            m_previews.pop_front();
        }
    }
    // The preview's own printer, with the page of the one it previews.
    QTemporaryDir folder;
    // Without a queued path, the PDF goes inside the temporary folder, which is removed when the
    // function returns.
    if (path.isEmpty())
        path = folder.filePath(QStringLiteral("preview.pdf"));
    // Pages are painted into a separate printer that copies the previewed printer's layout and job
    // name. The caller's printer is left unchanged.
    QPrinter preview(QPrinter::HighResolution);
    preview.setOutputFormat(QPrinter::PdfFormat);
    preview.setOutputFileName(path);
    preview.setPageLayout(printer.pageLayout());
    preview.setDocName(printer.docName());
    // The lock is no longer held here. A paint callback that itself calls a prompt therefore
    // cannot block on m_mutex.
    paint(&preview);
}

} // namespace testsupport
