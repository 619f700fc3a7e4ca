// Whole-file bytes for tests that check what a file holds byte for byte.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces the file's content; false when it cannot be written.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

// Which file a path names and when it was last written: a file replaced through a
// temporary file and a rename, or written over in place, gets another stamp.
struct FileStamp {
    uint64_t inode = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path; a zero stamp when there is none.
FileStamp StampOf(const QString& path);

} // namespace testsupport
