// The analyzer and multiplier operations: exact board sequences and waits on a scripted
// board, and the searches and the gain curve on the simulated instrument.
#include "ControllerTest.h"

#include "platform/board/SimulatedBoard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

using platform::board::BoardCall;
using platform::board::BoardOp;
using platform::board::BoardTrace;
using platform::board::FilledSamples;
using Script = std::vector<std::string>;

namespace {

constexpr int64_t READ_US = 1000; // each scripted read takes 1 ms of the manual clock

// The trace between two times as short lines: "dac C=N", "line L=V", a run of reads of
// one input as "read I xN", and the time that passed between calls as "wait MS".
Script ScriptOf(const BoardTrace& trace, int64_t fromUs, int64_t toUs)
{
    Script out;
    int64_t cursor = fromUs;
    int readIndex = -1;
    int reads = 0;
    for (const BoardCall& c : trace.Calls()) {
        if (c.timeUs > cursor) {
            out.push_back("wait " + std::to_string((c.timeUs - cursor) / 1000));
            readIndex = -1;
        }
        if (c.op == BoardOp::GenericVendorRead) {
            if (readIndex == static_cast<int>(c.target)) {
                out.back() = "read " + std::to_string(c.target) + " x" + std::to_string(++reads);
            } else {
                readIndex = static_cast<int>(c.target);
                reads = 1;
                out.push_back("read " + std::to_string(c.target) + " x1");
            }
            cursor = c.timeUs + READ_US;
            continue;
        }
        readIndex = -1;
        if (c.op == BoardOp::DACDirect)
            out.push_back("dac " + std::to_string(c.target) + "=" + std::to_string(c.value));
        else if (c.op == BoardOp::DIO_Write1)
            out.push_back("line " + std::to_string(c.target) + "=" + std::to_string(c.value));
        else
            out.push_back("other");
        cursor = c.timeUs;
    }
    if (toUs > cursor)
        out.push_back("wait " + std::to_string((toUs - cursor) / 1000));
    return out;
}

Script Join(std::initializer_list<Script> parts)
{
    Script all;
    for (const Script& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Analog output 3 counts for an energy at a gain of 1, and output 4 counts for a
// multiplier voltage.
constexpr uint16_t EV_400 = 10922, EV_600 = 16383, EV_900 = 24575, EV_1000 = 27306, EV_1003 = 27388, EV_1030 = 28125,
                   EV_1050 = 28671;
constexpr uint16_t MV_500 = 8191, MV_505 = 8273, MV_900 = 14745, MV_950 = 15564, MV_995 = 16301, MV_1000 = 16383,
                   MV_1200 = 19660, MV_1250 = 20479, MV_1395 = 22855, MV_3000 = 49151;

std::string Dac(unsigned channel, uint16_t count) { return "dac " + std::to_string(channel) + "=" + std::to_string(count); }

// AnalyzerOff from an energy above 500 eV: the discharge path down to 0 eV.
Script AnalyzerOffFromAbove(int sweepDelayMs)
{
    return {"line 6=0", "dac 3=0", "line 4=1", "wait 100", "line 4=0", "wait 250", "dac 3=0", "line 6=1",
            "wait " + std::to_string(sweepDelayMs), "line 6=0"};
}

// A curve with the reading and appending operations of the program's curves.
struct TestCurve {
    std::vector<float> values;
    float minimum = 2147483648.0f;
    float maximum = -2147483648.0f;
    std::function<void(const TestCurve&)> onSet;

    float Set(float value, int index)
    {
        EXPECT_LT(index, 0); // the run appends
        values.push_back(value);
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
        if (onSet)
            onSet(*this);
        return value;
    }
    int GetCount() const { return static_cast<int>(values.size()); }
    float GetAt(int i) const { return values.at(static_cast<size_t>(i)); }
    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }
};

TestCurve CurveOf(std::vector<float> values)
{
    TestCurve c;
    for (float v : values)
        c.Set(v, -1);
    return c;
}

QWidget* StatusWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("IDD_189"))
            return w;
    return nullptr;
}

class AnalyzerTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        board->SetReadTimeMicroseconds(READ_US);
    }
    // Runs an operation and gives its board calls and waits.
    Script Run(const std::function<void()>& operation)
    {
        board->Trace().Clear();
        const int64_t from = clock.NowMicroseconds();
        operation();
        return ScriptOf(board->Trace(), from, clock.NowMicroseconds());
    }
    // The counting input answers full scale once the multiplier output reaches the
    // count of a threshold voltage, and a dark rate below it.
    void MultiplierThreshold(uint16_t count)
    {
        auto* b = board.get();
        board->SetSampleFunction(2, [b, count] { return FilledSamples(b->DacCount(4) >= count ? 60000 : 1000); });
    }
};

} // namespace

TEST_F(AnalyzerTest, AnalyzerEnergySettlesByTheSizeOfTheStep)
{
    auto control = Built();
    control->m_dSweepDelay = 750.6; // waited in whole milliseconds
    struct Case {
        double from;
        double to;
        Script script;
    };
    const Case cases[] = {
        {1000, 1003, {Dac(3, EV_1003)}},
        {1000, 1050, {Dac(3, EV_1050), "wait 300"}},
        {1000, 900, {Dac(3, EV_900), "wait 750"}}, // exactly 100 eV: a jump, but above 500 eV
        {1000, 600, {Dac(3, EV_600), "wait 750"}},
        {1000, 400,
         {"line 6=0", "dac 3=0", "line 4=1", "wait 100", "line 4=0", "wait 250", Dac(3, EV_400), "line 6=1",
          "wait 750"}},
        {400, 1000, {Dac(3, EV_1000), "wait 750"}}, // up: never discharged
        {0, 150, {"dac 3=4095", "wait 750"}},       // the first energy after start-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        CSystemControl::s_lastAnalyzerEnergy = c.from;
        EXPECT_EQ(Run([&] { control->SetAnalyzerEnergy(c.to); }), c.script);
        EXPECT_EQ(CSystemControl::s_lastAnalyzerEnergy.load(), c.to);
    }

    // Switching off from 1000 eV takes the discharge path and ends with line 6 low.
    CSystemControl::s_lastAnalyzerEnergy = 1000;
    EXPECT_EQ(Run([&] { control->AnalyzerOff(); }), AnalyzerOffFromAbove(750));
    EXPECT_EQ(Run([&] { control->AnalyzerOn(); }), (Script{"line 6=1", "wait 100"}));
    // The gain scales the output.
    control->m_dAnalyzerGain = 2.0;
    EXPECT_EQ(Run([&] { control->WriteAnalyzerDac(800, 0, control->m_dAnalyzerGain); }), Script{Dac(3, EV_400)});
}

TEST_F(AnalyzerTest, MultiplierSwitchingAndVoltageRange)
{
    auto control = Built();
    EXPECT_EQ(Run([&] { control->StartMultiplier(900, true); }),
              (Script{"dac 4=0", "line 7=1", Dac(4, MV_900), "wait 5000"}));
    EXPECT_EQ(Run([&] { control->StartMultiplier(3000, false); }), (Script{"dac 4=0", "line 7=1", Dac(4, MV_3000)}));
    // Outside 0..3000 V the previous voltage stays.
    EXPECT_EQ(Run([&] {
                  control->SetMultiplierVoltage(3000.5);
                  control->SetMultiplierVoltage(-1);
              }),
              Script{});
    EXPECT_EQ(board->DacCount(4), MV_3000);
    EXPECT_EQ(Run([&] { control->MultiplierOff(); }), (Script{"dac 4=0", "line 7=0"}));
}

TEST_F(AnalyzerTest, SearchGoesUpToTheTargetAndBackDownBelowIt)
{
    auto control = Built();
    control->m_dGainCurveStartingVoltage = 900;
    control->m_dGainCurveVoltagePerStep = 50;
    MultiplierThreshold(MV_1000);
    float volts = 0;
    bool ran = false;
    const Script script = Run([&] { ran = control->FindMultiplierVoltage(volts, 1000, 80); });
    EXPECT_TRUE(ran);
    EXPECT_EQ(volts, 950.0f);
    EXPECT_EQ(script, Join({{"line 6=1", "wait 100", Dac(3, EV_1000), "wait 500", "dac 4=0", "line 7=1"},
                            {Dac(4, MV_900), "wait 2500"},
                            {Dac(4, MV_900), "read 2 x25", Dac(4, MV_950), "read 2 x25", Dac(4, MV_1000), "read 2 x25"},
                            {"wait 500", Dac(4, MV_1000), "read 2 x100", Dac(4, MV_950), "read 2 x100"},
                            AnalyzerOffFromAbove(500),
                            {"wait 1000"}}));
    EXPECT_EQ(board->DacCount(4), MV_950); // the multiplier stays at the voltage found
    EXPECT_EQ(board->Line(7), 1);
}

TEST_F(AnalyzerTest, SearchOutcomes)
{
    struct Case {
        const char* name;
        double start;
        double step;
        uint16_t threshold; // multiplier count from which the target is reached
        float expected;
        int upwardReads;    // reads of 25 ms steps, -1 when not checked
    };
    const Case cases[] = {
        {"target at the starting voltage", 500, 5, MV_500, 500, 25},
        {"target at 1000 V in 5 V steps", 500, 5, MV_1000, 995, 101 * 25},
        {"target never reached", 500, 5, 65535, 1250, 151 * 25},
        {"step below 1 V", 500, 0.5, MV_500, 1250, 0},
        {"no step", 500, 0, MV_500, 1250, 0},
        {"start above the default voltage", 1300, 5, 0, 1250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = Built();
        control->m_dGainCurveStartingVoltage = c.start;
        control->m_dGainCurveVoltagePerStep = c.step;
        MultiplierThreshold(c.threshold);
        float volts = 0;
        const int readsBefore = board->ReadCount(2);
        EXPECT_TRUE(control->FindMultiplierVoltage(volts, 1000, 80));
        EXPECT_EQ(volts, c.expected);
        if (c.expected == 1250.0f) {
            EXPECT_EQ(board->DacCount(4), MV_1250);
            EXPECT_EQ(board->ReadCount(2) - readsBefore, c.upwardReads);
        }
    }
}

TEST_F(AnalyzerTest, WithAutoEmsOffTheDefaultVoltageIsSetAndTheAnalyzerLeftAlone)
{
    auto control = Built();
    control->m_bMultiplierAutoEms = false;
    float volts = 0;
    bool ran = true;
    EXPECT_EQ(Run([&] { ran = control->FindMultiplierVoltage(volts, 1000, 80); }),
              (Script{"dac 4=0", "line 7=1", Dac(4, MV_1250), "wait 2500"}));
    EXPECT_FALSE(ran);
    EXPECT_EQ(volts, 1250.0f);
}

TEST_F(AnalyzerTest, WithoutABoardOnlyTheWaitsRemainAndTheSearchMisses)
{
    board->SetPresent(false);
    auto control = Built();
    CSystemControl::s_lastAnalyzerEnergy = 1000;
    EXPECT_EQ(Run([&] { control->SetAnalyzerEnergy(400); }), Script{});
    EXPECT_EQ(CSystemControl::s_lastAnalyzerEnergy.load(), 1000.0);

    // A set-point of 0 would be "reached" by the rate the search starts from; without a
    // count it is a miss all the same.
    float volts = 0;
    bool ran = false;
    EXPECT_EQ(Run([&] { ran = control->FindMultiplierVoltage(volts, 1000, 0); }), (Script{"wait 3600"}));
    EXPECT_TRUE(ran);
    EXPECT_EQ(volts, 1250.0f);

    double conditioning = 1200;
    EXPECT_FALSE(control->FindConditioningMultiplierVoltage(conditioning, 1030, 0, 0, false));
    EXPECT_EQ(conditioning, 1200.0);
}

TEST_F(AnalyzerTest, ConditioningSearchKeepsTheAnalyzerOnWhenAsked)
{
    auto control = Built();
    MultiplierThreshold(MV_1000);
    double volts = 1200;
    bool reached = false;
    const Script script =
        Run([&] { reached = control->FindConditioningMultiplierVoltage(volts, 1030, 60, 900, true); });
    EXPECT_TRUE(reached);
    EXPECT_EQ(volts, 995.0);
    EXPECT_EQ(board->DacCount(4), MV_995);
    EXPECT_EQ(board->Line(6), 1);
    ASSERT_GE(script.size(), 10u);
    EXPECT_EQ(Script(script.begin(), script.begin() + 10),
              (Script{"line 6=1", "wait 100", Dac(3, EV_1030), "wait 500", "dac 4=0", "line 7=1", Dac(4, MV_900),
                      "wait 2500", Dac(4, MV_900), "read 2 x25"}));
    EXPECT_EQ(Script(script.end() - 6, script.end()),
              (Script{"wait 500", Dac(4, MV_1000), "read 2 x100", Dac(4, MV_995), "read 2 x100", "wait 1000"}));

    // A miss leaves the upper voltage on the multiplier and switches the analyzer off.
    MultiplierThreshold(65535);
    volts = 1200;
    EXPECT_FALSE(control->FindConditioningMultiplierVoltage(volts, 1030, 60, 900, false));
    EXPECT_EQ(volts, 1200.0);
    EXPECT_EQ(board->DacCount(4), MV_1200);
    EXPECT_EQ(board->Line(6), 0);
}

TEST_F(AnalyzerTest, GainCurveMeasuresBelowTheMaximumAndEndsSwitchedOff)
{
    auto control = Built();
    board->SetDefaultSamples(2, FilledSamples(1234));
    TestCurve curve;
    bool completed = false;
    const Script script = Run([&] { completed = control->RunGainCurve(500, 1400, 5, 25, 1000, curve); });
    EXPECT_TRUE(completed);
    ASSERT_EQ(curve.GetCount(), 180); // 500 .. 1395 V
    EXPECT_EQ(curve.values.back(), 1234.0f);
    EXPECT_EQ(StatusWindow(), nullptr);

    ASSERT_GT(script.size(), 20u);
    EXPECT_EQ(Script(script.begin(), script.begin() + 12),
              (Script{"line 6=1", "wait 100", "dac 4=0", "line 7=1", "wait 1000", Dac(4, MV_500), "wait 5000",
                      Dac(3, EV_1000), "wait 700", "read 2 x25", Dac(4, MV_505), "wait 50"}));
    EXPECT_EQ(Script(script.end() - 15, script.end()),
              Join({{Dac(4, MV_1395), "wait 50", "read 2 x25", "dac 4=0", "line 7=0"}, AnalyzerOffFromAbove(500)}));
    int multiplierWrites = 0;
    for (const BoardCall& c : board->Trace().Calls(BoardOp::DACDirect))
        multiplierWrites += c.target == 4;
    EXPECT_EQ(multiplierWrites, 1 + 180 + 1);
}

TEST_F(AnalyzerTest, CancelledGainCurveKeepsItsValuesAndSwitchesOff)
{
    auto control = Built();
    board->SetDefaultSamples(2, FilledSamples(1234));
    TestCurve curve;
    QString shownVoltage;
    QString shownCounts;
    curve.onSet = [&](const TestCurve& c) {
        if (c.GetCount() != 3)
            return;
        // The window shows the step before; the user cancels.
        QWidget* window = StatusWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Acquiring Multiplier Gain Curve..."));
        shownVoltage = window->findChild<QLabel*>(QStringLiteral("IDC_2102"))->text();
        shownCounts = window->findChild<QLabel*>(QStringLiteral("IDC_2103"))->text();
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("IDCANCEL"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel Acquisition"));
        cancel->click();
    };
    EXPECT_FALSE(control->RunGainCurve(500, 1400, 5, 25, 1000, curve));
    EXPECT_EQ(shownVoltage, QStringLiteral("505"));
    EXPECT_EQ(shownCounts, QStringLiteral("1234"));
    EXPECT_EQ(curve.GetCount(), 3);
    EXPECT_EQ(StatusWindow(), nullptr);
    EXPECT_EQ(board->Line(7), 0);
    EXPECT_EQ(board->DacCount(4), 0);
    EXPECT_EQ(board->Line(6), 0);
    EXPECT_EQ(CSystemControl::s_lastAnalyzerEnergy.load(), 0.0);
}

TEST(GainCurveKnee, Cases)
{
    struct Case {
        const char* name;
        std::vector<float> values;
        double expected;
    };
    std::vector<float> ramp;
    for (int i = 0; i < 50; ++i)
        ramp.push_back(100.0f * i); // rises by more than 2 % of its range per step
    const Case cases[] = {
        {"empty", {}, 500},
        {"steady rise", ramp, 500},
        {"all equal", std::vector<float>(20, 3000.0f), 500},
        // Rises, turns gently at 530 V and rises only 140 (of 9150) by 580 V.
        {"knee", {0, 0, 5000, 9000, 9100, 9110, 9120, 9130, 9140, 9150}, 630},
        // The first candidate (580 V) has risen 210 by 630 V: dropped; the next one,
        // 630 V, holds.
        {"second candidate",
         {0, 0, 0, 0, 0, 2000, 5000, 8000, 9000, 9100, 9150, 9180, 9200, 9210, 9220, 9230, 9240, 9250, 9260, 9270,
          9280},
         730},
        // A candidate whose 50 V are never reached is not a knee.
        {"too short", {0, 0, 5000, 9000, 9100, 9110, 9120}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSystemControl::FindGainCurveKnee(500, 1400, 10, CurveOf(c.values)), c.expected);
    }
}

// ---- On the simulated instrument -------------------------------------------------------

namespace {

class SimulatedAnalyzerTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        platform::board::SimulatorConfig config;
        config.seed = 20240611;
        sim = std::make_shared<platform::board::SimulatedBoard>(config);
        platform::board::SetBackend(sim);
        control = std::make_unique<CSystemControl>();
        ASSERT_TRUE(control->IsBoardPresent());
    }
    void Gun(double filamentAmps, double beamVolts, bool beamEnabled)
    {
        DriveGunOutputs(*control, filamentAmps, beamVolts, beamEnabled);
    }

    std::shared_ptr<platform::board::SimulatedBoard> sim;
    std::unique_ptr<CSystemControl> control;
};

} // namespace

TEST_F(SimulatedAnalyzerTest, DischargeBringsTheAnalyzerDownInTime)
{
    control->AnalyzerOn();
    control->SetAnalyzerEnergy(1000);
    EXPECT_NEAR(sim->Snapshot().analyzerEnergyEv, 1000, 1);
    // Down to 400 eV: without the discharge the supply would still be bleeding above
    // 500 eV after the sweep delay.
    sim->Trace().Clear();
    control->SetAnalyzerEnergy(400);
    EXPECT_NEAR(sim->Snapshot().analyzerEnergyEv, 400, 1);
    std::vector<BoardCall> lines = sim->Trace().Calls(BoardOp::DIO_Write1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], (BoardCall{0, BoardOp::DIO_Write1, 4, 1}));
    EXPECT_EQ(lines[2].timeUs - lines[1].timeUs, 100000 + 100); // the pulse, plus one write's transfer
}

TEST_F(SimulatedAnalyzerTest, SearchFindsAVoltageAtASurveyBeamAndMissesWithTheBeamOff)
{
    Gun(0.78, 3000, true); // about 10 uA of emission
    float volts = 0;
    EXPECT_TRUE(control->FindMultiplierVoltage(volts, 1000, control->m_dMultiplierSetpointPercentSurvey));
    EXPECT_NEAR(volts, 745, 25);
    EXPECT_NEAR(sim->Snapshot().multiplierVoltage, volts, 1);
    EXPECT_EQ(sim->Snapshot().lines[6], 0); // the analyzer ends off

    control->SetBeamEnableLine(false);
    control->WaitMilliseconds(1000);
    EXPECT_TRUE(control->FindMultiplierVoltage(volts, 1000, control->m_dMultiplierSetpointPercentSurvey));
    EXPECT_EQ(volts, 1250.0f);
    EXPECT_NEAR(sim->Snapshot().multiplierVoltage, 1250, 1);
}

TEST_F(SimulatedAnalyzerTest, GainCurveHasItsKneeNear1100V)
{
    Gun(0.695, 3000, true); // about 10 nA on the sample
    TestCurve curve;
    ASSERT_TRUE(control->RunGainCurve(control->m_dGainCurveStartingVoltage, control->m_dGainCurveMaximumVoltage,
                                      control->m_dGainCurveVoltagePerStep, control->m_dGainCurveTimePerStep,
                                      control->m_dGainCurveAnalyzerEnergy, curve));
    ASSERT_EQ(curve.GetCount(), 180);
    EXPECT_LT(curve.values.front(), 100.0f);
    // Near half of full scale by 1000 V, and flat from there on.
    const auto at = [&curve](double volts) { return curve.values.at(static_cast<size_t>((volts - 500) / 5)); };
    EXPECT_GT(at(1000), 0.45f * 65535);
    EXPECT_LT(at(800), 0.5f * at(1000));
    EXPECT_LT(curve.maximum, 1.1f * at(1000));
    const double knee = CSystemControl::FindGainCurveKnee(control->m_dGainCurveStartingVoltage,
                                                          control->m_dGainCurveMaximumVoltage,
                                                          control->m_dGainCurveVoltagePerStep, curve);
    EXPECT_NEAR(knee, 1100, 40);
    EXPECT_EQ(sim->Snapshot().lines[7], 0);
    EXPECT_EQ(sim->Snapshot().lines[6], 0);
}
