// The depth profile's text and DIF files: the text form (header with the sputter time,
// pre-sputter line, optional lines, the table of values per cycle and region, one survey
// block per cycle and region), its probe and reader, and the DIF export of chosen cycles,
// one file per cycle holding that cycle's regions merged into one survey.
#include "acquisition/AESDepthProfile.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTextFile.h"
#include "acquisition/StoredCounts.h"
#include "acquisition/SurveyTextFile.h"
#include "acquisition/TextFileKind.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <mutex>

using platform::CTextFile;
using platform::QFormatC;

namespace {

constexpr unsigned IDS_PROFILE_HEADER_INVALID = 62630;
constexpr unsigned IDS_PROFILE_PRE_SPUTTER_INVALID = 62631;
constexpr unsigned IDS_PROFILE_NO_TABLE = 62632;
constexpr unsigned IDS_PROFILE_ROW_INVALID = 62633;
constexpr unsigned IDS_PROFILE_ROWS_NOT_CYCLES = 62634;
constexpr unsigned IDS_PROFILE_REGION_INVALID = 62635;
constexpr unsigned IDS_PROFILE_REGION_MISMATCH = 62636;
constexpr unsigned IDS_CYCLE_FILE_NOT_WRITTEN = 62755;

QString Text(unsigned id) { return platform::LoadStringResource(id); }

int WholeSeconds(float minutes) { return static_cast<int>(minutes * 60.0f + 0.5f); }

int ChooseEveryCycle(int cycles, int /*preSputterCycles*/, int* first, int* last)
{
    *first = 0;
    *last = cycles - 1;
    return platform::IDOK;
}

std::atomic<ProfileCycleChooser> g_cycleChooser{&ChooseEveryCycle};

// What a depth-profile text file holds, read whole before the profile takes it.
struct DepthProfileText {
    int cycles = 0;
    int sputterMode = SPUTTER_INTERVAL;
    int sputterSeconds = 0;
    int preSputterCycles = 1;
    std::vector<std::vector<float>> rows; // one per cycle, one value per region
    CDepthProfile::RegionArray regions;
};

// The header line: "Depth Cycles %d; Regions %d; SputterTime <mode> %d; AES;".
bool ReadHeader(CRegionTextLines& lines, DepthProfileText& text, int& regions, QString& error)
{
    QString line;
    const CRegionTextLines::Result result = lines.Next(line, error);
    if (result == CRegionTextLines::Result::Failed)
        return false;
    const QStringList parts = line.split(QLatin1Char(';'));
    if (result != CRegionTextLines::Result::Line || parts.size() < 3 || !ParseCount(WordOf(parts[0], 3), text.cycles)
        || !ParseCount(WordOf(parts[1], 2), regions) || !ParseCount(WordOf(parts[2], 3), text.sputterSeconds)) {
        error = Text(IDS_PROFILE_HEADER_INVALID);
        return false;
    }
    text.sputterMode = WordOf(parts[2], 2) == QLatin1String("Interval") ? SPUTTER_INTERVAL : SPUTTER_CONTINUOUS;
    return true;
}

// The table: a row per cycle up to an empty line, the first survey block (read again
// afterwards) or the end of the file. Each row's values make one row of the table, so
// no more is held than the file gives.
bool ReadTable(CRegionTextLines& lines, int regions, DepthProfileText& text, QString& error)
{
    using Result = CRegionTextLines::Result;
    QString line;
    Result result;
    while ((result = lines.Next(line, error)) == Result::Line) {
        if (line.isEmpty())
            break;
        const QStringList tokens = line.split(QLatin1Char('\t'));
        if (tokens[0].contains(QLatin1String("Element"))) {
            lines.Unread();
            break;
        }
        std::vector<float> row;
        for (int j = 1; j <= regions; ++j) {
            double value = 0.0;
            if (j >= tokens.size() || !ParseTextNumber(tokens[j], value)) {
                error = Text(IDS_PROFILE_ROW_INVALID).arg(lines.Number()).arg(regions);
                return false;
            }
            row.push_back(static_cast<float>(value));
        }
        text.rows.push_back(std::move(row));
    }
    if (result == Result::Failed)
        return false;
    if (static_cast<int64_t>(text.rows.size()) != text.cycles) {
        error = Text(IDS_PROFILE_ROWS_NOT_CYCLES).arg(text.rows.size()).arg(text.cycles);
        return false;
    }
    return true;
}

// Whether a later cycle's block fits the region its first cycle made.
bool SameRegion(const CAESSurvey& region, const SurveyTextContents& block)
{
    std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
    const CSurvey::Curve* first = region.GetRawCurve(0);
    return region.m_strName == block.name && region.m_fStartEnergy == block.startEnergy
           && region.m_fEndEnergy == block.endEnergy && region.m_fEvPerStep == block.evPerStep
           && region.m_fTimePerStep == block.msPerStep && region.m_nSweeps == block.sweeps && first
           && first->GetCount() == block.rates.GetCount();
}

bool ReadDepthProfileText(CRegionTextLines& lines, const CAESGunProperties& gun, DepthProfileText& text,
                          QString& error)
{
    using Result = CRegionTextLines::Result;
    int regions = 0;
    if (!ReadHeader(lines, text, regions, error))
        return false;

    // "NumberOfPreSputterCycles %d;", or 1 pre-sputter cycle when the line is not there.
    QString line;
    Result result = lines.Next(line, error);
    if (result == Result::Failed)
        return false;
    if (result == Result::End) {
        error = Text(IDS_PROFILE_NO_TABLE);
        return false;
    }
    const QString beforeSemicolon = line.section(QLatin1Char(';'), 0, 0);
    if (WordOf(beforeSemicolon, 1) == QLatin1String("NumberOfPreSputterCycles")) {
        // A count past what a stored profile may hold would overflow the cycle list and the
        // drawing, and the document saved from it could not be opened again.
        if (!ParseCount(WordOf(beforeSemicolon, 2), text.preSputterCycles, 0)
            || text.preSputterCycles > MOST_STORED_CYCLES) {
            error = Text(IDS_PROFILE_PRE_SPUTTER_INVALID);
            return false;
        }
    } else {
        text.preSputterCycles = 1;
        lines.Unread();
    }

    // The optional lines hold ":" or ";"; the first other line is the names line.
    while ((result = lines.Next(line, error)) == Result::Line
           && (line.contains(QLatin1Char(':')) || line.contains(QLatin1Char(';')))) {
    }
    if (result == Result::Failed)
        return false;
    if (result == Result::End) {
        error = Text(IDS_PROFILE_NO_TABLE);
        return false;
    }
    if (!ReadTable(lines, regions, text, error))
        return false;

    // The survey blocks, cycle by cycle, each cycle's regions in order.
    for (int i = 0; i < text.cycles; ++i) {
        for (int j = 0; j < regions; ++j) {
            SurveyTextContents block;
            QString reason;
            if (!lines.ReadSurveyBlock(block, reason)) {
                error = Text(IDS_PROFILE_REGION_INVALID).arg(j + 1).arg(i + 1).arg(reason);
                return false;
            }
            if (i == 0) {
                text.regions.push_back(std::make_unique<CAESSurvey>());
            } else if (!SameRegion(*text.regions[static_cast<size_t>(j)], block)) {
                error = Text(IDS_PROFILE_REGION_MISMATCH).arg(j + 1).arg(i + 1);
                return false;
            }
            text.regions[static_cast<size_t>(j)]->AppendTextCurve(block, gun);
        }
    }
    return true;
}

} // namespace

void SetProfileCycleChooser(ProfileCycleChooser chooser) { g_cycleChooser = chooser ? chooser : &ChooseEveryCycle; }

QString CycleFilePath(const QString& path, int cycle)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    name.insert(dot < 0 ? 0 : dot, QString::number(cycle));
    return info.dir().filePath(name);
}

bool CAESDepthProfile::IsTextFile(CTextFile& file) { return IsDepthProfileTextFile(file); }

bool CAESDepthProfile::ExportText(CTextFile& file)
{
    const ExportInformation information = CurrentExportInformation();
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    const int regions = std::min(m_nRegions.load(), GetRegionListSize());
    const int cycles = m_nCycles;
    QString header = QFormatC("Depth Cycles %d; Regions %d; ", cycles, regions);
    if (m_nSputterMode == SPUTTER_CONTINUOUS)
        header += QFormatC("SputterTime Continuous %d; ", WholeSeconds(m_fTotalSputterMinutes));
    else
        header += QFormatC("SputterTime Interval %d; ", WholeSeconds(m_fSputterMinutes));
    file.Write(header + QStringLiteral("AES;\n"));
    file.Write(QFormatC("NumberOfPreSputterCycles %d;\n", m_nPreSputterCycles.load()));
    WriteExportInformation(file, information);

    QString names = QStringLiteral("Cycle \t");
    int rows = 0;
    for (int j = 0; j < regions; ++j) {
        names += GetRegion(j)->m_strName + QLatin1Char('\t');
        if (const Curve* curve = GetCurve(j))
            rows = std::max(rows, curve->GetCount());
    }
    file.Write(names + QLatin1Char('\n'));
    // A row per cycle that the curves hold a value for; a curve shorter than the others
    // writes 0 where it has none.
    rows = std::min(rows, cycles);
    QString table;
    for (int c = 0; c < rows; ++c) {
        table += QFormatC("%d\t", c);
        for (int j = 0; j < regions; ++j) {
            const Curve* curve = GetCurve(j);
            const float value = curve && c < curve->GetCount() ? curve->GetAt(c) : 0.0f;
            table += QFormatC("%g\t", static_cast<double>(value));
        }
        table += QLatin1Char('\n');
    }
    file.Write(table);

    for (int i = 0; i < cycles; ++i) {
        for (int j = 0; j < regions; ++j) {
            GetRegion(j)->ExportCurveText(file, i, cycles, j, regions, false);
            file.Write(QStringLiteral("\n"));
        }
    }
    return true;
}

bool CAESDepthProfile::ImportText(CTextFile& file)
{
    if (!IsDepthProfileTextFile(file))
        return false;
    DepthProfileText text;
    auto read = [&](CRegionTextLines& lines, const CAESGunProperties& gun, QString& error) {
        return ReadDepthProfileText(lines, gun, text, error);
    };
    return ImportRegionText(file, read, [&](const CAESGunProperties& gun) {
        const int regions = static_cast<int>(text.regions.size());
        m_regions = std::move(text.regions);
        m_nRegions = regions;
        m_nCycles = text.cycles;
        m_nSputterMode = text.sputterMode;
        m_nPreSputterCycles = text.preSputterCycles;
        m_fSputterMinutes = static_cast<float>(text.sputterSeconds) / 60.0f;
        m_fTotalSputterMinutes =
            text.sputterMode == SPUTTER_INTERVAL
                ? m_fSputterMinutes * static_cast<float>(std::max(text.cycles - text.preSputterCycles - 1, 0))
                : m_fSputterMinutes.load();
        for (int j = 0; j < regions; ++j) {
            auto curve = std::make_unique<Curve>(0);
            for (const std::vector<float>& row : text.rows)
                curve->Set(row[static_cast<size_t>(j)], -1);
            m_rawCurves.push_back(std::move(curve));
        }
        m_fSputterRate = gun.m_fIonSputterRate;
    });
}

bool CAESDepthProfile::ExportDIF(CTextFile& file)
{
    int first = 0, last = 0;
    if (g_cycleChooser.load()(m_nCycles, m_nPreSputterCycles, &first, &last) != platform::IDOK)
        return true;
    if (file.Path().isEmpty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    if (first < 0 || last < first || last >= m_nCycles)
        return false;
    // Each cycle is merged on its own and written before the next is merged, so the
    // export holds one merged spectrum at a time however many cycles are chosen; a merge
    // that is refused is refused at the first cycle, before any file is written.
    // Each cycle's file is written whole through a temporary file, so a failure leaves
    // any file of that name as it was; the files written before it stay.
    const std::vector<const CAESSurvey*> regions = RegionsInUse();
    for (int d = first; d <= last; ++d) {
        QString why;
        const std::unique_ptr<CAESSurvey> combined =
            MergeRegions(regions, d, m_gunProperties, m_fMultiplierVoltage, GetTimeAcquired(), &why);
        if (!combined) {
            SetExportFailure(why);
            return false;
        }
        const QString path = CycleFilePath(file.Path(), d);
        CTextFile cycleFile;
        cycleFile.SetPath(path);
        combined->ExportCurveDIFAmong(cycleFile, 0, last - first + 1);
        QString reason;
        if (!cycleFile.SaveTo(path, &reason)) {
            SetExportFailure(platform::LoadStringResource(IDS_CYCLE_FILE_NOT_WRITTEN)
                                 .arg(d)
                                 .arg(QDir::toNativeSeparators(path), reason));
            return false;
        }
    }
    return true;
}
