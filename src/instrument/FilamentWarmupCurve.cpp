// The warm-up curve's tick.
#include "instrument/FilamentWarmupCurve.h"

#include <algorithm>
#include <cmath>

namespace {

// The first part of the time, in which the current goes straight to the intermediate one.
constexpr double QUICK_SHARE = 0.05;

} // namespace

FilamentWarmupCurve::Tick FilamentWarmupCurve::At(int64_t elapsedSeconds) const
{
    Tick tick;
    tick.minutesLeft = (static_cast<double>(minutes) * 60.0 - static_cast<double>(elapsedSeconds)) / 60.0;
    // g: the share of the time still to run.
    const double g = tick.minutesLeft / static_cast<double>(minutes);
    tick.progress = 100 - static_cast<int>(std::trunc(g * 100.0));
    if (g <= 0.0) {
        tick.complete = true;
        tick.minutesLeft = 0.0;
        tick.progress = 0;
        tick.current = finalCurrent;
        return tick;
    }
    if (g >= 1.0 - QUICK_SHARE) {
        tick.current = std::min(startCurrent + (1.0 - g) / QUICK_SHARE * (intermediateCurrent - startCurrent),
                                intermediateCurrent);
    } else {
        tick.current = std::min(intermediateCurrent + (finalCurrent - intermediateCurrent) *
                                                          std::sqrt((1.0 - (QUICK_SHARE + g)) / (1.0 - QUICK_SHARE)),
                                finalCurrent);
    }
    return tick;
}
