// The survey text block and DIF file writers and the survey text block reader.
#include "acquisition/SurveyTextFile.h"

#include "acquisition/StoredCounts.h"
#include "acquisition/TextFileKind.h"
#include "instrument/AESGunProperties.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"

#include <QDateTime>
#include <QStringList>

#include <climits>
#include <cmath>
#include <limits>
#include <string_view>

using platform::CTextFile;
using platform::QFormatC;

namespace {

constexpr unsigned IDS_NOT_SURVEY_HEADER = 62600;
constexpr unsigned IDS_LINE_TOO_LONG = 62601;
constexpr unsigned IDS_HEADER_INCOMPLETE = 62602;
constexpr unsigned IDS_TIME_PER_STEP_INVALID = 62603;
constexpr unsigned IDS_SWEEPS_INVALID = 62604;
constexpr unsigned IDS_ROW_INVALID = 62605;
constexpr unsigned IDS_TOO_FEW_ROWS = 62606;
constexpr unsigned IDS_ZERO_STEP = 62607;
constexpr unsigned IDS_RANGE_DOES_NOT_FIT = 62608;
constexpr unsigned IDS_ROW_OFF_STEP = 62610;
constexpr unsigned IDS_SURVEY_TOO_MANY_ROWS = 62611;

QString Text(unsigned id) { return platform::LoadStringResource(id); }

// ---- Reading ---------------------------------------------------------------------------

// A data row: the energy and the value, the first two tab-separated fields.
bool ParseRow(const QString& line, double& energy, double& value)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    return fields.size() >= 2 && ParseTextNumber(fields[0], energy) && ParseTextNumber(fields[1], value);
}

// The header line's items: the name, the time per step and the sweeps.
bool ParseHeader(const QString& line, SurveyTextContents& contents, QString& error)
{
    const QStringList items = line.split(QLatin1Char(';'));
    if (items.size() < 5) {
        error = Text(IDS_HEADER_INCOMPLETE);
        return false;
    }
    const QStringList element = items[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList time = items[3].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList sweeps = items[4].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (time.size() < 4 || sweeps.size() < 2) {
        error = Text(IDS_HEADER_INCOMPLETE);
        return false;
    }
    double msPerStep = 0.0;
    if (!ParseTextNumber(time[3], msPerStep) || static_cast<float>(msPerStep) <= 0.0f) {
        error = Text(IDS_TIME_PER_STEP_INVALID);
        return false;
    }
    const QByteArray sweepText = sweeps[1].toLatin1();
    long long sweepCount = 0;
    if (!platform::ParseIntegerStrict(std::string_view(sweepText.constData(), static_cast<size_t>(sweepText.size())),
                                      sweepCount)
        || sweepCount < 1 || sweepCount > INT_MAX) {
        error = Text(IDS_SWEEPS_INVALID);
        return false;
    }
    contents.name = element.size() > 1 ? element[1] : QString();
    contents.msPerStep = static_cast<float>(msPerStep);
    contents.sweeps = static_cast<int>(sweepCount);
    return true;
}

// Reads the lines of one block, numbering them from its header line.
class BlockLines {
public:
    enum class Result { Line, End, Failed };

    BlockLines(CTextFile& file, int firstLine) : m_file(file), m_number(firstLine - 1) {}

    Result Next(QString& line, QString& error)
    {
        ++m_number;
        m_lineStart = m_file.Position();
        switch (m_file.ReadLine(line, SURVEY_TEXT_LINE_CHARS)) {
        case CTextFile::ReadResult::Ok:
            return Result::Line;
        case CTextFile::ReadResult::EndOfFile:
            return Result::End;
        case CTextFile::ReadResult::LineTooLong:
            break;
        }
        error = Text(IDS_LINE_TOO_LONG).arg(m_number).arg(SURVEY_TEXT_LINE_CHARS);
        return Result::Failed;
    }

    // Puts the line last read back, for the next reader.
    void Unread()
    {
        m_file.Seek(m_lineStart);
        --m_number;
    }

    int Number() const { return m_number; }

private:
    CTextFile& m_file;
    int m_number;
    qsizetype m_lineStart = 0;
};

// The count rate a row's counts over all sweeps stand for.
bool AppendRate(CData<float>& rates, double counts, const SurveyTextContents& contents)
{
    const double rate = counts * 1000.0 / (static_cast<double>(contents.sweeps) * contents.msPerStep);
    if (!std::isfinite(rate) || std::fabs(rate) > std::numeric_limits<float>::max())
        return false;
    rates.Set(static_cast<float>(rate), -1);
    return true;
}

bool ReadBlock(CTextFile& file, SurveyTextContents& contents, QString& error, int firstLine,
               const SurveyRowLimit& limit)
{
    if (!IsSurveyTextFile(file)) {
        error = Text(IDS_NOT_SURVEY_HEADER);
        return false;
    }
    BlockLines lines(file, firstLine);
    QString line;
    if (lines.Next(line, error) != BlockLines::Result::Line || !ParseHeader(line, contents, error))
        return false;

    // The optional lines hold ":" or ";"; the first other line is the first data row.
    BlockLines::Result result;
    while ((result = lines.Next(line, error)) == BlockLines::Result::Line
           && (line.contains(QLatin1Char(':')) || line.contains(QLatin1Char(';')))) {
    }
    if (result == BlockLines::Result::Failed)
        return false;
    const auto badRow = [&] {
        error = Text(IDS_ROW_INVALID).arg(lines.Number());
        return false;
    };
    double start = 0.0, energy = 0.0, value = 0.0;
    if (result == BlockLines::Result::End) {
        error = Text(IDS_TOO_FEW_ROWS);
        return false;
    }
    if (!ParseRow(line, start, value) || !AppendRate(contents.rates, value, contents))
        return badRow();

    // The second row gives the step.
    result = lines.Next(line, error);
    if (result == BlockLines::Result::Failed)
        return false;
    if (result == BlockLines::Result::End || line.isEmpty()) {
        error = Text(IDS_TOO_FEW_ROWS);
        return false;
    }
    if (!ParseRow(line, energy, value) || !AppendRate(contents.rates, value, contents))
        return badRow();
    contents.startEnergy = static_cast<float>(start);
    const double step = energy - start;
    if (std::fabs(step) > std::numeric_limits<float>::max()) {
        error = Text(IDS_RANGE_DOES_NOT_FIT);
        return false;
    }
    contents.evPerStep = static_cast<float>(step);
    if (contents.evPerStep == 0.0f) {
        error = Text(IDS_ZERO_STEP);
        return false;
    }

    // Further rows up to an empty line, the header line of the next curve's block (every
    // header holds ";") or the end of the file; the last row gives the end energy. The
    // survey keeps only the start and the step, so every row must lie within a tenth of a
    // step of start + i x step, and that energy must stay in the float range (an export
    // writes it): otherwise the survey would not be the file's.
    const double keptStart = static_cast<double>(contents.startEnergy);
    const double keptStep = static_cast<double>(contents.evPerStep);
    for (int row = 2; (result = lines.Next(line, error)) == BlockLines::Result::Line && !line.isEmpty()
                      && !line.contains(QLatin1Char(';'));
         ++row) {
        if (row >= limit.mostRows) {
            error = limit.refusal;
            return false;
        }
        double rowEnergy = 0.0;
        if (!ParseRow(line, rowEnergy, value) || !AppendRate(contents.rates, value, contents))
            return badRow();
        const double expected = keptStart + row * keptStep;
        if (!(std::fabs(rowEnergy - expected) <= 0.1 * std::fabs(keptStep))) {
            error = Text(IDS_ROW_OFF_STEP).arg(lines.Number());
            return false;
        }
        if (std::fabs(expected) > std::numeric_limits<float>::max()) {
            error = Text(IDS_RANGE_DOES_NOT_FIT);
            return false;
        }
        energy = rowEnergy;
    }
    if (result == BlockLines::Result::Failed)
        return false;
    // The next curve's header, met where an empty line would end the block, is the next
    // block's first line.
    if (result == BlockLines::Result::Line && line.contains(QLatin1Char(';')))
        lines.Unread();
    contents.endEnergy = static_cast<float>(energy);

    // The point count the survey derives from the range must be a number of points.
    const float points = (contents.endEnergy - contents.startEnergy) / contents.evPerStep + 1.0f + 0.5f;
    if (!std::isfinite(points) || std::fabs(points) >= 2147483648.0f) {
        error = Text(IDS_RANGE_DOES_NOT_FIT);
        return false;
    }
    return true;
}

// ---- Writing ---------------------------------------------------------------------------

// A value truncated toward zero to an int, held to the int range; 0 for a value that is
// not a number.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

// The cells of the DIF file: a string cell is "1,0" and its text, a numeric cell
// "0,<number>" and "V", a tuple mark "-1,0" and its word.
const char* const S = "1,0\n";
const char* const D = "-\n";
const char* const V = "V\n";
const char* const BOT = "-1,0\nBOT\n";
const char* const EOD = "-1,0\nEOD\n";

// count string cells "-": the fillers between the labels and between the values.
QString Fillers(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QFormatC("%s%s", S, D);
    return text;
}

} // namespace

bool ParseTextNumber(const QString& field, double& value)
{
    const QByteArray bytes = field.trimmed().toLatin1();
    if (!platform::ParseDoubleStrict(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), value))
        return false;
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

float CountsOverSweeps(float value, float msPerStep, int sweeps)
{
    return value / 1000.0f * msPerStep * static_cast<float>(sweeps);
}

void WriteInformationLines(CTextFile& file, bool systemInformation, const CAESGunProperties* gun)
{
    if (systemInformation) {
        file.Write(QFormatC("System Information V%d: \n", 1));
        file.Write(QFormatC("System ID %s;   Comment %s;\n", "", ""));
    }
    if (gun) {
        const CAESGunProperties& g = *gun;
        file.Write(QFormatC("Gun Properties V%d:\n", 1));
        file.Write(QFormatC("EGun Beam Voltage %g; EGun Target Current %g; EGun Emission Current %g; "
                            "EGun Filament Current %g; EGun Emission Wehnelt Voltage Percent %g; "
                            "Ion Sputter Rate %g;\n",
                            static_cast<double>(g.m_fBeamVoltage), static_cast<double>(g.m_fTargetCurrent),
                            static_cast<double>(g.m_fEmissionCurrent), static_cast<double>(g.m_fFilamentCurrent),
                            static_cast<double>(g.m_fWehnelt), static_cast<double>(g.m_fIonSputterRate)));
    }
}

void WriteSurveyTextBlock(CTextFile& file, const SurveyTextBlock& block)
{
    const QByteArray name = CTextFile::ToLatin1(block.name);
    file.Write(QFormatC("Element %s; Region %d of %d; Depth Cycle %d of %d; Time Per Step %g; Sweeps %d; AES;\n",
                        name.constData(), block.region + 1, block.regions, block.cycle + 1, block.cycles,
                        static_cast<double>(block.msPerStep), block.sweeps));
    WriteInformationLines(file, block.systemInformation, block.gun);
    if (!block.curve)
        return;
    const CData<float>& curve = *block.curve;
    QString rows;
    for (int i = 0; i < curve.GetCount(); ++i) {
        const double energy = static_cast<double>(block.startEnergy) + i * static_cast<double>(block.evPerStep);
        const float counts = CountsOverSweeps(curve.GetAt(i), block.msPerStep, block.sweeps);
        rows += QFormatC("%g\t%g\n", energy, static_cast<double>(counts));
    }
    file.Write(rows);
}

SurveyRowLimit SurveyTextRowLimit()
{
    return {MOST_STORED_POINTS, Text(IDS_SURVEY_TOO_MANY_ROWS).arg(MOST_STORED_POINTS)};
}

bool ReadSurveyTextBlock(CTextFile& file, SurveyTextContents& contents, QString* error, int firstLine)
{
    return ReadSurveyTextBlock(file, contents, error, firstLine, SurveyTextRowLimit());
}

bool ReadSurveyTextBlock(CTextFile& file, SurveyTextContents& contents, QString* error, int firstLine,
                         const SurveyRowLimit& limit)
{
    const qsizetype mark = file.Position();
    SurveyTextContents read;
    QString reason;
    if (!ReadBlock(file, read, reason, firstLine, limit)) {
        file.Seek(mark);
        if (error)
            *error = reason;
        return false;
    }
    contents = read;
    return true;
}

namespace {

// The text of every string cell (the line after each "1,0") in double quotes, a quote
// inside doubled: the string form of the format, without which spreadsheet readers take
// the file for an empty sheet.
QString QuoteStringCells(const QString& cells)
{
    QStringList lines = cells.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == QLatin1String("1,0")) {
            QString& text = lines[++i];
            text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void WriteSurveyDIF(CTextFile& file, const SurveyDifContents& c)
{
    const char q = '"';
    QString out;
    // The header: the table, its sizes (at least 54 vectors, the labels' tuple being 55
    // long) and the start of the data.
    out += QFormatC("TABLE\n0,0\n%c%c\n", q, q);
    out += QFormatC("VECTORS\n0,%d\n%c%c\n", std::max(c.points + 8, 54), q, q);
    out += QFormatC("TUPLES\n0,%d\n%c%c\n", c.curveCount + 2, q, q);
    out += QFormatC("DATA\n0,0\n%c%c\n", q, q);

    // Tuple 1: the labels.
    out += BOT;
    out += QFormatC("%sInstMode\n%sFileType\n%sFilename\n%sFiledate\n%sComment\n%sComment\n%sComment\n", S, S, S, S,
                    S, S, S);
    out += Fillers(5);
    out += QFormatC("%sDataType\n%sMeasMode\n%sScanMode\n%s%s%s%s", S, S, S, S, D, S, D);
    out += QFormatC("%sSystem\n%sSystem\n%sSystem\n%sDAT min\n%s%s%s%s", S, S, S, S, S, D, S, D);
    out += QFormatC("%sNoPoints\n%sNoCycles\n%sNoRegions\n%sPrimE keV\n%sPrimE nA\n%sMltplr V\n", S, S, S, S, S, S);
    out += Fillers(9);
    out += QFormatC("%sRegion #\n%s%s%sLowLim eV\n%sRange eV\n%seV/step\n%st/step ms\n", S, S, D, S, S, S, S);
    out += Fillers(3);
    out += QFormatC("%sRgSweeps\n%s%s%sNoValues\n%sModulate V\n%sRegTime s\n%sScale\n%s%s%s%s", S, S, D, S, S, S, S, S,
                    D, S, D);

    // Tuple 2: the values of the labels.
    out += BOT;
    const QString date = QDateTime::fromSecsSinceEpoch(c.timeAcquired).toString(QStringLiteral("MM/dd/yy"));
    out += QFormatC("%sAES\n%sSUR\n%s", S, S, S) + c.path + QFormatC("\n%s", S) + date + QLatin1Char('\n');
    out += Fillers(8);
    out += QFormatC("%s%s%s%s%scont\n%s%s%s%s%s\n%s\n%s\n", S, c.differentiated ? "dN(E)\n" : "N(E)\n", S, "\n", S, S,
                    D, S, D, S, S, S);
    out += QFormatC("0,0\n%s%s%s%s%s", V, S, D, S, D);
    out += QFormatC("0,1\n%s0,%d\n%s0,1\n", V, c.curveCount, V);
    out += QFormatC("%s0,%g\n%s0,0\n%s0,%g\n%s", V, static_cast<double>(c.beamVoltage / 1000.0f), V, V,
                    static_cast<double>(c.multiplierVoltage), V);
    out += Fillers(9);
    out += QFormatC("0,1\n%s%s%s", V, S, D);
    out += QFormatC("0,%g\n%s0,%g\n%s0,%g\n%s0,%g\n%s", static_cast<double>(c.startEnergy), V,
                    static_cast<double>(c.endEnergy - c.startEnergy), V, static_cast<double>(c.evPerStep), V,
                    static_cast<double>(c.msPerStep), V);
    out += Fillers(3);
    out += QFormatC("0,%d\n%s%s%s0,%d\n%s", c.sweeps, V, S, D, c.points, V);
    out += QFormatC("0,0\n%s0,0\n%s0,1\n%s%s%s", V, V, V, S, D);

    // Tuple 3: the curve's label, its range and its counts.
    out += BOT;
    out += QFormatC("%s.   Pt 1\n%s\n", S, S);
    out += QFormatC("0,%g\n%s0,%g\n%s0,%g\n%s%s\n", static_cast<double>(c.startEnergy), V,
                    static_cast<double>(c.endEnergy), V, static_cast<double>(c.evPerStep), V, S);
    file.Write(QuoteStringCells(out));

    // The counts are numeric cells only, so they are written as they stand: a curve of
    // many points is not split into lines again.
    QString counts;
    if (c.curve) {
        counts.reserve(qsizetype(c.curve->GetCount()) * 16 + 16);
        for (int i = 0; i < c.curve->GetCount(); ++i) {
            const float value = CountsOverSweeps(c.curve->GetAt(i), c.msPerStep, c.sweeps);
            counts += QFormatC("0,%d\n%s", TruncateToInt(value + 0.5), V);
        }
    }
    counts += EOD;
    file.Write(counts);
}
