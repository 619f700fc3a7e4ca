// Command routing: the chain view -> document -> frame -> application, update passes on
// actions (menus about to show, the idle timer, after a command), unhandled commands.
#include "platform/CommandRouting.h"
#include "support/PumpEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testsupport::PumpUntil;

namespace {

// A target that only adds its own name to the shared log, so a test can see which member of the
// chain ran a command.
class Target : public CCommandTarget {
public:
    Target(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
    // Registers a handler for the given id that logs this target's name; the tests call it on
    // several targets for one id to see which of them wins.
    void Handle(unsigned id)
    {
        AddCommand(id, [this] { m_log.push_back(m_name); });
    }

private:
    std::string m_name;
    // Bound to the fixture's log, which is declared before the targets so it already exists when
    // they take the reference.
    std::vector<std::string>& m_log;
};

// Builds the full chain view, document, frame, application for each test; the view is held by
// pointer so a test can destroy it while the router still has it.
class CommandRoutingTest : public ::testing::Test {
protected:
    CommandRoutingTest()
    {
        router.SetActiveView(view.get());
        router.SetActiveDocument(&document);
        router.SetFrame(&frame);
        router.SetApplication(&application);
    }

    std::vector<std::string> log;
    std::unique_ptr<Target> view = std::make_unique<Target>("view", log);
    Target document{"document", log};
    Target frame{"frame", log};
    Target application{"application", log};
    // Declared last, so it is destroyed before the targets it was handed.
    CCommandRouter router;
};

} // namespace

TEST_F(CommandRoutingTest, TheFirstTargetOfTheChainWithAHandlerRunsTheCommand)
{
    // Each case registers handlers in an order unlike the chain's, and the winner is the earliest
    // of them in chain order: 32302 is handled by frame, application and view, yet only the view's
    // runs.
    const struct {
        unsigned id;
        std::vector<Target*> handlers;
        const char* winner;
    } cases[] = {
        {32300, {view.get(), &document, &frame, &application}, "view"},
        {32301, {&document, &frame, &application}, "document"},
        {32302, {&frame, &application, view.get()}, "view"},
        {32303, {&application, &frame}, "frame"},
        {57600, {&application}, "application"},
    };
    // Each case uses its own id, so handlers left by earlier cases do not interfere, and the log
    // is cleared before each command so it holds that run alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        for (Target* t : c.handlers)
            t->Handle(c.id);
        log.clear();
        EXPECT_TRUE(router.OnCommand(c.id));
        EXPECT_EQ(log, std::vector<std::string>{c.winner});
    }
    // Without an active view the document comes first; a view that goes away is forgotten.
    router.SetActiveView(nullptr);
    log.clear();
    // With no active view, 32300, handled by both view and document, falls to the document.
    router.OnCommand(32300);
    router.SetActiveView(view.get());
    view.reset();
    // 32302 was handled by frame, application and the now destroyed view; the frame wins, and the
    // chain is down to the three remaining targets.
    router.OnCommand(32302);
    EXPECT_EQ(log, (std::vector<std::string>{"document", "frame"}));
    EXPECT_EQ(router.Chain().size(), 3u);
}

TEST_F(CommandRoutingTest, RangesAndLaterRegistrationsTakePrecedence)
{
    std::vector<unsigned> files;
    // The range handler gets the id it was called with; 57620 lies past the range and, handled
    // nowhere, makes OnCommand return false.
    document.AddCommandRange(57616, 57619, [&](unsigned id) { files.push_back(id); });
    frame.AddCommand(32855, [&] { log.push_back("first"); });
    // A second registration of 32855 on the same target is the one that runs; the first does not
    // run as well, so only "override" is logged.
    frame.AddCommand(32855, [&] { log.push_back("override"); });
    router.OnCommand(57618);
    router.OnCommand(32855);
    EXPECT_FALSE(router.OnCommand(57620));
    EXPECT_EQ(files, std::vector<unsigned>{57618});
    EXPECT_EQ(log, std::vector<std::string>{"override"});
}

TEST_F(CommandRoutingTest, UpdatePassSetsEnabledCheckedAndText)
{
    bool batch = false;
    bool startable = false;
    application.Handle(32905);                                          // handler, no update: enabled
    application.Handle(32798);                                          // update disables it always
    application.AddUpdate(32798, [](CCmdUI& ui) { ui.Enable(false); });
    frame.AddUpdate(32857, [](CCmdUI& ui) { ui.SetCheck(0); });         // update only: disabled
    application.Handle(32906);
    application.AddUpdate(32906, [&](CCmdUI& ui) { ui.Enable(batch); ui.SetCheck(batch); });
    document.Handle(32300);
    view->AddUpdate(32300, [&](CCmdUI& ui) { ui.SetText(startable ? "&Start" : "Busy"); ui.Enable(startable); });
    application.AddUpdate(32300, [](CCmdUI& ui) { ui.Enable(true); }); // hidden behind the view's
    // Updates are looked up along the chain apart from handlers: 32300's handler is the
    // document's, but the view's update decides and the application's is never reached.
    const unsigned ids[] = {32905, 32798, 32857, 32906, 32300, 32999};
    for (unsigned id : ids)
        router.CreateAction(id, QStringLiteral("Item"));

    // After this pass any SetCheck call, even with 0, has made the action checkable (32857,
    // 32906), and an id with no handler is disabled whether or not it has an update (32857,
    // 32999).
    router.UpdateAll();
    const struct {
        unsigned id;
        bool enabled;
        bool checkable;
    } expected[] = {
        {32905, true, false}, {32798, false, false}, {32857, false, true},
        {32906, false, true}, {32300, false, false}, {32999, false, false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(router.Action(e.id)->isEnabled(), e.enabled);
        EXPECT_EQ(router.Action(e.id)->isCheckable(), e.checkable);
        EXPECT_FALSE(router.Action(e.id)->isChecked());
    }
    EXPECT_EQ(router.Action(32300)->text(), QStringLiteral("Busy"));

    // Flipping the captured flags and running the pass again shows the updates are re-run on each
    // pass, not applied once.
    batch = startable = true;
    router.UpdateAll();
    EXPECT_TRUE(router.Action(32906)->isEnabled());
    EXPECT_TRUE(router.Action(32906)->isChecked());
    EXPECT_TRUE(router.Action(32300)->isEnabled());
    EXPECT_EQ(router.Action(32300)->text(), QStringLiteral("&Start"));
}

TEST_F(CommandRoutingTest, ADisabledOrUnhandledCommandDoesNotRun)
{
    bool enabled = false;
    application.Handle(32960);
    application.AddUpdate(32960, [&](CCmdUI& ui) { ui.Enable(enabled); });
    QAction* automation = router.CreateAction(32960, QStringLiteral("&Automation..."));
    QAction* unhandled = router.CreateAction(32873, QStringLiteral("&Contents"));
    // OnCommand consults the update first: a handler that its update disables does not run and
    // reports false, as does an id nobody handles.
    EXPECT_FALSE(router.OnCommand(32960));
    EXPECT_FALSE(router.OnCommand(32873));
    // Triggering the actions goes through the same check, so neither trigger adds to the log,
    // which ends up holding only the run after enabling.
    automation->trigger();
    unhandled->trigger();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(unhandled->isEnabled());
    enabled = true;
    EXPECT_TRUE(router.OnCommand(32960));
    EXPECT_EQ(log, std::vector<std::string>{"application"});
}

TEST_F(CommandRoutingTest, ATriggeredToggleShowsTheStateItsHandlerLeft)
{
    bool toolbarVisible = true;
    frame.AddCommand(32855, [&] { toolbarVisible = !toolbarVisible; });
    frame.AddUpdate(32855, [&](CCmdUI& ui) { ui.SetCheck(toolbarVisible); });
    QAction* action = router.CreateAction(32855, QStringLiteral("&Main"));
    // One explicit update sets the checked state from the flag before the first trigger.
    router.UpdateCommand(32855);
    EXPECT_TRUE(action->isChecked());
    // After each trigger the action shows the value the handler left, unchecked and then checked
    // again.
    action->trigger();
    EXPECT_FALSE(toolbarVisible);
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_TRUE(action->isChecked());
}

TEST_F(CommandRoutingTest, MenusUpdateWhenAboutToShow)
{
    bool open = false;
    document.Handle(57603);
    document.AddUpdate(57603, [&](CCmdUI& ui) { ui.Enable(open); });
    QMenu menu, submenu(QStringLiteral("Toolbar"));
    QAction* save = router.AddToMenu(&menu, 57603, QStringLiteral("&Save\tCtrl+S"));
    menu.addMenu(&submenu);
    QAction* main = router.AddToMenu(&submenu, 32855, QStringLiteral("&Main"));
    router.AttachMenu(&menu);
    router.AttachMenu(&menu); // attaching again adds no second update
    // Nothing has shown yet, so both actions keep the enabled state they were created with.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(main->isEnabled());

    menu.popup(QPoint(0, 0));
    // Showing the menu runs the updates for its actions; open is still false, so Save is disabled.
    EXPECT_FALSE(save->isEnabled());
    open = true;
    frame.AddUpdate(32855, [](CCmdUI& ui) { ui.SetCheck(1); });
    // Showing the submenu updates its own actions too: 32855 is checked by the frame's update but
    // disabled, having no handler.
    submenu.popup(QPoint(0, 0));
    EXPECT_FALSE(save->isEnabled()); // only the menu that shows is updated
    EXPECT_TRUE(main->isChecked());
    EXPECT_FALSE(main->isEnabled());
    submenu.hide();
    menu.hide();
    // Save picks up open being true only when its own menu shows again.
    menu.popup(QPoint(0, 0));
    EXPECT_TRUE(save->isEnabled());
    menu.hide();
}

TEST_F(CommandRoutingTest, IdleUpdatesKeepToolbarActionsCurrent)
{
    bool acquiring = false;
    document.Handle(32301);
    document.AddUpdate(32301, [&](CCmdUI& ui) { ui.Enable(acquiring); });
    QAction* stop = router.CreateAction(32301, QStringLiteral("Sto&p"));
    // No UpdateAll is called in this test, so each change in the stop action's state comes from
    // the periodic pass while events are pumped.
    router.StartIdleUpdates(10);
    EXPECT_TRUE(router.IdleUpdatesRunning());
    EXPECT_TRUE(PumpUntil([&] { return !stop->isEnabled(); }));
    acquiring = true;
    EXPECT_TRUE(PumpUntil([&] { return stop->isEnabled(); }));
    router.StopIdleUpdates();
}

TEST_F(CommandRoutingTest, ActionsForIdsWithTextsAndShortcuts)
{
    QMenu withDocument, withoutDocument;
    QAction* open = router.AddToMenu(&withDocument, 57601, QStringLiteral("&Open...\tCtrl+O"));
    // The same id and text in a second menu give back the same action; 32924 with two texts gets a
    // separate action for each, both listed under that id.
    EXPECT_EQ(router.AddToMenu(&withoutDocument, 57601, QStringLiteral("&Open...\tCtrl+O")), open);
    QAction* other = router.AddToMenu(&withoutDocument, 32924, QStringLiteral("Export &All..."));
    QAction* otherText = router.AddToMenu(&withDocument, 32924, QStringLiteral("Export All as Text..."));
    EXPECT_NE(other, otherText);
    EXPECT_EQ(router.Actions(32924).size(), 2);
    // The part after the tab becomes the shortcut and is removed from the text.
    EXPECT_EQ(open->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(router.CreateAction(57603, QStringLiteral("&Save"), QKeySequence::Save)->shortcut(),
              QKeySequence(QKeySequence::Save));
    EXPECT_EQ(CCommandRouter::CommandId(open), 57601u);
    EXPECT_EQ(router.Action(57601), open);
    // An id with no action gives null.
    EXPECT_EQ(router.Action(1), nullptr);
    // Deleting an action drops it from the router's list for its id.
    delete other;
    EXPECT_EQ(router.Actions(32924), QList<QAction*>{otherText});
}
