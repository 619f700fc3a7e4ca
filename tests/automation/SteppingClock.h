// A manual clock for tests that act while an automation event waits.
#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <thread>

// The manual clock whose waits and sleeps also take a few real milliseconds, so that a test can
// act while an event waits.
class SteppingClock final : public platform::IClock {
public:
    explicit SteppingClock(platform::ManualClock& inner) : m_inner(inner) {}
    int64_t PerformanceCounter() override { return m_inner.PerformanceCounter(); }
    int64_t PerformanceFrequency() override { return m_inner.PerformanceFrequency(); }
    int64_t ProcessMilliseconds() override { return m_inner.ProcessMilliseconds(); }
    std::time_t CalendarTime() override { return m_inner.CalendarTime(); }
    void BusyWaitMilliseconds(int64_t ms) override
    {
        m_inner.BusyWaitMilliseconds(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void SleepMilliseconds(int64_t ms) override
    {
        m_inner.SleepMilliseconds(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    platform::ManualClock& m_inner;
};

