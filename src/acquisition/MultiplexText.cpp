// The multiplex's text and DIF files: the text form (header, optional lines, region names
// and results, one survey block per region), its probe and reader, and the DIF file of
// all regions merged into one survey.
#include "acquisition/AESMultiplex.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTextFile.h"
#include "acquisition/SurveyTextFile.h"
#include "acquisition/TextFileKind.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"

#include <QStringList>

#include <algorithm>
#include <mutex>

using platform::CTextFile;
using platform::QFormatC;

namespace {

constexpr unsigned IDS_MULTIPLEX_HEADER_INVALID = 62620;
constexpr unsigned IDS_MULTIPLEX_NO_VALUES = 62621;
constexpr unsigned IDS_MULTIPLEX_VALUES_INVALID = 62622;
constexpr unsigned IDS_MULTIPLEX_REGION_INVALID = 62623;

QString Text(unsigned id) { return platform::LoadStringResource(id); }

// What a multiplex text file holds, read whole before the multiplex takes it.
struct MultiplexText {
    int cycles = 0;
    std::vector<float> values;
    CMultiplex::RegionArray regions;
};

bool ReadMultiplexText(CRegionTextLines& lines, const CAESGunProperties& gun, MultiplexText& text, QString& error)
{
    using Result = CRegionTextLines::Result;
    QString line;
    Result result = lines.Next(line, error);
    if (result == Result::Failed)
        return false;
    // "Cycles %d; Regions %d; AES;"
    const QStringList parts = line.split(QLatin1Char(';'));
    int regions = 0;
    if (result != Result::Line || parts.size() < 2 || !ParseCount(WordOf(parts[0], 2), text.cycles)
        || !ParseCount(WordOf(parts[1], 2), regions)) {
        error = Text(IDS_MULTIPLEX_HEADER_INVALID);
        return false;
    }

    // The optional lines hold ":" or ";"; the first other line holds the names, which
    // the region blocks give again, and the next one the values.
    while ((result = lines.Next(line, error)) == Result::Line
           && (line.contains(QLatin1Char(':')) || line.contains(QLatin1Char(';')))) {
    }
    if (result == Result::Line)
        result = lines.Next(line, error);
    if (result == Result::Failed)
        return false;
    if (result == Result::End) {
        error = Text(IDS_MULTIPLEX_NO_VALUES);
        return false;
    }
    // The values line bounds the regions: no region is made that it gives no value for.
    const QStringList tokens = line.split(QLatin1Char('\t'));
    if (tokens.size() < regions) {
        error = Text(IDS_MULTIPLEX_VALUES_INVALID).arg(lines.Number()).arg(regions);
        return false;
    }
    for (int i = 0; i < regions; ++i) {
        double value = 0.0;
        if (!ParseTextNumber(tokens[i], value)) {
            error = Text(IDS_MULTIPLEX_VALUES_INVALID).arg(lines.Number()).arg(regions);
            return false;
        }
        text.values.push_back(static_cast<float>(value));
    }

    for (int i = 0; i < regions; ++i) {
        SurveyTextContents block;
        QString reason;
        if (!lines.ReadSurveyBlock(block, reason)) {
            error = Text(IDS_MULTIPLEX_REGION_INVALID).arg(i + 1).arg(reason);
            return false;
        }
        auto region = std::make_unique<CAESSurvey>();
        region->AppendTextCurve(block, gun);
        text.regions.push_back(std::move(region));
    }
    return true;
}

} // namespace

bool CAESMultiplex::IsTextFile(CTextFile& file) { return IsMultiplexTextFile(file); }

bool CAESMultiplex::ExportText(CTextFile& file)
{
    const ExportInformation information = CurrentExportInformation();
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    const int regions = std::min(m_nRegions.load(), GetRegionListSize());
    file.Write(QFormatC("Cycles %d; Regions %d; AES;\n", m_nCycles.load(), regions));
    WriteExportInformation(file, information);
    QString names, values;
    for (int i = 0; i < regions; ++i) {
        names += GetRegion(i)->m_strName + QLatin1Char('\t');
        // A region without a result (a run that never completed) writes 0.
        const Result* result = GetResult(i);
        const float value = result && result->GetCount() > 0 ? result->GetAt(0) : 0.0f;
        values += QFormatC("%g\t", static_cast<double>(value));
    }
    file.Write(names + QLatin1Char('\n'));
    file.Write(values + QLatin1Char('\n'));
    for (int i = 0; i < regions; ++i) {
        GetRegion(i)->ExportCurveText(file, 0, 1, i, regions, false);
        file.Write(QStringLiteral("\n"));
    }
    return true;
}

bool CAESMultiplex::ImportText(CTextFile& file)
{
    if (!IsMultiplexTextFile(file))
        return false;
    MultiplexText text;
    auto read = [&](CRegionTextLines& lines, const CAESGunProperties& gun, QString& error) {
        return ReadMultiplexText(lines, gun, text, error);
    };
    return ImportRegionText(file, read, [&](const CAESGunProperties&) {
        m_regions = std::move(text.regions);
        m_nRegions = static_cast<int>(m_regions.size());
        m_nCycles = text.cycles;
        for (float value : text.values) {
            m_rawResults.push_back(std::make_unique<Result>(0));
            m_rawResults.back()->Set(value, 0);
        }
    });
}

bool CAESMultiplex::ExportDIF(CTextFile& file)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    QString why;
    const std::unique_ptr<CAESSurvey> combined =
        MergeRegions(RegionsInUse(), 0, m_gunProperties, m_fMultiplierVoltage, GetTimeAcquired(), &why);
    if (!combined) {
        SetExportFailure(why);
        return false;
    }
    return combined->ExportCurveDIF(file, 0) != 0;
}
