// The automation window offscreen, driven as a user does: what is enabled idle and
// running, adding, cloning, removing and dragging entries, the minutes field and its
// up-down, comments, and Close.
#include "AutomationFixture.h"

#include "support/HeldClock.h"
#include "automation/AutomationEventSputter.h"
#include "automation/DlgAutomation.h"
#include "platform/StringTable.h"
#include "platform/UpDownControl.h"
#include "support/Controls.h"
#include "support/PumpEvents.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using testsupport::Child;
using testsupport::Click;

// Each test opens the automation window through the scheduler and keeps its schedule list and
// minutes field. TearDown stops any run and waits for its thread to end before the fixture clock
// is set back, so no run outlives its test.
class DlgAutomationTest : public AutomationTest {
protected:
    void SetUp() override
    {
        AutomationTest::SetUp();
        control->ShowAutomationDialog();
        dialog = control->GetDialog();
        ASSERT_NE(dialog, nullptr);
        list = Child<QListWidget>(*dialog, "IDC_1584");
        minutes = Child<QLineEdit>(*dialog, "IDC_1601");
    }
    void TearDown() override
    {
        control->StopNow();
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !control->IsRunThreadActive(); })) << "the run did not stop";
        platform::SetClock(&clock);
        AutomationTest::TearDown();
    }
    // A sputter entry takes its minutes from the field, so the text is set before IDC_1592 is
    // pressed.
    void AddSputter(const QString& text)
    {
        minutes->setText(text);
        Click(*dialog, "IDC_1592");
    }
    // The file prompt is answered from the queue, so pressing IDC_1591 adds that template without
    // a real picker.
    void AddAcquisition(const QString& path)
    {
        prompts.QueueFile(path);
        Click(*dialog, "IDC_1591");
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }
    int SelectedRow() const
    {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.front());
    }
    void Select(int row) { list->setCurrentRow(row); }
    // Gives the ids of the listed controls that exist and are enabled, in the array's order, with
    // the "IDC_" prefix cut off by mid(4) and spaces between them. For example, "IDC_1585" gives
    // "1585". A control that is missing counts as disabled.
    QString Enabled() const
    {
        QStringList names;
        for (const char* name : {"IDC_1585", "IDC_1483", "IDC_1596", "IDC_1289", "IDC_1290", "IDC_1588", "IDC_1590",
                                 "IDC_1591", "IDC_1592", "IDC_1601", "IDC_1602", "IDC_1607", "IDC_1608", "IDC_1593",
                                 "IDC_1618", "IDC_1595", "IDC_1597", "IDC_1503", "IDC_1594", "IDC_1617", "IDC_1600",
                                 "IDC_1612"}) {
            const QWidget* widget = dialog->findChild<QWidget*>(QLatin1String(name));
            if (widget && widget->isEnabled())
                names.append(QString::fromLatin1(name).mid(4));
        }
        return names.join(QLatin1Char(' '));
    }

    CDlgAutomation* dialog = nullptr;
    QListWidget* list = nullptr;
    QLineEdit* minutes = nullptr;
};

TEST_F(DlgAutomationTest, WhatIsEnabledIdleAndRunning)
{
    EXPECT_EQ(dialog->objectName(), QStringLiteral("IDD_273"));
    EXPECT_EQ(minutes->text(), QStringLiteral("1"));
    // With nothing selected, twelve controls are enabled. Selecting the sputter entry adds five
    // more. Selecting the acquisition adds three more again, and IDC_1600 then shows that entry's
    // save-file name.
    const QString idle = QStringLiteral("1585 1289 1290 1588 1590 1591 1592 1601 1602 1607 1608 1593");
    EXPECT_EQ(Enabled(), idle);
    AddSputter(QStringLiteral("2"));
    AddAcquisition(QStringLiteral("/d/Cu.qln"));
    Select(0);
    EXPECT_EQ(Enabled(), idle + QStringLiteral(" 1618 1595 1597 1503 1594"));
    Select(1);
    EXPECT_EQ(Enabled(), idle + QStringLiteral(" 1618 1595 1597 1503 1594 1617 1600 1612"));
    EXPECT_EQ(Child<QLabel>(*dialog, "IDC_1600")->text(), QStringLiteral("Cu - 001"));

    // Running (a stage LS waits): only pause and Stop Now; after Stop Now nothing until the
    // run has ended, then idle again.
    // The stage stays in its first wait until the test lets it go on.
    testsupport::HeldClock held(clock);
    // A YES answer lets IDC_1588 empty the schedule, so the schedule read next is the only one
    // that runs.
    prompts.QueueAnswer(platform::IDYES);
    Click(*dialog, "IDC_1588");
    platform::CTextFile file;
    file.SetContents("X\r\nStage LS\r\npark\r\n");
    ASSERT_TRUE(control->ReadSchedule(file));
    Click(*dialog, "IDC_1585");
    // While a run goes on, only IDC_1483 and IDC_1596 are enabled. Pressing Stop Now (IDC_1596)
    // disables everything until the run thread has ended.
    EXPECT_EQ(Enabled(), QStringLiteral("1483 1596"));
    // Waits until the run has taken its first event and the worker is held inside the clock's
    // wait, so the stop arrives during that wait.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return control->GetCurrentEvent() != nullptr; }));
    ASSERT_TRUE(held.AwaitWorker());
    // The time is read on the manual clock, in microseconds. The check below allows at most 500000
    // of them between Stop Now and the end of the run.
    const int64_t stoppedAt = clock.NowMicroseconds();
    Click(*dialog, "IDC_1596");
    EXPECT_EQ(Enabled(), QString());
    held.Release();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !control->IsRunThreadActive(); }));
    EXPECT_EQ(Enabled(), idle);
    // The stage LS looks at its cancel after every half second.
    EXPECT_LE(clock.NowMicroseconds() - stoppedAt, 500000);
    // The stage event was cut short by the stop, so it is not marked done.
    EXPECT_FALSE(control->Schedule().GetAt(0)->m_bDone);
}

TEST_F(DlgAutomationTest, TheMinutesFieldAndItsUpDown)
{
    // 0.05 is below the 0.1 minimum, so nothing is added and one message names SputterTime with
    // its 0.1 to 1440 range. The top value, 1440, is accepted, and the new entry is selected.
    AddSputter(QStringLiteral("0.05"));
    EXPECT_EQ(list->count(), 0);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    const QString message = prompts.LastMessage().text;
    for (const char* part : {"SputterTime", "0.1", "1440"})
        EXPECT_TRUE(message.contains(QLatin1String(part))) << message.toStdString();
    AddSputter(QStringLiteral("1440"));
    EXPECT_EQ(Texts(), QStringList({"Sputter: 1440 mins."}));
    EXPECT_EQ(SelectedRow(), 0);

    auto* upDown = Child<platform::CUpDownControl>(*dialog, "IDC_1602");
    minutes->setText(QStringLiteral("1.2"));
    // The up-down steps by 0.1 and stops at 1. From 1.2, up gives 1.3, then four downs give 1.2,
    // 1.1, 1 and 1 again.
    upDown->PressUp();
    EXPECT_EQ(minutes->text(), QStringLiteral("1.3"));
    QStringList down;
    for (int i = 0; i < 4; ++i) {
        upDown->PressDown();
        down.append(minutes->text());
    }
    EXPECT_EQ(down, QStringList({"1.2", "1.1", "1", "1"}));
    // Stage adds nothing.
    Click(*dialog, "IDC_1590");
    EXPECT_EQ(list->count(), 1);
}

TEST_F(DlgAutomationTest, CloneRemoveAndRemoveAllKeepASensibleSelection)
{
    // Each new entry becomes the selection, so after three adds the selection is row 2.
    for (const char* m : {"1", "2", "3"})
        AddSputter(QLatin1String(m));
    EXPECT_EQ(SelectedRow(), 2) << "a new entry is selected";
    Select(0);
    // Cloning row 0 puts the copy right after it and selects the copy, which is why the selection
    // is row 1 and the schedule holds four events.
    Click(*dialog, "IDC_1618");
    EXPECT_EQ(Texts(), QStringList({"Sputter: 1 mins.", "Sputter: 1 mins.", "Sputter: 2 mins.", "Sputter: 3 mins."}));
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(control->Schedule().GetCount(), 4);

    Select(3);
    // Removing the last row leaves no selection. Removing row 0 selects the entry that moves up
    // into row 0, so repeated removes keep emptying from the top.
    Click(*dialog, "IDC_1595");
    EXPECT_EQ(SelectedRow(), -1) << "the last entry removed";
    EXPECT_EQ(dialog->SelectedEvent(), nullptr);
    Select(0);
    Click(*dialog, "IDC_1595");
    EXPECT_EQ(Texts(), QStringList({"Sputter: 1 mins.", "Sputter: 2 mins."}));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(dialog->SelectedEvent(), control->Schedule().GetAt(0));
    Click(*dialog, "IDC_1595");
    Click(*dialog, "IDC_1595");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(SelectedRow(), -1);
    EXPECT_EQ(dialog->SelectedEvent(), nullptr);
    EXPECT_TRUE(control->Schedule().IsEmpty());

    AddSputter(QStringLiteral("4"));
    // Remove all first asks string resource 159 as a yes/no warning. NO keeps the entry, and YES
    // empties both the list and the schedule.
    prompts.QueueAnswer(platform::IDNO);
    Click(*dialog, "IDC_1588");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(159));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    prompts.QueueAnswer(platform::IDYES);
    Click(*dialog, "IDC_1588");
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(control->Schedule().IsEmpty());
    EXPECT_EQ(dialog->SelectedEvent(), nullptr);
}

TEST_F(DlgAutomationTest, DraggingTheThirdEntryOntoTheFirstMovesItsEvent)
{
    for (const char* name : {"/d/A.qln", "/d/B.qln", "/d/C.qln"})
        AddAcquisition(QLatin1String(name));
    Select(2);
    // Released over the first entry.
    const QPoint onFirst = list->visualItemRect(list->item(0)).center();
    // Dropping row 2 onto row 0 moves C's event to the front and renumbers the acquisition indexes
    // by position: C becomes 001, A 002 and B 003. The moved entry stays selected.
    dialog->DropDraggedItem(list->currentRow(), list->indexAt(onFirst).row());
    EXPECT_EQ(Texts(), QStringList({"Acquisition: C - 001", "Acquisition: A - 002", "Acquisition: B - 003"}));
    EXPECT_EQ(SelectedRow(), 0);
    auto* moved = dynamic_cast<CAutomationEventAcquisition*>(control->Schedule().GetAt(0));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->m_strTemplatePath, QStringLiteral("/d/C.qln"));
    EXPECT_EQ(moved->m_nAcquisitionIndex, 1);
}

TEST_F(DlgAutomationTest, CommentsAndCloseAndShowAgain)
{
    AddSputter(QStringLiteral("1"));
    AddAcquisition(QStringLiteral("/d/Cu.qln"));
    auto* comment = Child<QLineEdit>(*dialog, "IDC_1503");
    Select(0);
    // Selecting all first makes the typed keys replace the comment. Each keystroke reaches the
    // event, and the list and IDC_1594 show the comment before the minutes.
    comment->setFocus();
    comment->selectAll();
    QTest::keyClicks(comment, QStringLiteral("a, b"));
    EXPECT_EQ(control->Schedule().GetAt(0)->m_strComment, QStringLiteral("a, b"));
    EXPECT_EQ(Texts().value(0), QStringLiteral("Sputter: a, b, 1 mins."));
    EXPECT_EQ(Child<QLabel>(*dialog, "IDC_1594")->text(), QStringLiteral("Sputter Event:\na, b\nTime: 1 mins."));

    Select(1);
    comment->setFocus();
    // In the acquisition's comment the typed comma is refused. It is dropped from both the field
    // and the event, with one message, whereas the sputter comment above kept its comma.
    QTest::keyClicks(comment, QStringLiteral("a,"));
    EXPECT_EQ(control->Schedule().GetAt(1)->m_strComment, QStringLiteral("a"));
    EXPECT_EQ(comment->text(), QStringLiteral("a"));
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(Texts().value(1), QStringLiteral("Acquisition: a, Cu - 001"));

    // Cancel only hides the window. Showing it again gives back the same window, with its list and
    // selection kept.
    Click(*dialog, "IDCANCEL");
    EXPECT_FALSE(dialog->isVisible());
    control->ShowAutomationDialog();
    EXPECT_EQ(control->GetDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Texts(), QStringList({"Sputter: a, b, 1 mins.", "Acquisition: a, Cu - 001"}));
    EXPECT_EQ(SelectedRow(), 1);

    // The window goes (as with the main window): the scheduler forgets it.
    delete dialog;
    EXPECT_EQ(control->GetDialog(), nullptr);
}
