// The process's clock: the high-resolution counter, milliseconds since the process
// started, calendar time and busy waits, behind one interface so that tests and the
// simulated instrument can run on a manual clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // High-resolution counter and its ticks per second.
    virtual int64_t PerformanceCounter() = 0;
    virtual int64_t PerformanceFrequency() = 0;
    // Milliseconds since the process started (a monotonic wall clock).
    virtual int64_t ProcessMilliseconds() = 0;
    // Calendar time in seconds since 1970.
    virtual std::time_t CalendarTime() = 0;
    // Blocks the calling thread for ms milliseconds without processing messages.
    virtual void BusyWaitMilliseconds(int64_t ms) = 0;
    // Lets the calling thread sleep (used where a Part sleeps rather than spins).
    virtual void SleepMilliseconds(int64_t ms) = 0;
};

// The real clock: steady clock for the counter and the process clock, the system clock
// for calendar time.
class RealClock final : public IClock {
public:
    int64_t PerformanceCounter() override;
    int64_t PerformanceFrequency() override;
    int64_t ProcessMilliseconds() override;
    std::time_t CalendarTime() override;
    void BusyWaitMilliseconds(int64_t ms) override;
    void SleepMilliseconds(int64_t ms) override;
};

// A clock that moves only when told to: waits and sleeps advance it at once, and an
// optional step advances it on every counter reading, so loops that wait for time
// to pass always end.
class ManualClock final : public IClock {
public:
    explicit ManualClock(std::time_t calendarStart = 1700000000);
    int64_t PerformanceCounter() override;     // microseconds
    int64_t PerformanceFrequency() override;   // 1,000,000
    int64_t ProcessMilliseconds() override;
    std::time_t CalendarTime() override;
    void BusyWaitMilliseconds(int64_t ms) override;
    void SleepMilliseconds(int64_t ms) override;

    void AdvanceMicroseconds(int64_t us);
    void AdvanceMilliseconds(int64_t ms) { AdvanceMicroseconds(ms * 1000); }
    // Each counter or process-clock reading advances the clock by this much first.
    void SetStepPerReadingMicroseconds(int64_t us) { m_stepUs = us; }
    int64_t NowMicroseconds() const { return m_nowUs.load(); }

private:
    std::atomic<int64_t> m_nowUs{0};
    std::atomic<int64_t> m_stepUs{0};
    std::time_t m_calendarStart;
};

// The clock the program uses; the real clock unless a test or the simulator sets another.
IClock& Clock();
// Sets the clock (nullptr restores the real clock). The clock must outlive its use.
void SetClock(IClock* clock);

} // namespace platform
