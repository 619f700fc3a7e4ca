// Children that run as another user, and waits on them that end in time.
#include "support/OtherUser.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

pid_t StartAsOtherUser(const std::function<int()>& body, int limitSeconds)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    // Whatever the body waits on, the child ends by then (SIGALRM ends it), so the test
    // that waits for it cannot hang.
    alarm(static_cast<unsigned>(limitSeconds));
    if (setgid(OTHER_USER_ID) != 0 || setuid(OTHER_USER_ID) != 0)
        _exit(2);
    _exit(body());
}

int SendExpectingCutOff(const QByteArray& path, const QByteArray& bytes, int limitMs)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return 3;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return 3;
    // The connect (a full backlog), the write and the wait for the answer or the cut-off
    // each end within the limit.
    timeval limit {};
    limit.tv_sec = limitMs / 1000;
    limit.tv_usec = (limitMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return 3;
    }
    // The server may cut the connection off before the whole request is written: that
    // too is a request not served.
    const ssize_t written = send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && (errno == EPIPE || errno == ECONNRESET)) {
        close(fd);
        return 0;
    }
    if (written != bytes.size()) {
        close(fd);
        return 4;
    }
    char answer[64];
    const ssize_t got = read(fd, answer, sizeof(answer));
    const int readError = errno;
    close(fd);
    if (got < 0 && (readError == EAGAIN || readError == EWOULDBLOCK))
        return 5;
    return got <= 0 ? 0 : 1;
}

int WaitForExitStatus(pid_t child, int limitMs)
{
    if (child <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Taken for hung: it is ended, so no child outlives its test.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        usleep(5000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
