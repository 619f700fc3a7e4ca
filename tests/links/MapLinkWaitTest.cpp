// The window while the mapping program takes a conversation and never answers: it
// repaints, its timers tick, other programs and the workers are served, the user's
// input waits out the call, and no second call nests inside it.
#include "LinkFixture.h"

#include "app/MainFrame.h"
#include "platform/UiBridge.h"
#include "support/ConversationPeer.h"
#include "support/PumpEvents.h"
#include "support/RawFrames.h"
#include "support/TickGaps.h"

#include <QLineEdit>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using namespace platform;

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class MapLinkWaitTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Start();
        // The program's 30 s for an execute, shortened; the 2 s for a conversation too
        // where the mapping program holds the conversation itself.
        CDdeServer::SetExecuteTimeoutMs(HELD_MS);
    }
    // The wait for what the mapping program holds: a second and a half, in which the
    // window's 20 ms timer ticks about 75 times.
    static constexpr int HELD_MS = 1500;
};

} // namespace

TEST_F(MapLinkWaitTest, TheWindowLivesWhileTheMappingProgramDoesNotAnswer)
{
    ASSERT_EQ(maplink::EXECUTE_TIMEOUT_MS, 30000);
    const struct {
        const char* name;
        uint32_t held; // what the mapping program takes and never answers
        int connectMs; // the conversation's wait
        std::function<bool(CMapLink&)> call;
    } cases[] = {
        {"a registration notice", XTYP_EXECUTE, testsupport::kPatienceMs, [](CMapLink& link) { return link.NotifyRegister(); }},
        {"a beam move's conversation", XTYP_CONNECT, HELD_MS,
         [](CMapLink& link) {
             link.OnAcquireRequest(2, {});
             return link.MoveBeam(1);
         }},
    };
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    auto* edit = new QLineEdit(frame);
    edit->show();
    PaintCounter paints;
    frame->installEventFilter(&paints);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetConversationTimeouts({c.connectMs, 5000});
        std::atomic<bool> release{false};
        testsupport::ConversationPeer map([&](const DdeTransaction& t) {
            while (t.type == c.held && !release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return testsupport::ConversationPeer::DefaultAnswer(t);
        });
        ASSERT_TRUE(map.Run([](CDdeInstance& instance) { EXPECT_TRUE(instance.RegisterService(QStringLiteral("Ostrel"))); }));

        bool inCall = false;
        // Once the mapping program holds what it was sent, the call is in its wait. Then a
        // repaint is asked for, the user types, another program asks the program's
        // service, and the next sweep's notice comes.
        std::optional<bool> nested;
        bool nestedInCall = false;
        int ticksDuringNested = -1;
        QLocalSocket asker;
        std::optional<testsupport::TickCounter> ticks;
        map.WhenReceived(c.held, [&] {
            frame->update();
            QTest::keyClicks(edit, QStringLiteral("x"));
            asker.connectToServer(ConversationServicePath(QStringLiteral("Quillon")));
            asker.write(testsupport::rawframes::ConnectFrame(QStringLiteral("Quillon"), QStringLiteral("Acquire")));
            nestedInCall = inCall;
            // Refused at once, the notice runs no events; nested, it would wait for its
            // own answer with the window's events running (no longer than the held call).
            SetConversationTimeouts({HELD_MS, 5000});
            const int ticksBefore = ticks->Ticks();
            nested = Link().NotifyRegister();
            ticksDuringNested = ticks->Ticks() - ticksBefore;
        });
        // A worker's blocking send to the window.
        std::atomic<bool> sent{false};
        bool sentDuringCall = false;
        std::thread worker([&] {
            RunOnUiThread([&] { sentDuringCall = inCall; });
            sent = true;
        });

        const int paintsBefore = paints.count;
        ticks.emplace();
        inCall = true;
        const bool result = c.call(Link());
        inCall = false;
        const int ticksDuringCall = ticks->Ticks();
        const int paintsDuringCall = paints.count - paintsBefore;
        const QString typedDuringCall = edit->text();
        const qint64 answered = asker.bytesAvailable();
        release = true;
        EXPECT_TRUE(testsupport::PumpUntil([&] { return sent.load(); }));
        worker.join();

        EXPECT_FALSE(result);
        // The window's own 20 ms timer went on ticking through the wait of 1.5 s.
        EXPECT_GE(ticksDuringCall, 5);
        EXPECT_GE(paintsDuringCall, 1);
        EXPECT_TRUE(sentDuringCall);
        EXPECT_GT(answered, 0);
        EXPECT_TRUE(typedDuringCall.isEmpty());
        EXPECT_TRUE(nestedInCall);
        EXPECT_EQ(nested, std::optional<bool>(false)); // refused at once, not nested
        EXPECT_EQ(ticksDuringNested, 0);

        // Afterwards the window takes the user's input again.
        QTest::keyClicks(edit, QStringLiteral("y"));
        EXPECT_EQ(edit->text(), QStringLiteral("y"));
        edit->clear();
        Link().OnAcquisitionCancelled(nullptr);
    }
    frame->removeEventFilter(&paints);
}
