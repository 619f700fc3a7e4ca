// Where the program keeps its files: the settings folder under the user's configuration
// home, the runtime folder for locks and sockets, and temporary files.
#pragma once

#include <QString>

namespace platform {

// $XDG_CONFIG_HOME (default ~/.config) + "/Zelkor Radirudizuv/Kivra", created when missing.
QString GetSettingsFolderPath();

// A folder of the user's own for locks and sockets: name ("kivra" unless told) in the
// user's runtime folder ($XDG_RUNTIME_DIR, or the one Qt makes in the temporary folder
// when that is not set), created with mode 0700. Empty when it cannot be made or when it
// exists but is a link, belongs to someone else or is open to others.
QString GetRuntimeFolderPath(const QString& name = QStringLiteral("kivra"));
// Makes folder (one level) with mode 0700 when missing and checks that it is a real
// folder of this user's that no one else may enter; false otherwise.
bool EnsurePrivateFolder(const QString& folder);

// Creates a new empty file with a unique name that starts with prefix in folder (the
// system's temporary folder when empty) and returns its path; empty on failure.
QString CreateTempFile(const QString& folder = QString(), const QString& prefix = QStringLiteral("~ql"));

} // namespace platform
