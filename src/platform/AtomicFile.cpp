// Whole-or-nothing saves through a locked temporary file beside the target.
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// How many names a KeepAndNumber save tries before it gives up.
constexpr int kMaxNumberedNames = 9999;
// The temporary file's name: the target's, then "." and eight hex digits, then ".tmp".
constexpr int kTemporaryDigits = 8;
const QByteArray kTemporarySuffix = QByteArrayLiteral(".tmp");

// The reason the system gives for an error number.
QString SystemReason(int code) { return qt_error_string(code); }

// The file a replacing save writes. A symbolic link is followed, so that the link stays
// and its target gets the new contents.
QString ReplacedFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsTemporaryOf(const QByteArray& entry, const QByteArray& base)
{
    if (entry.size() != base.size() + 1 + kTemporaryDigits + kTemporarySuffix.size() || !entry.startsWith(base) ||
        entry[base.size()] != '.' || !entry.endsWith(kTemporarySuffix))
        return false;
    for (qsizetype i = base.size() + 1; i < base.size() + 1 + kTemporaryDigits; ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The call that locks a temporary file (flock unless a test has put another in its place).
std::atomic<LockCall> g_lockCall{::flock};

// Takes the writer's lock of a temporary file without waiting; 0, or -1 with errno set.
int LockTemporary(int fd) { return g_lockCall.load()(fd, LOCK_EX | LOCK_NB); }

// Whether a failed lock means that the file system offers no locks (a network folder
// mounted without them), rather than that another program holds the file.
bool LocksNotOffered(int code) { return code == ENOLCK || code == EOPNOTSUPP || code == ENOTSUP || code == ENOSYS; }

// Creates a new temporary file beside target (the same folder, so that it takes its place
// by a rename on one file system) and locks it; -1 with errno set when none can be made.
// The lock is taken before the file is trusted: a sweep by another program may have
// taken the new file for a dead writer's between its creation and the lock, and a file
// that lost its name that way is dropped for a new one. Where the file system offers no
// locks the file is used unlocked: a sweep there removes nothing, as it cannot lock either.
// A file made here that is not used is removed, whatever the lock said.
int CreateLockedTemporary(const QString& target, QByteArray& temporaryName)
{
    int reason = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix =
            QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), kTemporaryDigits, 16, QLatin1Char('0'));
        temporaryName = QFile::encodeName(target + suffix);
        const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int locked = LockTemporary(fd) == 0 ? 0 : errno;
        struct stat own {};
        struct stat named {};
        const bool stillNamed =
            ::fstat(fd, &own) == 0 && ::stat(temporaryName.constData(), &named) == 0 && SameFile(own, named);
        if (stillNamed && (locked == 0 || LocksNotOffered(locked)))
            return fd;
        // A sweep that holds the file removes it too; whichever comes first, it goes.
        if (stillNamed)
            ::unlink(temporaryName.constData());
        ::close(fd);
        // A file held by a sweep, or one that lost its name, makes way for another name;
        // a lock that fails otherwise fails the save.
        if (locked != 0 && locked != EWOULDBLOCK && !LocksNotOffered(locked)) {
            errno = locked;
            return -1;
        }
        reason = locked == EWOULDBLOCK ? EWOULDBLOCK : EEXIST;
    }
    errno = reason;
    return -1;
}

// Writes all of bytes to fd; false with errno set when any part of it cannot be written.
bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(std::min<qsizetype>(left, 1 << 20)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Gives the finished temporary file the first free name of path, never replacing a file;
// true with that name in placed, false with errno set.
bool ClaimFreeName(const QByteArray& temporaryName, const QString& path, QString& placed)
{
    bool noReplacingRename = true;
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString candidate = n == 1 ? path : NumberedFileName(path, n);
        const QByteArray name = QFile::encodeName(candidate);
        if (noReplacingRename) {
            if (::renameat2(AT_FDCWD, temporaryName.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0) {
                placed = candidate;
                return true;
            }
            if (errno == EEXIST)
                continue;
            if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
                return false;
            // A file system without the rename that refuses to replace: a hard link,
            // which never replaces a file either, then the temporary name goes.
            noReplacingRename = false;
        }
        if (::link(temporaryName.constData(), name.constData()) == 0) {
            ::unlink(temporaryName.constData());
            placed = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace

QString NumberedFileName(const QString& path, int n)
{
    const QString name = QFileInfo(path).fileName();
    const QString folder = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    return folder + stem + QStringLiteral(" (%1)").arg(n) + extension;
}

int RemoveStaleTemporaries(const QString& target)
{
    const QFileInfo info(target);
    const QByteArray base = QFile::encodeName(info.fileName());
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        ::close(folder);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!IsTemporaryOf(name, base))
            continue;
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A lock that can be taken has no writer; the name must still be that file's
        // when it goes, so that nothing else of the name is removed. A file that cannot
        // be locked stays, for whatever reason: where the file system offers no locks,
        // a live writer's temporary cannot be told from a dead one's.
        struct stat own {};
        struct stat named {};
        if (::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && LockTemporary(fd) == 0 &&
            ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(own, named) &&
            ::unlinkat(folder, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(listing);
    ::close(folder);
    return removed;
}

void SetLockCallForTesting(LockCall call) { g_lockCall = call ? call : ::flock; }

void IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool SaveFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return SaveFileAtomically(
        path, [&](int fd, QString*) { return WriteAll(fd, bytes); }, error);
}

bool SaveFileAtomically(const QString& path, const ContentsWriter& write, QString* error)
{
    return SaveFileAtomically(path, write, ExistingFile::Replace, nullptr, error);
}

bool SaveFileAtomically(const QString& path, const ContentsWriter& write, ExistingFile existing, QString* savedPath,
                        QString* error)
{
    // The new contents go to a locked temporary file beside the target, which is written
    // whole, synced and closed, each step checked, before it takes its place. On any
    // failure the temporary file is removed and the old file is left as it was.
    const QString target = existing == ExistingFile::Replace ? ReplacedFile(path) : QFileInfo(path).absoluteFilePath();
    RemoveStaleTemporaries(target);

    QByteArray temporaryName;
    const int fd = CreateLockedTemporary(target, temporaryName);
    if (fd < 0) {
        if (error)
            *error = SystemReason(errno);
        return false;
    }
    // The lock belongs to the open file, which this second descriptor keeps open (and so
    // locked) until the file has its place: closing the written one is checked first.
    // Like the first, it is closed in programs started meanwhile.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int code = lock < 0 ? errno : 0;
    QString why;
    const auto failed = [&](int reason, bool closeWritten) {
        if (closeWritten)
            ::close(fd);
        ::unlink(temporaryName.constData());
        if (lock >= 0)
            ::close(lock);
        if (error)
            *error = why.isEmpty() ? SystemReason(reason) : why;
        return false;
    };
    if (code != 0)
        return failed(code, true);

    // A replaced file keeps its permissions; a new one gets the usual ones (0666 less the
    // umask, as open gave it).
    struct stat old {};
    if (existing == ExistingFile::Replace && ::stat(QFile::encodeName(target).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    errno = 0;
    if (!write(fd, &why))
        return failed(errno, true);
    // A file system that cannot sync (EINVAL) still has the data written; any other
    // failure means the data may not be there.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return failed(errno, true);
    if (::close(fd) != 0)
        return failed(errno, false);

    QString placed = QFileInfo(path).absoluteFilePath();
    if (existing == ExistingFile::Replace) {
        if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0)
            return failed(errno, false);
    } else if (!ClaimFreeName(temporaryName, target, placed)) {
        return failed(errno, false);
    }

    // The new name is made durable by syncing the folder; a folder that cannot be synced
    // leaves the save done.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    ::close(lock);
    if (savedPath)
        *savedPath = placed;
    return true;
}

} // namespace platform
