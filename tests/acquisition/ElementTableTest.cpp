// The element table: its file's lines read and written, the searches and their shared
// cursors, the file-name setting with its bare-name rule, and failed loads and saves.
#include "acquisition/ElementTable.h"

#include "settings/SettingsTree.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

const QByteArray kHeader = "# Element\tPeak\tDiffPeak\tLowerEnergy\tUpperEnergy\tBackgroundE1\tBackgroundE2\t"
                           "EVPerStep\tSweeps\tSens3\tSens5\tSens10\tComment\r\n";
const QByteArray kCu1 = "Cu1\t920\t918\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\t-\r\n";

QString Folder()
{
    QString folder;
    CElementTable::GetFolderPath(folder);
    return folder;
}

// Each test starts with the settings tree installed, the table folder present and empty, and no
// settings file, so the file-name setting starts from elem_aes.tbl; prompts records the messages
// the table raises so tests can count and read them.
class ElementTableTest : public ::testing::Test {
protected:
    // The tree is installed before anything else so that every table made during the test reads
    // and writes its file-name setting there.
    void SetUp() override
    {
        SetSettingsTree(&tree);
        QDir(Folder()).removeRecursively();
        // Removing the settings file drops any file name a previous test stored, such as mine.tbl.
        QFile::remove(GetSettingsFilePath());
        ASSERT_TRUE(QDir().mkpath(Folder()));
    }
    void TearDown() override
    {
        QDir(Folder()).removeRecursively();
        QFile::remove(GetSettingsFilePath());
        // The tree is uninstalled only after the files are gone, leaving no pointer to this
        // fixture's member behind.
        SetSettingsTree(nullptr);
    }
    // Writes the default table file and loads it through a new table.
    std::unique_ptr<CElementTable> TableOf(const QByteArray& bytes)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function that
        // returns void. The table is made after the file is written because its constructor loads
        // the file.
        EXPECT_TRUE(WriteFileBytes(Folder() + "elem_aes.tbl", bytes));
        return std::make_unique<CElementTable>();
    }
    // The names come back in the table's own record order, which is file order followed by added
    // records.
    QStringList Names(CElementTable& table)
    {
        QStringList names;
        for (const auto& record : table.Records())
            names << record->name;
        return names;
    }

    CSettingsTree tree;
    testsupport::ScopedPrompts prompts;
};

// A file holding only the header is a valid empty table, and saving it writes the header with its
// CRLF ending and raises no message.
TEST_F(ElementTableTest, HeaderOnlyFileLoadsEmptyAndSavesTheHeaderAgain)
{
    auto table = TableOf(kHeader);
    EXPECT_TRUE(table->IsLoaded());
    EXPECT_TRUE(table->Records().empty());
    ASSERT_TRUE(table->Save());
    EXPECT_EQ(ReadFileBytes(Folder() + "elem_aes.tbl"), kHeader);
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(ElementTableTest, DashFieldsReadEmptyAndAreWrittenBackByteForByte)
{
    auto table = TableOf(kHeader + kCu1);
    ASSERT_EQ(table->Records().size(), 1u);
    const ElementRecord& cu = *table->Records().front();
    EXPECT_EQ(cu.name, "Cu1");
    EXPECT_EQ(cu.diffPeak, "918");
    EXPECT_EQ(cu.sens3, "0.22");
    // A dash stands for an empty field: it is read as an empty string and written back as a dash,
    // so kCu1 survives a load and save byte for byte.
    EXPECT_TRUE(cu.sens5.isEmpty());
    EXPECT_TRUE(cu.sens10.isEmpty());
    EXPECT_TRUE(cu.comment.isEmpty());
    // An empty field converts to the number 0.
    EXPECT_EQ(ElementRecord::ToNumber(cu.sens5), 0.0f);
    ASSERT_TRUE(table->Save());
    EXPECT_EQ(ReadFileBytes(Folder() + "elem_aes.tbl"), kHeader + kCu1);
}

// Only lines with at least thirteen fields and no '#' in the name are taken. The '#' is refused in
// the middle of a name as well as at its end.
TEST_F(ElementTableTest, LinesThatAreNotTaken)
{
    struct Case {
        const char* line;
        bool taken;
    };
    const Case cases[] = {
        {"Cu1\t920\t918\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\tcopper", true},
        // An empty field between two tabs leaves 12 fields.
        {"Cu1\t920\t\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\t-", false},
        {"C#u\t920\t918\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\t-", false},
        {"Cu#\t920\t918\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\t-", false},
        {"Cu1\t920\t918", false},
        // Fields past the thirteenth are ignored.
        {"Cu1\t920\t918\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\t-\textra", true},
    };
    for (const Case& c : cases) {
        ElementRecord record;
        // A false result only means the line is not taken; the cases do not rely on what the
        // record holds afterwards.
        EXPECT_EQ(CElementTable::ParseLine(QString::fromLatin1(c.line), record), c.taken) << c.line;
    }
}

// Fields longer than their width are cut when read: the name and peak keep 12 characters and the
// comment keeps COMMENT_WIDTH.
TEST_F(ElementTableTest, OverlongFieldsAreCutAtTheirWidth)
{
    ElementRecord record;
    ASSERT_TRUE(CElementTable::ParseLine(
        "ABCDEFGHIJKLMNOP\t1234567890123456\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t"
        "a comment that runs on well past its thirty-two characters",
        record));
    EXPECT_EQ(record.name, "ABCDEFGHIJKL");
    EXPECT_EQ(record.peak, "123456789012");
    EXPECT_EQ(record.comment.size(), ElementRecord::COMMENT_WIDTH);
    // A field set too long is cut as well, and so is what is written.
    record.comment = QString(100, QLatin1Char('x'));
    // section from index 12 takes the thirteenth field and everything after it, which here is the
    // whole written comment.
    EXPECT_EQ(CElementTable::FormatLine(record).section(QLatin1Char('\t'), 12), QString(32, QLatin1Char('x')));
}

// Each search is started with true and continued with false from a cursor the table keeps. Results
// always follow file order.
TEST_F(ElementTableTest, SearchesByBaseNameAndRangeWalkTheFileOrder)
{
    auto table = TableOf(kHeader + "Cu1\t920\t918\t900\t940\t-\t-\t1\t5\t0.22\t-\t-\t-\r\n"
                                   "O1\t510\t503\t490\t520\t-\t-\t1\t5\t0.5\t-\t-\t-\r\n"
                                   "Cu0\t60\t58\t40\t80\t-\t-\t1\t5\t0.1\t-\t-\t-\r\n"
                                   "Cu2\t776\t775\t760\t790\t-\t-\t1\t5\t0.2\t-\t-\t-\r\n");
    for (const char* name : {"Cu", "Cu10"}) {
        QStringList found;
        // Cu0 is never returned, and asking with Cu10 gives the same two records as Cu.
        for (ElementRecord* r = table->FindByBaseName(true, name); r; r = table->FindByBaseName(false, name))
            found << r->name;
        EXPECT_EQ(found, QStringList({"Cu1", "Cu2"})) << name;
    }
    QStringList all;
    // A range of 0 to 0 matches every record.
    for (ElementRecord* r = table->FindInRange(true, 0, 0); r; r = table->FindInRange(false, 0, 0))
        all << r->name;
    EXPECT_EQ(all, QStringList({"Cu1", "O1", "Cu0", "Cu2"}));
    QStringList window;
    // Cu1 is taken even though its peak of 920 lies above 918; its diffPeak of exactly 918 is in
    // the window. Cu0, with values near 60, is left out, and O1 at 510 and 503 is in.
    for (ElementRecord* r = table->FindInRange(true, 500, 918); r; r = table->FindInRange(false, 500, 918))
        window << r->name;
    EXPECT_EQ(window, QStringList({"Cu1", "O1", "Cu2"}));
    // Name lookup is case-sensitive.
    EXPECT_EQ(table->FindByName("cu1"), nullptr);
    EXPECT_EQ(table->FindByName("Cu0")->diffPeak, "58");
}

TEST_F(ElementTableTest, FindOrAddAndRemove)
{
    auto table = TableOf(kHeader + kCu1);
    bool existed = false;
    // An existing record is returned with its loaded fields and existed set to true; an unknown
    // name is appended at the end.
    ElementRecord* cu = table->FindOrAdd("Cu1", &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(cu->sens3, "0.22");
    ElementRecord* fe = table->FindOrAdd("Fe1", &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(Names(*table), QStringList({"Cu1", "Fe1"}));
    EXPECT_TRUE(table->Remove("Cu1"));
    // Removing a name that is no longer present returns false.
    EXPECT_FALSE(table->Remove("Cu1"));
    ASSERT_TRUE(table->Save());
    // A record added with only a name is saved with a dash in each of its other twelve fields.
    EXPECT_EQ(ReadFileBytes(Folder() + "elem_aes.tbl"), kHeader + "Fe1\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\r\n");
    (void)fe;
}

// A table made with no file present creates the default file.
TEST_F(ElementTableTest, MissingFileIsCreatedAndItsNameBecomesTheSetting)
{
    CElementTable table;
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_TRUE(QFile::exists(Folder() + "elem_aes.tbl"));
    // Loading another bare name creates that file and stores its name in the settings.
    EXPECT_TRUE(table.Load("mine.tbl"));
    EXPECT_TRUE(QFile::exists(Folder() + "mine.tbl"));
    EXPECT_EQ(table.GetFileName(), "mine.tbl");
    // Written to the settings file: a new table (which re-reads it) takes it.
    EXPECT_EQ(CElementTable::GetFileNameSetting(), "mine.tbl");
    EXPECT_TRUE(CElementTable().GetFileName() == "mine.tbl");
    // LoadDefaultTable sets the stored name back to elem_aes.tbl.
    EXPECT_TRUE(table.LoadDefaultTable());
    EXPECT_EQ(CElementTable::GetFileNameSetting(), "elem_aes.tbl");
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// Only a bare file name inside the folder is accepted. Relative paths, "..", an empty name and
// absolute paths each fail with exactly one message. The table is then marked as not loaded, the
// setting and the current name stay as they were, and the old records are kept, but Save refuses
// to write them.
TEST_F(ElementTableTest, NamesThatCannotBeOpenedKeepThePreviousSetting)
{
    auto table = TableOf(kHeader + kCu1);
    ASSERT_TRUE(table->IsLoaded());
    const QString outside = QDir(Folder()).absoluteFilePath("../outside.tbl");
    for (const QString& name : {QString("../outside.tbl"), QString("sub/x.tbl"), QString(".."), QString(""),
                                QString("no-such-folder/x.tbl"), outside}) {
        prompts.Clear();
        EXPECT_FALSE(table->Load(name)) << name.toStdString();
        EXPECT_FALSE(table->IsLoaded());
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_TRUE(prompts.LastMessage().text.startsWith("Could not create or open element table file " + name + "."));
        EXPECT_EQ(prompts.LastMessage().caption, "Kivra");
        EXPECT_EQ(CElementTable::GetFileNameSetting(), "elem_aes.tbl");
        EXPECT_EQ(table->GetFileName(), "elem_aes.tbl");
        // The records of the last load stay; nothing is saved.
        EXPECT_EQ(table->Records().size(), 1u);
        EXPECT_FALSE(table->Save());
    }
    // A failed name creates nothing outside the folder and no subfolder.
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QDir(Folder() + "sub").exists());
    // A folder that is a file of that name cannot be opened for writing either.
    ASSERT_TRUE(QDir().mkpath(Folder() + "dir.tbl"));
    prompts.Clear();
    EXPECT_FALSE(table->Load("dir.tbl"));
    EXPECT_EQ(prompts.MessageCount(), 1u);
}

// With the folder missing, constructing a table fails with one message and does not recreate the
// folder. The element lines opened from the table fail too.
TEST_F(ElementTableTest, WithoutTheFolderNothingLoadsAndNoFolderIsMade)
{
    QDir(Folder()).removeRecursively();
    CElementTable table;
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_FALSE(QDir(Folder()).exists());
    EXPECT_FALSE(OpenElementTableLines()->IsLoaded());
}

TEST_F(ElementTableTest, AMissingFolderIsNamedInTheFirstLineOfTheOneBox)
{
    const QString cannotOpen =
        "Could not create or open element table file elem_aes.tbl.\nPlease check that the disk you are running "
        "Quillon from is not full. Also ensure that your are not running from a read-only drive.";
    // cleanPath strips the trailing separator, which is how the folder is named in the message.
    const QString folder = QDir::cleanPath(Folder());
    // Without the folder, or with a file where the folder should be: the folder first.
    for (bool fileInItsPlace : {false, true}) {
        SCOPED_TRACE(fileInItsPlace);
        QDir(folder).removeRecursively();
        // A plain file standing where the folder should be is reported the same way as a missing
        // folder.
        if (fileInItsPlace)
            ASSERT_TRUE(WriteFileBytes(folder, "not a folder"));
        prompts.Clear();
        CElementTable table;
        EXPECT_FALSE(table.IsLoaded());
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, "The folder " + folder + " does not exist.\n" + cannotOpen);
        EXPECT_EQ(prompts.LastMessage().caption, "Kivra");
        // This file is removed so the next pass, and the mkpath that follows the loop, start
        // without it.
        QFile::remove(folder);
    }
    // With the folder, a table that cannot be opened says only why the file did not open.
    ASSERT_TRUE(QDir().mkpath(Folder() + "elem_aes.tbl"));
    prompts.Clear();
    CElementTable table;
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, cannotOpen);
}

TEST_F(ElementTableTest, FailedSaveLeavesTheOldTableWhole)
{
    const QByteArray old = kHeader + kCu1;
    auto table = TableOf(old);
    // With 200 added records the saved text grows well past 1024 bytes, so writing it fails under
    // the limit.
    for (int i = 0; i < 200; ++i)
        table->FindOrAdd(QStringLiteral("X%1").arg(i), nullptr);
    bool saved = true;
    testsupport::WithFileSizeLimit(1024, [&] { saved = table->Save(); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(Folder() + "elem_aes.tbl"), old);
    // After the failed save, the old file keeps its bytes and no other file is left in the folder.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList({"elem_aes.tbl"}));
}

TEST_F(ElementTableTest, TheElementLinesOfTheTable)
{
    TableOf(kHeader + kCu1 + "Cu2\t776\t775\t760\t790\t-\t-\t1\t5\t0.2\t-\t-\t-\r\n");
    // The lines are opened from the file as it stands on disk and convert each field to a float.
    const std::unique_ptr<IElementLines> lines = OpenElementTableLines();
    ASSERT_TRUE(lines->IsLoaded());
    const ElementLine* cu = lines->FindByName("Cu1");
    ASSERT_NE(cu, nullptr);
    EXPECT_FLOAT_EQ(cu->peak, 920);
    EXPECT_FLOAT_EQ(cu->diffPeak, 918);
    EXPECT_FLOAT_EQ(cu->lowerEnergy, 900);
    EXPECT_FLOAT_EQ(cu->upperEnergy, 940);
    EXPECT_FLOAT_EQ(cu->sens3, 0.22f);
    EXPECT_EQ(lines->FindByBaseName("Cu").size(), 2u);
    // An empty table still loads.
    TableOf(kHeader);
    EXPECT_TRUE(OpenElementTableLines()->IsLoaded());
    EXPECT_TRUE(OpenElementTableLines()->IsEmpty());
}

} // namespace
