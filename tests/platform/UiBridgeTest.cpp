/*
 * Tests the bridge between worker threads and the UI thread. SendMessageToTarget runs a target's
 * HandleMessage on the UI thread and returns its result: it calls directly when already there, and
 * otherwise blocks the worker until the UI thread has handled the message. PostMessageToTarget and
 * PostToUiThread queue work for the event loop. BeginShutdown releases blocked senders with 0 and
 * drops later messages, so ResetShutdownForTests must follow for later tests. Scripted message
 * boxes, file-filter conversion and the clocks are covered too; the tests assume they run on the
 * UI thread.
 */
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"
#include "support/PumpEvents.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;
using testsupport::PumpUntil;

namespace {

// Records on which thread it ran and which message it got, and returns lParam + 1 so a test can
// see the result travel back to the sender.
class RecordingTarget : public IMessageTarget {
public:
    LRESULT HandleMessage(unsigned message, WPARAM wParam, LPARAM lParam) override
    {
        onUiThread = IsUiThread();
        lastMessage = message;
        if (message == WM_SET_STATUS_TEXT)
            text = *reinterpret_cast<const QString*>(wParam);
        ++calls;
        return lParam + 1;
    }
    std::atomic<bool> onUiThread{false};
    std::atomic<unsigned> lastMessage{0};
    std::atomic<int> calls{0};
    QString text;
};

} // namespace

TEST(UiBridge, SendFromUiThreadCallsDirectly)
{
    RecordingTarget target;
    // lParam 41 comes back as 42.
    EXPECT_EQ(SendMessageToTarget(&target, WM_ACQUISITION_PROGRESS, 0, 41), 42);
    EXPECT_TRUE(target.onUiThread);
    EXPECT_EQ(target.calls, 1);
}

TEST(UiBridge, SendFromWorkerRunsOnUiThreadAndBlocks)
{
    RecordingTarget target;
    std::atomic<LRESULT> result{0};
    std::atomic<bool> finished{false};
    const QString text = QStringLiteral("1000.00 eV");
    std::thread worker([&] {
        result = SendMessageToTarget(&target, WM_SET_STATUS_TEXT, reinterpret_cast<WPARAM>(&text), 1);
        finished = true;
    });
    // The worker's send waits for the UI thread, so this thread must pump events or the worker
    // never finishes.
    PumpUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(target.onUiThread);
    EXPECT_EQ(target.text, text);
}

TEST(UiBridge, PostIsQueuedAndDroppedForAGoneTarget)
{
    auto target = std::make_unique<RecordingTarget>();
    // The post returns before the handler runs, so calls is still 0 until events are pumped.
    PostMessageToTarget(target.get(), WM_SET_MESSAGE_TEXT, 0, 0);
    EXPECT_EQ(target->calls, 0);
    PumpUntil([&] { return target->calls.load() == 1; });
    EXPECT_EQ(target->calls, 1);

    PostMessageToTarget(target.get(), WM_SET_MESSAGE_TEXT, 0, 0);
    // Deletes the target while a second post to it is still queued.
    target.reset();
    QCoreApplication::processEvents(); // must not touch the deleted target
}

// Calls from several workers each run once on the UI thread, every worker's in the order
// it made them, and a worker's blocking send after its posts runs after all of them.
TEST(UiBridge, CallsFromSeveralWorkersRunOnceEachInTheirOrder)
{
    static constexpr int kWorkers = 3;
    static constexpr int kPosts = 200;
    std::vector<std::vector<int>> seen(kWorkers); // touched on the UI thread only
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kPosts; ++i)
                PostToUiThread([&seen, w, i] { seen[size_t(w)].push_back(i); });
            EXPECT_TRUE(RunOnUiThread([&seen, w] { seen[size_t(w)].push_back(kPosts); }));
            ++finished;
        });
    }
    // The workers' RunOnUiThread calls need the event loop, so this thread pumps until all three
    // have returned, and only then joins them.
    EXPECT_TRUE(PumpUntil([&] { return finished.load() == kWorkers; }));
    for (std::thread& worker : workers)
        worker.join();
    std::vector<int> expected(kPosts + 1);
    for (int i = 0; i <= kPosts; ++i)
        expected[size_t(i)] = i;
    for (int w = 0; w < kWorkers; ++w)
        EXPECT_EQ(seen[size_t(w)], expected) << "worker " << w;
}

TEST(UiBridge, ShutdownReleasesBlockedSenders)
{
    RecordingTarget target;
    std::atomic<bool> finished{false};
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] {
        result = SendMessageToTarget(&target, WM_SET_MESSAGE_TEXT, 0, 5);
        finished = true;
    });
    // The UI thread does not pump: the sender waits until shut-down begins.
    QThread::msleep(50);
    // After 50 ms without pumping, the worker is still blocked in its send.
    EXPECT_FALSE(finished);
    BeginShutdown();
    worker.join();
    // A released send returns 0, not the handler's 6. A send made after shutdown also returns 0,
    // and the handler never runs, even after events are processed.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SendMessageToTarget(&target, WM_SET_MESSAGE_TEXT, 0, 5), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(target.calls, 0);
    // The shutdown state is process-wide, so it is reset for the tests that follow.
    ResetShutdownForTests();
}

TEST(Prompts, ScriptedFromAWorkerThread)
{
    testsupport::ScopedPrompts prompts;
    // Only one answer is queued. The second box, an information box, returns IDOK.
    prompts.QueueAnswer(IDNO);
    std::atomic<int> first{0}, second{0};
    std::thread worker([&] {
        first = AppMessageBox(nullptr, QStringLiteral("Stop now?"), MB_YESNO | MB_ICONQUESTION);
        second = AppMessageBoxFormat(nullptr, 105, QStringLiteral("Notepad"), QString(), MB_ICONINFORMATION);
    });
    worker.join();
    EXPECT_EQ(first, IDNO);
    EXPECT_EQ(second, IDOK);
    const auto asked = prompts.Messages();
    ASSERT_EQ(asked.size(), 2u);
    // A box without a parent takes the application title as its caption. The format box puts its
    // argument into a stored message.
    EXPECT_EQ(asked[0].caption, QStringLiteral("Kivra"));
    EXPECT_EQ(asked[0].text, QStringLiteral("Stop now?"));
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(asked[1].text, QStringLiteral("Could not locate Notepad."));
    EXPECT_EQ(CaptionMessageBox(nullptr, QStringLiteral("t"), QStringLiteral("Cap")), IDOK);
    EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Cap"));
}

TEST(Prompts, WindowsFiltersBecomeQtFilters)
{
    // A Windows filter is a run of "label|pattern" pairs ending in "||". Only the labels are kept,
    // and they already carry their patterns in parentheses.
    EXPECT_EQ(FilterListFromWindowsFilter("ASCII Text (*.txt)|*.txt|All Files (*.*)|*.*||"),
              QStringList({"ASCII Text (*.txt)", "All Files (*.*)"}));
}

TEST(Clock, ManualClockMovesOnWaits)
{
    ManualClock clock;
    // The manual clock moves only when waited on, so a 250 ms wait makes the process time 250.
    clock.BusyWaitMilliseconds(250);
    EXPECT_EQ(clock.ProcessMilliseconds(), 250);
    clock.SetStepPerReadingMicroseconds(1000);
    // 250 ms is 250000 µs, plus one 1000 µs step for this reading, gives 251000, at one count per
    // microsecond.
    EXPECT_EQ(clock.PerformanceCounter(), 251000);
    EXPECT_EQ(clock.PerformanceFrequency(), 1000000);
    EXPECT_EQ(clock.CalendarTime(), 1700000000);
    RealClock real;
    const int64_t start = real.ProcessMilliseconds();
    real.BusyWaitMilliseconds(5);
    // The real busy-wait lasts at least the 5 ms asked for.
    EXPECT_GE(real.ProcessMilliseconds(), start + 5);
}
