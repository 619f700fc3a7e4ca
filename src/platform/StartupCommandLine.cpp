// Reading a start's command line.
#include "platform/StartupCommandLine.h"

#include <QDir>

namespace platform {

StartupCommandLine StartupCommandLine::Parse(const QStringList& arguments)
{
    StartupCommandLine result;
    // Any argument starting with "-" or "/" is checked against both switch names in any case. The
    // first match wins at once: {"doc.kdoc", "/automation"} gives ServerOnly with serverSwitch
    // "Automation", the canonical spelling.
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1Char('/')))
            continue;
        for (const QString& name : {QStringLiteral("Embedding"), QStringLiteral("Automation")}) {
            if (argument.mid(1).compare(name, Qt::CaseInsensitive) == 0) {
                result.action = Action::ServerOnly;
                result.serverSwitch = name;
                return result;
            }
        }
    }
    // All arguments are joined with spaces, so a path split at its spaces becomes one path again.
    QString path = arguments.join(QLatin1Char(' '));
    // Quotes are stripped only when they wrap the whole joined text, so "\"My Doc.kdoc\"" becomes
    // My Doc.kdoc.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (path.trimmed().isEmpty())
        return result;
    result.action = Action::OpenDocument;
    result.documentPath = path;
    return result;
}

QString StartupCommandLine::ResolvedPath(const QString& workingDirectory) const
{
    // With working folder "/home/u", the path "a/../b.kdoc" becomes "/home/u/b.kdoc".
    if (documentPath.isEmpty() || QDir::isAbsolutePath(documentPath) || workingDirectory.isEmpty())
        return documentPath;
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(documentPath));
}

} // namespace platform
