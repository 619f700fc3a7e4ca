// The simulated instrument driven through the six board operations on a manual clock.
#include "platform/Clock.h"
#include "platform/board/Board.h"
#include "platform/board/SimulatedBoard.h"
#include "platform/board/SimulatorRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

using namespace platform;
using namespace platform::board;

namespace {

using Block = std::array<uint16_t, 32>;

// The instrument's scales, as the controller writes them.
uint16_t Counts(double volts) { return static_cast<uint16_t>(volts * 2 * 6553.5); }
void Out(uint16_t channel, double volts) { DACDirect(0, channel, Counts(volts)); }
void Line(uint32_t line, uint8_t value) { DIO_Write1(0, line, value); }

uint32_t Read(uint16_t index, Block& block)
{
    uint32_t size = 64;
    return GenericVendorRead(0, 0xBF, 0, index, &size, block.data());
}

// The controller's safe state: range, lines as outputs, every output 0, ion gun off.
void SafeState()
{
    DACSetBoardRange(0, 0);
    const uint8_t mask = 0x01;
    const uint32_t data = 0;
    DIO_Configure(0, 0, &mask, &data);
    for (uint16_t c = 0; c < 8; ++c)
        DACDirect(0, c, 0);
    for (uint32_t l = 0; l <= 8; ++l)
        Line(l, l == 2 ? 1 : 0);
}

void Filament(double amps) { Out(0, amps * 5 / 3); }
void Beam(double volts) { Out(1, volts / 808); }
void Wehnelt(double percent) { Out(2, percent / 100 * 5); }
void Analyzer(double ev) { Out(3, ev / 480); }
void Multiplier(double volts) { Out(4, volts * 0.00125); }

void GunOn(double amps, double beamVolts, double wehnelt = 30)
{
    Filament(amps);
    Line(0, 1);
    Wehnelt(wehnelt);
    Beam(beamVolts);
    Line(5, 1);
    Line(1, 1);
}

// Mean of all samples over n reads of the counting input.
double CountMean(int reads)
{
    double sum = 0;
    for (int i = 0; i < reads; ++i) {
        Block b{};
        EXPECT_EQ(Read(2, b), 0u);
        for (uint16_t s : b)
            sum += s;
    }
    return sum / (32.0 * reads);
}

// Emission in uA as the controller reads it: samples 2..29, integer mean, 4 uA per volt.
double EmissionReading()
{
    Block b{};
    EXPECT_EQ(Read(1, b), 0u);
    uint32_t sum = 0;
    for (int i = 2; i < 30; ++i)
        sum += b[i];
    return (sum / 28) / 13107.2 * 4;
}

// The model's multiplier efficiency and temperature-limited emission at default settings.
double Efficiency(double v)
{
    return v < 300 ? 0 : (1 + 0.05 * (v - 850) / 1000) / (1 + std::exp(-(v - 850) / 30));
}
double ThermalEmission(double heat) { return 10 * std::exp2((heat - 0.780) / 0.015); }
double SmoothMin(double a, double b) { return std::pow(std::pow(a, -4) + std::pow(b, -4), -0.25); }

class SimulatedBoardTest : public ::testing::Test {
protected:
    void SetUp() override { SetClock(&m_clock); }
    void TearDown() override
    {
        SetBackend(nullptr);
        SetClock(nullptr);
    }
    SimulatedBoard& Start(SimulatorConfig config = {})
    {
        config.seed = 12345;
        m_board = std::make_shared<SimulatedBoard>(config);
        SetBackend(m_board);
        return *m_board;
    }
    void Wait(double seconds) { m_clock.AdvanceMicroseconds(static_cast<int64_t>(seconds * 1e6)); }
    // Counting rate at an analyzer energy, reached the way the controller does it:
    // analyzer off and discharged first, so that the energy comes from below.
    double CountsAt(double ev, int reads = 100)
    {
        Line(6, 0);
        Analyzer(0);
        Line(4, 1);
        Wait(0.1);
        Line(4, 0);
        Wait(0.25);
        Analyzer(ev);
        Line(6, 1);
        Wait(0.2);
        return CountMean(reads);
    }

    ManualClock m_clock;
    std::shared_ptr<SimulatedBoard> m_board;
};

} // namespace

TEST_F(SimulatedBoardTest, ProbeAnswersWithTheConfiguredProductIdOrNotAtAll)
{
    struct Case {
        bool present;
        uint32_t productId;
    };
    for (const Case c : {Case{true, 0x8060}, Case{true, 0x805F}, Case{false, 0x8060}}) {
        SimulatorConfig config;
        config.present = c.present;
        config.productId = c.productId;
        Start(config);
        uint32_t id = 0;
        uint32_t nameSize = 256;
        char name[256] = {};
        const uint32_t result = QueryDeviceInfo(0xFFFFFFFDu, &id, &nameSize, name, nullptr, nullptr);
        if (c.present) {
            EXPECT_EQ(result, 0u);
            EXPECT_EQ(id, c.productId);
            EXPECT_GT(std::strlen(name), 0u);
        } else {
            EXPECT_NE(result, 0u);
            EXPECT_EQ(id, 0u);
            Block b = {7};
            EXPECT_NE(Read(2, b), 0u);
            EXPECT_EQ(b[0], 7);
            EXPECT_NE(DACDirect(0, 3, 1000), 0u);
            EXPECT_EQ(m_board->Snapshot().outputVolts[3], 0.0);
        }
    }
}

TEST_F(SimulatedBoardTest, OutputsAndLinesTakeTheirValues)
{
    SimulatorConfig config;
    config.analyzerCalibration = 1.02;
    config.beamCalibration = 0.99;
    SimulatedBoard& board = Start(config);
    SafeState();
    SimulatorState s = board.Snapshot();
    EXPECT_TRUE(s.linesConfigured);
    EXPECT_EQ(s.lines, (std::array<uint8_t, 8>{0, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(s.ionGunOn);

    const uint16_t counts[5] = {13107, 32767, 26214, 32767, 65535};
    for (uint16_t c = 0; c < 5; ++c)
        DACDirect(0, c, counts[c]);
    DACDirect(0, 9, 65535); // beyond the outputs: ignored
    for (uint32_t l : {0u, 2u, 5u, 6u, 7u})
        Line(l, l == 2 ? 0 : 1);
    Line(8, 1);             // second port: ignored
    Wait(1);
    s = board.Snapshot();
    for (uint16_t c = 0; c < 5; ++c)
        EXPECT_NEAR(s.outputVolts[c], counts[c] * 5.0 / 65535, 1e-12);
    EXPECT_EQ(s.outputVolts[5], 0.0);
    EXPECT_EQ(s.lines, (std::array<uint8_t, 8>{1, 0, 0, 0, 0, 1, 1, 1}));
    EXPECT_TRUE(s.ionGunOn);
    EXPECT_NEAR(s.filamentDriveAmps, s.outputVolts[0] * 0.6, 1e-9);
    EXPECT_NEAR(s.beamVoltage, s.outputVolts[1] * 808 * 0.99, 1e-6);
    EXPECT_NEAR(s.wehneltPercent, 40, 1e-3);
    EXPECT_NEAR(s.analyzerEnergyEv, s.outputVolts[3] * 480 * 1.02, 1e-6);
    EXPECT_NEAR(s.multiplierVoltage, 4000, 1e-6);
    Line(0, 0);
    EXPECT_EQ(board.Snapshot().filamentDriveAmps, 0.0);

    // Writes take their transfer time on the manual clock; reads a millisecond.
    const int64_t before = m_clock.NowMicroseconds();
    Line(6, 0);
    Block b{};
    Read(2, b);
    EXPECT_EQ(m_clock.NowMicroseconds() - before, 100 + 1000);
    ASSERT_FALSE(board.Trace().Calls().empty());
    EXPECT_EQ(board.Trace().Calls().back(), (BoardCall{0, BoardOp::GenericVendorRead, 2, 0xBF}));
}

TEST_F(SimulatedBoardTest, FailedAndUnknownReadsLeaveTheBuffer)
{
    SimulatedBoard& board = Start();
    SafeState();
    Block b;
    b.fill(4321);
    EXPECT_NE(Read(3, b), 0u);
    EXPECT_NE(Read(0, b), 0u);
    uint32_t size = 64;
    EXPECT_NE(GenericVendorRead(0, 0xBE, 0, 2, &size, b.data()), 0u);
    board.FailNextReads(2);
    EXPECT_NE(Read(2, b), 0u);
    EXPECT_NE(Read(1, b), 0u);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint16_t v) { return v == 4321; }));
    EXPECT_EQ(Read(2, b), 0u);
    // Everything off: a dark reading, only the converter's noise above 0.
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint16_t v) { return v < 12; }));
}

TEST_F(SimulatedBoardTest, AHeldReadWaitsUntilTheTestLetsItGo)
{
    SimulatedBoard& board = Start();
    SafeState();
    // Reads go while the hold answers false; the first one it answers true for waits,
    // with the instrument still open to the test, until another hold lets it go.
    std::atomic<int> reads{0};
    std::atomic<bool> done{false};
    board.HoldReadsWhile([&] { return reads.load() >= 3; });
    std::thread reader([&] {
        for (int i = 0; i < 5; ++i) {
            Block b{};
            EXPECT_EQ(Read(2, b), 0u);
            ++reads;
        }
        done = true;
    });
    const auto waitFor = [](const std::function<bool()>& condition) {
        for (int i = 0; i < 10000 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    };
    ASSERT_TRUE(waitFor([&] { return board.IsReadHeld(); }));
    EXPECT_EQ(reads.load(), 3);
    EXPECT_EQ(board.Snapshot().reads, 3u);
    board.HoldReadsWhile([&] { return reads.load() >= 4; });
    ASSERT_TRUE(waitFor([&] { return board.IsReadHeld() && reads.load() == 4; }));
    EXPECT_FALSE(done.load());
    board.HoldReadsWhile({});
    reader.join();
    EXPECT_EQ(reads.load(), 5);
    EXPECT_FALSE(board.IsReadHeld());
}

TEST_F(SimulatedBoardTest, CountingRisesWithMultiplierBeamAndTransmission)
{
    SimulatedBoard& board = Start();
    SafeState();
    GunOn(0.695, 3000);  // about 0.2 uA of emission: some 10 nA on the sample
    Line(6, 1);
    Analyzer(1000);      // where the spectrum is 1 for a 3 kV beam
    Line(7, 1);
    Wait(20);

    double previous = 0;
    for (double v : {600.0, 800.0, 850.0, 950.0, 1200.0}) {
        Multiplier(v);
        Wait(0.3);
        const SimulatorState s = board.Snapshot();
        const double expected = 3277 * s.beamCurrentNanoamps * Efficiency(v) + 20 * Efficiency(v);
        const double mean = CountMean(100);
        EXPECT_NEAR(mean, expected, 0.02 * expected + 2) << v << " V";
        EXPECT_GT(mean, previous) << v << " V";
        previous = mean;
    }

    // The rate follows the beam current.
    Multiplier(850);
    Wait(0.3);
    const double lowBeam = board.Snapshot().beamCurrentNanoamps;
    const double lowRate = CountMean(100);
    Filament(0.705);
    Wait(20);
    const double highBeam = board.Snapshot().beamCurrentNanoamps;
    EXPECT_GT(highBeam, 1.4 * lowBeam);
    EXPECT_NEAR(CountMean(100) / lowRate, highBeam / lowBeam, 0.02 * highBeam / lowBeam);

    // Dark without transmission: analyzer disabled, discharging, or multiplier off.
    Line(6, 0);
    Wait(0.01);
    EXPECT_LT(CountMean(20), 20 * Efficiency(850) + 5);
    Line(6, 1);
    Line(4, 1);
    Wait(0.01);
    EXPECT_LT(CountMean(20), 20 * Efficiency(850) + 5);
    Line(4, 0);
    Wait(0.1);
    EXPECT_GT(CountMean(20), 0.9 * lowRate);
    Line(7, 0);
    Wait(0.5);
    EXPECT_LT(CountMean(20), 1.0);
}

TEST_F(SimulatedBoardTest, AnalyzerBleedsDownSlowlyUnlessDischarged)
{
    SimulatedBoard& board = Start();
    SafeState();
    GunOn(0.695, 3000);
    Line(7, 1);
    Multiplier(1000);
    Line(6, 1);
    Analyzer(1000);
    Wait(20);
    EXPECT_NEAR(board.Snapshot().analyzerEnergyEv, 1000, 0.1);
    const double bright = CountMean(20);
    EXPECT_GT(bright, 10000);

    // Lowering the set-point: the supply only sources, the charge bleeds away in ~0.3 s
    // and the analyzer still transmits at the old energies meanwhile.
    Analyzer(0);
    Wait(0.3);
    EXPECT_NEAR(board.Snapshot().analyzerEnergyEv, 1000 * std::exp(-1.0), 5);
    EXPECT_GT(CountMean(5), 0.5 * bright);
    Wait(2);
    EXPECT_LT(CountMean(5), 30);

    // Rising is quick; line 4 collapses the energy within milliseconds.
    Analyzer(1000);
    Wait(0.01);
    EXPECT_NEAR(board.Snapshot().analyzerEnergyEv, 1000 * (1 - std::exp(-1.0)), 5);
    Wait(0.2);
    Analyzer(0);
    Line(4, 1);
    Wait(0.03);
    EXPECT_LT(board.Snapshot().analyzerEnergyEv, 5);
    Line(4, 0);
    Wait(0.01);
    EXPECT_LT(CountMean(5), 30);
    EXPECT_LT(board.Snapshot().analyzerEnergyEv, 5);
}

TEST_F(SimulatedBoardTest, EmissionFollowsTheFilamentWithItsLagAndTheExtractionLimit)
{
    SimulatedBoard& board = Start();
    SafeState();
    GunOn(0.78, 3000);
    Wait(30);
    const double extraction3kV = 40 * std::pow(board.Snapshot().beamVoltage / 3000, 1.5);
    EXPECT_NEAR(EmissionReading(), SmoothMin(10, extraction3kV), 0.2);

    // A step of the filament drive heats the filament with a 2 s lag.
    Filament(0.79);
    const double start = board.Snapshot().filamentHeatAmps;
    const double drive = board.Snapshot().filamentDriveAmps;
    double elapsed = 0;
    for (double t : {0.5, 2.0, 20.0}) {
        Wait(t - elapsed);
        elapsed = t;
        const double heat = drive + (start - drive) * std::exp(-t / 2);
        const double expected = SmoothMin(ThermalEmission(heat), extraction3kV);
        EXPECT_NEAR(EmissionReading(), expected, 0.02 * expected) << t << " s";
    }

    // At 1 kV the beam limits the emission: a hotter filament hardly adds to it.
    Beam(1000);
    Filament(0.80);
    Wait(20);
    const double limit = 40 * std::pow(1000.0 / 3000, 1.5);
    const double at080 = EmissionReading();
    EXPECT_NEAR(at080, SmoothMin(ThermalEmission(0.80), limit), 0.03 * limit);
    Filament(0.82);
    Wait(20);
    EXPECT_NEAR(EmissionReading(), limit, 0.02 * limit);
    EXPECT_LT(EmissionReading(), limit * 1.02);

    // More Wehnelt bias gives less; the beam switched off gives none.
    Wehnelt(50);
    Wait(0.01);
    EXPECT_NEAR(EmissionReading(), limit * std::pow(50.0 / 70, 2), 0.03 * limit);
    Line(5, 0);
    Wait(0.2);
    EXPECT_LT(EmissionReading(), 0.01);
}

TEST_F(SimulatedBoardTest, SputteringLowersCarbonAndRaisesCopper)
{
    SimulatedBoard& board = Start();
    SafeState();
    GunOn(0.70, 3000);
    Line(7, 1);
    Multiplier(1000);
    Wait(20);
    const double carbon = CountsAt(272);
    const double copper = CountsAt(920);

    Line(2, 0); // ion gun on (active low)
    Wait(60);
    const double carbon1 = CountsAt(272);
    Wait(300);
    Line(2, 1);
    EXPECT_NEAR(board.Snapshot().sputteredDepthNm, 3.0, 0.05);
    const double carbon6 = CountsAt(272);
    const double copper6 = CountsAt(920);

    EXPECT_LT(carbon1, carbon * 0.995);
    EXPECT_LT(carbon6, carbon1 * 0.97);
    EXPECT_GT(copper6, copper * 1.05);
    // The ion gun is off again: nothing more is removed.
    Wait(60);
    EXPECT_NEAR(board.Snapshot().sputteredDepthNm, 3.0, 0.05);
}

TEST_F(SimulatedBoardTest, SameSeedGivesTheSameSamples)
{
    const auto run = [this](uint64_t seed) {
        ManualClock clock;
        SetClock(&clock);
        SimulatorConfig config;
        config.seed = seed;
        SetBackend(std::make_shared<SimulatedBoard>(config));
        SafeState();
        GunOn(0.75, 3000);
        Line(6, 1);
        Analyzer(500);
        Line(7, 1);
        Multiplier(900);
        clock.AdvanceMilliseconds(5000);
        std::vector<Block> blocks(30);
        for (size_t i = 0; i < blocks.size(); ++i)
            Read(i % 3 ? 2 : 1, blocks[i]);
        SetClock(&m_clock);
        return blocks;
    };
    const std::vector<Block> first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST_F(SimulatedBoardTest, OptionalRealismPickupResidueAndEdgeGarbage)
{
    SimulatorConfig config;
    config.multiplierPickupVolts = 0.0625;
    config.channelResidueReads = 2;
    config.garbageEdgeSamples = true;
    Start(config);
    SafeState();
    const auto middleMean = [](const Block& b) {
        return std::accumulate(b.begin() + 2, b.end() - 2, 0.0) / 28;
    };
    Block b{};
    Read(1, b);
    EXPECT_NEAR(middleMean(b), 0, 3); // gun off, multiplier disabled
    Line(7, 1);
    Read(1, b);
    EXPECT_NEAR(middleMean(b), 0.0625 * 13107.2, 3);

    // The first reads after a switch of input carry half, then a quarter, of the other.
    Read(2, b);
    EXPECT_NEAR(middleMean(b), 0.5 * 0.0625 * 13107.2, 3);
    Read(2, b);
    EXPECT_NEAR(middleMean(b), 0.25 * 0.0625 * 13107.2, 3);
    Read(2, b);
    EXPECT_NEAR(middleMean(b), 0, 3);
    int wild = 0;
    for (int i = 0; i < 20; ++i) {
        Read(2, b);
        wild += (b[0] > 100) + (b[1] > 100) + (b[30] > 100) + (b[31] > 100);
    }
    EXPECT_GT(wild, 60);
}

TEST(SimulatedSample, SpectrumShape)
{
    SimulatedSample sample({SampleLayer::Make(0, {{SampleElement::Cu, 1.0}})});
    EXPECT_NEAR(sample.Yield(1000, 3000), 1.0, 1e-6);
    EXPECT_NEAR(sample.Yield(30, 3000), 0.8, 0.05);
    EXPECT_GT(sample.Yield(2400, 3000), sample.Yield(1000, 3000)); // background rises to ~0.8 Ep
    EXPECT_GT(sample.Yield(3000, 3000), 2.0);                      // elastic peak
    EXPECT_LT(sample.Yield(3100, 3000), 1e-6);                     // nothing above Ep
    EXPECT_GT(sample.Yield(920, 3000), sample.Yield(895, 3000) * 1.08); // Cu peak
    EXPECT_NEAR(sample.Yield(272, 3000) / sample.Yield(250, 3000), sample.Yield(250, 3000) / sample.Yield(230, 3000),
                0.01); // no carbon here
    // The same shape in E / Ep at other primary energies, scaled by sqrt(Ep / 3 kV).
    EXPECT_NEAR(sample.Yield(2000.0 / 3, 2000), std::sqrt(2000.0 / 3000), 1e-6);
}

TEST(BoardTrace, CallTimesOfANanosecondCounterDoNotOverflow)
{
    // About 104 days of uptime on a nanosecond counter.
    EXPECT_EQ(CounterMicroseconds(9'000'000'000'123'456, 1'000'000'000), 9'000'000'000'123);
    EXPECT_EQ(CounterMicroseconds(2'500'000, 1'000'000), 2'500'000);
}

TEST(SimulatorRandom, DeviatesHaveTheirMeanAndVariance)
{
    SimulatorRandom random(99);
    const int n = 20000;
    const auto check = [n](const char* what, double mean, double variance, const auto& draw) {
        double sum = 0, sum2 = 0;
        for (int i = 0; i < n; ++i) {
            const double x = draw();
            sum += x;
            sum2 += x * x;
        }
        const double m = sum / n;
        EXPECT_NEAR(m, mean, 4 * std::sqrt(variance / n)) << what;
        EXPECT_NEAR(sum2 / n - m * m, variance, 0.06 * variance) << what;
    };
    check("normal", 0, 1, [&] { return random.Normal(); });
    for (double lambda : {0.5, 6.0, 10.0, 37.5, 5000.0})
        check("poisson", lambda, lambda, [&] { return static_cast<double>(random.Poisson(lambda)); });
    EXPECT_EQ(random.Poisson(0), 0u);
}
