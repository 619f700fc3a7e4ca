// Processing of a multiplex: which commands are offered, what each region receives and
// what the history records, revert, the region orders, and atomic concentrations with
// their table annotation, on made-up curves and on the simulated instrument.
#include "SurveyTestSupport.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/ElementTable.h"
#include "graph/AnnotationList.h"
#include "graph/Graph.h"
#include "graph/TextAnnotation.h"
#include "graph/ViewOptions.h"
#include "support/FileBytes.h"

#include <QDir>

#include <cmath>

using namespace surveytest;

namespace {

// Builds one element-table row from a name and its Sens3 factor. A region's concentration is its
// processed span over this factor, taken as a share of the sum over all regions, as the tests
// below work out.
ElementLine Line(const char* name, float sens3)
{
    ElementLine line;
    line.name = QString::fromLatin1(name);
    line.sens3 = sens3;
    return line;
}

// One made-up region: its start in eV, its eV per step, and the values written into its first
// curve at indices 0, 1, 2 and so on.
struct RegionSetup {
    const char* name;
    float start;
    float evPerStep;
    std::vector<float> values; // curve 0
};

// A complete multiplex of the regions given, their curves filled.
std::unique_ptr<CAESMultiplex> Multiplex(const std::vector<RegionSetup>& regions)
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    // The regions the multiplex starts with are deleted and the count is zeroed, so that only the
    // regions added below are present.
    multiplex->DeleteRegions();
    multiplex->m_nRegions = 0;
    for (const RegionSetup& r : regions) {
        // The end is chosen so that the region holds one step per value, but never fewer than two
        // points. For example, 20 values from 260 eV at 1 eV per step end at 279 eV, and the
        // values {0, 1} from 900 eV end at 901 eV.
        const float end = r.start + r.evPerStep * float(std::max<size_t>(r.values.size(), 2) - 1);
        // Each region takes 10 ms per step and 1 sweep, as in the start, end, step, ms and sweeps
        // order this constructor is given in the run tests.
        auto region = std::make_unique<CAESSurvey>(r.start, end, r.evPerStep, 10.0f, 1);
        region->m_strName = QString::fromLatin1(r.name);
        CSurvey::Curve* curve = region->AddCurve();
        for (size_t i = 0; i < r.values.size(); ++i)
            curve->Set(r.values[i], int(i));
        // The region and the multiplex are marked complete, as though acquired, so that processing
        // is applied to them.
        region->m_bComplete = true;
        multiplex->AddRegion(std::move(region));
    }
    // The results are reset and the peak-to-peak values computed from the filled curves. These raw
    // results are what GetResult returns once processing has been reverted.
    multiplex->ResetResults();
    multiplex->ComputePeakToPeak();
    multiplex->m_bComplete = true;
    return multiplex;
}

// Not a straight ramp: i squared mod 17, times 10, gives a curve that rises and falls between 0
// and 160. For example, i = 5 gives 25 % 17 = 8, which becomes 80. Its derivative and span are
// therefore never flat.
std::vector<float> Ramp(int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(float(i * i % 17) * 10.0f);
    return values;
}

QString History(const CAcquisition& acquisition) { return acquisition.GetHistory(); }

// The region's data mutex is held while the processed curve is read, since workers can write to
// it. The result is empty when no processed curve exists, as after a revert.
std::vector<float> Processed(const CAESSurvey& region)
{
    std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
    std::vector<float> values;
    const CSurvey::Curve* curve = region.GetProcessedCurve(0);
    for (int i = 0; curve && i < curve->GetCount(); ++i)
        values.push_back(curve->GetAt(i));
    return values;
}

class MultiplexProcessingTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        // The tests change the global view options, so a copy is kept here and written back in
        // TearDown.
        savedView = GetViewOptions();
    }
    void TearDown() override
    {
        // The table factory is cleared so that a later test starts without an element table.
        SetElementLinesFactory(nullptr);
        GetViewOptions() = savedView;
        SurveyFixture::TearDown();
    }
    void UseTable(std::vector<ElementLine> lines)
    {
        // The lambda copies the rows. Every read of the table builds a fresh Table from them, and
        // a replay reads whichever rows were set last.
        SetElementLinesFactory([lines] { return std::make_unique<Table>(lines); });
    }
    // Counts the annotations carrying the concentration-table tag on the multiplex's default
    // graph. Tests use it to check that a table is added once and never duplicated.
    static int AcTables(CMultiplex& multiplex)
    {
        int count = 0;
        const CAnnotationList& list = multiplex.GetGraph(QString())->GetAnnotations();
        for (int i = 0; i < list.GetCount(); ++i)
            count += list.GetAt(i)->GetTag() == ANNOTATION_TAG_AC_TABLE ? 1 : 0;
        return count;
    }
    static QString AcTableText(CMultiplex& multiplex)
    {
        // The result is an empty string when no tagged annotation exists or when the tagged one is
        // not a text annotation.
        auto* table = dynamic_cast<CTextAnnotation*>(multiplex.GetGraph(QString())->FindAnnotationByTag(ANNOTATION_TAG_AC_TABLE));
        return table ? table->GetText() : QString();
    }
    ViewOptions savedView;
    // Collects the messages that processing would show, so that tests can count them and read the
    // last one.
    testsupport::ScopedPrompts prompts;
};

} // namespace

TEST_F(MultiplexProcessingTest, CommandsOfferedByHistory)
{
    // Each case gives the history set beforehand, whether the data were stored differentiated,
    // whether a run is going, and the command with its expected availability.
    struct Case {
        const char* history;
        bool storedDifferentiated;
        bool acquiring;
        const char* command;
        bool enabled;
    };
    // The rules these cases pin down are as follows. Differentiate is offered only once, and never
    // on data stored differentiated. No command is offered while acquiring. AtomicConcentration
    // needs differentiated data, is refused after ConvertToCounts, and is offered once; after it,
    // Smooth is refused too. ConvertToCounts is offered only once.
    const Case cases[] = {
        {"", false, false, "Differentiate 5", true},
        {"Differentiate 5\n", false, false, "Differentiate 5", false},
        {"", true, false, "Differentiate 5", false},
        {"", false, true, "Differentiate 5", false},
        {"", false, false, "Smooth 5", true},
        {"", false, true, "Smooth 5", false},
        {"", false, false, "AtomicConcentration", false},
        {"Differentiate 5\n", false, false, "AtomicConcentration", true},
        {"", true, false, "AtomicConcentration", true},
        {"Differentiate 5\nConvertToCounts\n", false, false, "AtomicConcentration", false},
        {"Differentiate 5\nAtomicConcentration\n", false, false, "AtomicConcentration", false},
        {"Differentiate 5\nAtomicConcentration\n", false, false, "Smooth 5", false},
        {"ConvertToCounts\n", false, false, "ConvertToCounts", false},
        {"", false, false, "ConvertToCounts", true},
        {"Smooth 5\n", false, false, "Scale 2", true},
    };
    for (const Case& c : cases) {
        // A fresh multiplex for every case, so that no flag or history carries over.
        auto multiplex = Multiplex({{"C", 260, 1, Ramp(20)}});
        multiplex->SetHistory(QString::fromLatin1(c.history));
        multiplex->m_bStoredDifferentiated = c.storedDifferentiated;
        multiplex->m_bAcquiring = c.acquiring;
        EXPECT_EQ(multiplex->CanApplyProcessing(QString::fromLatin1(c.command)), c.enabled)
            << c.command << " after '" << c.history << "'";
    }
}

TEST_F(MultiplexProcessingTest, DifferentiateGivesEachRegionItsOwnDerivativePerEv)
{
    auto multiplex = Multiplex({{"C", 260, 0.1f, Ramp(40)}, {"O", 490, 0.5f, Ramp(40)}});
    // The region's scale is 1 over its eV per step, which turns the step derivative into one per
    // eV. A 0.1 eV step gives Scale 10 and a 0.5 eV step gives Scale 2.
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("Differentiate 7"), true));
    EXPECT_EQ(History(*multiplex), "Differentiate 7\n");
    EXPECT_EQ(History(*multiplex->GetRegion(0)), "Differentiate\nScale 10\n");
    EXPECT_EQ(History(*multiplex->GetRegion(1)), "Differentiate\nScale 2\n");
    EXPECT_TRUE(multiplex->IsProcessed());
    EXPECT_TRUE(multiplex->m_bViewProcessed);
    EXPECT_TRUE(multiplex->GetRegion(1)->m_bViewProcessed);
    // The processed results are the spans of the processed curves.
    for (int i = 0; i < 2; ++i) {
        const std::vector<float> values = Processed(*multiplex->GetRegion(i));
        ASSERT_FALSE(values.empty());
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        // A region's processed value is the maximum minus the minimum of its processed curve.
        EXPECT_FLOAT_EQ(multiplex->GetProcessedValue(i), *hi - *lo);
        EXPECT_EQ(multiplex->GetResult(i), multiplex->m_processedResults[size_t(i)].get());
    }
    // A command the multiplex does not hand on changes nothing.
    EXPECT_FALSE(multiplex->CMultiplex::ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    EXPECT_EQ(History(*multiplex), "Differentiate 7\n");
}

TEST_F(MultiplexProcessingTest, SmoothGoesToEveryRegionAndAShiftOnlyToTheOneNamed)
{
    auto multiplex = Multiplex({{"Cu1", 900, 1, Ramp(30)}, {"O", 490, 1, Ramp(30)}});
    // Smooth is recorded in every region's history. The shift below names Cu1, so only that
    // region's curve and history change.
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("Smooth 7"), true));
    EXPECT_TRUE(multiplex->IsProcessed());
    const std::vector<float> smoothedO = Processed(*multiplex->GetRegion(1));
    const std::vector<float> smoothedCu = Processed(*multiplex->GetRegion(0));
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("Shift 1.5 Cu1"), true));
    EXPECT_EQ(History(*multiplex), "Smooth 7\nShift 1.5 Cu1\n");
    EXPECT_EQ(History(*multiplex->GetRegion(0)), "Smooth 7\nShift 1.5 Cu1\n");
    EXPECT_EQ(History(*multiplex->GetRegion(1)), "Smooth 7\n");
    EXPECT_EQ(Processed(*multiplex->GetRegion(1)), smoothedO);
    EXPECT_NE(Processed(*multiplex->GetRegion(0)), smoothedCu);

    // A first shift gives the other regions a processed copy.
    auto fresh = Multiplex({{"Cu1", 900, 1, Ramp(30)}, {"O", 490, 1, Ramp(30)}});
    // When the first command is a shift of O, region 0 gets Scale 1, a processed copy of itself,
    // so that every region has a processed curve.
    ASSERT_TRUE(fresh->ApplyProcessing(QStringLiteral("Shift 2 O"), true));
    EXPECT_EQ(History(*fresh->GetRegion(0)), "Scale 1\n");
    EXPECT_EQ(History(*fresh->GetRegion(1)), "Shift 2 O\n");

    // Revert: no history anywhere, no processed results, raw data shown.
    EXPECT_EQ(multiplex->RevertProcessing(true), 1);
    EXPECT_FALSE(multiplex->IsProcessed());
    EXPECT_TRUE(History(*multiplex).isEmpty());
    EXPECT_TRUE(History(*multiplex->GetRegion(0)).isEmpty());
    EXPECT_TRUE(multiplex->m_processedResults.empty());
    EXPECT_FALSE(multiplex->m_bViewProcessed);
    EXPECT_FALSE(multiplex->GetRegion(0)->m_bViewProcessed);
    EXPECT_TRUE(Processed(*multiplex->GetRegion(0)).empty());
    EXPECT_EQ(multiplex->GetResult(0), multiplex->m_rawResults[0].get());
}

TEST_F(MultiplexProcessingTest, RegionOrders)
{
    // The regions span 1, 4 and 2. By energy (starts 900, 40 and 500) the order is C, Ag, Cu, that
    // is {1, 2, 0}. Alphabetically it is Ag, C, Cu, that is {2, 1, 0}. Before any concentration
    // exists, and for the unknown order 7, the list order is kept.
    auto multiplex = Multiplex({{"Cu", 900, 1, {0, 1}}, {"C", 40, 1, {0, 4}}, {"Ag", 500, 1, {0, 2}}});
    struct Case {
        int order;
        std::vector<int> indices;
    };
    const Case before[] = {
        {REGION_ORDER_ENERGY, {1, 2, 0}},
        {REGION_ORDER_ORIGINAL, {0, 1, 2}},
        {REGION_ORDER_ALPHABETICAL, {2, 1, 0}},
        {REGION_ORDER_AC_DESCENDING, {0, 1, 2}},
        {7, {0, 1, 2}},
    };
    for (const Case& c : before) {
        // The vector starts with one stale entry. The expected three indices show that SortRegions
        // replaces the contents rather than appending to them.
        std::vector<int> indices{5};
        EXPECT_TRUE(multiplex->SortRegions(c.order, indices));
        EXPECT_EQ(indices, c.indices) << c.order;
    }
    // With concentrations: descending by value, equal values in list order.
    multiplex->m_bStoredDifferentiated = true;
    UseTable({Line("Cu", 1), Line("C", 2), Line("Ag", 1)});
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    std::vector<int> indices;
    // The ratios 1, 2 and 2 sum to 5, which gives Cu 20 % and C and Ag 40 % each. C comes before
    // Ag because, on equal values, list order decides.
    EXPECT_TRUE(multiplex->SortRegions(REGION_ORDER_AC_DESCENDING, indices));
    // Cu 1 / 1, C 4 / 2 and Ag 2 / 1 give 20 %, 40 % and 40 %.
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 0}));
}

// Two regions whose processed curves span 200 and 100 with Sens3 0.5 and 0.25 hold half
// each; the table is added once and its text replaced by the next computation.
TEST_F(MultiplexProcessingTest, ConcentrationsAndTheirTable)
{
    // Table creation is switched on for multiplexes with heading AC. The original order makes the
    // table list Cu1 before O1.
    GetViewOptions().m_bCreateAcTables = true;
    GetViewOptions().m_bCreateAcTableMultiplex = true;
    GetViewOptions().m_strAcTableHeading = QStringLiteral("AC");
    GetViewOptions().m_nMultiplexRegionOrder = REGION_ORDER_ORIGINAL;
    UseTable({Line("Cu1", 0.5f), Line("O1", 0.25f)});
    // Spans of 200 and 100 over Sens3 0.5 and 0.25 give 400 each, so 50 % each. In the replay,
    // Sens3 1.0 for O1 gives 400 and 100, so 80 % and 20 %.
    auto multiplex = Multiplex({{"Cu1", 900, 1, {0, 200, 50}}, {"O1", 490, 1, {100, 0, 20}}});
    multiplex->m_bStoredDifferentiated = true;
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    EXPECT_FLOAT_EQ(multiplex->GetProcessedValue(0), 50.0f);
    EXPECT_FLOAT_EQ(multiplex->GetProcessedValue(1), 50.0f);
    EXPECT_EQ(History(*multiplex), "AtomicConcentration\n");
    EXPECT_EQ(History(*multiplex->GetRegion(0)), "Scale\n");
    EXPECT_TRUE(multiplex->IsProcessed());
    EXPECT_EQ(AcTables(*multiplex), 1);
    // The table text is the heading, then one row per region (name, a tab, then the value with one
    // decimal place and a percent sign), with rows separated by CR LF.
    EXPECT_EQ(AcTableText(*multiplex), "AC\r\nCu1\t50.0 %\r\nO1\t50.0 %");

    // The next computation (a replay) replaces the text; two decimal places now.
    GetViewOptions().m_nAcDecimalPlaces = 2;
    UseTable({Line("Cu1", 0.5f), Line("O1", 1.0f)});
    // The replay reads the new table and recomputes. The existing annotation keeps its place, and
    // only its text changes.
    multiplex->ReplayHistory(true);
    EXPECT_EQ(AcTables(*multiplex), 1);
    EXPECT_EQ(AcTableText(*multiplex), "AC\r\nCu1\t80.00 %\r\nO1\t20.00 %");

    // Without the multiplex option no table is made.
    GetViewOptions().m_bCreateAcTableMultiplex = false;
    // With the multiplex table option off, the same computation succeeds but adds no annotation
    // and shows no message.
    auto plain = Multiplex({{"Cu1", 900, 1, {0, 200, 50}}, {"O1", 490, 1, {100, 0, 20}}});
    plain->m_bStoredDifferentiated = true;
    ASSERT_TRUE(plain->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    EXPECT_EQ(AcTables(*plain), 0);
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(MultiplexProcessingTest, ATwoPointFirstMarkerTakesItsWindow)
{
    UseTable({Line("Cu1", 1), Line("O1", 1)});
    // Cu1's span within 901..903 eV is 30 - 10; O1's whole span is 60.
    auto multiplex = Multiplex({{"Cu1", 900, 1, {0, 10, 30, 20, 500}}, {"O1", 490, 1, {0, 60, 0, 0, 0}}});
    multiplex->GetRegion(0)->m_markerList.Add(std::make_unique<CMarker>("Cu1", 901.0f, 0.0f, 903.0f, 0.0f, true));
    multiplex->m_bStoredDifferentiated = true;
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    EXPECT_FLOAT_EQ(multiplex->GetProcessedValue(0), 25.0f);
    EXPECT_FLOAT_EQ(multiplex->GetProcessedValue(1), 75.0f);
}

TEST_F(MultiplexProcessingTest, AMissingElementOrAZeroFactorRecordsNothingAndReplaysTheHistory)
{
    struct Case {
        std::vector<ElementLine> lines;
        const char* message;
    };
    // The first case has no O1 row. The second has an O1 row with a zero factor. Each is checked
    // by the start of its message.
    const Case cases[] = {
        {{Line("Cu1", 1)}, "Unable to find the element O1 in the element table"},
        {{Line("Cu1", 1), Line("O1", 0)}, "Unable to find the sensitivity factor  O1 in the element table"},
    };
    for (const Case& c : cases) {
        prompts.Clear();
        UseTable(c.lines);
        auto multiplex = Multiplex({{"Cu1", 900, 1, Ramp(30)}, {"O1", 490, 1, Ramp(30)}});
        // A Differentiate first makes AtomicConcentration available, so that it reaches the table
        // lookup and fails there.
        ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("Differentiate 5"), true));
        const std::vector<float> derivative = Processed(*multiplex->GetRegion(1));
        // The failed command returns false and shows exactly one message. The history is then
        // replayed without it, which rebuilds the same derivative and its peak-to-peak results.
        EXPECT_FALSE(multiplex->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_TRUE(prompts.LastMessage().text.startsWith(c.message)) << prompts.LastMessage().text.toStdString();
        EXPECT_EQ(History(*multiplex), "Differentiate 5\n");
        // The replay put back the processed curves and their peak-to-peak results.
        EXPECT_EQ(Processed(*multiplex->GetRegion(1)), derivative);
        ASSERT_EQ(multiplex->m_processedResults.size(), 2u);
        const auto [lo, hi] = std::minmax_element(derivative.begin(), derivative.end());
        EXPECT_FLOAT_EQ(multiplex->GetProcessedValue(1), *hi - *lo);
    }
    // A stored history whose concentration fails in the replay asks once and keeps the
    // commands before it.
    prompts.Clear();
    auto stored = Multiplex({{"Cu1", 900, 1, Ramp(30)}, {"O1", 490, 1, Ramp(30)}});
    // A stored history ending in a concentration that cannot be computed: the replay drops that
    // command, keeps Differentiate 5 and its results, and shows one message.
    stored->SetHistory(QStringLiteral("Differentiate 5\nAtomicConcentration\n"));
    stored->ReplayHistory(true);
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(History(*stored), "Differentiate 5\n");
    EXPECT_EQ(stored->m_processedResults.size(), 2u);
    EXPECT_GT(stored->GetProcessedValue(1), 0.0f);
    // Without a table file nothing is computed and nothing asked of the table.
    SetElementLinesFactory(nullptr);
    prompts.Clear();
    auto none = Multiplex({{"Cu1", 900, 1, Ramp(30)}});
    none->m_bStoredDifferentiated = true;
    EXPECT_FALSE(none->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// A C, O and Cu multiplex on the simulated instrument, differentiated: the concentrations
// are those worked out by hand from its processed curves and the table file's Sens3.
TEST_F(MultiplexProcessingTest, OnTheSimulatedInstrumentConcentrationsFollowTheProcessedCurves)
{
    QString folder;
    // Installs the element table file for C, O and Cu in a folder that is removed at the end. A
    // fatal failure inside the helper ends the test here.
    InstallCarbonOxygenCopperTable(folder);
    if (HasFatalFailure())
        return;

    BuildSimulatorWithBeam(31);
    // As in Multiplex() above, the default regions are removed. Three 40 eV regions at 1 eV per
    // step, 5 ms and one sweep follow, with one cycle.
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->DeleteRegions();
    multiplex->m_nRegions = 0;
    for (const auto& [name, start, end] : {std::tuple{"C", 252.0f, 292.0f}, {"O", 483.0f, 523.0f}, {"Cu", 900.0f, 940.0f}}) {
        auto region = std::make_unique<CAESSurvey>(start, end, 1.0f, 5.0f, 1);
        region->m_strName = QString::fromLatin1(name);
        multiplex->AddRegion(std::move(region));
    }
    multiplex->m_nCycles = 1;
    multiplex->ResetResults();
    // The window records the multiplex's posted texts and progress. The run is waited on until its
    // last text is Multiplex Complete.
    RecordingWindow window(multiplex.get());
    // A run (or a continue by additional cycles) to its end.
    const auto run = [&](float additional) {
        window.Clear();
        // Start must return 1. An additional count of 0 means a new run, and 1 means a continue by
        // one cycle.
        return multiplex->Start(Document(), additional, true, 0) == 1 && testsupport::PumpUntil(
                   [&] {
                       const std::vector<QString> texts = window.Texts();
                       return !texts.empty() && texts.back() == QStringLiteral("Multiplex Complete");
                   });
    };
    ASSERT_TRUE(run(0));

    ASSERT_TRUE(multiplex->CanApplyProcessing(QStringLiteral("Differentiate 5")));
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    ASSERT_TRUE(multiplex->CanApplyProcessing(QStringLiteral("AtomicConcentration")));
    ASSERT_TRUE(multiplex->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    // These factors must match the installed table file's Sens3 for C, O and Cu, in region order.
    const float sens3[] = {0.14f, 0.4f, 0.22f};
    std::vector<float> ratios;
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> values = Processed(*multiplex->GetRegion(i));
        ASSERT_FALSE(values.empty());
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        ratios.push_back(std::fabs(*hi - *lo) / sens3[i]);
        sum += ratios.back();
    }
    float total = 0;
    for (int i = 0; i < 3; ++i) {
        // Each concentration is the region's span over its Sens3, as a share of the sum over the
        // three regions, to within 1e-3.
        EXPECT_NEAR(multiplex->GetProcessedValue(i), ratios[size_t(i)] / sum * 100.0f, 1e-3f) << i;
        total += multiplex->GetProcessedValue(i);
    }
    EXPECT_NEAR(total, 100.0f, 1e-3f);
    EXPECT_EQ(History(*multiplex), "Differentiate 5\nAtomicConcentration\n");
    EXPECT_EQ(prompts.MessageCount(), 0u);
    // AtomicConcentration is not offered a second time once it is in the history.
    EXPECT_FALSE(multiplex->CanApplyProcessing(QStringLiteral("AtomicConcentration")));
    // No table yet, because the table options are only switched on below.
    EXPECT_EQ(AcTables(*multiplex), 0);

    // A continue by one cycle replays the history on the region's worker at its end: the
    // table file is read again and the table annotation added, on the UI thread.
    GetViewOptions().m_bCreateAcTables = true;
    GetViewOptions().m_bCreateAcTableMultiplex = true;
    // After the continue, the history is unchanged, the shares still sum to 100, and a single
    // table has been added.
    ASSERT_TRUE(run(1));
    EXPECT_EQ(History(*multiplex), "Differentiate 5\nAtomicConcentration\n");
    EXPECT_NEAR(multiplex->GetProcessedValue(0) + multiplex->GetProcessedValue(1) + multiplex->GetProcessedValue(2),
                100.0f, 1e-3f);
    EXPECT_EQ(AcTables(*multiplex), 1);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    // Removes the table folder installed at the start.
    QDir(folder).removeRecursively();
}
