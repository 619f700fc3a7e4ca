// What the set-up installs into the settings folder: each folder of the set-up's data
// ("Element Tables", "Sample Data") that the settings folder does not hold yet.
#pragma once

#include <QString>
#include <QStringList>

namespace setup {

// The folders the set-up puts in place.
QStringList InstalledFolderNames();

// Copies each of the named folders of source into target when target holds nothing of
// that name; whatever target holds already (a folder, a file, a link) is never touched.
// A folder is copied under a temporary name and then renamed, so a copy that fails
// leaves nothing half made. installed receives the names copied; false (with *error)
// when a copy failed.
bool InstallMissingFolders(const QString& source, const QString& target, QStringList* installed,
                           QString* error);

} // namespace setup
