// What the program keeps of its windows between runs, in the per-user settings store
// (organisation "Zelkor", application "Kivra"): the main window's placement, the
// list of recently used document files and the folder last chosen in each kind of file
// dialog.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

class CWindowState {
public:
    static constexpr int RECENT_FILE_COUNT = 4;

    // Keeps the window's size, position and maximised state (nothing of its toolbars
    // or docking layout).
    static void SaveMainWindowPlacement(const QWidget& window);
    // Gives the window the kept placement; false when none is kept (or it cannot be
    // used), and the caller then shows the window in its own way.
    static bool RestoreMainWindowPlacement(QWidget& window);

    // The recent files, most recent first, at most RECENT_FILE_COUNT.
    static QStringList RecentFiles();
    // Puts path (made absolute) at the front; an entry for the same file moves there
    // rather than repeating, and the oldest falls off the end.
    static void AddRecentFile(const QString& path);
    // Takes path off the list (a file that could not be opened). Files that are missing
    // are otherwise kept: they may be on a disk that is not mounted now.
    static void RemoveRecentFile(const QString& path);

    // The folder last chosen in a file dialog of the kind named; empty when none is kept.
    static QString FileDialogFolder(const QString& kind);
    static void SetFileDialogFolder(const QString& kind, const QString& folder);
};

} // namespace platform
