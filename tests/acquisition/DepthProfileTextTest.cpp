// The depth profile's text form byte for byte with its optional lines off and on, the
// export and import round trip, the reader's header words, pre-sputter line and table
// rows, its refusals (each leaving the profile empty), and the cycle DIF export with its
// file names and its refusals.
#include "TextTestSupport.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/TextFileKind.h"
#include "platform/Prompts.h"
#include "platform/TextFile.h"
#include "support/AllocationWatch.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

using namespace texttest;
using namespace surveytest;
using platform::CTextFile;

namespace {

// A region with one spectrum per cycle.
std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float ev, float ms, int sweeps,
                                   std::initializer_list<std::initializer_list<float>> spectra)
{
    // Each inner list of rates becomes one cycle's curve, in list order, so the region gets as
    // many curves as the profile has cycles.
    auto region = std::make_unique<CAESSurvey>(start, end, ev, ms, sweeps);
    region->m_strName = QString::fromLatin1(name);
    for (const auto& spectrum : spectra) {
        CSurvey::Curve* curve = region->AddCurve();
        for (float rate : spectrum)
            curve->Set(rate, -1);
    }
    return region;
}

// A complete interval profile of 3 cycles, 1 pre-sputter cycle and 0.5 minutes a sputter:
// Cu at 50 ms and 2 sweeps (a rate v is v / 10 counts) and O at 100 ms and 1 sweep (v / 10
// too); the table holds each spectrum's peak-to-peak value.
std::unique_ptr<CAESDepthProfile> Complete()
{
    auto profile = std::make_unique<CAESDepthProfile>();
    // The regions are deleted and the count set to zero first, so the two regions added below are
    // the profile's only ones and region indices 1 and 2 in the text match Cu and O.
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    // Cu holds three points per cycle (918, 919 and 920 eV at 1 eV); its first cycle's rates 100,
    // 300 and 200 give the block rows 10, 30 and 20 and the table value 300 - 100 = 200.
    profile->AddRegion(Region("Cu", 918, 920, 1, 50, 2, {{100, 300, 200}, {150, 350, 250}, {120, 220, 170}}));
    // O holds two points per cycle (500 and 500.5 eV); its first cycle's rates 40 and 90 give the
    // rows 4 and 9 and the table value 90 - 40 = 50.
    profile->AddRegion(Region("O", 500, 500.5f, 0.5f, 100, 1, {{40, 90}, {30, 40}, {20, 25}}));
    profile->m_nCycles = 3;
    profile->m_nPreSputterCycles = 1;
    profile->m_nSputterMode = SPUTTER_INTERVAL;
    profile->m_fSputterMinutes = 0.5f;
    profile->m_fTotalSputterMinutes = 0.5f;
    // Builds the raw curves and the peak-to-peak table from the curves set above; the exports and
    // the round trip compare against what it produces.
    profile->BuildRawCurves(true);
    // The profile is marked complete, as an acquired one would be, so the export writes it out
    // whole.
    profile->m_bComplete = true;
    return profile;
}

// The names line ends every field with a tab, and each row is a 0-based cycle then one
// peak-to-peak value per region. For example, row 1 is 350 - 150 = 200 for Cu and 40 - 30 = 10 for
// O.
const QByteArray kTable = "Cycle \tCu\tO\t\r\n0\t200\t50\t\r\n1\t200\t10\t\r\n2\t100\t5\t\r\n";

QByteArray Block(const char* name, int region, int cycle, const char* rest, const QByteArray& rows)
{
    // The header counts the region and the cycle from 1 out of the fixed totals 2 and 3. The
    // block's rows follow it, and an empty line ends it.
    return QByteArray("Element ") + name + "; Region " + QByteArray::number(region) + " of 2; Depth Cycle "
           + QByteArray::number(cycle) + " of 3; " + rest + "; AES;\r\n" + rows + "\r\n";
}

QByteArray Blocks()
{
    const char* cu = "Time Per Step 50; Sweeps 2";
    const char* o = "Time Per Step 100; Sweeps 1";
    // Blocks go cycle by cycle, with Cu before O within each cycle, so the third O block is the
    // file's last one.
    return Block("Cu", 1, 1, cu, "918\t10\r\n919\t30\r\n920\t20\r\n") + Block("O", 2, 1, o, "500\t4\r\n500.5\t9\r\n")
           + Block("Cu", 1, 2, cu, "918\t15\r\n919\t35\r\n920\t25\r\n") + Block("O", 2, 2, o, "500\t3\r\n500.5\t4\r\n")
           + Block("Cu", 1, 3, cu, "918\t12\r\n919\t22\r\n920\t17\r\n") + Block("O", 2, 3, o, "500\t2\r\n500.5\t2.5\r\n");
}

class DepthProfileText : public RegionTextFixture {
protected:
    // The cycle chooser is reset after each test, so a stub set by one test cannot answer a later
    // test's export.
    void TearDown() override
    {
        SetProfileCycleChooser(nullptr);
        RegionTextFixture::TearDown();
    }
    static CTextFile Contents(const QByteArray& bytes)
    {
        // Every refusal message names this fixed path, so the expected texts below can spell it
        // out.
        return ContentsAt(bytes, QStringLiteral("/data/profile.txt"));
    }
    // The profile as a refused import must leave it.
    static void ExpectEmpty(const CAESDepthProfile& profile)
    {
        // A refused import must clear the regions, the region list, the table curves, the
        // completion flag and the names, not only the region count.
        EXPECT_EQ(profile.m_nRegions.load(), 0);
        EXPECT_EQ(profile.GetRegionListSize(), 0);
        EXPECT_EQ(profile.GetCurve(0), nullptr);
        EXPECT_FALSE(profile.m_bComplete);
        EXPECT_TRUE(profile.GetRegionNames().isEmpty());
    }

};

// 30 seconds of interval sputtering is the 0.5 minutes Complete sets; the second line carries its
// one pre-sputter cycle.
const QByteArray kHeader = "Depth Cycles 3; Regions 2; SputterTime Interval 30; AES;\r\nNumberOfPreSputterCycles 1;\r\n";

} // namespace

TEST_F(DepthProfileText, ExportWithTheOptionalLinesOffAndOn)
{
    auto profile = Complete();
    // With the information lines off, the text is just the header, the table and the blocks, byte
    // for byte.
    EXPECT_EQ(Export(*profile), kHeader + kTable + Blocks());

    exportOptions.information = true;
    // Turning the information lines on adds kInformation between the header and the table and
    // changes nothing else.
    EXPECT_EQ(Export(*profile), kHeader + kInformation + kTable + Blocks());

    // Continuous: the total sputter time in seconds. No data: no rows, blocks without rows.
    profile->m_nSputterMode = SPUTTER_CONTINUOUS;
    // 12.25 minutes is written as 12.25 x 60 = 735 seconds after the word Continuous.
    profile->m_fTotalSputterMinutes = 12.25f;
    // With the raw curves deleted, the names line is followed directly by the first block's
    // header. Neither the table nor the blocks have any rows.
    profile->DeleteRawCurves();
    exportOptions.information = false;
    const QByteArray bytes = Export(*profile);
    EXPECT_TRUE(bytes.startsWith("Depth Cycles 3; Regions 2; SputterTime Continuous 735; AES;\r\n"
                                 "NumberOfPreSputterCycles 1;\r\nCycle \tCu\tO\t\r\nElement Cu; Region 1 of 2;"))
        << bytes.left(200).constData();
}

TEST_F(DepthProfileText, ExportAndImportGiveTheSameProfile)
{
    exportOptions.information = true;
    auto original = Complete();
    // The information lines are on, so the reader has to skip them on the way to the table.
    CTextFile file = Contents(Export(*original));
    EXPECT_EQ(DetectTextFileType(file), ACQUISITION_TYPE_DEPTH_PROFILE);
    // The gun's rate is set before the import, and the imported profile is expected to carry this
    // 42.
    gun.m_fIonSputterRate = 42.0f;
    CAESDepthProfile imported;
    ASSERT_TRUE(imported.IsTextFile(file));
    ASSERT_TRUE(imported.ImportText(file));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    // After a successful import the file is back at its start.
    EXPECT_EQ(file.Position(), 0);
    EXPECT_TRUE(imported.m_bComplete);
    EXPECT_EQ(imported.m_nCycles.load(), 3);
    EXPECT_EQ(imported.m_nPreSputterCycles.load(), 1);
    EXPECT_EQ(imported.m_nSputterMode.load(), SPUTTER_INTERVAL);
    EXPECT_EQ(imported.m_fSputterMinutes.load(), 0.5f);
    EXPECT_EQ(imported.m_fTotalSputterMinutes.load(), 0.5f); // 0.5 x (3 - 1 - 1)
    EXPECT_EQ(imported.m_fSputterRate.load(), 42.0f);
    // The multiplier voltage is expected to read 0 after the import.
    EXPECT_EQ(imported.m_fMultiplierVoltage.load(), 0.0f);
    ASSERT_EQ(imported.m_nRegions.load(), 2);
    for (int j = 0; j < 2; ++j) {
        const CAESSurvey& was = *original->GetRegion(j);
        const CAESSurvey& now = *imported.GetRegion(j);
        EXPECT_EQ(now.m_strName, was.m_strName);
        EXPECT_EQ(now.GetStartEnergy(), was.GetStartEnergy());
        EXPECT_EQ(now.GetEndEnergy(), was.GetEndEnergy());
        EXPECT_EQ(now.GetEvPerStep(), was.GetEvPerStep());
        EXPECT_EQ(now.m_nSweeps.load(), was.m_nSweeps.load());
        ASSERT_EQ(now.GetRawCurveCount(), 3);
        for (int c = 0; c < 3; ++c) {
            // The raw curves are compared cycle by cycle and point by point, so any count lost or
            // rounded in the block rows would show here.
            ASSERT_EQ(now.GetRawCurve(c)->GetCount(), was.GetRawCurve(c)->GetCount());
            for (int k = 0; k < was.GetRawCurve(c)->GetCount(); ++k)
                EXPECT_EQ(now.GetRawCurve(c)->GetAt(k), was.GetRawCurve(c)->GetAt(k));
        }
        // The table curve of region j must hold one value per cycle, equal to the original's value
        // at each index.
        const CDepthProfile::Curve& table = *imported.GetCurve(j);
        ASSERT_EQ(table.GetCount(), 3);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(table.GetAt(c), original->GetCurve(j)->GetAt(c));
    }
    // Exported again, the file is the same.
    exportOptions.information = false;
    // Exporting the imported profile gives the same bytes as the original, so nothing read in is
    // changed on the way out.
    EXPECT_EQ(Export(imported), Export(*original));
}

TEST_F(DepthProfileText, TheReaderTakesTheHeaderWordsThePreSputterLineAndTheRows)
{
    struct Accepted {
        const char* name;
        QByteArray contents;
        int mode, preSputter;
        float minutes, total;
    };
    const QByteArray body = kTable + Blocks();
    // Each case states the mode, pre-sputter count, minutes and total the header should yield; the
    // table and the blocks stay the same.
    const Accepted cases[] = {
        {"continuous: the seconds give the minutes asked for and the total",
         "Depth Cycles 3; Regions 2; SputterTime Continuous 1800; AES;\r\nNumberOfPreSputterCycles 0;\r\n" + body,
         SPUTTER_CONTINUOUS, 0, 30.0f, 30.0f},
        {"no pre-sputter line: 1, and the line is read as the names line",
         "Depth Cycles 3; Regions 2; SputterTime Interval 90; AES;\r\n" + body, SPUTTER_INTERVAL, 1, 1.5f, 1.5f},
        {"information lines and a names line with a colon skipped",
         kHeader + kInformation + "Cycle: \tCu\tO\t\r\n" + body, SPUTTER_INTERVAL, 1, 0.5f, 0.5f},
        {"the rows end at an empty line", kHeader + kTable + "\r\n" + Blocks(), SPUTTER_INTERVAL, 1, 0.5f, 0.5f},
        {"any word but Interval is continuous",
         "Depth Cycles 3; Regions 2; SputterTime interval 60; AES;\r\nNumberOfPreSputterCycles 2;\r\n" + body,
         SPUTTER_CONTINUOUS, 2, 1.0f, 1.0f},
    };
    // Clearing the prompts per case makes the assertion's message show only this case's refusal,
    // if there is one.
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        CTextFile file = Contents(c.contents);
        CAESDepthProfile profile;
        ASSERT_TRUE(profile.ImportText(file)) << (prompts.MessageCount() ? prompts.LastMessage().text.toStdString() : "");
        EXPECT_EQ(profile.m_nSputterMode.load(), c.mode);
        EXPECT_EQ(profile.m_nPreSputterCycles.load(), c.preSputter);
        EXPECT_EQ(profile.m_fSputterMinutes.load(), c.minutes);
        EXPECT_EQ(profile.m_fTotalSputterMinutes.load(), c.total);
        ASSERT_NE(profile.GetCurve(1), nullptr);
        // In every case O's last table value must read 5, which shows the rows were found
        // whichever header variant came before them.
        EXPECT_EQ(profile.GetCurve(1)->GetAt(2), 5.0f);
    }
}

TEST_F(DepthProfileText, TheReaderRefusesAMalformedFileAndLeavesTheProfileEmpty)
{
    const QByteArray blocks = Blocks();
    // The third cycle's O block with another range.
    QByteArray otherRange = blocks;
    // Only the third cycle's O block moves to 501 and 501.5 eV. It keeps the same number of rows,
    // time and sweeps, so the range alone is at fault.
    otherRange.replace("Depth Cycle 3 of 3; Time Per Step 100; Sweeps 1; AES;\r\n500\t2\r\n500.5\t2.5\r\n",
                       "Depth Cycle 3 of 3; Time Per Step 100; Sweeps 1; AES;\r\n501\t2\r\n501.5\t2.5\r\n");
    struct Refused {
        const char* name;
        QByteArray contents;
        const char* reason;
    };
    const char* header = "The first line must give the number of cycles, the number of regions and the sputter time "
                         "in seconds, each a whole number of at least 1.";
    const Refused cases[] = {
        {"no sputter part", "Depth Cycles 3; Regions 2; AES\r\n" + kTable + blocks, header},
        {"zero seconds", "Depth Cycles 3; Regions 2; SputterTime Interval 0; AES;\r\n" + kTable + blocks, header},
        {"zero regions", "Depth Cycles 3; Regions 0; SputterTime Interval 30; AES;\r\n" + kTable + blocks, header},
        {"a bad pre-sputter count", "Depth Cycles 3; Regions 2; SputterTime Interval 30; AES;\r\n"
                                    "NumberOfPreSputterCycles -1;\r\n" + kTable + blocks,
         "The number of pre-sputter cycles on line 2 must be a whole number of at least 0."},
        {"a huge pre-sputter count", "Depth Cycles 3; Regions 2; SputterTime Interval 30; AES;\r\n"
                                     "NumberOfPreSputterCycles 2147483647;\r\n" + kTable + blocks,
         "The number of pre-sputter cycles on line 2 must be a whole number of at least 0."},
        {"fewer rows than cycles", kHeader + kTable.left(kTable.lastIndexOf("2\t100")) + "\r\n" + blocks,
         "The table holds 2 rows, but the first line gives 3 cycles."},
        {"more rows than cycles", kHeader + kTable + "3\t1\t1\t\r\n\r\n" + blocks,
         "The table holds 4 rows, but the first line gives 3 cycles."},
        {"a huge cycle count", "Depth Cycles 2000000000; Regions 2; SputterTime Interval 30; AES;\r\n" + kTable + blocks,
         "The table holds 3 rows, but the first line gives 2000000000 cycles."},
        {"a value missing from a row", kHeader + "Cycle \tCu\tO\t\r\n0\t200\t50\t\r\n1\t200\r\n2\t100\t5\t\r\n\r\n" + blocks,
         "Line 5 must hold a cycle number and the values of the 2 regions, separated by tabs."},
        {"no table", kHeader, "The file ends before the table of values."},
        {"a block missing", kHeader + kTable + "\r\n" + blocks.left(blocks.lastIndexOf("Element O")),
         "The survey block of region 2 in cycle 3 could not be read: The first line is not the header of a survey."},
        {"a later cycle's block of another range", kHeader + kTable + "\r\n" + otherRange,
         "The survey block of region 2 in cycle 3 does not have the energy range, time per step and sweeps of that "
         "region's first cycle."},
    };
    // Each case starts from a complete, filled profile, so ExpectEmpty proves that the refusal
    // cleared the data and did not just leave it untouched.
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        auto profile = Complete();
        CTextFile file = Contents(c.contents);
        EXPECT_FALSE(profile->ImportText(file));
        // The file is rewound on a refusal too, wherever the reader stopped.
        EXPECT_EQ(file.Position(), 0);
        ExpectEmpty(*profile);
        // Each refusal produces exactly one message, with the file's path in front of the reason.
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text,
                  QStringLiteral("The file /data/profile.txt could not be imported: ") + QLatin1String(c.reason));
    }
    // Another technique's file is not a depth profile: nothing is touched or said.
    prompts.Clear();
    auto profile = Complete();
    // A header naming SIMS instead of AES is refused without a message, and the profile keeps its
    // two regions.
    CTextFile file = Contents("Depth Cycles 3; Regions 2; SputterTime Interval 30; SIMS;\r\n" + kTable + blocks);
    EXPECT_FALSE(profile->ImportText(file));
    EXPECT_EQ(profile->m_nRegions.load(), 2);
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// A cycle's block of a region with more points than the instrument records over its
// whole energy range is refused at its first row past the limit.
TEST_F(DepthProfileText, ACycleBlockOfMorePointsThanTheInstrumentRecordsIsRefusedAtTheLimit)
{
    QByteArray blocks = Blocks();
    // The second Cu block is the one replaced; the assertion makes sure the text is there before
    // the replace depends on it.
    const QByteArray second = "Depth Cycle 2 of 3; Time Per Step 50; Sweeps 2; AES;\r\n918\t15\r\n919\t35\r\n920\t25\r\n";
    ASSERT_TRUE(blocks.contains(second));
    // There are 240002 rows from 0 eV at 0.01 eV, one more than the 2400 / 0.01 + 1 = 240001
    // points of the instrument's range.
    blocks.replace(second, "Depth Cycle 2 of 3; Time Per Step 50; Sweeps 2; AES;\r\n" + RowsOnStep(0.0, 0.01, 240002));
    prompts.Clear();
    auto profile = Complete();
    CTextFile file = Contents(kHeader + kTable + "\r\n" + blocks);
    // The watch records the peak heap use during the import; it is checked only when Measured
    // reports that it could measure.
    testsupport::AllocationWatch watch;
    EXPECT_FALSE(profile->ImportText(file));
    ExpectEmpty(*profile);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              QStringLiteral("The file /data/profile.txt could not be imported: The survey block of region 1 in cycle 2 "
                             "could not be read: It holds more than 240001 data rows, more points than the instrument "
                             "records over its whole energy range of 0 to 2400 eV even at 0.01 eV, the finest common "
                             "step of the steps it takes."))
        << prompts.LastMessage().text.toStdString();
    // A peak under 8 MiB shows the reader stops at the limit rather than keeping all 240002 rows
    // first.
    if (watch.Measured())
        EXPECT_LT(watch.PeakBytes(), 8 * 1024 * 1024);
}

TEST(CycleFilePath, TheCycleGoesBeforeTheFirstDotOfTheName)
{
    // Only the file name is split at its first dot, so my.run.dif becomes my12.run.dif.
    EXPECT_EQ(CycleFilePath(QStringLiteral("/data/run.dif"), 2), QStringLiteral("/data/run2.dif"));
    EXPECT_EQ(CycleFilePath(QStringLiteral("/data/my.run.dif"), 12), QStringLiteral("/data/my12.run.dif"));
    // A name without a dot gets the cycle in front of it, and a dot in the folder name does not
    // count.
    EXPECT_EQ(CycleFilePath(QStringLiteral("/data/run"), 0), QStringLiteral("/data/0run"));
    EXPECT_EQ(CycleFilePath(QStringLiteral("/da.ta/run"), 3), QStringLiteral("/da.ta/3run"));
}

namespace {

// The stub records the counts it was handed, so tests can check what the export passed to the
// chooser.
int g_chooserCycles = -1, g_chooserPreSputter = -1;
// These values set what the stub returns: the button pressed and the first and last cycles chosen.
int g_answer = platform::IDOK, g_first = 2, g_last = 4;

int Choose(int cycles, int preSputter, int* first, int* last)
{
    g_chooserCycles = cycles;
    g_chooserPreSputter = preSputter;
    *first = g_first;
    *last = g_last;
    return g_answer;
}

} // namespace

TEST_F(DepthProfileText, TheCycleDifExportWritesOneFilePerChosenCycleBesideTheFileNamed)
{
    // 5 cycles of two regions at 0.5 and 1 eV, 100 ms and 10 sweeps (a rate v is v counts).
    auto profile = std::make_unique<CAESDepthProfile>();
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    // Each rate is its own count at 100 ms and 10 sweeps, and each cycle's values are 10 apart.
    profile->AddRegion(
        Region("A", 100, 101, 0.5f, 100, 10, {{1, 2, 3}, {11, 12, 13}, {21, 22, 23}, {31, 32, 33}, {41, 42, 43}}));
    profile->AddRegion(Region("B", 102, 103, 1, 100, 10, {{5, 6}, {15, 16}, {25, 26}, {35, 36}, {45, 46}}));
    profile->m_nCycles = 5;
    profile->m_nPreSputterCycles = 1;
    profile->BuildRawCurves(true);
    profile->m_bComplete = true;

    QTemporaryDir folder;
    const QString named = QDir(folder.path()).filePath(QStringLiteral("run.dif"));
    CTextFile file;
    file.SetPath(named);
    SetProfileCycleChooser(&Choose);
    g_answer = platform::IDOK;
    // With the range 2 to 4, the export writes files for cycles 2, 3 and 4 and nothing else.
    ASSERT_TRUE(profile->ExportDIF(file));
    EXPECT_EQ(g_chooserCycles, 5);
    EXPECT_EQ(g_chooserPreSputter, 1);
    // The file named is only a pattern for the cycle names; it gets no bytes and is not created on
    // disk.
    EXPECT_TRUE(file.Bytes().isEmpty());
    EXPECT_FALSE(QFile::exists(named));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("run2.dif"), QStringLiteral("run3.dif"), QStringLiteral("run4.dif")}));
    // Each file holds its cycle's regions merged on 0.5 eV; the gap at 101.5 eV keeps
    // half the cycle's smallest value (5 d + 0.5, written rounded), each 1 eV value is
    // there twice.
    for (int d = 2; d <= 4; ++d) {
        SCOPED_TRACE(d);
        const QByteArray bytes = testsupport::ReadFileBytes(QDir(folder.path()).filePath(QStringLiteral("run%1.dif").arg(d)));
        QByteArray counts;
        // For cycle 2 this gives 21, 22, 23, 11, 25, 25 and 26, at 100, 100.5, 101, 101.5, 102,
        // 102.5 and 103 eV.
        for (int value : {10 * d + 1, 10 * d + 2, 10 * d + 3, 5 * d + 1, 10 * d + 5, 10 * d + 5, 10 * d + 6})
            counts += "0," + QByteArray::number(value) + "\r\nV\r\n";
        EXPECT_TRUE(bytes.endsWith("0,0.5\r\nV\r\n1,0\r\n\"\"\r\n" + counts + "-1,0\r\nEOD\r\n"))
            << bytes.right(300).constData();
        // Each announces the three cycles exported.
        EXPECT_TRUE(bytes.contains("\r\nTUPLES\r\n0,5\r\n"));
        // Each cycle file carries its own full path in quotes.
        EXPECT_TRUE(bytes.contains("\r\n1,0\r\n\"" + QDir(folder.path()).filePath(QStringLiteral("run%1.dif").arg(d)).toUtf8()
                                   + "\"\r\n"));
    }

    // A cancelled choice writes nothing and leaves the file named alone.
    QTemporaryDir other;
    const QString kept = QDir(other.path()).filePath(QStringLiteral("kept.dif"));
    ASSERT_TRUE(testsupport::WriteFileBytes(kept, "old"));
    file.SetPath(kept);
    g_answer = platform::IDCANCEL;
    // Cancelling the choice still counts as success, but no file is written and kept.dif keeps its
    // old bytes.
    EXPECT_TRUE(profile->ExportDIF(file));
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.dif")});
    EXPECT_EQ(testsupport::ReadFileBytes(kept), "old");

    // Cycles outside the profile and regions without a common step are refused.
    g_answer = platform::IDOK;
    g_first = 3;
    g_last = 5;
    // Cycle 5 does not exist in a profile of cycles 0 to 4, so the range 3 to 5 is refused.
    EXPECT_FALSE(profile->ExportDIF(file));
    g_first = 0;
    g_last = 0;
    // An eV step of 0 on region B leaves no common step to merge the regions on, so the export is
    // refused.
    profile->GetRegion(1)->m_fEvPerStep = 0.0f;
    EXPECT_FALSE(profile->ExportDIF(file));
    // Neither refusal writes into the folder, so only the old file is there.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.dif")});
}

TEST_F(DepthProfileText, TheCyclesAreMergedOneAtATimeAndAMergeWiderThanTheInstrumentIsRefusedFirst)
{
    // 40 cycles of A (0 to 0.03 eV at 0.03) and B (999.93 to 1000 eV at 0.07): each cycle
    // merges onto 0.01 eV, 100,001 points; the export holds one merged cycle at a time.
    constexpr int cycles = 40;
    auto profile = std::make_unique<CAESDepthProfile>();
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    auto a = std::make_unique<CAESSurvey>(0.0f, 0.03f, 0.03f, 100.0f, 10);
    auto b = std::make_unique<CAESSurvey>(999.93f, 1000.0f, 0.07f, 100.0f, 10);
    for (int d = 0; d < cycles; ++d) {
        for (CAESSurvey* region : {a.get(), b.get()}) {
            CSurvey::Curve* curve = region->AddCurve();
            // Each cycle's two values are d + 10 and d + 20 in both regions, so cycle 39 ends with
            // B's 59.
            curve->Set(float(d + 10), -1);
            curve->Set(float(d + 20), -1);
        }
    }
    a->m_strName = QStringLiteral("A");
    b->m_strName = QStringLiteral("B");
    // The reference is taken before the move; it still reaches region B inside the profile, so the
    // energies can be moved after it is added.
    CAESSurvey& far = *b;
    profile->AddRegion(std::move(a));
    profile->AddRegion(std::move(b));
    profile->m_nCycles = cycles;
    profile->BuildRawCurves(true);
    profile->m_bComplete = true;

    QTemporaryDir folder;
    CTextFile file;
    file.SetPath(QDir(folder.path()).filePath(QStringLiteral("run.dif")));
    SetProfileCycleChooser(&Choose);
    g_answer = platform::IDOK;
    g_first = 0;
    g_last = cycles - 1;
    {
        testsupport::AllocationWatch watch;
        // The failure text is taken for the assertion message, so a refusal shows its reason.
        ASSERT_TRUE(profile->ExportDIF(file)) << profile->TakeExportFailure().toStdString();
        if (watch.Measured()) {
            // A peak under 16 MiB shows that only one merged cycle is held at a time.
            EXPECT_LT(watch.PeakBytes(), size_t(16) << 20); // all cycles at once take some 32 MiB
        }
    }
    // With the range 0 to 39, one file is written per cycle, 40 in all.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), cycles);
    const QByteArray last = testsupport::ReadFileBytes(QDir(folder.path()).filePath(QStringLiteral("run39.dif")));
    EXPECT_TRUE(last.startsWith("TABLE\r\n0,0\r\n\"\"\r\nVECTORS\r\n0,100009\r\n\"\"\r\nTUPLES\r\n0,42\r\n"));
    EXPECT_TRUE(last.endsWith("0,59\r\nV\r\n-1,0\r\nEOD\r\n")); // B's last value of cycle 39

    // B moved to 4.5e+06 eV: refused with the reason before any cycle's file is written.
    QTemporaryDir other;
    file.SetPath(QDir(other.path()).filePath(QStringLiteral("run.dif")));
    // A start at 4.5e6 eV makes the merge span far more than the instrument's 2400 eV.
    far.m_fStartEnergy = 4.5e6f;
    far.m_fEndEnergy = 4.5e6f + 0.07f;
    {
        testsupport::AllocationWatch watch;
        // The span is checked before anything is allocated or written, which is why the peak stays
        // under 1 MiB.
        EXPECT_FALSE(profile->ExportDIF(file));
        if (watch.Measured()) {
            EXPECT_LT(watch.PeakBytes(), size_t(1) << 20);
        }
    }
    EXPECT_EQ(profile->TakeExportFailure(),
              QStringLiteral("The regions cannot be written as one DIF file: from 0 eV to 4.5e+06 eV they span more "
                             "than the instrument's energy range of 0 to 2400 eV."));
    // The refusal comes before the first cycle, so the folder stays empty.
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DepthProfileText, ACycleFileThatCannotBeWrittenEndsTheExport)
{
    auto profile = Complete();
    QTemporaryDir folder;
    // The second cycle's file name is taken by a folder.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("run1.dif")));
    CTextFile file;
    file.SetPath(QDir(folder.path()).filePath(QStringLiteral("run.dif")));
    // No chooser is set, because TearDown cleared it, so the export takes every cycle from 0.
    EXPECT_FALSE(profile->ExportDIF(file)); // every cycle, by default
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("run0.dif"))));
    // run0.dif exists but run2.dif does not, so the export stops at the first file it cannot
    // write.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("run2.dif"))));
}
