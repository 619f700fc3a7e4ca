// The set-up's installation into the settings folder: each of its folders is copied whole
// when missing, and whatever the settings folder already holds under that name (an edited
// table, a file, a link) is left exactly as it is, however often the set-up runs.
#include "SetupFolders.h"

#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::StampOf;
using testsupport::WriteFileBytes;

namespace {

// Every file under folder (relative path) with its bytes.
std::map<QString, QByteArray> Tree(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // Hidden and system files are included, and subfolders are walked. Folders themselves are not
    // keys, so an empty folder adds nothing to the tree.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to folder, so trees under different roots compare by layout and bytes
        // alone.
        files[QDir(folder).relativeFilePath(path)] = ReadFileBytes(path);
    }
    return files;
}

class SetupFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If either temporary folder could not be made, the test stops here.
        ASSERT_TRUE(source.isValid() && target.isValid());
        ASSERT_TRUE(QDir().mkpath(source.path() + "/Element Tables"));
        ASSERT_TRUE(QDir().mkpath(source.path() + "/Sample Data/inner"));
        // The source holds a CRLF table, a 5000-byte document and one nested document. A copy that
        // is partial, not deep, or not byte-exact would differ.
        ASSERT_TRUE(WriteFileBytes(source.path() + "/Element Tables/elem_aes.tbl", "# header\r\nCu1\t920\r\n"));
        ASSERT_TRUE(WriteFileBytes(source.path() + "/Sample Data/Survey.qln", QByteArray(5000, 's')));
        ASSERT_TRUE(WriteFileBytes(source.path() + "/Sample Data/inner/Depth Profile.qln", "profile"));
    }
    QStringList Install(bool* ok = nullptr)
    {
        QStringList installed;
        QString error;
        const bool result = setup::InstallMissingFolders(source.path(), target.path(), &installed, &error);
        if (ok)
            *ok = result;
        // A failure is reported with the set-up's error text, but the test goes on. Callers that
        // need the result read ok.
        EXPECT_TRUE(result) << error.toStdString();
        return installed;
    }

    QTemporaryDir source;
    QTemporaryDir target;
};

} // namespace

TEST_F(SetupFoldersTest, AnEmptySettingsFolderReceivesBothFoldersWholeAndASecondRunChangesNothing)
{
    // The installed names come back in this order, Element Tables then Sample Data.
    EXPECT_EQ(Install(), (QStringList{"Element Tables", "Sample Data"}));
    for (const QString& name : setup::InstalledFolderNames())
        EXPECT_EQ(Tree(target.path() + "/" + name), Tree(source.path() + "/" + name)) << name.toStdString();
    // Nothing of the copy's staging is left behind.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Element Tables", "Sample Data"}));

    // The user edits the table; the next set-up leaves it, byte for byte and in place.
    const QString table = target.path() + "/Element Tables/elem_aes.tbl";
    ASSERT_TRUE(WriteFileBytes(table, "# header\r\nCu1\t921\r\nmine\r\n"));
    const auto stamp = StampOf(table);
    const auto before = Tree(target.path());
    // A second run finds both folders present and installs nothing.
    EXPECT_TRUE(Install().isEmpty());
    EXPECT_EQ(Tree(target.path()), before);
    // Besides the bytes, the edited table's StampOf must be unchanged by the second run.
    EXPECT_EQ(StampOf(table), stamp);
}

TEST_F(SetupFoldersTest, WhatTheSettingsFolderHoldsUnderAFoldersNameIsNeverTouched)
{
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
    };
    // Each case puts a different kind of entry under the tables' name. In every case the set-up
    // must leave that entry alone and still install Sample Data.
    const std::vector<Case> cases = {
        {"an empty folder", [](const QString& path) { QDir().mkpath(path); }},
        {"a folder without the table", [](const QString& path) {
             QDir().mkpath(path);
             WriteFileBytes(path + "/other.tbl", "other");
         }},
        {"a file", [](const QString& path) { WriteFileBytes(path, "a file"); }},
        {"a dangling link", [](const QString& path) { QFile::link(path + ".nowhere", path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an emptied settings folder, so no case sees another's leftovers.
        QDir(target.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(target.path()));
        const QString tables = target.path() + "/Element Tables";
        c.make(tables);
        const auto before = Tree(target.path());
        // The entry's kind is read before the install and compared with its kind after it.
        const QFileInfo info(tables);
        // Only the sample documents are installed.
        EXPECT_EQ(Install(), QStringList{"Sample Data"});
        EXPECT_EQ(Tree(target.path() + "/Sample Data"), Tree(source.path() + "/Sample Data"));
        const QFileInfo after(tables);
        // A link must stay a link, and a file must not become a folder.
        EXPECT_EQ(after.isSymLink(), info.isSymLink());
        EXPECT_EQ(after.isDir(), info.isDir());
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(ReadFileBytes(target.path() + "/" + path), bytes) << path.toStdString();
        // The table is never merged into an existing folder, nor written through the file or the
        // dangling link.
        EXPECT_FALSE(QFile::exists(tables + "/elem_aes.tbl"));
    }
}

TEST_F(SetupFoldersTest, ASetUpWithoutItsDataSaysSoAndMakesNothing)
{
    QDir(source.path() + "/Sample Data").removeRecursively();
    QStringList installed;
    QString error;
    // Only Sample Data would be missing from the target, yet its absence from the source must fail
    // the run, name it in the error, and create nothing.
    ASSERT_TRUE(QDir().mkpath(target.path() + "/Element Tables"));
    EXPECT_FALSE(setup::InstallMissingFolders(source.path(), target.path(), &installed, &error));
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_TRUE(error.contains("Sample Data"));
    EXPECT_FALSE(QFileInfo::exists(target.path() + "/Sample Data"));
}
