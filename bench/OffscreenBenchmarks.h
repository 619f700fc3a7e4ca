// The main of a benchmark program whose work wants a GUI application: the application on
// the offscreen platform (unless one is chosen), then the registered benchmarks.
#pragma once

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

inline int RunBenchmarksOffscreen(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
