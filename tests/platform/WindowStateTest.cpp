// The main window's placement and the recent-file list kept between runs.
#include "platform/WindowState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMainWindow>
#include <QSettings>

using namespace platform;

namespace {

// Each test starts and ends with the application's settings store emptied, so a recent-file list
// or placement left by an earlier run or test cannot show up in the checks.
class WindowStateTest : public ::testing::Test {
protected:
    // A temporary QSettings built with the same organisation and application names reaches the
    // same store the tested code reads and writes, so clearing it here clears theirs.
    void SetUp() override { QSettings(QStringLiteral("Zelkor"), QStringLiteral("Kivra")).clear(); }
    // Reuses SetUp so the store is left empty behind the test as well.
    void TearDown() override { SetUp(); }
};

} // namespace

TEST_F(WindowStateTest, RecentFilesMostRecentFirstOnceEachAtMostFour)
{
    // One operation on the list and the whole list expected right after it; the steps run in order
    // because each one builds on what the one before left.
    struct Step {
        bool add;
        const char* path;
        QStringList expected;
    };
    // Trace: after a to d the list is full at four, so adding e drops the oldest, a. Adding c
    // again moves it to the front instead of listing it twice. "/d/x/../c.qln" is the same file
    // once cleaned, so nothing changes. "/d/C.qln" counts as a different file, which pushes b out.
    // Removing e leaves three; removing an absent path or adding an empty one changes nothing.
    const Step steps[] = {
        {true, "/d/a.qln", {"/d/a.qln"}},
        {true, "/d/b.qln", {"/d/b.qln", "/d/a.qln"}},
        {true, "/d/c.qln", {"/d/c.qln", "/d/b.qln", "/d/a.qln"}},
        {true, "/d/d.qln", {"/d/d.qln", "/d/c.qln", "/d/b.qln", "/d/a.qln"}},
        {true, "/d/e.qln", {"/d/e.qln", "/d/d.qln", "/d/c.qln", "/d/b.qln"}},
        {true, "/d/c.qln", {"/d/c.qln", "/d/e.qln", "/d/d.qln", "/d/b.qln"}},
        {true, "/d/x/../c.qln", {"/d/c.qln", "/d/e.qln", "/d/d.qln", "/d/b.qln"}},
        {true, "/d/C.qln", {"/d/C.qln", "/d/c.qln", "/d/e.qln", "/d/d.qln"}},
        {false, "/d/e.qln", {"/d/C.qln", "/d/c.qln", "/d/d.qln"}},
        {false, "/d/none.qln", {"/d/C.qln", "/d/c.qln", "/d/d.qln"}},
        {true, "", {"/d/C.qln", "/d/c.qln", "/d/d.qln"}},
    };
    for (const Step& step : steps) {
        // Puts the step's path into any failure message, since every step checks the same
        // expression.
        SCOPED_TRACE(step.path);
        if (step.add)
            CWindowState::AddRecentFile(QString::fromUtf8(step.path));
        else
            CWindowState::RemoveRecentFile(QString::fromUtf8(step.path));
        // Compares the whole list, so order, length and duplicates are all checked at once.
        EXPECT_EQ(CWindowState::RecentFiles(), step.expected);
    }
    // Kept under the store's own keys; a shortened list leaves no stale entry behind.
    QSettings store(QStringLiteral("Zelkor"), QStringLiteral("Kivra"));
    // Entries are numbered from File1, with the most recent first.
    EXPECT_EQ(store.value(QStringLiteral("Recent File List/File1")).toString(), QStringLiteral("/d/C.qln"));
    EXPECT_EQ(store.value(QStringLiteral("Recent File List/File3")).toString(), QStringLiteral("/d/d.qln"));
    // The list shrank from four to three, so the fourth key must be gone rather than still holding
    // its old path.
    EXPECT_FALSE(store.contains(QStringLiteral("Recent File List/File4")));

    // A relative path is kept as an absolute one.
    CWindowState::AddRecentFile(QStringLiteral("rel.qln"));
    // The relative name is resolved against the current working directory at the time of the add.
    EXPECT_EQ(CWindowState::RecentFiles().first(), QDir::current().absoluteFilePath(QStringLiteral("rel.qln")));
}

TEST_F(WindowStateTest, MainWindowPlacementComesBack)
{
    QMainWindow fresh;
    // The store was cleared in SetUp, so there is nothing to restore and the call reports false.
    EXPECT_FALSE(CWindowState::RestoreMainWindowPlacement(fresh));

    QMainWindow first;
    first.setGeometry(40, 50, 500, 300);
    // Shown before saving, so the placement recorded is that of a window actually on screen.
    first.show();
    CWindowState::SaveMainWindowPlacement(first);
    // Read after show because the window system may adjust the requested rectangle; the later
    // check compares against what was really placed.
    const QRect placed = first.geometry();
    first.close();

    QMainWindow second;
    // ASSERT, because showing and comparing a window whose restore failed would prove nothing.
    ASSERT_TRUE(CWindowState::RestoreMainWindowPlacement(second));
    second.show();
    EXPECT_EQ(second.geometry(), placed);

    // Stores bytes that are not a saved placement under the key the save uses, so the next restore
    // has to refuse them instead of applying them.
    QSettings(QStringLiteral("Zelkor"), QStringLiteral("Kivra"))
        .setValue(QStringLiteral("Settings/WindowPlacement"), QByteArray("not a placement"));
    QMainWindow third;
    EXPECT_FALSE(CWindowState::RestoreMainWindowPlacement(third));
}
