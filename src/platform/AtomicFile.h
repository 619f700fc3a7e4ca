// Saving a file whole or not at all. The contents go to a temporary file beside the
// target ("NAME.xxxxxxxx.tmp", eight hex digits), which its writer holds locked (flock)
// from its creation until it has taken its place; only a complete, synced file takes the
// target's name. A temporary whose lock can be taken has lost its writer (the program was
// killed during a save): the next save of the same target removes it. A temporary that
// another running program holds is left alone. Where the file system offers no locks (a
// network folder mounted without them), a save goes ahead unlocked, and no temporary is
// removed, since a dead writer's cannot be told from a live one's there.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// What a save does when a file of its name is there already.
enum class ExistingFile {
    // The file is replaced (a symbolic link is followed: the link stays and its target
    // gets the new contents).
    Replace,
    // The file stays as it is: the contents take the first free name of "NAME.EXT",
    // "NAME (2).EXT", "NAME (3).EXT", ..., claimed by a rename that cannot replace a file
    // (or a hard link where the file system has no such rename), so that two saves at
    // once never take one name.
    KeepAndNumber,
};

// The contents writer of a save: writes them to the temporary file's descriptor (and
// leaves it open); true when all of them were written. On false, *why may hold the
// reason; else errno's is taken.
using ContentsWriter = std::function<bool(int fd, QString* why)>;

// Writes the contents to path through a locked temporary file beside it, written whole,
// synced and closed (each step checked) before it takes its place. false (with the reason
// in *error) on any failure; the old file is then untouched and no temporary file is left.
// *savedPath, when given, receives the full path of the file written.
bool SaveFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
bool SaveFileAtomically(const QString& path, const ContentsWriter& write, QString* error = nullptr);
bool SaveFileAtomically(const QString& path, const ContentsWriter& write, ExistingFile existing, QString* savedPath,
                        QString* error);

// The n-th name that a KeepAndNumber save of path tries (n from 2): " (n)" before the
// extension (the text from the file name's last "."), or at the end without one.
QString NumberedFileName(const QString& path, int n);

// Removes the temporary files of target whose writer is gone (their lock can be taken);
// the number removed. Each save calls it before it writes its own.
int RemoveStaleTemporaries(const QString& target);

// The call that takes a temporary file's lock, flock(2) unless replaced here, so that a
// test can stand for a file system where locks fail; nullptr puts flock back.
using LockCall = int (*)(int fd, int operation);
void SetLockCallForTesting(LockCall call);

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG, so that the save
// reports it as any failed save, instead of raising SIGXFSZ, which ends the whole program
// with every other document's unsaved work. Called at start-up.
void IgnoreFileSizeSignal();

} // namespace platform
