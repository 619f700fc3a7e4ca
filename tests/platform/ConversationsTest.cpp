// Conversations: the transactions both ways between a service on the test's UI thread and
// a peer program on its own thread, the size caps, time-outs, malformed and foreign
// peers, and the registration of a service.
#include "platform/Conversations.h"
#include "platform/ConversationWire.h"
#include "support/ConversationPeer.h"
#include "support/OtherUser.h"
#include "support/PumpEvents.h"
#include "support/RawFrames.h"
#include "support/TickGaps.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <csignal>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
using testsupport::ConversationPeer;
using testsupport::PumpUntil;
using namespace testsupport::rawframes;

namespace {

const QString SERVICE = QStringLiteral("Quillon Test");
// How long a transaction that is answered may wait for its answer: only a hang comes
// near it, so that a machine busy with other programs does not fail a test.
constexpr int ANSWER_MS = testsupport::kPatienceMs;

class ConversationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetConversationTimeouts();
        // Connects wait as answered transactions do; a frame begun must be whole within
        // 2 s, which a stalled peer's test waits out and a sound peer never comes near.
        SetConversationTimeouts({ANSWER_MS, 2000});
    }
    void TearDown() override { SetConversationTimeouts(m_saved); }

    // A service on the UI thread that records what it is given and answers through
    // answer (the peer's default answers when none).
    struct Service {
        explicit Service(std::function<DdeAnswer(const DdeTransaction&)> answer = {})
            : instance([this, answer](const DdeTransaction& t) {
                  received.push_back(t);
                  return answer ? answer(t) : ConversationPeer::DefaultAnswer(t);
              })
        {
            EXPECT_TRUE(instance.RegisterService(SERVICE));
        }
        std::vector<DdeTransaction> Of(uint32_t type) const
        {
            std::vector<DdeTransaction> out;
            for (const DdeTransaction& t : received) {
                if (t.type == type)
                    out.push_back(t);
            }
            return out;
        }
        std::vector<DdeTransaction> received;
        CDdeInstance instance;
    };

private:
    ConversationTimeouts m_saved;
};

// Another program serving "Peer", whose server holds an execute of "hold" until it is let
// go.
struct HoldingPeer {
    HoldingPeer() { EXPECT_TRUE(peer.Run([](CDdeInstance& instance) { EXPECT_TRUE(instance.RegisterService(QStringLiteral("Peer"))); })); }
    std::atomic<bool> release{false};
    std::atomic<bool> holding{false}; // the peer holds its answer to "hold"
    ConversationPeer peer{[this](const DdeTransaction& t) {
        if (t.type == XTYP_EXECUTE && t.data == "hold") {
            holding = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            holding = false;
        }
        return ConversationPeer::DefaultAnswer(t);
    }};
};

QByteArray ConnectFrame(const QString& topic) { return testsupport::rawframes::ConnectFrame(SERVICE, topic); }

// An execute wanting its answer.
QByteArray ExecuteFrame(const QByteArray& data) { return TransactionFrame(2, QString(), data, true, 0); }

} // namespace

TEST_F(ConversationsTest, EveryTransactionBothWays)
{
    Service service([](const DdeTransaction& t) {
        DdeAnswer answer = ConversationPeer::DefaultAnswer(t);
        if (t.type == XTYP_CONNECT)
            answer.result = t.topic == QStringLiteral("Topic") ? 1 : 0;
        if (t.type == XTYP_EXECUTE && t.data == "busy")
            answer.result = DDE_FBUSY;
        if (t.type == XTYP_REQUEST && t.item == QStringLiteral("Known")) {
            answer.data = QByteArray("value", 5);
            answer.format = CF_TEXT;
        }
        if (t.type == XTYP_ADVREQ) {
            answer.data = t.item.toUtf8() + "-data";
            answer.dataItem = QStringLiteral("Payload");
            answer.format = CF_TEXT;
        }
        return answer;
    });
    ConversationPeer peer;
    HCONV conversation = 0;
    std::vector<std::pair<bool, DdeError>> outcomes;
    QByteArray requested;
    auto note = [&](CDdeInstance& instance, bool ok) { outcomes.emplace_back(ok, instance.GetLastError()); };
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) {
        // Service names are compared without case; a refused topic makes no conversation.
        EXPECT_EQ(instance.Connect(QStringLiteral("quillon TEST"), QStringLiteral("Other")), 0u);
        EXPECT_EQ(instance.GetLastError(), DdeError::NoConversation);
        EXPECT_EQ(instance.GetLastError(), DdeError::None); // reading cleared it
        EXPECT_EQ(instance.Connect(QStringLiteral("No Such Service"), QStringLiteral("Topic")), 0u);
        EXPECT_EQ(instance.GetLastError(), DdeError::NoConversation);
        conversation = instance.Connect(QStringLiteral("quillon TEST"), QStringLiteral("Topic"));
        ASSERT_NE(conversation, 0u);
        note(instance, instance.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "run", ANSWER_MS).ok);
        note(instance, instance.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "busy", ANSWER_MS).ok);
        note(instance, instance.ClientTransaction(conversation, XTYP_POKE, QStringLiteral("Item"), CF_TEXT, "poked", ANSWER_MS).ok);
        note(instance, instance.ClientTransaction(conversation, XTYP_POKE, QStringLiteral("Item"), CF_TEXT, "async", TIMEOUT_ASYNC).ok);
        const DdeResult known = instance.ClientTransaction(conversation, XTYP_REQUEST, QStringLiteral("Known"), CF_TEXT, {}, ANSWER_MS);
        requested = known.data;
        note(instance, known.ok);
        note(instance, instance.ClientTransaction(conversation, XTYP_REQUEST, QStringLiteral("Unknown"), CF_TEXT, {}, ANSWER_MS).ok);
        note(instance, instance.ClientTransaction(conversation, XTYP_ADVSTART, QStringLiteral("Loop"), CF_TEXT, {}, ANSWER_MS).ok);
    }));
    const std::vector<std::pair<bool, DdeError>> expected = {
        {true, DdeError::None},          {false, DdeError::Busy},          {true, DdeError::None}, {true, DdeError::None},
        {true, DdeError::None},          {false, DdeError::NotProcessed}, {true, DdeError::None},
    };
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(requested, QByteArray("value"));
    ASSERT_EQ(service.Of(XTYP_POKE).size(), 2u);
    EXPECT_EQ(service.Of(XTYP_POKE)[1].data, QByteArray("async"));
    EXPECT_EQ(service.Of(XTYP_POKE)[0].item, QStringLiteral("Item"));
    EXPECT_EQ(service.Of(XTYP_POKE)[0].topic, QStringLiteral("Topic"));
    EXPECT_EQ(service.Of(XTYP_POKE)[0].service, SERVICE);

    // Advise data reach the peer's callback; a post for another topic sends nothing.
    EXPECT_TRUE(service.instance.PostAdvise(QStringLiteral("Elsewhere")));
    EXPECT_TRUE(service.instance.PostAdvise(QStringLiteral("TOPIC")));
    ASSERT_TRUE(PumpUntil([&] { return peer.Received(XTYP_ADVDATA).size() == 1; }));
    const DdeTransaction data = peer.Received(XTYP_ADVDATA)[0];
    EXPECT_EQ(data.item, QStringLiteral("Loop"));
    EXPECT_EQ(data.dataItem, QStringLiteral("Payload"));
    EXPECT_EQ(data.data, QByteArray("Loop-data"));
    EXPECT_EQ(data.format, CF_TEXT);
    EXPECT_EQ(data.topic, QStringLiteral("Topic"));

    // After the advise stop, posts send nothing more.
    bool stopped = false;
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) {
        stopped = instance.ClientTransaction(conversation, XTYP_ADVSTOP, QStringLiteral("loop"), CF_TEXT, {}, ANSWER_MS).ok;
    }));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(service.Of(XTYP_ADVSTOP).size(), 1u);
    EXPECT_TRUE(service.instance.PostAdvise(QStringLiteral("Topic")));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(peer.Received(XTYP_ADVDATA).size(), 1u);
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) { EXPECT_TRUE(instance.Disconnect(conversation)); }));
}

TEST_F(ConversationsTest, SizeCapsAndTimeOuts)
{
    HoldingPeer holding;
    ConversationPeer& peer = holding.peer;
    std::atomic<bool>& release = holding.release;
    CDdeInstance client([](const DdeTransaction& t) { return ConversationPeer::DefaultAnswer(t); });
    const QString longest(MAX_DDE_NAME_UNITS, QLatin1Char('t'));
    const QString tooLong(MAX_DDE_NAME_UNITS + 1, QLatin1Char('t'));
    EXPECT_EQ(client.Connect(QStringLiteral("Peer"), tooLong), 0u);
    EXPECT_EQ(client.GetLastError(), DdeError::InvalidParameter);
    EXPECT_FALSE(client.RegisterService(tooLong));
    EXPECT_EQ(client.GetLastError(), DdeError::InvalidParameter);
    const HCONV conversation = client.Connect(QStringLiteral("Peer"), longest);
    ASSERT_NE(conversation, 0u);
    EXPECT_FALSE(client.ClientTransaction(conversation, XTYP_POKE, tooLong, CF_TEXT, "x", ANSWER_MS).ok);
    EXPECT_EQ(client.GetLastError(), DdeError::InvalidParameter);
    EXPECT_FALSE(client.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, QByteArray(MAX_DDE_DATA_BYTES + 1, 'x'), ANSWER_MS).ok);
    EXPECT_EQ(client.GetLastError(), DdeError::InvalidParameter);
    EXPECT_TRUE(client.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, QByteArray(MAX_DDE_DATA_BYTES, 'x'), ANSWER_MS).ok);
    EXPECT_FALSE(client.ClientTransaction(conversation, XTYP_ADVREQ, {}, 0, {}, ANSWER_MS).ok); // not a client's
    EXPECT_EQ(client.GetLastError(), DdeError::InvalidParameter);
    ASSERT_TRUE(PumpUntil([&] { return peer.Received(XTYP_EXECUTE).size() == 1; }));
    EXPECT_EQ(peer.Received(XTYP_CONNECT)[0].topic, longest);

    // An execute the server holds times out, and the time-out is what ends the call: the
    // peer holds its answer for as long as the test lets it.
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(client.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "hold", 200).ok);
    EXPECT_EQ(client.GetLastError(), DdeError::Timeout);
    EXPECT_GE(elapsed.elapsed(), 190);
    EXPECT_LT(elapsed.elapsed(), 20000); // a hundred times the time-out: held, it would never end
    // An asynchronous poke does not wait: it returns while the peer still holds the
    // execute and so has not even read the poke.
    ASSERT_TRUE(PumpUntil([&] { return holding.holding.load(); }));
    EXPECT_TRUE(client.ClientTransaction(conversation, XTYP_POKE, QStringLiteral("Item"), CF_TEXT, "later", TIMEOUT_ASYNC).ok);
    EXPECT_TRUE(holding.holding);
    EXPECT_TRUE(peer.Received(XTYP_POKE).empty());
    release = true;
    // The held execute's late answer is not taken for the next transaction's.
    EXPECT_TRUE(client.ClientTransaction(conversation, XTYP_POKE, QStringLiteral("Item"), CF_TEXT, "after", ANSWER_MS).ok);
    ASSERT_TRUE(PumpUntil([&] { return peer.Received(XTYP_POKE).size() == 2; }));
    EXPECT_EQ(peer.Received(XTYP_POKE)[0].data, QByteArray("later"));
    EXPECT_TRUE(client.Disconnect(conversation));
    EXPECT_FALSE(client.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "x", ANSWER_MS).ok);
    EXPECT_EQ(client.GetLastError(), DdeError::NoConversation);
}

TEST_F(ConversationsTest, AMalformedFrameClosesOnlyItsConnection)
{
    Service service;
    ConversationPeer peer;
    HCONV good = 0;
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) { good = instance.Connect(SERVICE, QStringLiteral("Topic")); }));
    ASSERT_NE(good, 0u);
    const QString longName(MAX_DDE_NAME_UNITS + 1, QLatin1Char('n'));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"length over the cap", ConnectFrame(QStringLiteral("Topic")) + LE32(10 * 1024 * 1024)},
        {"truncated string", ConnectFrame(QStringLiteral("Topic")) + Frame(3, QByteArray(1, '\1') + Name(QStringLiteral("It"), 40))},
        {"256-unit name", Frame(1, Name(SERVICE) + Name(longName))},
        {"unknown kind", ConnectFrame(QStringLiteral("Topic")) + Frame(9, QByteArray(8, '\0'))},
        {"transaction before connect", ExecuteFrame("run")},
        {"second connect", ConnectFrame(QStringLiteral("Topic")) + ConnectFrame(QStringLiteral("Topic"))},
        {"bad magic", ConnectFrame(QStringLiteral("Topic")) + LE32(9) + QByteArray("XXXX\2\7\0\0\0", 9)},
        {"stalls mid-frame", ConnectFrame(QStringLiteral("Topic")) + LE32(60) + QByteArray("KDC1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = service.received.size();
        QLocalSocket socket;
        socket.connectToServer(ConversationServicePath(SERVICE));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(c.bytes);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        // The bad connection is cut off (a stalled one by the frame time-out) ...
        EXPECT_TRUE(PumpUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
        // ... having reached the callback with nothing but its connect.
        for (size_t i = before; i < service.received.size(); ++i)
            EXPECT_EQ(service.received[i].type, XTYP_CONNECT);
        // The good client is still answered.
        bool ok = false;
        ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) {
            ok = instance.ClientTransaction(good, XTYP_EXECUTE, {}, 0, "still", ANSWER_MS).ok;
        }));
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(service.Of(XTYP_EXECUTE).size(), std::size(cases));
}

TEST_F(ConversationsTest, AStaleSocketIsReplacedALiveServiceIsNotTakenOver)
{
    const QString path = ConversationServicePath(SERVICE);
    ASSERT_FALSE(path.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(ConversationsFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    {
        // The socket file of an instance that died without removing it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), native.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        ASSERT_TRUE(QFile::exists(path));
    }
    auto first = std::make_unique<Service>(); // registers over the stale socket
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
    ConversationPeer peer;
    bool taken = true;
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) { taken = instance.RegisterService(QStringLiteral("QUILLON test")); }));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(first->instance.RegisterService(SERVICE)); // not twice in one instance either
    HCONV conversation = 0;
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) { conversation = instance.Connect(SERVICE, QStringLiteral("T")); }));
    EXPECT_NE(conversation, 0u);
    EXPECT_EQ(first->Of(XTYP_CONNECT).size(), 1u);
    // Once unregistered, the service is another's to take.
    EXPECT_TRUE(first->instance.UnregisterService(SERVICE));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) {
        EXPECT_FALSE(instance.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "x", 1000).ok);
        EXPECT_EQ(instance.GetLastError(), DdeError::ServerDied);
        taken = instance.RegisterService(SERVICE);
    }));
    EXPECT_TRUE(taken);
}

TEST_F(ConversationsTest, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to act as another user";
    Service service;
    const QByteArray runtime = QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const QByteArray folder = QFile::encodeName(ConversationsFolder());
    const QByteArray path = QFile::encodeName(ConversationServicePath(SERVICE));
    ASSERT_TRUE(folder.startsWith(runtime + '/'));
    const QByteArray connectFrame = ConnectFrame(QStringLiteral("Topic"));
    const QString foreignService = QStringLiteral("Foreign");
    const QByteArray foreignPath = QFile::encodeName(ConversationServicePath(foreignService));
    ASSERT_FALSE(foreignPath.isEmpty());
    // Open the way past the folder and socket permissions, so only the user checks are left.
    ASSERT_EQ(::chmod(runtime.constData(), 0711), 0);
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    // The other user's program: it asks this service for a conversation, then offers a
    // service of its own in the folder.
    const pid_t child = testsupport::StartAsOtherUser([&] {
        if (const int refused = testsupport::SendExpectingCutOff(path, connectFrame); refused != 0)
            return refused;
        sockaddr_un own {};
        own.sun_family = AF_UNIX;
        std::memcpy(own.sun_path, foreignPath.constData(), foreignPath.size());
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&own), sizeof(own)) != 0 || listen(listener, 4) != 0)
            return 5;
        if (write(ready[1], "r", 1) != 1)
            return 6;
        const int peer = accept(listener, nullptr, nullptr);
        char rest[64];
        while (peer >= 0 && read(peer, rest, sizeof(rest)) > 0) {
        }
        return 0;
    });
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    // The service refuses the other user while it keeps serving (the UI thread runs).
    const bool started = PumpUntil([&] {
        struct pollfd p { ready[0], POLLIN, 0 };
        return ::poll(&p, 1, 0) > 0;
    });
    ::chmod(folder.constData(), 0700);
    ::chmod(runtime.constData(), 0700);
    // The program does not talk to a service of another user.
    EXPECT_TRUE(started);
    CDdeInstance client([](const DdeTransaction& t) { return ConversationPeer::DefaultAnswer(t); });
    EXPECT_EQ(client.Connect(foreignService, QStringLiteral("Topic")), 0u);
    EXPECT_EQ(client.GetLastError(), DdeError::NoConversation);
    ::close(ready[0]);
    if (!started)
        ::kill(child, SIGKILL);
    const int status = testsupport::WaitForExitStatus(child);
    ::unlink(foreignPath.constData());
    ::chmod(path.constData(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(service.received.empty()); // the other user's connect never reached the callback
}

TEST_F(ConversationsTest, AWaitForAnAnswerRunsTheThreadsEventsAndNestsNothing)
{
    HoldingPeer holding;
    ConversationPeer& peer = holding.peer;
    std::atomic<bool>& release = holding.release;
    // This thread's instance serves and talks, as the program's does.
    Service service;
    CDdeInstance& instance = service.instance;
    const HCONV conversation = instance.Connect(QStringLiteral("Peer"), QStringLiteral("Topic"));
    ASSERT_NE(conversation, 0u);

    // Inside the wait (the peer holds what it was sent): a second conversation and a
    // second waiting transaction are refused, one that does not wait goes, and another
    // program is served.
    HCONV nested = 1;
    std::optional<std::pair<bool, DdeError>> nestedExecute, asyncPoke;
    DdeError nestedConnect = DdeError::None;
    QLocalSocket other;
    peer.WhenReceived(XTYP_EXECUTE, [&] {
        nested = instance.Connect(QStringLiteral("Peer"), QStringLiteral("Topic"));
        nestedConnect = instance.GetLastError();
        const bool executed = instance.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "nested", 1000).ok;
        nestedExecute.emplace(executed, instance.GetLastError());
        const bool poked = instance.ClientTransaction(conversation, XTYP_POKE, QStringLiteral("Item"), CF_TEXT, "async", TIMEOUT_ASYNC).ok;
        asyncPoke.emplace(poked, instance.GetLastError());
        other.connectToServer(ConversationServicePath(SERVICE));
        other.write(ConnectFrame(QStringLiteral("Topic")) + ExecuteFrame("from another"));
    });
    const testsupport::TickCounter ticks;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(instance.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "hold", 1500).ok);
    EXPECT_EQ(instance.GetLastError(), DdeError::Timeout);
    const int ticksDuringWait = ticks.Ticks();
    EXPECT_GE(elapsed.elapsed(), 1400); // the time-out was waited whole
    EXPECT_GE(ticksDuringWait, 5);      // the thread's 20 ms timer went on ticking
    EXPECT_EQ(nested, 0u);
    EXPECT_EQ(nestedConnect, DdeError::Reentrancy);
    EXPECT_EQ(nestedExecute, std::make_pair(false, DdeError::Reentrancy));
    EXPECT_EQ(asyncPoke, std::make_pair(true, DdeError::None));
    ASSERT_EQ(service.Of(XTYP_EXECUTE).size(), 1u);
    EXPECT_EQ(service.Of(XTYP_EXECUTE)[0].data, QByteArray("from another"));

    // Once the wait is over the conversation serves again; the held answer, late, is
    // not taken for the next one's.
    release = true;
    EXPECT_TRUE(instance.ClientTransaction(conversation, XTYP_EXECUTE, {}, 0, "after", ANSWER_MS).ok);
    const auto executes = peer.Received(XTYP_EXECUTE);
    ASSERT_EQ(executes.size(), 2u);
    EXPECT_EQ(executes[1].data, QByteArray("after"));
    ASSERT_EQ(peer.Received(XTYP_POKE).size(), 1u);
    EXPECT_EQ(peer.Received(XTYP_POKE)[0].data, QByteArray("async"));
}

TEST_F(ConversationsTest, AFloodOfAdviseStartsLeavesTheThreadLive)
{
    int starts = 0;
    CDdeInstance service([&](const DdeTransaction& t) {
        starts += t.type == XTYP_ADVSTART ? 1 : 0;
        return ConversationPeer::DefaultAnswer(t);
    });
    ASSERT_TRUE(service.RegisterService(SERVICE));
    constexpr int FRAMES = 20000;
    QByteArray flood = ConnectFrame(QStringLiteral("Topic"));
    for (int i = 0; i < FRAMES; ++i)
        flood += TransactionFrame(5, QStringLiteral("Item %1").arg(i), {});
    const QByteArray path = QFile::encodeName(ConversationServicePath(SERVICE));
    // Another program writes them all as fast as the service takes them, and keeps the
    // conversation until the test is done.
    std::atomic<bool> done{false};
    std::atomic<bool> written{false};
    std::thread writer([&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), path.size());
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            qsizetype sent = 0;
            while (sent < flood.size()) {
                const ssize_t n = ::send(fd, flood.constData() + sent, flood.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            written = sent == flood.size();
        }
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fd >= 0)
            ::close(fd);
    });
    // A timer on the thread notes how many frames were handled at each of its ticks. Handled
    // in bounded passes, the flood lets the timer tick many times before its end, and no
    // stretch between two ticks takes a large part of it; a single pass over every buffered
    // frame would leave most of them to one stretch. Counting frames instead of milliseconds
    // keeps the check the same on a fast machine and a loaded one.
    std::vector<int> startsAtTicks;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (starts > 0 && (startsAtTicks.empty() || startsAtTicks.back() < FRAMES))
            startsAtTicks.push_back(starts);
    });
    tick.start();
    const bool handled = PumpUntil([&] { return starts == FRAMES; });
    tick.stop();
    done = true;
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(handled);
    int largestStretch = startsAtTicks.empty() ? FRAMES : startsAtTicks.front();
    for (std::size_t i = 1; i < startsAtTicks.size(); ++i)
        largestStretch = std::max(largestStretch, startsAtTicks[i] - startsAtTicks[i - 1]);
    largestStretch = std::max(largestStretch, FRAMES - (startsAtTicks.empty() ? 0 : startsAtTicks.back()));
    EXPECT_GE(startsAtTicks.size(), 4u);
    EXPECT_LT(largestStretch, FRAMES / 4);
}

TEST_F(ConversationsTest, AdviseLoopsAreOnePerItemAndFormatAndBounded)
{
    Service service([](const DdeTransaction& t) {
        DdeAnswer answer = ConversationPeer::DefaultAnswer(t);
        if (t.type == XTYP_ADVREQ) {
            answer.data = t.item.toUtf8();
            answer.dataItem = t.item;
            answer.format = t.format;
        }
        return answer;
    });
    ConversationPeer peer;
    const int loops = static_cast<int>(wire::MAX_ADVISE_LOOPS);
    ASSERT_TRUE(peer.Run([&](CDdeInstance& instance) {
        const HCONV repeats = instance.Connect(SERVICE, QStringLiteral("Repeats"));
        // The same item and format again (in another case) is the same loop; another
        // format is another loop.
        for (const char* item : {"Loop", "Loop", "LOOP"})
            EXPECT_TRUE(instance.ClientTransaction(repeats, XTYP_ADVSTART, QString::fromLatin1(item), CF_TEXT, {}, ANSWER_MS).ok);
        EXPECT_TRUE(instance.ClientTransaction(repeats, XTYP_ADVSTART, QStringLiteral("Loop"), 2, {}, ANSWER_MS).ok);
        // Past the most one conversation keeps, each new loop takes the place of the
        // one started longest ago.
        const HCONV many = instance.Connect(SERVICE, QStringLiteral("Many"));
        for (int i = 0; i < loops + 6; ++i)
            EXPECT_TRUE(instance.ClientTransaction(many, XTYP_ADVSTART, QStringLiteral("Item %1").arg(i), CF_TEXT, {}, ANSWER_MS).ok);
    }));
    EXPECT_TRUE(service.instance.PostAdvise(QStringLiteral("Repeats")));
    EXPECT_TRUE(service.instance.PostAdvise(QStringLiteral("Many")));
    ASSERT_TRUE(PumpUntil([&] { return peer.Received(XTYP_ADVDATA).size() >= static_cast<size_t>(2 + loops); }));
    PumpUntil([] { return false; }, 100); // nothing more comes
    std::multiset<std::pair<QString, uint32_t>> repeats;
    std::set<QString> many;
    for (const DdeTransaction& t : peer.Received(XTYP_ADVDATA)) {
        if (t.topic == QStringLiteral("Repeats"))
            repeats.emplace(t.dataItem, t.format);
        else
            many.insert(t.dataItem);
    }
    EXPECT_EQ(repeats, (std::multiset<std::pair<QString, uint32_t>>{{QStringLiteral("LOOP"), CF_TEXT}, {QStringLiteral("Loop"), 2}}));
    ASSERT_EQ(many.size(), wire::MAX_ADVISE_LOOPS);
    for (int i = 0; i < loops + 6; ++i)
        EXPECT_EQ(many.count(QStringLiteral("Item %1").arg(i)), i < 6 ? 0u : 1u) << i;
}

TEST_F(ConversationsTest, AtTheLimitTheLongestSilentConversationMakesRoom)
{
    Service service;
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    // A conversation on its own socket, handled before the next one comes.
    const auto open = [&] {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(ConversationServicePath(SERVICE));
        EXPECT_TRUE(socket->waitForConnected(2000));
        socket->write(ConnectFrame(QStringLiteral("Topic")));
        const size_t before = service.Of(XTYP_CONNECT).size();
        PumpUntil([&] { return service.Of(XTYP_CONNECT).size() > before || socket->state() != QLocalSocket::ConnectedState; });
        return socket;
    };
    const auto cutOff = [](QLocalSocket& socket) {
        return PumpUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    };
    const auto speak = [&](QLocalSocket& socket) {
        const size_t before = service.Of(XTYP_EXECUTE).size();
        socket.write(ExecuteFrame("still here"));
        return PumpUntil([&] { return service.Of(XTYP_EXECUTE).size() > before; });
    };
    for (size_t i = 0; i < wire::MAX_SERVER_CONNECTIONS; ++i)
        sockets.push_back(open());
    ASSERT_EQ(service.Of(XTYP_CONNECT).size(), wire::MAX_SERVER_CONNECTIONS);

    // While none has been silent for a minute, one more is refused.
    ASSERT_EQ(GetConversationTimeouts().idleMs, 60000);
    auto refused = open();
    EXPECT_TRUE(cutOff(*refused));
    EXPECT_EQ(service.Of(XTYP_CONNECT).size(), wire::MAX_SERVER_CONNECTIONS);

    // Once they have been silent long enough (shortened here), the one silent the
    // longest makes room: not the first, which has just spoken, but the second, then
    // the third.
    SetConversationTimeouts({ANSWER_MS, 2000, 50});
    QThread::msleep(100);
    ASSERT_TRUE(speak(*sockets[0]));
    for (size_t next = 1; next <= 2; ++next) {
        SCOPED_TRACE(next);
        auto newcomer = open();
        EXPECT_EQ(newcomer->state(), QLocalSocket::ConnectedState);
        EXPECT_TRUE(cutOff(*sockets[next]));
        EXPECT_TRUE(speak(*newcomer));
        sockets.push_back(std::move(newcomer));
    }
    EXPECT_TRUE(speak(*sockets[0]));
    EXPECT_TRUE(speak(*sockets[3]));
}
