// Settings folder and temporary files.
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdlib>

namespace platform {

QString GetSettingsFolderPath()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = base + QStringLiteral("/Zelkor Radirudizuv/Kivra");
    QDir().mkpath(folder);
    return folder;
}

QString CreateTempFile(const QString& folder, const QString& prefix)
{
    const QString dir = folder.isEmpty() ? QDir::tempPath() : folder;
    QTemporaryFile file(dir + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

} // namespace platform
