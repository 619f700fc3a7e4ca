// The test build's driver of a fuzz target: runs the target's entry point once over every
// file of the folders (or files) given, as libFuzzer would over its seed corpus.
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    fuzzing::PrepareEnvironment();
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo given(QString::fromLocal8Bit(argv[i]));
        QStringList paths;
        if (given.isDir()) {
            for (const QFileInfo& entry : QDir(given.filePath()).entryInfoList(QDir::Files, QDir::Name))
                paths << entry.filePath();
        } else {
            paths << given.filePath();
        }
        for (const QString& path : paths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray data = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
            ++inputs;
        }
    }
    if (inputs == 0) {
        std::fprintf(stderr, "no seed inputs\n");
        return 1;
    }
    std::printf("%d inputs passed, 0 failed\n", inputs);
    return 0;
}
