// Whole-or-nothing saves: a save that must not replace a file takes the first free
// numbered name, and temporary files left by a writer that died go with the next save of
// their target while one held by a running writer stays.
#include "platform/AtomicFile.h"
#include "platform/CompoundFile.h"

#include "support/ChildProgram.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

bool WriteBytes(int fd, const QByteArray& bytes)
{
    return ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
}

bool SaveKeeping(const QString& path, const QByteArray& bytes, QString* saved, QString* error = nullptr)
{
    return SaveFileAtomically(
        path, [&](int fd, QString*) { return WriteBytes(fd, bytes); }, ExistingFile::KeepAndNumber, saved, error);
}

// The temporary files beside a target ("NAME.xxxxxxxx.tmp").
QStringList Temporaries(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Every name already there stays as it was, whatever it is (a file, a folder, a link to
// nothing), and the new contents take the first free one.
TEST(AtomicFile, ASaveThatKeepsFilesTakesTheFirstFreeNumberedName)
{
    const struct {
        const char* path;
        std::vector<const char*> files;
        const char* danglingLink; // a symbolic link to nothing, or null
        const char* folder;       // a folder, or null
        const char* expected;
    } cases[] = {
        {"run - 001.qln", {}, nullptr, nullptr, "run - 001.qln"},
        {"run - 001.qln", {"run - 001.qln"}, nullptr, nullptr, "run - 001 (2).qln"},
        {"run.qln", {"run.qln", "run (2).qln", "run (4).qln"}, nullptr, nullptr, "run (3).qln"},
        {"a.b.qln", {"a.b.qln"}, nullptr, nullptr, "a.b (2).qln"},
        {"plain", {"plain"}, nullptr, nullptr, "plain (2)"},
        {".qln", {".qln"}, nullptr, nullptr, " (2).qln"},
        {"run.qln", {}, "run.qln", nullptr, "run (2).qln"},
        {"run.qln", {"run (2).qln"}, nullptr, "run.qln", "run (3).qln"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        for (const char* name : c.files)
            ASSERT_TRUE(WriteFileBytes(dir.filePath(QLatin1String(name)), QByteArray("old ") + name));
        if (c.danglingLink) {
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QLatin1String(c.danglingLink))));
        }
        if (c.folder) {
            ASSERT_TRUE(QDir().mkdir(dir.filePath(QLatin1String(c.folder))));
        }
        QString saved;
        QString error;
        ASSERT_TRUE(SaveKeeping(dir.filePath(QLatin1String(c.path)), "new", &saved, &error)) << c.path << error.toStdString();
        EXPECT_EQ(saved, QFileInfo(dir.filePath(QLatin1String(c.expected))).absoluteFilePath()) << c.path;
        EXPECT_EQ(ReadFileBytes(saved), QByteArray("new")) << c.path;
        for (const char* name : c.files)
            EXPECT_EQ(ReadFileBytes(dir.filePath(QLatin1String(name))), QByteArray("old ") + name) << c.path;
        if (c.danglingLink) {
            EXPECT_TRUE(QFileInfo(dir.filePath(QLatin1String(c.danglingLink))).isSymLink()) << c.path;
        }
        if (c.folder) {
            EXPECT_TRUE(QFileInfo(dir.filePath(QLatin1String(c.folder))).isDir()) << c.path;
        }
        EXPECT_TRUE(Temporaries(dir.path(), QLatin1String(c.path)).isEmpty()) << c.path;
    }
}

// A failed save that keeps files leaves nothing of itself behind.
TEST(AtomicFile, AFailedSaveThatKeepsFilesLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.qln"));
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    QString saved = QStringLiteral("untouched");
    QString error;
    EXPECT_FALSE(SaveFileAtomically(
        path, [](int, QString* why) { *why = QStringLiteral("no contents"); return false; }, ExistingFile::KeepAndNumber,
        &saved, &error));
    EXPECT_EQ(error, QStringLiteral("no contents"));
    EXPECT_EQ(saved, QStringLiteral("untouched"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("run.qln")});
    EXPECT_EQ(ReadFileBytes(path), QByteArray("old"));
}

// Temporaries of a target that nobody holds (left by a writer killed during a save) go
// with the next save of that target, a document's as well as a text's; files that only
// look alike, and other targets' temporaries, stay.
TEST(AtomicFile, TheNextSaveRemovesTheTemporariesNobodyHolds)
{
    const QStringList stale = {QStringLiteral("doc.qln.0123abcd.tmp"), QStringLiteral("doc.qln.ffffffff.tmp")};
    const QStringList kept = {
        QStringLiteral("doc.qln.tmp"),          QStringLiteral("doc.qln.0123abc.tmp"),  QStringLiteral("doc.qln.0123abcg.tmp"),
        QStringLiteral("doc.qln.0123abcd.tmp.keep"),
        QStringLiteral("doc.qln.0123abcde.tmp"), QStringLiteral("other.qln.0123abcd.tmp"),
        QStringLiteral("xdoc.qln.0123abcd.tmp")};
    const std::function<bool(const QString&)> savers[] = {
        [](const QString& path) { return SaveFileAtomically(path, QByteArray("text")); },
        [](const QString& path) {
            CompoundStorage root;
            root.SetStream(QStringLiteral("Contents"), QByteArray("document"));
            return CCompoundFile::Write(path, root);
        },
    };
    for (const auto& save : savers) {
        QTemporaryDir dir;
        for (const QString& name : stale + kept)
            ASSERT_TRUE(WriteFileBytes(dir.filePath(name), QByteArray(30000, 'p')));
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("doc.qln.00000000.tmp"))));
        ASSERT_TRUE(save(dir.filePath(QStringLiteral("doc.qln"))));
        QStringList expected = kept + QStringList{QStringLiteral("doc.qln")};
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("doc.qln.00000000.tmp"))).isDir()) << "a folder is no temporary";
    }
}

// The child of the test below: a save whose writer stops half-way, as one killed during
// its write, after it has told the parent so by a file "ready" beside the target.
TEST(AtomicFile, DISABLED_HoldATemporaryChild)
{
    const char* target = std::getenv("KIVRA_TEST_SAVE_TARGET");
    ASSERT_NE(target, nullptr);
    const QString path = QString::fromLocal8Bit(target);
    SaveFileAtomically(path, [&](int fd, QString*) {
        WriteBytes(fd, QByteArray(1000, 'h'));
        WriteFileBytes(QFileInfo(path).dir().filePath(QStringLiteral("ready")), "1");
        // Held until the parent kills it; a parent that never does is not waited for long.
        QThread::sleep(120);
        return false;
    });
}

// A temporary that another running program is writing stays through this program's
// saves of the same target; once that program is killed, the next save removes it.
TEST(AtomicFile, ATemporaryHeldByAnotherProgramStaysUntilItsWriterIsGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.qln"));
    testsupport::ChildProgram child;
    ASSERT_TRUE(child.Start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_filter=AtomicFile.DISABLED_HoldATemporaryChild")},
                            {{QStringLiteral("KIVRA_TEST_SAVE_TARGET"), path}}));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(dir.filePath(QStringLiteral("ready"))) && child.IsRunning() && waited.elapsed() < 120000)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ready"))));
    const QStringList held = Temporaries(dir.path(), QStringLiteral("doc.qln"));
    ASSERT_EQ(held.size(), 1);

    ASSERT_TRUE(SaveFileAtomically(path, QByteArray("first")));
    EXPECT_EQ(Temporaries(dir.path(), QStringLiteral("doc.qln")), held) << "the running writer's temporary stays";
    EXPECT_EQ(ReadFileBytes(dir.filePath(held.front())), QByteArray(1000, 'h'));

    child.Kill();
    ASSERT_TRUE(SaveFileAtomically(path, QByteArray("second")));
    EXPECT_TRUE(Temporaries(dir.path(), QStringLiteral("doc.qln")).isEmpty());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("second"));
}

namespace {

// Makes every lock a save takes fail with an error number, as on a file system that offers
// no locks, until it goes.
class FailingLocks {
public:
    explicit FailingLocks(int code)
    {
        s_code = code;
        SetLockCallForTesting([](int, int) {
            errno = s_code;
            return -1;
        });
    }
    ~FailingLocks() { SetLockCallForTesting(nullptr); }
    FailingLocks(const FailingLocks&) = delete;
    FailingLocks& operator=(const FailingLocks&) = delete;

private:
    static inline int s_code = 0;
};

// Another program's temporary of "doc.qln", which may be a live writer's.
const QString kOtherTemporary = QStringLiteral("doc.qln.0123abcd.tmp");

} // namespace

// Where the file system offers no locks, every kind of save goes through unlocked and
// leaves no temporary of its own; the sweep, which cannot tell whether another program's
// temporary has a writer, leaves it.
TEST(AtomicFile, WhereLocksAreNotOfferedSavesGoThroughAndTheSweepRemovesNothing)
{
    const std::function<bool(const QString&, QString*)> savers[] = {
        [](const QString& path, QString* error) { return SaveFileAtomically(path, QByteArray("text"), error); },
        [](const QString& path, QString* error) {
            QString saved;
            return SaveKeeping(path, "kept", &saved, error) && saved == NumberedFileName(path, 2);
        },
        [](const QString& path, QString*) {
            CompoundStorage root;
            root.SetStream(QStringLiteral("Contents"), QByteArray("document"));
            return CCompoundFile::Write(path, root);
        },
    };
    for (const int code : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(code);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.qln"));
        ASSERT_TRUE(WriteFileBytes(path, "old"));
        ASSERT_TRUE(WriteFileBytes(dir.filePath(kOtherTemporary), "other"));
        const FailingLocks locks(code);
        for (const auto& save : savers) {
            QString error;
            EXPECT_TRUE(save(path, &error)) << error.toStdString();
            EXPECT_EQ(Temporaries(dir.path(), QStringLiteral("doc.qln")), QStringList{kOtherTemporary});
        }
        EXPECT_EQ(ReadFileBytes(dir.filePath(kOtherTemporary)), QByteArray("other"));
        EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("doc (2).qln"))), QByteArray("kept"));
        EXPECT_EQ(RemoveStaleTemporaries(path), 0);
    }
}

// A save that fails, at its lock or later, leaves no temporary of its own, the old file as
// it was, and the reason of its failure.
TEST(AtomicFile, AFailedSaveLeavesNoTemporaryOfItsOwnWhateverTheLockSaid)
{
    const struct {
        const char* name;
        int lockCode;
        bool writes; // the contents writer succeeds
        QString reason;
    } cases[] = {
        {"every new file held by another program", EWOULDBLOCK, true, qt_error_string(EWOULDBLOCK)},
        {"a lock that fails otherwise", EIO, true, qt_error_string(EIO)},
        {"no locks, and the contents cannot be written", ENOLCK, false, QStringLiteral("no contents")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.qln"));
        ASSERT_TRUE(WriteFileBytes(path, "old"));
        ASSERT_TRUE(WriteFileBytes(dir.filePath(kOtherTemporary), "other"));
        const FailingLocks locks(c.lockCode);
        QString error;
        EXPECT_FALSE(SaveFileAtomically(
            path,
            [&](int fd, QString* why) {
                if (c.writes)
                    return WriteBytes(fd, "new");
                *why = QStringLiteral("no contents");
                return false;
            },
            &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(ReadFileBytes(path), QByteArray("old"));
        EXPECT_EQ(Temporaries(dir.path(), QStringLiteral("doc.qln")), QStringList{kOtherTemporary});
    }
}
