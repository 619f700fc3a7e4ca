// The electron-gun operations of the hardware controller: beam ramp, blanking, standby,
// Wehnelt, filament, the emission reading and its trip, on a scripted board for exact call
// sequences and on the simulated instrument for the physics.
#include "ControllerTest.h"

#include "platform/UiBridge.h"
#include "platform/board/SimulatedBoard.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <cmath>
#include <thread>

using platform::board::BoardCall;
using platform::board::BoardOp;
using platform::board::FilledSamples;
using platform::board::Samples;

namespace {

// Builds the expected record of a direct DAC write, so a test can compare whole calls, timestamps
// aside, against the scripted board's trace.
BoardCall Dac(uint32_t channel, uint32_t count) { return Call(BoardOp::DACDirect, channel, count); }
BoardCall Line(uint32_t line, uint32_t value) { return Call(BoardOp::DIO_Write1, line, value); }

// The count of an output at a voltage, as the board layer forms it from a float.
uint16_t Counts(double volts) { return static_cast<uint16_t>(std::trunc(static_cast<double>(static_cast<float>(volts)) * 13107.0)); }
// The Wehnelt output spans 0 to 5 V for 0 to 100 %, so 60 % becomes 3.0 V and then 3.0 × 13107 =
// 39321 counts, the value the ramp test expects on channel 2.
uint16_t WehneltCount(double percent) { return Counts(percent / 100 * 5); }

// The beam channel's counts of a trace.
std::vector<uint32_t> BeamCounts(const std::vector<BoardCall>& calls)
{
    // Keeps the trace order, so a test can check both how many beam levels were written and which
    // one came last.
    std::vector<uint32_t> counts;
    for (const BoardCall& c : calls)
        if (c.op == BoardOp::DACDirect && c.target == CSystemControl::DAC_BEAM)
            counts.push_back(c.value);
    return counts;
}

// The controller asks whether an acquisition is running through the query installed in SetUp; the
// emission tests flip this flag to choose between the corrected, cached path and the plain one.
std::atomic<bool> g_acquiring{false};
bool Acquiring() { return g_acquiring.load(); }

// Passes every call to the scripted board and notes, at each write of the beam channel,
// whether the wait cursor is shown.
class CursorProbe final : public platform::board::IBoardBackend {
public:
    // The probe shares the scripted board with the fixture, so the trace and the DAC and line
    // state it records stay visible through the fixture's board pointer after SetBackend.
    explicit CursorProbe(std::shared_ptr<platform::board::ScriptedBoard> board) : m_board(std::move(board)) {}
    uint32_t QueryDeviceInfo(uint32_t d, uint32_t* p, uint32_t* n, char* name, uint32_t* b, uint32_t* c) override
    {
        return m_board->QueryDeviceInfo(d, p, n, name, b, c);
    }
    uint32_t DACSetBoardRange(uint32_t d, uint32_t r) override { return m_board->DACSetBoardRange(d, r); }
    uint32_t DIO_Configure(uint32_t d, uint8_t t, const void* m, const void* v) override
    {
        return m_board->DIO_Configure(d, t, m, v);
    }
    uint32_t DACDirect(uint32_t d, uint16_t channel, uint16_t counts) override
    {
        // The cursor state is sampled before the write is passed on, so each entry tells whether
        // the wait cursor was up when that beam level went out.
        if (channel == CSystemControl::DAC_BEAM)
            cursorShown.push_back(QGuiApplication::overrideCursor() != nullptr);
        return m_board->DACDirect(d, channel, counts);
    }
    uint32_t DIO_Write1(uint32_t d, uint32_t line, uint8_t value) override { return m_board->DIO_Write1(d, line, value); }
    uint32_t GenericVendorRead(uint32_t d, uint8_t r, uint16_t v, uint16_t i, uint32_t* s, void* data) override
    {
        return m_board->GenericVendorRead(d, r, v, i, s, data);
    }
    // One entry per beam-channel write, in call order; writes to other channels leave it
    // unchanged.
    std::vector<bool> cursorShown;

private:
    std::shared_ptr<platform::board::ScriptedBoard> m_board;
};

// With no offset and outside an acquisition, this level reads as 8 uA, and a full-scale 65535
// reads as 20 uA.
constexpr uint16_t TWO_VOLTS = 26214; // 2.0 V on the emission input (26214.4 counts)

class GunTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        g_acquiring = false;
        // Installed for every test and removed in TearDown, so no later test calls back into this
        // file's flag.
        CSystemControl::SetAcquiringQuery(&Acquiring);
    }
    void TearDown() override
    {
        CSystemControl::SetAcquiringQuery(nullptr);
        // Clears the refresh hook that the UI-thread test installs, so a later controller does not
        // call CountRefresh.
        CSystemControl::SetGunControlRefresh(nullptr);
        ControllerTest::TearDown();
    }
    // Filament on at amps, beam on and ramped to volts; the trace is cleared afterwards.
    void GunOn(CSystemControl& control, double amps, double volts)
    {
        control.FilamentOn();
        control.SetFilamentCurrent(amps, true);
        // The set-point is assigned directly because BeamOn(true) ramps to it, so the tests can
        // start at any voltage without a SetBeamVoltage call.
        control.m_dBeamVoltageSetpoint = volts;
        control.BeamOn(true);
        // Clearing here leaves only the calls made by the step under test in the trace.
        board->Trace().Clear();
    }
    // Whole milliseconds from the fake clock; the ramp and step tests compare this with exact
    // multiples of 200 ms.
    int64_t ElapsedMs(int64_t sinceUs) const { return (clock.NowMicroseconds() - sinceUs) / 1000; }
};

} // namespace

TEST_F(GunTest, RampFromZeroTo3000WritesEveryLevelAtTheRampScaleThenTheSetPoint)
{
    auto control = Built();
    control->m_dWehneltVoltage3kV = 60;
    // BeamOn(false) switches the beam on without ramping to a set-point, so the ramp below starts
    // from 0 V.
    control->BeamOn(false); // on at 0 V
    board->Trace().Clear();
    auto probe = std::make_shared<CursorProbe>(board);
    // From here on every board call passes through the probe, so the cursor state is recorded at
    // each beam write.
    platform::board::SetBackend(probe);
    const int64_t start = clock.NowMicroseconds();

    control->SetBeamVoltage(3000, true, true);

    // The wait cursor is shown through the steps and gone for the final write.
    std::vector<bool> shown(30, true);
    // 30 stepping writes with the cursor shown, then one final write at the 3000 V set-point with
    // it hidden: 31 beam writes in all.
    shown.push_back(false);
    EXPECT_EQ(probe->cursorShown, shown);

    // Levels 0, 100, ..., 2900 V at 1/800 V per volt, each 100 ms after the start of its
    // step and 100 ms before the next; then 3000 V at 1/808; then the Wehnelt.
    const std::vector<BoardCall> calls = board->Trace().Calls();
    // 30 ramp levels, the final set-point and one Wehnelt write give 32 calls; the trace holds no
    // line writes because the beam was already on.
    ASSERT_EQ(calls.size(), 32u);
    for (uint32_t k = 0; k < 30; ++k) {
        SCOPED_TRACE(k);
        // For k = 1 this is 100 V / 800 = 0.125 V, and 0.125 × 13107 = 1638.375, truncated to
        // 1638; k = 29 gives 380103 / 8, truncated to 47512.
        EXPECT_EQ(calls[k], Dac(1, k * 13107 / 8)); // k x 100 V x 0.00125 V x 13107 counts
        // Each level takes a 200 ms step and is written in its middle, so level k appears at 200k
        // + 100 ms, for example 5900 ms for k = 29.
        EXPECT_EQ(calls[k].timeUs - start, (200 * k + 100) * 1000);
    }
    EXPECT_EQ(calls[1].value, 1638u);
    EXPECT_EQ(calls[29].value, 47512u);
    // 3000 / 808 = 3.7129 V, times 13107 = 48664.6, truncated to 48664; this write comes at 30 ×
    // 200 = 6000 ms, after the last step.
    EXPECT_EQ(calls[30], Dac(1, 48664));
    EXPECT_EQ(calls[30].timeUs - start, 6000000);
    EXPECT_EQ(calls[31], Dac(2, 39321)); // the 3 kV Wehnelt, 60 %
    EXPECT_EQ(control->m_dPresentBeamVoltage, 3000.0);
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 3000.0);
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 3000.0);
    EXPECT_EQ(control->m_dWehneltSetpoint, 60.0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the wait cursor is gone again
}

TEST_F(GunTest, DropsAndSmallRisesAreWrittenAtOnce)
{
    struct Case {
        // beamCounts lists every beam write expected for the change, and ms is the time the call
        // takes on the fake clock.
        double from, to;
        std::vector<uint32_t> beamCounts;
        int64_t ms;
    };
    const Case cases[] = {
        {3000, 1000, {16221}, 0},
        {2000, 2100, {34065}, 0},        // exactly 100 V
        {2000, 2101, {32767, 34081}, 200}, // one step: 2000 V at 1/800 first
        {2500, 2500, {40553}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        auto control = Built();
        control->m_dWehneltVoltage3kV = 60;
        GunOn(*control, 0.7, c.from);
        const int64_t start = clock.NowMicroseconds();
        // The third argument false does not stop the 2101 V case from stepping; the step still
        // adds 200 ms.
        control->SetBeamVoltage(c.to, true, false);
        EXPECT_EQ(BeamCounts(board->Trace().Calls()), c.beamCounts);
        EXPECT_EQ(ElapsedMs(start), c.ms);
        EXPECT_EQ(control->m_dPresentBeamVoltage, c.to);
    }
}

TEST_F(GunTest, OutOfRangeVoltageIsStoredButNotWritten)
{
    auto control = Built();
    GunOn(*control, 0.7, 2000);
    // 3500 V lies above the range and -1 V below it, and neither reaches the board.
    control->SetBeamVoltage(3500, true, true);
    control->SetBeamVoltage(-1, false, true);
    EXPECT_EQ(board->Trace().Size(), 0u);
    // The set-point ends at 3500, so the -1 call, with false as its second argument, did not store
    // its value.
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 3500.0);
    EXPECT_EQ(control->m_dPresentBeamVoltage, 2000.0);
}

TEST_F(GunTest, WehneltFollowsTheBeamBetweenItsCorners)
{
    struct Case {
        // at2kV and at3kV are the Wehnelt percentages at the 2 kV and 3 kV corners; beam is the
        // present voltage and percent the expected result.
        double at2kV, at3kV, beam, percent;
    };
    const Case cases[] = {
        {40, 60, 2500, 50}, {30, 60, 2000, 30},  {30, 60, 3000, 60},  {30, 60, 1000, 30},
        {90, 100, 1500, 90}, {90, 100, 3500, 100}, {90, 150, 2900, 100}, // clamped to 100 %
    };
    auto control = Built();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beam);
        board->Trace().Clear();
        control->m_dWehneltVoltage2kV = c.at2kV;
        control->m_dWehneltVoltage3kV = c.at3kV;
        control->m_dPresentBeamVoltage = c.beam;
        // Each update writes exactly one Wehnelt value to channel 2 and sets both the set-point
        // and the present value.
        control->UpdateWehneltForBeamVoltage();
        EXPECT_DOUBLE_EQ(control->m_dWehneltSetpoint, c.percent);
        EXPECT_DOUBLE_EQ(control->m_dPresentWehnelt, c.percent);
        EXPECT_EQ(board->Trace().Calls(), std::vector<BoardCall>{Dac(2, WehneltCount(c.percent))});
    }
}

TEST_F(GunTest, BlankAndUnblank)
{
    auto control = Built();
    control->m_dBeamVoltageSetpoint = 2000;
    // The beam is on but the filament is off, which is the case the next call checks.
    control->BeamOn(true);
    board->Trace().Clear();
    control->BlankBeam(true); // the filament is off: nothing happens
    EXPECT_FALSE(control->m_bBeamBlanked);
    EXPECT_EQ(board->Trace().Size(), 0u);

    control->FilamentOn();
    control->SetFilamentCurrent(0.7, true);
    board->Trace().Clear();
    control->BlankBeam(true);
    EXPECT_TRUE(control->m_bBeamBlanked);
    EXPECT_EQ(board->Trace().Calls(), (std::vector<BoardCall>{Dac(1, 0), Dac(2, WehneltCount(30)), Line(5, 0), Line(1, 0)}));

    // While blanked the set-points change but nothing is written.
    board->Trace().Clear();
    // While blanked, the new 2500 V and 0.75 A are only stored, and the ramp happens on
    // un-blanking.
    control->SetBeamVoltage(2500, true, true);
    control->SetFilamentCurrent(0.75, true);
    EXPECT_EQ(board->Trace().Size(), 0u);
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.75);

    // Un-blanking raises the lines and ramps from 0 V to the new set-point.
    const int64_t start = clock.NowMicroseconds();
    control->BlankBeam(false);
    EXPECT_FALSE(control->m_bBeamBlanked);
    const std::vector<BoardCall> calls = board->Trace().Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], Line(5, 1));
    EXPECT_EQ(calls[1], Line(1, 1));
    const std::vector<uint32_t> beam = BeamCounts(calls);
    // Un-blanking always ramps from 0 V, so 2500 V needs 25 stepping levels (0 to 2400 V) plus the
    // set-point.
    ASSERT_EQ(beam.size(), 26u); // 0 .. 2400 V, then 2500 V
    EXPECT_EQ(beam.back(), 40553u);
    // 25 steps of 200 ms; the final write adds no step.
    EXPECT_EQ(ElapsedMs(start), 25 * 200);
    EXPECT_EQ(control->m_dPresentBeamVoltage, 2500.0);
}

TEST_F(GunTest, StandbyAndBack)
{
    auto control = Built();
    control->m_dWehneltVoltage3kV = 60;
    // Set above the 0.7 A used elsewhere, so standby here lowers the 0.78 A filament.
    control->m_dFilamentStandbyCurrent = 0.75;
    GunOn(*control, 0.78, 3000);

    control->SetStandby(true);
    EXPECT_TRUE(control->m_bStandby);
    EXPECT_EQ(board->Trace().Calls(),
              (std::vector<BoardCall>{Dac(1, 0), Dac(2, WehneltCount(30)), Line(5, 0), Dac(0, 16383)}));
    EXPECT_EQ(board->Line(1), 1); // the beam indicator stays
    EXPECT_EQ(control->m_dPresentFilamentCurrent, 0.75);
    // The operating set-point is kept so that leaving standby can restore it.
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.78);

    board->Trace().Clear();
    control->SetStandby(false);
    EXPECT_FALSE(control->m_bStandby);
    const std::vector<BoardCall> calls = board->Trace().Calls();
    ASSERT_EQ(calls.size(), 1u + 30u + 1u + 1u + 1u);
    EXPECT_EQ(calls.front(), Line(5, 1));
    EXPECT_EQ(calls[31], Dac(1, 48664));
    EXPECT_EQ(calls[32], Dac(2, 39321));
    EXPECT_EQ(calls[33], Dac(0, 17039)); // the filament back at its set-point
}

TEST_F(GunTest, StandbyKeepsALowerFilamentAndEndsBlanking)
{
    auto control = Built();
    control->m_dFilamentStandbyCurrent = 0.75;
    GunOn(*control, 0.7, 2000);
    // Blanked first to show that standby replaces blanking instead of stacking on it.
    control->BlankBeam(true);
    board->Trace().Clear();
    control->SetStandby(true);
    EXPECT_FALSE(control->m_bBeamBlanked);
    EXPECT_TRUE(control->m_bStandby);
    // Standby never raises the filament: 0.7 A is left at its 15291 counts.
    EXPECT_EQ(board->DacCount(0), 15291); // 0.7 A is below the standby current
    EXPECT_EQ(control->m_dPresentFilamentCurrent, 0.7);

    // From a blanked beam at 0.78 A standby still lowers the filament.
    auto other = Built();
    other->m_dFilamentStandbyCurrent = 0.75;
    GunOn(*other, 0.78, 2000);
    other->BlankBeam(true);
    other->SetStandby(true);
    EXPECT_EQ(board->DacCount(0), 16383);
    EXPECT_EQ(other->m_dPresentFilamentCurrent, 0.75);
}

TEST_F(GunTest, BlankingAndStandbyNeedBeamFilamentAndBoard)
{
    {
        // Blanking and standby both need the beam and the filament on; with neither, no flag is
        // set and nothing is written.
        auto control = Built(); // beam and filament off
        control->BlankBeam(true);
        control->SetStandby(true);
        EXPECT_FALSE(control->m_bBeamBlanked);
        EXPECT_FALSE(control->m_bStandby);
        EXPECT_EQ(board->Trace().Size(), 0u);
    }
    // Without a board the set-points and state flags change and the emission reads 0.
    board->SetPresent(false);
    auto control = Built();
    control->m_dBeamVoltageSetpoint = 2500;
    control->FilamentOn();
    control->SetFilamentCurrent(0.7, true);
    control->BeamOn(true);
    control->BlankBeam(true);
    control->SetStandby(true);
    bool over = true;
    // Without a board the reading is 0 and the trip flag is cleared, even though it started true.
    EXPECT_EQ(control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 0.0);
    EXPECT_FALSE(over);
    EXPECT_TRUE(control->m_bBeamOn);
    EXPECT_TRUE(control->m_bFilamentOn);
    EXPECT_FALSE(control->m_bBeamBlanked);
    EXPECT_FALSE(control->m_bStandby);
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.7);
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 2500.0);
    // The set-point is stored but no ramp ran, so the present voltage stays at 0.
    EXPECT_EQ(control->m_dPresentBeamVoltage, 0.0);
    // IsGunOff follows the beam and filament flags, which change even with no board.
    EXPECT_FALSE(control->IsGunOff());
    control->BeamOff();
    control->FilamentOff();
    EXPECT_TRUE(control->IsGunOff());
    // The emission reading is computed from reads that give zeros; nothing is written.
    EXPECT_TRUE(board->Trace().Calls(BoardOp::DACDirect).empty());
    EXPECT_TRUE(board->Trace().Calls(BoardOp::DIO_Write1).empty());
}

TEST_F(GunTest, UnblankForAcquisitionAndBlankAgain)
{
    struct Case {
        // autoBlank and blanked are the settings going in; blankedDuring and blankedAfter are the
        // expected states after un-blanking and after re-blanking.
        bool autoBlank, blanked;
        bool blankedDuring, blankedAfter;
    };
    const Case cases[] = {
        {true, true, false, true}, {false, true, true, true}, {true, false, false, false}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoBlank << c.blanked);
        auto control = Built();
        control->m_bAutoBlankBeamAcquisition = c.autoBlank;
        GunOn(*control, 0.7, 2000);
        control->BlankBeam(c.blanked);
        control->UnblankForAcquisition();
        EXPECT_EQ(control->m_bBeamBlanked, c.blankedDuring);
        EXPECT_EQ(control->m_bUnblankedForAcquisition, c.blanked && c.autoBlank);
        control->ReblankAfterAcquisition();
        EXPECT_EQ(control->m_bBeamBlanked, c.blankedAfter);
        EXPECT_FALSE(control->m_bUnblankedForAcquisition);
    }
}

TEST_F(GunTest, EmissionReadingDiscardsTenReadsAndCorrectsDuringAcquisition)
{
    struct Case {
        // mode tells which caller is reading; offset and limit are set on the controller, value
        // and over are the expected reading and trip result.
        bool acquiring;
        int mode;
        double offset, limit;
        double value;
        bool over;
    };
    using C = CSystemControl;
    const Case cases[] = {
        {false, C::EMISSION_READ_GUN_PANEL, 0.5, 15, 7.5, false},
        {true, C::EMISSION_READ_ACQUISITION, 0.5, 15, 7.25, false},
        {false, C::EMISSION_READ_STATUS, 0.5, 7.3, 7.5, true},
        {true, C::EMISSION_READ_ACQUISITION, 0.5, 7.3, 7.25, false},
        {false, C::EMISSION_READ_GUN_PANEL, 10, 15, 0.0, false}, // negative becomes 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.acquiring << " " << c.limit << " " << c.offset);
        auto control = Built();
        GunOn(*control, 0.7, 2000);
        control->m_dEmissionCurrentOffset = c.offset;
        control->m_dEmissionCurrentLimit = c.limit;
        g_acquiring = c.acquiring;
        // Counted as a difference because GunOn and Built may already have read channel 1.
        const int readsBefore = board->ReadCount(1);
        // Ten reads of another level come first and must not count.
        for (int i = 0; i < 10; ++i)
            board->QueueSamples(1, FilledSamples(65535));
        // Once the queued reads are used up, every further read of channel 1 returns the 2 V
        // level.
        board->SetDefaultSamples(1, FilledSamples(TWO_VOLTS));
        // Starts opposite to the expected result, so the check below shows that the call set the
        // flag.
        bool over = !c.over;
        const double uA = control->ReadEmissionCurrent(over, c.mode);
        EXPECT_NEAR(uA, c.value, 1e-3);
        EXPECT_EQ(control->m_dLastEmissionReading.load(), uA);
        EXPECT_EQ(over, c.over);
        // 20 reads per reading: the first ten, the queued full-scale level, are dropped, and the
        // average uses only the last ten.
        EXPECT_EQ(board->ReadCount(1) - readsBefore, 20);
        // A trip switches both the filament and the beam off; without one both stay on.
        EXPECT_EQ(control->m_bFilamentOn, !c.over);
        EXPECT_EQ(control->m_bBeamOn, !c.over);
    }
}

TEST_F(GunTest, WindowTimersGetTheCachedReadingDuringAnAcquisition)
{
    auto control = Built();
    GunOn(*control, 0.7, 2000);
    board->SetDefaultSamples(1, FilledSamples(TWO_VOLTS));
    g_acquiring = true;
    bool over = true;
    // 8 uA less the 0.25 uA acquisition correction, with the offset left at its default.
    const double taken = control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_ACQUISITION);
    EXPECT_NEAR(taken, 7.75, 1e-3);

    // If the board were read now the reading would be 20 uA and would trip; the checks below show
    // it is not read.
    board->SetDefaultSamples(1, FilledSamples(65535)); // far over the limit, never read
    board->Trace().Clear();
    for (int mode : {CSystemControl::EMISSION_READ_STATUS, CSystemControl::EMISSION_READ_GUN_PANEL}) {
        over = true;
        // While acquiring, the status and gun-panel callers get the cached acquisition reading
        // exactly, with no board call and no trip.
        EXPECT_EQ(control->ReadEmissionCurrent(over, mode), taken);
        EXPECT_FALSE(over);
    }
    EXPECT_EQ(board->Trace().Size(), 0u);
    EXPECT_TRUE(control->m_bFilamentOn);

    // With the filament off the reading is 0 and the cached value stays.
    g_acquiring = false;
    control->FilamentOff();
    board->Trace().Clear();
    // A filament that is off reads 0 without touching the board and leaves the cached acquisition
    // value in place.
    EXPECT_EQ(control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 0.0);
    EXPECT_EQ(board->Trace().Size(), 0u);
    EXPECT_EQ(control->m_dLastEmissionReading.load(), taken);
}

TEST_F(GunTest, TripFromAnyStateLeavesAGunThatSwitchesOnAgain)
{
    enum State { Plain, Blanked, Standby, UnblankedForAcquisition };
    for (State state : {Plain, Blanked, Standby, UnblankedForAcquisition}) {
        SCOPED_TRACE(state);
        auto control = Built();
        control->m_bAutoBlankBeamAcquisition = true;
        GunOn(*control, 0.7, 2000);
        // The un-blanked-for-acquisition state needs a blanked beam first, which
        // UnblankForAcquisition then clears.
        if (state == Blanked || state == UnblankedForAcquisition)
            control->BlankBeam(true);
        if (state == UnblankedForAcquisition)
            control->UnblankForAcquisition();
        if (state == Standby)
            control->SetStandby(true);

        // 20 uA with the default offset, over the 15 uA limit, so the next reading trips whatever
        // state the gun is in.
        board->SetDefaultSamples(1, FilledSamples(65535)); // 20 uA, over the 15 uA limit
        bool over = false;
        EXPECT_NEAR(control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 20.0, 1e-3);
        ASSERT_TRUE(over);
        EXPECT_TRUE(control->IsGunOff());
        EXPECT_FALSE(control->m_bBeamBlanked);
        EXPECT_FALSE(control->m_bStandby);
        EXPECT_FALSE(control->m_bUnblankedForAcquisition);
        for (uint32_t line : {0u, 1u, 5u})
            EXPECT_EQ(board->Line(line), 0) << line;
        EXPECT_EQ(board->DacCount(0), 0);
        EXPECT_EQ(board->DacCount(1), 0);
        // An acquisition ending after the trip does not blank the beam that is off.
        control->ReblankAfterAcquisition();
        EXPECT_FALSE(control->m_bBeamBlanked);

        board->SetDefaultSamples(1, FilledSamples(TWO_VOLTS));
        // The same controller comes back fully: the beam at 2000 / 808 × 13107 = 32443 counts, the
        // filament at 0.7 A and all three lines high.
        GunOn(*control, 0.7, 2000);
        EXPECT_EQ(board->DacCount(1), 32443);
        EXPECT_EQ(board->DacCount(0), 15291);
        for (uint32_t line : {0u, 1u, 5u})
            EXPECT_EQ(board->Line(line), 1) << line;
        // 8 uA at 2 V shows the trip left no offset or cached value behind, and the blank that
        // follows shows the blanking state was cleared.
        EXPECT_NEAR(control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 8.0, 1e-3);
        EXPECT_FALSE(over);
        control->BlankBeam(true);
        EXPECT_TRUE(control->m_bBeamBlanked);
    }
}

TEST_F(GunTest, EmissionTripsAboutASecondAfterTheFilamentPassesTheLimit)
{
    platform::board::SimulatorConfig config;
    config.seed = 20240611;
    // The simulator models the gun's warm-up and emission over fake time, so its readings are
    // checked with tolerances, not exact counts.
    auto simulator = std::make_shared<platform::board::SimulatedBoard>(config);
    platform::board::SetBackend(simulator);
    CSystemControl control;
    ASSERT_TRUE(control.IsBoardPresent());

    // Warm at 0.78 A and 3 kV: about 10 uA, under the 15 uA limit.
    control.FilamentOn();
    control.SetFilamentCurrent(0.78, true);
    control.m_dBeamVoltageSetpoint = 3000;
    control.BeamOn(true);
    // 30 s of fake time lets the simulated filament and beam settle before the first reading.
    clock.AdvanceMilliseconds(30000);
    bool over = true;
    EXPECT_NEAR(control.ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 10.0, 1.0);
    EXPECT_FALSE(over);
    EXPECT_NEAR(simulator->Snapshot().beamVoltage, 3000, 5);
    // 30 % is the Wehnelt at 3 kV here, since this controller's corners are left at their
    // defaults.
    EXPECT_NEAR(simulator->Snapshot().wehneltPercent, 30, 0.1);

    // Raised to 0.80 A, the gun panel's 250 ms poll sees the limit passed a second or so
    // later, with filament and beam switched off.
    control.SetFilamentCurrent(0.80, true);
    const int64_t raised = clock.NowMicroseconds();
    int64_t trippedAfterMs = -1;
    // Polls every 250 ms for at most 40 ticks, 10 s of fake time, and stops at the first reading
    // that trips.
    for (int tick = 0; tick < 40 && trippedAfterMs < 0; ++tick) {
        clock.AdvanceMilliseconds(250);
        const double uA = control.ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL);
        if (over) {
            EXPECT_GT(uA, 15.0);
            trippedAfterMs = ElapsedMs(raised);
        }
    }
    // The trip must not come at once, since the simulated emission takes time to rise past the
    // limit after the filament change.
    EXPECT_GE(trippedAfterMs, 500);
    EXPECT_LE(trippedAfterMs, 2000);
    EXPECT_TRUE(control.IsGunOff());
    // After 10 s more the simulated emission has decayed to almost nothing with the lines low and
    // the filament output at 0 V.
    clock.AdvanceMilliseconds(10000);
    platform::board::SimulatorState state = simulator->Snapshot();
    EXPECT_EQ(state.lines[0], 0);
    EXPECT_EQ(state.lines[5], 0);
    EXPECT_EQ(state.outputVolts[0], 0.0);
    EXPECT_LT(state.emissionMicroamps, 0.1);

    // Switched on again at 0.78 A the gun comes back under the limit.
    control.FilamentOn();
    control.SetFilamentCurrent(0.78, true);
    control.BeamOn(true);
    clock.AdvanceMilliseconds(30000);
    EXPECT_NEAR(control.ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 10.0, 1.0);
    EXPECT_FALSE(over);
    EXPECT_NEAR(simulator->Snapshot().beamVoltage, 3000, 5);
}

TEST_F(GunTest, StandbyOnTheSimulatorStopsTheEmissionAndComesBack)
{
    platform::board::SimulatorConfig config;
    config.seed = 7;
    auto simulator = std::make_shared<platform::board::SimulatedBoard>(config);
    platform::board::SetBackend(simulator);
    CSystemControl control;
    control.m_dWehneltVoltage2kV = 40;
    // The 3 kV corner lies below the 2 kV one, so the Wehnelt falls from 40 % to 20 % as the beam
    // rises.
    control.m_dWehneltVoltage3kV = 20;
    control.FilamentOn();
    control.SetFilamentCurrent(0.78, true);
    control.m_dBeamVoltageSetpoint = 2000;
    control.BeamOn(true);
    clock.AdvanceMilliseconds(30000);
    EXPECT_NEAR(simulator->Snapshot().wehneltPercent, 40, 0.1);
    // The ramp writes the new Wehnelt at its end, so the simulator shows 20 % as soon as the call
    // returns.
    control.SetBeamVoltage(3000, true, true);
    EXPECT_NEAR(simulator->Snapshot().wehneltPercent, 20, 0.1);

    control.SetStandby(true);
    clock.AdvanceMilliseconds(30000);
    bool over = true;
    EXPECT_LT(control.ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 0.1);
    EXPECT_FALSE(over);
    // The filament heat settles at 0.75 A in standby, and the emission falls below 0.1 uA.
    EXPECT_NEAR(simulator->Snapshot().filamentHeatAmps, 0.75, 0.001);

    // Leaving standby ramps back to the stored 3000 V and restores 0.78 A, so after warming up the
    // emission is back near 10 uA.
    control.SetStandby(false);
    clock.AdvanceMilliseconds(30000);
    EXPECT_NEAR(control.ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_GUN_PANEL), 10.0, 1.0);
    EXPECT_NEAR(simulator->Snapshot().beamVoltage, 3000, 5);
}

TEST_F(GunTest, TargetCurrentEstimate)
{
    auto control = Built();
    struct Case {
        double ratio, uA, nA;
    };
    // The estimate is the emission divided by the ratio, in nA: 10 uA / 20 = 0.5 uA = 500 nA; a
    // ratio of zero or below gives 0, and so does no emission.
    for (const Case& c : {Case{20, 10, 500}, Case{20, 0, 0}, Case{0, 10, 0}, Case{-5, 10, 0}}) {
        control->m_dEmissionCurrentRatio = c.ratio;
        EXPECT_EQ(control->EstimateTargetCurrent(c.uA), c.nA) << c.ratio;
    }
}

TEST_F(GunTest, OperatingCurrentMustLieInsideTheLimitAndIsSaved)
{
    auto control = Built();
    control->m_dFilamentOperatingCurrent = 0.6;
    // Zero and negatives are refused, and so are 0.8 A and above, so a refused value leaves the
    // 0.6 A current and writes no settings file.
    for (double refused : {0.0, -0.1, 0.8, 0.9}) {
        control->SetFilamentOperatingCurrent(refused);
        EXPECT_EQ(control->m_dFilamentOperatingCurrent, 0.6) << refused;
    }
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));
    control->SetFilamentOperatingCurrent(0.79);
    EXPECT_EQ(control->m_dFilamentOperatingCurrent, 0.79);
    CSettingsTree written;
    // A fresh settings tree loads the file from disk, showing the accepted 0.79 A was saved; the
    // fixture's tree is put back afterwards.
    SetSettingsTree(&written);
    ASSERT_TRUE(written.LoadSettings());
    EXPECT_EQ(written.GetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("filament_operating_current"), 0.0), 0.79);
    SetSettingsTree(&tree);

    // The standby current is set here without the range checks made on the operating current.
    control->SetStandbyCurrent(0.65);
    EXPECT_EQ(control->m_dFilamentStandbyCurrent, 0.65);
}

namespace {

std::atomic<int> g_refreshes{0};
std::atomic<int> g_refreshesOffUiThread{0};
// An address used only as an identity: CountRefresh compares it with the dialog it is given and
// does nothing else with it.
CDlgElectronGunControl* const FAKE_DIALOG = reinterpret_cast<CDlgElectronGunControl*>(&g_refreshes);

void CountRefresh(CDlgElectronGunControl* dialog)
{
    EXPECT_EQ(dialog, FAKE_DIALOG);
    ++g_refreshes;
    // Counted apart so the test can show that no refresh ran on the worker thread.
    if (!platform::IsUiThread())
        ++g_refreshesOffUiThread;
}

} // namespace

TEST_F(GunTest, BeamReadOutsAndTheWaitCursorStayOnTheUiThread)
{
    g_refreshes = 0;
    g_refreshesOffUiThread = 0;
    CSystemControl::SetGunControlRefresh(&CountRefresh);
    auto control = Built();
    // Without a dialog pointer the refresh hook is not called, even though BeamOn changes the
    // beam.
    control->BeamOn(false);
    EXPECT_EQ(g_refreshes, 0); // no dialog open
    control->m_pGunControlDialog = FAKE_DIALOG;

    control->SetBeamVoltage(500, true, false);
    // A set-point change with the third argument false does not refresh the dialog; the call with
    // true below does, once.
    EXPECT_EQ(g_refreshes, 0);
    control->SetBeamVoltage(1000, true, true);
    EXPECT_EQ(g_refreshes, 1);

    // A worker's ramp: the dialog is refreshed on the UI thread while the worker waits,
    // and the wait cursor's show and hide are both delivered there.
    board->Trace().Clear();
    std::atomic<bool> done{false};
    // The ramp runs on a worker while this thread keeps processing events, so refreshes and cursor
    // changes queued for the UI thread can run while the worker waits on them.
    std::thread worker([&] {
        control->SetBeamVoltage(3000, true, true);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents();
    worker.join();
    // One last pass delivers anything posted just before the worker finished, such as the cursor's
    // hide.
    QCoreApplication::processEvents();
    EXPECT_EQ(g_refreshes, 2);
    EXPECT_EQ(g_refreshesOffUiThread, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(control->m_dPresentBeamVoltage, 3000.0);
    // From 1000 V to 3000 V: 20 stepping levels (1000 to 2900 V) and the final set-point.
    EXPECT_EQ(BeamCounts(board->Trace().Calls()).size(), 20u + 1u);
}
