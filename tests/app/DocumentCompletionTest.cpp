// The document's completion step: the redraw while a run goes on, the end of a run with
// its reports and its Save As, and multi-point sequences of surveys and of acquisitions
// that stop after every cycle while points remain.
#include "DocumentFixture.h"

#include "platform/Conversations.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "support/ConversationPeer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace doctest;
using Log = std::vector<std::string>;

namespace {

// Starts point 0 as the Start command does: with the hardware set up and the points
// after it still to run.
void StartSequence(CQuillonApp& app, CQuillonDoc& document)
{
    document.m_nSequencePoint = 0;
    document.m_nCurrent = 0;
    app.m_bAcquiring = true;
    ASSERT_EQ(document.GetCurrentAcquisition()->Start(&document, 0.0f, true, app.m_nRequestedPoints - 1), 1);
}

// Two cycles for each point, which stops after every cycle while points remain (as a
// multiplex of a multi-point run does); then point 0 starts with Save As asked for.
void StartTwoCycleSequence(CQuillonApp& app, CQuillonDoc& document, const std::vector<ScriptedAcquisition*>& points)
{
    for (ScriptedAcquisition* point : points) {
        point->storesFlags = true;
        point->cycles = 2;
    }
    app.m_nRequestedPoints = int(points.size());
    app.m_bPromptSave = true;
    StartSequence(app, document);
}

} // namespace

TEST_F(DocumentTest, WhileARunGoesOnTheViewsRedrawAndAStartRefreshesTheDescription)
{
    Start();
    CQuillonDoc& document = *Document(0);
    Script(document, 1, &app->log);
    RecordingView view;
    document.AddView(&view);
    document.GetCurrentAcquisition()->m_bAcquiring = true;

    EXPECT_TRUE(document.OnAcquisitionFinished(platform::PROGRESS_STARTED));
    EXPECT_TRUE(document.OnAcquisitionFinished(platform::PROGRESS_STEP));
    EXPECT_TRUE(document.OnAcquisitionFinished(platform::PROGRESS_SWEEP_DONE));
    app->m_bNotifyEnabled = true;
    EXPECT_TRUE(document.OnAcquisitionFinished(platform::PROGRESS_SWEEP_DONE));
    EXPECT_EQ(view.hints, (std::vector<long>{HINT_REFRESH_DESCRIPTION, HINT_ACQUISITION_DATA, HINT_ACQUISITION_DATA,
                                             HINT_ACQUISITION_DATA, HINT_ACQUISITION_DATA}));
    EXPECT_EQ(app->log, Log{"register"});
    document.GetCurrentAcquisition()->m_bAcquiring = false;
    document.RemoveView(&view);
}

// The end of a single run: who is told, and when Save As is offered.
TEST_F(DocumentTest, TheEndOfARunReportsItAndOffersSaveAsOnlyToAUserAtTheProgram)
{
    const struct {
        const char* name;
        bool promptSave, batchFeedback, automationTakes, alignment, stopNow;
        size_t saveAsOffered;
        Log log;
    } cases[] = {
        {"survey", true, false, false, false, false, 1, {"point0 cycle 1", "report", "automation"}},
        {"option off", false, false, false, false, false, 0, {"point0 cycle 1", "report", "automation"}},
        {"batch control", true, true, false, false, false, 0, {"point0 cycle 1", "report", "automation"}},
        {"automation took it", true, false, true, false, false, 0, {"point0 cycle 1", "report", "automation"}},
        {"alignment", true, false, false, true, false, 0, {"point0 cycle 1", "report", "automation"}},
        {"stopped now", true, false, false, false, true, 0, {"point0 cycle 1", "cancel"}},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQuillonDoc& document = *NewDocument();
        ScriptedAcquisition& acquisition = *Script(document, 1, &app->log).front();
        acquisition.cancel = c.stopNow;
        if (c.alignment)
            acquisition.MakeAlignment();
        app->log.clear();
        prompts.Clear();
        app->m_bPromptSave = c.promptSave;
        app->m_bBatchFeedback = c.batchFeedback;
        app->automationTakes = c.automationTakes;
        document.m_bStopAtEnd = true;
        app->m_nRequestedPoints = 1;
        StartSequence(*app, document);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return acquisition.ends == 1; }));

        EXPECT_EQ(app->log, c.log);
        EXPECT_EQ(prompts.FileRequests().size(), c.saveAsOffered);
        EXPECT_FALSE(app->m_bAcquiring);
        EXPECT_FALSE(document.m_bStopAtEnd);
        EXPECT_EQ(acquisition.m_bComplete, !c.stopNow);
        if (c.batchFeedback) {
            ASSERT_EQ(prompts.MessageCount(), 1u);
            EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Acquisition Complete"));
            EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Quillon Batch Control"));
            EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONINFORMATION);
        } else {
            EXPECT_EQ(prompts.MessageCount(), 0u);
        }
        app->GetDocTemplate()->CloseDocument(&document);
    }
}

// The automation run's "saved, close it" for a document arrives while that document's
// end of run waits for the mapping program (which runs the window's events): the
// document lives until the wait has returned and closes after it.
TEST_F(DocumentTest, AnAutomationCloseThatArrivesWhileTheEndOfTheRunWaitsForTheMappingProgramFollowsTheWait)
{
    Start();
    CQuillonDoc* document = NewDocument();
    ASSERT_NE(document, nullptr);
    Script(*document, 1, &app->log);
    platform::CDocTemplate& docTemplate = *app->GetDocTemplate();
    const size_t openBefore = docTemplate.GetDocumentCount();
    const auto isOpen = [&] {
        const std::vector<platform::CDocument*> open = docTemplate.GetDocuments();
        return std::find(open.begin(), open.end(), document) != open.end();
    };

    // The mapping program takes the conversation and answers only when told (or once the
    // tests' patience has passed, which fails the test below). The link waits for it as
    // long, so that a busy machine, which makes the window slow to tell it, does not end
    // the conversation first.
    const platform::ConversationTimeouts savedTimeouts = platform::GetConversationTimeouts();
    platform::SetConversationTimeouts({testsupport::kPatienceMs, testsupport::kPatienceMs, savedTimeouts.idleMs});
    struct RestoreTimeouts {
        platform::ConversationTimeouts saved;
        ~RestoreTimeouts() { platform::SetConversationTimeouts(saved); }
    } restoreTimeouts{savedTimeouts};
    std::atomic<bool> release{false};
    testsupport::ConversationPeer map([&](const platform::DdeTransaction& t) {
        QElapsedTimer held;
        held.start();
        while (t.type == platform::XTYP_CONNECT && !release && held.elapsed() < testsupport::kPatienceMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return testsupport::ConversationPeer::DefaultAnswer(t);
    });
    const QString service = QStringLiteral("CompletionWait%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(map.Run([&](platform::CDdeInstance& instance) { EXPECT_TRUE(instance.RegisterService(service)); }));
    platform::CDdeInstance link([](const platform::DdeTransaction&) { return platform::DdeAnswer{}; });

    // The automation run takes the finished document and posts its close, as it does
    // once the document is saved; the registration notice that follows waits for the
    // mapping program (its conversation, then its execute), which answers after the
    // close has been handled.
    app->m_bNotifyEnabled = true;
    app->automationTakes = true;
    app->onAutomation = [&] {
        platform::PostToMainWindow(platform::WM_AUTOMATION_ACQUISITION_SAVED, reinterpret_cast<platform::WPARAM>(document), 0);
    };
    bool delivered = false;
    bool openAfterWait = false;
    app->onRegister = [&] {
        platform::PostToUiThread([&] { release = true; });
        const platform::HCONV conversation = link.Connect(service, QStringLiteral("Notify"));
        delivered = conversation != 0 && link.ClientTransaction(conversation, platform::XTYP_EXECUTE, QString(), 0,
                                                                 QByteArray("Register"), testsupport::kPatienceMs)
                                              .ok;
        link.Disconnect(conversation);
        openAfterWait = isOpen();
    };
    app->m_nRequestedPoints = 1;
    StartSequence(*app, *document);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return release.load() && docTemplate.GetDocumentCount() < openBefore; }));
    release = true;
    app->onRegister = nullptr;
    app->onAutomation = nullptr;

    EXPECT_TRUE(delivered);
    EXPECT_TRUE(openAfterWait);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(docTemplate.GetDocumentCount(), openBefore - 1);
    EXPECT_EQ(app->log, (Log{"point0 cycle 1", "report", "automation", "register"}));
}

TEST_F(DocumentTest, AThreePointSurveySequenceRunsEachPointOnceAndReportsOnce)
{
    Start();
    CQuillonDoc& document = *Document(0);
    std::vector<ScriptedAcquisition*> points = Script(document, 3, &app->log);
    app->m_nRequestedPoints = 3;
    app->m_bPromptSave = true;
    RecordingView view;
    document.AddView(&view);
    StartSequence(*app, document);
    // A Stop at End given during point 0 carries to the points after it.
    points[0]->m_nStopRequest = STOP_AT_END;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return points[2]->ends == 1; }));

    EXPECT_EQ(app->log, (Log{"point0 cycle 1", "move 1", "point1 cycle 1", "move 2", "point2 cycle 1", "report",
                             "automation"}));
    for (ScriptedAcquisition* point : points) {
        EXPECT_TRUE(point->m_bComplete);
        EXPECT_EQ(point->m_nCyclesDone, 1);
        EXPECT_EQ(point->m_nStopRequest, STOP_AT_END);
    }
    EXPECT_EQ(document.m_nCurrent, 2);
    EXPECT_EQ(document.m_nSequencePoint, 2); // keeps the last index
    EXPECT_EQ(app->m_nRequestedPoints, 1);
    EXPECT_FALSE(app->m_bAcquiring);
    EXPECT_EQ(prompts.FileRequests().size(), 1u); // the last point ends like a single run
    EXPECT_EQ(std::count(view.hints.begin(), view.hints.end(), HINT_ACQUISITION_RESET), 2);
    document.RemoveView(&view);
}

TEST_F(DocumentTest, AThreePointRunOfTwoCyclesInterleavesCyclesAndPoints)
{
    Start();
    CQuillonDoc& document = *Document(0);
    std::vector<ScriptedAcquisition*> points = Script(document, 3, &app->log);
    StartTwoCycleSequence(*app, document, points);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return points[2]->m_bComplete && !app->m_bAcquiring; }));

    EXPECT_EQ(app->log, (Log{"point0 cycle 1", "move 1", "point1 cycle 1", "move 2", "point2 cycle 1", "move 0",
                             "point0 cycle 2", "move 1", "point1 cycle 2", "move 2", "point2 cycle 2", "report"}));
    for (ScriptedAcquisition* point : points) {
        EXPECT_TRUE(point->m_bComplete);
        EXPECT_EQ(point->finishCount, 1);
    }
    EXPECT_TRUE(document.m_bSequencePassDone);
    EXPECT_EQ(document.m_nSequencePoint, -1);
    EXPECT_EQ(prompts.FileRequests().size(), 1u);
}

TEST_F(DocumentTest, AStopNowInARunOfTwoCyclesEndsItAtTheLastPointOfThePass)
{
    Start();
    CQuillonDoc& document = *Document(0);
    std::vector<ScriptedAcquisition*> points = Script(document, 3, &app->log);
    document.m_bStopAtEnd = true;
    StartTwoCycleSequence(*app, document, points);
    // Stop Now reaches the running point; each later point takes it on as it starts.
    points[0]->m_nStopRequest = STOP_NOW;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));

    EXPECT_EQ(app->log, (Log{"point0 cycle 1", "move 1", "point1 cycle 1", "move 2", "point2 cycle 1", "cancel"}));
    for (ScriptedAcquisition* point : points) {
        EXPECT_FALSE(point->m_bComplete);
        EXPECT_EQ(point->finishCount, 1);
    }
    EXPECT_FALSE(document.m_bStopAtEnd);
    EXPECT_TRUE(document.m_bSequencePassDone);
    EXPECT_EQ(document.m_nSequencePoint, -1);
    EXPECT_TRUE(prompts.FileRequests().empty()); // nothing finished to save
}

TEST_F(DocumentTest, ASequenceWhoseNextPointCannotStartEndsAndTellsTheMappingProgram)
{
    const struct {
        const char* name;
        bool beamMoves, refuseStart;
        size_t messages;
    } cases[] = {
        {"beam not moved", false, false, 1},
        {"point refused", true, true, 0},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQuillonDoc& document = *NewDocument();
        std::vector<ScriptedAcquisition*> points = Script(document, 2, &app->log);
        points[1]->refuseStart = c.refuseStart;
        app->beamMoves = c.beamMoves;
        app->log.clear();
        prompts.Clear();
        app->m_nRequestedPoints = 2;
        StartSequence(*app, document);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));

        EXPECT_EQ(app->log, (Log{"point0 cycle 1", "move 1", "cancel"}));
        EXPECT_EQ(points[1]->m_nCyclesDone, 0);
        EXPECT_EQ(app->m_nRequestedPoints, 1);
        ASSERT_EQ(prompts.MessageCount(), c.messages);
        if (c.messages) {
            EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(CQuillonDoc::IDS_MAP_NOT_RESPONDING));
            EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        }
        app->GetDocTemplate()->CloseDocument(&document);
    }
}

TEST_F(DocumentTest, PointsAreSelectedOnlyWithinTheDocumentAndTheModesReachTheViews)
{
    Start();
    CQuillonDoc& document = *Document(0);
    Script(document, 3);
    RecordingView view, sender;
    document.AddView(&view);
    document.AddView(&sender);

    EXPECT_FALSE(document.SelectPoint(3, true));
    EXPECT_FALSE(document.SelectPoint(-1, true));
    EXPECT_EQ(document.m_nCurrent, 0);
    EXPECT_TRUE(view.hints.empty());
    EXPECT_TRUE(document.SelectPoint(2, true));
    EXPECT_TRUE(document.SelectPoint(1, false));
    EXPECT_EQ(document.GetCurrentAcquisition(), document.GetAcquisition(1));
    EXPECT_EQ(view.hints, (std::vector<long>{HINT_POINT_SELECTED, HINT_SELECTORS_CHANGED, HINT_SELECTORS_CHANGED}));

    view.hints.clear();
    view.objects.clear();
    sender.hints.clear();
    document.SetTrackingMode(true);
    document.SetEndpointMode(false);
    document.UpdateAllViews(&sender, HINT_ANNOTATION_MOVED);
    EXPECT_EQ(view.hints, (std::vector<long>{HINT_TRACKING_MODE, HINT_ENDPOINT_MODE, HINT_ANNOTATION_MOVED}));
    EXPECT_EQ(view.objects, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(sender.hints, (std::vector<long>{HINT_TRACKING_MODE, HINT_ENDPOINT_MODE}));

    document.SetModifiedFlag(false);
    document.UpdateDocument(HINT_ACQUISITION_EDITED);
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(view.hints.back(), HINT_ACQUISITION_EDITED);
    document.RemoveView(&view);
    document.RemoveView(&sender);
}

TEST_F(DocumentTest, ANewDocumentHoldsOneAcquisitionAndTheStartCommandRunsIt)
{
    Start();
    CQuillonDoc& document = *Document(0);
    EXPECT_EQ(document.GetTitle(), QStringLiteral("Acquisition1"));
    ASSERT_EQ(document.GetAcquisitionCount(), 1);
    EXPECT_EQ(document.m_nCurrent, 0);
    // The kind that was built is the kind the file will name.
    EXPECT_EQ(document.m_nAcquisitionType, CQuillonDoc::AcquisitionTypeOf(*document.GetCurrentAcquisition()));

    ScriptedAcquisition& acquisition = *Script(document, 1, &app->log).front();
    document.StartAcquisition();
    EXPECT_TRUE(app->m_bAcquiring);
    EXPECT_TRUE(document.IsModified());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return acquisition.ends == 1; }));
    EXPECT_EQ(app->log, (Log{"point0 cycle 1", "report", "automation"}));
    EXPECT_FALSE(app->m_bAcquiring);
}

TEST_F(DocumentTest, ANewDocumentWhoseSettingsDialogIsNotAcceptedIsDropped)
{
    Start();
    app->m_bSettingsOnNew = true;
    // The user closes whatever settings dialog the acquisition shows without accepting.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(5);
    EXPECT_EQ(NewDocument(), nullptr);
    EXPECT_FALSE(app->m_bSettingsOnNew);
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);
    EXPECT_NE(NewDocument(), nullptr);
}
