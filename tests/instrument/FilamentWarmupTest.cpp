// The filament warm-up: its curve at a table of elapsed times, the window on the simulated
// instrument with the manual clock (texts, progress, currents written, completion), its
// stop question from Cancel, Esc and the close box, a trip that ends it, the controller's
// refusal, and the gun panel's Warm-up button running it to its end.
#include "ControllerTest.h"

#include "instrument/DlgFilamentWarmup.h"
#include "instrument/FilamentWarmupCurve.h"
#include "instrument/GunControlPanel.h"
#include "instrument/PaneDlgElectronGunControl.h"
#include "platform/StringTable.h"
#include "platform/board/SimulatedBoard.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

using platform::board::BoardCall;
using platform::board::BoardOp;

namespace {

// Amperes as the filament output's count (5/3 V per ampere, 13107 counts per volt).
uint32_t FilamentCount(double amps)
{
    // Converts amps to volts at 5/3 V per ampere, rounds that to float, then multiplies by 13107
    // and truncates. The float step changes the result: 2.0 A gives 3.33333325 V and 43689 counts,
    // where an all-double product would give 43690.
    return static_cast<uint32_t>(std::trunc(static_cast<double>(static_cast<float>(amps * 1.6666666666666667)) * 13107.0));
}

// The table fits a straight rise from the start to the intermediate current over the first 15 s,
// then intermediate plus (final − intermediate)·sqrt((t−15)/(T−15)) with T = 300 s. For example,
// at 150 s that is 1 + sqrt(135/285) = 1.6882. Minutes left is (300 − t)/60. Progress is the
// elapsed share of 300 s rounded up, so 1 s gives 1 and 299 s gives 100. From 300 s on, the tick
// is complete, with the final current and progress 0.
TEST(FilamentWarmupCurve, FollowsTheCurveAtATableOfTimes)
{
    const FilamentWarmupCurve curve{0.0, 1.0, 2.0, 5};
    struct Case {
        int64_t seconds;
        double current;
        double minutesLeft;
        int progress;
        bool complete;
    };
    const Case cases[] = {
        {0, 0.0, 5.0, 0, false},          {1, 0.0667, 4.983, 1, false},   {15, 1.0, 4.75, 5, false},
        {16, 1.0592, 4.733, 6, false},    {150, 1.6882, 2.5, 50, false},  {299, 1.9982, 0.0167, 100, false},
        {300, 2.0, 0.0, 0, true},         {400, 2.0, 0.0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const FilamentWarmupCurve::Tick tick = curve.At(c.seconds);
        EXPECT_NEAR(tick.current, c.current, 5e-5);
        EXPECT_NEAR(tick.minutesLeft, c.minutesLeft, 5e-4);
        EXPECT_EQ(tick.progress, c.progress);
        EXPECT_EQ(tick.complete, c.complete);
    }
    // Intermediate equal to final: after the first 15 s it stays there.
    const FilamentWarmupCurve flat{0.0, 1.5, 1.5, 5};
    for (int64_t seconds : {15, 16, 100, 299})
        EXPECT_DOUBLE_EQ(flat.At(seconds).current, 1.5) << seconds;
    // At 5 s the straight first part gives 1.5 · 5/15 = 0.5.
    EXPECT_NEAR(flat.At(5).current, 0.5, 1e-12);
}

// Runs each warm-up against a fresh simulated board with seed 3. The board is installed as the
// backend before the controller is built, so the controller's board calls reach it. The trace is
// cleared after construction, so tests see only the calls made by the warm-up.
class WarmupTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        platform::board::SimulatorConfig config;
        config.seed = 3;
        simulator = std::make_shared<platform::board::SimulatedBoard>(config);
        platform::board::SetBackend(simulator);
        control = std::make_unique<CSystemControl>();
        simulator->Trace().Clear();
    }
    void TearDown() override
    {
        // Released in reverse order of creation: the dialog, then the controller, then the base
        // fixture.
        dialog.reset();
        control.reset();
        ControllerTest::TearDown();
    }
    // The window of standby 1.0 A and operating 2.0 A over 5 minutes, opened.
    void Open(double intermediate = 1.0)
    {
        // Operating current 2.0, standby current from the argument, start current 0.0, and 5
        // minutes. OnInitDialog is called by hand after show, and it switches the filament on and
        // starts the timer.
        dialog = std::make_unique<CDlgFilamentWarmup>(*control, 2.0, intermediate, 0.0, 5);
        dialog->show();
        dialog->OnInitDialog();
    }
    void TickAt(int64_t seconds)
    {
        // Advances the manual clock by just enough to reach an absolute `seconds` after `started`,
        // then runs one tick by hand. For example, from 15 s, TickAt(16) advances 1,000,000 µs.
        // `started` must be set before Open.
        clock.AdvanceMicroseconds(seconds * 1000000 - (clock.NowMicroseconds() - started));
        dialog->OnTimer();
    }
    QString Text(unsigned id) const
    {
        return dialog->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id))->text();
    }
    int Progress() const { return dialog->findChild<QProgressBar*>(QStringLiteral("IDC_1765"))->value(); }
    // Keeps, in order, only the direct DAC writes to the filament output.
    std::vector<uint32_t> FilamentWrites() const
    {
        std::vector<uint32_t> counts;
        for (const BoardCall& c : simulator->Trace().Calls())
            if (c.op == BoardOp::DACDirect && c.target == CSystemControl::DAC_FILAMENT)
                counts.push_back(c.value);
        return counts;
    }

    testsupport::ScopedPrompts prompts;
    std::shared_ptr<platform::board::SimulatedBoard> simulator;
    std::unique_ptr<CSystemControl> control;
    std::unique_ptr<CDlgFilamentWarmup> dialog;
    int64_t started = 0;
};

TEST_F(WarmupTest, RaisesTheFilamentAlongTheCurveAndClosesAtTheEnd)
{
    started = clock.NowMicroseconds();
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Warm-up Filament");
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("IDC_1609"))->text(),
              "Warmup filament to operating current of 2.000 A");
    EXPECT_EQ(Text(1008), "0.000");
    EXPECT_TRUE(control->m_bFilamentOn);
    EXPECT_TRUE(dialog->Timer().isActive());
    EXPECT_EQ(dialog->Timer().interval(), 1000);
    const BoardCall lineUp = Call(BoardOp::DIO_Write1, CSystemControl::LINE_FILAMENT, 1);
    // The line check searches the whole opening trace rather than one position, so other calls
    // made while opening don't affect it.
    const std::vector<BoardCall> opening = simulator->Trace().Calls();
    EXPECT_NE(std::find(opening.begin(), opening.end(), lineUp), opening.end());

    struct Step {
        int64_t seconds;
        const char* current;
        const char* minutes;
        int progress;
    };
    // The fields round the curve: current to three decimals, minutes to one. So 4.983 shows as
    // "5.0" and 4.75 as "4.8".
    const Step steps[] = {{1, "0.067", "5.0", 1}, {15, "1.000", "4.8", 5}, {16, "1.059", "4.7", 6}, {150, "1.688", "2.5", 50}};
    std::vector<uint32_t> expected;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        TickAt(s.seconds);
        EXPECT_EQ(Text(1008), s.current);
        EXPECT_EQ(Text(1007), s.minutes);
        EXPECT_EQ(Progress(), s.progress);
        EXPECT_EQ(QString::number(control->m_dPresentFilamentCurrent, 'f', 3), s.current);
        // Each tick writes the controller's present current, so its count is what the trace must
        // hold.
        expected.push_back(FilamentCount(control->m_dPresentFilamentCurrent));
    }
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.0); // the set-point is the caller's
    // At 300 s the tick is complete. The window hides on its own, marked neither cancelled nor
    // running, with the minutes field at "0", the current at the operating value and progress
    // reset.
    TickAt(300);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->m_bCancelled);
    EXPECT_FALSE(dialog->m_bRunning);
    EXPECT_EQ(Text(1007), "0");
    EXPECT_EQ(Text(1008), "2.000");
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(control->m_dPresentFilamentCurrent, 2.0);
    expected.push_back(FilamentCount(2.0));
    // Output 0: 0 A at the switching on and at the start, then one write per tick.
    std::vector<uint32_t> writes = FilamentWrites();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0], 0u);
    // Drops the earlier writes (the 0 A from switching on and starting) and keeps only the last
    // expected.size() writes, one per tick.
    writes.erase(writes.begin(), writes.end() - static_cast<long>(expected.size()));
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(WarmupTest, WithTheStandbyCurrentEqualToTheOperatingCurrentItStaysThere)
{
    started = clock.NowMicroseconds();
    Open(2.0);
    for (int64_t seconds : {15, 60, 200, 299}) {
        TickAt(seconds);
        EXPECT_EQ(Text(1008), "2.000") << seconds;
    }
}

// The three ways share one question with No as the default button, so each answer of No must leave
// the window open and running.
TEST_F(WarmupTest, CancelEscAndTheCloseBoxAskAndYesStopsWithTheFilamentOff)
{
    started = clock.NowMicroseconds();
    Open();
    TickAt(30);
    // Each of the three ways asks the same question; No goes on.
    const auto cancelButton = [&] { dialog->findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click(); };
    const auto escape = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &press);
    };
    const auto closeBox = [&] { dialog->close(); };
    for (const auto& way : {std::function<void()>(cancelButton), std::function<void()>(escape),
                            std::function<void()>(closeBox)}) {
        prompts.Clear();
        prompts.QueueAnswer(platform::IDNO);
        way();
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, "Do you wish to stop warming up the filament before completion?");
        EXPECT_EQ(prompts.LastMessage().caption, "Warmup Filament");
        EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->m_bRunning);
    }
    TickAt(60);
    EXPECT_TRUE(dialog->m_bRunning);
    // Yes stops everything: the filament and its line go off, the present current drops to 0, the
    // fields are cleared and progress is reset.
    prompts.QueueAnswer(platform::IDYES);
    escape();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->m_bCancelled);
    EXPECT_FALSE(control->m_bFilamentOn);
    EXPECT_EQ(control->m_dPresentFilamentCurrent, 0.0);
    EXPECT_EQ(Text(1008), "0.000");
    EXPECT_EQ(Text(1007), "");
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(simulator->Snapshot().lines[CSystemControl::LINE_FILAMENT], 0);
    // Stopped, a further close asks nothing.
    prompts.Clear();
    // Once the warm-up has stopped, closing does not ask the question again.
    dialog->reject();
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// A filament switched off outside the window is seen on the next tick. The warm-up then ends as
// cancelled without any question.
TEST_F(WarmupTest, AFilamentSwitchedOffMeanwhileEndsTheWarmUpAsStopped)
{
    started = clock.NowMicroseconds();
    Open();
    TickAt(20);
    control->FilamentOff(); // as an emission trip does
    control->BeamOff();
    TickAt(21);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->m_bCancelled);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_FALSE(control->m_bFilamentOn);
}

TEST_F(WarmupTest, TheControllerRefusesAnOperatingCurrentBelowTheStandbyCurrent)
{
    // `s_runs` is static so the capture-less lambda can count its calls. The lambda replaces the
    // real warm-up run.
    static int s_runs = 0;
    CSystemControl::SetFilamentWarmup([](CSystemControl&, double, double, double, int) { return ++s_runs > 0; });
    control->m_dFilamentStandbyCurrent = 0.75;
    control->m_dFilamentOperatingCurrent = 0.6;
    // Operating current 0.6 below standby 0.75 is refused before the hook runs, with string
    // resource 5 as the message.
    EXPECT_FALSE(control->WarmUpFilament());
    EXPECT_EQ(s_runs, 0);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(5));
    EXPECT_EQ(prompts.LastMessage().caption, "Kivra");
    EXPECT_FALSE(control->m_bFilamentOn);
    // Equal currents are no refusal.
    control->m_dFilamentOperatingCurrent = 0.75;
    EXPECT_TRUE(control->WarmUpFilament());
    EXPECT_EQ(s_runs, 1);
    CSystemControl::SetFilamentWarmup(nullptr);
}

TEST_F(WarmupTest, ThePanelsWarmUpButtonRunsItAndShowsTheOperatingCurrentAfterIt)
{
    control->m_dFilamentOperatingCurrent = 0.78;
    control->m_dFilamentStandbyCurrent = 0.7;
    CPaneDlgElectronGunControl pane(*control);
    pane.show();
    // The button opens the window modally, so this test can act only from inside its event loop.
    // The 301 s jump is queued with singleShot(0) so it fires there, and the next one-second tick
    // completes the run.
    pane.Panel().m_bWarmUpOffer = false;
    // Inside the window's own loop the time runs out; its next tick completes it. A
    // window still open after ten seconds is closed, failing the test.
    QTimer::singleShot(0, [&] { clock.AdvanceMilliseconds(301000); });
    // A real-time guard: if the modal window is still up after 10 s, it is marked cancelled and
    // closed, so the click returns. A watchdog still active afterwards shows the warm-up ended by
    // itself.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* open = qobject_cast<CDlgFilamentWarmup*>(QApplication::activeModalWidget())) {
            open->m_bCancelled = true;
            open->done(0);
        }
    });
    watchdog.start(10000);
    pane.findChild<QPushButton*>(QStringLiteral("IDC_1761"))->click();
    EXPECT_TRUE(watchdog.isActive());
    EXPECT_TRUE(control->m_bFilamentOn);
    // Compared with 0.78f because the value passes through the panel's float current field.
    EXPECT_EQ(control->m_dPresentFilamentCurrent, 0.78f); // as the current field applied it
    EXPECT_EQ(pane.findChild<QLineEdit*>(QStringLiteral("IDC_1718"))->text(), "0.780");
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.78f);
    EXPECT_TRUE(pane.findChild<QPushButton*>(QStringLiteral("IDC_1736"))->isChecked());
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

} // namespace
