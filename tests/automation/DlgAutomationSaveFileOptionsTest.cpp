// The save-file options window, driven as a user does: ticks, texts, apply to all, the
// folder picker, and Cancel.
#include "AutomationFixture.h"

#include "automation/DlgAutomationSaveFileOptions.h"
#include "support/Controls.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

using testsupport::Child;
using testsupport::Click;

namespace {

// Searches only the tree's top-level entries for an exact text match and returns the first hit, or
// null when there is none, so the callers below assume the label is present.
QTreeWidgetItem* Item(QTreeWidget& tree, const QString& name)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

// Every test starts with the save folder set to "before" and two acquisition events in the
// schedule, so the apply-to-all tick can be seen reaching the second event; the ASSERT in SetUp
// ends the test if either add gave null.
class DlgSaveFileOptionsTest : public AutomationTest {
protected:
    void SetUp() override
    {
        AutomationTest::SetUp();
        control->SetSaveFolder(Path(QStringLiteral("before")));
        first = control->AddAcquisitionEvent(QStringLiteral("/d/Cu.qln"));
        second = control->AddAcquisitionEvent(QStringLiteral("/d/Ag.qln"));
        ASSERT_TRUE(first && second);
    }
    CAutomationEventAcquisition* first = nullptr;
    CAutomationEventAcquisition* second = nullptr;
};

TEST_F(DlgSaveFileOptionsTest, OkTakesTicksTextsTheFolderAndAppliesToAll)
{
    const QString chosen = Path(QStringLiteral("after"));
    prompts.QueueFolder(chosen);
    QStringList shown;
    // EditSaveFileOptions blocks until its modal dialog closes, so the answerer runs this lambda
    // on the dialog once it is open; answered counts how many times that happened.
    testsupport::ModalAnswerer<CDlgAutomationSaveFileOptions> answerer([&](CDlgAutomationSaveFileOptions& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("IDD_275"));
        auto* tree = Child<QTreeWidget>(dialog, "IDC_1614");
        ASSERT_NE(tree, nullptr);
        // Each entry's text gets a "+" when it starts ticked, so the expected list checks both the
        // order and the starting ticks: only Base File Name and Acquisition Index begin ticked.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            shown.append(tree->topLevelItem(i)->text(0) +
                         (tree->topLevelItem(i)->checkState(0) == Qt::Checked ? QStringLiteral("+") : QString()));
        Item(*tree, QStringLiteral("Base File Name"))->setCheckState(0, Qt::Unchecked);
        Item(*tree, QStringLiteral("Customer ID"))->setCheckState(0, Qt::Checked);
        Child<QLineEdit>(dialog, "IDC_1616")->setText(QStringLiteral("C9"));
        Child<QLineEdit>(dialog, "IDC_1617")->setText(QStringLiteral("Acme"));
        Child<QLineEdit>(dialog, "IDC_1618")->setText(QStringLiteral("S1"));
        auto* folder = Child<QLineEdit>(dialog, "IDC_1620");
        EXPECT_EQ(folder->text(), Path(QStringLiteral("before/")));
        // The picker (IDC_1619) overwrites whatever was typed into the folder field with the
        // queued folder plus a trailing slash.
        folder->setText(QStringLiteral("/typed/is/not/taken"));
        Click(dialog, "IDC_1619");
        EXPECT_EQ(folder->text(), chosen + QLatin1Char('/'));
        Child<QCheckBox>(dialog, "IDC_1301")->setChecked(true);
        Click(dialog, "IDOK");
    });
    EXPECT_TRUE(control->EditSaveFileOptions(first));
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(shown, QStringList({"Date", "Time", "Customer ID", "Customer Name", "Sample ID", "Sample Index",
                                  "Sample Comment", "Sample Angle", "Comment", "Base File Name+", "Acquisition Index+"}));
    // With Base File Name unticked and Customer ID ticked, the name is built from the customer ID
    // and the acquisition index as three digits, which gives "C9 - 001".
    EXPECT_EQ(first->GetSaveFileName(), QStringLiteral("C9 - 001"));
    // The apply-to-all tick carries the customer name and the unticked base name to the second
    // event as well as the edited one.
    for (auto* event : {first, second}) {
        EXPECT_EQ(event->m_options.m_strCustomerName, QStringLiteral("Acme"));
        EXPECT_FALSE(event->m_options.FindComponent(SAVE_FILE_COMPONENT_BASE_FILE_NAME)->m_bInclude);
    }
    EXPECT_EQ(control->GetSaveFolder(), chosen + QLatin1Char('/'));
    // Stored for the next events.
    CAutomationEventAcquisition next(QStringLiteral("/d/Zn.qln"));
    EXPECT_EQ(next.m_options.m_strSampleID, QStringLiteral("S1"));
    EXPECT_TRUE(next.m_options.FindComponent(SAVE_FILE_COMPONENT_CUSTOMER_ID)->m_bInclude);
}

TEST_F(DlgSaveFileOptionsTest, CancelAndARefusedCommaLeaveTheEventAsItWas)
{
    const QString nameBefore = first->GetSaveFileName();
    // Both halves of the test make the same edits: a Date tick, a customer name with a comma, a
    // new folder through the picker and apply to all. Then the given button is pressed.
    auto change = [&](CDlgAutomationSaveFileOptions& dialog, const char* button) {
        auto* tree = Child<QTreeWidget>(dialog, "IDC_1614");
        Item(*tree, QStringLiteral("Date"))->setCheckState(0, Qt::Checked);
        Child<QLineEdit>(dialog, "IDC_1617")->setText(QStringLiteral("Acme, Inc."));
        prompts.QueueFolder(Path(QStringLiteral("elsewhere")));
        Click(dialog, "IDC_1619");
        Child<QCheckBox>(dialog, "IDC_1301")->setChecked(true);
        Click(dialog, button);
    };
    {
        // Cancel makes EditSaveFileOptions return false without showing any message.
        testsupport::ModalAnswerer<CDlgAutomationSaveFileOptions> answerer(
            [&](CDlgAutomationSaveFileOptions& dialog) { change(dialog, "IDCANCEL"); });
        EXPECT_FALSE(control->EditSaveFileOptions(first));
        EXPECT_EQ(prompts.MessageCount(), 0u);
    }
    {
        // OK with a comma in the customer name: told, and the dialog stays open.
        bool openAfterOk = false;
        // The comma is refused while OK is handled, so the dialog is still visible when the lambda
        // reads it. The answerer then closes it some other way, and EditSaveFileOptions still
        // returns false.
        testsupport::ModalAnswerer<CDlgAutomationSaveFileOptions> answerer([&](CDlgAutomationSaveFileOptions& dialog) {
            change(dialog, "IDOK");
            openAfterOk = dialog.isVisible();
        });
        EXPECT_FALSE(control->EditSaveFileOptions(first));
        EXPECT_TRUE(openAfterOk);
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("customer name")));
    }
    // Neither attempt reached the event or the stored folder, so Date stays out, the name is
    // unchanged and the folder still has its starting value.
    EXPECT_FALSE(first->m_options.FindComponent(SAVE_FILE_COMPONENT_DATE)->m_bInclude);
    EXPECT_TRUE(first->m_options.m_strCustomerName.isEmpty());
    EXPECT_EQ(first->GetSaveFileName(), nameBefore);
    EXPECT_EQ(control->GetSaveFolder(), Path(QStringLiteral("before/")));
}
