// A prompts double: answers message boxes and file dialogs from a script and records
// what was asked. Install it for a test's lifetime with ScopedPrompts.
#pragma once

#include "platform/Prompts.h"

#include <deque>
#include <mutex>
#include <vector>

namespace testsupport {

struct AskedMessage {
    QString caption;
    QString text;
    unsigned type = 0;
    QWidget* owner = nullptr; // the window the box was owned by
};

class ScriptedPrompts : public platform::IPrompts {
public:
    // Answers for the next message boxes, in order; when none is queued a box
    // answers IDOK for MB_OK boxes, IDYES for yes/no boxes and IDOK otherwise.
    void QueueAnswer(int answer);
    // The next file dialog is answered with this path (and filter index); an empty
    // path cancels it.
    void QueueFile(const QString& path, int filterIndex = 1);
    void QueueFiles(const QStringList& paths, int filterIndex = 1);
    void QueueFolder(const QString& folder);

    std::vector<AskedMessage> Messages() const;
    size_t MessageCount() const;
    AskedMessage LastMessage() const;
    std::vector<platform::FileDialogRequest> FileRequests() const;
    void Clear();

    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override;
    bool FileDialog(platform::FileDialogRequest& request) override;
    bool FolderDialog(QWidget* owner, const QString& title, QString& folder) override;

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::deque<std::pair<QStringList, int>> m_files;
    std::deque<QString> m_folders;
    std::vector<AskedMessage> m_messages;
    std::vector<platform::FileDialogRequest> m_fileRequests;
};

// Installs a ScriptedPrompts for the scope.
class ScopedPrompts : public ScriptedPrompts {
public:
    ScopedPrompts() { platform::SetPrompts(this); }
    ~ScopedPrompts() override { platform::SetPrompts(nullptr); }
};

} // namespace testsupport
