// The conditioning procedure: its curve and plan rules as tables, and the window on the
// simulated instrument with the manual clock, driven by its controls' names: a full plan
// to standby, the status texts and times, the multiplier step plain and dynamic, the stop
// question at each step, the note before a multiplier plan, an emission trip, the
// up-downs, Defaults and the field checks, and the gun pane's lock and standby.
#include "ControllerTest.h"

#include "instrument/ConditioningProcedure.h"
#include "instrument/DlgConditionAll.h"
#include "instrument/GunControlPanel.h"
#include "instrument/PaneDlgElectronGunControl.h"
#include "platform/NumberFormat.h"
#include "platform/UpDownControl.h"
#include "platform/board/SimulatedBoard.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

using platform::board::BoardCall;
using platform::board::BoardOp;

namespace {

// Counts of the beam output at a voltage as the final (1/808) write forms them.
uint32_t BeamCount(double volts)
{
    return static_cast<uint32_t>(
        std::trunc(static_cast<double>(static_cast<float>(volts * 0.0012376237623762376)) * 13107.0));
}

TEST(ConditioningCurve, RisesAsTheCubeRootAndNeverPassesTheEnd)
{
    struct Case {
        double start, end, f, value;
    };
    const Case cases[] = {
        {1000, 3000, 1.0, 1000},   {1000, 3000, 0.875, 2000}, {1000, 3000, 0.0, 3000},
        {1000, 3000, 1.5, 1000},   {0, 1200, 0.5, 952.441},   {0, 0.7, 0.5, 0.5556},
        {2000, 1000, 0.99, 1000},  {2000, 1000, 1.0, 1000},   {2000, 1000, 0.2, 1000},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ConditioningCurveValue(c.start, c.end, c.f), c.value, 5e-4) << c.start << " " << c.f;
}

TEST(ConditioningPlan, TheRulesDecideWhatRuns)
{
    // Choices: degas, beam, multiplier, extended, filament on, dynamic, standby.
    struct Case {
        bool d, b, m, e, fo, dyn, sb;
        // Plan: degas, beam, multiplier, extended, standby, filament on, dynamic.
        bool pd, pb, pm, pe, ps, pfo, pdyn;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 1, 0, 0, /**/ 1, 1, 0, 0, 0, 1, 0},
        {1, 1, 0, 1, 1, 0, 1, /**/ 1, 1, 0, 1, 1, 1, 0},
        {1, 1, 1, 1, 1, 1, 1, /**/ 1, 1, 0, 1, 1, 1, 0}, // extended wins over the multiplier
        {1, 1, 1, 0, 1, 1, 1, /**/ 1, 1, 1, 0, 0, 1, 1}, // the multiplier excludes standby
        {1, 1, 0, 1, 0, 0, 1, /**/ 1, 1, 0, 0, 0, 0, 0}, // extended and standby need the filament on
        {0, 1, 0, 1, 1, 0, 1, /**/ 0, 1, 0, 0, 0, 1, 0}, // ... and the degas step
        {1, 0, 0, 0, 1, 0, 0, /**/ 1, 0, 0, 0, 0, 0, 0}, // filament on belongs to the beam step
        {0, 0, 1, 0, 0, 1, 0, /**/ 0, 0, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ConditioningChoices choices;
        choices.degas = c.d;
        choices.beam = c.b;
        choices.multiplier = c.m;
        choices.extended = c.e;
        choices.beamFilamentOn = c.fo;
        choices.dynamicMode = c.dyn;
        choices.standbyOnComplete = c.sb;
        const ConditioningPlan plan = ConditioningPlan::From(choices);
        SCOPED_TRACE(testing::Message() << c.d << c.b << c.m << c.e << c.fo << c.dyn << c.sb);
        EXPECT_EQ(plan.degas, c.pd);
        EXPECT_EQ(plan.beam, c.pb);
        EXPECT_EQ(plan.multiplier, c.pm);
        EXPECT_EQ(plan.extended, c.pe);
        EXPECT_EQ(plan.standby, c.ps);
        EXPECT_EQ(plan.beamFilamentOn, c.pfo);
        EXPECT_EQ(plan.dynamic, c.pdyn);
    }
    // The total is the truncated sum of the planned steps' times.
    ConditioningValues values;
    values.degasMinutes = 45.5;
    values.beamMinutes = 10.75;
    values.extendedMinutes = 300;
    ConditioningPlan plan;
    plan.degas = plan.beam = true;
    EXPECT_EQ(plan.TotalMinutes(values), 56);
}

class ConditioningTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        platform::board::SimulatorConfig config;
        config.seed = 5;
        simulator = std::make_shared<platform::board::SimulatedBoard>(config);
        platform::board::SetBackend(simulator);
        control = std::make_unique<CSystemControl>();
        control->m_dFilamentDegasCurrent = 0.7;
        control->m_dFilamentOperatingCurrent = 0.7;
        simulator->Trace().Clear();
    }
    void TearDown() override
    {
        dialog.reset();
        pane.reset();
        CSystemControl::SetGunPaneHooks(nullptr, nullptr);
        control.reset();
        ControllerTest::TearDown();
    }
    // The gun pane, reached by the window through the hooks as the main frame's is.
    void ShowPane()
    {
        pane = std::make_unique<CPaneDlgElectronGunControl>(*control);
        pane->show();
        s_pane = pane.get();
        CSystemControl::SetGunPaneHooks([](bool lock) { s_pane->LockControls(lock); },
                                        [](bool standby) { s_pane->ShowStandby(standby); });
    }
    void Open()
    {
        dialog = std::make_unique<CDlgConditionAll>(*control);
        dialog->show();
        dialog->OnInitDialog();
    }
    template <typename T = QWidget>
    T* Find(unsigned id) const
    {
        T* widget = dialog->findChild<T*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    QString Text(unsigned id) const
    {
        QWidget* widget = Find(id);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text();
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        return qobject_cast<QAbstractButton*>(widget)->text();
    }
    void SetText(unsigned id, const QString& text) { Find<QLineEdit>(id)->setText(text); }
    void Click(unsigned id) { Find<QAbstractButton>(id)->click(); }
    // Sets a check box as the user would, by clicking it when it differs.
    void Check(unsigned id, bool on)
    {
        auto* box = Find<QCheckBox>(id);
        if (box->isChecked() != on)
            box->click();
    }
    bool Enabled(unsigned id) const { return Find(id)->isEnabled(); }
    int Bar(unsigned id) const { return Find<QProgressBar>(id)->value(); }
    int State() const { return dialog->Procedure().State(); }
    // The tick at this many seconds after the running step's clock started.
    void TickAt(int64_t seconds)
    {
        const std::time_t target = dialog->Procedure().StepStartTime() + seconds;
        clock.AdvanceMicroseconds((static_cast<int64_t>(target) - static_cast<int64_t>(clock.CalendarTime())) * 1000000);
        dialog->OnTimer();
    }
    // Runs the running step to its end.
    void EndStep() { TickAt(static_cast<int64_t>(dialog->Procedure().StepMinutes()) * 60); }
    int Line(unsigned line) { return simulator->Snapshot().lines[line]; }
    // The time of the first call at or after index from that matches.
    int64_t TimeOf(const BoardCall& wanted, size_t from = 0) const
    {
        const std::vector<BoardCall> calls = simulator->Trace().Calls();
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i] == wanted)
                return calls[i].timeUs;
        ADD_FAILURE() << "no call " << platform::board::ToString(wanted);
        return 0;
    }

    static inline CPaneDlgElectronGunControl* s_pane = nullptr;
    testsupport::ScopedPrompts prompts;
    std::shared_ptr<platform::board::SimulatedBoard> simulator;
    std::unique_ptr<CSystemControl> control;
    std::unique_ptr<CPaneDlgElectronGunControl> pane;
    std::unique_ptr<CDlgConditionAll> dialog;
};

TEST_F(ConditioningTest, AFullPlanRunsDegasBeamAndExtendedToStandbyAndCloses)
{
    control->m_bFilamentExtendedConditioning = true;
    control->m_bConditionAllStandbyOnComplete = true;
    control->m_bConditionAllCloseOnComplete = true;
    control->m_dFilamentStandbyCurrent = 0.6;
    ShowPane();
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Conditioning");
    EXPECT_EQ(dialog->Timer().interval(), 1000);
    EXPECT_TRUE(dialog->Timer().isActive());
    // The pane is locked from the window's construction on.
    EXPECT_FALSE(pane->findChild<QWidget*>(QStringLiteral("IDC_1735"))->isEnabled());
    EXPECT_EQ(Text(1785), "0.000");
    EXPECT_EQ(Text(1789), "0.700");
    EXPECT_EQ(Text(1793), "60");
    EXPECT_EQ(Text(1778), "1000");
    EXPECT_EQ(Text(1779), "3000");
    EXPECT_EQ(Text(1833), "120");
    EXPECT_EQ(Text(1816), "0.700 A");
    for (unsigned id : {1820u, 1821u, 1301u, 1303u, 1305u, 1306u})
        EXPECT_TRUE(Find<QCheckBox>(id)->isChecked()) << id;
    EXPECT_FALSE(Enabled(1304)); // no multiplier beside extended and standby

    Click(1241);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(State(), CONDITION_STATE_DEGAS);
    EXPECT_EQ(Text(1241), "Stop");
    EXPECT_EQ(Text(1309), "Degassing Filament");
    EXPECT_EQ(Text(1831), "Filament Current:");
    EXPECT_EQ(Text(1008), "0.000");
    EXPECT_EQ(Text(1770), "A");
    EXPECT_EQ(Text(1007), "60m 0s.");
    EXPECT_EQ(Text(1009), "240 mins.");
    EXPECT_EQ(Bar(1810), 0);
    EXPECT_EQ(Bar(1813), 0);
    EXPECT_FALSE(Enabled(1793));
    EXPECT_FALSE(Enabled(1242));
    EXPECT_TRUE(Enabled(1241));
    EXPECT_TRUE(control->m_bFilamentOn);

    TickAt(1800);
    EXPECT_EQ(Text(1008), "0.556");
    EXPECT_NEAR(control->m_dPresentFilamentCurrent, 0.7 * std::cbrt(0.5), 1e-9);
    EXPECT_EQ(Text(1007), "30m 0s.");
    EXPECT_EQ(Text(1009), "210 mins.");
    EXPECT_EQ(Bar(1810), 50);
    EXPECT_EQ(Bar(1813), 13); // 210 of 240 minutes still to run

    // The degas step ends: filament held at the ending current, 2000 ms, then the beam.
    const size_t before = simulator->Trace().Size();
    EndStep();
    EXPECT_EQ(State(), CONDITION_STATE_BEAM);
    EXPECT_EQ(control->m_dPresentFilamentCurrent, 0.7);
    const int64_t filamentAtEnd =
        TimeOf(Call(BoardOp::DACDirect, CSystemControl::DAC_FILAMENT,
                    static_cast<uint32_t>(std::trunc(static_cast<double>(static_cast<float>(0.7 * 1.6666666666666667)) * 13107.0))),
               before);
    const int64_t beamEnabled = TimeOf(Call(BoardOp::DIO_Write1, CSystemControl::LINE_BEAM_ENABLE, 1), before);
    EXPECT_GE(beamEnabled - filamentAtEnd, 2000000);
    EXPECT_LT(beamEnabled - filamentAtEnd, 2100000);
    EXPECT_EQ(Text(1309), "Conditioning Beam");
    EXPECT_EQ(Text(1831), "Beam Voltage:");
    EXPECT_EQ(Text(1008), "1000");
    EXPECT_EQ(Text(1009), "180 mins.");
    EXPECT_EQ(Bar(1813), 25);
    EXPECT_EQ(control->m_dPresentBeamVoltage, 1000.0);

    // Half of the rise after one eighth of the time.
    TickAt(450);
    EXPECT_EQ(Text(1008), "2000");
    EXPECT_DOUBLE_EQ(control->m_dPresentBeamVoltage, 2000.0);
    std::vector<uint32_t> beamWrites;
    for (const BoardCall& c : simulator->Trace().Calls(BoardOp::DACDirect))
        if (c.target == CSystemControl::DAC_BEAM)
            beamWrites.push_back(c.value);
    EXPECT_EQ(beamWrites.back(), BeamCount(2000));
    TickAt(3599);
    EXPECT_EQ(Text(1008), "3000");

    // The beam step ends: the extended step begins at once, beam and filament held on.
    EndStep();
    EXPECT_EQ(State(), CONDITION_STATE_EXTENDED);
    EXPECT_EQ(Text(1309), "Extended Conditioning");
    EXPECT_EQ(Text(1008), "0.700");
    EXPECT_EQ(Text(1836), "Beam Voltage:");
    EXPECT_EQ(Text(1010), "3000");
    EXPECT_EQ(Text(1007), "120m 0s.");
    EXPECT_EQ(Text(1009), "120 mins.");
    EXPECT_TRUE(control->m_bBeamOn);
    EXPECT_TRUE(control->m_bFilamentOn);
    TickAt(60);
    EXPECT_EQ(Text(1007), "119m 0s.");

    // Completion in standby: beam to 0 V with line 5 low, the pane shows the standby and
    // the window closes.
    EndStep();
    EXPECT_EQ(State(), CONDITION_STATE_COMPLETE);
    EXPECT_EQ(Text(1309), "Conditioning Complete");
    EXPECT_EQ(Text(1241), "Start");
    EXPECT_EQ(Text(1007), "");
    EXPECT_EQ(Bar(1810), 0);
    EXPECT_TRUE(control->m_bStandby);
    EXPECT_TRUE(control->m_bFilamentOn);
    EXPECT_NEAR(control->m_dPresentFilamentCurrent, 0.6, 1e-6);
    EXPECT_EQ(Line(CSystemControl::LINE_BEAM_ENABLE), 0);
    EXPECT_EQ(control->m_dPresentBeamVoltage, 0.0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(pane->findChild<QCheckBox*>(QStringLiteral("IDC_1302"))->isChecked());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    dialog.reset();
    EXPECT_TRUE(pane->findChild<QWidget*>(QStringLiteral("IDC_1302"))->isEnabled());
}

TEST_F(ConditioningTest, TheTimesShownAreTruncatedSecondsAndMinutesTakenUp)
{
    Open();
    Check(1820, false);
    Click(1241);
    ASSERT_EQ(State(), CONDITION_STATE_BEAM);
    TickAt(61);
    EXPECT_EQ(Text(1007), "58m 59s.");
    EXPECT_EQ(Text(1009), "59 mins.");
    TickAt(3599);
    EXPECT_EQ(Text(1007), "0m 1s.");
    EXPECT_EQ(Text(1009), "1 mins.");
    EXPECT_EQ(Bar(1810), 100);
    // Without a planned standby the beam ends switched off with the filament it held.
    EndStep();
    EXPECT_EQ(State(), CONDITION_STATE_COMPLETE);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(control->m_bBeamOn);
    EXPECT_FALSE(control->m_bFilamentOn);

    // A time typed with a fraction runs for its whole minutes only.
    Check(1821, false);
    Check(1820, true);
    SetText(1793, "45.5");
    Click(1241);
    ASSERT_EQ(State(), CONDITION_STATE_DEGAS);
    EXPECT_EQ(Text(1007), "45m 30s.");
    EXPECT_EQ(Text(1009), "45 mins.");
    TickAt(60);
    EXPECT_EQ(Text(1007), "44m 0s.");
    EXPECT_EQ(Text(1009), "44 mins.");
    TickAt(2699);
    EXPECT_EQ(State(), CONDITION_STATE_DEGAS);
    TickAt(2700);
    EXPECT_EQ(State(), CONDITION_STATE_COMPLETE);
    EXPECT_FALSE(control->m_bFilamentOn);
}

TEST_F(ConditioningTest, AStartAboveTheEndIsHeldAtTheEndFromTheFirstTick)
{
    Open();
    Check(1820, false);
    SetText(1778, "2000");
    SetText(1779, "1000");
    Click(1241);
    EXPECT_EQ(Text(1008), "2000"); // the status at the start
    for (int64_t seconds : {1, 60, 1800}) {
        TickAt(seconds);
        EXPECT_EQ(Text(1008), "1000") << seconds;
        EXPECT_EQ(control->m_dPresentBeamVoltage, 1000.0) << seconds;
    }
}

TEST_F(ConditioningTest, TheMultiplierStepWaitsForItsStartAndRampsToItsEnd)
{
    Open();
    Check(1820, false);
    Check(1821, false);
    Check(1304, true);
    EXPECT_FALSE(Enabled(1302)); // dynamic mode needs degas and beam with the filament on
    EXPECT_FALSE(Enabled(1303));
    EXPECT_FALSE(Enabled(1305));
    prompts.QueueAnswer(platform::IDYES);
    Click(1241);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              "NOTE:\nIt is usually not necessary to condition the electron multiplier after the initial bakeout.\n\n"
              "Continue conditioning ?");
    EXPECT_EQ(prompts.LastMessage().caption, "Kivra");
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    ASSERT_EQ(State(), CONDITION_STATE_MULTIPLIER);
    EXPECT_EQ(Text(1309), "Conditioning Multiplier");
    EXPECT_EQ(Text(1831), "Multiplier Voltage:");
    EXPECT_EQ(Text(1836), "");
    EXPECT_EQ(Line(CSystemControl::LINE_MULTIPLIER_ENABLE), 1);
    // The step's clock starts after the multiplier's 5000 ms settle.
    const int64_t enabled = TimeOf(Call(BoardOp::DIO_Write1, CSystemControl::LINE_MULTIPLIER_ENABLE, 1));
    EXPECT_GE(clock.NowMicroseconds() - enabled, 5000000);

    TickAt(150); // one eighth of 20 minutes: half of the rise
    EXPECT_EQ(Text(1008), "600");
    EXPECT_NEAR(simulator->Snapshot().outputVolts[CSystemControl::DAC_MULTIPLIER], 600 * 0.00125, 1e-4);
    const size_t before = simulator->Trace().Size();
    EndStep();
    EXPECT_EQ(State(), CONDITION_STATE_COMPLETE);
    EXPECT_EQ(Line(CSystemControl::LINE_MULTIPLIER_ENABLE), 0);
    const int64_t atEnd = TimeOf(Call(BoardOp::DACDirect, CSystemControl::DAC_MULTIPLIER,
                                      static_cast<uint32_t>(std::trunc(static_cast<double>(1200 * 0.00125f) * 13107.0))),
                                 before);
    const int64_t off = TimeOf(Call(BoardOp::DIO_Write1, CSystemControl::LINE_MULTIPLIER_ENABLE, 0), before);
    EXPECT_GE(off - atEnd, 2000000);
}

TEST_F(ConditioningTest, DynamicModeHoldsTheVoltageFoundAndShowsTheCounts)
{
    control->m_bConditionAllConditionMultiplier = true;
    control->m_bMultiplierConditioningDynamicMode = true;
    control->m_dFilamentDegasCurrent = 0.75;
    control->m_dFilamentDegasTimeMins = 5;
    control->m_dBeamConditioningTimeMins = 5;
    Open();
    EXPECT_TRUE(Enabled(1302));
    EXPECT_TRUE(Enabled(1823));
    EXPECT_EQ(Text(1823), "60");
    EXPECT_EQ(Text(1828), "1030");
    prompts.QueueAnswer(platform::IDYES);
    Click(1241);
    EXPECT_TRUE(prompts.LastMessage().text.contains(
        "CAUTION!\nMake sure that the CMA to target distance is approximately 4mm before starting the multiplier "
        "conditioning.\n\nContinue conditioning ?"));
    EXPECT_EQ(Text(1009), "30 mins.");
    EndStep();
    ASSERT_EQ(State(), CONDITION_STATE_BEAM);
    TickAt(299);
    EndStep();
    ASSERT_EQ(State(), CONDITION_STATE_MULTIPLIER);
    // Beam and filament stayed on for the search, which found a voltage below the end.
    EXPECT_TRUE(control->m_bBeamOn);
    EXPECT_TRUE(control->m_bFilamentOn);
    const double found = dialog->Procedure().DynamicVoltage();
    EXPECT_GT(found, 500.0);
    EXPECT_LT(found, 1200.0);
    EXPECT_EQ(Line(CSystemControl::LINE_ANALYZER_ENABLE), 1);
    TickAt(60);
    EXPECT_EQ(Text(1008), platform::QFormatC("%.0f", found));
    EXPECT_EQ(Text(1836), "Multiplier Counts");
    EXPECT_EQ(Text(1786), "Counts");
    EXPECT_GT(Text(1010).toDouble(), 0.0);
    EXPECT_NEAR(simulator->Snapshot().outputVolts[CSystemControl::DAC_MULTIPLIER], found * 0.00125, 1e-4);
    EndStep();
    EXPECT_EQ(State(), CONDITION_STATE_COMPLETE);
    for (unsigned line : {CSystemControl::LINE_MULTIPLIER_ENABLE, CSystemControl::LINE_BEAM_ENABLE,
                          CSystemControl::LINE_FILAMENT, CSystemControl::LINE_ANALYZER_ENABLE})
        EXPECT_EQ(Line(line), 0) << line;
}

TEST_F(ConditioningTest, AnUnreachableCountsSetPointStartsTheMultiplierAtTheEnd)
{
    control->m_bConditionAllConditionBeam = true;
    control->m_bConditionAllConditionMultiplier = true;
    control->m_bMultiplierConditioningDynamicMode = true;
    control->m_dFilamentDegasCurrent = 0.55; // next to no emission
    control->m_dFilamentDegasTimeMins = 5;
    control->m_dBeamConditioningTimeMins = 5;
    Open();
    prompts.QueueAnswer(platform::IDYES);
    Click(1241);
    EndStep();
    EndStep();
    ASSERT_EQ(State(), CONDITION_STATE_MULTIPLIER);
    EXPECT_EQ(dialog->Procedure().DynamicVoltage(), 1200.0);
    EXPECT_NEAR(simulator->Snapshot().outputVolts[CSystemControl::DAC_MULTIPLIER], 1200 * 0.00125, 1e-4);
}

// Where the procedure stands in each case: the choices set and the steps run to reach it.
struct StopCase {
    const char* name;
    bool multiplier;
    bool dynamic;
    bool extended;
    int stepsBefore; // steps ended before the one stopped
    int state;
    std::vector<unsigned> driven; // the lines the step drives, high while it runs
};

TEST_F(ConditioningTest, StopAtEachStepSwitchesOffWhatItDrivesAndNoLeavesItRunning)
{
    const unsigned F = CSystemControl::LINE_FILAMENT;
    const unsigned B = CSystemControl::LINE_BEAM_ENABLE;
    const unsigned M = CSystemControl::LINE_MULTIPLIER_ENABLE;
    const unsigned A = CSystemControl::LINE_ANALYZER_ENABLE;
    const StopCase cases[] = {
        {"degas", false, false, false, 0, CONDITION_STATE_DEGAS, {F}},
        {"beam", false, false, false, 1, CONDITION_STATE_BEAM, {F, B}},
        {"extended", false, false, true, 2, CONDITION_STATE_EXTENDED, {F, B}},
        {"multiplier", true, false, false, 2, CONDITION_STATE_MULTIPLIER, {M}},
        {"dynamic", true, true, false, 2, CONDITION_STATE_MULTIPLIER, {M, F, B, A}},
    };
    // Three ways of asking: the Stop button, the Close button and Esc.
    const std::function<void()> ways[] = {
        [&] { Click(1241); },
        [&] { dialog->findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click(); },
        [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog.get(), &press);
        },
    };
    for (const StopCase& c : cases) {
        for (size_t way = 0; way < std::size(ways); ++way) {
            SCOPED_TRACE(testing::Message() << c.name << " way " << way);
            control->m_bConditionAllConditionMultiplier = c.multiplier;
            control->m_bMultiplierConditioningDynamicMode = c.dynamic;
            control->m_bFilamentExtendedConditioning = c.extended;
            control->m_dFilamentDegasCurrent = 0.75;
            control->m_dFilamentDegasTimeMins = 5;
            control->m_dBeamConditioningTimeMins = 5;
            Open();
            prompts.QueueAnswer(platform::IDYES); // the multiplier note, when asked
            Click(1241);
            for (int i = 0; i < c.stepsBefore; ++i)
                EndStep();
            ASSERT_EQ(State(), c.state);
            TickAt(30);
            prompts.Clear();
            prompts.QueueAnswer(platform::IDNO);
            ways[way]();
            ASSERT_EQ(prompts.MessageCount(), 1u);
            EXPECT_EQ(prompts.LastMessage().text, "Do you wish to stop conditioning?");
            EXPECT_EQ(prompts.LastMessage().caption, "Condition All");
            EXPECT_EQ(prompts.LastMessage().type,
                      platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
            EXPECT_EQ(State(), c.state);
            EXPECT_TRUE(dialog->isVisible());
            for (unsigned line : c.driven)
                EXPECT_EQ(Line(line), 1) << line;

            prompts.QueueAnswer(platform::IDYES);
            ways[way]();
            EXPECT_EQ(State(), CONDITION_STATE_CANCELLED);
            for (unsigned line : c.driven)
                EXPECT_EQ(Line(line), 0) << line;
            EXPECT_FALSE(control->m_bBeamOn);
            EXPECT_FALSE(control->m_bFilamentOn);
            EXPECT_EQ(Text(1309), "Conditioning Cancelled");
            EXPECT_EQ(Text(1241), "Start");
            EXPECT_EQ(Text(1007), "");
            // A stop asked by closing closes the window; the Stop button leaves it open.
            EXPECT_EQ(dialog->isVisible(), way == 0);
            dialog.reset();
            control->FilamentOff();
            control->BeamOff();
            control->MultiplierOff();
            control->AnalyzerOff();
        }
    }
}

TEST_F(ConditioningTest, TheNoteAnsweredNoEndsStartAndFlagsLeftSetFollowThePlanRules)
{
    control->m_bConditionAllConditionMultiplier = true;
    Open();
    prompts.QueueAnswer(platform::IDNO);
    Click(1241);
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(State(), CONDITION_STATE_IDLE);
    EXPECT_FALSE(control->m_bFilamentOn);

    // Extended and standby are not offered beside the multiplier, nor the multiplier
    // beside them.
    EXPECT_FALSE(Enabled(1303));
    EXPECT_FALSE(Enabled(1305));
    Check(1304, false);
    EXPECT_TRUE(Enabled(1303));
    Check(1303, true);
    EXPECT_FALSE(Enabled(1304));
    Check(1303, false);
    Check(1305, true);
    EXPECT_FALSE(Enabled(1304));
    Check(1305, false);

    // Flags left set on disabled boxes: extended wins, and without a multiplier step no
    // note is asked.
    dialog->m_choices.multiplier = true;
    dialog->m_choices.extended = true;
    prompts.Clear();
    Click(1241);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_TRUE(dialog->Procedure().Plan().extended);
    EXPECT_FALSE(dialog->Procedure().Plan().multiplier);
    EXPECT_EQ(Text(1009), "240 mins.");
}

TEST_F(ConditioningTest, AnEmissionTripDuringTheBeamStepCancelsItAndTheBeamStaysOff)
{
    control->m_dFilamentDegasCurrent = 0.82; // passes the emission limit at 3 kV
    control->m_dFilamentOperatingCurrent = 0.82;
    control->m_dFilamentDegasTimeMins = 5;
    control->m_bFilamentExtendedConditioning = true;
    ShowPane();
    pane->Panel().PollTimer().stop(); // the test reads the emission itself, as the poll does
    Open();
    Click(1241);
    TickAt(150);
    pane->Panel().OnTimer(); // the beam is off: no emission, no trip
    EXPECT_TRUE(control->m_bFilamentOn);
    EndStep();
    ASSERT_EQ(State(), CONDITION_STATE_BEAM);
    TickAt(3000);
    clock.AdvanceMilliseconds(500);
    pane->Panel().OnTimer();
    EXPECT_EQ(control->m_nEmissionTrips.load(), 1u);
    EXPECT_FALSE(control->m_bBeamOn);
    ASSERT_EQ(prompts.MessageCount(), 1u); // the pane's report
    dialog->OnTimer();
    EXPECT_EQ(State(), CONDITION_STATE_CANCELLED);
    EXPECT_EQ(Text(1309), "Conditioning Cancelled");
    for (int64_t seconds : {3100, 3600, 4000}) {
        TickAt(seconds);
        EXPECT_FALSE(control->m_bBeamOn);
        EXPECT_EQ(Line(CSystemControl::LINE_BEAM_ENABLE), 0);
    }
    EXPECT_EQ(simulator->Snapshot().beamVoltage, 0.0);
    EXPECT_EQ(prompts.MessageCount(), 1u);
}

TEST_F(ConditioningTest, UpDownsStepWithinTheirLimitsAndDefaultsRefillTheFields)
{
    control->m_dGainCurveMaximumVoltage = 1400;
    Open();
    Check(1304, true);
    Check(1302, true);
    struct Case {
        unsigned edit, upDown;
        const char* before;
        bool up;
        const char* after;
        double ConditioningValues::*value;
    };
    using V = ConditioningValues;
    const Case cases[] = {
        {1778, 1781, "1000", true, "1010", &V::beamStartVoltage},
        {1778, 1781, "1995", true, "2000", &V::beamStartVoltage},
        {1779, 1782, "1000", false, "1000", &V::beamEndVoltage},
        {1780, 1783, "720", true, "720", &V::beamMinutes},
        {1793, 1794, "5", false, "5", &V::degasMinutes},
        {1798, 1799, "500", true, "500", &V::multiplierStartVoltage},
        {1802, 1803, "1395", true, "1400", &V::multiplierEndVoltage},
        {1806, 1807, "10", false, "10", &V::multiplierMinutes},
        {1823, 1824, "60", true, "61", &V::maxCountsPercent},
        {1828, 1829, "0", false, "0", &V::analyzerVoltage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        SetText(c.edit, c.before);
        auto* upDown = Find<platform::CUpDownControl>(c.upDown);
        c.up ? upDown->PressUp() : upDown->PressDown();
        EXPECT_EQ(Text(c.edit), c.after);
        EXPECT_EQ(dialog->m_values.*c.value, QString(c.after).toDouble());
    }
    Check(1304, false);
    Check(1303, true);
    SetText(1833, "300");
    Find<platform::CUpDownControl>(1834)->PressUp();
    EXPECT_EQ(Text(1833), "300");

    Check(1820, false);
    SetText(1793, "33");
    Click(1242);
    for (unsigned id : {1820u, 1821u})
        EXPECT_TRUE(Find<QCheckBox>(id)->isChecked()) << id;
    for (unsigned id : {1304u, 1303u})
        EXPECT_FALSE(Find<QCheckBox>(id)->isChecked()) << id;
    const std::pair<unsigned, const char*> texts[] = {
        {1785, "0.000"}, {1789, "0.700"}, {1793, "60"}, {1833, "120"}, {1778, "1000"}, {1779, "3000"},
        {1780, "60"},    {1798, "0"},     {1802, "1200"}, {1806, "20"}, {1823, "60"},  {1828, "1030"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(Text(id), text) << id;
    EXPECT_FALSE(Enabled(1833));
}

TEST_F(ConditioningTest, StartChecksEveryFieldButAnEmptyRangeOfAStepThatDoesNotRun)
{
    // A gain-curve maximum below 500 V leaves the multiplier's ending range empty: with the
    // multiplier not chosen its ending voltage (1200) is passed over without a word.
    control->m_dGainCurveMaximumVoltage = 400;
    Open();
    Click(1241);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(State(), CONDITION_STATE_DEGAS);
    Click(1241); // Stop, Yes
    ASSERT_EQ(State(), CONDITION_STATE_CANCELLED);

    // Any other field out of range stops Start with its message, chosen or not, and the
    // fields before it keep what was typed.
    struct Case {
        unsigned edit;
        const char* text;
        bool chooseMultiplier;
        const char* message;
    };
    const Case cases[] = {
        {1780, "721", false, "Condition Beam Time. Please enter a value between 5 and 720."},
        {1806, "1", false, "Condition Multiplier Time. Please enter a value between 10 and 720."},
        {1833, "301", false, "Filament Extended Conditioning Time. Please enter a value between 5 and 300."},
        {1823, "19", false, "Condition Multiplier Dynamic Mode Max Counts Percent. Please enter a value between 20 "
                            "and 100."},
        {1802, "1200", true, "Condition Multiplier End Voltage. Please enter a value between 500 and 400."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        const QString before = Text(c.edit);
        SetText(1793, "33");
        SetText(c.edit, c.text);
        Check(1304, c.chooseMultiplier);
        prompts.Clear();
        Click(1241);
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text,
                  QStringLiteral("You have entered a value outside the range for ") + c.message);
        EXPECT_EQ(State(), CONDITION_STATE_CANCELLED);
        EXPECT_EQ(dialog->m_values.degasMinutes, 33.0); // the first field, checked and kept
        SetText(c.edit, before);
    }
    EXPECT_FALSE(control->m_bFilamentOn);
}

} // namespace
