// What a start's command line asks for: a new document, one document to open, or the
// object-server switches "Embedding" and "Automation".
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

struct StartupCommandLine {
    enum class Action {
        NewDocument,  // the command line is empty, blank or an empty quoted text
        OpenDocument, // documentPath names the one document to open
        ServerOnly,   // a server switch was given: no window, no document
    };

    Action action = Action::NewDocument;
    QString documentPath;
    QString serverSwitch; // "Embedding" or "Automation" with ServerOnly

    // arguments: the command line without the program's name. "-Embedding",
    // "/Embedding", "-Automation" and "/Automation" (letters in any case) are switches
    // when they are a whole argument, wherever they stand. Any other command line is one
    // document path: the arguments joined by blanks, without surrounding double quotes.
    static StartupCommandLine Parse(const QStringList& arguments);

    // documentPath made absolute against the folder the command line was given in.
    QString ResolvedPath(const QString& workingDirectory) const;
};

} // namespace platform
