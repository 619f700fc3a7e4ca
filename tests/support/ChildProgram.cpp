// A child process started by posix_spawn and reaped without blocking.
#include "support/ChildProgram.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>

// The process's own environment, which Start copies for the child before adding the extra
// variables.
extern char** environ;

namespace testsupport {

ChildProgram::~ChildProgram()
{
    // Kill sends SIGKILL and waits for the child, so no unreaped child outlives this object.
    if (m_pid > 0)
        Kill();
}

bool ChildProgram::Start(const QString& program, const QStringList& arguments,
                         const std::vector<std::pair<QString, QString>>& extraEnvironment)
{
    // Only one child at a time: a second Start fails while m_pid still names a child that has not
    // been reaped.
    if (m_pid > 0)
        return false;
    // argv and envp point into these strings, so both stores must stay unchanged until posix_spawn
    // has returned.
    std::vector<std::string> argStore{program.toStdString()};
    for (const QString& argument : arguments)
        argStore.push_back(argument.toStdString());
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // A test program run as a share of its tests starts its children whole: the
        // child's one test is not in the share.
        bool replaced = entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || entry.rfind("GTEST_SHARD_INDEX=", 0) == 0;
        // The name plus "=" is matched as a prefix, so extra {"A","1"} drops "A=0" but keeps
        // "AB=2"; the new value is then appended once.
        for (const auto& [name, value] : extraEnvironment)
            replaced = replaced || entry.rfind(name.toStdString() + "=", 0) == 0;
        if (!replaced)
            envStore.push_back(entry);
    }
    for (const auto& [name, value] : extraEnvironment)
        envStore.push_back(name.toStdString() + "=" + value.toStdString());

    std::vector<char*> argv, envp;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does not search PATH, so program must be a path to the file.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    m_pid = pid;
    m_exitCode = -1;
    m_exitedNormally = false;
    return true;
}

bool ChildProgram::IsRunning()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t done = waitpid(m_pid, &status, WNOHANG);
    if (done == 0)
        return true;
    // A waitpid error drops the child too, leaving ExitCode at -1.
    if (done == m_pid) {
        m_exitedNormally = WIFEXITED(status);
        m_exitCode = m_exitedNormally ? WEXITSTATUS(status) : -1;
    }
    m_pid = -1;
    return false;
}

void ChildProgram::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int status = 0;
    // The exit status is not recorded, so ExitCode stays -1.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

} // namespace testsupport
