// The manual clock that workers' waits take time from only as the test lets them.
#include "support/HeldClock.h"

#include <chrono>

namespace testsupport {

HeldClock::HeldClock(platform::ManualClock& inner)
    : m_inner(inner), m_previous(&platform::Clock()), m_testThread(std::this_thread::get_id())
{
    // The previous clock and the test thread are captured before this clock is installed, so the
    // destructor can restore the previous clock.
    platform::SetClock(this);
}

HeldClock::~HeldClock()
{
    // Releasing first wakes any held workers, so the wait for m_inside below can end.
    Release();
    platform::SetClock(m_previous);
    // A worker woken by the release leaves its wait before the clock goes.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_inside == 0; });
}

void HeldClock::Wait(int64_t ms)
{
    // A zero or negative wait passes at once and takes nothing from the allowance.
    if (ms <= 0)
        return;
    if (std::this_thread::get_id() != m_testThread) {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_inside;
        // For example, with 5 ms allowed, a wait of 10 registers in m_wants and blocks; Let(5)
        // raises the allowance to 10, the wait proceeds and leaves 0.
        if (m_held && m_allowedMs < ms) {
            const auto want = m_wants.insert(ms);
            // The notify lets Let and AwaitWorker see the new want.
            m_changed.notify_all();
            while (m_held && m_allowedMs < ms) {
                // With a release predicate set, the worker polls it every millisecond under the
                // lock instead of waiting for a notify.
                if (m_releaseWhen) {
                    m_changed.wait_for(lock, std::chrono::milliseconds(1));
                    if (m_releaseWhen && m_releaseWhen())
                        m_held = false;
                } else {
                    m_changed.wait(lock);
                }
            }
            m_wants.erase(want);
        }
        // Once the clock is released, waits no longer draw on the allowance.
        if (m_held)
            m_allowedMs -= ms;
        m_inner.SleepMilliseconds(ms);
        --m_inside;
        m_changed.notify_all();
        return;
    }
    m_inner.SleepMilliseconds(ms);
}

bool HeldClock::Let(int64_t ms, int limitMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_allowedMs += ms;
        m_changed.notify_all();
    }
    // The woken workers take their time, until one waits for more than is left.
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return !m_held || WorkerWaits(); });
}

bool HeldClock::AwaitWorker(int limitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return !m_held || WorkerWaits(); });
}

// m_wants is ordered, so begin is the smallest want; the result is true only when no waiting
// worker can proceed.
bool HeldClock::WorkerWaits() const { return !m_wants.empty() && *m_wants.begin() > m_allowedMs; }

void HeldClock::ReleaseWhen(std::function<bool()> release)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_releaseWhen = std::move(release);
    m_changed.notify_all();
}

void HeldClock::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = false;
    m_changed.notify_all();
}

} // namespace testsupport
