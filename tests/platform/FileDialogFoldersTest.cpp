// Where a file dialog starts: in the folder last chosen in a dialog of its kind (kept with
// the window settings), the first time in the settings folder's sample documents or the
// home folder, and in a folder of its own where the dialog has one.
#include "platform/Paths.h"
#include "platform/Prompts.h"
#include "platform/WindowState.h"
#include "support/FileBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <iterator>

using platform::FileDialogRequest;
using platform::FileKind;

namespace {

constexpr FileKind kKinds[] = {FileKind::Documents, FileKind::Text, FileKind::SettingsCopies, FileKind::MarkerLists,
                               FileKind::Schedules};

class FileDialogFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    static void Forget()
    {
        QSettings(QStringLiteral("Zelkor"), QStringLiteral("Kivra")).clear();
        QDir(SampleData()).removeRecursively();
    }
    static QString SampleData() { return platform::GetSettingsFolderPath() + QStringLiteral("/Sample Data"); }
    // A folder of the test's own under root, made.
    static QString Made(const QTemporaryDir& root, const QString& name)
    {
        const QString folder = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
    // The folder a dialog of the kind started in, cancelled.
    QString StartOf(FileKind kind, const QString& fileName = QString(), const QString& initialFolder = QString())
    {
        FileDialogRequest request;
        request.kind = kind;
        request.fileName = fileName;
        request.initialFolder = initialFolder;
        EXPECT_FALSE(platform::ShowFileDialog(request));
        return prompts.StartFolders().back();
    }
    // A dialog of the kind answered with path.
    void Choose(FileKind kind, const QString& path)
    {
        prompts.QueueFile(path);
        FileDialogRequest request;
        request.kind = kind;
        ASSERT_TRUE(platform::ShowFileDialog(request));
        EXPECT_EQ(request.fileName, path);
    }

    testsupport::ScopedPrompts prompts;
    QTemporaryDir home;
    testsupport::ScopedEnvironment homeVariable{"HOME", home.path()};
    QTemporaryDir places;
};

} // namespace

TEST_F(FileDialogFoldersTest, TheFirstDialogStartsInTheSampleDataWhenThereAndOtherwiseAtHome)
{
    for (FileKind kind : kKinds)
        EXPECT_EQ(StartOf(kind), QDir::homePath()) << int(kind);
    EXPECT_EQ(StartOf(FileKind::None), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(SampleData()));
    for (FileKind kind : kKinds)
        EXPECT_EQ(StartOf(kind), SampleData()) << int(kind);
    // Never the program's working folder.
    for (const QString& folder : prompts.StartFolders())
        EXPECT_NE(QDir(folder), QDir::current()) << folder.toStdString();
}

TEST_F(FileDialogFoldersTest, EachKindStartsWhereItsOwnLastChoiceWas)
{
    ASSERT_TRUE(QDir().mkpath(SampleData()));
    // A choice of each kind in a folder of its own; every kind then starts in its own.
    QStringList folders;
    for (FileKind kind : kKinds) {
        folders << Made(places, QStringLiteral("kind%1").arg(int(kind)));
        Choose(kind, folders.back() + QStringLiteral("/chosen.file"));
        SCOPED_TRACE(int(kind));
        for (size_t i = 0; i < std::size(kKinds); ++i)
            EXPECT_EQ(StartOf(kKinds[i]), i < size_t(folders.size()) ? folders[qsizetype(i)] : SampleData());
    }
    // A dialog without a kind learns nothing and moves no kind.
    prompts.QueueFile(Made(places, QStringLiteral("none")) + QStringLiteral("/x"));
    FileDialogRequest plain;
    ASSERT_TRUE(platform::ShowFileDialog(plain));
    EXPECT_EQ(StartOf(FileKind::None), SampleData());
    EXPECT_EQ(StartOf(FileKind::Documents), folders[0]);
    // A cancelled dialog changes nothing; of several files chosen, the folder of the first.
    EXPECT_EQ(StartOf(FileKind::Text), folders[1]);
    const QString several = Made(places, QStringLiteral("several"));
    prompts.QueueFiles({several + QStringLiteral("/a.qln"), folders[4] + QStringLiteral("/b.qln")});
    FileDialogRequest request;
    request.kind = FileKind::Documents;
    request.allowMultiple = true;
    ASSERT_TRUE(platform::ShowFileDialog(request));
    EXPECT_EQ(StartOf(FileKind::Documents), several);

    // Kept in the window settings' file: another run finds it there.
    const QString store = QSettings(QStringLiteral("Zelkor"), QStringLiteral("Kivra")).fileName();
    EXPECT_TRUE(testsupport::ReadFileBytes(store).contains(several.toUtf8())) << store.toStdString();
}

TEST_F(FileDialogFoldersTest, AFolderThatIsGoneIsLeftForTheFirstFolder)
{
    const QString gone = Made(places, QStringLiteral("gone"));
    Choose(FileKind::Text, gone + QStringLiteral("/run.txt"));
    ASSERT_EQ(StartOf(FileKind::Text), gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_EQ(StartOf(FileKind::Text), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(SampleData()));
    EXPECT_EQ(StartOf(FileKind::Text), SampleData());
    // A remembered file in place of the folder is no folder either.
    ASSERT_TRUE(testsupport::WriteFileBytes(gone, "not a folder"));
    EXPECT_EQ(StartOf(FileKind::Text), SampleData());
}

TEST_F(FileDialogFoldersTest, AProposedPathOrAFolderOfTheDialogsOwnIsKept)
{
    const QString last = Made(places, QStringLiteral("last"));
    const QString own = Made(places, QStringLiteral("own"));
    Choose(FileKind::Documents, last + QStringLiteral("/old.qln"));
    struct Case {
        const char* what;
        QString fileName;
        QString initialFolder;
        QString start;    // the folder the dialog starts in
        QString proposed; // the name it proposes there
    };
    const Case cases[] = {
        {"a bare name takes the kind's folder", "Acquisition1.qln", "", last, "Acquisition1.qln"},
        {"a path of its own starts in its folder", own + "/run.qln", "", own, own + "/run.qln"},
        {"a path whose folder is gone proposes its name", own + "/gone/run.qln", "", last, "run.qln"},
        {"a folder of the dialog's own", "", own + "/", own + "/", ""},
        {"a folder of its own that is gone", "", own + "/gone/", last, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Clear();
        EXPECT_EQ(StartOf(FileKind::Documents, c.fileName, c.initialFolder), c.start);
        EXPECT_EQ(prompts.FileRequests().back().fileName, c.proposed);
    }
}
