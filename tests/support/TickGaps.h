// Shows whether a thread's event loop keeps running: a timer ticks on it, and its ticks
// are counted. A test asserts how many ticks came, never how long one took, so that a
// machine busy with other programs does not fail it (the longest stall is measured by
// bench_conversation_wait instead).
#pragma once

#include <QTimer>

namespace testsupport {

class TickCounter {
public:
    // Starts ticking every intervalMs on the calling thread.
    explicit TickCounter(int intervalMs = 20)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start();
    }
    int Ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    int m_ticks = 0;
};

} // namespace testsupport
