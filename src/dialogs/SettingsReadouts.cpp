// The settings dialogs' read-outs, with their divisors checked.
#include "dialogs/SettingsReadouts.h"

#include "acquisition/AESSurvey.h"
#include "platform/NumberFormat.h"

#include <climits>
#include <cmath>

namespace {

// A whole count that an int holds.
bool ToCount(double value, int& count)
{
    // Rejects NaN, infinities and anything at or beyond the int limits; otherwise truncates toward
    // zero, so 12.9 becomes 12.
    if (!std::isfinite(value) || value <= static_cast<double>(INT_MIN) || value >= static_cast<double>(INT_MAX))
        return false;
    count = static_cast<int>(value);
    return true;
}

} // namespace

int ReadDecimalInt(const QString& text)
{
    const long long value = platform::ParseIntegerC(text.toStdString());
    // Values beyond int are clamped to its ends rather than wrapped.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool SurveyMinutesReadout(float lower, float upper, float evPerStep, float msPerStep, int sweeps, float& minutes)
{
    // A window without points would make the estimate divide by zero, so the read-out is refused.
    if (CAESSurvey::ComputePoints(lower, upper, evPerStep) <= 0)
        return false;
    const float value = EstimateSurveyMinutes(lower, upper, evPerStep, msPerStep, sweeps);
    if (!std::isfinite(value))
        return false;
    minutes = value;
    return true;
}

bool SurveySweepsReadout(float lower, float upper, float evPerStep, float msPerStep, float minutes, int& sweeps)
{
    const int points = CAESSurvey::ComputePoints(lower, upper, evPerStep);
    if (points <= 0 || msPerStep == 0.0f)
        return false;
    // Adding 0.5 rounds to nearest: 10 minutes of 500 points at 100 ms gives 600000 / 50000 + 0.5
    // = 12.5, so 12 sweeps.
    const double value = static_cast<double>(minutes) * 60000.0 / (static_cast<double>(points) * msPerStep) + 0.5;
    if (!ToCount(value, sweeps))
        return false;
    // The check above only proves the count fits an int; the value written comes from
    // EstimateSurveySweeps.
    sweeps = EstimateSurveySweeps(lower, upper, evPerStep, msPerStep, minutes);
    return true;
}

bool CyclesReadout(float totalMinutes, float cycleMinutes, int& cycles)
{
    if (cycleMinutes == 0.0f)
        return false;
    return ToCount(static_cast<double>(totalMinutes) / cycleMinutes + 0.5, cycles);
}
