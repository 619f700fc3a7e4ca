// Real and manual clocks.
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
// Taken at static initialisation, so ProcessMilliseconds counts from then rather than from the
// first reading.
const auto g_processStart = std::chrono::steady_clock::now();
RealClock g_realClock;
std::atomic<IClock*> g_clock{&g_realClock};
} // namespace

int64_t RealClock::PerformanceCounter()
{
    // Nanoseconds of the steady clock, which is why PerformanceFrequency reports 1,000,000,000
    // ticks per second.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t RealClock::PerformanceFrequency() { return 1000000000; }

int64_t RealClock::ProcessMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - g_processStart).count();
}

std::time_t RealClock::CalendarTime() { return std::time(nullptr); }

void RealClock::BusyWaitMilliseconds(int64_t ms)
{
    const int64_t start = ProcessMilliseconds();
    // Spins on the process clock, so a wait of zero or less returns at once.
    while (ProcessMilliseconds() < start + ms) {
        // spin: the wait is meant to block without giving up the time slice for long
    }
}

void RealClock::SleepMilliseconds(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ManualClock::ManualClock(std::time_t calendarStart) : m_calendarStart(calendarStart) {}

int64_t ManualClock::PerformanceCounter()
{
    // fetch_add returns the value before the step, so the step is added again to give the advanced
    // time: with 0 stored and a step of 5, this returns 5 and stores 5.
    return m_nowUs.fetch_add(m_stepUs.load()) + m_stepUs.load();
}

int64_t ManualClock::PerformanceFrequency() { return 1000000; }

int64_t ManualClock::ProcessMilliseconds()
{
    // Whole milliseconds, truncated: 1,500 microseconds reads as 1.
    return (m_nowUs.fetch_add(m_stepUs.load()) + m_stepUs.load()) / 1000;
}

std::time_t ManualClock::CalendarTime()
{
    // Does not advance the clock; 2,500,000 microseconds adds 2 seconds.
    return m_calendarStart + static_cast<std::time_t>(m_nowUs.load() / 1000000);
}

void ManualClock::BusyWaitMilliseconds(int64_t ms)
{
    if (ms > 0)
        AdvanceMicroseconds(ms * 1000);
}

void ManualClock::SleepMilliseconds(int64_t ms)
{
    if (ms > 0)
        AdvanceMicroseconds(ms * 1000);
}

void ManualClock::AdvanceMicroseconds(int64_t us)
{
    // Non-positive amounts are ignored, so the clock never goes back.
    if (us > 0)
        m_nowUs.fetch_add(us);
}

IClock& Clock() { return *g_clock.load(); }

void SetClock(IClock* clock) { g_clock.store(clock ? clock : &g_realClock); }

} // namespace platform
