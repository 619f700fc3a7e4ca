// The curve commands of the processing history ("Differentiate %d", "Smooth %d",
// "Scale", "ConvertToCounts", "Shift %g"): how a line is read and how it turns one
// input curve into its output, shared by the survey and the alignment.
#pragma once

#include "acquisition/Data.h"

#include <QString>

#include <optional>

struct CurveCommand {
    enum class Rule { Differentiate, Smooth, Scale, ConvertToCounts, Shift };
    Rule rule = Rule::Scale;
    int points = 5;      // Differentiate, Smooth: the number after the word and one blank
    float factor = 1.0f; // Scale: the number after "Scale "
    float shift = 0.0f;  // Shift: eV, the number after "Shift " up to a blank
    int onlyCurve = -1;  // Shift: the curve after a ":" (a region's curve), -1 for every curve
};

// The command a history line names (the first of the five words it contains, in the
// order above), or none. A missing or zero point count reads as 5.
std::optional<CurveCommand> ParseCurveCommand(const QString& line);

// The whole points of an energy shift: shift / evPerStep rounded half away from 0.
int ShiftPointsFor(float shift, float evPerStep);

// Applies the command to input into output (which may be input itself); a Shift moves
// by shiftPoints. ConvertToCounts changes no values.
void RunCurveCommand(const CurveCommand& command, const CData<float>& input, CData<float>& output, int shiftPoints);
