// Latin-1 text with CR LF line ends, read and written whole.
#include "platform/TextFile.h"

#include <QFile>

#include <algorithm>

namespace platform {

bool CTextFile::OpenRead(const QString& path, QString* error)
{
    bool tooLarge = false;
    // A limit of -1 means no size limit, so tooLarge stays false.
    return OpenRead(path, -1, tooLarge, error);
}

bool CTextFile::OpenRead(const QString& path, qint64 mostBytes, bool& tooLarge, QString* error)
{
    tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The size is checked before anything is read, so a file that is too large is refused without
    // being loaded.
    if (mostBytes >= 0 && file.size() > mostBytes) {
        tooLarge = true;
        return false;
    }
    // Reading one byte past the limit catches a file that grew after the size check: with
    // mostBytes 100, a 101st byte makes data 101 bytes long and the read fails.
    QByteArray data = mostBytes >= 0 ? file.read(mostBytes + 1) : file.readAll();
    if (mostBytes >= 0 && data.size() > mostBytes) {
        tooLarge = true;
        return false;
    }
    // The contents and position change only on success, so a failed read leaves the earlier
    // contents as they were.
    m_data = std::move(data);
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
    // stop leaves out one CR just before the LF or the end, so "ab\r\n" reads as "ab", while next
    // still points past the LF.
    qsizetype stop = end;
    // Read through the constant bytes: bytes shared with their giver are never copied.
    if (stop > m_position && m_data.at(stop - 1) == '\r')
        --stop;
    const qsizetype length = stop - m_position;
    // A line that is too long is skipped whole, so the next call starts on the line after it.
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
    // Works on a copy, so Bytes() keeps the CR LF form that SaveTo writes.
    QByteArray copy = m_data;
    copy.replace("\r\n", "\n");
    return QString::fromLatin1(copy);
}

bool CTextFile::SaveTo(const QString& path, QString* error) const
{
    return SaveFileAtomically(path, m_data, error);
}

} // namespace platform
