// Latin-1 text with CR LF line ends, read and written whole.
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool CTextFile::OpenRead(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    m_data = file.readAll();
    m_position = 0;
    m_path = path;
    return true;
}

void CTextFile::SetContents(const QByteArray& bytes)
{
    m_data = bytes;
    m_position = 0;
}

CTextFile::ReadResult CTextFile::ReadLine(QString& line, qsizetype maxChars)
{
    if (m_position >= m_data.size())
        return ReadResult::EndOfFile;
    qsizetype end = m_data.indexOf('\n', m_position);
    qsizetype next = end < 0 ? m_data.size() : end + 1;
    if (end < 0)
        end = m_data.size();
    qsizetype stop = end;
    if (stop > m_position && m_data[stop - 1] == '\r')
        --stop;
    const qsizetype length = stop - m_position;
    if (maxChars >= 0 && length > maxChars) {
        m_position = next;
        return ReadResult::LineTooLong;
    }
    line = QString::fromLatin1(m_data.constData() + m_position, length);
    m_position = next;
    return ReadResult::Ok;
}

bool CTextFile::ReadString(QString& line, qsizetype maxChars)
{
    return ReadLine(line, maxChars) == ReadResult::Ok;
}

QByteArray CTextFile::ToLatin1(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(c.unicode() > 255 ? '?' : static_cast<char>(c.unicode()));
    return out;
}

void CTextFile::Write(const QString& text)
{
    const QByteArray bytes = ToLatin1(text);
    // Room for the text and some CRs; grown by doubling, so that many small writes
    // (a line each) take linear time.
    const qsizetype needed = m_data.size() + bytes.size() + bytes.size() / 8;
    if (needed > m_data.capacity())
        m_data.reserve(std::max(needed, 2 * m_data.capacity()));
    for (char c : bytes) {
        if (c == '\n')
            m_data.append('\r');
        m_data.append(c);
    }
}

QString CTextFile::Text() const
{
    QByteArray copy = m_data;
    copy.replace("\r\n", "\n");
    return QString::fromLatin1(copy);
}

bool CTextFile::SaveTo(const QString& path, QString* error) const
{
    return SaveFileAtomically(path, m_data, error);
}

namespace {

// The reason the system gives for an error number.
QString SystemReason(int code) { return qt_error_string(code); }

// The file a save replaces. A symbolic link is followed, so that the link stays and its
// target gets the new contents.
QString SaveTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

// Creates a new temporary file beside target (the same folder, so the final rename stays
// on one file system); -1 with errno set when none can be made.
int CreateTemporaryBeside(const QString& target, QByteArray& temporaryName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                             QLatin1Char('0'));
        temporaryName = QFile::encodeName(target + suffix);
        const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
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

} // namespace

bool SaveFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return SaveFileAtomically(
        path, [&](int fd, QString*) { return WriteAll(fd, bytes); }, error);
}

bool SaveFileAtomically(const QString& path, const std::function<bool(int fd, QString* why)>& write,
                        QString* error)
{
    // The new contents go to a temporary file beside the target, which is written whole,
    // synced and closed, each step checked, before it is renamed over the target. On any
    // failure the temporary file is removed and the old file is left as it was.
    const QString target = SaveTarget(path);
    QByteArray temporaryName;
    const auto fail = [&](int code, bool created) {
        if (created)
            ::unlink(temporaryName.constData());
        if (error)
            *error = SystemReason(code);
        return false;
    };

    const int fd = CreateTemporaryBeside(target, temporaryName);
    if (fd < 0)
        return fail(errno, false);
    // A replaced file keeps its permissions; a new one gets the usual ones (0666 less the
    // umask, as open gave it).
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    QString why;
    errno = 0;
    if (!write(fd, &why)) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporaryName.constData());
        if (error)
            *error = why.isEmpty() ? SystemReason(code) : why;
        return false;
    }
    // A file system that cannot sync (EINVAL) still has the data written; any other
    // failure means the data may not be there.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int code = errno;
        ::close(fd);
        return fail(code, true);
    }
    if (::close(fd) != 0)
        return fail(errno, true);
    if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno, true);

    // The rename itself is made durable by syncing the folder; a folder that cannot be
    // synced leaves the save done.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace platform
