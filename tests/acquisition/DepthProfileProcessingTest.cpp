// Processing of a depth profile: which commands are offered, what each region receives
// and what the history records, the shifts, revert, the per-cycle atomic concentrations
// and their failures, the cursor read-out, and a differentiated profile of the simulated
// instrument with its concentrations and its curves drawn over cycles, time and depth.
#include "SurveyTestSupport.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/ElementTable.h"
#include "graph/AESDepthProfileGraph.h"
#include "graph/ViewOptions.h"
#include "platform/board/SimulatedBoard.h"
#include "support/FileBytes.h"
#include "support/ImageProbe.h"

#include <QDir>

#include <cmath>
#include <mutex>

using namespace surveytest;

namespace {

// The largest int, passed where a cycle index is expected to mean every cycle: a shift with it is
// recorded under the region name alone, while cycle 3 adds ":3".
constexpr int kAllCycles = 0x7FFFFFFF;

// Builds a table entry with only a name and its sens3 factor. The concentration checks below
// divide each region's peak-to-peak value by this factor, and an entry whose factor is 0 is
// reported as having no sensitivity factor.
ElementLine Line(const char* name, float sens3)
{
    ElementLine line;
    line.name = QString::fromLatin1(name);
    line.sens3 = sens3;
    return line;
}

// A region whose shift dialog is answered at once with a shift of 2 eV, recorded as
// processing of its spectra when asked.
class ShiftingRegion : public CAESSurvey {
public:
    // 250 to 269 eV at 1 eV a step gives the 20 points that FillSpectra writes into each spectrum.
    explicit ShiftingRegion(const char* name) : CAESSurvey(250, 269, 1, 20, 1) { m_strName = QString::fromLatin1(name); }
    // The region name and cycle are ignored: the shift is always 2 and the result 1. Only a caller
    // asking to record gets "Shift 2" into the region's own history; the profile adds the region
    // name and cycle to its own history.
    int ShiftData(const QString&, int, float* shift, bool* record) override
    {
        *shift = 2.0f;
        if (*record)
            ApplyProcessing(QStringLiteral("Shift 2"), true);
        return 1;
    }
};

// Spectrum c of a region: a peak of height (1 + c x c mod 5) x scale on a slope.
void FillSpectra(CAESSurvey& region, int cycles, float scale)
{
    std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
    for (int c = 0; c < cycles; ++c) {
        CSurvey::Curve* curve = region.AddCurve();
        // Point 10 carries the peak. For cycle 3 and scale 10 it is 100 + 10 + (1 + 9 % 5) × 10 =
        // 160. Over cycles 0..4 the heights run 1, 2, 5, 5, 2 times the scale and then repeat.
        for (int i = 0; i < 20; ++i)
            curve->Set(100.0f + float(i) + (i == 10 ? float(1 + c * c % 5) * scale : 0.0f), i);
    }
    region.m_bComplete = true;
}

// A complete profile of the regions named (C, O, ...), each with cycles spectra.
std::unique_ptr<CAESDepthProfile> Profile(std::initializer_list<const char*> names, int cycles, bool shifting = false)
{
    auto profile = std::make_unique<CAESDepthProfile>();
    // The constructor can leave regions of its own. They are deleted and the count restarted, so
    // the profile holds only the named regions, in the order given.
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    // Each region's peak is twice the previous one's (C 10, O 20, Cu 40), so regions with the same
    // spectrum shape still give different curves.
    float scale = 10.0f;
    for (const char* name : names) {
        std::unique_ptr<CAESSurvey> region = shifting ? std::make_unique<ShiftingRegion>(name)
                                                      : std::make_unique<CAESSurvey>(250, 269, 1, 20, 1);
        // Set again because the plain CAESSurvey branch takes no name.
        region->m_strName = QString::fromLatin1(name);
        FillSpectra(*region, cycles, scale);
        scale *= 2.0f;
        profile->AddRegion(std::move(region));
    }
    // The cycle count matches the spectra per region. The profile is marked complete before the
    // per-cycle raw curves are built from those spectra and the graph is updated.
    profile->m_nCycles = cycles;
    profile->m_nPreSputterCycles = 1;
    profile->m_bComplete = true;
    profile->BuildRawCurves(true);
    profile->UpdateGraph();
    return profile;
}

// A null curve gives an empty vector.
std::vector<float> CurveValues(const CDepthProfile::Curve* curve)
{
    std::vector<float> values;
    for (int i = 0; curve && i < curve->GetCount(); ++i)
        values.push_back(curve->GetAt(i));
    return values;
}

std::vector<float> Processed(const CDepthProfile& profile, int region)
{
    // Read under the profile's data mutex. A region past the end of the processed curves, as after
    // a revert empties them, gives an empty vector instead of an out-of-range access.
    std::lock_guard<std::recursive_mutex> lock(profile.DataMutex());
    return region < int(profile.m_processedCurves.size())
               ? CurveValues(profile.m_processedCurves[size_t(region)].get())
               : std::vector<float>();
}

// The status pane's texts.
class StatusWindow : public platform::IMessageTarget {
public:
    // Registers itself as the main window's message target for as long as it lives and unregisters
    // on destruction, so texts are collected only while the object is in scope.
    StatusWindow() { platform::SetMainWindowTarget(this); }
    ~StatusWindow() override { platform::SetMainWindowTarget(nullptr); }
    platform::LRESULT HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM) override
    {
        // For a status text, wParam carries a pointer to a QString, which is copied. Every message
        // of any kind is answered with 1.
        if (message == platform::WM_SET_STATUS_TEXT)
            texts.push_back(*reinterpret_cast<const QString*>(wParam));
        return 1;
    }
    std::vector<QString> texts;
};

class DepthProfileProcessingTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        // The view options are global. They are saved here and restored in TearDown because the
        // tests change the depth unit and the x-axis choice.
        savedView = GetViewOptions();
    }
    void TearDown() override
    {
        // Clearing the factory keeps a table installed by UseTable from reaching the next test.
        SetElementLinesFactory(nullptr);
        GetViewOptions() = savedView;
        SurveyFixture::TearDown();
    }
    void UseTable(std::vector<ElementLine> lines)
    {
        // The lines are captured by value, so each call to the factory builds a new Table from
        // this copy.
        SetElementLinesFactory([lines] { return std::make_unique<Table>(lines); });
    }
    ViewOptions savedView;
};

} // namespace

TEST_F(DepthProfileProcessingTest, CommandsOfferedByHistory)
{
    struct Case {
        const char* history;
        bool storedDifferentiated;
        bool acquiring;
        bool complete;
        const char* command;
        bool enabled;
    };
    // Read together, the cases show these rules. Differentiate is offered once, and never on
    // stored differentiated data or while acquiring. AtomicConcentration needs a differentiation,
    // from the history or stored, on a complete profile with no ConvertToCounts. After
    // AtomicConcentration or DepthProfileSmooth, none of the commands tried here is offered.
    const Case cases[] = {
        {"", false, false, true, "Differentiate 5", true},
        {"Differentiate 5\n", false, false, true, "Differentiate 5", false},
        {"", true, false, true, "Differentiate 5", false},
        {"", false, true, true, "Differentiate 5", false},
        {"", false, false, true, "Smooth 5", true},
        {"", false, false, false, "Smooth 5", false},
        {"", false, true, true, "DepthProfileSmooth", false},
        {"Differentiate 5\n", false, false, true, "DepthProfileSmooth", true},
        {"", false, false, true, "AtomicConcentration", false},
        {"Differentiate 5\n", false, false, true, "AtomicConcentration", true},
        {"", true, false, true, "AtomicConcentration", true},
        {"Differentiate 5\nConvertToCounts\n", false, false, true, "AtomicConcentration", false},
        {"Differentiate 5\n", false, false, false, "AtomicConcentration", false},
        {"Differentiate 5\nAtomicConcentration\n", false, false, true, "AtomicConcentration", false},
        {"Differentiate 5\nAtomicConcentration\n", false, false, true, "Smooth 5", false},
        {"Differentiate 5\nDepthProfileSmooth\n", false, false, true, "Smooth 5", false},
        {"Differentiate 5\nDepthProfileSmooth\n", false, false, true, "AtomicConcentration", false},
        {"Differentiate 5\nDepthProfileSmooth\n", false, false, true, "Scale 2", false},
        {"ConvertToCounts\n", false, false, true, "ConvertToCounts", false},
        {"", false, false, true, "ConvertToCounts", true},
        {"Smooth 5\n", false, false, true, "Scale 2", true},
    };
    for (const Case& c : cases) {
        // A fresh profile for each case, so every history and flag set starts from the same state.
        auto profile = Profile({"C"}, 3);
        profile->SetHistory(QString::fromLatin1(c.history));
        profile->m_bStoredDifferentiated = c.storedDifferentiated;
        profile->m_bAcquiring = c.acquiring;
        profile->m_bComplete = c.complete;
        EXPECT_EQ(profile->CanApplyProcessing(QString::fromLatin1(c.command)), c.enabled)
            << c.command << " after '" << c.history << "'" << (c.complete ? "" : " incomplete")
            << (c.acquiring ? " acquiring" : "");
    }
}

TEST_F(DepthProfileProcessingTest, DifferentiateChangesTheSpectraRebuildsAndShowsTheProcessedCurves)
{
    auto profile = Profile({"C", "O"}, 4);
    // Region O gets a 0.5 eV step. After differentiation its history carries Scale 2, where region
    // C at its default step has Scale 1.
    profile->GetRegion(1)->m_fEvPerStep = 0.5f;
    // Copied now so the revert below can be compared with it.
    const std::vector<float> raw = CurveValues(profile->GetCurve(0));
    ASSERT_TRUE(profile->CanApplyProcessing(QStringLiteral("Differentiate 7")));
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("Differentiate 7"), true));
    EXPECT_EQ(profile->GetHistory(), QStringLiteral("Differentiate 7\n"));
    // The profile keeps the command as given, with its 7 points. Each region records a plain
    // Differentiate followed by its scale.
    EXPECT_EQ(profile->GetRegion(0)->GetHistory(), QStringLiteral("Differentiate\nScale 1\n"));
    EXPECT_EQ(profile->GetRegion(1)->GetHistory(), QStringLiteral("Differentiate\nScale 2\n"));
    EXPECT_TRUE(profile->IsProcessed());
    EXPECT_TRUE(profile->m_bViewProcessed);
    EXPECT_TRUE(profile->GetRegion(1)->m_bViewProcessed);
    // One value per cycle: the span of each processed spectrum, shown in place of the raw.
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const CAESSurvey& region = *profile->GetRegion(r);
        ASSERT_EQ(region.GetProcessedCurveCount(), 4);
        const std::vector<float> values = Processed(*profile, r);
        ASSERT_EQ(values.size(), 4u);
        for (int c = 0; c < 4; ++c) {
            const CSurvey::Curve* spectrum = region.GetProcessedCurve(c);
            // Each cycle's value is the maximum minus the minimum of that cycle's differentiated
            // spectrum, the peak-to-peak height behind the P-P axis title.
            EXPECT_FLOAT_EQ(values[size_t(c)], spectrum->GetMaximum() - spectrum->GetMinimum());
        }
        EXPECT_EQ(CurveValues(profile->GetCurve(r)), values);
    }
    EXPECT_NE(CurveValues(profile->GetCurve(0)), raw);
    EXPECT_EQ(profile->GetGraph(QString())->GetYAxisTitle(), QStringLiteral("P-P"));
    // A second differentiation is refused, and the generic profile does not differentiate.
    EXPECT_FALSE(profile->CanApplyProcessing(QStringLiteral("Differentiate 5")));
    // The qualified call bypasses the AES override, so it checks the base CDepthProfile's own
    // answer.
    EXPECT_FALSE(profile->CDepthProfile::CanApplyProcessing(QStringLiteral("Differentiate 5")));

    // Revert: no history anywhere, no processed curves, the raw curves shown.
    EXPECT_EQ(profile->RevertProcessing(true), 1);
    EXPECT_FALSE(profile->IsProcessed());
    EXPECT_TRUE(profile->GetHistory().isEmpty());
    EXPECT_TRUE(profile->GetRegion(0)->GetHistory().isEmpty());
    EXPECT_TRUE(profile->m_processedCurves.empty());
    EXPECT_FALSE(profile->m_bViewProcessed);
    EXPECT_EQ(CurveValues(profile->GetCurve(0)), raw);
    EXPECT_EQ(profile->GetGraph(QString())->GetYAxisTitle(), QStringLiteral("N(E)"));
}

TEST_F(DepthProfileProcessingTest, ShiftsRecordTheRegionAndTheCycleAndCarryTheOthersAlong)
{
    struct Case {
        int curve;
        bool record;
        const char* history;
    };
    // With kAllCycles the history names only the region, and with cycle 3 it adds ":3". Without
    // recording, the history stays empty and the profile unprocessed.
    for (const Case& c : {Case{kAllCycles, true, "Shift 2 Cu\n"}, Case{3, true, "Shift 2 Cu:3\n"},
                          Case{kAllCycles, false, ""}}) {
        SCOPED_TRACE(c.history);
        auto profile = Profile({"C", "Cu"}, 4, true);
        // The starting 1.5 is overwritten by the region's answer of 2.
        float shift = 1.5f;
        bool record = c.record;
        EXPECT_EQ(profile->ShiftData(QStringLiteral("Cu"), c.curve, &shift, &record), 1);
        EXPECT_EQ(shift, 2.0f);
        EXPECT_EQ(record, c.record);
        EXPECT_EQ(profile->GetHistory(), QString::fromLatin1(c.history));
        EXPECT_EQ(profile->IsProcessed(), c.record);
        // Region C is not shifted. On a recorded shift it still receives Scale 1, and its
        // processed curve has one value for each of the four cycles.
        EXPECT_EQ(profile->GetRegion(0)->GetHistory(), c.record ? QStringLiteral("Scale 1\n") : QString());
        if (c.record)
            EXPECT_EQ(Processed(*profile, 0).size(), 4u);
    }
    float shift = 1.0f;
    bool record = true;
    // Asking to shift a region the profile does not have returns 2, not 1.
    EXPECT_EQ(Profile({"C"}, 2)->ShiftData(QStringLiteral("N"), kAllCycles, &shift, &record), 2);

    // A replayed shift of one cycle reaches only the region it names.
    auto profile = Profile({"C", "Cu"}, 4);
    // Smooth 5 reaches both regions first. The profile history then lists the two commands in the
    // order they were applied.
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("Smooth 5"), true));
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("Shift 2 Cu:3"), true));
    EXPECT_EQ(profile->GetRegion(0)->GetHistory(), QStringLiteral("Smooth 5\n"));
    EXPECT_EQ(profile->GetRegion(1)->GetHistory(), QStringLiteral("Smooth 5\nShift 2 Cu:3\n"));
    EXPECT_EQ(profile->GetHistory(), QStringLiteral("Smooth 5\nShift 2 Cu:3\n"));
    // A command the profile does not know changes nothing.
    EXPECT_FALSE(profile->ApplyProcessing(QStringLiteral("Frobnicate"), true));
    EXPECT_EQ(profile->GetHistory(), QStringLiteral("Smooth 5\nShift 2 Cu:3\n"));
}

TEST_F(DepthProfileProcessingTest, ADepthProfileSmoothingSmoothsTheProcessedCurvesAndEndsTheProcessing)
{
    auto profile = Profile({"C", "O"}, 8);
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    // Region C's differentiated values, kept to show that the smoothing changed them.
    const std::vector<float> before = Processed(*profile, 0);
    ASSERT_TRUE(profile->CanApplyProcessing(QStringLiteral("DepthProfileSmooth")));
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("DepthProfileSmooth"), true));
    EXPECT_EQ(profile->GetHistory(), QStringLiteral("Differentiate 5\nDepthProfileSmooth\n"));
    // The regions' spectra are left as they were.
    EXPECT_EQ(profile->GetRegion(0)->GetHistory(), QStringLiteral("Differentiate\nScale 1\n"));
    EXPECT_NE(Processed(*profile, 0), before);
    // After DepthProfileSmooth, each of these commands is refused, including a second smoothing
    // and a second differentiation.
    for (const char* command : {"Smooth 5", "Scale 2", "AtomicConcentration", "DepthProfileSmooth", "Differentiate 5"})
        EXPECT_FALSE(profile->CanApplyProcessing(QString::fromLatin1(command))) << command;
}

TEST_F(DepthProfileProcessingTest, ConcentrationsPerCycleAndWhatAFailureLeaves)
{
    // C and O have factors 0.5 and 0.25. Zr is listed with a factor of 0 for the failure case
    // below.
    UseTable({Line("C", 0.5f), Line("O", 0.25f), Line("Zr", 0.0f)});
    auto profile = Profile({"C", "O"}, 5);
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    // The peak-to-peak values from before the concentration step, kept to recompute the expected
    // percentages.
    const std::vector<float> pp[2] = {Processed(*profile, 0), Processed(*profile, 1)};
    ASSERT_TRUE(profile->CanApplyProcessing(QStringLiteral("AtomicConcentration")));
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    EXPECT_EQ(profile->GetHistory(), QStringLiteral("Differentiate 5\nAtomicConcentration\n"));
    // A successful computation shows no message.
    EXPECT_EQ(prompts.MessageCount(), 0u);
    const std::vector<float> c = Processed(*profile, 0), o = Processed(*profile, 1);
    ASSERT_EQ(c.size(), 5u);
    ASSERT_EQ(o.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        // Each concentration is the peak-to-peak value divided by the sensitivity factor, as a
        // share of the sum. For example, C 10 and O 10 give 20 and 40, so C is 33.3 % and O 66.7
        // %.
        const float vc = pp[0][k] / 0.5f, vo = pp[1][k] / 0.25f;
        EXPECT_NEAR(c[k], vc / (vc + vo) * 100.0f, 1e-3f) << k;
        EXPECT_NEAR(c[k] + o[k], 100.0f, 1e-3f) << k;
    }
    EXPECT_EQ(profile->GetGraph(QString())->GetYAxisTitle(), QStringLiteral("%"));
    EXPECT_FALSE(profile->CanApplyProcessing(QStringLiteral("Smooth 5")));

    // An element missing from the table (115) or without its factor (119): told once,
    // nothing recorded, the processed curves are the differentiated ones again.
    struct Failure {
        const char* region;
        const char* message;
    };
    for (const Failure& f : {Failure{"N", "Unable to find the element N"},
                             Failure{"Zr", "Unable to find the sensitivity factor  Zr"}}) {
        SCOPED_TRACE(f.region);
        prompts.Clear();
        // The failing element is the second region, after C, which the table does list.
        auto failing = Profile({"C", f.region}, 5);
        ASSERT_TRUE(failing->ApplyProcessing(QStringLiteral("Differentiate 5"), true));
        // Region 1's differentiated curve, kept to check that the failure puts it back unchanged.
        const std::vector<float> derivative = Processed(*failing, 1);
        EXPECT_FALSE(failing->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_TRUE(prompts.LastMessage().text.startsWith(QString::fromLatin1(f.message)))
            << prompts.LastMessage().text.toStdString();
        EXPECT_EQ(failing->GetHistory(), QStringLiteral("Differentiate 5\n"));
        EXPECT_EQ(Processed(*failing, 1), derivative);
    }

    // While a run is in its third cycle and only the first region has scanned it, only
    // the two cycles every region holds are computed.
    prompts.Clear();
    // Two full cycles, then a third spectrum added to region C only, as if the run were part way
    // through its third cycle.
    auto running = Profile({"C", "O"}, 2);
    FillSpectra(*running->GetRegion(0), 1, 10.0f);
    running->ApplyProcessing(QStringLiteral("Differentiate 5"), true);
    // These are set after differentiating, so the computation sees a run in progress with six
    // cycles planned.
    running->m_nCycles = 6;
    running->m_bAcquiring = true;
    running->m_nCurrentCycle = 2;
    // Called directly, not through ApplyProcessing. It uses only the cycles that every region
    // holds: two here, although C holds three.
    EXPECT_TRUE(running->ComputeAtomicConcentration());
    EXPECT_EQ(Processed(*running, 0).size(), 2u);
    EXPECT_EQ(Processed(*running, 1).size(), 2u);
    running->m_bAcquiring = false;
}

TEST_F(DepthProfileProcessingTest, TheCursorReadOutGivesCycleTimeAndDepth)
{
    auto profile = Profile({"C"}, 8);
    // 1.5 minutes a cycle (6 sputter steps), 5000 Angstrom a minute.
    profile->m_fTotalSputterMinutes = 9.0f;
    profile->m_fSputterRate = 5000.0f;
    ASSERT_FLOAT_EQ(profile->GetMinutesPerCycle(), 1.5f);
    // The cursor index runs one ahead of the cycle. Index 0 reads as cycle -1 with no time or
    // depth, and index 1 as cycle 0 at zero time and depth.
    EXPECT_EQ(profile->CursorText(0, true), QStringLiteral("Cycle: -1"));
    EXPECT_EQ(profile->CursorText(1, true), QStringLiteral("Cycle: 0   Time: 0 s   Depth:   0 ") + QChar(0x00C5));
    // One cycle from depth zero: 90 s and 7500 Angstrom (750 nm).
    EXPECT_EQ(profile->CursorText(2, true), QStringLiteral("Cycle: 1   Time: 90 s   Depth:   7500 ") + QChar(0x00C5));
    // The false flag gives nanometres, so 7500 Å reads as 750 nm.
    EXPECT_EQ(profile->CursorText(2, false), QStringLiteral("Cycle: 1   Time: 90 s   Depth:   750 nm"));
    // Two: 3.00 minutes and 15000 Angstrom.
    EXPECT_EQ(profile->CursorText(3, true), QStringLiteral("Cycle: 2   Time: 3.00 m   Depth:   1.500 uM"));
    // With the Angstrom flag the micrometre depth has three decimals (1.500); without it, two
    // (1.50).
    EXPECT_EQ(profile->CursorText(3, false), QStringLiteral("Cycle: 2   Time: 3.00 m   Depth:   1.50 uM"));

    // Tracked on the drawn graph: the cycle under the point goes to the status pane and
    // the cursor line follows; ending the read-out takes the line away.
    GetViewOptions().m_bProfileDepthAngstroms = false;
    QImage image = testsupport::WhiteImage(800, 600);
    platform::CDC dc(&image);
    dc.MapLogicalSquare(platform::CRect(0, 0, 800, 600));
    CGraph* graph = profile->GetGraph(QString());
    ASSERT_TRUE(graph->Draw(&dc, platform::CRect(300, 300, 32467, 32467), platform::CRect(), kAllCycles));
    // The plot rectangle is known only after drawing, so the points below are placed relative to
    // it.
    const platform::CRect plot = graph->GetPlotRect();
    StatusWindow status;
    int index = 5;
    // Eight cycles span the plot width, so 3/7 of it is point index 3, which reads as cycle 2 as
    // in CursorText. The extra 10 units place the point just past it.
    const platform::CPoint atCycle3(plot.left + plot.Width() * 3 / 7 + 10, plot.top + 100);
    // The return value is the cycle read. The index, passed in as 5, comes back as -1.
    EXPECT_FLOAT_EQ(profile->TrackCursor(&dc, atCycle3, platform::CRect(), &index, QString(), kAllCycles), 2.0f);
    EXPECT_EQ(index, -1);
    ASSERT_EQ(status.texts.size(), 1u);
    EXPECT_EQ(status.texts.back(), QStringLiteral("Cycle: 2   Time: 3.00 m   Depth:   1.50 uM"));
    EXPECT_TRUE(graph->IsCursorShown());
    EXPECT_EQ(graph->GetCursorX(), atCycle3.x);
    // Beside the plot nothing is read.
    EXPECT_FLOAT_EQ(profile->TrackCursor(&dc, platform::CPoint(plot.left - 50, plot.top), platform::CRect(), &index,
                                         QString(), kAllCycles),
                    0.0f);
    // A point outside the plot adds nothing to the status pane.
    EXPECT_EQ(status.texts.size(), 1u);
    // Ending the read-out returns 1 and hides the cursor line.
    EXPECT_EQ(profile->EndTrackCursor(&dc, QString(), kAllCycles), 1);
    EXPECT_FALSE(graph->IsCursorShown());
}

// An interval profile of C, O and Cu on the simulated instrument, differentiated: the
// concentrations of each cycle sum to 100 %, carbon and oxygen fall and copper rises as
// the overlayer goes; drawn over cycles, time and depth its curves lie at the cycles.
TEST_F(DepthProfileProcessingTest, OnTheSimulatedInstrumentConcentrationsFollowTheSputtering)
{
    QString folder;
    // Writes the element table for C, O and Cu into folder. A fatal failure while installing it
    // ends the test at once.
    InstallCarbonOxygenCopperTable(folder);
    if (HasFatalFailure())
        return;

    BuildSimulatorWithBeam(26);
    auto profile = std::make_unique<CAESDepthProfile>();
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    // Three 20 eV windows, one around each element's peak, scanned at 10 ms a step.
    for (const auto& [name, start, end] : {std::tuple{"C", 262.0f, 282.0f}, {"O", 493.0f, 513.0f}, {"Cu", 910.0f, 930.0f}}) {
        auto region = std::make_unique<CAESSurvey>(start, end, 1.0f, 10.0f, 1);
        region->m_strName = QString::fromLatin1(name);
        profile->AddRegion(std::move(region));
    }
    profile->m_nCycles = 10;
    profile->m_nPreSputterCycles = 1;
    // Interval sputtering, one minute for each sputter.
    profile->m_nSputterMode = SPUTTER_INTERVAL;
    profile->m_fSputterMinutes = 1.0f;
    // The raw curves are reset for the regions just added, before the run starts.
    profile->ResetRawCurves();
    // Collects the profile's status texts. Events are pumped until the last text reads Profile
    // Complete.
    RecordingWindow window(profile.get());
    ASSERT_EQ(profile->Start(Document(), 0.0f, true, 0), 1);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            const std::vector<QString> texts = window.Texts();
            return !texts.empty() && texts.back() == QStringLiteral("Profile Complete");
        }));
    ASSERT_TRUE(profile->m_bComplete);

    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("Differentiate 5"), true));
    ASSERT_TRUE(profile->CanApplyProcessing(QStringLiteral("AtomicConcentration")));
    ASSERT_TRUE(profile->ApplyProcessing(QStringLiteral("AtomicConcentration"), true));
    // Every region's element is in the installed table, so no message is shown.
    EXPECT_EQ(prompts.MessageCount(), 0u);
    const std::vector<float> c = Processed(*profile, 0), o = Processed(*profile, 1), cu = Processed(*profile, 2);
    ASSERT_EQ(c.size(), 10u);
    ASSERT_EQ(o.size(), 10u);
    ASSERT_EQ(cu.size(), 10u);
    for (size_t k = 0; k < 10; ++k)
        EXPECT_NEAR(c[k] + o[k] + cu[k], 100.0f, 1e-3f) << k;
    EXPECT_LT(c.back(), c.front());
    EXPECT_LT(o.back(), o.front());
    EXPECT_GT(cu.back(), cu.front());

    // The graph must be the AES profile graph, because CycleToPosition is called on it below.
    auto* graph = dynamic_cast<CAESDepthProfileGraph*>(profile->GetGraph(QString()));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetYAxisTitle(), QStringLiteral("%"));
    struct Axis {
        int option;
        const char* title;
    };
    for (const Axis& a : {Axis{PROFILE_AXIS_CYCLES, "Cycles"}, Axis{PROFILE_AXIS_TIME, "Time (mins.)"},
                          Axis{PROFILE_AXIS_DEPTH, "Depth (angstroms)"}}) {
        SCOPED_TRACE(a.title);
        // Each pass redraws with another x-axis choice from the global view options, which
        // TearDown restores.
        GetViewOptions().m_nDepthProfileXAxis = a.option;
        QImage image = testsupport::WhiteImage(1000, 700);
        platform::CDC dc(&image);
        dc.MapLogicalSquare(platform::CRect(0, 0, 1000, 700));
        ASSERT_TRUE(graph->Draw(&dc, platform::CRect(300, 300, 32467, 32467), platform::CRect(), kAllCycles));
        EXPECT_EQ(graph->GetXAxisTitle(), QString::fromLatin1(a.title));
        const platform::CRect plot = graph->GetPlotRect();
        for (int k = 0; k < 10; ++k) {
            platform::CPoint at;
            // With arguments 2, 0 and 9 the point follows copper. Its x lies at k/9 of the plot
            // width, so cycle 3 is a third of the way across. Its y lies above the bottom by its
            // percentage of the height.
            ASSERT_TRUE(graph->CycleToPosition(k, &at, 2, 0, 9));
            EXPECT_NEAR(at.x, plot.left + plot.Width() * k / 9.0, 1.0) << k;
            EXPECT_NEAR(at.y, plot.bottom - plot.Height() * cu[size_t(k)] / 100.0, 1.0) << k;
        }
    }
    QDir(folder).removeRecursively();
}
