// Window data: the target-current request against the fake picoammeter, replies reaching
// the window that asked, and endpoints that hold against bad or hung peers.
#include "platform/UiBridge.h"
#include "platform/WindowData.h"
#include "support/FakePicoammeter.h"
#include "support/OtherUser.h"
#include "support/PumpEvents.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
using testsupport::FakePicoammeter;
using testsupport::PumpUntil;

namespace {

// The time-outs of an exchange with a peer that answers: only a hang comes near them,
// so that a machine busy with other programs does not fail a test.
const WindowDataTimeouts SOUND_PEER{testsupport::kPatienceMs, testsupport::kPatienceMs};
// Those where a peer that hangs or stalls is given up, which the test waits out.
const WindowDataTimeouts HUNG_PEER{300, 300};
// How long a request looks for a reply that should not come.
constexpr int LOOK_MS = 500;

class WindowDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetWindowDataTimeouts();
        SetWindowDataTimeouts(SOUND_PEER);
    }
    void TearDown() override { SetWindowDataTimeouts(m_saved); }

private:
    WindowDataTimeouts m_saved;
};

// A window of the program that awaits a reading, as the main frame does: it takes only
// the reply of the peer and request it waits for.
class AwaitingWindow {
public:
    AwaitingWindow()
        : m_endpoint([this](const CopyDataMessage& message) { return OnCopyData(message); })
    {
        EXPECT_TRUE(m_endpoint.Register());
    }

    LRESULT OnCopyData(const CopyDataMessage& message)
    {
        ++m_messages;
        if (m_pending && message.Answers(m_peer, m_requestId) && message.data.size() >= 8) {
            double value = 0;
            std::memcpy(&value, message.data.constData(), sizeof(value));
            m_value = value;
            m_pending = false;
        }
        return 1;
    }

    // The request as the acquisition worker makes it: find the peer, await the reply
    // before sending (so an early reply is not lost), send, then poll every 20 ms until
    // the reply came or lookMs passed.
    std::optional<double> Request(int lookMs, bool asMainWindow = false)
    {
        m_value.reset();
        const bool ended = testsupport::RunOnWorkerPumping([&] {
            const WindowHandle peer = FindWindowByTitle(FakePicoammeter::Title());
            if (peer.isEmpty())
                return;
            const uint64_t id = NewCopyDataRequestId();
            RunOnUiThread([&] {
                m_peer = peer;
                m_requestId = id;
                m_pending = true;
            });
            CopyDataRequest request;
            request.dwData = 1;
            request.data = Utf16WithTerminator(QStringLiteral("TEST"));
            request.requestId = id;
            const WindowHandle self = asMainWindow ? MainWindowDataHandle() : m_endpoint.Handle();
            if (SendCopyData(peer, self, request) != 0) {
                QElapsedTimer looked;
                looked.start();
                while (m_pending && looked.elapsed() < lookMs) {
                    QThread::msleep(20);
                    if (asMainWindow)
                        PollMainWindowCopyData();
                    else
                        m_endpoint.PollCopyData();
                }
            }
            RunOnUiThread([&] { m_pending = false; });
        });
        EXPECT_TRUE(ended) << "the request did not end in time";
        return m_value;
    }

    CWindowDataEndpoint& Endpoint() { return m_endpoint; }
    int Messages() const { return m_messages; }

private:
    CWindowDataEndpoint m_endpoint;
    WindowHandle m_peer;
    uint64_t m_requestId = 0;
    std::atomic<bool> m_pending{false};
    std::optional<double> m_value;
    int m_messages = 0;
};

// The four little-endian bytes of a frame's length, as they go first on the wire.
QByteArray LengthPrefix(uint32_t length)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(length, bytes.data());
    return bytes;
}

struct PeerCase {
    const char* name;
    std::function<void(FakePicoammeter&)> configure; // null: no picoammeter running
    std::optional<double> expected;
};

} // namespace

TEST_F(WindowDataTest, TargetCurrentRequestAgainstTheFakePicoammeter)
{
    const PeerCase cases[] = {
        {"answers", [](FakePicoammeter& p) { p.Answer(2.5e-9); }, 2.5e-9},
        {"no peer", nullptr, std::nullopt},
        {"refuses", [](FakePicoammeter& p) { p.Refuse(); }, std::nullopt},
        {"hangs", [](FakePicoammeter& p) { p.Hang(); }, std::nullopt},
        {"accepts, never replies", [](FakePicoammeter& p) { p.AcceptWithoutReply(); }, std::nullopt},
        {"replies too short", [](FakePicoammeter& p) { p.AnswerBytes(QByteArray(4, '\1')); }, std::nullopt},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FakePicoammeter> peer;
        ASSERT_TRUE(testsupport::StartPicoammeter(peer, c.configure));
        AwaitingWindow window;
        SetWindowDataTimeouts(c.expected ? SOUND_PEER : HUNG_PEER);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(window.Request(c.expected ? testsupport::kPatienceMs : LOOK_MS), c.expected);
        // A hung peer does not hold the requester for its 30 s, only for the short time-outs
        // (bounded loosely: many times those).
        if (!c.expected) {
            EXPECT_LT(elapsed.elapsed(), 20000);
        }
        if (peer) {
            const auto received = peer->Received();
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].dwData, 1u);
            EXPECT_EQ(received[0].data, QByteArray("T\0E\0S\0T\0\0\0", 10));
            EXPECT_EQ(received[0].sender, window.Endpoint().Handle());
        }
    }
}

TEST_F(WindowDataTest, ReplyGoesToTheWindowThatAsked)
{
    FakePicoammeter peer;
    peer.Answer(1.25e-6);
    AwaitingWindow first, second;
    SetMainWindowDataEndpoint(&second.Endpoint());
    EXPECT_EQ(second.Request(testsupport::kPatienceMs, true), 1.25e-6);
    EXPECT_EQ(second.Messages(), 1);
    EXPECT_EQ(first.Messages(), 0);
    peer.Answer(3e-9);
    EXPECT_EQ(first.Request(testsupport::kPatienceMs), 3e-9);
    EXPECT_EQ(first.Messages(), 1);
    EXPECT_EQ(second.Messages(), 1);
    EXPECT_TRUE(PumpUntil([&] { return peer.ReplyResults().size() == 2; }));
    EXPECT_EQ(peer.ReplyResults(), (std::vector<LRESULT>{1, 1}));
    SetMainWindowDataEndpoint(nullptr);
    EXPECT_TRUE(MainWindowDataHandle().isEmpty());
}

TEST_F(WindowDataTest, OnlyTheAwaitedPeerAndRequestAreTaken)
{
    // A message that names the request but comes from another window, or comes from the
    // peer but answers another request, is not the reply.
    const WindowHandle peer = QStringLiteral("0123456789abcdef0123456789abcdef");
    CopyDataMessage reply;
    reply.sender = peer;
    reply.inReplyTo = 77;
    EXPECT_TRUE(reply.Answers(peer, 77));
    EXPECT_FALSE(reply.Answers(peer, 78));
    EXPECT_FALSE(reply.Answers(QStringLiteral("fedcba9876543210fedcba9876543210"), 77));
    EXPECT_FALSE(reply.Answers(WindowHandle(), 77));
    reply.inReplyTo = 0;
    EXPECT_FALSE(reply.Answers(peer, 0));
}

TEST_F(WindowDataTest, TitlesRegisterOnceUnderAHashedName)
{
    const QString title = QStringLiteral("Some/../Window Title");
    EXPECT_TRUE(FindWindowByTitle(title).isEmpty());
    auto first = std::make_unique<CWindowDataEndpoint>([](const CopyDataMessage&) { return 7; });
    ASSERT_TRUE(first->Register(title));
    const WindowHandle handle = FindWindowByTitle(title);
    EXPECT_EQ(handle, first->Handle());
    EXPECT_EQ(handle.size(), 32);
    const QString path = WindowDataEndpointPath(handle);
    EXPECT_TRUE(path.startsWith(WindowDataFolder() + QLatin1Char('/')));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(WindowDataFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u); // the socket itself is the user's only

    CWindowDataEndpoint second([](const CopyDataMessage&) { return 8; });
    EXPECT_FALSE(second.Register(title)); // a live window holds the title
    first.reset();
    EXPECT_TRUE(FindWindowByTitle(title).isEmpty());
    ASSERT_TRUE(second.Register(title));
    EXPECT_EQ(SendCopyData(FindWindowByTitle(title), WindowHandle(), {}), 8);

    EXPECT_TRUE(WindowDataEndpointPath(QStringLiteral("../../etc/passwd")).isEmpty());
    EXPECT_EQ(SendCopyData(QStringLiteral("../../etc/passwd"), WindowHandle(), {}), 0);
}

TEST_F(WindowDataTest, ANotPrivateFolderIsRefused)
{
    const QByteArray folder = QFile::encodeName(WindowDataFolder());
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    CWindowDataEndpoint endpoint([](const CopyDataMessage&) { return 1; });
    EXPECT_FALSE(endpoint.Register(QStringLiteral("Open window")));
    EXPECT_TRUE(WindowDataFolder().isEmpty());
    EXPECT_TRUE(FindWindowByTitle(QStringLiteral("Open window")).isEmpty());
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    EXPECT_TRUE(endpoint.Register(QStringLiteral("Open window")));
}

TEST_F(WindowDataTest, AReceiverOnTheSendingThreadIsCalledDirectly)
{
    std::vector<CopyDataMessage> received;
    CWindowDataEndpoint endpoint([&](const CopyDataMessage& message) {
        received.push_back(message);
        return message.dwData == 5 ? 0 : 42;
    });
    ASSERT_TRUE(endpoint.Register(QStringLiteral("Same thread")));
    CopyDataRequest request;
    request.dwData = 9;
    request.data = QByteArray("abc");
    uint64_t id = 0;
    EXPECT_EQ(SendCopyData(endpoint.Handle(), WindowHandle(), request, &id), 42);
    request.dwData = 5;
    EXPECT_EQ(SendCopyData(endpoint.Handle(), WindowHandle(), request), 0); // refused
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].data, QByteArray("abc"));
    EXPECT_EQ(received[0].requestId, id);
    EXPECT_NE(id, 0u);
}

TEST_F(WindowDataTest, PollDeliversAWaitingMessageWithoutTheEventLoop)
{
    std::atomic<int> delivered{0};
    CWindowDataEndpoint endpoint([&](const CopyDataMessage& message) {
        ++delivered;
        return static_cast<LRESULT>(message.data.size());
    });
    ASSERT_TRUE(endpoint.Register());
    EXPECT_FALSE(endpoint.PollCopyData());
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] {
        CopyDataRequest request;
        request.data = QByteArray(1000, 'x');
        result = SendCopyData(endpoint.Handle(), WindowHandle(), request);
    });
    // The UI thread runs no event loop here, only the polls.
    QElapsedTimer elapsed;
    elapsed.start();
    bool polled = false;
    while (!polled && elapsed.elapsed() < testsupport::kPatienceMs) {
        polled = endpoint.PollCopyData();
        QThread::msleep(2);
    }
    sender.join();
    EXPECT_TRUE(polled);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(result, 1000);
}

// A poll that takes a waiting sender in the same pass of the event loop in which that
// sender's arrival is also reported must leave the report with nothing to do: the UI
// thread may not block waiting for a further sender.
TEST_F(WindowDataTest, APollThatTookTheSenderLeavesTheEventLoopFree)
{
    CWindowDataEndpoint endpoint([](const CopyDataMessage&) { return LRESULT(1); });
    ASSERT_TRUE(endpoint.Register());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(WindowDataEndpointPath(endpoint.Handle()));
    ASSERT_LT(path.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, path.constData(), path.size());
    auto connectOnce = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    // A sender waits at the endpoint; the poll is queued ahead of the event loop's pass.
    const int waiting = connectOnce();
    ASSERT_GE(waiting, 0);
    QMetaObject::invokeMethod(&endpoint, [&] { endpoint.PollCopyData(); }, Qt::QueuedConnection);
    // Should the UI thread block in the endpoint, a late sender releases it after 30 s,
    // which no pass of the loop below comes near.
    std::atomic<bool> pumped{false};
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        QElapsedTimer wait;
        wait.start();
        while (!pumped && wait.elapsed() < 30000)
            QThread::msleep(10);
        if (!pumped) {
            released = true;
            const int late = connectOnce();
            if (late >= 0)
                ::close(late);
        }
    });
    PumpUntil([] { return false; }, 200);
    pumped = true;
    releaser.join();
    EXPECT_FALSE(released);
    ::close(waiting);

    // And the endpoint goes on serving.
    std::atomic<LRESULT> result{-1};
    EXPECT_TRUE(testsupport::RunOnWorkerPumping([&] {
        CopyDataRequest request;
        request.data = QByteArray("x");
        result = SendCopyData(endpoint.Handle(), WindowHandle(), request);
    }));
    EXPECT_EQ(result, 1);
}

TEST_F(WindowDataTest, BadOrStalledSendersAreDroppedAndTheWindowKeepsServing)
{
    // The stalled sender is dropped by the exchange time-out, which also bounds the sound
    // request beside it: 2 s, which that request never comes near.
    SetWindowDataTimeouts({testsupport::kPatienceMs, 2000});
    FakePicoammeter peer;
    peer.Answer(1e-9);
    const QString path = WindowDataEndpointPath(peer.Handle());
    const struct {
        const char* name;
        QByteArray bytes;
    } senders[] = {
        {"oversized frame", LengthPrefix(10 * 1024 * 1024)},
        {"garbage frame", LengthPrefix(8) + QByteArray("garbage!")},
        {"stalls mid-frame", LengthPrefix(60) + QByteArray("KWD1")},
    };
    for (const auto& s : senders) {
        SCOPED_TRACE(s.name);
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(s.bytes);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        // While this sender holds its connection, the window still answers others.
        AwaitingWindow window;
        EXPECT_EQ(window.Request(testsupport::kPatienceMs), 1e-9);
        // The bad sender is cut off (at the latest by the exchange time-out) without a result.
        EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(testsupport::kPatienceMs));
        EXPECT_EQ(socket.bytesAvailable(), 0);
    }
    EXPECT_EQ(peer.Received().size(), 3u);
}

TEST_F(WindowDataTest, APeerOfAnotherUserIsNotServed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to act as another user";
    FakePicoammeter peer;
    peer.Answer(1e-9);
    const QByteArray runtime = QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const QByteArray folder = QFile::encodeName(WindowDataFolder());
    const QByteArray path = QFile::encodeName(WindowDataEndpointPath(peer.Handle()));
    ASSERT_TRUE(folder.startsWith(runtime + '/'));
    // Open the way past the folder and socket permissions, so only the user check is left.
    ASSERT_EQ(::chmod(runtime.constData(), 0711), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0711), 0);
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    // A whole, well-formed "TEST" request: length, magic, type, ids, dwData, no sender, data.
    QByteArray payload("KWD1", 4);
    payload += QByteArray(1, '\1') + QByteArray(8, '\7') + QByteArray(8, '\0');
    payload += QByteArray("\1\0\0\0\0\0\0\0", 8) + QByteArray(1, '\0') + QByteArray("\12\0\0\0", 4);
    payload += Utf16WithTerminator(QStringLiteral("TEST"));
    const QByteArray frame = LengthPrefix(static_cast<uint32_t>(payload.size())) + payload;

    const pid_t child = testsupport::StartAsOtherUser([&] { return testsupport::SendExpectingCutOff(path, frame); });
    ASSERT_GT(child, 0);
    const int status = testsupport::WaitForExitStatus(child);
    ::chmod(path.constData(), 0700);
    ::chmod(folder.constData(), 0700);
    ::chmod(runtime.constData(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(peer.Received().empty());
    // The same request from this user is served.
    AwaitingWindow window;
    EXPECT_EQ(window.Request(testsupport::kPatienceMs), 1e-9);
}

// The tests' peers of another user wait on nothing without a limit: a server that
// neither answers nor cuts the connection off, and a child that never ends, are given
// up in time (the child killed and reaped), so such a test fails instead of hanging.
TEST(OtherUserPeer, WaitsEndInTime)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("silent")));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0); // connections wait in the backlog, never accepted
    EXPECT_EQ(testsupport::SendExpectingCutOff(path, QByteArray("request"), 200), 5);
    ::close(listener);

    const pid_t stuck = ::fork();
    if (stuck == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(stuck, 0);
    EXPECT_EQ(testsupport::WaitForExitStatus(stuck, 200), -1);
    EXPECT_NE(::kill(stuck, 0), 0); // killed and reaped

    const pid_t alarmed = testsupport::StartAsOtherUser([] { ::pause(); return 0; }, 1);
    ASSERT_GT(alarmed, 0);
    // Ended by its own limit (or at once, with 2, where the user cannot be changed).
    EXPECT_NE(testsupport::WaitForExitStatus(alarmed, 10000), 0);
}

TEST(WindowDataText, Utf16WithTerminator)
{
    EXPECT_EQ(Utf16WithTerminator(QStringLiteral("TEST")), QByteArray("T\0E\0S\0T\0\0\0", 10));
    EXPECT_EQ(Utf16WithTerminator(QString()), QByteArray(2, '\0'));
}
