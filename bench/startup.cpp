// Start-up: whole runs of the program, from the spawn of its process (dynamic loading
// included) to its exit at the main window's first paint, against the same of two plain
// Qt Widgets programs built with the same flags. "ratio startup" is against a bare
// window; "ratio startup_skeleton" against a skeleton of the program's main window with
// the same menus, toolbars, docking pane, status bar and one child window showing a text
// (startup/Skeleton.cpp), so that Qt's own work of building, laying out and drawing such
// a window is on both sides and the ratio shows the program's own. Each ratio is the
// median of the per-round ratios, the three programs run in turn in each round. The
// program is started by its own main() on the simulated instrument, offscreen, with a
// settings folder, home and runtime folder of its own, so that nothing of the user's is
// read or written; the settings file is seeded so that the start-up dialog stays closed,
// and one untimed start writes it whole, so the timed starts are the usual ones with a
// settings file in place.
#include "Ratio.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 21;

// The environment of the started programs: the present one with the folders, the
// platform and the board replaced.
std::vector<std::string> ChildEnvironment(const QString& root, const QString& runtime)
{
    const std::vector<std::pair<std::string, QString>> replaced = {
        {"HOME", root + QStringLiteral("/home")},
        {"XDG_CONFIG_HOME", root + QStringLiteral("/config")},
        {"XDG_RUNTIME_DIR", runtime},
        {"XDG_DATA_HOME", root + QStringLiteral("/data")},
        {"XDG_STATE_HOME", root + QStringLiteral("/state")},
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"KIVRA_BOARD", QStringLiteral("sim")},
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (std::none_of(replaced.begin(), replaced.end(), [&](const auto& r) { return r.first == name; }))
            environment.push_back(text);
    }
    for (const auto& [name, value] : replaced)
        environment.push_back(name + '=' + value.toStdString());
    return environment;
}

// Runs program to its end, its output and errors going to log; false when it could not
// be started or did not end with 0.
bool Run(const char* program, const std::vector<std::string>& environment, const std::string& log)
{
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main()
{
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    for (const char* folder : {"home", "config", "data", "state"})
        QDir(root.path()).mkpath(QString::fromLatin1(folder));
    // The runtime folder (the instance lock and the sockets) is in memory, as the
    // session's is, so that the lock file's sync costs what it costs there.
    auto runtimeFolder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/kivra-bench-XXXXXX"));
    if (!runtimeFolder->isValid())
        runtimeFolder = std::make_unique<QTemporaryDir>(root.path() + QStringLiteral("/runtime-XXXXXX"));
    const QString runtime = runtimeFolder->path();
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QString settingsFolder = root.path() + QStringLiteral("/config/Zelkor Radirudizuv/Kivra");
    QDir().mkpath(settingsFolder);
    QFile seed(settingsFolder + QStringLiteral("/kivra.ini"));
    if (!seed.open(QIODevice::WriteOnly) || seed.write("[misc]\r\nmisc_show_startup_dialog=false\r\n") < 0)
        return 1;
    seed.close();

    const std::vector<std::string> environment = ChildEnvironment(root.path(), runtime);
    const std::string log = (root.path() + QStringLiteral("/output.log")).toStdString();
    bool failed = false;
    const auto program = [&] { failed |= !Run(KIVRA_STARTUP_PROGRAM, environment, log); };
    const auto bare = [&] { failed |= !Run(KIVRA_STARTUP_BARE_WINDOW, environment, log); };
    const auto skeleton = [&] { failed |= !Run(KIVRA_STARTUP_SKELETON, environment, log); };
    std::vector<double> programTimes, bareTimes, skeletonTimes;
    const auto ratios = benchratio::MedianRatios(
        kRounds, [&] { programTimes.push_back(benchratio::Seconds(program)); },
        [&] { bareTimes.push_back(benchratio::Seconds(bare)); },
        [&] { skeletonTimes.push_back(benchratio::Seconds(skeleton)); });
    if (failed) {
        std::fprintf(stderr, "startup: a start did not end at its first paint; its output:\n");
        QFile output(QString::fromStdString(log));
        if (output.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s\n", output.readAll().right(4000).constData());
        return 1;
    }
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2] * 1000.0;
    };
    std::printf("startup program %.1f ms, bare window %.1f ms, skeleton %.1f ms (medians of %d runs)\n",
                median(programTimes), median(bareTimes), median(skeletonTimes), kRounds);
    benchratio::Print("startup", ratios[0], 1.30);
    benchratio::Print("startup_skeleton", ratios[1], 1.20);
    return 0;
}
