// The timed ion sputter on the manual clock: the owner's calls, the end of a run, the one
// run in the process, the countdown texts; and the "Timed Sputter" window driven as a
// user would.
#include "ControllerTest.h"

#include "instrument/DlgSputter.h"
#include "instrument/Sputter.h"
#include "support/HeldClock.h"
#include "support/PumpEvents.h"
#include "support/ScriptedPrompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <mutex>
#include <vector>

namespace {

using platform::board::BoardOp;

// Records every call; answers 0 once the given elapsed second is reached (-1: never).
class RecordingOwner : public ISputterOwner {
public:
    // The default stopAt of -1 never answers 0; with stopAt 90, the calls at elapsed 1 to 89
    // return 1 and the call at 90 returns 0.
    explicit RecordingOwner(int64_t stopAt = -1) : m_stopAt(stopAt) {}
    // The lock lets the test read Calls() while another thread is still recording. A stopAt of 0
    // or more ends the run at the first elapsed second that is at or past it.
    int OnSputterProgress(int64_t elapsed, bool done) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.emplace_back(elapsed, done);
        return m_stopAt >= 0 && elapsed >= m_stopAt ? 0 : 1;
    }
    // Returns a copy taken under the lock, so the test can compare or iterate it while the run
    // keeps appending.
    std::vector<std::pair<int64_t, bool>> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<int64_t, bool>> calls;
    int64_t m_stopAt;
};

// Keeps only the writes to the ion gun remote line, in trace order; writes to other DIO lines are
// skipped. An empty result therefore means the gun line was never touched.
std::vector<uint32_t> IonGunWrites(platform::board::ScriptedBoard& board)
{
    std::vector<uint32_t> values;
    for (const auto& call : board.Trace().Calls(BoardOp::DIO_Write1))
        if (call.target == CSystemControl::LINE_ION_GUN_REMOTE)
            values.push_back(call.value);
    return values;
}

class SputterTest : public ControllerTest {};

} // namespace

// A tenth of a minute gives 6 s. The countdown text leaves out leading zero fields and pads each
// shown field to two digits: 89 s becomes "01 mins, 29 secs" and 5 s becomes "05 secs".
TEST(SputterTimes, MinutesToSecondsAndCountdownTexts)
{
    EXPECT_EQ(MinutesToSeconds(0.1f), 6);
    EXPECT_EQ(MinutesToSeconds(1.5f), 90);
    EXPECT_EQ(MinutesToSeconds(90.0f), 5400);
    EXPECT_EQ(SputterCountdownText(5400 - 1), QStringLiteral("Sputtering... 01 hrs, 29 mins, 59 secs"));
    EXPECT_EQ(SputterCountdownText(90 - 1), QStringLiteral("Sputtering... 01 mins, 29 secs"));
    EXPECT_EQ(SputterCountdownText(59), QStringLiteral("Sputtering... 59 secs"));
    EXPECT_EQ(SputterCountdownText(5), QStringLiteral("Sputtering... 05 secs"));
}

// At 0.1 minutes (6 s), the owner hears once per elapsed second from 1 to 6 with done false. It
// then gets one more call, (6, true), when the run ends.
TEST_F(SputterTest, ATenthOfAMinuteReportsEachSecondThenEndsWithTheGunOff)
{
    auto control = Built();
    // The run waits at its first poll until it is looked at.
    testsupport::HeldClock held(clock);
    RecordingOwner owner;
    CSputter sputter(&owner);
    sputter.SetControl(control.get());
    ASSERT_TRUE(sputter.Start(nullptr, 0.1f));
    ASSERT_TRUE(held.AwaitWorker());
    EXPECT_TRUE(sputter.IsRunning());
    EXPECT_TRUE(CSputter::IsAnyRunning());
    EXPECT_TRUE(control->m_bIonGunRemoteOn);
    held.Release();
    // Only after the run reports not running is the gun checked; PumpUntil returning false fails
    // the test instead of hanging it.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !sputter.IsRunning(); }));
    // Joining before reading Calls() makes sure no late call is added after the comparison.
    sputter.Join();
    const std::vector<std::pair<int64_t, bool>> expected = {{1, false}, {2, false}, {3, false}, {4, false},
                                                             {5, false}, {6, false}, {6, true}};
    EXPECT_EQ(owner.Calls(), expected);
    EXPECT_FALSE(CSputter::IsAnyRunning());
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    // On at the active level (low), then back to the off level.
    EXPECT_EQ(IonGunWrites(*board), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(board->Line(CSystemControl::LINE_ION_GUN_REMOTE), 1);
    // 6 elapsed seconds / 60 = 0.1 minutes.
    EXPECT_NEAR(sputter.GetElapsedMinutes(), 0.1f, 1e-6);
}

// With a duration of 0 there is no time limit. In both blocks the owner never receives a call with
// done true, whether the run is ended by the owner's 0 at 90 s or by Stop.
TEST_F(SputterTest, WithoutADurationOnlyStopOrTheOwnersZeroEnds)
{
    auto control = Built();
    {
        RecordingOwner owner(90);
        CSputter sputter(&owner);
        sputter.SetControl(control.get());
        ASSERT_TRUE(sputter.Start(nullptr, 0.0f));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !sputter.IsRunning(); }));
        sputter.Join();
        const auto calls = owner.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), std::make_pair(int64_t{90}, false));
        EXPECT_FALSE(control->m_bIonGunRemoteOn);
    }
    {
        RecordingOwner owner;
        CSputter sputter(&owner);
        sputter.SetControl(control.get());
        ASSERT_TRUE(sputter.Start(nullptr, 0.0f));
        // Waiting for 120 calls shows the run goes on well past any fixed length while nothing
        // ends it.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return owner.Calls().size() >= 120; }));
        EXPECT_TRUE(sputter.IsRunning());
        // The gun is already off when Stop returns, before Join, so Stop switches it on the
        // calling thread.
        sputter.Stop(nullptr);
        EXPECT_FALSE(control->m_bIonGunRemoteOn);
        sputter.Join();
        for (const auto& call : owner.Calls())
            EXPECT_FALSE(call.second);
    }
}

// IsAnyRunning is static, so one run holds the whole process. A second object's Start is refused,
// and so is a repeat Start on the object already running.
TEST_F(SputterTest, ASecondStartAnywhereIsRefusedWithoutTouchingTheGun)
{
    auto control = Built();
    RecordingOwner owner;
    CSputter first(&owner);
    CSputter second(&owner);
    first.SetControl(control.get());
    second.SetControl(control.get());
    ASSERT_TRUE(first.Start(nullptr, 0.0f));
    // Clearing the trace here means any gun write seen later can only come from the refused
    // starts.
    board->Trace().Clear();
    EXPECT_FALSE(second.Start(nullptr, 1.0f));
    EXPECT_FALSE(first.Start(nullptr, 1.0f));
    EXPECT_TRUE(IonGunWrites(*board).empty());
    // The refused run's Stop does nothing.
    second.Stop(nullptr);
    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(control->m_bIonGunRemoteOn);
    first.Stop(nullptr);
    // Once the first has ended, the same run starts again at once.
    ASSERT_TRUE(first.Start(nullptr, 0.1f));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !first.IsRunning(); }));
    first.Join();
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
}

// The destructor of a running CSputter switches the gun off and frees the process-wide run, so a
// later Start elsewhere is not refused.
TEST_F(SputterTest, DestroyingAnActiveRunSwitchesTheGunOff)
{
    auto control = Built();
    RecordingOwner owner;
    {
        CSputter sputter(&owner);
        sputter.SetControl(control.get());
        ASSERT_TRUE(sputter.Start(nullptr, 0.0f));
    }
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    EXPECT_FALSE(CSputter::IsAnyRunning());
}

// ---- The window ------------------------------------------------------------------------

namespace {

class DlgSputterTest : public ControllerTest {
protected:
    // The dialog has no parent and deletes itself on close, so a QPointer is used to watch it
    // become null rather than to own it.
    QPointer<CDlgSputter> Opened(CSystemControl* control)
    {
        return QPointer<CDlgSputter>(new CDlgSputter(control));
    }
    // The window deletes itself once closed.
    static bool Deleted(const QPointer<CDlgSputter>& dialog)
    {
        // Objects released through deleteLater are sent their DeferredDelete events explicitly
        // here, since pumping events outside a running loop may not deliver them.
        return testsupport::PumpUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        });
    }
    // Controls are found by object name. Status dereferences findChild's result without a check,
    // so a renamed label would crash the test rather than fail it.
    static QLineEdit* Time(CDlgSputter& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1204")); }
    static QPushButton* StartStop(CDlgSputter& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("IDC_1241"));
    }
    static QString Status(CDlgSputter& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("IDC_1606"))->text(); }
    testsupport::ScopedPrompts prompts;
};

} // namespace

// The valid range is 0.1 to 1440 minutes. "0.05" is below it, "1441" is above it, and "abc" is not
// a number; each click gives its own message, three in all.
TEST_F(DlgSputterTest, ATimeOutOfRangeIsRefusedWithTheRangeMessage)
{
    auto control = Built();
    QPointer<CDlgSputter> dialog = Opened(control.get());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Timed Sputter"));
    EXPECT_TRUE(dialog->isVisible());
    for (const char* text : {"0.05", "1441", "abc"}) {
        Time(*dialog)->setText(QString::fromLatin1(text));
        StartStop(*dialog)->click();
        EXPECT_FALSE(dialog->IsRunning()) << text;
    }
    ASSERT_EQ(prompts.MessageCount(), 3u);
    EXPECT_EQ(prompts.LastMessage().text,
              QStringLiteral("You have entered a value outside the range for Sputter time. Please enter a value "
                             "between 0.1 and 1440."));
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    dialog->close();
    EXPECT_TRUE(Deleted(dialog));
}

TEST_F(DlgSputterTest, StartCountsDownAndStopSwitchesTheGunOff)
{
    auto control = Built();
    // The run's time moves only as the test lets it, a second at a time.
    testsupport::HeldClock held(clock);
    QPointer<CDlgSputter> dialog = Opened(control.get());
    Time(*dialog)->setText(QStringLiteral("90"));
    StartStop(*dialog)->click();
    EXPECT_TRUE(dialog->IsRunning());
    EXPECT_EQ(StartStop(*dialog)->text(), QStringLiteral("&Stop"));
    EXPECT_TRUE(control->m_bIonGunRemoteOn);
    for (const char* text : {"Sputtering... 01 hrs, 29 mins, 59 secs", "Sputtering... 01 hrs, 29 mins, 58 secs"}) {
        ASSERT_TRUE(held.Let(1000)) << text;
        EXPECT_TRUE(testsupport::PumpUntil([&] { return Status(*dialog) == QLatin1String(text); })) << text;
    }
    StartStop(*dialog)->click();
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(StartStop(*dialog)->text(), QStringLiteral("&Start"));
    EXPECT_TRUE(Status(*dialog).isEmpty());
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    // The stopped run's worker sees its end at the next poll and posts nothing more.
    held.Release();
    // Joining first means anything the worker posted is already queued, so processEvents would
    // show it in the status.
    dialog->Sputter().Join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Status(*dialog).isEmpty());
    // A short run ends by itself and the window returns to idle.
    Time(*dialog)->setText(QStringLiteral("0.1"));
    StartStop(*dialog)->click();
    // The worker ends the run before the window, on the UI thread, shows it idle.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        return !dialog->IsRunning() && Status(*dialog).isEmpty() && StartStop(*dialog)->text() == QStringLiteral("&Start");
    }));
    dialog->Sputter().Join();
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    dialog->close();
    EXPECT_TRUE(Deleted(dialog));
}

// Another CSputter holds the process-wide run, so the window's Start is refused. It shows exactly
// one message and writes nothing to the gun line.
TEST_F(DlgSputterTest, AStartRefusedByAnotherRunTellsTheUserAndStaysIdle)
{
    auto control = Built();
    RecordingOwner owner;
    CSputter other(&owner);
    other.SetControl(control.get());
    ASSERT_TRUE(other.Start(nullptr, 0.0f));
    board->Trace().Clear();
    QPointer<CDlgSputter> dialog = Opened(control.get());
    Time(*dialog)->setText(QStringLiteral("1"));
    StartStop(*dialog)->click();
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(StartStop(*dialog)->text(), QStringLiteral("&Start"));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(IonGunWrites(*board).empty());
    EXPECT_TRUE(other.IsRunning());
    other.Stop(nullptr);
    dialog->close();
    EXPECT_TRUE(Deleted(dialog));
}

// The gun must be off as soon as the cancel click returns, even though the worker is still held in
// its first poll.
TEST_F(DlgSputterTest, ClosingDuringARunSwitchesTheGunOff)
{
    auto control = Built();
    // The run stays in its first poll until the window has closed.
    testsupport::HeldClock held(clock);
    QPointer<CDlgSputter> dialog = Opened(control.get());
    Time(*dialog)->setText(QStringLiteral("10"));
    StartStop(*dialog)->click();
    ASSERT_TRUE(control->m_bIonGunRemoteOn);
    ASSERT_TRUE(held.AwaitWorker());
    dialog->findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click();
    EXPECT_FALSE(control->m_bIonGunRemoteOn);
    held.Release(); // the window's end waits for its worker
    // IsAnyRunning is false only once the window and its run have both been destroyed.
    EXPECT_TRUE(Deleted(dialog));
    EXPECT_FALSE(CSputter::IsAnyRunning());
}
