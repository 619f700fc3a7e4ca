// The repeat counter of the view's arrow keys, on the process clock.
#include "app/KeyRepeatCounter.h"

#include "platform/Clock.h"

KeyRepeatCounter::KeyRepeatCounter(int interval, int threshold)
    : m_lastPress(platform::Clock().ProcessMilliseconds()), m_nInterval(interval), m_nThreshold(threshold)
{
}

bool KeyRepeatCounter::Press()
{
    const int64_t now = platform::Clock().ProcessMilliseconds();
    const int64_t elapsed = now - m_lastPress;
    m_nRepeats = elapsed < m_nInterval ? m_nRepeats + 1 : 0;
    m_lastPress = now;
    return m_nRepeats > m_nThreshold;
}
