// The electron-gun control panel driven as a user does, by its controls' names: the pane's
// beam, filament, blank, standby and set-point controls with the enabling table, its fields
// applied at every change, the warm-up offer and refusal, the emission poll with its
// over-limit report on the simulated instrument, the main frame's lock and standby; and
// the window form with its read-only fields, refresh and closing.
#include "ControllerTest.h"

#include "instrument/DlgElectronGunControl.h"
#include "instrument/GunControlPanel.h"
#include "instrument/PaneDlgElectronGunControl.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/UpDownControl.h"
#include "platform/board/SimulatedBoard.h"
#include "support/KeyInput.h"
#include "support/PumpEvents.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

using platform::board::BoardCall;
using platform::board::BoardOp;

namespace {

// Counts of the beam output at a voltage as the final (1/808) write forms them.
uint32_t BeamCount(double volts)
{
    return static_cast<uint32_t>(std::trunc(static_cast<double>(static_cast<float>(volts * 0.0012376237623762376)) * 13107.0));
}

std::vector<uint32_t> BeamWrites(const std::vector<BoardCall>& calls)
{
    std::vector<uint32_t> counts;
    for (const BoardCall& c : calls)
        if (c.op == BoardOp::DACDirect && c.target == CSystemControl::DAC_BEAM)
            counts.push_back(c.value);
    return counts;
}

// A panel form shown on its own, found by its controls' names.
class PanelTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        CDlgElectronGunControl::s_bWarmUpOffer = true;
        control = Built();
    }
    void TearDown() override
    {
        pane.reset();
        control.reset();
        ControllerTest::TearDown();
    }
    // The pane shown, its set-up done; the warm-up offer already used unless kept.
    void ShowPane(bool keepWarmUpOffer = false)
    {
        pane = std::make_unique<CPaneDlgElectronGunControl>(*control);
        pane->show();
        pane->Panel().m_bWarmUpOffer = keepWarmUpOffer;
        prompts.Clear();
        board->Trace().Clear();
    }
    template <class T = QWidget>
    T* Find(unsigned id, QWidget* in = nullptr) const
    {
        T* widget = (in ? in : pane.get())->findChild<T*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    QPushButton* Button(unsigned id) const { return Find<QPushButton>(id); }
    QLineEdit* Field(unsigned id) const { return Find<QLineEdit>(id); }
    QString Text(unsigned id) const { return Field(id)->text(); }
    bool Enabled(unsigned id) const { return Find(id)->isEnabled(); }
    void Click(unsigned id) { Find<QAbstractButton>(id)->click(); }
    void Type(unsigned id, const QString& text) { testsupport::Type(Field(id), text); }
    // The whole text at once, as a paste gives it.
    void Paste(unsigned id, const QString& text) { Field(id)->setText(text); }
    void Arrow(unsigned id, bool up)
    {
        auto* upDown = Find<platform::CUpDownControl>(id);
        (up ? upDown->UpButton() : upDown->DownButton())->click();
    }
    // Filament on and at amps, beam on at its set-point.
    void GunOn(double amps = 0.5)
    {
        Click(1736);
        Type(1718, platform::QFormatC("%.3f", amps));
        Click(1735);
    }

    testsupport::ScopedPrompts prompts;
    std::unique_ptr<CSystemControl> control;
    std::unique_ptr<CPaneDlgElectronGunControl> pane;
};

TEST_F(PanelTest, SetUpShowsTheSetpointsAndTheTableOfAGunThatIsOff)
{
    control->m_dFilamentStandbyCurrent = 0.7;
    ShowPane();
    EXPECT_EQ(Text(1714), "2000");
    EXPECT_EQ(Text(1718), "0.000");
    EXPECT_EQ(Text(1740), "0.700");
    EXPECT_EQ(Text(1749), "30.0");
    EXPECT_EQ(Text(1721), "");
    EXPECT_FALSE(Field(1714)->isReadOnly());
    EXPECT_TRUE(Field(1721)->isReadOnly());
    EXPECT_TRUE(pane->Panel().PollTimer().isActive());
    EXPECT_EQ(pane->Panel().PollTimer().interval(), 250);
    // Off pressed, On released; no blanking, standby, current or emission controls.
    EXPECT_TRUE(Button(1756)->isChecked());
    EXPECT_FALSE(Button(1735)->isChecked());
    EXPECT_TRUE(Button(1738)->isChecked());
    EXPECT_FALSE(Button(1736)->isChecked());
    for (unsigned id : {1735u, 1737u, 1756u, 1714u, 1722u, 1736u, 1761u, 1738u, 1740u, 1739u, 1728u, 1749u, 1750u})
        EXPECT_TRUE(Enabled(id)) << id;
    for (unsigned id : {1301u, 1718u, 1724u, 1727u, 1762u, 1302u, 1721u, 1751u, 1741u})
        EXPECT_FALSE(Enabled(id)) << id;
    // Without "estimate_target_current" the target-current controls stay hidden.
    for (unsigned id : {1759u, 1723u, 1760u})
        EXPECT_TRUE(Find(id)->isHidden()) << id;
    EXPECT_EQ(Find<QLabel>(1759)->text(), "Estimated\nTarget Current");
}

TEST_F(PanelTest, BeamOnOffAnd2kV)
{
    ShowPane();
    // On ramps to the set-point of 2000 V, which is also "2 kV".
    Click(1735);
    EXPECT_TRUE(control->m_bBeamOn);
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
    EXPECT_TRUE(Button(1735)->isChecked());
    EXPECT_FALSE(Button(1756)->isChecked());
    EXPECT_TRUE(Button(1737)->isChecked());
    EXPECT_TRUE(Enabled(1741)); // Wehnelt Setpoint at exactly 2000 V
    Click(1756);
    EXPECT_FALSE(control->m_bBeamOn);
    EXPECT_TRUE(Button(1756)->isChecked());
    EXPECT_FALSE(Button(1735)->isChecked());
    EXPECT_FALSE(Button(1737)->isChecked());

    // 2 kV with the beam off and the set-point elsewhere switches it on and ramps to 2000 V.
    Type(1714, QStringLiteral("2500"));
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 2500.0);
    board->Trace().Clear();
    Click(1737);
    EXPECT_TRUE(control->m_bBeamOn);
    EXPECT_EQ(Text(1714), "2000");
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 2000.0);
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
    const std::vector<uint32_t> writes = BeamWrites(board->Trace().Calls());
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back(), BeamCount(2000));
    EXPECT_GE(writes.size(), 20u); // the ramp's 100 V steps
    EXPECT_TRUE(Button(1737)->isChecked());
    // One volt above, it shows released, and the Wehnelt Setpoint is off.
    Arrow(1722, true);
    EXPECT_EQ(Text(1714), "2010");
    EXPECT_FALSE(Button(1737)->isChecked());
    Type(1714, QStringLiteral("2500"));
    EXPECT_FALSE(Button(1737)->isChecked());
    EXPECT_FALSE(Enabled(1741));
    Click(1741);
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(PanelTest, TwoKilovoltsShowsPressedOnlyWhileTheLastAppliedVoltageIs2000)
{
    ShowPane();
    Click(1735); // on at the set-point, 2000 V
    ASSERT_TRUE(Button(1737)->isChecked());
    // Each change of the voltage field, typed key by key or pasted whole, moves the button.
    struct Case {
        bool typed;
        const char* text;
        bool pressed;
    };
    const Case cases[] = {
        {true, "2500", false}, {true, "2000", true},   {false, "1999", false}, {false, "2000", true},
        {true, "", true}, // emptied: nothing applied, still 2000 V
        {false, "1999", false}, {false, "20000", false}, // refused: stays at 1999 V
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.typed ? Type(1714, QString::fromLatin1(c.text)) : Paste(1714, QString::fromLatin1(c.text));
        EXPECT_EQ(Button(1737)->isChecked(), c.pressed);
        EXPECT_EQ(Enabled(1741), c.pressed); // the Wehnelt "Setpoint" at exactly 2000 V
    }
    // Released, the first click takes the beam to 2000 V.
    prompts.Clear();
    Type(1714, QStringLiteral("2500"));
    Click(1737);
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
    EXPECT_EQ(Text(1714), "2000");
    EXPECT_TRUE(Button(1737)->isChecked());
}

TEST_F(PanelTest, TypingIntoTheVoltageFieldAppliesEveryChange)
{
    ShowPane();
    Click(1735);
    Type(1714, QString());
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0); // emptied: nothing applied
    board->Trace().Clear();
    for (QChar c : QStringLiteral("2500")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Field(1714), &press);
    }
    std::vector<uint32_t> finals;
    for (uint32_t count : BeamWrites(board->Trace().Calls())) {
        for (double volts : {2.0, 25.0, 250.0, 2500.0})
            if (count == BeamCount(volts))
                finals.push_back(count);
    }
    EXPECT_EQ(finals, (std::vector<uint32_t>{BeamCount(2), BeamCount(25), BeamCount(250), BeamCount(2500)}));
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2500.0);
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 2500.0);
    EXPECT_EQ(prompts.MessageCount(), 0u);

    // Out of range: the range message, nothing applied, the last valid value kept.
    board->Trace().Clear();
    Type(1714, QStringLiteral("3500"));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              "You have entered a value outside the range for Beam Voltage. Please enter a value between 0 and 3000.");
    EXPECT_EQ(pane->Panel().m_fBeamVoltage, 350.0f);
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 350.0);
    EXPECT_EQ(BeamWrites(board->Trace().Calls()).back(), BeamCount(350));
}

TEST_F(PanelTest, FieldsAndArrowsApplyWithinTheirRanges)
{
    ShowPane();
    Click(1736);
    ASSERT_TRUE(control->m_bFilamentOn);
    Type(1718, QStringLiteral("0.5"));
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.5f);
    EXPECT_EQ(control->m_dPresentFilamentCurrent, 0.5f);
    Arrow(1724, true);
    EXPECT_EQ(Text(1718), "0.510");
    Arrow(1727, false);
    EXPECT_EQ(Text(1718), "0.509");
    // The limit holds the arrows, the field's check the typing.
    Type(1718, QStringLiteral("0.795"));
    Arrow(1724, true);
    EXPECT_EQ(Text(1718), "0.800");
    prompts.Clear();
    Paste(1718, QStringLiteral("0.9"));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, "You have entered a value outside the range for Filament Current. Please "
                                          "enter a value between 0 and 0.8.");
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.8f);
    EXPECT_EQ(pane->Panel().m_fFilamentCurrent, 0.8f);

    // Standby arrows stop at 0.5 A and put the gun user's section without writing the file.
    Paste(1740, QStringLiteral("0.505"));
    Arrow(1739, false);
    EXPECT_EQ(Text(1740), "0.500");
    EXPECT_EQ(control->m_dFilamentStandbyCurrent, 0.5f);
    EXPECT_EQ(tree.GetSetting(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_USER, QStringLiteral("user_filament_standby_current"), 0.0), 0.5f);
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));

    // Wehnelt 0..100 in 0.1 % steps.
    Type(1749, QStringLiteral("99.95"));
    Arrow(1750, true);
    EXPECT_EQ(Text(1749), "100.0");
    EXPECT_EQ(control->m_dWehneltSetpoint, 100.0);
}

// A text that does not start with a number is one on its way to a number (a field emptied
// to type anew, a letter typed first): it applies nothing and shows no message, in every
// field that applies its changes; a leading number is read as the fields read it.
TEST_F(PanelTest, FieldsThatDoNotStartWithANumberApplyNothing)
{
    ShowPane();
    GunOn(0.5);
    Paste(1740, QStringLiteral("0.600"));
    Paste(1749, QStringLiteral("40.0"));
    ASSERT_TRUE(control->m_bBeamOn);
    ASSERT_TRUE(control->m_bFilamentOn);
    const CGunControlPanel& panel = pane->Panel();
    struct Field {
        unsigned id;
        const float* member;
        const double* setpoint;
    };
    const Field fields[] = {
        {1714, &panel.m_fBeamVoltage, &control->m_dBeamVoltageSetpoint},
        {1718, &panel.m_fFilamentCurrent, &control->m_dFilamentCurrentSetpoint},
        {1740, &panel.m_fStandbyCurrent, &control->m_dFilamentStandbyCurrent},
        {1749, &panel.m_fWehneltPercent, &control->m_dWehneltSetpoint},
    };
    for (const Field& f : fields) {
        const QString shown = Text(f.id);
        const float value = *f.member;
        ASSERT_EQ(static_cast<float>(*f.setpoint), value) << f.id;
        for (const char* text : {"", "q2000", "   ", "-", ".", "e5", "V"}) {
            SCOPED_TRACE(testing::Message() << f.id << " \"" << text << "\"");
            prompts.Clear();
            board->Trace().Clear();
            Paste(f.id, QString::fromLatin1(text));
            EXPECT_EQ(Text(f.id), QString::fromLatin1(text));
            EXPECT_EQ(*f.member, value);
            EXPECT_EQ(static_cast<float>(*f.setpoint), value);
            EXPECT_TRUE(board->Trace().Calls().empty());
            EXPECT_EQ(prompts.MessageCount(), 0u);
        }
        Paste(f.id, shown);
    }
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
    EXPECT_TRUE(Button(1737)->isChecked());

    // A number followed by other text reads as its number; one out of range is refused
    // with the range message.
    Paste(1714, QStringLiteral("2500q"));
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2500.0);
    prompts.Clear();
    Paste(1714, QStringLiteral("-5"));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              "You have entered a value outside the range for Beam Voltage. Please enter a value between 0 and 3000.");
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2500.0);
    prompts.Clear();
    Paste(1740, QStringLiteral("0.2"));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, "You have entered a value outside the range for Filament Standby Current. "
                                          "Please enter a value between 0.5 and 0.8.");
    EXPECT_EQ(panel.m_fStandbyCurrent, 0.6f);
}

// A field left with a text that is not a number (a letter typed, the field emptied) while
// the gun runs on its last applied value: an arrow steps from that value, not from the 0
// the text reads as, and the field shows a number again.
TEST_F(PanelTest, AnArrowStepsAFieldThatIsNotANumberFromItsLastAppliedValue)
{
    ShowPane();
    GunOn(0.78);
    ASSERT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
    struct Case {
        unsigned field;
        const char* applied; // typed first, so applied
        const char* typed;
        unsigned upDown;
        bool up;
        const char* shown;
        const double* setpoint;
        const double* present; // what the board was given (the standby current has no output)
        float value;
    };
    const Case cases[] = {
        {1718, "0.780", "abc", 1727, true, "0.781", &control->m_dFilamentCurrentSetpoint,
         &control->m_dPresentFilamentCurrent, 0.781f},
        {1718, "0.780", "", 1724, false, "0.770", &control->m_dFilamentCurrentSetpoint,
         &control->m_dPresentFilamentCurrent, 0.77f},
        {1740, "0.600", " ", 1728, true, "0.601", &control->m_dFilamentStandbyCurrent,
         &control->m_dFilamentStandbyCurrent, 0.601f},
        {1749, "40.0", "x", 1750, false, "39.9", &control->m_dWehneltSetpoint, &control->m_dPresentWehnelt, 39.9f},
        {1714, "2000", "q", 1722, false, "1990", &control->m_dBeamVoltageSetpoint, &control->m_dPresentBeamVoltage,
         1990.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " \"" << c.typed << "\"");
        Type(c.field, QString::fromLatin1(c.applied));
        Type(c.field, QString::fromLatin1(c.typed));
        ASSERT_EQ(Text(c.field).toStdString(), c.typed);
        ASSERT_EQ(*c.setpoint, static_cast<float>(std::atof(c.applied)));
        prompts.Clear();
        board->Trace().Clear();
        Arrow(c.upDown, c.up);
        EXPECT_EQ(Text(c.field).toStdString(), c.shown);
        EXPECT_EQ(*c.setpoint, c.value);
        EXPECT_EQ(*c.present, c.value);
        EXPECT_EQ(prompts.MessageCount(), 0u);
    }
    // The beam went down by one step, not up from 0 V.
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 1990.0);
    EXPECT_EQ(BeamWrites(board->Trace().Calls()), (std::vector<uint32_t>{BeamCount(1990)}));
    EXPECT_TRUE(control->m_bBeamOn);
    EXPECT_TRUE(control->m_bFilamentOn);
}

// Enter in a field, or the focus moving on, with a text that is not a number: the field
// shows the last applied value again, and nothing goes to the gun (applying the voltage
// again would also set the Wehnelt for it anew). A number is left as typed.
TEST_F(PanelTest, EnterOrLeavingAFieldThatIsNotANumberShowsItsLastAppliedValue)
{
    ShowPane();
    pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    GunOn(0.78);
    Type(1740, QStringLiteral("0.600"));
    Type(1749, QStringLiteral("42.5")); // not the 2 kV set-point of 30
    ASSERT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
    struct Case {
        unsigned field;
        const char* typed;
        Qt::Key key;
        const char* shown;
    };
    const Case cases[] = {
        {1714, "", Qt::Key_Tab, "2000"},     {1714, "q", Qt::Key_Return, "2000"}, {1718, "", Qt::Key_Return, "0.780"},
        {1718, "abc", Qt::Key_Tab, "0.780"}, {1740, "", Qt::Key_Tab, "0.600"},    {1740, "-", Qt::Key_Enter, "0.600"},
        {1749, "", Qt::Key_Return, "42.5"},  {1749, ".", Qt::Key_Tab, "42.5"},
        {1714, "2500q", Qt::Key_Tab, "2500q"},
    };
    // Every value the gun was given.
    const auto applied = [&] {
        return std::vector<double>{control->m_dBeamVoltageSetpoint,     CSystemControl::s_lastBeamVoltage.load(),
                                   control->m_dFilamentCurrentSetpoint, control->m_dPresentFilamentCurrent,
                                   control->m_dFilamentStandbyCurrent,  control->m_dWehneltSetpoint,
                                   control->m_dPresentWehnelt};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " \"" << c.typed << "\" "
                                        << (c.key == Qt::Key_Tab ? "Tab" : "Enter"));
        Type(c.field, QString::fromLatin1(c.typed));
        ASSERT_TRUE(Field(c.field)->hasFocus());
        const std::vector<double> before = applied();
        prompts.Clear();
        board->Trace().Clear();
        QTest::keyClick(Field(c.field), c.key);
        EXPECT_EQ(Field(c.field)->hasFocus(), c.key != Qt::Key_Tab);
        EXPECT_EQ(Text(c.field).toStdString(), c.shown);
        EXPECT_EQ(applied(), before);
        EXPECT_TRUE(board->Trace().Calls().empty());
        EXPECT_EQ(prompts.MessageCount(), 0u);
    }
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2500.0);
    EXPECT_TRUE(Button(1735)->isChecked());
}

TEST_F(PanelTest, FilamentOffStoresZeroAndBlankAndStandbyFollowTheTable)
{
    control->m_dFilamentStandbyCurrent = 0.6;
    ShowPane();
    GunOn(0.5);
    // Standby stays disabled while the current field holds less than the standby field.
    EXPECT_FALSE(Enabled(1302));
    Type(1718, QStringLiteral("0.6"));
    EXPECT_TRUE(Enabled(1302));
    EXPECT_TRUE(Enabled(1301));

    Click(1301);
    EXPECT_TRUE(control->m_bBeamBlanked);
    EXPECT_TRUE(Find<QCheckBox>(1301)->isChecked());
    for (unsigned id : {1735u, 1756u, 1737u, 1714u, 1736u, 1738u, 1761u, 1718u, 1762u})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Button(1735)->isChecked());
    Click(1301);
    EXPECT_FALSE(control->m_bBeamBlanked);
    EXPECT_TRUE(Enabled(1735));

    Click(1302);
    EXPECT_TRUE(control->m_bStandby);
    EXPECT_TRUE(Enabled(1302));
    for (unsigned id : {1755u, 1746u, 1747u, 1735u, 1740u, 1749u, 1721u, 1301u, 1741u})
        EXPECT_FALSE(Enabled(id)) << id;
    Click(1302);
    EXPECT_FALSE(control->m_bStandby);

    // Filament Off writes "0.000", whose handler stores 0 A.
    Click(1738);
    EXPECT_FALSE(control->m_bFilamentOn);
    EXPECT_EQ(Text(1718), "0.000");
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.0);
    EXPECT_TRUE(Button(1738)->isChecked());
    EXPECT_FALSE(Enabled(1302));
    EXPECT_FALSE(Enabled(1301));
}

TEST_F(PanelTest, SetpointQuestions)
{
    control->m_dFilamentOperatingCurrent = 0.7;
    ShowPane();
    GunOn(0.75);
    prompts.Clear();
    prompts.QueueAnswer(platform::IDNO);
    Click(1762);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              "Current filament operating current is 0.700.\nChange filament operating current to 0.750?");
    EXPECT_EQ(prompts.LastMessage().caption, "Kivra");
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    EXPECT_EQ(control->m_dFilamentOperatingCurrent, 0.7);
    prompts.QueueAnswer(platform::IDYES);
    Click(1762);
    EXPECT_EQ(control->m_dFilamentOperatingCurrent, 0.75f);
    EXPECT_EQ(tree.GetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("filament_operating_current"), 0.0), 0.75f);
    EXPECT_TRUE(QFile::exists(GetSettingsFilePath()));
    // A current the controller refuses (0 A here) is answered with the accepted range.
    Type(1718, QStringLiteral("0"));
    prompts.Clear();
    Click(1762);
    ASSERT_EQ(prompts.MessageCount(), 2u);
    EXPECT_EQ(prompts.LastMessage().text,
              "The filament operating current must be above 0 A and below the filament current limit of 0.800 A.");
    EXPECT_EQ(control->m_dFilamentOperatingCurrent, 0.75f);

    // Wehnelt Setpoint at 2000 V: the 2 kV set-point becomes the applied Wehnelt on Yes.
    control->m_dWehneltVoltage2kV = 30.0;
    Type(1749, QStringLiteral("42.5"));
    prompts.Clear();
    prompts.QueueAnswer(platform::IDNO);
    Click(1741);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, "Current 2kV Wehenelt setpoint is 30.0.\nChange 2kV Wehnelt to 42.5?");
    EXPECT_EQ(control->m_dWehneltVoltage2kV, 30.0);
    Click(1741);
    EXPECT_EQ(control->m_dWehneltVoltage2kV, 42.5);
    // And at 3000 V the 3 kV one.
    Type(1714, QStringLiteral("3000"));
    Type(1749, QStringLiteral("55"));
    prompts.Clear();
    Click(1741);
    EXPECT_EQ(prompts.LastMessage().text, "Current 3kV Wehenelt setpoint is 30.0.\nChange 3kV Wehnelt to 55.0?");
    EXPECT_EQ(control->m_dWehneltVoltage3kV, 55.0);
}

TEST_F(PanelTest, FirstFilamentOnOffersTheWarmUpAndARefusalLeavesTheField)
{
    control->m_dFilamentOperatingCurrent = 0.7;
    control->m_dFilamentStandbyCurrent = 0.6;
    ShowPane(true);
    prompts.QueueAnswer(platform::IDNO);
    Click(1736);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(4));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_FALSE(control->m_bFilamentOn);
    EXPECT_FALSE(Button(1736)->isChecked());
    // The next click switches it on at 0 A, without asking.
    Click(1736);
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(control->m_bFilamentOn);
    Click(1738);

    // Operating current below the standby current: string 5 and nothing else.
    control->m_dFilamentOperatingCurrent = 0.55;
    Type(1718, QStringLiteral("0.000"));
    prompts.Clear();
    Click(1761);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(5));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_EQ(Text(1718), "0.000");
    EXPECT_FALSE(control->m_bFilamentOn);
}

TEST_F(PanelTest, ACompletedWarmUpMakesTheOperatingCurrentTheSetpoint)
{
    control->m_dFilamentOperatingCurrent = 0.78;
    static double s_final = 0;
    CSystemControl::SetFilamentWarmup([](CSystemControl& c, double finalCurrent, double, double, int) {
        s_final = finalCurrent;
        c.FilamentOn();
        c.SetFilamentCurrent(finalCurrent, false);
        return true;
    });
    ShowPane();
    Click(1761);
    CSystemControl::SetFilamentWarmup(nullptr);
    EXPECT_EQ(s_final, 0.78);
    EXPECT_EQ(Text(1718), "0.780");
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.78f);
    EXPECT_TRUE(Button(1736)->isChecked());
    EXPECT_FALSE(Enabled(1761));
}

TEST_F(PanelTest, LockDisablesEverythingWhileThePollRunsAndStandbyShowsTheOperatingCurrent)
{
    control->m_dFilamentOperatingCurrent = 0.78;
    ShowPane();
    GunOn(0.78);
    pane->LockControls(true);
    for (QWidget* widget : pane->findChildren<QWidget*>()) {
        if (widget->objectName().startsWith(QLatin1String("IDC_")))
            EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    }
    for (unsigned id : {1735u, 1737u, 1756u, 1736u, 1738u})
        EXPECT_FALSE(Button(id)->isChecked()) << id;
    // The idle update leaves a locked pane alone; the poll goes on reading.
    pane->Panel().UpdateCommandButtons();
    EXPECT_FALSE(Enabled(1762));
    EXPECT_TRUE(pane->Panel().PollTimer().isActive());
    board->Trace().Clear();
    pane->Panel().OnTimer();
    EXPECT_EQ(Text(1721), "0.000");
    EXPECT_FALSE(board->Trace().Calls().empty());

    // A conditioning that ended in standby.
    control->SetStandby(true);
    pane->ShowStandby(true);
    EXPECT_EQ(Text(1718), "0.780");
    EXPECT_EQ(control->m_dFilamentCurrentSetpoint, 0.78f);
    EXPECT_TRUE(Find<QCheckBox>(1302)->isChecked());
    EXPECT_TRUE(Enabled(1302));
    EXPECT_FALSE(Enabled(1735));
    pane->LockControls(false);
    EXPECT_TRUE(Enabled(1302));
}

TEST_F(PanelTest, TargetCurrentIsEstimatedOnlyWhenConfigured)
{
    control->m_bEstimateTargetCurrent = true;
    control->m_dEmissionCurrentRatio = 20;
    board->SetDefaultSamples(1, platform::board::FilledSamples(26214)); // 2.0 V: 8 uA
    ShowPane();
    for (unsigned id : {1759u, 1723u, 1760u})
        EXPECT_FALSE(Find(id)->isHidden()) << id;
    Click(1736);
    pane->Panel().OnTimer();
    EXPECT_EQ(Text(1721), "8.000");
    EXPECT_EQ(Text(1723), "400");
    // In standby, or with the filament off, nothing is read and both fields are empty.
    Click(1738);
    pane->Panel().OnTimer();
    EXPECT_EQ(Text(1721), "");
    EXPECT_EQ(Text(1723), "");
}

// On the simulated instrument with the manual clock.
class SimulatedPanelTest : public PanelTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        platform::board::SimulatorConfig config;
        config.seed = 7;
        simulator = std::make_shared<platform::board::SimulatedBoard>(config);
        platform::board::SetBackend(simulator);
        control = std::make_unique<CSystemControl>();
    }
    std::shared_ptr<platform::board::SimulatedBoard> simulator;
};

TEST_F(SimulatedPanelTest, RaisingTheFilamentPastTheEmissionLimitTripsWithinASecondAndReportsOnce)
{
    control->m_dBeamVoltageSetpoint = 3000;
    ShowPane();
    GunOn(0.78);
    ASSERT_EQ(CSystemControl::s_lastBeamVoltage.load(), 3000.0);
    // Warm and steady at 0.78 A: about 10 uA, under the limit of 15.
    for (int i = 0; i < 40; ++i) {
        clock.AdvanceMilliseconds(250);
        pane->Panel().OnTimer();
    }
    const double steady = std::atof(Text(1721).toLatin1().constData());
    EXPECT_GT(steady, 6.0);
    EXPECT_LT(steady, 14.0);
    ASSERT_EQ(prompts.MessageCount(), 0u);

    // 0.80 A heats past the limit; each tick is a quarter of a second.
    Type(1718, QStringLiteral("0.800"));
    int ticks = 0;
    bool reported = false;
    while (!reported && ticks < 12) {
        clock.AdvanceMilliseconds(250);
        pane->Panel().OnTimer();
        ++ticks;
        reported = prompts.MessageCount() > 0;
    }
    ASSERT_TRUE(reported);
    EXPECT_LE(ticks, 8); // within about a second or two of heating
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(133));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_FALSE(control->m_bFilamentOn);
    EXPECT_FALSE(control->m_bBeamOn);
    EXPECT_TRUE(Button(1756)->isChecked());
    EXPECT_TRUE(Button(1738)->isChecked());
    EXPECT_FALSE(Enabled(1718));
    EXPECT_TRUE(Enabled(1761));
    EXPECT_EQ(Text(1718), "0.000");
    EXPECT_EQ(Text(1721), "");
    pane->Panel().OnTimer();
    EXPECT_EQ(prompts.MessageCount(), 1u);
}

// The beam on at 2000 V with the filament warm; a letter typed before the voltage, the
// field emptied, or a letter after it keep the beam where it is; a number typed in its
// place takes it there.
TEST_F(SimulatedPanelTest, ALetterInTheVoltageFieldKeepsTheBeam)
{
    ShowPane();
    GunOn(0.78);
    ASSERT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
    const auto settle = [&] {
        for (int i = 0; i < 40; ++i) {
            clock.AdvanceMilliseconds(250);
            pane->Panel().OnTimer();
        }
    };
    settle();
    const double beam = simulator->Snapshot().beamVoltage;
    EXPECT_NEAR(beam, 2000.0, 50.0);
    const double steady = std::atof(Text(1721).toLatin1().constData());
    EXPECT_GT(steady, 6.0);
    QLineEdit* voltage = Field(1714);
    const auto key = [&](Qt::Key code, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(voltage, &press);
    };
    // What the user sees and the beam after each step.
    const auto expectBeamAt = [&](double volts, const QString& shown) {
        settle();
        EXPECT_EQ(Text(1714), shown);
        EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), volts);
        EXPECT_NEAR(simulator->Snapshot().beamVoltage, beam / 2000.0 * volts, 1.0);
        const double emission = std::atof(Text(1721).toLatin1().constData());
        if (volts == 2000.0) {
            EXPECT_NEAR(emission, steady, 1.0);
        } else {
            EXPECT_GT(emission, 6.0);
        }
        EXPECT_EQ(Button(1737)->isChecked(), volts == 2000.0);
        EXPECT_TRUE(Button(1735)->isChecked());
        EXPECT_EQ(prompts.MessageCount(), 0u);
    };

    voltage->setFocus();
    voltage->home(false);
    key(Qt::Key_Q, QStringLiteral("q"));
    {
        SCOPED_TRACE("q before the voltage");
        expectBeamAt(2000.0, QStringLiteral("q2000"));
    }
    key(Qt::Key_Backspace);
    {
        SCOPED_TRACE("q deleted");
        expectBeamAt(2000.0, QStringLiteral("2000"));
    }
    voltage->end(false);
    key(Qt::Key_Q, QStringLiteral("q"));
    {
        SCOPED_TRACE("q after the voltage");
        expectBeamAt(2000.0, QStringLiteral("2000q"));
    }
    Type(1714, QString());
    {
        SCOPED_TRACE("emptied");
        expectBeamAt(2000.0, QString());
    }
    Type(1714, QStringLiteral("q2000"));
    {
        SCOPED_TRACE("q2000 typed");
        expectBeamAt(2000.0, QStringLiteral("q2000"));
    }
    Type(1714, QStringLiteral("2500"));
    {
        SCOPED_TRACE("2500 typed");
        expectBeamAt(2500.0, QStringLiteral("2500"));
    }
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 2500.0);
}

// While the report's box is open (its nested loop runs further ticks), ticks do nothing.
class ReportingPrompts : public testsupport::ScriptedPrompts {
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override
    {
        if (during)
            during();
        return ScriptedPrompts::MessageBox(owner, text, caption, type);
    }
    std::function<void()> during;
};

TEST_F(SimulatedPanelTest, TicksDuringTheOverLimitReportDoNothing)
{
    control->m_dBeamVoltageSetpoint = 3000;
    control->m_dEmissionCurrentLimit = 0.5;
    ShowPane();
    ReportingPrompts reporting;
    platform::SetPrompts(&reporting);
    int nested = 0;
    reporting.during = [&] {
        ++nested;
        control->FilamentOn(); // as if switched on again elsewhere: the tick still does nothing
        pane->Panel().OnTimer();
        control->FilamentOff();
    };
    Click(1736);
    Type(1718, QStringLiteral("0.78"));
    Click(1735);
    clock.AdvanceMilliseconds(10000);
    pane->Panel().OnTimer();
    platform::SetPrompts(&prompts);
    EXPECT_EQ(reporting.MessageCount(), 1u);
    EXPECT_EQ(nested, 1);
}

// The window form.
class WindowTest : public PanelTest {
protected:
    CDlgElectronGunControl* Window() const { return control->m_pGunControlDialog; }
};

TEST_F(WindowTest, OpensOnceWithReadOnlyFieldsRefreshesAndSavesTheGunSectionAtItsClose)
{
    control->m_dWehneltVoltage2kV = 40;
    control->m_dWehneltVoltage3kV = 60;
    control->m_dBeamVoltageSetpoint = 2500;
    control->m_dWehneltSetpoint = 45;
    prompts.QueueAnswer(platform::IDNO); // the warm-up offer of the first opening
    control->ShowElectronGunControl();
    CDlgElectronGunControl* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Electron Gun Control");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(4));
    EXPECT_TRUE(window->Panel().PollTimer().isActive());
    control->ShowElectronGunControl();
    EXPECT_EQ(Window(), window);

    // Set-up at opening; the value fields are read-only.
    EXPECT_EQ(Find<QLineEdit>(1714, window)->text(), "2500");
    EXPECT_EQ(Find<QLineEdit>(1749, window)->text(), "45.0");
    for (unsigned id : {1714u, 1718u, 1740u, 1749u, 1721u})
        EXPECT_TRUE(Find<QLineEdit>(id, window)->isReadOnly()) << id;
    EXPECT_EQ(Find<QLabel>(1751, window)->text(), "Emission Current");
    EXPECT_NE(Find(1748, window), nullptr);

    // The arrows step it; the controller's own changes refresh it.
    Find<QAbstractButton>(1735, window)->click();
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2500.0);
    EXPECT_EQ(Find<QLineEdit>(1749, window)->text(), "50.0");
    Find<platform::CUpDownControl>(1722, window)->PressUp();
    EXPECT_EQ(Find<QLineEdit>(1714, window)->text(), "2510");
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2510.0);
    control->SetBeamVoltage(3000, true, true);
    EXPECT_EQ(Find<QLineEdit>(1714, window)->text(), "3000");
    EXPECT_EQ(Find<QLineEdit>(1749, window)->text(), "60.0");
    EXPECT_FALSE(window->Panel().m_bSkipVoltageChange);
    EXPECT_FALSE(window->Panel().m_bSkipWehneltChange);
    // The arrows go on working after a refresh.
    Find<platform::CUpDownControl>(1722, window)->PressDown();
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2990.0);

    // Close: section 2 written, the controller forgets the window, which goes.
    QPointer<CDlgElectronGunControl> alive(window);
    window->findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(Window(), nullptr);
    CSettingsTree saved;
    ASSERT_TRUE(QFile::exists(GetSettingsFilePath()));
    saved.LoadSettings();
    EXPECT_EQ(saved.GetSetting(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_USER, QStringLiteral("user_beam_voltage"), 0.0), 2990.0);
    EXPECT_EQ(saved.GetSetting(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_USER, QStringLiteral("user_wehnelt_voltage_3kv"), 0.0), 60.0);

    // A second opening in the same run asks nothing.
    prompts.Clear();
    control->ShowElectronGunControl();
    EXPECT_EQ(prompts.MessageCount(), 0u);
    delete Window();
}

} // namespace
