// The filament warm-up's curve, without any window: for the whole seconds elapsed since
// the warm-up began, the minutes left, the progress and the current to apply. Straight
// from the start current to the intermediate current over the first 5 % of the time, then
// ever more slowly (as a square root) to the final current.
#pragma once

#include <cstdint>

struct FilamentWarmupCurve {
    double startCurrent = 0.0;        // A
    double intermediateCurrent = 0.0; // A
    double finalCurrent = 0.0;        // A
    int minutes = 5;

    struct Tick {
        double minutesLeft = 0.0;
        int progress = 0;      // share of the time run, 0..100; 0 once complete
        bool complete = false; // the time is over: the final current is applied
        double current = 0.0;  // A
    };
    Tick At(int64_t elapsedSeconds) const;
};
