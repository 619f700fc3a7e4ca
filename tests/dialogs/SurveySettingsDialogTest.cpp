// The survey settings dialog driven through its fields and buttons: its read-outs, the
// ranges in their order, Continuous, the target current, the differentiate/smooth box,
// the Acquire question and the gun settings.
#include "SettingsDialogSupport.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/SettingsDialogs.h"
#include "dialogs/DlgAESSurveySettings.h"
#include "instrument/DlgGun.h"
#include "instrument/PageGunAES.h"
#include "platform/Prompts.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QPushButton>

using namespace settingstest;

namespace {

// Each test gets a fresh survey at its default parameters and a dialog bound to it, on top of the
// base fixture's emptied settings file, fake host and scripted prompts.
struct SurveySettingsTest : SettingsDialogFixture {
    void SetUp() override
    {
        // The base SetUp runs first so that the settings tree and the host are installed before
        // the dialog is built.
        SettingsDialogFixture::SetUp();
        // s_bContinuous is static and outlives any one dialog; the Continuous test leaves it on
        // for the next dialog. It is therefore cleared before a dialog is made and again after.
        CDlgAESSurveySettings::s_bContinuous = false;
        dialog = std::make_unique<CDlgAESSurveySettings>();
        dialog->SetSurvey(&survey);
    }
    void TearDown() override
    {
        // The dialog is destroyed while the host and tree are still installed, the reverse of
        // SetUp.
        dialog.reset();
        CDlgAESSurveySettings::s_bContinuous = false;
        SettingsDialogFixture::TearDown();
    }
    // Returns whether show took effect, so that a test can ASSERT on it before it touches any
    // control.
    bool Open() { dialog->show(); return dialog->isVisible(); }

    CAESSurvey survey;
    std::unique_ptr<CDlgAESSurveySettings> dialog;
};

} // namespace

// The time read-out 1204 comes from the defaults: (1030 − 30) / 1 + 1 = 1001 points, × 50 per step
// × 10 sweeps = 500500, / 60000 ≈ 8.34, shown with one decimal as 8.3.
TEST_F(SurveySettingsTest, OpensWithTheSurveysFieldsAndTheTimeTheyTake)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(dialog->objectName(), QStringLiteral("IDD_137"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Survey Settings"));
    EXPECT_EQ(Text(*dialog, 1001), QStringLiteral("30.00"));
    EXPECT_EQ(Text(*dialog, 1008), QStringLiteral("1030.00"));
    EXPECT_EQ(Text(*dialog, 1911), QStringLiteral("1.00"));
    EXPECT_EQ(Text(*dialog, 1103), QStringLiteral("50.0"));
    EXPECT_EQ(Text(*dialog, 1108), QStringLiteral("10"));
    EXPECT_EQ(Text(*dialog, 1204), QStringLiteral("8.3"));
    // Without data: Apply on, the gun settings off; nothing runs, so Acquire is on.
    EXPECT_TRUE(Child<QPushButton>(*dialog, "IDC_1707")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*dialog, "IDC_1708")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*dialog, "IDC_1823")->isEnabled());
    EXPECT_TRUE(Child<QWidget>(*dialog, "IDC_1109")->isVisible());
}

// The time read-out and the sweeps field solve for each other only on typed input, and always with
// the values last typed.
TEST_F(SurveySettingsTest, ReadOutsFollowWhatTheUserTypesOnly)
{
    ASSERT_TRUE(Open());
    // A time of 20 solves for sweeps: 20 × 60000 / (1001 × 50) ≈ 23.98, shown as 24.
    Type(*dialog, 1204, QStringLiteral("20"));
    EXPECT_EQ(Text(*dialog, 1108), QStringLiteral("24"));
    // 5 sweeps give 1001 × 50 × 5 / 60000 ≈ 4.17, shown as 4.2.
    Type(*dialog, 1108, QStringLiteral("5"));
    EXPECT_EQ(Text(*dialog, 1204), QStringLiteral("4.2"));
    // A new upper limit recounts the points: 2001 × 50 × 5 / 60000 ≈ 8.34, again 8.3.
    Type(*dialog, 1008, QStringLiteral("2030"));
    EXPECT_EQ(Text(*dialog, 1204), QStringLiteral("8.3"));
    // A value written by the program starts nothing.
    Edit(*dialog, 1108)->setText(QStringLiteral("100"));
    // setText counts as no typing, so the 100 sits in the field while the calculation keeps the 5
    // last typed, as the 8.3 at the later 50 shows.
    EXPECT_EQ(Text(*dialog, 1204), QStringLiteral("8.3"));

    // A divisor of 0 leaves the other field as it is: a time per step of 0, then a
    // window without points.
    Type(*dialog, 1103, QStringLiteral("0"));
    // A time per step of 0 makes the product, and so the read-out, 0.
    EXPECT_EQ(Text(*dialog, 1204), QStringLiteral("0.0"));
    Type(*dialog, 1204, QStringLiteral("20"));
    // Solving for sweeps would divide by points × time per step = 0, so the field keeps the 100
    // the program wrote.
    EXPECT_EQ(Text(*dialog, 1108), QStringLiteral("100"));
    Type(*dialog, 1103, QStringLiteral("50"));
    // 2001 × 50 × 5 / 60000 gives 8.3 again, which proves that the 100 in the sweeps field was
    // never taken up.
    EXPECT_EQ(Text(*dialog, 1204), QStringLiteral("8.3"));
    // An upper limit of 10 is below the lower 30, so there are no points and the read-out is left
    // at 8.3.
    Type(*dialog, 1008, QStringLiteral("10"));
    EXPECT_EQ(Text(*dialog, 1204), QStringLiteral("8.3"));
    // With no points the divisor is 0 once more, so the sweeps field stays at 100.
    Type(*dialog, 1204, QStringLiteral("30"));
    EXPECT_EQ(Text(*dialog, 1108), QStringLiteral("100"));
}

// Apply checks the fields one by one. In each case a single field is bad, so exactly one message
// is expected.
TEST_F(SurveySettingsTest, ApplyTestsTheRangesInOrderAndStopsAtTheFirst)
{
    struct Case {
        int id;
        const char* text;
        QString message; // empty: accepted
    };
    const Case cases[] = {
        {1001, "-1", RangeMessage("Lower Limit", "0", "2399")},
        {1001, "2400", RangeMessage("Lower Limit", "0", "2399")},
        {1008, "0.5", RangeMessage("Upper Limit", "1", "2400")},
        {1008, "2401", RangeMessage("Upper Limit", "1", "2400")},
        {1911, "0.02", RangeMessage("EVPerStep", "0.025", "100")},
        {1911, "101", RangeMessage("EVPerStep", "0.025", "100")},
        {1103, "0.05", RangeMessage("Time/Step", "0.1", "655.3")},
        {1103, "656", RangeMessage("Time/Step", "0.1", "655.3")},
        {1108, "0", RangeMessage("Sweeps", "1", "1000")},
        {1108, "1001", RangeMessage("Sweeps", "1", "1000")},
        // An upper limit below the lower one would leave the window without points.
        {1008, "20", RangeMessage("Upper Limit", "30", "2400")},
    };
    // Each case gets a new survey and dialog, so a bad value from one case never carries into the
    // next.
    for (const Case& c : cases) {
        CAESSurvey target;
        CDlgAESSurveySettings d;
        d.SetSurvey(&target);
        d.show();
        // The other fields keep the survey's values, all in range.
        Type(d, c.id, QLatin1String(c.text));
        prompts.Clear();
        Click(d, "IDC_1707");
        ASSERT_EQ(prompts.MessageCount(), 1u) << c.id << " " << c.text;
        EXPECT_EQ(prompts.LastMessage().text, c.message) << c.text;
        // After the message, focus returns to the bad field with its text selected, ready to be
        // typed over.
        EXPECT_EQ(Edit(d, c.id)->selectedText(), QLatin1String(c.text)); // back on the field, selected
        EXPECT_TRUE(d.isVisible());
        // A refused Apply writes nothing: the energies remain the survey defaults 30 and 1030.
        EXPECT_EQ(target.m_fStartEnergy, 30.0f);
        EXPECT_EQ(target.m_fEndEnergy, 1030.0f);
    }
}

TEST_F(SurveySettingsTest, TheLowerLimitMayBe2399ButNot2400)
{
    ASSERT_TRUE(Open());
    // The upper limit goes first. Its minimum follows the lower limit, as the "20" range case
    // shows, so a lower limit of 2399 typed while the upper was 1030 would get the upper one
    // refused.
    Type(*dialog, 1008, QStringLiteral("2400"));
    Type(*dialog, 1001, QStringLiteral("2399"));
    Click(*dialog, "IDC_1707");
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_APPLY);
    EXPECT_EQ(survey.m_fStartEnergy, 2399.0f);
    EXPECT_EQ(survey.m_fEndEnergy, 2400.0f);
}

TEST_F(SurveySettingsTest, ApplySetsTheParametersTheBoxAndTheOption)
{
    survey.m_bAutoDiffSmooth = true;
    host.options[SettingsOption::AutoDiffSmoothSurveys] = false;
    ASSERT_TRUE(Open());
    // The box shows the host option, which is false, and ignores the survey's own true flag.
    auto* box = Child<QCheckBox>(*dialog, "IDC_1301");
    EXPECT_FALSE(box->isChecked()); // the option's state, not the survey's
    Type(*dialog, 1001, QStringLiteral("100"));
    Type(*dialog, 1008, QStringLiteral("600"));
    Type(*dialog, 1911, QStringLiteral("0.5"));
    Type(*dialog, 1103, QStringLiteral("20"));
    Type(*dialog, 1108, QStringLiteral("3"));
    // Clicking turns the box on; Apply then sets both the survey flag and the host option.
    box->click();
    Click(*dialog, "IDC_1707");
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_APPLY);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(survey.m_fStartEnergy, 100.0f);
    EXPECT_EQ(survey.m_fEndEnergy, 600.0f);
    EXPECT_EQ(survey.m_fEvPerStep, 0.5f);
    EXPECT_EQ(survey.m_fTimePerStep, 20.0f);
    EXPECT_EQ(survey.m_nSweeps.load(), 3);
    // Points are (600 − 100) / 0.5 + 1 = 1001.
    EXPECT_EQ(survey.m_nPoints, 1001);
    EXPECT_TRUE(survey.m_bAutoDiffSmooth);
    EXPECT_TRUE(host.options[SettingsOption::AutoDiffSmoothSurveys]);
    // FakeHost counts one save of the app properties for the Apply.
    EXPECT_EQ(host.saves, 1);
}

TEST_F(SurveySettingsTest, ContinuousAppliesAThousandSweepsAndStaysOn)
{
    ASSERT_TRUE(Open());
    // Continuous disables the sweeps and time fields and three other controls.
    Child<QCheckBox>(*dialog, "IDC_1302")->click();
    for (const char* id : {"IDC_1108", "IDC_1204", "IDC_1605", "IDC_1606", "IDC_1609"})
        EXPECT_FALSE(Child<QWidget>(*dialog, QLatin1String(id))->isEnabled()) << id;
    Edit(*dialog, 1108)->setText(QStringLiteral("0")); // not tested while Continuous is on
    Click(*dialog, "IDC_1707");
    EXPECT_EQ(prompts.MessageCount(), 0u);
    // With Continuous on, 1000 sweeps are applied whatever the field holds.
    EXPECT_EQ(survey.m_nSweeps.load(), 1000);

    // A second dialog for another survey opens with Continuous already checked, because the state
    // lives in the static.
    CAESSurvey other;
    CDlgAESSurveySettings next;
    next.SetSurvey(&other);
    next.show();
    EXPECT_TRUE(Child<QCheckBox>(next, "IDC_1302")->isChecked());
    EXPECT_FALSE(Edit(next, 1108)->isEnabled());
    Child<QCheckBox>(next, "IDC_1302")->click();
    EXPECT_TRUE(Edit(next, 1108)->isEnabled());
    // Unchecking clears the static at once, before any Apply.
    EXPECT_FALSE(CDlgAESSurveySettings::s_bContinuous);
}

TEST_F(SurveySettingsTest, ATargetCurrentOfZeroLeavesTheSystemGunAlone)
{
    SystemGunProperties().m_fTargetCurrent = 7.0f;
    SystemGunProperties().m_fBeamVoltage = 1234.0f;
    // An empty field and "0" both count as no target current. Apply still succeeds, but the system
    // gun keeps its 7.
    for (const char* typed : {"", "0"}) {
        CAESSurvey target;
        CDlgAESSurveySettings d;
        d.SetSurvey(&target);
        d.show();
        Type(d, 1109, QLatin1String(typed));
        Click(d, "IDC_1707");
        EXPECT_EQ(d.result(), SETTINGS_RESULT_APPLY);
        EXPECT_EQ(SystemGunProperties().m_fTargetCurrent, 7.0f) << typed;
    }
    ASSERT_TRUE(Open());
    Type(*dialog, 1109, QStringLiteral("2.5"));
    Click(*dialog, "IDC_1707");
    // A nonzero value is written straight into the system gun properties.
    EXPECT_EQ(SystemGunProperties().m_fTargetCurrent, 2.5f);
    EXPECT_EQ(SystemGunProperties().m_fBeamVoltage, 1234.0f); // no controller to refresh from
}

TEST_F(SurveySettingsTest, AcquireOnDataAsksFirstAndNoReturnsToTheDialog)
{
    // With complete data, Apply is off and the gun settings are on, the reverse of the empty
    // survey in the first test.
    survey.SetParameters(30, 130, 1, 50, 2);
    survey.m_bComplete = true;
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Child<QPushButton>(*dialog, "IDC_1707")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*dialog, "IDC_1823")->isEnabled());
    // The answer is queued before the click, because the question is asked inside the click's
    // handling.
    prompts.QueueAnswer(platform::IDNO);
    Click(*dialog, "IDC_1708");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Acquiring will delete all previous data. Acquire new data?"));
    EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(prompts.LastMessage().owner, dialog.get());
    // No keeps the dialog open and the data marked complete.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(survey.m_bComplete);

    prompts.QueueAnswer(platform::IDYES);
    // Sweeps typed before the confirmed Acquire are applied together with it.
    Type(*dialog, 1108, QStringLiteral("4"));
    Click(*dialog, "IDC_1708");
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_ACQUIRE);
    EXPECT_FALSE(survey.m_bComplete);
    EXPECT_EQ(survey.m_nSweeps.load(), 4);
}

TEST_F(SurveySettingsTest, AcquireIsRefusedWhileAnotherAcquisitionRuns)
{
    host.acquiring = true;
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Child<QPushButton>(*dialog, "IDC_1708")->isEnabled());
    dialog->OnAcquire(); // the button is off; a run started after opening is refused too
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Another acquisition is running. Stop it before starting a new one."));
    EXPECT_TRUE(dialog->isVisible());

    host.acquiring = false;
    CAESSurvey other;
    CDlgAESSurveySettings d;
    d.SetSurvey(&other);
    d.show();
    Type(d, 1108, QStringLiteral("3"));
    // The host starts acquiring after this dialog opened, so its button is on. The click is still
    // refused, and the typed 3 sweeps are not applied: the survey keeps its default 10.
    host.acquiring = true;
    Click(d, "IDC_1708");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(other.m_nSweeps.load(), 10);
}

TEST_F(SurveySettingsTest, GunSettingsCancelStaysOpenAndOkTakesTheValues)
{
    survey.m_bComplete = true;
    survey.m_gunProperties.m_fBeamVoltage = 3000.0f;
    ASSERT_TRUE(Open());
    {
        // The answerer acts on the gun dialog when it opens modally. A reject leaves the settings
        // dialog open and the survey's gun properties as they were.
        testsupport::ModalAnswerer<CDlgGun> answer([](CDlgGun& gun) { gun.reject(); });
        Click(*dialog, "IDC_1823");
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_TRUE(dialog->isVisible());
    {
        // Accepting with a new beam voltage closes the settings dialog with the gun result and
        // copies the page's value into the survey's gun properties.
        testsupport::ModalAnswerer<CDlgGun> answer([](CDlgGun& gun) {
            gun.Page()->m_fBeamVoltage = 2500.0f;
            gun.done(QDialog::Accepted);
        });
        Click(*dialog, "IDC_1823");
    }
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_GUN);
    EXPECT_EQ(survey.m_gunProperties.m_fBeamVoltage, 2500.0f);
}

TEST_F(SurveySettingsTest, CancelChangesNothingAndAnswersTwo)
{
    ASSERT_TRUE(Open());
    Type(*dialog, 1001, QStringLiteral("500"));
    // Cancel discards the typed 500: nothing is applied and the start energy stays 30.
    Click(*dialog, "IDCANCEL");
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_CANCEL);
    EXPECT_EQ(survey.m_fStartEnergy, 30.0f);
}
