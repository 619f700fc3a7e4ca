// Peers that run as another user, for tests of the checks that refuse them: a child
// process that drops to the unprivileged user nobody. Only root can start one.
#pragma once

#include <QByteArray>

#include <functional>

#include <sys/types.h>

namespace testsupport {

// The user and group the child runs as.
constexpr uid_t OTHER_USER_ID = 65534;

// How long a child and the waits on it may take before they are taken for hung.
constexpr int CHILD_LIMIT_SECONDS = 30;
constexpr int EXCHANGE_LIMIT_MS = 10000;

// Forks a child that becomes the other user and exits with body's result (2 when it
// could not change user). body runs in a copy of a threaded process: it may use system
// calls only. A child still running after limitSeconds is ended by SIGALRM. The child's
// pid, or -1.
pid_t StartAsOtherUser(const std::function<int()>& body, int limitSeconds = CHILD_LIMIT_SECONDS);

// For such a child: connects to the socket at path and sends bytes. 0 when the server
// cuts the connection off without answering (also before the bytes were all written);
// 1 when it answered; 3 when it could not connect; 4 when the write failed otherwise;
// 5 when the server did neither within limitMs.
int SendExpectingCutOff(const QByteArray& path, const QByteArray& bytes, int limitMs = EXCHANGE_LIMIT_MS);

// Waits for the child at most limitMs; its exit status, or -1 when it did not exit
// normally or in time (it is then killed and reaped).
int WaitForExitStatus(pid_t child, int limitMs = (CHILD_LIMIT_SECONDS + 10) * 1000);

} // namespace testsupport
