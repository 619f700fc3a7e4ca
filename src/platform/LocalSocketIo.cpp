// Blocking local-socket exchanges bounded by deadlines, and the peer's user check.
#include "platform/LocalSocketIo.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

ScopedFd::~ScopedFd()
{
    // The default of -1 marks a struct that holds no descriptor and closes nothing.
    if (fd >= 0)
        ::close(fd);
}

bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        // remainingTime() is 0 once the deadline has passed, and -1 for a deadline that never
        // expires; qMin then passes -1 to poll, which waits with no limit.
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0)
            return false;
        struct pollfd p { fd, events, 0 };
        // The wait is cut into slices of at most 1000 ms; a slice that times out loops back and
        // checks the deadline again.
        const int ready = ::poll(&p, 1, static_cast<int>(qMin<qint64>(remaining, 1000)));
        if (ready > 0)
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool ConnectWithin(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // On a local socket, EAGAIN from connect means the listener's queue is full; the connect
        // is retried every 5 ms until the deadline.
        if (errno == EAGAIN) { // the endpoint's backlog is full: try again shortly
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
            continue;
        }
        // The connect carries on in the background: once the socket is writable, SO_ERROR tells
        // whether it succeeded.
        if (errno == EINPROGRESS) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
            int error = 0;
            socklen_t length = sizeof(error);
            return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        return false;
    }
}

bool WriteAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE; a partial send moves written forward and the loop sends the rest.
        const ssize_t n = ::send(fd, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool ReadExactly(int fd, char* out, qsizetype count, const QDeadlineTimer& deadline)
{
    qsizetype got = 0;
    while (got < count) {
        // A recv that returns 0 means the peer has closed its end; it fails below like a hard
        // error.
        const ssize_t n = ::recv(fd, out + got, count - got, 0);
        if (n > 0) {
            got += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(fd, POLLIN, deadline))
                return false;
        } else {
            return false; // closed by the peer, or broken
        }
    }
    return true;
}

bool ToSocketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Zeroing the whole address first leaves a terminating NUL after the copied path, which is why
    // a path that fills all of sun_path is refused.
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

bool IsOwnUserPeer(int socketFd)
{
    // SO_PEERCRED gives the peer's credentials as they were when it connected; a short result is
    // refused, and the user id is compared with this process's effective user id.
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (socketFd < 0 || getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return false;
    return credentials.uid == geteuid();
}

} // namespace platform
