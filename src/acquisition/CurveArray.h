// The owned curve arrays of the sweeping acquisitions (survey and alignment): their
// archive form, what their graphs read of a curve and of the data's kind, the point
// count of a sweep window, and the settings reads held to the settings dialogs' ranges.
#pragma once

#include "acquisition/Data.h"
#include "graph/SweepGraphSource.h"
#include "platform/Archive.h"

#include <memory>
#include <vector>

using CurveArray = std::vector<std::unique_ptr<CData<float>>>;

// The analyzer's energy range (eV) and its finest step, as the settings dialogs hold them.
inline constexpr float LOWEST_ANALYZER_ENERGY = 0.0f;
inline constexpr float HIGHEST_ANALYZER_ENERGY = 2400.0f;
inline constexpr float FINEST_ANALYZER_STEP = 0.025f;

// The array's count, then each curve's block. Reading checks the count against the
// bytes left before any curve is built.
CurveArray ReadCurveArray(platform::CArchive& ar);
void WriteCurveArray(platform::CArchive& ar, const CurveArray& curves);

class CAcquisition;

// A curve as the graphs read it (empty for none); the values stay the acquisition's.
SurveyCurve SweepCurveOf(const CData<float>* data);
// The kind of data an acquisition shows, from its view flag, history and file.
SurveyDataState DataStateOf(const CAcquisition& acquisition);

// The points of a sweep from lower to upper at evPerStep: (int)((upper - lower) /
// evPerStep + 1 + 0.5) in single precision; 0 for a zero step, a non-finite result or
// one beyond any window the settings allow.
int SweepPointCount(float lower, float upper, float evPerStep);

// How many steps of evPerStep lie in amount: the quotient truncated toward zero (with
// round, rounded half away from zero) and held to +-1e8, far past any curve; 0 when the
// quotient is no number, as with a step of 0 eV from a settings file or a document.
int StepsOf(float amount, float evPerStep, bool round = false);

// A value read from the settings, held to its dialog's range low..high: outside it the
// value gives way to fallback, or to preset when fallback lies outside too.
template <typename T>
T WithinRange(T value, T low, T high, T fallback, T preset)
{
    auto inside = [&](T v) { return v >= low && v <= high; };
    return inside(value) ? value : inside(fallback) ? fallback : preset;
}
