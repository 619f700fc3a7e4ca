// A child process of the test program for tests that need a second process: started by
// posix_spawn, which runs nothing of the test program before the new program begins.
// (QProcess starts its child by a vfork-like clone whose first steps run inside the
// parent's memory; under ThreadSanitizer that leaves the checker's record of the
// starting thread wrong, and the tests after it report races that are not there.)
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <utility>
#include <vector>

namespace testsupport {

class ChildProgram {
public:
    ChildProgram() = default;
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    // Kills and reaps a child still running.
    ~ChildProgram();

    // Starts program with arguments, this process's environment plus extra variables;
    // its standard channels are this process's. False when it could not start.
    bool Start(const QString& program, const QStringList& arguments,
               const std::vector<std::pair<QString, QString>>& extraEnvironment = {});
    // True until the child has ended (reaped without waiting).
    bool IsRunning();
    // The exit code of a child that ended normally, else -1.
    int ExitCode() const { return m_exitCode; }
    bool ExitedNormally() const { return m_exitedNormally; }
    void Kill();

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
    bool m_exitedNormally = false;
};

} // namespace testsupport
