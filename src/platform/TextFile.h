// 8-bit text files as the program writes and reads them: one byte per character
// (Latin-1; a character above 255 is written as "?"), LF written as CR LF, and CR LF or
// LF read as a line end. A file is read whole into memory and written whole, through
// a temporary file beside the target, so a failed write leaves the old file as it was.
#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>

namespace platform {

class CTextFile {
public:
    enum class ReadResult { Ok, EndOfFile, LineTooLong };

    CTextFile() = default;

    // Reading ------------------------------------------------------------------
    // Loads the file for reading and takes path as its path; false (with a message in
    // *error) when it can't be read.
    bool OpenRead(const QString& path, QString* error = nullptr);
    // The same for a file of at most mostBytes bytes: a larger one is not read (neither is
    // one that grows past it while it is read), and tooLarge says so.
    bool OpenRead(const QString& path, qint64 mostBytes, bool& tooLarge, QString* error = nullptr);
    // Reads from bytes already in memory.
    void SetContents(const QByteArray& bytes);
    // Reads the next line without its line end. A line longer than maxChars characters
    // gives LineTooLong, and nothing of it is returned (the position moves past it).
    ReadResult ReadLine(QString& line, qsizetype maxChars = -1);
    // Convenience: false at the end of the file or on a line that is too long.
    bool ReadString(QString& line, qsizetype maxChars = -1);
    bool AtEnd() const { return m_position >= m_data.size(); }
    qsizetype Position() const { return m_position; }
    void Seek(qsizetype position) { m_position = position < 0 ? 0 : position; }

    // Writing ------------------------------------------------------------------
    // Appends text; each LF becomes CR LF.
    void Write(const QString& text);
    void WriteLine(const QString& text) { Write(text + QLatin1Char('\n')); }
    // The bytes written so far.
    const QByteArray& Bytes() const { return m_data; }
    // The written text as it reads back (CR LF as LF).
    QString Text() const;
    // Writes the bytes to path through a temporary file and a rename; false (with a
    // message in *error) when it fails, and the old file is then untouched.
    bool SaveTo(const QString& path, QString* error = nullptr) const;

    // The path the file was read from or is to be saved to; some forms record it.
    const QString& Path() const { return m_path; }
    void SetPath(const QString& path) { m_path = path; }

    // The 8-bit form of a text: Latin-1, other characters as "?".
    static QByteArray ToLatin1(const QString& text);

private:
    QByteArray m_data;
    qsizetype m_position = 0;
    QString m_path;
};

} // namespace platform
