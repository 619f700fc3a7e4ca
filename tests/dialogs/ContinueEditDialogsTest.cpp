// The continue dialogs and the survey edit dialog driven through their controls, with
// the range messages through the prompts seam, and the acquisitions' continue and edit
// operations that answer Cancel without a dialog when there is nothing to continue.
#include "acquisition/AESSurvey.h"
#include "acquisition/ContinueEditDialogs.h"
#include "acquisition/Multiplex.h"
#include "dialogs/DlgAESSurveyEdit.h"
#include "dialogs/DlgContinue.h"
#include "platform/Prompts.h"
#include "support/Controls.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using testsupport::Child;
using testsupport::Click;

struct ContinueEditDialogsTest : ::testing::Test {
    testsupport::ScopedPrompts prompts;
};

// Types text into the field and presses the dialog's OK; whether the dialog closed.
bool TypeAndOk(QDialog& dialog, const char* field, const QString& text)
{
    // Showing the dialog first lets the visibility check below tell a dialog that closed from one
    // that never opened.
    dialog.show();
    Child<QLineEdit>(dialog, field)->setText(text);
    Click(dialog, "IDOK");
    // Both conditions must hold: a refused value leaves the dialog open, and a dialog closed any
    // other way does not report Accepted.
    return !dialog.isVisible() && dialog.result() == QDialog::Accepted;
}

} // namespace

TEST_F(ContinueEditDialogsTest, ContinueDialogsAcceptTheirBoundsAndRefuseWhatLiesOutside)
{
    // Each case names a dialog factory, the field to type into, the text that field starts with,
    // the text typed, and the message expected.
    const struct {
        const char* caseName;
        std::function<std::unique_ptr<QDialog>()> make;
        const char* field;
        const char* initial;
        const char* typed;
        const char* message; // empty: accepted
    } cases[] = {
        {"survey 1000", [] { return std::make_unique<CDlgSurveyContinue>(); }, "IDC_1108", "1", "1000", ""},
        {"survey 1001", [] { return std::make_unique<CDlgSurveyContinue>(); }, "IDC_1108", "1", "1001",
         "Enter an integer between 1 and 1000."},
        {"survey text", [] { return std::make_unique<CDlgSurveyContinue>(); }, "IDC_1108", "1", "two",
         "Enter an integer."},
        {"multiplex 4901", [] { return std::make_unique<CDlgMultiplexContinue>(); }, "IDC_1207", "10", "4901",
         "Enter an integer between 1 and 4900."},
        {"profile cycles 4900", [] { return std::make_unique<CDlgProfileContinueCycles>(); }, "IDC_1207", "10",
         "4900", ""},
        {"profile time 600", [] { return std::make_unique<CDlgProfileContinueTime>(); }, "IDC_1204", "10", "600", ""},
        {"profile time 0.5", [] { return std::make_unique<CDlgProfileContinueTime>(); }, "IDC_1204", "10", "0.5",
         "Enter a number between 1 and 600."},
        {"profile time text", [] { return std::make_unique<CDlgProfileContinueTime>(); }, "IDC_1204", "10", "x",
         "Enter a number."},
    };
    // Each case builds a fresh dialog and counts the messages raised before it, so earlier cases
    // cannot satisfy or spoil its count. For example, the survey field takes 1000 and closes, but
    // 1001 keeps the dialog open with one range message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        const size_t before = prompts.MessageCount();
        auto dialog = c.make();
        // Every continue dialog labels its OK button "Acquire"; the loop checks this for each
        // case.
        EXPECT_EQ(Child<QPushButton>(*dialog, "IDOK")->text(), QStringLiteral("Acquire"));
        EXPECT_EQ(Child<QLineEdit>(*dialog, c.field)->text(), QLatin1String(c.initial));
        const bool closed = TypeAndOk(*dialog, c.field, QLatin1String(c.typed));
        if (*c.message == '\0') {
            EXPECT_TRUE(closed);
            EXPECT_EQ(prompts.MessageCount(), before);
        } else {
            EXPECT_TRUE(dialog->isVisible());
            // ASSERT rather than EXPECT, so LastMessage is never read when no message arrived.
            ASSERT_EQ(prompts.MessageCount(), before + 1);
            EXPECT_EQ(prompts.LastMessage().text, QLatin1String(c.message));
        }
    }
}

// On acceptance the parsed value is kept in the dialog's public member: an integer for sweeps, a
// float for the profile time.
TEST_F(ContinueEditDialogsTest, ContinueDialogsHandBackTheValueEntered)
{
    CDlgSurveyContinue sweeps;
    ASSERT_TRUE(TypeAndOk(sweeps, "IDC_1108", QStringLiteral("7")));
    EXPECT_EQ(sweeps.m_nValue, 7);
    CDlgProfileContinueTime minutes;
    ASSERT_TRUE(TypeAndOk(minutes, "IDC_1204", QStringLiteral("12.5")));
    EXPECT_FLOAT_EQ(minutes.m_fValue, 12.5f);
}

// The dialog opens with the given limits shown to two decimals and an empty shift field. Typing a
// shift disables the limit edits and their labels, clearing it enables them again, and OK with a
// shift ignores whatever the limit fields hold.
TEST_F(ContinueEditDialogsTest, SurveyEditShiftDisablesTheLimitsAndSkipsTheirCheck)
{
    CDlgAESSurveyEdit dialog(100.0f, 900.0f);
    dialog.show();
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1001")->text(), QStringLiteral("100.00"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1008")->text(), QStringLiteral("900.00"));
    EXPECT_TRUE(Child<QLineEdit>(dialog, "IDC_1009")->text().isEmpty());
    // An impossible limit that the shift leaves untested.
    Child<QLineEdit>(dialog, "IDC_1001")->setText(QStringLiteral("5000"));
    // Typing a shift is what disables the six controls checked next.
    Child<QLineEdit>(dialog, "IDC_1009")->setText(QStringLiteral("5"));
    for (const char* name : {"IDC_1001", "IDC_1008", "IDC_1812", "IDC_1813", "IDC_1816", "IDC_1817"})
        EXPECT_FALSE(Child<QWidget>(dialog, name)->isEnabled()) << name;
    Child<QLineEdit>(dialog, "IDC_1009")->clear();
    // Only the two edits and their first two labels are checked after the shift is cleared.
    for (const char* name : {"IDC_1001", "IDC_1008", "IDC_1812", "IDC_1813"})
        EXPECT_TRUE(Child<QWidget>(dialog, name)->isEnabled()) << name;
    Child<QLineEdit>(dialog, "IDC_1009")->setText(QStringLiteral("5"));
    // Lower limit 5000 would be refused without a shift; here OK closes with no message.
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_FLOAT_EQ(dialog.m_fShift, 5.0f);
    // The typed 5000 is not taken: the stored lower limit stays at the value the dialog was built
    // with.
    EXPECT_FLOAT_EQ(dialog.m_fLowerLimit, 100.0f);
}

TEST_F(ContinueEditDialogsTest, SurveyEditChecksTheLimitsWithoutAShift)
{
    // An empty refused text means the pair must be accepted and stored; otherwise the single
    // message must contain that text.
    const struct {
        const char* lower;
        const char* upper;
        const char* refused; // empty: accepted
    } cases[] = {
        {"100", "500", ""},
        {"-1", "500", "Lower Limit"},
        {"100", "2401", "Upper Limit"},
        // A reversed range is refused: the crop would leave a curve of negative length.
        {"500", "100", "Upper Limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + ".." + c.upper);
        const size_t before = prompts.MessageCount();
        // Every case starts from the same 50 to 1000 dialog, so the accepted case's stored 100 and
        // 500 can only come from the typed text.
        CDlgAESSurveyEdit dialog(50.0f, 1000.0f);
        dialog.show();
        Child<QLineEdit>(dialog, "IDC_1001")->setText(QLatin1String(c.lower));
        Child<QLineEdit>(dialog, "IDC_1008")->setText(QLatin1String(c.upper));
        Click(dialog, "IDOK");
        if (*c.refused == '\0') {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_FLOAT_EQ(dialog.m_fLowerLimit, 100.0f);
            EXPECT_FLOAT_EQ(dialog.m_fUpperLimit, 500.0f);
        } else {
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_EQ(prompts.MessageCount(), before + 1);
            // Only a fragment of the message is matched; the streamed full text shows what arrived
            // when the match fails.
            EXPECT_TRUE(prompts.LastMessage().text.contains(QLatin1String(c.refused))) << prompts.LastMessage().text.toStdString();
        }
    }
}

// The stored 100.126 and 899.994 show as 100.13 and 899.99. Only the upper field is retyped, so
// the lower limit must come back bit for bit as stored, hence EXPECT_EQ rather than
// EXPECT_FLOAT_EQ.
TEST_F(ContinueEditDialogsTest, SurveyEditKeepsUnchangedLimitsAsStoredNotAsShown)
{
    CDlgAESSurveyEdit dialog(100.126f, 899.994f);
    dialog.show();
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1001")->text(), QStringLiteral("100.13"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "IDC_1008")->text(), QStringLiteral("899.99"));
    Child<QLineEdit>(dialog, "IDC_1008")->setText(QStringLiteral("700"));
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(dialog.m_fLowerLimit, 100.126f); // unchanged: no crop by the rounding
    EXPECT_EQ(dialog.m_fUpperLimit, 700.0f);
}

// Both installed callbacks count the times they are called and would answer OK. A survey and a
// multiplex built empty must return from their continue and edit calls without calling either one.
TEST_F(ContinueEditDialogsTest, ContinueAndEditAnswerCancelWithoutADialogWhenThereIsNoData)
{
    int opened = 0;
    SetContinueEditDialogs(
        [&](ContinueKind, float&) {
            ++opened;
            return platform::IDOK;
        },
        [&](float&, float&, float&) {
            ++opened;
            return platform::IDOK;
        });
    CAESSurvey survey;
    CMultiplex multiplex;
    float additional = 0.0f;
    // With no data, EditContinue must give 2 and EditAcquisition false, and neither may reach a
    // dialog callback.
    EXPECT_EQ(survey.EditContinue(&additional), 2);
    EXPECT_FALSE(survey.EditAcquisition());
    EXPECT_EQ(multiplex.EditContinue(&additional), 2);
    EXPECT_EQ(opened, 0);
    // The callbacks capture the local counter by reference; clearing them stops later code from
    // calling into this finished test's stack.
    SetContinueEditDialogs(nullptr, nullptr);
}
