// The option dialogs driven through their controls: the acquisition options' boxes, the
// data options' checks on OK with their messages, and the fields' up-downs.
#include "dialogs/DlgOptionsAcquisition.h"
#include "dialogs/DlgOptionsData.h"
#include "platform/Prompts.h"
#include "platform/UpDownControl.h"
#include "support/Controls.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using testsupport::Child;
using testsupport::Click;

// The expected texts are compared whole, wording included, against the message each refused field
// raises.
const QString GREATER_THAN_ZERO = QStringLiteral("Please enter a numeric value greater than 0");
const QString DIFFERENTIATE = QStringLiteral("You have entered a value outside the range for Differentiate # of "
                                             "Points\nPlease enter a odd-numbered value between 3 and 15");
const QString SMOOTH = QStringLiteral("You have entered a value outside the range for Smooth # of Points\nPlease "
                                      "enter a odd-numbered value between 3 and 15");
const QString MARKER = QStringLiteral("You have entered a value outside the range for Marker List Elements\nPlease "
                                      "enter a value between 0 and 100");

// Prompts record every message box, so a test can check that there was none or read the last one.
struct OptionsDialogTest : ::testing::Test {
    testsupport::ScopedPrompts prompts;
};

} // namespace

TEST_F(OptionsDialogTest, AcquisitionOptionsShowTheMembersAndStoreAClickAtOnce)
{
    CDlgOptionsAcquisition dialog;
    dialog.m_bLoadPreviousSettings = true;
    dialog.m_bExportGunProperties = true;
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("IDD_249"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acquisition Options"));
    // ids, members and shown are parallel arrays: entry i pairs a check box with the member it
    // shows and its starting state, and only the two members set true above start checked.
    const char* ids[] = {"IDC_1301", "IDC_1310", "IDC_1303", "IDC_1308", "IDC_1307"};
    bool CDlgOptionsAcquisition::*members[] = {
        &CDlgOptionsAcquisition::m_bPromptSave, &CDlgOptionsAcquisition::m_bLoadPreviousSettings,
        &CDlgOptionsAcquisition::m_bExportOnSave, &CDlgOptionsAcquisition::m_bExportSystemInformation,
        &CDlgOptionsAcquisition::m_bExportGunProperties};
    const bool shown[] = {false, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
        auto* box = Child<QCheckBox>(dialog, ids[i]);
        EXPECT_EQ(box->isChecked(), shown[i]) << ids[i];
        // A click stores the new state in the member at once, before OK; each box flips only its
        // own member.
        box->click();
        EXPECT_EQ(dialog.*members[i], !shown[i]) << ids[i];
    }
    // Help leaves the dialog open.
    Click(dialog, "IDHELP");
    EXPECT_TRUE(dialog.isVisible());
    Click(dialog, "IDOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OptionsDialogTest, DataOptionsCheckTheirFieldsInOrderOnOk)
{
    struct Case {
        const char* differentiate;
        const char* smooth;
        const char* search;
        QString message;       // empty: accepted
        const char* refused;   // the field that keeps the focus
    };
    // Differentiate and smooth take odd numbers from 3 to 15, so 4, 17 and 1 get the range
    // message, while 0, "abc" and "-5" get the greater-than-zero one; the search field takes 1 to
    // 100, where 0 gets its range message and "1.5", not a whole number, gets greater-than-zero; "
    // 7 " passes with its spaces.
    const Case cases[] = {
        {"15", "3", "10", QString(), nullptr},
        {" 7 ", "9", "100", QString(), nullptr},
        {"4", "5", "10", DIFFERENTIATE, "IDC_2125"},
        {"17", "5", "10", DIFFERENTIATE, "IDC_2125"},
        {"1", "5", "10", DIFFERENTIATE, "IDC_2125"},
        {"0", "5", "10", GREATER_THAN_ZERO, "IDC_2125"},
        {"abc", "5", "10", GREATER_THAN_ZERO, "IDC_2125"},
        {"-5", "5", "10", GREATER_THAN_ZERO, "IDC_2125"},
        {"5", "2", "10", SMOOTH, "IDC_1211"},
        {"5", "", "10", GREATER_THAN_ZERO, "IDC_1211"},
        {"5", "5", "101", MARKER, "IDC_1309"},
        {"5", "5", "0", MARKER, "IDC_1309"},
        {"5", "5", "1.5", GREATER_THAN_ZERO, "IDC_1309"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.differentiate) + " / " + c.smooth + " / " + c.search);
        prompts.Clear();
        CDlgOptionsData dialog;
        dialog.show();
        Child<QLineEdit>(dialog, "IDC_2125")->setText(QLatin1String(c.differentiate));
        Child<QLineEdit>(dialog, "IDC_1211")->setText(QLatin1String(c.smooth));
        Child<QLineEdit>(dialog, "IDC_1309")->setText(QLatin1String(c.search));
        // Each refused case has a single bad field; its message is owned by the dialog, uses the
        // hand icon, and leaves the dialog open.
        Click(dialog, "IDOK");
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompts.MessageCount(), 0u);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
            continue;
        }
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, c.message);
        EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
        EXPECT_EQ(prompts.LastMessage().type, platform::MB_ICONHAND);
        EXPECT_EQ(prompts.LastMessage().owner, &dialog);
        EXPECT_TRUE(dialog.isVisible());
        auto* refused = Child<QLineEdit>(dialog, c.refused);
        // All of the refused field's text is selected, ready to be typed over.
        EXPECT_EQ(refused->selectedText(), refused->text());
    }
}

TEST_F(OptionsDialogTest, DataOptionsShowHalfTheSearchWidthAndStoreItDoubled)
{
    struct Case {
        int stored;
        const char* shown;
    };
    // The field shows half the stored width by integer division: 20 shows 10, 1 shows 0 and 199
    // shows 99.
    for (const Case& c : {Case{20, "10"}, Case{0, "0"}, Case{1, "0"}, Case{199, "99"}}) {
        CDlgOptionsData dialog;
        dialog.m_nMarkerSearchRange = c.stored;
        dialog.show();
        EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1309")->text(), QLatin1String(c.shown)) << c.stored;
    }

    CDlgOptionsData dialog;
    dialog.m_nDifferentiatePoints = 9;
    dialog.m_nSmoothPoints = 11;
    dialog.m_bMarkerDialogWhileTracking = true;
    dialog.m_bMarkAllPeaks = false;
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("IDD_192"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Options"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_2125")->text(), QStringLiteral("9"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1211")->text(), QStringLiteral("11"));
    EXPECT_TRUE(Child<QCheckBox>(dialog, "IDC_1301")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(dialog, "IDC_1302")->isChecked());

    // A value that passed stays in the dialog when a later one is refused.
    Child<QLineEdit>(dialog, "IDC_2125")->setText(QStringLiteral("7"));
    Child<QLineEdit>(dialog, "IDC_1211")->setText(QStringLiteral("4"));
    Click(dialog, "IDOK");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nDifferentiatePoints, 7);
    EXPECT_EQ(dialog.m_nSmoothPoints, 11);

    Child<QLineEdit>(dialog, "IDC_1211")->setText(QStringLiteral("5"));
    // Search 100 is stored doubled, as 200.
    Child<QLineEdit>(dialog, "IDC_1309")->setText(QStringLiteral("100"));
    // Each click toggles its box, so the two flags come out opposite to how they went in.
    Child<QCheckBox>(dialog, "IDC_1301")->click();
    Child<QCheckBox>(dialog, "IDC_1302")->click();
    Click(dialog, "IDOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nSmoothPoints, 5);
    EXPECT_EQ(dialog.m_nMarkerSearchRange, 200);
    EXPECT_FALSE(dialog.m_bMarkerDialogWhileTracking);
    EXPECT_TRUE(dialog.m_bMarkAllPeaks);
    EXPECT_EQ(dialog.m_nReserved, 2);
}

TEST_F(OptionsDialogTest, TheUpDownsStepTheirFieldsWithinTheirRanges)
{
    CDlgOptionsData dialog;
    dialog.m_nDifferentiatePoints = 14;
    dialog.m_nSmoothPoints = 4;
    dialog.show();
    // press clicks an up-down's own up or down tool button the given number of times.
    auto press = [&](const char* upDown, const char* arrow, int times) {
        auto* control = Child<platform::CUpDownControl>(dialog, upDown);
        QToolButton* button = QLatin1String(arrow) == QLatin1String("up") ? control->UpButton() : control->DownButton();
        for (int i = 0; i < times; ++i)
            button->click();
    };
    // Differentiate from 14, stepped up three times, stops at 15, and smooth from 4, stepped down
    // three times, stops at 3: the two ends of their 3 to 15 range.
    press("IDC_2124", "up", 3);
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_2125")->text(), QStringLiteral("15"));
    press("IDC_1602", "down", 3);
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1211")->text(), QStringLiteral("3"));
    press("IDC_1604", "up", 1);
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1309")->text(), QStringLiteral("11"));
    // When the text is not a number, a step down leaves 1 in the search field.
    Child<QLineEdit>(dialog, "IDC_1309")->setText(QStringLiteral("x"));
    press("IDC_1604", "down", 1);
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1309")->text(), QStringLiteral("1"));
}
