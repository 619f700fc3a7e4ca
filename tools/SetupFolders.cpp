// The set-up's copy of its folders into the settings folder.
#include "SetupFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace setup {

namespace {

// Copies the tree under from into the existing folder to.
bool CopyTree(const QString& from, const QString& to, QString* error)
{
    // Making from absolute lets relativeFilePath give each entry's path below it: with from
    // "data/Sample Data", the entry ".../Sample Data/a/b.qln" gives "a/b.qln", copied to to +
    // "/a/b.qln".
    const QDir root(QDir(from).absolutePath());
    // Hidden is included so that dot-files in the set-up's folders are copied too; Subdirectories
    // walks the whole tree.
    QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString destination = to + QLatin1Char('/') + root.relativeFilePath(info.absoluteFilePath());
        // QFile::copy will not overwrite a file that is already there, but every destination lies
        // under the fresh staging folder.
        const bool ok = info.isDir() ? QDir().mkpath(destination) : QFile::copy(path, destination);
        if (!ok) {
            if (error)
                *error = QStringLiteral("cannot copy %1 to %2").arg(path, destination);
            // The first failure stops the copy; the caller's staging folder, still set to remove
            // itself, takes the partial copy away.
            return false;
        }
    }
    return true;
}

} // namespace

QStringList InstalledFolderNames() { return {QStringLiteral("Element Tables"), QStringLiteral("Sample Data")}; }

bool InstallMissingFolders(const QString& source, const QString& target, QStringList* installed, QString* error)
{
    for (const QString& name : InstalledFolderNames()) {
        const QString destination = target + QLatin1Char('/') + name;
        // exists() follows links; a dangling link is something the user put there too.
        const QFileInfo present(destination);
        if (present.exists() || present.isSymLink())
            continue;
        const QString from = source + QLatin1Char('/') + name;
        // Folders installed earlier in this loop stay in place when a later one fails.
        if (!QFileInfo(from).isDir()) {
            if (error)
                *error = QStringLiteral("the set-up has no folder %1").arg(from);
            return false;
        }
        // The staging folder sits in target itself, so the rename below only moves it within that
        // folder.
        QTemporaryDir staging(target + QStringLiteral("/.setup-XXXXXX"));
        if (!staging.isValid()) {
            if (error)
                *error = QStringLiteral("cannot make a folder in %1").arg(target);
            return false;
        }
        if (!CopyTree(from, staging.path(), error))
            return false;
        if (!QDir().rename(staging.path(), destination)) {
            if (error)
                *error = QStringLiteral("cannot make %1").arg(destination);
            return false;
        }
        // The folder now lives under destination, so the temporary folder must not remove anything
        // when it goes out of scope.
        staging.setAutoRemove(false);
        if (installed)
            installed->append(name);
    }
    return true;
}

} // namespace setup
