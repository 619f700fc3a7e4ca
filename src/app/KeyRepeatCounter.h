// Counts quick repeats of one key: a press less than the interval after the one before
// continues a run, a longer gap starts a new one, and a press is fast once the run has
// gone past the threshold.
#pragma once

#include <cstdint>

class KeyRepeatCounter {
public:
    // The time of the last press starts at the clock's present reading.
    KeyRepeatCounter(int interval = 200, int threshold = 12);

    // One press now: true when it is fast (more than threshold quick repeats before it).
    bool Press();

private:
    int64_t m_lastPress;   // the process clock's milliseconds
    int m_nRepeats = 0;
    int m_nInterval;       // ms
    int m_nThreshold;
};
