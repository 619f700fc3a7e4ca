// The set-up of a new installation, run before the program starts:
//     kivra_setup <folder of the set-up's data>
// Puts the starter element table ("Element Tables") and the sample documents ("Sample
// Data") into the program's settings folder, each only when the settings folder has none;
// what is there already is left as it is.
#include "SetupFolders.h"

#include "platform/Paths.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivra_setup <folder of the set-up's data>\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = platform::GetSettingsFolderPath();
    QStringList installed;
    QString error;
    if (!setup::InstallMissingFolders(source, target, &installed, &error)) {
        std::fprintf(stderr, "kivra_setup: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& name : installed)
        std::printf("kivra_setup: installed %s/%s\n", qPrintable(target), qPrintable(name));
    return 0;
}
