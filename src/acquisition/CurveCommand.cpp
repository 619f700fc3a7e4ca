// Reading and applying the curve commands of the processing history.
#include "acquisition/CurveCommand.h"

#include "acquisition/CurveArray.h"
#include "acquisition/CurveProcessing.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <climits>

namespace {

// Matches the word anywhere in the line, not only at its start, and only with this exact case.
bool Has(const QString& text, const char* what) { return text.contains(QLatin1String(what), Qt::CaseSensitive); }

// The integer that follows the first skip characters of line; fallback when it is 0 or
// missing.
int NumberAfter(const QString& line, int skip, int fallback)
{
    const std::string rest = line.mid(skip).toStdString();
    const long long n = platform::ParseIntegerC(rest);
    // A parsed 0 counts as missing. The clamp keeps the narrowing cast inside int.
    return n == 0 ? fallback : static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

} // namespace

std::optional<CurveCommand> ParseCurveCommand(const QString& line)
{
    CurveCommand command;
    // The order of the tests decides lines that hold two words. The skips are each word plus one
    // blank: 14 for "Differentiate ", 7 for "Smooth ", 6 for "Scale " and "Shift ".
    if (Has(line, "Differentiate")) {
        command.rule = CurveCommand::Rule::Differentiate;
        command.points = NumberAfter(line, 14, 5);
    } else if (Has(line, "Smooth")) {
        command.rule = CurveCommand::Rule::Smooth;
        command.points = NumberAfter(line, 7, 5);
    } else if (Has(line, "Scale")) {
        command.rule = CurveCommand::Rule::Scale;
        // A bare "Scale" keeps the factor 1.
        if (line.size() > 6)
            command.factor = static_cast<float>(platform::ParseDoubleC(line.mid(6)));
    } else if (Has(line, "ConvertToCounts")) {
        command.rule = CurveCommand::Rule::ConvertToCounts;
    } else if (Has(line, "Shift")) {
        // "Shift dE", optionally followed by " region" and ":curve".
        command.rule = CurveCommand::Rule::Shift;
        const QString text = line.mid(6);
        const int blank = text.indexOf(QLatin1Char(' '));
        // Example: "Shift 1.5 region:2" leaves text "1.5 region:2", with its blank at 3, so the
        // shift is 1.5. The colon at 10 makes onlyCurve 2.
        command.shift = static_cast<float>(platform::ParseDoubleC(blank < 0 ? text : text.left(blank)));
        const int colon = text.indexOf(QLatin1Char(':'));
        // The colon is sought in the whole text, so ":n" sets the curve even without a region
        // word.
        if (colon >= 0)
            command.onlyCurve = static_cast<int>(platform::ParseIntegerC(text.mid(colon + 1).toStdString()));
    } else {
        return std::nullopt;
    }
    return command;
}

// Example: 0.06 eV at 0.025 eV is 2.4, which becomes 2; -0.0375 eV is -1.5, which becomes -2.
int ShiftPointsFor(float shift, float evPerStep) { return StepsOf(shift, evPerStep, true); }

void RunCurveCommand(const CurveCommand& command, const CData<float>& input, CData<float>& output, int shiftPoints)
{
    // command.shift is not read here: a Shift moves by the caller's shiftPoints. The processing
    // functions' 0-or-1 results are dropped. ConvertToCounts writes nothing, so a separate output
    // keeps what it held.
    switch (command.rule) {
    case CurveCommand::Rule::Differentiate:
        DifferentiateCurve(input, output, command.points);
        break;
    case CurveCommand::Rule::Smooth:
        SmoothCurve(input, output, command.points);
        break;
    case CurveCommand::Rule::Scale:
        ScaleCurve(input, output, command.factor);
        break;
    case CurveCommand::Rule::ConvertToCounts:
        break;
    case CurveCommand::Rule::Shift:
        ShiftCurve(input, output, shiftPoints);
        break;
    }
}
