// The survey's text form byte for byte with its optional lines off and on, the export and
// import round trip, the DIF file byte for byte, and the import's refusals, which leave
// the survey as it was and tell the user why.
#include "TextTestSupport.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "platform/TextFile.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <initializer_list>

using platform::CTextFile;

namespace {

// Options fixed at 5 differentiate and 5 smooth points, with the two optional-line switches as
// public fields. The fixture registers this object in SetUp, so a flag flipped mid-test changes
// every export that follows.
class ExportOptions final : public IAcquisitionOptions {
public:
    int GetDifferentiatePoints() const override { return 5; }
    int GetSmoothPoints() const override { return 5; }
    bool GetExportSystemInformation() const override { return systemInformation; }
    bool GetExportGunProperties() const override { return gunProperties; }
    // Alone, it adds the "System Information V1" and "System ID" lines under each block header, as
    // the plain survey in the second test shows.
    bool systemInformation = false;
    // Adds the gun lines after the system information lines. The values come from the system gun
    // record set in SetUp, not from the survey's own record.
    bool gunProperties = false;
};

class SurveyText : public ::testing::Test {
protected:
    // Installs the options and a filled system gun record before any survey is built, because
    // export and import read these globals rather than the survey.
    void SetUp() override
    {
        SetAcquisitionOptions(&options);
        SetAcquisitionControl(nullptr);
        texttest::FillTextTestGun(gun);
        SetSystemGunProperties(&gun);
    }
    // Clears the globals so that no later test sees pointers to this fixture's members after they
    // are destroyed.
    void TearDown() override
    {
        SetSystemGunProperties(nullptr);
        SetAcquisitionOptions(nullptr);
    }

    // 99.5 to 103.5 eV at 1 eV, 50 ms, 2 sweeps: a count rate v stands for v / 10 counts.
    static void AddRates(CAESSurvey& survey, std::initializer_list<float> rates)
    {
        // Each call appends one more curve, and so one more depth cycle in the text. Example: with
        // 50 ms and 2 sweeps a point lasts 0.1 s, so the rate 1234.5 is written as 123.45 counts.
        CSurvey::Curve* curve = survey.AddCurve();
        for (float rate : rates)
            curve->Set(rate, -1);
    }

    // Uses EXPECT rather than ASSERT, so a failed export still returns whatever bytes were written
    // and the comparison that follows shows them.
    static QByteArray Export(CAESSurvey& survey)
    {
        CTextFile file;
        EXPECT_TRUE(survey.ExportText(file));
        return file.Bytes();
    }

    // Members are built before SetUp runs, so the pointers handed to the globals stay valid for
    // the whole test.
    ExportOptions options;
    CAESGunProperties gun;
    // Catches the message boxes the code under test would show, so tests can count them and read
    // their text and type.
    testsupport::ScopedPrompts prompts;
};

// Energy, a tab, then counts, with CRLF line ends. Example: 4000 × 0.1 s gives 400.
const QByteArray kRows = "99.5\t200\r\n100.5\t400\r\n101.5\t0\r\n102.5\t123.45\r\n103.5\t3\r\n";

} // namespace

TEST_F(SurveyText, ExportWithTheOptionalLinesOff)
{
    // The arguments are start, end, step in eV, time per step in ms and sweeps, giving five points
    // from 99.5 to 103.5.
    CAESSurvey survey(99.5f, 103.5f, 1.0f, 50.0f, 2);
    AddRates(survey, {2000, 4000, 0, 1234.5f, 30});
    // An unnamed survey writes "Element ;" with nothing between the keyword and the semicolon.
    EXPECT_EQ(Export(survey),
              "Element ; Region 1 of 1; Depth Cycle 1 of 1; Time Per Step 50; Sweeps 2; AES;\r\n" + kRows);

    // The block as a multiplex or depth profile asks for it: its own numbering, no
    // optional lines without the header flag, and no rows for a curve it lacks.
    options.systemInformation = options.gunProperties = true;
    CTextFile file;
    // The zero-based cycle 5 and region 2 show as "Depth Cycle 6 of 7" and "Region 3 of 3". The
    // survey has only one curve, so no rows follow, and with the flag false no optional lines
    // appear either.
    EXPECT_EQ(survey.ExportCurveText(file, 5, 7, 2, 3, false), 1);
    EXPECT_EQ(file.Bytes(), "Element ; Region 3 of 3; Depth Cycle 6 of 7; Time Per Step 50; Sweeps 2; AES;\r\n");
}

TEST_F(SurveyText, ExportWithTheOptionalLinesOnWritesOneBlockPerCurve)
{
    options.systemInformation = options.gunProperties = true;
    CAESSurvey survey(99.5f, 103.5f, 1.0f, 50.0f, 2);
    // The name lands in "Element Cu" in each block header.
    survey.m_strName = QStringLiteral("Cu");
    // The survey's own gun record is not what the lines show.
    survey.m_gunProperties.m_fBeamVoltage = 1000.0f;
    AddRates(survey, {2000, 4000, 0, 1234.5f, 30});
    // A shorter second curve gives a second block numbered 2 of 2, and its rates 10 and 20 are
    // written as 1 and 2 counts.
    AddRates(survey, {10, 20});
    const QByteArray& optional = texttest::kInformation;
    EXPECT_EQ(Export(survey),
              "Element Cu; Region 1 of 1; Depth Cycle 1 of 2; Time Per Step 50; Sweeps 2; AES;\r\n" + optional + kRows
                  + "Element Cu; Region 1 of 1; Depth Cycle 2 of 2; Time Per Step 50; Sweeps 2; AES;\r\n" + optional
                  + "99.5\t1\r\n100.5\t2\r\n");

    // Only the system information lines remain once the gun switch is off.
    options.gunProperties = false;
    CAESSurvey plain(99.5f, 103.5f, 1.0f, 50.0f, 2);
    AddRates(plain, {10});
    EXPECT_EQ(Export(plain), "Element ; Region 1 of 1; Depth Cycle 1 of 1; Time Per Step 50; Sweeps 2; AES;\r\n"
                             "System Information V1: \r\nSystem ID ;   Comment ;\r\n99.5\t1\r\n");
}

TEST_F(SurveyText, ExportAndImportGiveTheSameSurvey)
{
    options.systemInformation = options.gunProperties = true;
    CAESSurvey original; // 30 to 1030 eV at 1 eV, 50 ms, 10 sweeps: 1001 points
    original.m_strName = QStringLiteral("Fe2");
    CSurvey::Curve* curve = original.AddCurve();
    for (int i = 0; i < 1001; ++i)
        curve->Set(i == 0 ? 2000.0f : static_cast<float>((i * 37) % 900) * 10.0f, -1);
    AddRates(original, {1, 2, 3}); // a second block, not read back
    // Not carried through the text, so the imported survey keeps 0.
    original.m_fMultiplierVoltage = 1500.0f;
    CTextFile file;
    ASSERT_TRUE(original.ExportText(file));
    EXPECT_TRUE(file.Text().contains(QLatin1String("\n30\t1000\n31\t")));

    // Changed after the export: the imported gun record follows the system record at import time,
    // not the file.
    gun.m_fBeamVoltage = 2500.0f;
    CAESSurvey imported;
    CTextFile in;
    in.SetContents(file.Bytes());
    // The file must pass the format check before ImportText is tried.
    ASSERT_TRUE(imported.IsTextFile(in));
    ASSERT_TRUE(imported.ImportText(in));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(imported.m_strName, QStringLiteral("Fe2"));
    EXPECT_EQ(imported.GetStartEnergy(), 30.0f);
    EXPECT_EQ(imported.GetEndEnergy(), 1030.0f);
    EXPECT_EQ(imported.GetEvPerStep(), 1.0f);
    EXPECT_EQ(imported.GetTimePerStep(), 50.0f);
    EXPECT_EQ(imported.m_nSweeps, 10);
    EXPECT_EQ(imported.m_nPoints, 1001);
    // The last stored index is the point count minus one.
    EXPECT_EQ(imported.m_nLastStored, 1000);
    EXPECT_TRUE(imported.m_bComplete);
    EXPECT_EQ(imported.m_fMultiplierVoltage, 0.0f);
    EXPECT_EQ(imported.m_gunProperties.m_fBeamVoltage, 2500.0f);
    ASSERT_EQ(imported.GetRawCurveCount(), 1);
    const CSurvey::Curve& values = *imported.GetRawCurve(0);
    ASSERT_EQ(values.GetCount(), 1001);
    // Rates must match exactly: each count is turned back into a rate by the same 0.5 s.
    for (int i = 0; i < 1001; ++i)
        ASSERT_EQ(values.GetAt(i), curve->GetAt(i)) << i;
}

TEST_F(SurveyText, ImportTakesTheBlockAsItIsWritten)
{
    struct Accepted {
        const char* name;
        QByteArray contents;
        float start, end, step;
        int values;
    };
    // The second case takes the name up to its first blank, ignores the R and D fields, skips
    // lines that are not data rows, and stops at the empty line, so the row with 4 is never read.
    // Rows 10, 8 and 6 give the step −2. In the third case, 102.09 and 102.91 lie within 0.1 of
    // 102 and 103, and the end energy is the last row as written, 102.91.
    const Accepted cases[] = {
        {"two rows end at the second", "Element ; Region 1 of 1; Depth Cycle 1 of 1; Time Per Step 20; Sweeps 1; AES;\r\n"
                                       "100\t2\r\n100.5\t4\r\n",
         100.0f, 100.5f, 0.5f, 2},
        {"optional lines skipped, an empty line ends the block, LF line ends",
         "Element Cu Ka; R; D; Time Per Step 20; Sweeps 1;\nA: b\nc; d\n10\t1\n8\t1\n6\t1\n\n4\t1\n", 10.0f, 6.0f,
         -2.0f, 3},
        {"rows within a tenth of a step of the first two rows' step",
         "Element ; R; D; Time Per Step 20; Sweeps 1;\n100\t1\n101\t1\n102.09\t1\n102.91\t1\n", 100.0f, 102.91f, 1.0f,
         4},
    };
    for (const Accepted& c : cases) {
        CAESSurvey survey;
        CTextFile file;
        file.SetContents(c.contents);
        ASSERT_TRUE(survey.ImportText(file)) << c.name;
        EXPECT_EQ(survey.GetStartEnergy(), c.start) << c.name;
        EXPECT_EQ(survey.GetEndEnergy(), c.end) << c.name;
        EXPECT_EQ(survey.GetEvPerStep(), c.step) << c.name;
        EXPECT_EQ(survey.GetRawCurve(0)->GetCount(), c.values) << c.name;
        EXPECT_EQ(survey.m_nPoints, c.values) << c.name;
    }
    CAESSurvey named;
    CTextFile file;
    file.SetContents(cases[1].contents);
    ASSERT_TRUE(named.ImportText(file));
    EXPECT_EQ(named.m_strName, QStringLiteral("Cu")); // up to its first blank
    // 1 count over 20 ms and 1 sweep is 1 / 0.02 = 50.
    EXPECT_EQ(named.GetRawCurve(0)->GetAt(0), 50.0f); // 1 count in 20 ms
}

TEST_F(SurveyText, ImportRefusesAMalformedBlockAndChangesNothing)
{
    const QByteArray head = "Element Cu; Region 1 of 1; Depth Cycle 1 of 1; Time Per Step 50; Sweeps 2; AES;\r\n";
    const QByteArray rows = "100\t10\r\n101\t20\r\n";
    struct Refused {
        QByteArray contents;
        const char* reason; // nullptr: not a survey file, refused without a message
    };
    const Refused cases[] = {
        {"Element Cu; Region 1 of 1; AES;\r\n" + rows, "The header line does not hold the time per step and the sweeps."},
        {"Element Cu; R; D; Time Per; Sweeps 2; AES;\r\n" + rows,
         "The header line does not hold the time per step and the sweeps."},
        {"Element Cu; R; D; Time Per Step 0; Sweeps 2; AES;\r\n" + rows,
         "The time per step in the header line must be a number above 0."},
        {"Element Cu; R; D; Time Per Step -5; Sweeps 2; AES;\r\n" + rows,
         "The time per step in the header line must be a number above 0."},
        {"Element Cu; R; D; Time Per Step nan; Sweeps 2; AES;\r\n" + rows,
         "The time per step in the header line must be a number above 0."},
        {"Element Cu; R; D; Time Per Step 50; Sweeps 0; AES;\r\n" + rows,
         "The sweeps in the header line must be a whole number of at least 1."},
        {"Element Cu; R; D; Time Per Step 50; Sweeps -3; AES;\r\n" + rows,
         "The sweeps in the header line must be a whole number of at least 1."},
        {"Element Cu; R; D; Time Per Step 50; Sweeps ten; AES;\r\n" + rows,
         "The sweeps in the header line must be a whole number of at least 1."},
        {head + "System Information V1: \r\n", "The file holds fewer than two data rows."},
        {head + "100\t10\r\n", "The file holds fewer than two data rows."},
        {head + "100\t10\r\n\r\n101\t20\r\n", "The file holds fewer than two data rows."},
        {head + "100\t10\r\n100\t20\r\n", "The first two data rows have the same energy, so the energy step would be 0."},
        {head + rows + "102 30\r\n", "Line 4 must hold an energy and a value, finite numbers separated by a tab."},
        {head + rows + "102\tinf\r\n", "Line 4 must hold an energy and a value, finite numbers separated by a tab."},
        {head + "1e999\t10\r\n" + rows, "Line 2 must hold an energy and a value, finite numbers separated by a tab."},
        {head + "100\t1e38\r\n" + rows, "Line 2 must hold an energy and a value, finite numbers separated by a tab."},
        {head + rows + "102\t30x\r\n", "Line 4 must hold an energy and a value, finite numbers separated by a tab."},
        {head + "100\t10\r\n" + "101\t" + QByteArray(600, '2') + "\r\n", "Line 3 is longer than 511 characters."},
        {head + "-3e38\t1\r\n3e38\t1\r\n", "The energies of the data rows do not fit their step."},
        {head + "0\t1\r\n1e-30\t1\r\n1\t1\r\n", "The energy on line 4 does not follow the step of the first two data rows."},
        // Each row must lie within a tenth of a step of start + i x step.
        {head + rows + "102.2\t30\r\n", "The energy on line 4 does not follow the step of the first two data rows."},
        {head + rows + "102\t30\r\n103\t1\r\n150\t1\r\n104\t1\r\n",
         "The energy on line 6 does not follow the step of the first two data rows."},
        {head + rows + "100\t30\r\n", "The energy on line 4 does not follow the step of the first two data rows."},
        // The last row is in the float range, but start + i x step is not: an export
        // would write an energy no import could read.
        {head + "3.3633235e38\t1\r\n3.3733235e38\t1\r\n3.3833235e38\t1\r\n3.3933235e38\t1\r\n3.40282e38\t1\r\n",
         "The energies of the data rows do not fit their step."},
        {"Element Cu; R; D; Time Per Step 50; Sweeps 2; " + QByteArray(500, ' ') + "AES;\r\n" + rows, nullptr},
    };
    for (const Refused& c : cases) {
        CAESSurvey survey;
        prompts.Clear();
        CTextFile file;
        file.SetContents(c.contents);
        file.SetPath(QStringLiteral("/data/in.txt"));
        EXPECT_FALSE(survey.ImportText(file)) << c.contents.left(120).constData();
        // A refused import leaves the file read position back at 0.
        EXPECT_EQ(file.Position(), 0);
        EXPECT_EQ(survey.GetRawCurveCount(), 0);
        EXPECT_FALSE(survey.m_bComplete);
        EXPECT_TRUE(survey.m_strName.isEmpty());
        // These are the default survey's values: start 30 eV, 50 ms and 10 sweeps. They prove the
        // refusal wrote nothing into the survey.
        EXPECT_EQ(survey.GetStartEnergy(), 30.0f);
        EXPECT_EQ(survey.GetTimePerStep(), 50.0f);
        EXPECT_EQ(survey.m_nSweeps, 10);
        if (!c.reason) {
            EXPECT_EQ(prompts.MessageCount(), 0u);
            continue;
        }
        ASSERT_EQ(prompts.MessageCount(), 1u) << c.reason;
        EXPECT_EQ(prompts.LastMessage().text,
                  QStringLiteral("The file /data/in.txt could not be imported: ") + QLatin1String(c.reason));
        EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
}

namespace {

// The DIF cells: a string (its text in double quotes), a number, the tuple marks.
QByteArray Str(const QByteArray& text) { return "1,0\r\n\"" + text + "\"\r\n"; }
// A number cell: type 0 with the value, then the "V" line.
QByteArray Num(const QByteArray& number) { return "0," + number + "\r\nV\r\n"; }
// Filler cells whose text is a single dash.
QByteArray Dashes(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += Str("-");
    return out;
}
QByteArray Strings(std::initializer_list<const char*> texts)
{
    QByteArray out;
    for (const char* t : texts)
        out += Str(t);
    return out;
}
// The marker line that opens each tuple.
const QByteArray kBot = "-1,0\r\nBOT\r\n";

} // namespace

TEST_F(SurveyText, DifFileOfOneCurve)
{
    CAESSurvey survey(99.5f, 103.5f, 1.0f, 50.0f, 2);
    // The second curve added next is absent from the data tuple, which carries only the first
    // curve.
    AddRates(survey, {2000, 4000, 0, 1234.5f, 30});
    AddRates(survey, {1, 2});
    survey.m_gunProperties.m_fBeamVoltage = 2500.0f;
    survey.m_fMultiplierVoltage = 1850.5f;
    survey.m_timeAcquired = 1772625600; // 4 March 2026, noon UTC: the same date everywhere
    CTextFile file;
    file.SetPath(QStringLiteral("/data/Cu survey.dif"));
    ASSERT_TRUE(survey.ExportDIF(file));

    const QByteArray labels = Strings({"InstMode", "FileType", "Filename", "Filedate", "Comment", "Comment", "Comment"})
                              + Dashes(5) + Strings({"DataType", "MeasMode", "ScanMode"}) + Dashes(2)
                              + Strings({"System", "System", "System", "DAT min"}) + Dashes(2)
                              + Strings({"NoPoints", "NoCycles", "NoRegions", "PrimE keV", "PrimE nA", "Mltplr V"})
                              + Dashes(9) + Str("Region #") + Dashes(1)
                              + Strings({"LowLim eV", "Range eV", "eV/step", "t/step ms"}) + Dashes(3) + Str("RgSweeps")
                              + Dashes(1) + Strings({"NoValues", "Modulate V", "RegTime s", "Scale"}) + Dashes(2);
    // The values line up with the labels: NoPoints 1, NoCycles 2, NoRegions 1, PrimE keV 2.5 from
    // 2500 V, Mltplr V 1850.5, LowLim 99.5, Range 4, NoValues 5.
    const QByteArray values = Strings({"AES", "SUR", "/data/Cu survey.dif", "03/04/26"}) + Dashes(8) + Str("N(E)")
                              + Str("") + Str("cont") + Dashes(2) + Str("") + Str("") + Str("") + Num("0") + Dashes(2)
                              + Num("1") + Num("2") + Num("1") + Num("2.5") + Num("0") + Num("1850.5") + Dashes(9)
                              + Num("1") + Dashes(1) + Num("99.5") + Num("4") + Num("1") + Num("50") + Dashes(3)
                              + Num("2") + Dashes(1) + Num("5") + Num("0") + Num("0") + Num("1") + Dashes(1);
    // The data tuple gives start, end and step, then the counts. Example: 1234.5 × 0.1 s is
    // written as 123, without decimals.
    const QByteArray data = Str(".   Pt 1") + Str("") + Num("99.5") + Num("103.5") + Num("1") + Str("") + Num("200")
                            + Num("400") + Num("0") + Num("123") + Num("3");
    EXPECT_EQ(labels.count("1,0\r\n"), 55);
    EXPECT_EQ(values.count("\r\n") / 2, 54);
    EXPECT_EQ(file.Bytes(), "TABLE\r\n0,0\r\n\"\"\r\nVECTORS\r\n0,54\r\n\"\"\r\nTUPLES\r\n0,4\r\n\"\"\r\n"
                            "DATA\r\n0,0\r\n\"\"\r\n"
                                + kBot + labels + kBot + values + kBot + data + "-1,0\r\nEOD\r\n");
    // The whole file as a spreadsheet program takes it.
    EXPECT_EQ(file.Bytes(), testsupport::ReadFileBytes(QStringLiteral(KIVRA_FIXTURES "/survey-five-points.dif")));
    // A quote in a string cell (here in the path) is doubled inside the cell's quotes.
    CTextFile quoted;
    quoted.SetPath(QStringLiteral("/data/\"Cu\" survey.dif"));
    ASSERT_TRUE(survey.ExportDIF(quoted));
    EXPECT_TRUE(quoted.Bytes().contains("\r\n1,0\r\n\"/data/\"\"Cu\"\" survey.dif\"\r\n"));

    // Differentiated data shown get their label; a long survey announces points + 8 vectors.
    CAESSurvey wide; // 1001 points
    AddRates(wide, {1, 5, 2, 8});
    // After differentiation the DataType cell reads "dN(E)" instead of "N(E)".
    ASSERT_TRUE(wide.ApplyProcessing(QStringLiteral("Differentiate 5"), false));
    CTextFile wideFile;
    ASSERT_TRUE(wide.ExportDIF(wideFile));
    EXPECT_TRUE(wideFile.Bytes().startsWith("TABLE\r\n0,0\r\n\"\"\r\nVECTORS\r\n0,1009\r\n\"\"\r\nTUPLES\r\n0,3\r\n"));
    EXPECT_TRUE(wideFile.Bytes().contains("\r\n1,0\r\n\"dN(E)\"\r\n1,0\r\n\"\"\r\n1,0\r\n\"cont\"\r\n"));
}
