// Whole-file bytes for tests that check what a file holds byte for byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Replaces the file's content; false when it cannot be written.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

} // namespace testsupport
