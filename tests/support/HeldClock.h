// A manual clock whose time moves for worker threads only as far as the test lets it, so
// that a test looks at a worker's run at the moment it chooses, however busy the machine.
#pragma once

#include "platform/Clock.h"
#include "support/PumpEvents.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace testsupport {

// Reads pass to the manual clock underneath. Sleeps and busy waits of the thread that made
// the clock (the test's) pass at once, as on the manual clock; those of any other thread
// wait while held until the test has let that much time pass. Released, every wait passes
// at once again. It is the program's clock while it lives, and gives the one before it
// back when it goes; workers must have ended by then.
class HeldClock final : public platform::IClock {
public:
    explicit HeldClock(platform::ManualClock& inner);
    ~HeldClock() override;
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    int64_t PerformanceCounter() override { return m_inner.PerformanceCounter(); }
    int64_t PerformanceFrequency() override { return m_inner.PerformanceFrequency(); }
    int64_t ProcessMilliseconds() override { return m_inner.ProcessMilliseconds(); }
    std::time_t CalendarTime() override { return m_inner.CalendarTime(); }
    void BusyWaitMilliseconds(int64_t ms) override { Wait(ms); }
    void SleepMilliseconds(int64_t ms) override { Wait(ms); }

    // Lets the workers' waits take ms milliseconds more in all, and returns once a worker
    // waits again for time it has not been let have, or limitMs of real time have passed
    // (false then: only a worker that hangs or never waits again comes near the default,
    // however busy the machine).
    bool Let(int64_t ms, int limitMs = kPatienceMs);
    // Returns once a worker waits for time it has not been let have (false after limitMs).
    bool AwaitWorker(int limitMs = kPatienceMs);
    // From now on waits pass at once, as on the manual clock.
    void Release();
    // The clock releases itself once release() holds, which a waiting worker asks every
    // millisecond: for a test whose thread cannot let time pass, as when it joins the
    // workers in a shut-down that release() sees beginning.
    void ReleaseWhen(std::function<bool()> release);

private:
    void Wait(int64_t ms);
    // A worker waits for more time than it has been let have (the lock held).
    bool WorkerWaits() const;

    platform::ManualClock& m_inner;
    platform::IClock* const m_previous;
    const std::thread::id m_testThread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = true;
    int64_t m_allowedMs = 0;
    std::multiset<int64_t> m_wants; // the waits of the workers waiting now
    std::function<bool()> m_releaseWhen;
    int m_inside = 0; // workers in a wait, which the clock's end waits for
};

} // namespace testsupport
