// The multiplex's text form byte for byte with its optional lines off and on, the export
// and import round trip, the reader's skipping of optional lines and its refusals (each
// leaving the multiplex empty), the merged DIF file, and the copper test check that reads
// its test data from the settings folder.
#include "TextTestSupport.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/TextFileKind.h"
#include "platform/TextFile.h"
#include "support/AllocationWatch.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QRegularExpression>

using namespace texttest;
using namespace surveytest;
using platform::CTextFile;

namespace {

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float ev, float ms, int sweeps,
                                   std::initializer_list<float> rates)
{
    auto region = std::make_unique<CAESSurvey>(start, end, ev, ms, sweeps);
    region->m_strName = QString::fromLatin1(name);
    CSurvey::Curve* curve = region->AddCurve();
    for (float rate : rates)
        curve->Set(rate, -1);
    return region;
}

// A complete multiplex of 2 cycles: Cu1 (2 sweeps a cycle, 4 in all, at 50 ms: a rate v
// is v / 5 counts) and C (1 sweep a cycle at 100 ms: v / 5 counts too), with results.
std::unique_ptr<CAESMultiplex> Complete()
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->AddRegion(Region("Cu1", 100, 102, 1, 50, 4, {1000, 2500, 500}));
    multiplex->AddRegion(Region("C", 270.5f, 271, 0.5f, 100, 2, {50, 75}));
    multiplex->m_nCycles = 2;
    multiplex->ResetResults();
    multiplex->m_rawResults[0]->Set(2000.0f, 0);
    multiplex->m_rawResults[1]->Set(25.5f, 0);
    multiplex->m_bComplete = true;
    return multiplex;
}

const QByteArray kBlocks = "Element Cu1; Region 1 of 2; Depth Cycle 1 of 1; Time Per Step 50; Sweeps 4; AES;\r\n"
                           "100\t200\r\n101\t500\r\n102\t100\r\n\r\n"
                           "Element C; Region 2 of 2; Depth Cycle 1 of 1; Time Per Step 100; Sweeps 2; AES;\r\n"
                           "270.5\t10\r\n271\t15\r\n\r\n";

class MultiplexText : public RegionTextFixture {
protected:
    static CTextFile Contents(const QByteArray& bytes)
    {
        return ContentsAt(bytes, QStringLiteral("/data/mux.txt"));
    }
};

} // namespace

TEST_F(MultiplexText, ExportWithTheOptionalLinesOffAndOn)
{
    auto multiplex = Complete();
    // The values line holds the results as count rates, the blocks counts over all sweeps.
    EXPECT_EQ(Export(*multiplex), "Cycles 2; Regions 2; AES;\r\nCu1\tC\t\r\n2000\t25.5\t\r\n" + kBlocks);

    // The optional lines show the system's gun properties at export time, not the run's.
    exportOptions.information = true;
    multiplex->m_gunProperties.m_fBeamVoltage = 1000.0f;
    EXPECT_EQ(Export(*multiplex), "Cycles 2; Regions 2; AES;\r\n" + kInformation + "Cu1\tC\t\r\n2000\t25.5\t\r\n" + kBlocks);

    // A region without a result writes 0.
    multiplex->DeleteRawResults();
    EXPECT_TRUE(Export(*multiplex).contains("\r\nCu1\tC\t\r\n0\t0\t\r\nElement Cu1;"));
}

TEST_F(MultiplexText, ExportAndImportGiveTheSameMultiplexWithRawResults)
{
    exportOptions.information = true;
    auto original = Complete();
    // Processed results shown are what the export writes; they come back as raw results.
    original->m_processedResults.push_back(std::make_unique<CMultiplex::Result>(0));
    original->m_processedResults.push_back(std::make_unique<CMultiplex::Result>(0));
    original->m_processedResults[0]->Set(60.0f, 0);
    original->m_processedResults[1]->Set(40.0f, 0);
    original->m_bViewProcessed = true;
    const QByteArray bytes = Export(*original);

    CTextFile file = Contents(bytes);
    EXPECT_EQ(DetectTextFileType(file), ACQUISITION_TYPE_MULTIPLEX);
    gun.m_fBeamVoltage = 2500.0f;
    CAESMultiplex imported;
    ASSERT_TRUE(imported.IsTextFile(file));
    ASSERT_TRUE(imported.ImportText(file));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(file.Position(), 0);
    EXPECT_TRUE(imported.m_bComplete);
    EXPECT_FALSE(imported.m_bViewProcessed);
    EXPECT_EQ(imported.m_nCycles.load(), 2);
    EXPECT_EQ(imported.m_fMultiplierVoltage.load(), 0.0f);
    EXPECT_EQ(imported.m_gunProperties.m_fBeamVoltage, 2500.0f);
    EXPECT_TRUE(imported.GetHistory().isEmpty());
    ASSERT_EQ(imported.GetRegionCount(), 2);
    ASSERT_EQ(imported.GetRegionListSize(), 2);
    ASSERT_EQ(imported.m_rawResults.size(), 2u);
    EXPECT_EQ(imported.m_rawResults[0]->GetAt(0), 60.0f);
    EXPECT_EQ(imported.m_rawResults[1]->GetAt(0), 40.0f);
    EXPECT_TRUE(imported.m_processedResults.empty());
    for (int i = 0; i < 2; ++i) {
        const CAESSurvey& was = *original->GetRegion(i);
        const CAESSurvey& now = *imported.GetRegion(i);
        EXPECT_EQ(now.m_strName, was.m_strName);
        EXPECT_EQ(now.GetStartEnergy(), was.GetStartEnergy());
        EXPECT_EQ(now.GetEndEnergy(), was.GetEndEnergy());
        EXPECT_EQ(now.GetEvPerStep(), was.GetEvPerStep());
        EXPECT_EQ(now.GetTimePerStep(), was.GetTimePerStep());
        EXPECT_EQ(now.m_nSweeps.load(), was.m_nSweeps.load());
        ASSERT_EQ(now.GetRawCurveCount(), 1);
        ASSERT_EQ(now.GetRawCurve(0)->GetCount(), was.GetRawCurve(0)->GetCount());
        for (int k = 0; k < was.GetRawCurve(0)->GetCount(); ++k)
            EXPECT_EQ(now.GetRawCurve(0)->GetAt(k), was.GetRawCurve(0)->GetAt(k));
    }
    // The sweeps a cycle come back from the sweeps in all over the cycles.
    EXPECT_EQ(imported.SweepsPerCycle(0), 2);
}

TEST_F(MultiplexText, TheReaderSkipsEveryLineWithAColonOrSemicolonBeforeTheNames)
{
    // Optional lines, then a names line holding ":" (skipped as well): the next line is
    // taken as the names and the one after as the values. LF line ends are read too.
    const QByteArray bytes = "Cycles 10; Regions 2; AES;\nSystem Information V1: \nSystem ID ;   Comment ;\n"
                             "Cu:1\tC\t\nCu1\tC\t\n7.5\t-2\t\n"
                             + kBlocks;
    CTextFile file = Contents(bytes);
    CAESMultiplex multiplex;
    ASSERT_TRUE(multiplex.ImportText(file));
    EXPECT_EQ(multiplex.m_nCycles.load(), 10);
    EXPECT_EQ(multiplex.m_rawResults[0]->GetAt(0), 7.5f);
    EXPECT_EQ(multiplex.m_rawResults[1]->GetAt(0), -2.0f);
    EXPECT_EQ(multiplex.GetRegionNames(), (QStringList{QStringLiteral("Cu1"), QStringLiteral("C")}));
}

TEST_F(MultiplexText, ABlockWithoutItsEmptyLineEndsAtTheNextBlocksHeaderWhichStartsTheNextBlock)
{
    QByteArray blocks = kBlocks;
    blocks.replace("102\t100\r\n\r\nElement C;", "102\t100\r\nElement C;");
    ASSERT_NE(blocks, kBlocks);
    CTextFile file = Contents("Cycles 2; Regions 2; AES;\r\nCu1\tC\t\r\n2000\t25.5\t\r\n" + blocks);
    CAESMultiplex multiplex;
    ASSERT_TRUE(multiplex.ImportText(file));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    ASSERT_EQ(multiplex.GetRegionCount(), 2);
    const CAESSurvey& cu = *multiplex.GetRegion(0);
    EXPECT_EQ(cu.GetEndEnergy(), 102.0f);
    ASSERT_EQ(cu.GetRawCurve(0)->GetCount(), 3);
    const CAESSurvey& c = *multiplex.GetRegion(1);
    EXPECT_EQ(c.m_strName, QStringLiteral("C"));
    EXPECT_EQ(c.GetStartEnergy(), 270.5f);
    ASSERT_EQ(c.GetRawCurve(0)->GetCount(), 2);
}

TEST_F(MultiplexText, TheReaderRefusesAMalformedFileAndLeavesTheMultiplexEmpty)
{
    const QByteArray names = "Cu1\tC\t\r\n";
    const QByteArray values = "2000\t25.5\t\r\n";
    const QByteArray block1 = kBlocks.left(kBlocks.indexOf("Element C;"));
    struct Refused {
        const char* name;
        QByteArray contents;
        const char* reason; // nullptr: not a multiplex file, refused without a message
    };
    const Refused cases[] = {
        {"no region count", "Cycles 2; AES;\r\n" + names + values + kBlocks,
         "The first line must give the number of cycles and the number of regions, each a whole number of at least 1."},
        {"zero cycles", "Cycles 0; Regions 2; AES;\r\n" + names + values + kBlocks,
         "The first line must give the number of cycles and the number of regions, each a whole number of at least 1."},
        {"no values line", "Cycles 2; Regions 2; AES;\r\n" + names,
         "The file ends before the line of the regions' values."},
        {"a value missing", "Cycles 2; Regions 2; AES;\r\n" + names + "2000\t\r\n" + kBlocks,
         "Line 3 must hold the values of the 2 regions, numbers separated by tabs."},
        {"more regions than values", "Cycles 2; Regions 2000000000; AES;\r\n" + names + values + kBlocks,
         "Line 3 must hold the values of the 2000000000 regions, numbers separated by tabs."},
        {"a region block missing", "Cycles 2; Regions 2; AES;\r\n" + names + values + block1,
         "The survey block of region 2 could not be read: The first line is not the header of a survey."},
        {"a bad row in the second block",
         "Cycles 2; Regions 2; AES;\r\n" + names + values + block1
             + "Element C; Region 2 of 2; Depth Cycle 1 of 1; Time Per Step 100; Sweeps 2; AES;\r\n270.5\t10\r\n271 15\r\n",
         "The survey block of region 2 could not be read: Line 11 must hold an energy and a value, finite numbers "
         "separated by a tab."},
        {"a line too long", "Cycles 2; Regions 2; AES;\r\n" + QByteArray(1100, 'x') + "\r\n" + names + values + kBlocks,
         "Line 2 is longer than 1023 characters."},
        {"a first line of another technique", "Cycles 2; Regions 2; XPS;\r\n" + names + values + kBlocks, nullptr},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        auto multiplex = Complete(); // whatever it held goes
        CTextFile file = Contents(c.contents);
        EXPECT_FALSE(multiplex->ImportText(file));
        EXPECT_EQ(file.Position(), 0);
        if (!c.reason) {
            EXPECT_EQ(prompts.MessageCount(), 0u);
            EXPECT_EQ(multiplex->GetRegionCount(), 2); // not touched
            continue;
        }
        EXPECT_EQ(multiplex->GetRegionCount(), 0);
        EXPECT_EQ(multiplex->GetRegionListSize(), 0);
        EXPECT_EQ(multiplex->GetResult(0), nullptr);
        EXPECT_FALSE(multiplex->m_bComplete);
        EXPECT_TRUE(multiplex->GetRegionNames().isEmpty());
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text,
                  QStringLiteral("The file /data/mux.txt could not be imported: ") + QLatin1String(c.reason));
    }
}

namespace {

QByteArray Str(const QByteArray& text) { return "1,0\r\n\"" + text + "\"\r\n"; }
QByteArray Num(const QByteArray& number) { return "0," + number + "\r\nV\r\n"; }

// The DIF file's data tuple: its label, range and step, then the counts.
QByteArray DataTuple(const char* start, const char* end, const char* step, std::initializer_list<const char*> counts)
{
    QByteArray out = "-1,0\r\nBOT\r\n" + Str(".   Pt 1") + Str("") + Num(start) + Num(end) + Num(step) + Str("");
    for (const char* count : counts)
        out += Num(count);
    return out + "-1,0\r\nEOD\r\n";
}

} // namespace

TEST_F(MultiplexText, TheDifFileMergesTheRegionsOnTheirCommonStep)
{
    // 0.5 eV at 100..101 and 1.0 eV at 102..104, both at 100 ms and 10 sweeps (a rate v
    // is v counts): the common grid 100..104 at 0.5 eV, a gap at 101.5 eV holding half
    // the smallest minimum, each 1.0 eV value twice.
    CAESMultiplex multiplex;
    multiplex.AddRegion(Region("A", 100, 101, 0.5f, 100, 10, {400, 300, 500}));
    multiplex.AddRegion(Region("B", 102, 104, 1.0f, 100, 10, {800, 600, 1000}));
    multiplex.m_gunProperties.m_fBeamVoltage = 3000.0f;
    multiplex.m_fMultiplierVoltage = 1200.0f;
    CTextFile file;
    file.SetPath(QStringLiteral("/data/mux.dif"));
    ASSERT_TRUE(multiplex.ExportDIF(file));
    const QByteArray bytes = file.Bytes();
    EXPECT_TRUE(bytes.startsWith("TABLE\r\n0,0\r\n\"\"\r\nVECTORS\r\n0,54\r\n\"\"\r\nTUPLES\r\n0,3\r\n"));
    // Points, beam voltage in kV, multiplier voltage, then the region's axis values.
    EXPECT_TRUE(bytes.contains(Num("1") + Num("1") + Num("1") + Num("3") + Num("0") + Num("1200")));
    EXPECT_TRUE(bytes.contains(Num("100") + Num("4") + Num("0.5") + Num("100")));
    EXPECT_TRUE(bytes.endsWith(DataTuple("100", "104", "0.5", {"400", "300", "500", "150", "800", "800", "600", "600", "1000"})))
        << bytes.right(400).constData();
}

TEST_F(MultiplexText, TheDifFileIsRefusedWithoutACommonStepEachRegionIsAWholeMultipleOf)
{
    const struct {
        const char* name;
        float first, second;
    } cases[] = {
        {"a zero step", 0.0f, 1.0f},
        {"a negative step", 1.0f, -0.5f},
        {"1 and 0.37 eV fold to 0.26, which neither is a whole multiple of", 1.0f, 0.37f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAESMultiplex multiplex;
        multiplex.AddRegion(Region("A", 100, 101, c.first, 100, 1, {1, 2, 3}));
        multiplex.AddRegion(Region("B", 110, 111, c.second, 100, 1, {1, 2, 3}));
        CTextFile file;
        EXPECT_FALSE(multiplex.ExportDIF(file));
        EXPECT_TRUE(file.Bytes().isEmpty());
    }
    CAESMultiplex empty;
    CTextFile file;
    EXPECT_FALSE(empty.ExportDIF(file));
}

namespace {

// A multiplex text of two regions A and B at 10 ms and 2 sweeps, with the rows given.
QByteArray TwoRegionText(const QByteArray& rowsA, const QByteArray& rowsB)
{
    return "Cycles 1; Regions 2; AES;\r\nA\tB\t\r\n1\t2\t\r\n"
           "Element A; Region 1 of 2; Depth Cycle 1 of 1; Time Per Step 10; Sweeps 2; AES;\r\n"
           + rowsA + "\r\nElement B; Region 2 of 2; Depth Cycle 1 of 1; Time Per Step 10; Sweeps 2; AES;\r\n" + rowsB
           + "\r\n";
}

constexpr size_t kMiB = 1024 * 1024;

} // namespace

TEST_F(MultiplexText, AMergeWiderThanTheInstrumentsRangeOrFinerThanItsStepsIsRefusedBeforeItIsBuilt)
{
    // Each file imports (every block is whole) and exports as text; its DIF file would
    // fill the steps between its regions, millions of points from a few hundred bytes.
    const QByteArray far =
        testsupport::ReadFileBytes(QStringLiteral(KIVRA_FIXTURES "/fuzz/region_text/multiplex-far-region.txt"));
    ASSERT_FALSE(far.isEmpty());
    QByteArray farther = far;
    farther.replace("4.5e+06", "4.5e+07");
    const struct {
        const char* name;
        QByteArray contents;
        const char* reason;
    } cases[] = {
        {"a region at 4.5e+06 eV", far,
         "The regions cannot be written as one DIF file: from 100 eV to 4.5e+06 eV they span more than the "
         "instrument's energy range of 0 to 2400 eV."},
        {"a region at 4.5e+07 eV", farther,
         "The regions cannot be written as one DIF file: from 100 eV to 4.5e+07 eV they span more than the "
         "instrument's energy range of 0 to 2400 eV."},
        {"2401 eV from below 0", TwoRegionText("-1000\t1\r\n-999\t1\r\n", "1400\t1\r\n1401\t1\r\n"),
         "The regions cannot be written as one DIF file: from -1000 eV to 1401 eV they span more than the "
         "instrument's energy range of 0 to 2400 eV."},
        {"2048 eV at 2^-12 eV", TwoRegionText("0\t1\r\n0.000244140625\t1\r\n", "0\t1\r\n2048\t1\r\n"),
         "The regions cannot be written as one DIF file: at their common step of 0.000244141 eV they would need "
         "8388609 points, more than the 240001 of the instrument's whole energy range at 0.01 eV, the finest "
         "common step of the steps it takes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        CAESMultiplex multiplex;
        CTextFile file = Contents(c.contents);
        ASSERT_TRUE(multiplex.ImportText(file));
        EXPECT_EQ(prompts.MessageCount(), 0u);
        EXPECT_FALSE(Export(multiplex).isEmpty());

        testsupport::AllocationWatch watch;
        CTextFile dif;
        EXPECT_FALSE(multiplex.ExportDIF(dif));
        EXPECT_TRUE(dif.Bytes().isEmpty());
        EXPECT_EQ(multiplex.TakeExportFailure(), QLatin1String(c.reason));
        if (watch.Measured()) {
            EXPECT_LT(watch.LargestBytes(), kMiB);
            EXPECT_LT(watch.PeakBytes(), kMiB);
        }
    }
}

// A region with more points than the instrument records over its whole energy range is
// refused at its first row past the limit, before the rows after it are stored: one point
// over, and a dense region of 8,388,609 points (173 MB of text). A region of the most
// points imports.
TEST_F(MultiplexText, ARegionOfMorePointsThanTheInstrumentRecordsIsRefusedAtTheLimit)
{
    const QByteArray why = "It holds more than 240001 data rows, more points than the instrument records over its "
                           "whole energy range of 0 to 2400 eV even at 0.01 eV, the finest common step of the steps "
                           "it takes.";
    const QByteArray far =
        testsupport::ReadFileBytes(QStringLiteral(KIVRA_FIXTURES "/fuzz/region_text/multiplex-far-region.txt"));
    const qsizetype secondRegion = far.indexOf("Element C;");
    ASSERT_GT(secondRegion, 0);
    const QByteArray dense = far.left(secondRegion)
                             + "Element C; Region 2 of 2; Depth Cycle 1 of 1; Time Per Step 10; Sweeps 2; AES;\r\n"
                             + RowsOnStep(200.0, 1.0 / 4096, 2048 * 4096 + 1);
    const struct {
        const char* name;
        QByteArray contents;
        const char* reason; // nullptr: imported
    } cases[] = {
        {"the most points", TwoRegionText(RowsOnStep(0.0, 0.01, 240001), "0\t1\r\n1\t1\r\n"), nullptr},
        {"one point over", TwoRegionText(RowsOnStep(0.0, 0.01, 240002), "0\t1\r\n1\t1\r\n"),
         "The survey block of region 1 could not be read: "},
        {"the dense region", dense, "The survey block of region 2 could not be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        CAESMultiplex multiplex;
        CTextFile file = Contents(c.contents);
        testsupport::AllocationWatch watch;
        const bool imported = multiplex.ImportText(file);
        if (!c.reason) {
            ASSERT_TRUE(imported) << prompts.LastMessage().text.toStdString();
            EXPECT_EQ(multiplex.GetRegion(0)->m_nPoints.load(), 240001);
            EXPECT_EQ(prompts.MessageCount(), 0u);
            continue;
        }
        EXPECT_FALSE(imported);
        EXPECT_EQ(multiplex.GetRegionCount(), 0);
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("The file /data/mux.txt could not be imported: ")
                                                  + QLatin1String(c.reason) + QLatin1String(why));
        // The rows up to the limit, a megabyte of counts, and nothing of the rest.
        if (watch.Measured())
            EXPECT_LT(watch.PeakBytes(), 8 * kMiB);
    }
}

TEST_F(MultiplexText, TheWidestMergeOfStepsTheInstrumentTakesIsWritten)
{
    // Steps of 0.03 and 0.07 eV have the common step 0.01 eV; from 0 to 2400 eV that is
    // 240,001 points, the most a merge holds, and the DIF file of them stays small.
    CAESMultiplex multiplex;
    CTextFile file = Contents(TwoRegionText("0\t1\r\n0.03\t1\r\n", "2399.93\t1\r\n2400\t1\r\n"));
    ASSERT_TRUE(multiplex.ImportText(file));
    testsupport::AllocationWatch watch;
    CTextFile dif;
    ASSERT_TRUE(multiplex.ExportDIF(dif)) << multiplex.TakeExportFailure().toStdString();
    EXPECT_TRUE(dif.Bytes().startsWith("TABLE\r\n0,0\r\n\"\"\r\nVECTORS\r\n0,240009\r\n"));
    EXPECT_TRUE(dif.Bytes().contains("BOT\r\n" + Str(".   Pt 1") + Str("") + Num("0") + Num("2400") + Num("0.01")));
    EXPECT_TRUE(dif.Bytes().endsWith(Num("1") + "-1,0\r\nEOD\r\n"));
    if (watch.Measured()) {
        EXPECT_LT(watch.PeakBytes(), 32 * kMiB);
    }
}

TEST_F(MultiplexText, TheCopperCheckReadsItsTestDataFromTheSettingsFolder)
{
    CAESMultiplex calibration(true);
    calibration.GetRegion(0)->AddCurve()->Set(123.0f, -1);
    calibration.m_bComplete = true;
    EXPECT_FALSE(calibration.AutoCalibrate()); // no test data yet
    EXPECT_EQ(prompts.MessageCount(), 0u);

    const QString folder = GetSettingsFolder() + QStringLiteral("/Sample Data/AutoCalibrate");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Copper Test Data.txt");
    ASSERT_TRUE(testsupport::WriteFileBytes(
        path, testsupport::ReadFileBytes(QStringLiteral(KIVRA_FIXTURES "/copper-test-data.txt"))));
    ASSERT_TRUE(calibration.AutoCalibrate());
    QFile::remove(path);

    // The largest slopes lie at the rising edges of the fixture's two regions.
    ASSERT_EQ(prompts.MessageCount(), 1u);
    const QString text = prompts.LastMessage().text;
    const QRegularExpression form(
        QStringLiteral("^Auto Calibrate Results:\n Cu1 ([0-9.e+]+) counts at 919.5eV, Cu4 ([0-9.e+]+) counts at 59eV$"));
    const QRegularExpressionMatch match = form.match(text);
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_GT(match.captured(1).toDouble(), 0.0);
    EXPECT_GT(match.captured(2).toDouble(), 0.0);
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONINFORMATION);

    // The acquired data are as they were.
    ASSERT_EQ(calibration.GetRegionCount(), 2);
    EXPECT_EQ(calibration.GetRegion(0)->GetStartEnergy(), 875.0f);
    ASSERT_EQ(calibration.GetRegion(0)->GetRawCurveCount(), 1);
    EXPECT_EQ(calibration.GetRegion(0)->GetRawCurve(0)->GetAt(0), 123.0f);
    EXPECT_FALSE(calibration.IsProcessed());
}
