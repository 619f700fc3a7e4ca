// Multi-point runs the mapping program asks for, on the simulated instrument: the beam
// moves, the notices, and the finished document handed back (or not).
#include "LinkFixture.h"

#include "acquisition/AESSurvey.h"
#include "platform/DocTemplate.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/WindowData.h"
#include "support/FakeMappingProgram.h"
#include "support/PumpEvents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform;
using testsupport::FakeMappingProgram;

namespace {

class MapLinkRunTest : public MapRunTest {
protected:
    bool RunEnds() { return testsupport::PumpUntil([&] { return !app->m_bAcquiring; }); }
    static QStringList Commands(const std::vector<QByteArray>& blocks)
    {
        QStringList out;
        for (const QByteArray& block : blocks)
            out.append(FakeMappingProgram::TextOf(block));
        return out;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(MapLinkRunTest, AThreePointSurveyIsAcquiredAndHandedBack)
{
    EXPECT_FALSE(map.AdviseStart(QStringLiteral("Notify"), QStringLiteral("Enable"))); // taken, no loop
    EXPECT_TRUE(app->m_bNotifyEnabled);
    ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("3 P1\nP2\nP3\n")));
    EXPECT_TRUE(app->IsMapLinkActive());
    EXPECT_EQ(app->m_nRequestedPoints.load(), 3);

    const QString path = folder.filePath(QStringLiteral("map run.qln"));
    prompts.QueueFile(path);
    ASSERT_TRUE(ChooseStart());
    ASSERT_TRUE(RunEnds());

    // The beam went to each point in turn, as exact 33-byte blocks.
    ASSERT_EQ(map.BeamMoves().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(map.BeamMoves()[i], QByteArray::number(i) + QByteArray(32, '\0'));
    // One start for the run (a survey runs standalone); a register for each of the six
    // finished sweeps, one more at each of the two moves to the next point, and one with
    // the end report of the last point (the completion step redraws it as a sweep done).
    QStringList expected = {"StartStandalone"};
    for (int i = 0; i < 6 + 2 + 1; ++i)
        expected.append(QStringLiteral("Register"));
    EXPECT_EQ(Commands(map.Registrations()), expected);
    // The register at a move comes before the beam goes to the next point.
    const auto received = map.Received();
    std::vector<std::string> order;
    for (const platform::DdeTransaction& t : received) {
        if (t.type == XTYP_POKE)
            order.push_back("move " + t.data.left(1).toStdString());
        else if (t.type == XTYP_EXECUTE)
            order.push_back(FakeMappingProgram::TextOf(t.data).toStdString());
    }
    const std::vector<std::string> expectedOrder = {"move 0", "StartStandalone", "Register", "Register", "Register",
                                                    "move 1", "Register", "Register", "Register", "move 2",
                                                    "Register", "Register", "Register"};
    EXPECT_EQ(order, expectedOrder);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return map.FileNames().size() == 1; }));
    EXPECT_EQ(map.FileNames()[0].size(), 1024);
    EXPECT_EQ(FakeMappingProgram::TextOf(map.FileNames()[0]), path);
    EXPECT_EQ(map.FileNames()[0].mid(2 * (path.size() + 1)), QByteArray(1024 - 2 * (path.size() + 1), '\0'));

    // The file holds the three finished points under the mapping program's labels.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(document->GetPathName(), path);
    EXPECT_FALSE(document->IsModified());
    ASSERT_EQ(document->GetAcquisitionCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(document->m_acquisitions[i]->m_bComplete);
    EXPECT_EQ(document->m_pointLabels, (QStringList{"P1", "P2", "P3"}));
    EXPECT_FALSE(app->IsMapLinkActive());
    EXPECT_EQ(app->m_nRequestedPoints.load(), 1);
    ASSERT_EQ(prompts.FileRequests().size(), 1u); // one Save As, no other question
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(MapLinkRunTest, DecliningTheSavePostsNothing)
{
    ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("2")));
    prompts.QueueFile(QString()); // Save As cancelled
    prompts.QueueAnswer(IDNO);    // and the reminder declined
    document->StartAcquisition();
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(map.BeamMoves().size(), 2u);
    EXPECT_TRUE(map.Registrations().empty()); // notices were not asked for
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(125));
    EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
    EXPECT_EQ(prompts.LastMessage().type, MB_YESNO | MB_ICONQUESTION);
    testsupport::PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(map.FileNames().empty());
    EXPECT_FALSE(app->IsMapLinkActive());
    EXPECT_EQ(app->m_nRequestedPoints.load(), 1);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(MapLinkRunTest, ASaveAnsweredOnTheSecondAskIsHandedBack)
{
    ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("2")));
    const QString path = folder.filePath(QStringLiteral("second.qln"));
    prompts.QueueFile(QString());
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(path);
    document->StartAcquisition();
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return map.FileNames().size() == 1; }));
    EXPECT_EQ(FakeMappingProgram::TextOf(map.FileNames()[0]), path);
    EXPECT_EQ(prompts.FileRequests().size(), 2u);
}

TEST_F(MapLinkRunTest, APathTooLongForTheBlockIsNotCut)
{
    ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("2")));
    // 512 units with the terminator do not fit the 1,024-byte block.
    QString dir = folder.path();
    while (dir.size() < 400)
        dir += QLatin1Char('/') + QString(100, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QLatin1Char('/') + QString(512 - dir.size() - 5, QLatin1Char('n')) + QStringLiteral(".qln");
    ASSERT_EQ(path.size(), 512);
    prompts.QueueFile(path);
    document->StartAcquisition();
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return map.FileNames().size() == 1; }));
    EXPECT_EQ(map.FileNames()[0], QByteArray(1024, '\0')); // the empty name
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(path));
    EXPECT_EQ(document->GetPathName(), path); // the file itself is saved
}

TEST_F(MapLinkRunTest, AStopNowPostsTheEmptyName)
{
    ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("2")));
    document->StartAcquisition();
    ASSERT_TRUE(app->m_bAcquiring);
    for (const auto& acquisition : document->m_acquisitions)
        acquisition->m_nStopRequest = STOP_NOW;
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return map.FileNames().size() == 1; }));
    EXPECT_EQ(map.FileNames()[0], QByteArray(1024, '\0'));
    EXPECT_FALSE(app->IsMapLinkActive());
    EXPECT_TRUE(prompts.FileRequests().empty());
}

TEST_F(MapLinkRunTest, StartShowsMessage149WhenTheMappingProgramHasGone)
{
    ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("2")));
    map.Quit();
    ASSERT_TRUE(ChooseStart());
    EXPECT_FALSE(app->m_bAcquiring);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(149));
    EXPECT_EQ(prompts.LastMessage().type, MB_ICONEXCLAMATION);
    EXPECT_FALSE(Survey()->m_bAcquiring);
}
