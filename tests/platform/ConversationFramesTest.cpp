// The frame time-out of a served conversation: a peer that writes its frames back to back,
// the beginning of a next frame always waiting for its rest, is held to each frame and not
// to the whole stream; a frame that stays unfinished past its time still drops the peer.
#include "platform/Clock.h"
#include "platform/Conversations.h"
#include "support/ConversationPeer.h"
#include "support/PumpEvents.h"
#include "support/RawFrames.h"

#include <gtest/gtest.h>

#include <QLocalSocket>

#include <chrono>
#include <thread>
#include <vector>

using namespace platform;
using testsupport::ConversationPeer;
using testsupport::PumpUntil;
using namespace testsupport::rawframes;

namespace {

const QString SERVICE = QStringLiteral("Quillon Frames");
// The frame time-out of these tests, short so that a stream outlasts it many times.
constexpr int kFrameMs = 200;
// The peer's pause between two writes: a stream of kFrames frames outlasts the frame
// time-out six times and more, however fast the machine.
constexpr int kPauseMs = 20;
constexpr int kFrames = 60;

// A poke of the frame's number, without a reply.
QByteArray Poke(int n) { return TransactionFrame(3, QStringLiteral("Item"), QByteArray::number(n), false); }

// A service on the test's thread that notes the data of every poke, and a peer program's
// connection to it over a plain socket; the test's thread writes the peer's bytes and runs
// the service's events in turn.
class ConversationFramesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GetConversationTimeouts();
        SetConversationTimeouts({m_saved.connectMs, kFrameMs, m_saved.idleMs});
        ASSERT_TRUE(m_service.RegisterService(SERVICE));
        m_peer.connectToServer(ConversationServicePath(SERVICE));
        ASSERT_TRUE(m_peer.waitForConnected(testsupport::kPatienceMs));
    }
    void TearDown() override { SetConversationTimeouts(m_saved); }

    void Write(const QByteArray& bytes)
    {
        ASSERT_EQ(m_peer.write(bytes), bytes.size());
        ASSERT_TRUE(m_peer.waitForBytesWritten(testsupport::kPatienceMs));
    }
    bool Dropped() const { return m_peer.state() == QLocalSocket::UnconnectedState; }
    // Runs the service's events until it has handled count pokes or dropped the peer.
    void AwaitPokes(std::size_t count)
    {
        PumpUntil([&] { return m_pokes.size() >= count || Dropped(); });
    }

    std::vector<QByteArray> m_pokes;
    CDdeInstance m_service{[this](const DdeTransaction& t) {
        if (t.type == XTYP_POKE)
            m_pokes.push_back(t.data);
        return ConversationPeer::DefaultAnswer(t);
    }};
    QLocalSocket m_peer;

private:
    ConversationTimeouts m_saved;
};

} // namespace

// Each write finishes a frame and begins the next, so that the service's buffer always
// holds the beginning of a frame, for many times the frame time-out: every frame is
// handled, in order, and the peer stays.
TEST_F(ConversationFramesTest, APeerThatWritesItsFramesBackToBackIsHeldToEachFrame)
{
    QByteArray stream = ConnectFrame(SERVICE, QStringLiteral("Topic"));
    std::vector<qsizetype> ends = {stream.size()};
    for (int n = 0; n < kFrames; ++n) {
        stream += Poke(n);
        ends.push_back(stream.size());
    }
    qsizetype sent = 0;
    for (int n = 0; n < kFrames; ++n) {
        // Up to the middle of the frame after poke n (all of the last).
        const qsizetype upTo = n + 1 < kFrames ? ends[n + 1] + (ends[n + 2] - ends[n + 1]) / 2 : stream.size();
        Write(stream.mid(sent, upTo - sent));
        sent = upTo;
        AwaitPokes(n + 1);
        ASSERT_FALSE(Dropped()) << "dropped after " << m_pokes.size() << " of " << kFrames << " frames";
        ASSERT_EQ(m_pokes.size(), std::size_t(n + 1));
        // The pause is taken without the thread's events, so that the time-out is looked
        // at only once the next bytes are there, as a service does that is busy meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    for (int n = 0; n < kFrames; ++n)
        EXPECT_EQ(m_pokes[n], QByteArray::number(n));
    // Nothing begun is left: the peer stays, however long it says nothing more.
    EXPECT_FALSE(PumpUntil([&] { return Dropped(); }, 3 * kFrameMs));
}

// After frames whole in their time, a frame whose rest comes a byte at a time, never whole,
// drops the peer: more bytes of a frame do not put its time off. The frames before it
// were handled, the unfinished one never.
TEST_F(ConversationFramesTest, AFrameThatStaysUnfinishedPastItsTimeDropsThePeer)
{
    const QByteArray unfinished = TransactionFrame(3, QStringLiteral("Item"), QByteArray(4000, 'u'), false);
    Write(ConnectFrame(SERVICE, QStringLiteral("Topic")) + Poke(0) + Poke(1) + Poke(2) + unfinished.left(20));
    AwaitPokes(3);
    ASSERT_FALSE(Dropped());
    // Its bytes come kPauseMs apart at the least: the frame could be whole only after
    // hundreds of frame time-outs, and its last byte never comes.
    for (qsizetype at = 20; at + 1 < unfinished.size() && !Dropped(); ++at) {
        // A write may meet the drop before this end has seen it.
        m_peer.write(unfinished.mid(at, 1));
        m_peer.waitForBytesWritten(testsupport::kPatienceMs);
        PumpUntil([&] { return Dropped(); }, kPauseMs);
    }
    EXPECT_TRUE(Dropped());
    EXPECT_EQ(m_pokes, (std::vector<QByteArray>{"0", "1", "2"}));
}

// The frame's time is the program's clock's: held still, the clock lets a frame begun wait
// through many firings of the timer, and finished then it is handled and the peer kept;
// once the clock has gone past the time, an unfinished frame drops the peer. A timer that
// fires early so never cuts a frame's time short.
TEST_F(ConversationFramesTest, TheFrameTimeIsTakenFromTheProgramsClock)
{
    ManualClock clock;
    SetClock(&clock);
    struct Restore {
        ~Restore() { SetClock(nullptr); }
    } restore;
    const QByteArray frame = Poke(1);
    Write(ConnectFrame(SERVICE, QStringLiteral("Topic")) + Poke(0) + frame.left(10));
    AwaitPokes(1);
    ASSERT_EQ(m_pokes.size(), 1u);
    // Short of the time by a millisecond on the program's clock, however long on the wall's.
    clock.AdvanceMilliseconds(kFrameMs - 1);
    EXPECT_FALSE(PumpUntil([&] { return Dropped(); }, 3 * kFrameMs));
    Write(frame.mid(10) + Poke(2).left(10));
    AwaitPokes(2);
    ASSERT_FALSE(Dropped());
    EXPECT_EQ(m_pokes, (std::vector<QByteArray>{"0", "1"}));
    // The next frame begun has its own time; once the clock is past it, the peer goes.
    EXPECT_FALSE(PumpUntil([&] { return Dropped(); }, 2 * kFrameMs));
    clock.AdvanceMilliseconds(kFrameMs);
    EXPECT_TRUE(PumpUntil([&] { return Dropped(); }));
    EXPECT_EQ(m_pokes.size(), 2u);
}
