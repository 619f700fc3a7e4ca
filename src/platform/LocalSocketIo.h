// Blocking exchanges over local (Unix-domain) sockets for callers that have no event
// loop of their own, each bounded by a deadline, and the check that a peer runs as this
// program's user.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <sys/un.h>

namespace platform {

// A socket descriptor closed when it goes out of scope.
struct ScopedFd {
    int fd = -1;
    ~ScopedFd();
};

// The address of the socket file at path; false when the path is empty or too long.
bool ToSocketAddress(const QString& path, sockaddr_un& address);
// Connects the non-blocking socket fd, retrying while the listener's backlog is full.
bool ConnectWithin(int fd, const sockaddr_un& address, const QDeadlineTimer& deadline);
// Waits until fd is ready for events (or hung up) or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline);
bool WriteAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline);
// False when the peer closes or the deadline passes before count bytes came.
bool ReadExactly(int fd, char* out, qsizetype count, const QDeadlineTimer& deadline);

// True when the process at the other end of the connected local socket runs as this
// program's user; false when it does not or cannot be told.
bool IsOwnUserPeer(int socketFd);

} // namespace platform
