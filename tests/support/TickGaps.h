// Measures whether a thread's event loop keeps running: a timer ticks on it, and the
// longest time without a tick is kept.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace testsupport {

class TickGapMeter {
public:
    // Starts ticking every intervalMs on the calling thread.
    explicit TickGapMeter(int intervalMs = 20)
    {
        m_clock.start();
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Note(); });
        m_timer.start();
    }
    // The longest time without a tick since the start, counting the time since the last.
    qint64 LongestGapMs() const { return std::max(m_longest, m_clock.elapsed() - m_last); }
    int Ticks() const { return m_ticks; }

private:
    void Note()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_ticks;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

} // namespace testsupport
