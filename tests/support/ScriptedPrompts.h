// A prompts double: answers message boxes and file dialogs from a script and records
// what was asked. Install it for a test's lifetime with ScopedPrompts.
#pragma once

#include "platform/Prompts.h"

#include <QPageLayout>

#include <deque>
#include <mutex>
#include <optional>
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

    // The next print dialog prints to the PDF file path, with Selection (true), all
    // pages (false) or the choice it was opened with; an empty path cancels it. Without
    // a queued answer a print dialog is cancelled.
    void QueuePrint(const QString& path, std::optional<bool> selection = std::nullopt);
    // The next print setup is accepted with this orientation; without one it is cancelled.
    void QueuePrintSetup(QPageLayout::Orientation orientation);
    // The next preview paints its pages into the PDF file path (without one, into a
    // temporary file).
    void QueuePreview(const QString& path);
    // The print dialogs asked for, as they were opened.
    std::vector<platform::PrintDialogRequest> PrintRequests() const;
    // The job name each print dialog was opened with (a real dialog proposes it, with
    // ".pdf", as the file to print to).
    QStringList PrintJobNames() const;
    int PrintSetupCount() const;
    int PreviewCount() const;

    std::vector<AskedMessage> Messages() const;
    size_t MessageCount() const;
    AskedMessage LastMessage() const;
    std::vector<platform::FileDialogRequest> FileRequests() const;
    // The folder each file dialog started in, in order.
    QStringList StartFolders() const;
    void Clear();

    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override;
    bool FileDialog(platform::FileDialogRequest& request) override;
    bool FolderDialog(QWidget* owner, const QString& title, QString& folder) override;
    bool PrintDialog(QPrinter& printer, platform::PrintDialogRequest& request) override;
    bool PrintSetupDialog(QWidget* owner, QPrinter& printer) override;
    void PrintPreview(QWidget* owner, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;

private:
    struct PrintAnswer {
        QString path;
        std::optional<bool> selection;
    };
    std::deque<PrintAnswer> m_prints;
    std::deque<QPageLayout::Orientation> m_printSetups;
    std::deque<QString> m_previews;
    std::vector<platform::PrintDialogRequest> m_printRequests;
    QStringList m_printJobNames;
    int m_printSetupCount = 0;
    int m_previewCount = 0;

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
