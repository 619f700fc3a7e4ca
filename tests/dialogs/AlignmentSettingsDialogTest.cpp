// The alignment settings dialog driven through its fields and buttons: its ranges, the
// 2 kV window, the two boxes and their options, and what it has not (sweeps, target).
#include "SettingsDialogSupport.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/SettingsDialogs.h"
#include "dialogs/DlgAESAlignmentSettings.h"

#include <QCheckBox>
#include <QPushButton>

using namespace settingstest;

namespace {

// Each test gets an alignment whose four values appear in fields 1001, 1008, 1911 and 1103 as
// 100.00, 200.00, 0.50 and 20.0.
struct AlignmentSettingsTest : SettingsDialogFixture {
    void SetUp() override
    {
        SettingsDialogFixture::SetUp();
        alignment.SetParameters(100, 200, 0.5f, 20);
        dialog = std::make_unique<CDlgAESAlignmentSettings>();
        dialog->SetAlignment(&alignment);
        dialog->show();
    }
    CAESAlignment alignment;
    std::unique_ptr<CDlgAESAlignmentSettings> dialog;
};

} // namespace

TEST_F(AlignmentSettingsTest, OpensWithTheAlignmentsFieldsAndNoSweepsOrTarget)
{
    EXPECT_EQ(dialog->objectName(), QStringLiteral("IDD_190"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Alignment Settings"));
    EXPECT_EQ(Text(*dialog, 1001), QStringLiteral("100.00"));
    EXPECT_EQ(Text(*dialog, 1008), QStringLiteral("200.00"));
    EXPECT_EQ(Text(*dialog, 1911), QStringLiteral("0.50"));
    EXPECT_EQ(Text(*dialog, 1103), QStringLiteral("20.0"));
    // The dialog has no sweeps control (IDC_1108) and no target control (IDC_1109).
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("IDC_1108")), nullptr);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("IDC_1109")), nullptr);
}

TEST_F(AlignmentSettingsTest, TheLowerLimitMayBe2400AndTheOtherRangesHold)
{
    struct Case {
        int id;
        const char* text;
        QString message;
    };
    // The upper limit is checked twice. Below 1 gives the 1 to 2400 message, and below the lower
    // limit (100 here) gives 100 to 2400. That is why 0 and 50 give different messages.
    const Case cases[] = {
        {1001, "2401", RangeMessage("Lower Limit", "0", "2400")},
        {1008, "0", RangeMessage("Upper Limit", "1", "2400")},
        {1008, "50", RangeMessage("Upper Limit", "100", "2400")},
        {1911, "100.5", RangeMessage("EVPerStep", "0.025", "100")},
        {1103, "0", RangeMessage("Time/Step", "0.1", "655.3")},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh alignment and dialog, so one bad value cannot carry into the next
        // case. Clearing the prompts after typing leaves only Apply's message to count.
        CAESAlignment target(100, 200, 1, 10);
        CDlgAESAlignmentSettings d;
        d.SetAlignment(&target);
        d.show();
        Type(d, c.id, QLatin1String(c.text));
        prompts.Clear();
        // A value out of range on Apply (IDC_1707) gives exactly one message and leaves the dialog
        // open.
        Click(d, "IDC_1707");
        ASSERT_EQ(prompts.MessageCount(), 1u) << c.text;
        EXPECT_EQ(prompts.LastMessage().text, c.message);
        EXPECT_TRUE(d.isVisible());
    }
    prompts.Clear();
    // The lower limit may equal the upper one at 2400. Apply then gives no message, returns the
    // apply result and writes both limits.
    Type(*dialog, 1008, QStringLiteral("2400"));
    Type(*dialog, 1001, QStringLiteral("2400"));
    Click(*dialog, "IDC_1707");
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_APPLY);
    EXPECT_EQ(alignment.m_fLowerLimit, 2400.0f);
    EXPECT_EQ(alignment.m_fUpperLimit, 2400.0f);
}

TEST_F(AlignmentSettingsTest, The2kVButtonThenCancelChangesNothing)
{
    // The 2 kV button sets the window to 1950 to 2050, 50 on each side of 2000, but only in the
    // fields. Cancel leaves the alignment's limits as they were.
    Click(*dialog, "IDC_2107");
    EXPECT_EQ(Text(*dialog, 1001), QStringLiteral("1950.00"));
    EXPECT_EQ(Text(*dialog, 1008), QStringLiteral("2050.00"));
    Click(*dialog, "IDCANCEL");
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_CANCEL);
    EXPECT_EQ(alignment.m_fLowerLimit, 100.0f);
    EXPECT_EQ(alignment.m_fUpperLimit, 200.0f);
}

TEST_F(AlignmentSettingsTest, ApplySetsTheWindowAndBothOptions)
{
    host.options[SettingsOption::Auto2kVBeamAlignments] = true;
    CAESAlignment target(100, 200, 1, 10);
    target.m_bAutoDiffSmooth = true;
    CDlgAESAlignmentSettings d;
    d.SetAlignment(&target);
    d.show();
    auto* diff = Child<QCheckBox>(d, "IDC_1301");
    auto* beam = Child<QCheckBox>(d, "IDC_1302");
    // The boxes start from the host options, not from the alignment's flag, so the diff box starts
    // unticked. Apply writes both boxes to the host options and saves them once.
    EXPECT_FALSE(diff->isChecked()); // the option's state, not the alignment's
    EXPECT_TRUE(beam->isChecked());
    Click(d, "IDC_2107");
    Type(d, 1103, QStringLiteral("5"));
    diff->click();
    beam->click();
    Click(d, "IDC_1707");
    EXPECT_EQ(d.result(), SETTINGS_RESULT_APPLY);
    EXPECT_EQ(target.m_fLowerLimit, 1950.0f);
    EXPECT_EQ(target.m_fUpperLimit, 2050.0f);
    EXPECT_EQ(target.m_fTimePerStep, 5.0f);
    EXPECT_TRUE(target.m_bAutoDiffSmooth);
    EXPECT_TRUE(host.options[SettingsOption::AutoDiffSmoothAlignments]);
    EXPECT_FALSE(host.options[SettingsOption::Auto2kVBeamAlignments]);
    EXPECT_EQ(host.saves, 1);
}
