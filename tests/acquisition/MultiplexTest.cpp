// The multiplex without a run: its settings section with the region keys, its archive
// block and its damage, results and their range, region lookups, setup copies, region
// removal, the info text, and a region's endpoint-marker answer in both region kinds.
#include "SurveyTestSupport.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/DataEditDialogs.h"
#include "graph/ViewOptions.h"
#include "platform/Archive.h"

using namespace surveytest;

namespace {

// Options the fixture installs for every test here; loadRegions decides whether a newly built
// multiplex also takes the regions that SaveDefaults stored, or only the cycles and the dwell.
class MultiplexOptions final : public IAcquisitionOptions {
public:
    int GetDifferentiatePoints() const override { return 5; }
    int GetSmoothPoints() const override { return 5; }
    bool GetLoadPreviousMuxProfileSettings() const override { return loadRegions; }
    bool loadRegions = true;
};

// Builds a named survey region from start and end energy, eV per step, time per step and sweeps,
// with no curves yet.
std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float ev, float ms, int sweeps)
{
    auto region = std::make_unique<CAESSurvey>(start, end, ev, ms, sweeps);
    region->m_strName = QString::fromLatin1(name);
    return region;
}

// A multiplex of C and O with one completed cycle's worth of data and results.
std::unique_ptr<CAESMultiplex> Filled()
{
    // The two regions get one three-point curve each, so the results below can be worked out by
    // hand.
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->AddRegion(Region("C", 250, 300, 0.5f, 20, 2));
    multiplex->AddRegion(Region("O", 480, 520, 1, 30, 3));
    for (int i = 0; i < 2; ++i) {
        CSurvey::Curve* curve = multiplex->GetRegion(i)->AddCurve();
        // Point 0 is 100 for C and 110 for O, against the 350 peak, so the tests read results of
        // 250 for C and 240 for O.
        curve->Set(100.0f + 10.0f * float(i), 0);
        curve->Set(350.0f, 1);
        curve->Set(200.0f, 2);
        // Each region's graph is updated after its curve is filled, before the multiplex's own
        // update at the end.
        multiplex->GetRegion(i)->UpdateGraph();
    }
    multiplex->m_nCycles = 4;
    multiplex->m_fMultiplierVoltage = 812.5f;
    multiplex->m_gunProperties.m_fBeamVoltage = 3000;
    // Results are computed only after every region holds its curve; a region added later needs
    // another call, as the shift tests show.
    multiplex->ComputePeakToPeak();
    multiplex->m_bComplete = true;
    multiplex->UpdateGraph();
    return multiplex;
}

// The fixture points the acquisition options at its own member, which lives as long as the test.
class MultiplexTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        // Installed after the base SetUp so that these options are in place before any multiplex
        // is built.
        SetAcquisitionOptions(&muxOptions);
    }
    MultiplexOptions muxOptions;
};

} // namespace

TEST_F(MultiplexTest, TheSettingsSectionKeepsCyclesDwellAndEveryRegion)
{
    // Off while Filled builds, so its new multiplex does not pick up regions saved by an earlier
    // SaveDefaults.
    muxOptions.loadRegions = false;
    auto multiplex = Filled();
    multiplex->m_fRegionTimePerStep = 75.0f;
    // Writes cycles, dwell and every region's limits and name under per-region keys, region_0 for
    // C and region_1 for O.
    multiplex->SaveDefaults();
    EXPECT_EQ(tree.GetSetting(SECTION_ACQUISITION_AES_MULTIPLEXES, QStringLiteral("region_0_aes_survey_lower_limit"), 0.0f),
              250.0f);
    EXPECT_EQ(tree.GetSetting(SECTION_ACQUISITION_AES_MULTIPLEXES, QStringLiteral("region_1_name"), QString()),
              QStringLiteral("O"));

    // Without the option a new multiplex takes the cycles and the dwell only.
    CAESMultiplex plain;
    // Built after the save with the option off, it takes cycles 4 and dwell 75 but no region.
    EXPECT_EQ(plain.m_nCycles.load(), 4);
    EXPECT_EQ(plain.m_fRegionTimePerStep, 75.0f);
    EXPECT_EQ(plain.GetRegionCount(), 0);

    // With the option on, the saved regions come back with one empty result each.
    muxOptions.loadRegions = true;
    CAESMultiplex loaded;
    ASSERT_EQ(loaded.GetRegionCount(), 2);
    EXPECT_EQ(loaded.GetRegionNames(), (QStringList{QStringLiteral("C"), QStringLiteral("O")}));
    const CAESSurvey& o = *loaded.GetRegion(1);
    EXPECT_EQ(o.m_fStartEnergy, 480.0f);
    EXPECT_EQ(o.m_fEndEnergy, 520.0f);
    EXPECT_EQ(o.m_fEvPerStep, 1.0f);
    EXPECT_EQ(o.m_fTimePerStep, 30.0f);
    EXPECT_EQ(o.m_nSweeps.load(), 3);
    EXPECT_EQ(loaded.m_rawResults.size(), 2u);
    EXPECT_EQ(loaded.GetResult(0)->GetCount(), 0);
    // A multiplex with data refuses the settings.
    EXPECT_FALSE(multiplex->LoadDefaults());
}

// Writes the filled multiplex, reads it into a fresh one, then writes that again and compares the
// bytes.
TEST_F(MultiplexTest, TheArchiveBlockRoundTripsAndAClaimedRegionCountAboveTheListIsDamage)
{
    muxOptions.loadRegions = false;
    auto multiplex = Filled();
    QByteArray bytes;
    {
        // The writing archive lives only inside the braces, so it is gone before the bytes are
        // read.
        platform::CArchive ar(&bytes);
        multiplex->Serialize(ar);
    }
    CAESMultiplex read;
    {
        platform::CArchive ar(bytes);
        read.Serialize(ar);
        // No bytes left shows the reader took exactly what the writer wrote.
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_TRUE(read.m_bComplete);
    EXPECT_EQ(read.GetRegionNames(), (QStringList{QStringLiteral("C"), QStringLiteral("O")}));
    EXPECT_EQ(read.m_nCycles.load(), 4);
    EXPECT_EQ(read.m_fMultiplierVoltage.load(), 812.5f);
    EXPECT_EQ(read.m_gunProperties.m_fBeamVoltage, 3000.0f);
    EXPECT_EQ(read.GetResult(0)->GetAt(0), 250.0f); // 350 - 100
    EXPECT_EQ(read.GetResult(1)->GetAt(0), 240.0f);
    // Only two regions were written, so a third result does not exist.
    EXPECT_EQ(read.GetResult(2), nullptr);
    QByteArray again;
    {
        platform::CArchive ar(&again);
        read.Serialize(ar);
    }
    EXPECT_EQ(again, bytes);

    // The writer does not check the count against the list, so the damage reaches the bytes and
    // only the reader refuses it.
    multiplex->m_nRegions = 3; // claims one region more than the list holds
    QByteArray damaged;
    {
        platform::CArchive ar(&damaged);
        multiplex->Serialize(ar);
    }
    // Set back to the list's true size of two.
    multiplex->m_nRegions = 2;
    CAESMultiplex refused;
    platform::CArchive ar(damaged);
    EXPECT_THROW(refused.Serialize(ar), platform::CArchiveException);
}

TEST_F(MultiplexTest, ResultsRegionsCopiesAndTheInfoText)
{
    muxOptions.loadRegions = false;
    auto multiplex = Filled();
    float low = 0, high = 0;
    // The range is the lowest and highest result, 240 for O and 250 for C.
    EXPECT_TRUE(multiplex->GetResultRange(&low, &high));
    EXPECT_EQ(low, 240.0f);
    EXPECT_EQ(high, 250.0f);
    EXPECT_EQ(multiplex->FindRegion(QStringLiteral("O")), multiplex->GetRegion(1));
    // Region lookup is by exact name; a lowercase name finds nothing.
    EXPECT_EQ(multiplex->FindRegion(QStringLiteral("o")), nullptr);
    EXPECT_EQ(multiplex->GetGraph(QStringLiteral("O")), multiplex->GetRegion(1)->GetGraph(QString()));
    EXPECT_EQ(multiplex->GetGraph(QStringLiteral("N")), nullptr);
    // An unknown region name gives 2, the same answer ShiftData gives below.
    EXPECT_EQ(multiplex->EditData(QStringLiteral("N"), 0), 2);

    // A setup copy: the same cycles and regions at their sweeps per cycle, no data.
    std::unique_ptr<CAcquisition> copy = multiplex->CloneSetup();
    // A reference cast throws if the copy is not a multiplex, which fails the test.
    auto& clone = dynamic_cast<CAESMultiplex&>(*copy);
    EXPECT_FALSE(clone.m_bComplete);
    EXPECT_EQ(clone.m_nCycles.load(), 4);
    ASSERT_EQ(clone.GetRegionCount(), 2);
    EXPECT_EQ(clone.GetRegion(1)->m_strName, QStringLiteral("O"));
    EXPECT_EQ(clone.GetRegion(1)->GetRawCurveCount(), 0);
    multiplex->GetRegion(1)->SetSweeps(12); // 3 a cycle over 4 cycles
    EXPECT_EQ(dynamic_cast<CAESMultiplex&>(*multiplex->CloneSetup()).GetRegion(1)->m_nSweeps.load(), 3);

    QString text;
    // An empty name gives the multiplex summary, a region name gives that region's survey text.
    multiplex->GetInfoText(text, QString());
    EXPECT_EQ(text, QStringLiteral("AES Multiplex\n\nCycles\t4\n\nMult.\t812.5 V\n\nBeam\t3000 V\nTarget\t0.0 nA\n"
                                   "Filmt.\t0 A \nWehn.\t0 %\nEmis.\t0.000 uA"));
    multiplex->GetInfoText(text, QStringLiteral("C"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("AES Survey\nC\n")));

    // Removing a region takes its result with it.
    EXPECT_TRUE(multiplex->RemoveRegion(multiplex->GetRegion(0)));
    // A null region is refused and leaves the list as it was.
    EXPECT_FALSE(multiplex->RemoveRegion(nullptr));
    EXPECT_EQ(multiplex->GetRegionNames(), QStringList{QStringLiteral("O")});
    // With C gone, O and its result 240 move to index 0.
    EXPECT_EQ(multiplex->GetResult(0)->GetAt(0), 240.0f);
}

namespace {

// A region whose shift dialog is answered at once: the shift is taken as given and,
// recorded, applied as processing.
class ShiftingRegion : public CAESSurvey {
public:
    // From 250 to 252 eV at 1 eV per step, room for the three points the test sets.
    ShiftingRegion() : CAESSurvey(250, 252, 1, 20, 1) { m_strName = QStringLiteral("Cu"); }
    // Records the shift it was asked for, answers 2 in its place and, when recording is asked for,
    // adds it to the region's history.
    int ShiftData(const QString&, int, float* shift, bool* record) override
    {
        asked = *shift;
        *shift = 2.0f;
        if (*record)
            ApplyProcessing(QStringLiteral("Shift 2"), true);
        return 1;
    }
    // The shift the multiplex passed on, read back to show it arrives unchanged.
    float asked = 0.0f;
};

} // namespace

TEST_F(MultiplexTest, AShiftOfOneRegionCarriesTheOthersAlongAsProcessed)
{
    muxOptions.loadRegions = false;
    // Run once with the shift recorded and once without, with the expectations chosen by the flag.
    for (bool record : {true, false}) {
        SCOPED_TRACE(record);
        auto multiplex = Filled();
        auto shifting = std::make_unique<ShiftingRegion>();
        // The reference stays valid after the move, because the multiplex takes over the same
        // object.
        ShiftingRegion& region = *shifting;
        CSurvey::Curve* curve = region.AddCurve();
        for (int i = 0; i < 3; ++i)
            curve->Set(float(10 * i), i);
        multiplex->AddRegion(std::move(shifting));
        // Recomputed so that the added region gets its own result, index 2.
        multiplex->ComputePeakToPeak();

        float shift = 1.5f;
        bool recorded = record;
        EXPECT_EQ(multiplex->ShiftData(QStringLiteral("Cu"), 0, &shift, &recorded), 1);
        EXPECT_EQ(region.asked, 1.5f);
        EXPECT_EQ(shift, 2.0f); // the shift made is handed back
        EXPECT_EQ(recorded, record);
        // Both flags follow the record choice, so an unrecorded shift leaves the multiplex
        // unprocessed.
        EXPECT_EQ(multiplex->m_bProcessed.load(), record);
        EXPECT_EQ(multiplex->m_bViewProcessed.load(), record);
        if (record) {
            EXPECT_EQ(multiplex->GetHistory(), QStringLiteral("Shift 2 Cu\n"));
            // Every other region now shows a processed copy of its curve.
            EXPECT_EQ(multiplex->GetRegion(1)->GetHistory(), QStringLiteral("Scale 1\n"));
            EXPECT_EQ(multiplex->GetResult(1)->GetAt(0), 240.0f);
            EXPECT_EQ(multiplex->GetResult(2)->GetCount(), 1); // of the shifted curve
        } else {
            EXPECT_EQ(multiplex->GetHistory(), QString());
            EXPECT_EQ(multiplex->GetRegion(1)->GetHistory(), QString());
        }
    }
    float shift = 1.0f;
    bool record = true;
    // An unknown region gives 2, and the shift is not touched.
    EXPECT_EQ(Filled()->ShiftData(QStringLiteral("N"), 0, &shift, &record), 2);
}

TEST_F(MultiplexTest, ARecordedShiftOfOneRegionCurveNamesTheRegionInTheRegionsOwnHistory)
{
    muxOptions.loadRegions = false;
    // The shift dialog answers at once with a 2 eV shift, transformed set, and OK.
    SetDataEditDialogs(nullptr, [](int, float, float, float, float& shift, bool& transformed) {
        shift = 2.0f;
        transformed = true;
        return platform::IDOK;
    });
    auto multiplex = Filled();
    auto region = std::make_unique<CAESSurvey>(250, 254, 1, 20, 1);
    region->m_strName = QStringLiteral("Cu");
    CSurvey::Curve* curve = region->AddCurve();
    // Five points, 0 to 40, on 250 to 254 eV at 1 eV per step.
    for (int i = 0; i < 5; ++i)
        curve->Set(float(10 * i), i);
    // Kept before the move so the region can be read after the multiplex takes it.
    CAESSurvey& cu = *region;
    multiplex->AddRegion(std::move(region));
    multiplex->ComputePeakToPeak();
    multiplex->m_bComplete = true;

    float shift = 0.0f;
    bool record = true;
    EXPECT_EQ(multiplex->ShiftData(QStringLiteral("Cu"), 0, &shift, &record), 1);
    // Cleared so that later tests do not get this answer.
    SetDataEditDialogs(nullptr, nullptr);
    EXPECT_EQ(multiplex->GetHistory(), QStringLiteral("Shift 2 Cu\n"));
    // The region's own entry adds the curve index after the region name, so a replay shifts only
    // that curve.
    EXPECT_EQ(cu.GetHistory(), QStringLiteral("Shift 2 Cu:0\n"));
    // The region's history replayed gives the shifted curve again.
    std::vector<float> shifted;
    for (int i = 0; i < 5; ++i)
        shifted.push_back(cu.GetProcessedCurve(0)->GetAt(i));
    cu.ReplayHistory(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cu.GetProcessedCurve(0)->GetAt(i), shifted[size_t(i)]) << i;
}

TEST_F(MultiplexTest, ARegionAnswersForItsOwnEndpointMarkersInBothRegionKinds)
{
    muxOptions.loadRegions = false;
    CAESMultiplex multiplex;
    CAESDepthProfile profile;
    // The depth profile's regions are deleted so both kinds hold only the two regions added below.
    profile.DeleteRegions();
    for (CRegionAcquisition* acquisition : {static_cast<CRegionAcquisition*>(&multiplex),
                                            static_cast<CRegionAcquisition*>(&profile)}) {
        SCOPED_TRACE(acquisition->IsMultiplex() ? "multiplex" : "depth profile");
        auto carbon = Region("C", 250, 300, 0.5f, 20, 2);
        // C carries a marker with two energies, 260 and 280; O carries one at 503 eV.
        carbon->m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("C"), 260.0f, 0.0f, 280.0f, 0.0f, true));
        acquisition->AddRegion(std::move(carbon));
        auto oxygen = Region("O", 480, 520, 1, 30, 3);
        oxygen->m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("O"), 503.0f, 0.0f, true));
        acquisition->AddRegion(std::move(oxygen));
        const struct {
            const char* region;
            bool want;
            bool expected;
        } cases[] = {
            {"C", true, true},  {"C", false, false}, {"O", true, false},
            {"O", false, true}, {"N", true, false},  {"", true, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.region);
            // By the table, the answer is true only when the named region has a marker whose
            // endpoint kind matches want: C's two-energy marker for true, O's one-energy marker
            // for false, and an unknown or empty name gives false.
            EXPECT_EQ(acquisition->HasEndpointMarker(c.want, QString::fromLatin1(c.region)), c.expected);
        }
    }
}
