#include "support/ScriptedPrompts.h"

namespace testsupport {

void ScriptedPrompts::QueueAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

void ScriptedPrompts::QueueFile(const QString& path, int filterIndex)
{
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
    return m_messages.empty() ? AskedMessage{} : m_messages.back();
}

std::vector<platform::FileDialogRequest> ScriptedPrompts::FileRequests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fileRequests;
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
    m_messages.push_back({caption, text, type, owner});
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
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
    m_fileRequests.push_back(request);
    if (m_files.empty())
        return false;
    auto [paths, index] = m_files.front();
    m_files.pop_front();
    if (paths.isEmpty())
        return false;
    request.fileNames = paths;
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
    return !folder.isEmpty();
}

} // namespace testsupport
