// Where the program keeps its files: the settings folder under the user's configuration
// home, and temporary files.
#pragma once

#include <QString>

namespace platform {

// $XDG_CONFIG_HOME (default ~/.config) + "/Zelkor Radirudizuv/Kivra", created when missing.
QString GetSettingsFolderPath();

// Creates a new empty file with a unique name that starts with prefix in folder (the
// system's temporary folder when empty) and returns its path; empty on failure.
QString CreateTempFile(const QString& folder = QString(), const QString& prefix = QStringLiteral("~ql"));

} // namespace platform
