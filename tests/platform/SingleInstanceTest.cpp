// One instance per user: a later start hands its command line to the running one
// (in this process from a thread, and from a child process), malformed frames are
// dropped, a live holder keeps its lock and a crashed one's lock is taken over.
#include "platform/SingleInstance.h"

#include "platform/Paths.h"
#include "support/PumpEvents.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace platform;
using StartResult = CSingleInstance::StartResult;

namespace {

const char* const CHILD_FOLDER = "KIVRA_SINGLE_INSTANCE_FOLDER";
const char* const CHILD_MODE = "KIVRA_SINGLE_INSTANCE_MODE";
constexpr int CHILD_CRASHED = 7;

// A later start in this process: it blocks, so it runs on a thread of its own while
// the UI thread serves the primary. A primary that listens answers it long before the
// time-out, however busy the machine.
StartResult StartOnThread(const QString& folder, const QStringList& arguments, int timeoutMs = testsupport::kPatienceMs,
                          const std::function<void()>& whileWaiting = {})
{
    std::atomic<bool> done{false};
    StartResult result = StartResult::Primary;
    std::thread later([&] {
        CSingleInstance instance(folder);
        result = instance.Start(arguments, timeoutMs);
        done = true;
    });
    if (whileWaiting)
        whileWaiting();
    testsupport::PumpUntil([&] { return done.load(); }, timeoutMs + testsupport::kPatienceMs);
    later.join();
    return result;
}

// A primary that records what it is handed.
struct Primary {
    explicit Primary(const QString& folder) : instance(folder) {}
    bool Begin()
    {
        return instance.Start({QStringLiteral("first")}) == StartResult::Primary && instance.IsGuarded() &&
               instance.Listen([this](const HandedCommandLine& line) { received.push_back(line); });
    }
    CSingleInstance instance;
    std::vector<HandedCommandLine> received;
};

} // namespace

TEST(SingleInstance, LaterStartHandsOverItsCommandLine)
{
    QTemporaryDir dir;
    Primary primary(dir.path());
    ASSERT_TRUE(primary.Begin()) << primary.instance.ErrorString().toStdString();

    const QStringList arguments{QStringLiteral("/data/my"), QStringLiteral("run \u00e9.qln")};
    EXPECT_EQ(StartOnThread(dir.path(), arguments), StartResult::HandedOver);
    testsupport::PumpUntil([&] { return !primary.received.empty(); });
    ASSERT_EQ(primary.received.size(), 1u);
    EXPECT_EQ(primary.received[0].arguments, arguments);
    EXPECT_EQ(primary.received[0].workingDirectory, QDir::currentPath());

    // Every later start is served; an empty command line comes over as one.
    EXPECT_EQ(StartOnThread(dir.path(), {}), StartResult::HandedOver);
    testsupport::PumpUntil([&] { return primary.received.size() == 2; });
    ASSERT_EQ(primary.received.size(), 2u);
    EXPECT_TRUE(primary.received[1].arguments.isEmpty());
}

TEST(SingleInstance, LaterStartWaitsForThePrimaryToListenThenGivesUp)
{
    QTemporaryDir dir;
    CSingleInstance first(dir.path());
    ASSERT_EQ(first.Start({}), StartResult::Primary);

    // Not listening yet: the later start retries, and ends without taking the lock.
    CSingleInstance second(dir.path());
    EXPECT_EQ(second.Start({QStringLiteral("a.qln")}, 200), StartResult::NoAnswer);
    EXPECT_FALSE(second.IsGuarded());

    // A primary that begins listening while the later start retries gets the line.
    std::vector<HandedCommandLine> received;
    const auto result = StartOnThread(dir.path(), {QStringLiteral("b.qln")}, testsupport::kPatienceMs, [&] {
        testsupport::PumpUntil([] { return false; }, 300);
        ASSERT_TRUE(first.Listen([&](const HandedCommandLine& line) { received.push_back(line); }));
    });
    EXPECT_EQ(result, StartResult::HandedOver);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].arguments, QStringList{QStringLiteral("b.qln")});
}

TEST(SingleInstance, LiveHolderKeepsAnOldLockAndTheNextStartTakesAFreedOne)
{
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(QStringLiteral("kivra.lock"));
    {
        CSingleInstance first(dir.path());
        ASSERT_EQ(first.Start({}), StartResult::Primary);
        // However old the lock looks, its holder is alive and keeps it.
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
        lock.close();
        CSingleInstance second(dir.path());
        EXPECT_EQ(second.Start({}, 200), StartResult::NoAnswer);
        ASSERT_TRUE(first.Listen({}));
        EXPECT_TRUE(QFileInfo::exists(first.SocketPath()));
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("kivra.sock"))));
    CSingleInstance next(dir.path());
    EXPECT_EQ(next.Start({}, 200), StartResult::Primary);
}

TEST(SingleInstance, FolderOpenToOthersIsNotUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::MakeFolderOpenToOthers(dir.path()));
    CSingleInstance instance(dir.path());
    // The start must not go on unguarded: it is told so, with the folder that was refused.
    EXPECT_EQ(instance.Start({}), StartResult::Unguarded);
    EXPECT_FALSE(instance.IsGuarded());
    EXPECT_TRUE(instance.ErrorString().contains(dir.path()));
    EXPECT_FALSE(instance.Listen({}));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("kivra.lock"))));
}

// A runtime folder that is not the user's own (here open to others, as one made
// beforehand by another user would be) is passed over for the private folder in the
// settings folder, so the guard stays on; a second start there finds the first.
TEST(SingleInstance, AForeignRuntimeFolderGivesWayToTheSettingsFolder)
{
    QTemporaryDir runtime;
    const testsupport::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.path());
    const QString foreign = runtime.filePath(QStringLiteral("kivra"));
    ASSERT_TRUE(testsupport::MakeFolderOpenToOthers(foreign));
    {
        CSingleInstance first;
        ASSERT_EQ(first.Start({}), StartResult::Primary);
        EXPECT_TRUE(first.IsGuarded());
        EXPECT_EQ(QFileInfo(first.SocketPath()).absolutePath(), GetSettingsFolderPath() + QStringLiteral("/instance"));
        EXPECT_EQ(QFile::permissions(GetSettingsFolderPath() + QStringLiteral("/instance")) & 0x0077,
                  QFileDevice::Permissions());
        EXPECT_FALSE(QFileInfo::exists(foreign + QStringLiteral("/kivra.lock")));
        CSingleInstance second;
        EXPECT_EQ(second.Start({}, 200), StartResult::NoAnswer);
    }
    QDir(GetSettingsFolderPath() + QStringLiteral("/instance")).removeRecursively();
}

TEST(SingleInstance, RuntimeFolderIsTheUsersOwn)
{
    QTemporaryDir runtime;
    testsupport::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.path());
    const QString folder = GetRuntimeFolderPath();
    EXPECT_EQ(folder, runtime.filePath(QStringLiteral("kivra")));
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());

    // A link put in its place is not followed.
    QTemporaryDir other;
    qputenv("XDG_RUNTIME_DIR", other.path().toLocal8Bit());
    ASSERT_TRUE(QFile::link(runtime.path(), other.filePath(QStringLiteral("kivra"))));
    EXPECT_TRUE(GetRuntimeFolderPath().isEmpty());
}

TEST(SingleInstance, FramesRoundTripAndMalformedOnesAreRefused)
{
    const HandedCommandLine line{{QStringLiteral("a b"), QString(), QStringLiteral("\u00e9\u4e2d")},
                                 QStringLiteral("/home/u")};
    const QByteArray frame = CSingleInstance::EncodeFrame(line);
    HandedCommandLine decoded;
    ASSERT_TRUE(CSingleInstance::DecodeFrame(frame, decoded));
    EXPECT_EQ(decoded.arguments, line.arguments);
    EXPECT_EQ(decoded.workingDirectory, line.workingDirectory);

    const auto withLength = [](QByteArray payload, uint32_t length) {
        QByteArray f("KVR1");
        for (int i = 0; i < 4; ++i)
            f += char((length >> (8 * i)) & 0xFF);
        return f + payload;
    };
    const QByteArray refused[] = {
        QByteArray(),
        QByteArray("KVR1"),
        QByteArray("XVR1\x02\0\0\0a\0", 10),
        withLength(QByteArray("a\0", 2), 3),
        withLength(QByteArray("a\0b\0", 4), 2),
        withLength(QByteArray("ab", 2), 2),
        withLength(QByteArray(), 0),
        withLength(QByteArray("\xC3\0", 2), 2),
        withLength(QByteArray(CSingleInstance::MAX_FRAME_BYTES + 1, '\0'), CSingleInstance::MAX_FRAME_BYTES + 1),
    };
    for (const QByteArray& bad : refused) {
        HandedCommandLine kept = line;
        EXPECT_FALSE(CSingleInstance::DecodeFrame(bad, kept)) << bad.left(16).toHex().toStdString();
        EXPECT_EQ(kept.arguments, line.arguments);
    }
}

TEST(SingleInstance, MalformedOrOversizedFramesAreDropped)
{
    QTemporaryDir dir;
    Primary primary(dir.path());
    ASSERT_TRUE(primary.Begin());

    const QByteArray good = CSingleInstance::EncodeFrame({{QStringLiteral("x.qln")}, QStringLiteral("/")});
    QByteArray oversized("KVR1\x01\x00\x01\x00", 8); // 65537 bytes announced
    oversized += QByteArray(70000, 'a');
    const QByteArray sent[] = {
        QByteArray("GET / HTTP/1.0\r\n\r\n"),
        oversized,
        good + QByteArray("extra"),
        QByteArray("KVR1\x03\0\0\0\xFF\xFE\0", 11),
    };
    for (const QByteArray& bytes : sent) {
        QLocalSocket client;
        client.connectToServer(primary.instance.SocketPath());
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write(bytes);
        client.flush();
        testsupport::PumpUntil([&] { return client.state() == QLocalSocket::UnconnectedState; });
        EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState) << bytes.left(8).toHex().toStdString();
        EXPECT_TRUE(client.readAll().isEmpty());
    }
    EXPECT_TRUE(primary.received.empty());

    // The primary still serves a sound start afterwards.
    EXPECT_EQ(StartOnThread(dir.path(), {QStringLiteral("ok.qln")}), StartResult::HandedOver);
    ASSERT_EQ(primary.received.size(), 1u);
    EXPECT_EQ(primary.received[0].arguments, QStringList{QStringLiteral("ok.qln")});
}

// The body of the child processes below; skipped in an ordinary run.
TEST(SingleInstanceChild, Run)
{
    const QString folder = qEnvironmentVariable(CHILD_FOLDER);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the cross-process tests only";
    CSingleInstance instance(folder);
    if (qEnvironmentVariable(CHILD_MODE) == QStringLiteral("crash")) {
        // Take the lock and the socket, then end without releasing them.
        const bool primary = instance.Start({}) == StartResult::Primary && instance.Listen({});
        _exit(primary ? CHILD_CRASHED : 1);
    }
    // The child's own arguments, whether or not the test framework took its flags off.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    arguments.removeIf([](const QString& a) { return a.startsWith(QStringLiteral("--gtest")); });
    _exit(static_cast<int>(instance.Start(arguments, testsupport::kPatienceMs)));
}

namespace {

int RunChild(const QString& folder, const QString& mode, const QStringList& arguments, const QString& workingDirectory)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CHILD_FOLDER), folder);
    environment.insert(QString::fromLatin1(CHILD_MODE), mode);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingDirectory);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--gtest_filter=SingleInstanceChild.Run")} + arguments);
    if (!child.waitForStarted(testsupport::kPatienceMs))
        return -1;
    // The primary runs on this thread, so wait for the child with the event loop going.
    testsupport::PumpUntil([&] { return child.state() == QProcess::NotRunning; });
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

} // namespace

TEST(SingleInstance, SecondProcessHandsOverAndEnds)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    Primary primary(dir.path());
    ASSERT_TRUE(primary.Begin());

    const int code = RunChild(dir.path(), QStringLiteral("second"), {QStringLiteral("my run.qln")}, elsewhere.path());
    EXPECT_EQ(code, static_cast<int>(StartResult::HandedOver));
    ASSERT_EQ(primary.received.size(), 1u);
    EXPECT_EQ(primary.received[0].arguments, QStringList{QStringLiteral("my run.qln")});
    EXPECT_EQ(QFileInfo(primary.received[0].workingDirectory).canonicalFilePath(),
              QFileInfo(elsewhere.path()).canonicalFilePath());
}

TEST(SingleInstance, LockOfACrashedInstanceIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_EQ(RunChild(dir.path(), QStringLiteral("crash"), {}, dir.path()), CHILD_CRASHED);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("kivra.lock"))));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("kivra.sock"))));

    Primary primary(dir.path());
    ASSERT_TRUE(primary.Begin()) << primary.instance.ErrorString().toStdString();
    EXPECT_EQ(StartOnThread(dir.path(), {QStringLiteral("after.qln")}), StartResult::HandedOver);
    ASSERT_EQ(primary.received.size(), 1u);
}
