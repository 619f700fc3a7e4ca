// The main window's placement and the recent-file list in the per-user settings store.
#include "platform/WindowState.h"

#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace platform {

namespace {

// The recent-file list and the dialog folders are groups, so each entry below sits at a key of the
// form "group/name".
const QString PLACEMENT_KEY = QStringLiteral("Settings/WindowPlacement");
const QString RECENT_GROUP = QStringLiteral("Recent File List");
const QString FOLDER_GROUP = QStringLiteral("File Dialog Folders");

// A store opened for each use: it writes back when it closes, on whichever thread.
std::unique_ptr<QSettings> Store()
{
    // Each call opens a new store. Writers call sync before it goes so the value reaches the store
    // at once; readers just let it close.
    return std::make_unique<QSettings>(QStringLiteral("Zelkor"), QStringLiteral("Kivra"));
}

QString RecentKey(int index)
{
    // Keys are 1-based: index 0 gives "Recent File List/File1" and index 3 gives "File4".
    return RECENT_GROUP + QStringLiteral("/File%1").arg(index + 1);
}

QString Normalised(const QString& path)
{
    // An empty path stays empty, not the current folder, so AddRecentFile can skip it. Any other
    // path is made absolute against the current working folder.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

void StoreRecentFiles(const QStringList& files)
{
    const auto settings = Store();
    // The whole group is cleared first, so keys past the new length do not survive (File4 after
    // the list shrinks to three).
    settings->remove(RECENT_GROUP);
    // Only the first RECENT_FILE_COUNT entries are written: adding to a full list of four drops
    // the fifth, the oldest, here.
    for (int i = 0; i < files.size() && i < CWindowState::RECENT_FILE_COUNT; ++i)
        settings->setValue(RecentKey(i), files[i]);
    settings->sync();
}

} // namespace

void CWindowState::SaveMainWindowPlacement(const QWidget& window)
{
    const auto settings = Store();
    settings->setValue(PLACEMENT_KEY, window.saveGeometry());
    settings->sync();
}

bool CWindowState::RestoreMainWindowPlacement(QWidget& window)
{
    const QByteArray placement = Store()->value(PLACEMENT_KEY).toByteArray();
    return !placement.isEmpty() && window.restoreGeometry(placement);
}

QStringList CWindowState::RecentFiles()
{
    const auto settings = Store();
    QStringList files;
    for (int i = 0; i < RECENT_FILE_COUNT; ++i) {
        const QString path = settings->value(RecentKey(i)).toString();
        // Empty slots and repeated paths are skipped, so the list has no holes and may be shorter
        // than RECENT_FILE_COUNT.
        if (!path.isEmpty() && !files.contains(path))
            files.append(path);
    }
    return files;
}

void CWindowState::AddRecentFile(const QString& path)
{
    const QString entry = Normalised(path);
    if (entry.isEmpty())
        return;
    QStringList files = RecentFiles();
    files.removeAll(entry);
    files.prepend(entry);
    StoreRecentFiles(files);
}

void CWindowState::RemoveRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    // The path is normalised as stored entries are, so a relative name matches its absolute entry.
    // The list is rewritten only when something was removed.
    if (files.removeAll(Normalised(path)) > 0)
        StoreRecentFiles(files);
}

QString CWindowState::FileDialogFolder(const QString& kind)
{
    // kind is used as given as a key under the folder group.
    return Store()->value(FOLDER_GROUP + QLatin1Char('/') + kind).toString();
}

void CWindowState::SetFileDialogFolder(const QString& kind, const QString& folder)
{
    const auto settings = Store();
    settings->setValue(FOLDER_GROUP + QLatin1Char('/') + kind, Normalised(folder));
    settings->sync();
}

} // namespace platform
