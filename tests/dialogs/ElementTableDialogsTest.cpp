// The element table dialogs on a small table in the test's settings folder, driven by
// their controls: the list and its table line, the enabling of Edit and Remove, new,
// edited and removed records, another table or the default one, OK with the save
// question and Cancel, and the record dialog's name check; answers come through the
// prompts seam.
#include "acquisition/ElementTable.h"
#include "dialogs/DlgAESElementEdit.h"
#include "dialogs/DlgAESElementSelect.h"
#include "dialogs/ElementListBox.h"
#include "dialogs/ElementSelection.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "settings/SettingsTree.h"
#include "support/Controls.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using testsupport::Child;
using testsupport::Click;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// In each fixture record a dash marks an empty field. The list line built from a record holds its
// first five fields, Sens3 and the comment, so Cu1's dash comment shows as nothing after the last
// tab.
const QByteArray kHeader = "# Element\tPeak\tDiffPeak\tLowerEnergy\tUpperEnergy\tBackgroundE1\tBackgroundE2\t"
                           "EVPerStep\tSweeps\tSens3\tSens5\tSens10\tComment\r\n";
const QByteArray kCu1 = "Cu1\t920\t918\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\t-\r\n";
const QByteArray kFe2 = "Fe2\t703\t703\t690\t720\t-\t-\t0.5\t10\t0.2\t0.18\t0.16\tIron\r\n";
const QByteArray kO1 = "O1\t510\t503\t490\t530\t480\t540\t1\t5\t0.5\t0.4\t0.3\tOxygen KLL\r\n";
// kTable is written as the default table before each test, and kOther is a one-record table for
// the switching tests.
const QByteArray kTable = kHeader + kCu1 + kFe2 + kO1;
const QByteArray kOther = kHeader + "Ag1\t356\t351\t340\t370\t-\t-\t1\t5\t0.95\t-\t-\t-\r\n";

QString Folder()
{
    QString folder;
    CElementTable::GetFolderPath(folder);
    return folder;
}

QString DefaultPath() { return Folder() + "elem_aes.tbl"; }

// Loads a string resource and replaces its %1 with the insert; an empty insert returns the text as
// loaded.
QString Message(unsigned id, const QString& insert = QString())
{
    QString text = platform::LoadStringResource(id);
    return insert.isEmpty() ? text : text.replace(QLatin1String("%1"), insert);
}

// What the user types into the record dialog before OK.
using RecordAnswer = std::function<void(CDlgAESElementEdit&)>;

class ElementTableDialogsTest : public ::testing::Test {
protected:
    // The settings tree is installed first because the folder and settings paths below are read
    // through it. Clearing both the folder and the settings file stops a table choice made by one
    // test from reaching the next.
    void SetUp() override
    {
        SetSettingsTree(&tree);
        QDir(Folder()).removeRecursively();
        QFile::remove(GetSettingsFilePath());
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_TRUE(WriteFileBytes(DefaultPath(), kTable));
    }
    void TearDown() override
    {
        QDir(Folder()).removeRecursively();
        QFile::remove(GetSettingsFilePath());
        SetSettingsTree(nullptr);
    }

    // The select dialog opened on the table in use and shown.
    std::unique_ptr<CDlgAESElementSelect> Open(const QString& initialName = QString())
    {
        // OnInitDialog loads the table and must succeed here; the test whose load fails uses exec
        // instead.
        auto dialog = std::make_unique<CDlgAESElementSelect>(initialName, nullptr);
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        return dialog;
    }
    static CElementListBox& List(const QWidget& dialog) { return *Child<CElementListBox>(dialog, "IDC_1806"); }
    static QStringList Lines(const QWidget& dialog) { return List(dialog).Lines(); }
    static QString TableLine(const QWidget& dialog) { return Child<QLabel>(dialog, "IDC_1695")->text(); }
    // Clears the selection, then selects the given rows; an empty list leaves nothing selected.
    static void Select(const QWidget& dialog, std::initializer_list<int> rows)
    {
        List(dialog).clearSelection();
        for (int row : rows)
            List(dialog).item(row)->setSelected(true);
    }
    static QLineEdit* Field(const QWidget& dialog, const char* id) { return Child<QLineEdit>(dialog, id); }
    // Clicks a button of the select dialog that opens the record dialog, answering it.
    static int ClickWithRecord(const QWidget& dialog, const char* button, RecordAnswer answer)
    {
        testsupport::ModalAnswerer<CDlgAESElementEdit> answerer([&](CDlgAESElementEdit& edit) {
            answer(edit);
            Click(edit, "IDOK");
        });
        Click(dialog, button);
        return answerer.answered;
    }
    // All messages asked so far, in the order they were asked.
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& message : prompts.Messages())
            texts << message.text;
        return texts;
    }

    CSettingsTree tree;
    testsupport::ScopedPrompts prompts;
};

} // namespace

// The three records are listed in file order under the default table's line. Edit and Remove are
// enabled only while at least one line is selected, and nothing is asked.
TEST_F(ElementTableDialogsTest, TheListShowsEveryRecordUnderTheTableLineAndEditAndRemoveFollowTheSelection)
{
    auto dialog = Open();
    EXPECT_EQ(dialog->objectName(), "IDD_169");
    EXPECT_EQ(dialog->windowTitle(), "Select Element");
    EXPECT_EQ(Lines(*dialog), QStringList({"Cu1\t920\t918\t900\t940\t0.22\t", "Fe2\t703\t703\t690\t720\t0.2\tIron",
                                           "O1\t510\t503\t490\t530\t0.5\tOxygen KLL"}));
    EXPECT_EQ(TableLine(*dialog), "Table File: Default (elem_aes.tbl)");
    auto* edit = Child<QPushButton>(*dialog, "IDC_1907");
    auto* remove = Child<QPushButton>(*dialog, "IDC_1910");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    Select(*dialog, {0, 2});
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    Select(*dialog, {});
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(ElementTableDialogsTest, EditingARecordAndSavingOnOkWritesTheTableFile)
{
    // An edit that changes nothing still counts as a change: Yes writes the fixture again
    // byte for byte.
    {
        auto dialog = Open();
        Select(*dialog, {0});
        // An edit that changes nothing still marks the table changed, so OK asks the save question
        // (resource 123), and Yes rewrites the fixture unchanged.
        EXPECT_EQ(ClickWithRecord(*dialog, "IDC_1907", [](CDlgAESElementEdit&) {}), 1);
        prompts.QueueAnswer(platform::IDYES);
        Click(*dialog, "IDOK");
        EXPECT_EQ(Texts(), QStringList({Message(123)}));
        EXPECT_EQ(ReadFileBytes(DefaultPath()), kTable);
    }
    prompts.Clear();

    // A double click edits: the name is read-only, the comment has the focus, and the new
    // factor is written.
    auto dialog = Open();
    bool readOnly = false;
    QWidget* focused = nullptr;
    QWidget* comment = nullptr;
    // The answerer records whether the name is read-only and which widget has focus, then changes
    // the Sens3 factor to 0.25.
    testsupport::ModalAnswerer<CDlgAESElementEdit> answerer([&](CDlgAESElementEdit& edit) {
        readOnly = Field(edit, "IDC_1507")->isReadOnly();
        EXPECT_EQ(Field(edit, "IDC_1507")->text(), "Cu1");
        EXPECT_EQ(Field(edit, "IDC_1514")->text(), "0.22");
        EXPECT_EQ(Field(edit, "IDC_1911")->text(), "1");
        focused = edit.focusWidget();
        comment = Field(edit, "IDC_1503");
        Field(edit, "IDC_1514")->setText("0.25");
        Click(edit, "IDOK");
    });
    Select(*dialog, {0});
    // The signal is emitted directly, so the list's double-click handling runs without a simulated
    // mouse.
    emit List(*dialog).itemDoubleClicked(List(*dialog).item(0));
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(focused, comment);
    EXPECT_EQ(Lines(*dialog).front(), "Cu1\t920\t918\t900\t940\t0.25\t");
    prompts.QueueAnswer(platform::IDYES);
    Click(*dialog, "IDOK");
    ASSERT_NE(dialog->GetSelectedNames(), nullptr);
    EXPECT_EQ(*dialog->GetSelectedNames(), QStringList({"Cu1"}));
    // The text "\t0.22\t" occurs only in the Cu1 record, so one replacement gives the expected
    // file.
    QByteArray expected = kTable;
    expected.replace("\t0.22\t", "\t0.25\t");
    EXPECT_EQ(ReadFileBytes(DefaultPath()), expected);
}

TEST_F(ElementTableDialogsTest, ANewElementOfAnExistingNameAnsweredNoLeavesTheRecordButOkStillAsksToSave)
{
    auto dialog = Open();
    QString ev, sweeps;
    bool nameEditable = false;
    prompts.QueueAnswer(platform::IDNO); // to replace Fe2?
    // The new record's dialog opens with 0.5 eV per step and 10 sweeps, and the name is editable.
    // Naming it Fe2 triggers a Yes/No question (resource 124); No leaves Fe2 as it was and the
    // list at three lines.
    EXPECT_EQ(ClickWithRecord(*dialog, "IDC_1904",
                              [&](CDlgAESElementEdit& edit) {
                                  ev = Field(edit, "IDC_1911")->text();
                                  sweeps = Field(edit, "IDC_1108")->text();
                                  nameEditable = !Field(edit, "IDC_1507")->isReadOnly();
                                  Field(edit, "IDC_1507")->setText("Fe2");
                                  Field(edit, "IDC_1406")->setText("1");
                              }),
              1);
    EXPECT_EQ(ev, "0.5");
    EXPECT_EQ(sweeps, "10");
    EXPECT_TRUE(nameEditable);
    EXPECT_EQ(Texts(), QStringList({Message(124, "Fe2")}));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_EQ(dialog->Table()->FindByName("Fe2")->peak, "703");
    EXPECT_EQ(Lines(*dialog).size(), 3);

    // A new name gets its record and line at once.
    ClickWithRecord(*dialog, "IDC_1904", [](CDlgAESElementEdit& edit) {
        Field(edit, "IDC_1507")->setText("Ni3");
        Field(edit, "IDC_1511")->setText("848");
    });
    EXPECT_EQ(Lines(*dialog).at(1), "Fe2\t703\t703\t690\t720\t0.2\tIron");
    EXPECT_EQ(Lines(*dialog).at(2), "Ni3\t\t848\t\t\t\t");
    EXPECT_EQ(dialog->Table()->Records().back()->evPerStep, "0.5");

    // The table has changed, so OK still asks to save; No leaves the file byte for byte as the
    // fixture.
    prompts.Clear();
    prompts.QueueAnswer(platform::IDNO);
    Click(*dialog, "IDOK");
    EXPECT_EQ(Texts(), QStringList({Message(123)}));
    EXPECT_EQ(ReadFileBytes(DefaultPath()), kTable);
}

TEST_F(ElementTableDialogsTest, RemovingTwoLinesAsksForEachAndTakesOnlyThoseAnsweredYes)
{
    auto dialog = Open();
    // Removing two selected lines asks once per line, in list order. Here No keeps Cu1 and Yes
    // removes O1.
    Select(*dialog, {0, 2});
    prompts.QueueAnswer(platform::IDNO);
    prompts.QueueAnswer(platform::IDYES);
    Click(*dialog, "IDC_1910");
    EXPECT_EQ(Texts(), QStringList({Message(122, "Cu1"), Message(122, "O1")}));
    EXPECT_EQ(Lines(*dialog).size(), 2);
    EXPECT_TRUE(Lines(*dialog).at(0).startsWith("Cu1\t"));
    EXPECT_TRUE(Lines(*dialog).at(1).startsWith("Fe2\t"));
    EXPECT_EQ(dialog->Table()->FindByName("O1"), nullptr);
    // Cu1 is still selected.
    EXPECT_TRUE(Child<QPushButton>(*dialog, "IDC_1910")->isEnabled());
    prompts.QueueAnswer(platform::IDYES);
    Click(*dialog, "IDOK");
    EXPECT_EQ(ReadFileBytes(DefaultPath()), kHeader + kCu1 + kFe2);
}

// OK with nothing selected gives a non-null empty name list and asks nothing. Cancel after a
// removal gives a null list, asks only the removal question and leaves the file as the fixture.
TEST_F(ElementTableDialogsTest, OkWithNothingSelectedGivesAnEmptyListAndCancelGivesNoneAndSavesNothing)
{
    {
        auto dialog = Open();
        Click(*dialog, "IDOK");
        ASSERT_NE(dialog->GetSelectedNames(), nullptr);
        EXPECT_TRUE(dialog->GetSelectedNames()->isEmpty());
        EXPECT_EQ(prompts.MessageCount(), 0u);
    }
    auto dialog = Open();
    Select(*dialog, {1});
    prompts.QueueAnswer(platform::IDYES);
    Click(*dialog, "IDC_1910");
    Select(*dialog, {0});
    Click(*dialog, "IDCANCEL");
    EXPECT_EQ(dialog->GetSelectedNames(), nullptr);
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(ReadFileBytes(DefaultPath()), kTable);
}

// The name takes 12 characters, the comment 32, and each numeric field 12. OK with an empty name
// shows resource 121 as information and moves focus to the name; sixteen typed letters are cut to
// twelve.
TEST_F(ElementTableDialogsTest, TheRecordDialogRefusesAnEmptyNameAndTakesNoMoreThanARecordHolds)
{
    CDlgAESElementEdit edit;
    edit.show();
    EXPECT_EQ(edit.objectName(), "IDD_184");
    EXPECT_EQ(Field(edit, "IDC_1507")->maxLength(), 12);
    EXPECT_EQ(Field(edit, "IDC_1503")->maxLength(), 32);
    for (const char* id : {"IDC_1406", "IDC_1511", "IDC_1911", "IDC_1108", "IDC_1401", "IDC_1305", "IDC_1514"})
        EXPECT_EQ(Field(edit, id)->maxLength(), 12) << id;
    Field(edit, "IDC_1503")->setFocus();
    Click(edit, "IDOK");
    EXPECT_TRUE(edit.isVisible());
    EXPECT_EQ(Texts(), QStringList({Message(121)}));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_EQ(edit.focusWidget(), Field(edit, "IDC_1507"));
    QTest::keyClicks(Field(edit, "IDC_1507"), "Abcdefghijklmnop");
    Click(edit, "IDOK");
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    EXPECT_EQ(edit.m_strName, "Abcdefghijkl");
}

TEST_F(ElementTableDialogsTest, ATableThatDoesNotLoadEndsTheDialogAsACancelWithoutShowingIt)
{
    // Without the folder the table cannot load. exec returns Rejected before the dialog is shown,
    // so the answerer never runs, and two messages explain why.
    QDir(Folder()).removeRecursively();
    testsupport::ModalAnswerer<CDlgAESElementSelect> answerer([](CDlgAESElementSelect&) {});
    CDlgAESElementSelect dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(answerer.answered, 0);
    // The missing folder is named first.
    EXPECT_EQ(Texts(), QStringList({"The folder " + QDir::cleanPath(Folder()) + " does not exist.\n"
                                    + Message(113, "elem_aes.tbl")}));
    // The vector starts with one entry so the test can prove that a cancelled selection empties
    // it.
    std::vector<ElementRecord> chosen(1);
    EXPECT_EQ(SelectElements(nullptr, QString(), chosen), platform::IDCANCEL);
    EXPECT_TRUE(chosen.empty());
}

// SelectElements preselects the line named O1. Rows are selected as 2 then 1, yet the records come
// back in list order, Fe2 then O1, with their fields.
TEST_F(ElementTableDialogsTest, TheSelectionSeamHandsBackTheChosenRecordsInListOrder)
{
    QStringList preselected;
    testsupport::ModalAnswerer<CDlgAESElementSelect> answerer([&](CDlgAESElementSelect& dialog) {
        for (int row : List(dialog).SelectedRows())
            preselected << List(dialog).item(row)->text();
        Select(dialog, {2, 1});
        Click(dialog, "IDOK");
    });
    std::vector<ElementRecord> chosen;
    ASSERT_EQ(SelectElements(nullptr, "O1", chosen), platform::IDOK);
    EXPECT_EQ(preselected, QStringList({"O1\t510\t503\t490\t530\t0.5\tOxygen KLL"}));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].name, "Fe2");
    EXPECT_EQ(chosen[0].sens3, "0.2");
    EXPECT_EQ(chosen[1].name, "O1");
    EXPECT_EQ(chosen[1].upperEnergy, "530");
}

TEST_F(ElementTableDialogsTest, LinesAreFoundByTheirExactNameNotByAPrefixWithoutCase)
{
    // "cu1" sorts before "Cu1" (its line compares lower), so a search for a line beginning
    // with "Cu1" without regard to case would hit it.
    const QByteArray lower = "cu1\t100\t98\t90\t110\t-\t-\t1\t5\t0.1\t-\t-\t-\r\n";
    // The table here holds Cu1 and a lower-case cu1 that the list shows first.
    ASSERT_TRUE(WriteFileBytes(DefaultPath(), kHeader + kCu1 + lower));
    const QString cu1Line = "Cu1\t920\t918\t900\t940\t0.22\t";
    const QString lowerLine = "cu1\t100\t98\t90\t110\t0.1\t";
    // Each case opens the dialog with Cu1 as the initial name, acts, and checks the lines and the
    // selection. The record count must equal the line count, so the lower-case record is never
    // replaced or removed along with Cu1.
    const struct {
        const char* what;
        std::function<void(CDlgAESElementSelect&)> act;
        QStringList lines;
        QStringList selected;
    } cases[] = {
        {"the initial selection", [](CDlgAESElementSelect&) {}, {lowerLine, cu1Line}, {cu1Line}},
        {"the replace after the question",
         [&](CDlgAESElementSelect& dialog) {
             prompts.QueueAnswer(platform::IDYES);
             ClickWithRecord(dialog, "IDC_1904", [](CDlgAESElementEdit& edit) {
                 Field(edit, "IDC_1507")->setText("Cu1");
                 Field(edit, "IDC_1406")->setText("921");
             });
         },
         {lowerLine, "Cu1\t921\t\t\t\t\t"},
         {}},
        {"the removal",
         [&](CDlgAESElementSelect& dialog) {
             prompts.QueueAnswer(platform::IDYES);
             Click(dialog, "IDC_1910");
         },
         {lowerLine},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Open("Cu1");
        c.act(*dialog);
        EXPECT_EQ(Lines(*dialog), c.lines);
        QStringList selected;
        for (int row : List(*dialog).SelectedRows())
            selected << List(*dialog).item(row)->text();
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(dialog->Table()->Records().size(), size_t(c.lines.size()));
    }
}

TEST_F(ElementTableDialogsTest, DefaultTableAfterAnotherTableShowsTheDefaultLineAndList)
{
    // The file dialog request must ask to open a .tbl file in the table folder. Picking other.tbl
    // shows its single record, a table line without "Default", and stores the name as the setting.
    ASSERT_TRUE(WriteFileBytes(Folder() + "other.tbl", kOther));
    auto dialog = Open();
    prompts.QueueFile(Folder() + "other.tbl");
    Click(*dialog, "IDC_1692");
    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    const platform::FileDialogRequest request = prompts.FileRequests().front();
    EXPECT_EQ(request.title, "Select the AES Element Table File");
    EXPECT_EQ(platform::FilterListFromWindowsFilter(request.filter), QStringList({"Element Table Files (*.tbl)"}));
    EXPECT_EQ(request.initialFolder, Folder());
    EXPECT_TRUE(request.open);
    EXPECT_EQ(TableLine(*dialog), "Table File: other.tbl");
    EXPECT_EQ(Lines(*dialog), QStringList({"Ag1\t356\t351\t340\t370\t0.95\t"}));
    EXPECT_EQ(CElementTable::GetFileNameSetting(), "other.tbl");

    // Default Table goes back to elem_aes.tbl, its three records and its setting, without asking
    // anything.
    Click(*dialog, "IDC_1693");
    EXPECT_EQ(TableLine(*dialog), "Table File: Default (elem_aes.tbl)");
    EXPECT_EQ(Lines(*dialog).size(), 3);
    EXPECT_EQ(CElementTable::GetFileNameSetting(), "elem_aes.tbl");
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// The cases are: a table from outside is copied into the folder when no file there has its name;
// when one does, Yes replaces it and No keeps it and stays on the default table; an unreadable
// pick only reports resource 113. The outside file is never altered.
TEST_F(ElementTableDialogsTest, ATableFromOutsideTheFolderIsCopiedInOnlyWhereNothingIsReplacedUnasked)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + "/lab.tbl";
    ASSERT_TRUE(WriteFileBytes(outside, kOther));
    const QString inside = Folder() + "lab.tbl";
    const QByteArray older = kHeader + kCu1;
    const struct {
        const char* what;
        bool tableInside;
        int answer;            // to the question whether to replace it, when asked
        const char* chosen;    // the file picked
        QString tableLine;
        QStringList messages;  // asked, in order
        QByteArray insideAfter;
    } cases[] = {
        {"none of that name inside", false, 0, "lab.tbl", "Table File: lab.tbl", {}, kOther},
        {"one inside, replaced", true, platform::IDYES, "lab.tbl", "Table File: lab.tbl", {Message(62800, "lab.tbl")},
         kOther},
        {"one inside, kept", true, platform::IDNO, "lab.tbl", "Table File: Default (elem_aes.tbl)",
         {Message(62800, "lab.tbl")}, older},
        {"a file that cannot be read", false, 0, "missing.tbl", "Table File: Default (elem_aes.tbl)",
         {Message(113, "missing.tbl")}, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(inside);
        if (c.tableInside)
            ASSERT_TRUE(WriteFileBytes(inside, older));
        // The setting and the messages are reset in each case, so a table chosen in one case
        // cannot carry into the next.
        CElementTable::SetFileNameSetting("elem_aes.tbl");
        prompts.Clear();
        auto dialog = Open();
        // An answer of 0 marks a case where no question is expected, so nothing is queued.
        if (c.answer)
            prompts.QueueAnswer(c.answer);
        prompts.QueueFile(elsewhere.path() + "/" + c.chosen);
        Click(*dialog, "IDC_1692");
        EXPECT_EQ(TableLine(*dialog), c.tableLine);
        EXPECT_EQ(Texts(), c.messages);
        EXPECT_EQ(ReadFileBytes(inside), c.insideAfter);
        EXPECT_EQ(ReadFileBytes(outside), kOther);
        // A table line naming lab.tbl means the single-record table was loaded; otherwise the
        // default's three records remain.
        EXPECT_EQ(Lines(*dialog).size(), c.tableLine.contains("lab") ? 1 : 3);
    }
}

TEST_F(ElementTableDialogsTest, SwitchingTablesWithUnsavedChangesAsksToSaveThem)
{
    ASSERT_TRUE(WriteFileBytes(Folder() + "other.tbl", kOther));
    // Each pass removes Fe2, then switches table with that change unsaved, so the save question
    // (resource 123) comes before the file dialog. Yes writes the table without Fe2 and No leaves
    // the fixture, and the other table is loaded either way.
    for (int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer);
        // The fixture is rewritten each pass because the Yes pass saves the table without Fe2.
        ASSERT_TRUE(WriteFileBytes(DefaultPath(), kTable));
        CElementTable::SetFileNameSetting("elem_aes.tbl");
        prompts.Clear();
        auto dialog = Open();
        Select(*dialog, {1});
        prompts.QueueAnswer(platform::IDYES); // remove Fe2
        Click(*dialog, "IDC_1910");
        prompts.QueueAnswer(answer); // save first?
        prompts.QueueFile(Folder() + "other.tbl");
        Click(*dialog, "IDC_1692");
        EXPECT_EQ(Texts(), QStringList({Message(122, "Fe2"), Message(123)}));
        EXPECT_EQ(ReadFileBytes(DefaultPath()), answer == platform::IDYES ? kHeader + kCu1 + kO1 : kTable);
        EXPECT_EQ(TableLine(*dialog), "Table File: other.tbl");
        // The other table comes unmodified: OK asks nothing, and Default Table neither.
        Click(*dialog, "IDC_1693");
        Click(*dialog, "IDOK");
        // No message beyond the removal and the save question is asked, since the freshly loaded
        // tables are unmodified.
        EXPECT_EQ(prompts.MessageCount(), 2u);
    }
}
