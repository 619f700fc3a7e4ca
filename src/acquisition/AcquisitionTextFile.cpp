// The optional information lines of the text forms, the line reader of the multiplex and
// depth-profile forms and the merge of regions onto one axis for their DIF files.
#include "acquisition/AcquisitionTextFile.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/CurveArray.h"
#include "acquisition/StoredCounts.h"
#include "acquisition/SurveyTextFile.h"
#include "acquisition/TextFileKind.h"
#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"
#include "platform/WaitCursor.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <string_view>

namespace {

constexpr unsigned IDS_LINE_TOO_LONG = 62601;
constexpr unsigned IDS_TEXT_NOT_IMPORTED = 62609;
constexpr unsigned IDS_REGION_TOO_MANY_POINTS = 62637;

} // namespace

CAESGunProperties RefreshedSystemGunProperties()
{
    CAESGunProperties& system = SystemGunProperties();
    if (const CSystemControl* control = AcquisitionControl())
        system.RefreshFromControl(*control);
    return system;
}

ExportInformation CurrentExportInformation()
{
    const IAcquisitionOptions& options = AcquisitionOptions();
    ExportInformation information;
    information.systemInformation = options.GetExportSystemInformation();
    information.gunProperties = options.GetExportGunProperties();
    if (information.gunProperties)
        information.gun = RefreshedSystemGunProperties();
    return information;
}

void WriteExportInformation(platform::CTextFile& file, const ExportInformation& information)
{
    WriteInformationLines(file, information.systemInformation,
                          information.gunProperties ? &information.gun : nullptr);
}

// ---- Reading ---------------------------------------------------------------------------

CRegionTextLines::CRegionTextLines(platform::CTextFile& file) : m_file(file), m_lineStart(file.Position()) {}

CRegionTextLines::Result CRegionTextLines::Next(QString& line, QString& error)
{
    m_lineStart = m_file.Position();
    switch (m_file.ReadLine(line, REGION_TEXT_FIRST_LINE_CHARS)) {
    case platform::CTextFile::ReadResult::Ok:
        ++m_number;
        return Result::Line;
    case platform::CTextFile::ReadResult::EndOfFile:
        return Result::End;
    case platform::CTextFile::ReadResult::LineTooLong:
        break;
    }
    ++m_number;
    error = platform::LoadStringResource(IDS_LINE_TOO_LONG).arg(m_number).arg(REGION_TEXT_FIRST_LINE_CHARS);
    return Result::Failed;
}

void CRegionTextLines::Unread()
{
    if (m_file.Position() == m_lineStart)
        return;
    m_file.Seek(m_lineStart);
    --m_number;
}

int64_t CRegionTextLines::CountLines(qsizetype from, qsizetype to) const
{
    const QByteArray& bytes = m_file.Bytes();
    from = std::clamp<qsizetype>(from, 0, bytes.size());
    to = std::clamp<qsizetype>(to, from, bytes.size());
    return std::count(bytes.constData() + from, bytes.constData() + to, '\n');
}

bool CRegionTextLines::ReadSurveyBlock(SurveyTextContents& contents, QString& error)
{
    const qsizetype before = m_file.Position();
    // Made once: a profile reads a block for every cycle of every region.
    static const SurveyRowLimit limit{MOST_REGION_POINTS, platform::LoadStringResource(IDS_REGION_TOO_MANY_POINTS)
                                                              .arg(MOST_REGION_POINTS)
                                                              .arg(double(LOWEST_ANALYZER_ENERGY))
                                                              .arg(double(HIGHEST_ANALYZER_ENERGY))
                                                              .arg(FINEST_COMMON_STEP)};
    if (!ReadSurveyTextBlock(m_file, contents, &error, m_number + 1, limit))
        return false;
    const qsizetype after = m_file.Position();
    m_number += static_cast<int>(CountLines(before, after));
    // A block read up to the end of a file whose last line has no line end.
    if (after >= m_file.Bytes().size() && after > before && !m_file.Bytes().endsWith('\n'))
        ++m_number;
    m_lineStart = after;
    return true;
}

void ShowTextImportRefusal(const platform::CTextFile& file, const QString& reason)
{
    platform::AppMessageBox(nullptr, platform::LoadStringResource(IDS_TEXT_NOT_IMPORTED).arg(file.Path(), reason),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

QString WordOf(const QString& text, int word)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return word >= 1 && word <= words.size() ? words[word - 1] : QString();
}

bool ParseCount(const QString& text, int& value, int minimum)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    long long parsed = 0;
    if (!platform::ParseIntegerStrict(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), parsed)
        || parsed < minimum || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

qint64 MostTextImportBytes(platform::CTextFile& head)
{
    // A row is written "%g\t%g" with CR LF, at most 29 bytes; a block's header and its
    // optional lines, and each line of a file's own header, stay within a few kilobytes.
    constexpr double ROW_BYTES = 64.0;
    constexpr double LINES_BYTES = 8192.0;
    constexpr double TABLE_ROW_BYTES = double(REGION_TEXT_FIRST_LINE_CHARS + 2);
    const auto block = [](double points) { return LINES_BYTES + points * ROW_BYTES; };
    const qsizetype mark = head.Position();
    const int type = DetectTextFileType(head);
    head.Seek(mark);
    QString line;
    head.ReadString(line, REGION_TEXT_FIRST_LINE_CHARS);
    head.Seek(mark);
    const QStringList parts = line.split(QLatin1Char(';'));
    const auto count = [&](int part, int word) {
        int value = 1;
        if (part >= parts.size() || !ParseCount(WordOf(parts[part], word), value))
            return 1.0;
        return double(value);
    };
    double most = block(MOST_REGION_POINTS);
    if (type == ACQUISITION_TYPE_SURVEY) {
        most = block(MOST_STORED_POINTS);
    } else if (type == ACQUISITION_TYPE_MULTIPLEX) {
        most = LINES_BYTES + count(1, 2) * block(MOST_REGION_POINTS);
    } else if (type == ACQUISITION_TYPE_DEPTH_PROFILE) {
        const double cycles = count(0, 3);
        most = LINES_BYTES + cycles * TABLE_ROW_BYTES + cycles * count(1, 2) * block(MOST_REGION_POINTS);
    }
    return most >= double(MOST_TEXT_IMPORT_BYTES) ? MOST_TEXT_IMPORT_BYTES : static_cast<qint64>(most);
}

// ---- The combined survey of a DIF file -------------------------------------------------------

namespace {

constexpr unsigned IDS_MERGE_NO_REGIONS = 62756;
constexpr unsigned IDS_MERGE_NO_COMMON_STEP = 62757;
constexpr unsigned IDS_MERGE_WIDER_THAN_ANALYZER = 62758;
constexpr unsigned IDS_MERGE_TOO_MANY_POINTS = 62759;

// The points of an axis from lower to upper at step, as the survey counts them but in
// double precision, so that an axis of any length is counted.
double AxisPoints(double lower, double upper, double step) { return std::floor((upper - lower) / step + 1.5); }

// The most points a merged axis may hold, as many as a region may. Regions the instrument
// recorded never need more; only regions read from a text file, with steps finer than the
// analyzer takes, can, and their merge would fill tens of millions of points between a
// handful of values.
constexpr int MOST_MERGED_POINTS = MOST_REGION_POINTS;
static_assert(MOST_REGION_POINTS == static_cast<int>((double(HIGHEST_ANALYZER_ENERGY) - double(LOWEST_ANALYZER_ENERGY))
                                                         / FINEST_COMMON_STEP + 1.5),
              "a region holds the analyzer's whole range at the finest common step");
static_assert(MOST_MERGED_POINTS <= MOST_STORED_POINTS, "a merged axis must be one a stored survey may hold");

// The combined axis of the regions.
struct CombinedAxis {
    float start = 0.0f;
    float end = 0.0f;
    float evPerStep = 0.0f;
    float msPerStep = 0.0f;
    int sweeps = 0;
};

// The regions' combined axis; false with the reason in why when there is none: no
// regions, no common step each region's step is a whole multiple of, a span wider than
// the analyzer's energy range (more points than that range holds at the common step), or
// more points than a merged axis may hold.
bool CombineRegionAxes(const std::vector<const CAESSurvey*>& regions, CombinedAxis& axis, QString& why)
{
    if (regions.empty()) {
        why = platform::LoadStringResource(IDS_MERGE_NO_REGIONS);
        return false;
    }
    why = platform::LoadStringResource(IDS_MERGE_NO_COMMON_STEP);
    CombinedAxis combined;
    combined.start = VALUE_UNSET;
    combined.end = 0.0f;
    for (size_t i = 0; i < regions.size(); ++i) {
        const CAESSurvey& region = *regions[i];
        combined.start = std::min(combined.start, region.GetStartEnergy());
        combined.end = std::max(combined.end, region.GetEndEnergy());
        combined.sweeps = std::max(combined.sweeps, region.m_nSweeps.load());
        combined.msPerStep = std::max(combined.msPerStep, region.GetTimePerStep());
        const float step = region.GetEvPerStep();
        if (!(step > 0.0f))
            return false;
        combined.evPerStep = i == 0 ? step : FloatRemainderStep(combined.evPerStep, step);
    }
    if (!(combined.evPerStep > 0.0f) || !std::isfinite(combined.evPerStep))
        return false;
    // Every region's step must span a whole number of common steps (within the rounding
    // of single precision), or its repeated values would drift off their energies.
    for (const CAESSurvey* region : regions) {
        const double ratio = double(region->GetEvPerStep()) / double(combined.evPerStep);
        if (std::fabs(ratio - std::round(ratio)) > 1e-3 || std::round(ratio) < 1.0)
            return false;
    }
    // The merge fills every step from the lowest to the highest energy, so its size is
    // checked before anything is built.
    const double step = combined.evPerStep;
    const double points = AxisPoints(combined.start, combined.end, step);
    if (!(points <= AxisPoints(LOWEST_ANALYZER_ENERGY, HIGHEST_ANALYZER_ENERGY, step))) {
        why = platform::LoadStringResource(IDS_MERGE_WIDER_THAN_ANALYZER)
                  .arg(double(combined.start))
                  .arg(double(combined.end))
                  .arg(double(LOWEST_ANALYZER_ENERGY))
                  .arg(double(HIGHEST_ANALYZER_ENERGY));
        return false;
    }
    if (!(points <= MOST_MERGED_POINTS)) {
        why = platform::LoadStringResource(IDS_MERGE_TOO_MANY_POINTS)
                  .arg(step)
                  .arg(points, 0, 'f', 0)
                  .arg(MOST_MERGED_POINTS)
                  .arg(FINEST_COMMON_STEP);
        return false;
    }
    why.clear();
    axis = combined;
    return true;
}

void MergeRegionSpectra(const std::vector<const CAESSurvey*>& regions, int spectrum, const CombinedAxis& axis,
                        int points, CData<float>& curve)
{
    // The fill: half the smallest minimum of the spectra merged.
    float smallest = VALUE_UNSET;
    bool any = false;
    for (const CAESSurvey* region : regions) {
        std::lock_guard<std::recursive_mutex> lock(region->DataMutex());
        const CSurvey::Curve* values = region->GetCurve(spectrum);
        if (values && values->GetCount() > 0) {
            smallest = std::min(smallest, values->GetMinimum());
            any = true;
        }
    }
    const float fill = any ? 0.5f * smallest : 0.0f;
    std::vector<float> merged(static_cast<size_t>(std::max(points, 0)), fill);
    const int size = static_cast<int>(merged.size());

    for (const CAESSurvey* region : regions) {
        std::lock_guard<std::recursive_mutex> lock(region->DataMutex());
        const CSurvey::Curve* values = region->GetCurve(spectrum);
        if (!values)
            continue;
        int i = static_cast<int>((region->GetStartEnergy() - axis.start) / axis.evPerStep);
        const int k = std::max(static_cast<int>(std::lround(region->GetEvPerStep() / axis.evPerStep)), 1);
        const int64_t span = int64_t(std::min(region->m_nPoints.load(), values->GetCount())) * k;
        int t = 0;
        for (int64_t j = 0; j < span && i < size; ++j, ++i) {
            if (j % k == 0) {
                const float value = values->GetAt(t++);
                if (i >= 0)
                    merged[static_cast<size_t>(i)] = value;
            } else if (i > 0) {
                merged[static_cast<size_t>(i)] = merged[static_cast<size_t>(i - 1)];
            }
        }
    }

    curve.Clear();
    for (float value : merged)
        curve.Set(value, -1);
}

} // namespace

std::unique_ptr<CAESSurvey> MergeRegions(const std::vector<const CAESSurvey*>& regions, int spectrum,
                                         const CAESGunProperties& gun, float multiplierVoltage, int64_t timeAcquired,
                                         QString* why)
{
    CombinedAxis axis;
    QString reason;
    if (!CombineRegionAxes(regions, axis, reason)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    auto survey = std::make_unique<CAESSurvey>(axis.start, axis.end, axis.evPerStep, axis.msPerStep, axis.sweeps);
    survey->m_gunProperties = gun;
    survey->m_fMultiplierVoltage = multiplierVoltage;
    survey->m_timeAcquired = timeAcquired;
    MergeRegionSpectra(regions, spectrum, axis, survey->m_nPoints, *survey->AddCurve());
    survey->ApplyProcessing(QStringLiteral("Scale"), false);
    return survey;
}

bool ReadRegionTextFile(platform::CTextFile& file, const std::function<bool(CRegionTextLines&, QString&)>& read)
{
    const qsizetype mark = file.Position();
    platform::CWaitCursor wait;
    CRegionTextLines lines(file);
    QString reason;
    const bool done = read(lines, reason);
    file.Seek(mark);
    if (!done)
        ShowTextImportRefusal(file, reason);
    return done;
}
