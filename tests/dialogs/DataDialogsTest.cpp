// The raw-data edit and shift dialogs driven through their controls: list lines, the
// value edit with its arrows, Modify and Enter, the shift's edit, scroll bar and
// description, and the confirmations and range message through the prompts seam.
#include "dialogs/DlgEditData.h"
#include "dialogs/DlgShiftData.h"
#include "instrument/DialogRoutines.h"
#include "platform/Prompts.h"
#include "platform/UpDownControl.h"
#include "support/Controls.h"
#include "support/KeyInput.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

using testsupport::Child;
using testsupport::Click;

// A curve of count points: value(i).
template <typename F>
CData<float> Curve(int count, F value)
{
    // Fills point i with value(i) through Set, whose argument order is value first, then index.
    CData<float> curve(count);
    for (int i = 0; i < count; ++i)
        curve.Set(value(i), i);
    return curve;
}

// The prompts member records every message the dialogs raise, so a test can assert that none was
// asked.
struct DataDialogsTest : ::testing::Test {
    testsupport::ScopedPrompts prompts;
};

// A missing row gives an empty string, so an out-of-range row fails the comparison instead of
// dereferencing null.
QString Line(const CDlgEditData& dialog, int row)
{
    const QListWidgetItem* item = Child<QListWidget>(dialog, "IDC_1614")->item(row);
    return item ? item->text() : QString();
}

// Both the edit dialog and the shift dialog use this object name for their value field.
QLineEdit* Value(const QWidget& dialog) { return Child<QLineEdit>(dialog, "IDC_1000"); }

} // namespace

// The arrow step depends on the curve's highest value. With a peak of 4999 the step is 1, at 20000
// it is 10, and at 60000 it is 100. One press up from 0, then two down, ends at minus one step.
TEST_F(DataDialogsTest, TheArrowsStepTheValueByOneTenOrAHundredAfterTheCurvesSpan)
{
    const struct {
        float highest;
        const char* afterUp;
        const char* afterDown;
    } cases[] = {{4999.0f, "1", "-1"}, {20000.0f, "10", "-10"}, {60000.0f, "100", "-100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        CDlgEditData dialog(Curve(3, [&](int i) { return i == 2 ? c.highest : 0.0f; }), TECHNIQUE_AES, 100, 102, 1);
        dialog.show();
        // Selecting row 0 loads that point's value, 0, into the edit that the arrows step.
        Child<QListWidget>(dialog, "IDC_1614")->setCurrentRow(0);
        EXPECT_EQ(Value(dialog)->text(), QStringLiteral("0"));
        auto* upDown = Child<platform::CUpDownControl>(dialog, "IDC_1253");
        upDown->PressUp();
        EXPECT_EQ(Value(dialog)->text(), QLatin1String(c.afterUp));
        upDown->PressDown();
        upDown->PressDown();
        EXPECT_EQ(Value(dialog)->text(), QLatin1String(c.afterDown));
        // Only Modify stores it.
        EXPECT_EQ(dialog.m_data.GetAt(0), 0.0f);
    }
}

// The energies run from 100 to 102 in steps of 0.1 over 21 points, so row 10 sits at 101 eV. The
// list shows point 10's value 1010.4 as 1010, while the edit and the label above it show the
// selected point in full.
TEST_F(DataDialogsTest, ListLinesShowEnergiesAtDisplayPrecisionAndTheSelectedPointAboveTheEdit)
{
    CDlgEditData dialog(Curve(21, [](int i) { return 1000.0f + float(i) + 0.4f; }), TECHNIQUE_AES, 100, 102, 0.1f);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("IDD_224"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Raw Data"));
    auto* list = Child<QListWidget>(dialog, "IDC_1614");
    ASSERT_EQ(list->count(), 21);
    EXPECT_EQ(Line(dialog, 0), QStringLiteral("100\t1000"));
    EXPECT_EQ(Line(dialog, 10), QStringLiteral("101\t1010"));
    list->setCurrentRow(10);
    EXPECT_EQ(Child<QLabel>(dialog, "IDC_1254")->text(), QStringLiteral("101 eV"));
    EXPECT_EQ(Value(dialog)->text(), QStringLiteral("1010.4"));
}

// ShortForm keeps at most three decimals and then drops trailing zeros and a bare point, so
// 1234.5678 gives 1234.568 and 12.0 gives 12.
TEST_F(DataDialogsTest, ShortFormsDropTrailingZerosAndPoint)
{
    const std::pair<float, const char*> cases[] = {
        {12.5f, "12.5"}, {12.0f, "12"}, {0.125f, "0.125"}, {1234.5678f, "1234.568"}, {0.0f, "0"}, {-3.1f, "-3.1"}};
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(CDlgEditData::ShortForm(value), QLatin1String(shown)) << value;
}

TEST_F(DataDialogsTest, ModifyAndEnterStoreTheValueAtTheSelectedPointOnly)
{
    CDlgEditData dialog(Curve(5, [](int i) { return float(10 * i); }), TECHNIQUE_AES, 100, 104, 1);
    dialog.show();
    auto* list = Child<QListWidget>(dialog, "IDC_1614");

    // With no point selected Modify changes nothing.
    testsupport::Type(Value(dialog), QStringLiteral("777"));
    Click(dialog, "IDC_1251");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialog.m_data.GetAt(i), float(10 * i));
    EXPECT_EQ(Line(dialog, 2), QStringLiteral("102\t20"));

    // Modify writes the typed value into the selected point, refreshes that line and the curve
    // maximum, and keeps the same row selected.
    list->setCurrentRow(2);
    testsupport::Type(Value(dialog), QStringLiteral("777"));
    Click(dialog, "IDC_1251");
    EXPECT_EQ(dialog.m_data.GetAt(2), 777.0f);
    EXPECT_EQ(dialog.m_data.GetMaximum(), 777.0f);
    EXPECT_EQ(Line(dialog, 2), QStringLiteral("102\t777"));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(list->currentItem()->isSelected());

    // Enter in the edit is Modify, not OK; text that is no number stores 0.
    list->setCurrentRow(4);
    testsupport::Type(Value(dialog), QStringLiteral("abc"));
    // Return in the value edit acts as Modify and leaves the dialog open. The text "abc" is stored
    // as 0 without any message, and no line is added.
    QTest::keyClick(Value(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(dialog.m_data.GetAt(4), 0.0f);
    EXPECT_EQ(Line(dialog, 4), QStringLiteral("104\t0"));
    EXPECT_EQ(list->count(), 5);
}

// After an edit, OK asks an OK/Cancel question. Cancel leaves the dialog open with the edit still
// stored, and a second OK answered OK closes it as accepted.
TEST_F(DataDialogsTest, OkAsksTheRawDataQuestionAndCancelThereKeepsEveryEdit)
{
    CDlgEditData dialog(Curve(3, [](int i) { return float(i); }), TECHNIQUE_AES, 100, 102, 1);
    dialog.show();
    Child<QListWidget>(dialog, "IDC_1614")->setCurrentRow(1);
    testsupport::Type(Value(dialog), QStringLiteral("50"));
    Click(dialog, "IDC_1251");

    // Answers are queued before the click that asks, because the question is put while the click
    // is being handled.
    prompts.QueueAnswer(platform::IDCANCEL);
    Click(dialog, "IDOK");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    const testsupport::AskedMessage asked = prompts.LastMessage();
    EXPECT_EQ(asked.text, QStringLiteral("Editing of raw data cannot be undone. If you are unsure of the  results, "
                                         "choose Cancel, then save the acquisition before continuing."));
    EXPECT_EQ(asked.caption, QStringLiteral("Kivra"));
    EXPECT_EQ(asked.type, platform::MB_OKCANCEL);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_data.GetAt(1), 50.0f);

    prompts.QueueAnswer(platform::IDOK);
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_data.GetAt(1), 50.0f);
}

// Built with energies 100 to 1100 and step 1, the shift range is a quarter of the 1000 eV span on
// each side: minus 250 to 250. The scroll bar runs from 0 to 500, one position per step, with 250
// as zero shift.
TEST_F(DataDialogsTest, TheShiftRangeIsAQuarterOfTheSpanAndTheScrollBarStepsThroughIt)
{
    CDlgShiftData dialog(0, 100, 1100, 1);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("IDD_225"));
    EXPECT_EQ(dialog.m_fMinShift, -250.0f);
    EXPECT_EQ(dialog.m_fMaxShift, 250.0f);
    auto* scroll = Child<QScrollBar>(dialog, "IDC_1257");
    EXPECT_EQ(scroll->minimum(), 0);
    EXPECT_EQ(scroll->maximum(), 500);
    EXPECT_EQ(scroll->value(), 250);
    EXPECT_EQ(Value(dialog)->text(), QStringLiteral("0"));
    EXPECT_EQ(Child<QLabel>(dialog, "IDC_1816")->text(), QStringLiteral("eV"));
    EXPECT_TRUE(Child<QRadioButton>(dialog, "IDC_1255")->isChecked());

    const struct {
        QAbstractSlider::SliderAction action;
        float shift;
        int position;
    } steps[] = {{QAbstractSlider::SliderPageStepAdd, 5, 255},   {QAbstractSlider::SliderSingleStepAdd, 6, 256},
                 {QAbstractSlider::SliderSingleStepSub, 5, 255}, {QAbstractSlider::SliderPageStepSub, 0, 250},
                 {QAbstractSlider::SliderToMaximum, 250, 500},   {QAbstractSlider::SliderSingleStepAdd, 250, 500},
                 {QAbstractSlider::SliderToMinimum, -250, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        scroll->triggerAction(s.action);
        EXPECT_EQ(dialog.m_fShift, s.shift);
        EXPECT_EQ(scroll->value(), s.position);
        EXPECT_EQ(Value(dialog)->text(), QString::number(s.shift));
    }
    // Dragging the thumb: its position less the middle, in steps.
    scroll->setSliderDown(true);
    scroll->setSliderPosition(300);
    scroll->setSliderDown(false);
    EXPECT_EQ(dialog.m_fShift, 50.0f);
    EXPECT_EQ(Value(dialog)->text(), QStringLiteral("50"));
}

// A negative shift is described at the top energy and a positive one at the bottom: minus 20 moves
// 1100 to 1080 and puts the scroll bar at 250 minus 20, which is 230.
TEST_F(DataDialogsTest, TheDescriptionFollowsTheTypedShiftAndAnOutOfRangeShiftIsRefused)
{
    CDlgShiftData dialog(0, 100, 1100, 1);
    dialog.show();
    auto* description = Child<QLabel>(dialog, "IDC_1258");
    auto* scroll = Child<QScrollBar>(dialog, "IDC_1257");
    testsupport::Type(Value(dialog), QStringLiteral("-20"));
    EXPECT_EQ(description->text(), QStringLiteral("Data at 1100 eV will shift to 1080 eV."));
    EXPECT_EQ(scroll->value(), 230);
    testsupport::Type(Value(dialog), QStringLiteral("20"));
    EXPECT_EQ(description->text(), QStringLiteral("Data at 100 eV will shift to 120 eV."));

    // An out-of-range 300 stays in the field as typed, while the stored shift and the scroll bar
    // are held at 250 and 500. OK then refuses it with the range message and stays open.
    testsupport::Type(Value(dialog), QStringLiteral("300"));
    EXPECT_EQ(Value(dialog)->text(), QStringLiteral("300"));
    EXPECT_EQ(scroll->value(), 500);
    EXPECT_EQ(dialog.m_fShift, 250.0f);
    Click(dialog, "IDOK");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("You have entered a value outside the range for Shift. "
                                                         "Please enter a value between -250 and 250."));
}

// A shift set before show appears in the field. Choosing raw data makes OK ask a question. Cancel
// keeps raw data chosen, and OK answered OK closes with m_bTransformed false and the shift
// unchanged.
TEST_F(DataDialogsTest, RawDataAsksItsQuestionAndCancelThereKeepsRawDataChosen)
{
    CDlgShiftData dialog(0, 100, 1100, 1);
    dialog.m_fShift = 12.5f;
    dialog.show();
    EXPECT_EQ(Value(dialog)->text(), QStringLiteral("12.5"));
    Child<QRadioButton>(dialog, "IDC_1256")->click();
    prompts.QueueAnswer(platform::IDCANCEL);
    Click(dialog, "IDOK");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Shifting of raw data cannot be undone. If you are unsure of "
                                                         "the  results, choose Cancel, then save the acquisition "
                                                         "before continuing."));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_OKCANCEL);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Child<QRadioButton>(dialog, "IDC_1256")->isChecked());

    prompts.QueueAnswer(platform::IDOK);
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.m_bTransformed);
    EXPECT_EQ(dialog.m_fShift, 12.5f);
    // The transformed data need no question.
    CDlgShiftData other(0, 100, 1100, 1);
    other.show();
    Click(other, "IDOK");
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(other.m_bTransformed);
    EXPECT_EQ(prompts.MessageCount(), 2u);
}
