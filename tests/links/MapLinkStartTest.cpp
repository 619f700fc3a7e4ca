// Requests to the program's service while Acquisition > Start waits for the mapping
// program (its beam move to the first point, its start notice): they are refused as
// while the run goes on, so that the run keeps its points, its current point and its own
// answer; a Start that ends without a run leaves the service taking requests again.
#include "LinkFixture.h"

#include "acquisition/AESSurvey.h"
#include "platform/StringTable.h"
#include "platform/WindowData.h"
#include "support/ConversationPeer.h"
#include "support/FakeMappingProgram.h"
#include "support/PumpEvents.h"

#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>
#include <ostream>

using namespace platform;
using testsupport::FakeMappingProgram;

namespace {

class StartTest : public MapRunTest {
protected:
    void SetUp() override
    {
        MapRunTest::SetUp();
        // The document saved where an Open can name it.
        documentPath = folder.filePath(QStringLiteral("before.qln"));
        ASSERT_TRUE(document->DoSave(documentPath));
        prompts.Clear();
    }
    size_t ReceivedOfType(uint32_t type) const
    {
        size_t count = 0;
        for (const DdeTransaction& t : map.Received())
            count += t.type == type ? 1 : 0;
        return count;
    }

    OtherClient other;
    QTemporaryDir folder;
    QString documentPath;
};

struct HeldStart {
    const char* name;
    const char* request; // the mapping program's Acquire item before the Start; none: no request
    uint32_t held;       // what of the Start the mapping program holds unanswered
};

void PrintTo(const HeldStart& c, std::ostream* out) { *out << c.name; }

class MapLinkHeldStartTest : public StartTest, public ::testing::WithParamInterface<HeldStart> {};

// What the program answered and held while the mapping program held the Start.
struct DuringTheHold {
    bool acquireAccepted = true;
    uint32_t openAnswer = 0;
    int requestedPoints = 0;
    int currentPoint = -1;
    int points = 0;
};

} // namespace

TEST_P(MapLinkHeldStartTest, RequestsWhileTheStartWaitsAreRefused)
{
    const HeldStart& c = GetParam();
    app->m_bPromptSave = true; // without a request the user's Save As names the run's file
    EXPECT_FALSE(map.AdviseStart(QStringLiteral("Notify"), QStringLiteral("Enable"))); // taken, no loop
    ASSERT_TRUE(app->m_bNotifyEnabled);
    const int points = c.request ? QString::fromLatin1(c.request).section(QLatin1Char(' '), 0, 0).toInt() : 1;
    if (c.request) {
        ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QString::fromLatin1(c.request)));
    }
    ASSERT_EQ(app->m_nRequestedPoints.load(), points);

    // Once the mapping program holds what it was sent, the second client asks for three
    // points and for the second point of the document being started; then the mapping
    // program answers.
    const size_t heldBefore = ReceivedOfType(c.held);
    std::optional<DuringTheHold> during;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (during || ReceivedOfType(c.held) == heldBefore)
            return;
        during.emplace();
        watch.stop();
        during->acquireAccepted = other.AskForPoints(QStringLiteral("3"));
        during->openAnswer = other.Open(documentPath + QStringLiteral("++1"));
        during->requestedPoints = app->m_nRequestedPoints.load();
        during->currentPoint = document->m_nCurrent;
        during->points = document->GetAcquisitionCount();
        map.Release();
    });
    map.Hold(c.held);
    watch.start();
    const QString runPath = folder.filePath(QStringLiteral("run.qln"));
    prompts.QueueFile(runPath);
    ASSERT_TRUE(ChooseStart());
    ASSERT_TRUE(during.has_value());
    // Refused as while the run goes on: no advise loop, and the Open busy.
    EXPECT_FALSE(during->acquireAccepted);
    EXPECT_EQ(during->openAnswer, DDE_FBUSY);
    EXPECT_EQ(during->requestedPoints, points);
    EXPECT_EQ(during->currentPoint, 0);
    EXPECT_EQ(during->points, points);

    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    // Every point of the run was acquired, the document is the one saved, and the
    // mapping program's own request (when it made one) was answered with its file.
    ASSERT_EQ(document->GetAcquisitionCount(), points);
    for (const auto& acquisition : document->m_acquisitions)
        EXPECT_TRUE(acquisition->m_bComplete);
    EXPECT_EQ(document->GetPathName(), runPath);
    EXPECT_EQ(prompts.FileRequests().size(), 1u);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    if (c.request) {
        ASSERT_TRUE(testsupport::PumpUntil([&] { return map.FileNames().size() == 1; }));
        EXPECT_EQ(FakeMappingProgram::TextOf(map.FileNames()[0]), runPath);
    }
    EXPECT_FALSE(app->IsMapLinkActive());
    EXPECT_EQ(app->m_nRequestedPoints.load(), 1);

    // With the run over, the second client's request is taken.
    EXPECT_TRUE(other.AskForPoints(QStringLiteral("3")));
    EXPECT_EQ(app->m_nRequestedPoints.load(), 3);
}

std::string HoldName(const ::testing::TestParamInfo<HeldStart>& info)
{
    const char* const names[] = {"NoticeWithoutRequest", "NoticeOfTwoPoints", "BeamMoveOfTwoPoints"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Holds, MapLinkHeldStartTest,
                         ::testing::Values(HeldStart{"the start notice of a run without request", nullptr, XTYP_EXECUTE},
                                           HeldStart{"the start notice of a two-point run", "2 P1\nP2\n", XTYP_EXECUTE},
                                           HeldStart{"the beam move of a two-point run", "2 P1\nP2\n", XTYP_CONNECT}),
                         HoldName);

TEST_F(StartTest, AStartThatEndsWithoutARunTakesRequestsAgain)
{
    const struct {
        const char* name;
        const char* request;             // the mapping program's Acquire item; none: no request
        std::function<void()> arrange;   // makes the Start end without a run
        unsigned message;                // the message it shows
    } cases[] = {
        {"the mapping program has gone before the beam move", "2", [&] { map.Quit(); }, 149},
        {"several points without a request", nullptr,
         [&] { document->m_acquisitions.push_back(document->m_acquisitions[0]->CloneSetup()); }, 129},
        // The survey's message that it has too few points to run.
        {"a survey of one point does not start", "1", [&] { Survey()->m_nPoints = 1; }, 62500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The one point of the document as set up (a failed beam move leaves its clones).
        document->m_acquisitions.resize(1);
        document->m_nCurrent = 0;
        if (c.request) {
            ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QString::fromLatin1(c.request)));
        }
        c.arrange();
        prompts.Clear();
        ASSERT_TRUE(ChooseStart());
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(c.message));
        EXPECT_FALSE(app->m_bAcquiring);

        // A later request is taken.
        EXPECT_TRUE(other.AskForPoints(QStringLiteral("3")));
        EXPECT_EQ(app->m_nRequestedPoints.load(), 3);
        EXPECT_TRUE(app->IsMapLinkActive());
        Link().OnAcquisitionCancelled(document);
        app->m_nRequestedPoints = 1;
    }
}
