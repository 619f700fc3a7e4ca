// Children that run as another user.
#include "support/OtherUser.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

pid_t StartAsOtherUser(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    if (setgid(OTHER_USER_ID) != 0 || setuid(OTHER_USER_ID) != 0)
        _exit(2);
    _exit(body());
}

int SendExpectingCutOff(const QByteArray& path, const QByteArray& bytes)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return 3;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return 3;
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
    close(fd);
    return got <= 0 ? 0 : 1;
}

int WaitForExitStatus(pid_t child)
{
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
