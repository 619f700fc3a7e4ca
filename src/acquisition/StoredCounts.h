// The counts an acquisition's archive block may hold, and their check on reading. The rest
// of the program does integer arithmetic with these counts and builds lists of them (the
// cycle list, the sweep loops, the drawing's cycle scale), so a count past them is damage:
// the document is refused as a damaged file (the archive's generic cause, whose message
// says the file is damaged).
#pragma once

#include "platform/Archive.h"

#include <cstdint>

// Far beyond any run: the points of one sweep (2400 eV at 0.025 eV is 96,001), the sweeps
// of a survey or of a region over all its cycles (1000 a cycle), the cycles of a multiplex
// or depth profile (5000, and continues of 4900 each).
inline constexpr int32_t MOST_STORED_POINTS = 10'000'000;
inline constexpr int32_t MOST_STORED_SWEEPS = 100'000'000;
inline constexpr int32_t MOST_STORED_CYCLES = 1'000'000;

// Throws the archive's exception of a damaged file unless lowest <= value <= highest.
inline void CheckStoredCount(int32_t value, int32_t lowest, int32_t highest, const char* what)
{
    if (value < lowest || value > highest)
        throw platform::CArchiveException(platform::CArchiveException::generic, what);
}
