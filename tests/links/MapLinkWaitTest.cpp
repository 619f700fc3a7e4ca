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

#include <QElapsedTimer>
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
        // The program's 30 s for an execute and 2 s for a conversation, shortened.
        SetConversationTimeouts({1500, 2000});
        CDdeServer::SetExecuteTimeoutMs(1500);
    }
};

} // namespace

TEST_F(MapLinkWaitTest, TheWindowLivesWhileTheMappingProgramDoesNotAnswer)
{
    ASSERT_EQ(maplink::EXECUTE_TIMEOUT_MS, 30000);
    const struct {
        const char* name;
        uint32_t held; // what the mapping program takes and never answers
        std::function<bool(CMapLink&)> call;
    } cases[] = {
        {"a registration notice", XTYP_EXECUTE, [](CMapLink& link) { return link.NotifyRegister(); }},
        {"a beam move's conversation", XTYP_CONNECT,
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
        std::atomic<bool> release{false};
        testsupport::ConversationPeer map([&](const DdeTransaction& t) {
            while (t.type == c.held && !release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return testsupport::ConversationPeer::DefaultAnswer(t);
        });
        ASSERT_TRUE(map.Run([](CDdeInstance& instance) { EXPECT_TRUE(instance.RegisterService(QStringLiteral("Ostrel"))); }));

        bool inCall = false;
        // While the call waits: a repaint is asked for, the user types, another program
        // asks the program's service, and the next sweep's notice comes.
        std::optional<bool> nested;
        qint64 nestedMs = -1;
        QLocalSocket asker;
        QTimer::singleShot(100, [&] {
            frame->update();
            QTest::keyClicks(edit, QStringLiteral("x"));
            asker.connectToServer(ConversationServicePath(QStringLiteral("Quillon")));
            asker.write(testsupport::rawframes::ConnectFrame(QStringLiteral("Quillon"), QStringLiteral("Acquire")));
            QElapsedTimer nestedTime;
            nestedTime.start();
            nested = Link().NotifyRegister();
            nestedMs = nestedTime.elapsed();
        });
        // A worker's blocking send to the window.
        std::atomic<bool> sent{false};
        bool sentDuringCall = false;
        std::thread worker([&] {
            RunOnUiThread([&] { sentDuringCall = inCall; });
            sent = true;
        });

        const int paintsBefore = paints.count;
        const testsupport::TickGapMeter meter;
        inCall = true;
        const bool result = c.call(Link());
        inCall = false;
        const qint64 longestGap = meter.LongestGapMs();
        const int paintsDuringCall = paints.count - paintsBefore;
        const QString typedDuringCall = edit->text();
        const qint64 answered = asker.bytesAvailable();
        release = true;
        EXPECT_TRUE(testsupport::PumpUntil([&] { return sent.load(); }));
        worker.join();

        EXPECT_FALSE(result);
        EXPECT_LT(longestGap, 200);
        EXPECT_GE(paintsDuringCall, 1);
        EXPECT_TRUE(sentDuringCall);
        EXPECT_GT(answered, 0);
        EXPECT_TRUE(typedDuringCall.isEmpty());
        EXPECT_EQ(nested, std::optional<bool>(false)); // refused at once, not nested
        EXPECT_GE(nestedMs, 0);
        EXPECT_LT(nestedMs, 1000);

        // Afterwards the window takes the user's input again.
        QTest::keyClicks(edit, QStringLiteral("y"));
        EXPECT_EQ(edit->text(), QStringLiteral("y"));
        edit->clear();
        Link().OnAcquisitionCancelled(nullptr);
    }
    frame->removeEventFilter(&paints);
}
