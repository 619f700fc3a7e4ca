// Settings folder, the runtime folder for locks and sockets, and temporary files.
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString GetSettingsFolderPath()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // A relative XDG_CONFIG_HOME is ignored, as is an empty one, and ~/.config is used instead.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = base + QStringLiteral("/Zelkor Radirudizuv/Kivra");
    // mkpath creates every missing level of the folder.
    QDir().mkpath(folder);
    return folder;
}

bool EnsurePrivateFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    if (native.isEmpty())
        return false;
    // An existing folder (EEXIST) is accepted here and checked below.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat reports a symbolic link as a link rather than following it, so a link fails the
    // S_ISDIR test.
    if (lstat(native.constData(), &info) != 0)
        return false;
    // The folder must be a directory owned by the effective user, with no group or other
    // permission bits.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

QString GetRuntimeFolderPath(const QString& name)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    // EnsurePrivateFolder makes only this last level; the runtime folder must already exist.
    const QString folder = runtime + QLatin1Char('/') + name;
    return EnsurePrivateFolder(folder) ? folder : QString();
}

QString CreateTempFile(const QString& folder, const QString& prefix)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    // QTemporaryFile replaces the XXXXXX with characters that make the name unique.
    QTemporaryFile file(dir + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX.tmp"));
    // Auto-removal is off, so the file outlives the QTemporaryFile object and the caller decides
    // when it goes.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

} // namespace platform
