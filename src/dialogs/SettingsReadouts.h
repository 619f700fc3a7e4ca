// The settings dialogs' derived read-outs: the minutes a survey takes and the sweeps
// (or cycles) that fill a time. Each answers false, leaving the shown field as it is,
// where its divisor is 0 or its result no number: a window without points, a time per
// step of 0, a multiplex without regions.
#pragma once

#include <QString>

// The text read as a decimal integer from its start, as the dialogs read sweeps and
// cycles ("12abc" is 12, text without digits 0).
int ReadDecimalInt(const QString& text);

bool SurveyMinutesReadout(float lower, float upper, float evPerStep, float msPerStep, int sweeps, float& minutes);
bool SurveySweepsReadout(float lower, float upper, float evPerStep, float msPerStep, float minutes, int& sweeps);
// (int)(totalMinutes / cycleMinutes + 0.5).
bool CyclesReadout(float totalMinutes, float cycleMinutes, int& cycles);
