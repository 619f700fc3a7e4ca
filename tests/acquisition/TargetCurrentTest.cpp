// The target-current request against the fake picoammeter program: the reading taken
// through the main window's data endpoint, and message 165 when there is no peer, the
// peer hangs or refuses, or no acceptable reply comes; the reply rules of the record.
#include "acquisition/Acquisition.h"
#include "acquisition/AwaitingAcquisition.h"
#include "platform/Clock.h"
#include "platform/WindowData.h"
#include "support/FakePicoammeter.h"
#include "support/PumpEvents.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

using namespace platform;
using testsupport::DoubleBytes;
using testsupport::FakePicoammeter;

namespace {

const QString kMessage165 = QStringLiteral("Could not read target current using the 7406 Picoammeter. Ensure the Ampliq "
                                           "application is running and the 7406 is turned on. ");

// The real clock, except that a sleep lasts a fiftieth of its time, so that the nine
// one-second polls take a fraction of a second; or, while a test awaits something of the
// peer's thread (its reply), until that has happened, so that however busy the machine
// the reply is in before the poll after the sleep looks for it.
class QuickSleepClock final : public IClock {
public:
    int64_t PerformanceCounter() override { return m_real.PerformanceCounter(); }
    int64_t PerformanceFrequency() override { return m_real.PerformanceFrequency(); }
    int64_t ProcessMilliseconds() override { return m_real.ProcessMilliseconds(); }
    std::time_t CalendarTime() override { return m_real.CalendarTime(); }
    void BusyWaitMilliseconds(int64_t ms) override { m_real.BusyWaitMilliseconds(ms); }
    void SleepMilliseconds(int64_t ms) override
    {
        ++sleeps;
        if (!awaited || gaveUp) {
            m_real.SleepMilliseconds(ms / 50);
            return;
        }
        QElapsedTimer waited;
        waited.start();
        while (!awaited() && !gaveUp) {
            if (waited.elapsed() >= testsupport::kPatienceMs)
                gaveUp = true; // and the polls after this one pass quickly: the test fails
            m_real.SleepMilliseconds(1);
        }
    }
    std::atomic<int> sleeps{0};
    // Set only while no worker runs.
    std::function<bool()> awaited;
    std::atomic<bool> gaveUp{false};

private:
    RealClock m_real;
};

// The main window as far as the request needs it: its data endpoint, registered as the
// program's reply address, handing every message to the awaiting-acquisition record.
class TargetCurrentTest : public ::testing::Test {
protected:
    TargetCurrentTest() : m_mainWindow([](const CopyDataMessage& message) { return AwaitingAcquisition().OnCopyData(message); }) {}

    void SetUp() override
    {
        m_savedTimeouts = GetWindowDataTimeouts();
        ASSERT_TRUE(m_mainWindow.Register());
        SetMainWindowDataEndpoint(&m_mainWindow);
        SetClock(&m_clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        SetMainWindowDataEndpoint(nullptr);
        SetWindowDataTimeouts(m_savedTimeouts);
    }

    // ReadTargetCurrent on a worker thread while the UI thread runs its event loop.
    bool ReadOnWorker(CAcquisition& acquisition)
    {
        bool result = false;
        EXPECT_TRUE(testsupport::RunOnWorkerPumping([&] { result = acquisition.ReadTargetCurrent(); }))
            << "the request did not end in time";
        return result;
    }

    CWindowDataEndpoint m_mainWindow;
    QuickSleepClock m_clock;
    WindowDataTimeouts m_savedTimeouts;
};

} // namespace

TEST_F(TargetCurrentTest, RequestAgainstThePicoammeter)
{
    // The time a hung peer may hold the request; every other exchange may take the
    // tests' patience, so that a busy machine never makes a slow answer look like none.
    constexpr int kHangTimeoutMs = 1000;
    // A bound on the whole request many times its deadlines, which only a requester held
    // by its peer comes near (the hung peer holds it for the tests' patience).
    constexpr int kLooseBoundMs = 60000;
    // How each case's exchanges are waited for.
    enum Wait {
        Patient,    // the exchange may take the tests' patience
        Hang,       // the hung peer holds the exchange: its deadline is kHangTimeoutMs
        AwaitReply, // as Patient, and each poll's sleep lasts until the reply is in
    };
    const struct {
        const char* name;
        std::function<void(FakePicoammeter&)> configure; // null: the program is not running
        std::optional<double> reading;                   // none: message 165
        int sleeps;                                      // one-second polls waited, -1: any
        Wait wait;
    } cases[] = {
        {"reply taken", [](FakePicoammeter& p) { p.Answer(2.5e-9); }, 2.5e-9, -1, AwaitReply},
        {"no peer", nullptr, std::nullopt, 0, Patient},
        {"a hung peer", [](FakePicoammeter& p) { p.Hang(); }, std::nullopt, 0, Hang},
        {"a zero result", [](FakePicoammeter& p) { p.Refuse(); }, std::nullopt, 0, Patient},
        {"accepted, no reply", [](FakePicoammeter& p) { p.AcceptWithoutReply(); }, std::nullopt, 9, Patient},
        {"a reply too short", [](FakePicoammeter& p) { p.AnswerBytes(QByteArray(4, '\1')); }, std::nullopt, 9, Patient},
        {"a reply not finite", [](FakePicoammeter& p) { p.AnswerBytes(DoubleBytes(std::nan(""))); }, std::nullopt, 9,
         Patient},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FakePicoammeter> peer;
        ASSERT_TRUE(testsupport::StartPicoammeter(peer, c.configure));
        SetWindowDataTimeouts({testsupport::kPatienceMs, c.wait == Hang ? kHangTimeoutMs : testsupport::kPatienceMs});
        if (c.wait == AwaitReply)
            m_clock.awaited = [&peer] { return !peer->ReplyResults().empty(); };
        testsupport::ScopedPrompts prompts;
        CAcquisition acquisition;
        m_clock.sleeps = 0;
        m_clock.gaveUp = false;
        QElapsedTimer elapsed;
        elapsed.start();
        const bool read = ReadOnWorker(acquisition);
        EXPECT_LT(elapsed.elapsed(), kLooseBoundMs);
        m_clock.awaited = nullptr;
        EXPECT_EQ(read, c.reading.has_value());
        EXPECT_FALSE(acquisition.m_bTargetCurrentPending);
        EXPECT_EQ(AwaitingAcquisition().Awaiting(), nullptr);
        if (c.sleeps >= 0) {
            EXPECT_EQ(m_clock.sleeps.load(), c.sleeps);
        }
        if (c.reading) {
            EXPECT_EQ(acquisition.GetTargetCurrentReading(), *c.reading);
            EXPECT_EQ(prompts.MessageCount(), 0u);
        } else {
            EXPECT_EQ(acquisition.GetTargetCurrentReading(), 0.0);
            ASSERT_EQ(prompts.MessageCount(), 1u);
            EXPECT_EQ(prompts.LastMessage().text, kMessage165);
            EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
            EXPECT_EQ(prompts.LastMessage().type, MB_OK | MB_ICONEXCLAMATION);
        }
        if (peer) {
            // A peer that was given up on may take the request in after the requester has
            // gone on.
            EXPECT_TRUE(testsupport::PumpUntil([&] { return !peer->Received().empty(); }));
            const auto received = peer->Received();
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].dwData, 1u);
            EXPECT_EQ(received[0].data, QByteArray("T\0E\0S\0T\0\0\0", 10));
            EXPECT_EQ(received[0].sender, m_mainWindow.Handle()); // wParam: the main window
        }
    }
}

TEST(AwaitingAcquisitionRecord, TakesOnlyTheAwaitedFiniteReply)
{
    const WindowHandle peer = QStringLiteral("0123456789abcdef0123456789abcdef");
    const WindowHandle other = QStringLiteral("fedcba9876543210fedcba9876543210");
    const struct {
        const char* name;
        WindowHandle sender;
        uint64_t inReplyTo;
        QByteArray data;
        bool taken;
    } cases[] = {
        {"the reply", peer, 42, DoubleBytes(1.5e-9), true},
        {"longer than a double", peer, 42, DoubleBytes(-2e-9) + QByteArray("xx"), true},
        {"from another window", other, 42, DoubleBytes(1.5e-9), false},
        {"answering another request", peer, 41, DoubleBytes(1.5e-9), false},
        {"too short", peer, 42, QByteArray(7, '\0'), false},
        {"infinite", peer, 42, DoubleBytes(std::numeric_limits<double>::infinity()), false},
    };
    CAwaitingAcquisition record;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAcquisition acquisition;
        acquisition.m_bTargetCurrentPending = true;
        record.Await(&acquisition, peer, 42);
        CopyDataMessage message;
        message.sender = c.sender;
        message.inReplyTo = c.inReplyTo;
        message.data = c.data;
        EXPECT_EQ(record.OnCopyData(message), 1);
        EXPECT_EQ(record.Awaiting(), c.taken ? nullptr : &acquisition);
        EXPECT_EQ(acquisition.m_bTargetCurrentPending.load(), !c.taken);
        if (c.taken) {
            double expected = 0;
            std::memcpy(&expected, c.data.constData(), sizeof(expected));
            EXPECT_EQ(acquisition.GetTargetCurrentReading(), expected);
        }
        EXPECT_EQ(record.Forget(&acquisition), !c.taken);
    }
    // With nobody awaiting, a reply is dropped and still handled.
    CopyDataMessage stray;
    stray.sender = peer;
    stray.inReplyTo = 42;
    stray.data = DoubleBytes(1.0);
    EXPECT_EQ(record.OnCopyData(stray), 1);
}
