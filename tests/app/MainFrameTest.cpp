// The main window driven offscreen: both main menus with every item, its command id and
// shortcut; commands routed along document, frame and application, unhandled and always-
// disabled ones disabled; status texts from a worker; the emission read-out on its timer;
// the picoammeter's reply; the toolbars' selectors; the automation messages and the pane.
#include "AppFixture.h"

#include "acquisition/Acquisition.h"
#include "acquisition/AwaitingAcquisition.h"
#include "app/AutomationAcquisitionRequest.h"
#include "app/CommandIds.h"
#include "app/CycleComboButton.h"
#include "app/MainFrame.h"
#include "app/MainMenus.h"
#include "app/ProgramIcon.h"
#include "app/QuillonDoc.h"
#include "app/QuillonView.h"
#include "app/RegionComboButton.h"
#include "instrument/PaneDlgElectronGunControl.h"
#include "instrument/PaneElectronGunControl.h"
#include "instrument/SystemControl.h"
#include "platform/DocTemplate.h"
#include "platform/WindowData.h"
#include "support/FakePicoammeter.h"
#include "support/PumpEvents.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <cstdlib>
#include <map>
#include <set>

using platform::CCommandRouter;
using testsupport::DoubleBytes;
using testsupport::PumpUntil;

namespace {

// One visible command item as the menus show it, tagged with its top-level menu so that IdsOf can
// split a single depth-first list back into per-menu id lists.
struct ShownItem {
    QString menu; // the top-level menu it is in
    // The router's command id for the action; CollectItems only stores non-zero ids, because items
    // without an id are skipped.
    unsigned id;
    // Empty when the action has no shortcut; the first test compares this with its shortcuts map
    // and expects empty for every id the map lacks.
    QKeySequence shortcut;
};

// The visible command items of a menu and its submenus, depth-first.
void CollectItems(const QMenu* menu, const QString& topLevel, std::vector<ShownItem>& items)
{
    // Hidden actions and separators are skipped, so only what a user would see is counted; items
    // in submenus are stored under the top-level title, not the submenu's.
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        // An action that carries a submenu is descended into rather than recorded; a plain action
        // whose CommandId is 0, such as a Window-list entry, adds nothing.
        if (const QMenu* submenu = QMenu::menuInAction(action))
            CollectItems(submenu, topLevel, items);
        else if (const unsigned id = CCommandRouter::CommandId(action))
            items.push_back({topLevel, id, action->shortcut()});
    }
}

// Walks the menu bar's top-level entries in their shown order; titles is optional and, when given,
// gets the same Plain form of each title that the items are tagged with, so the two lists agree.
std::vector<ShownItem> MenuBarItems(const CMainFrame& frame, QStringList* titles = nullptr)
{
    std::vector<ShownItem> items;
    for (QAction* top : frame.menuBar()->actions()) {
        const QMenu* menu = QMenu::menuInAction(top);
        // A top-level action without a menu contributes neither a title nor items.
        if (!menu)
            continue;
        if (titles)
            titles->append(Plain(menu->title()));
        CollectItems(menu, Plain(menu->title()), items);
    }
    return items;
}

// Keeps the items' order and any duplicates, so comparing the result with an expected vector
// checks order as well as membership.
std::vector<unsigned> IdsOf(const std::vector<ShownItem>& items, const QString& menu)
{
    std::vector<unsigned> ids;
    for (const ShownItem& item : items) {
        if (item.menu == menu)
            ids.push_back(item.id);
    }
    return ids;
}

// The application with the program's own documents.
class FrameApp : public TestApp {
protected:
    // The template creates CQuillonDoc objects through this override, which is what makes the
    // static_cast in Document() valid.
    std::unique_ptr<platform::CDocument> CreateDocumentObject() override { return std::make_unique<CQuillonDoc>(); }
};

class MainFrameTest : public AppTest {
protected:
    // The recorder is attached before InitApplication so that any message shown during start-up is
    // captured; each ASSERT here ends the test at once if start-up fails.
    void SetUp() override
    {
        AppTest::SetUp();
        app = std::make_unique<FrameApp>();
        app->prompts = &prompts;
        ASSERT_TRUE(app->InitApplication());
        ASSERT_TRUE(app->InitInstance({}));
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    // The application, and with it the frame and documents, is destroyed before the base fixture
    // tears down the objects it set up.
    void TearDown() override
    {
        app.reset();
        AppTest::TearDown();
    }
    // Closes every document and waits for the menu without a document.
    void CloseDocuments()
    {
        // Closing does not switch the menu in the same call; PumpUntil processes events until the
        // no-document menu is current and fails the assertion if it never is.
        app->GetDocTemplate()->CloseAllDocuments();
        ASSERT_TRUE(PumpUntil([&] { return frame->CurrentMenuId() == IDR_MENU_NO_DOCUMENT; }));
    }
    // Precondition: at least one document is open. Start-up opens one, and the tests call this
    // before any CloseDocuments.
    CQuillonDoc* Document() { return static_cast<CQuillonDoc*>(app->GetDocTemplate()->GetDocuments().front()); }
    // Tests dereference the result directly, so the id must have an action registered with the
    // router.
    QAction* Action(unsigned id) { return frame->Router().Action(id); }

    std::unique_ptr<FrameApp> app;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(MainFrameTest, BothMenusHoldEveryItemWithItsIdAndShortcut)
{
    // Only these seven commands carry shortcuts; every other shown item must have none (see the
    // check at the end of the loop).
    const std::map<unsigned, QKeySequence> shortcuts = {
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},   {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},  {ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},  {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {ID_EDIT_CLEAR, QKeySequence(Qt::Key_Delete)},
    };
    // For each menu resource, its top-level titles in bar order, each with the ids of its items in
    // depth-first order, submenus included.
    const struct {
        unsigned menuId;
        std::vector<std::pair<const char*, std::vector<unsigned>>> menus;
    } expected[] = {
        {IDR_MENU_DOCUMENT,
         {
             {"File", {57600, 57601, 57602, 57603, 57604, 32200, 32832, 32924, 33044, 57607, 57609, 57606, 57605, 57616, 57665}},
             {"Edit", {57634, 32949, 57637, 57632, 32828, 32926, 32875, 32878, 32829}},
             {"Element Table", {32869, 57636}},
             {"View", {32855, 32856, 59393, 32865, 32866, 32821, 32822, 32848, 32849, 32850, 32880, 32851, 33039, 33040}},
             {"Acquisition", {32300, 32784, 32788, 32792, 32790, 32852, 32797, 32800, 32798, 32799, 32911}},
             {"Data", {32823, 32881, 32820, 32846, 33042, 32882, 32830, 32858}},
             {"System", {33025, 32879, 32886, 32819, 32833, 32837, 32960, 33032, 33033, 32972}},
             {"Window", {57648, 57650, 57651, 57652, 57649, 32950}},
             {"Help", {32951, 32952, 33045, 33027, 57664}},
         }},
        {IDR_MENU_NO_DOCUMENT,
         {
             {"File", {57600, 57601, 32924, 57606, 57616, 57665}},
             {"View", {59392, 59393, 32851}},
             {"Acquisition", {32801, 32802, 32818, 32911}},
             {"System", {32974, 33018, 33022, 33021, 33024, 32819, 32833, 32837, 32879, 32886, 32893, 32960}},
             {"Help", {32873, 57666, 32874, 57668, 32872, 57664}},
         }},
    };
    // The document menu is checked first, while the start-up document is still open; the second
    // entry closes it to reach the other menu, so the array's order matters.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.menuId);
        if (e.menuId == IDR_MENU_NO_DOCUMENT)
            CloseDocuments();
        // The frame must already be on the menu under test; the document menu is current at
        // start-up.
        ASSERT_EQ(frame->CurrentMenuId(), e.menuId);
        QStringList titles;
        const std::vector<ShownItem> items = MenuBarItems(*frame, &titles);
        QStringList expectedTitles;
        for (const auto& [title, ids] : e.menus) {
            expectedTitles.append(QLatin1String(title));
            EXPECT_EQ(IdsOf(items, QLatin1String(title)), ids) << title;
        }
        // Compared in order, so an extra, missing or reordered top-level menu fails even when the
        // ids match.
        EXPECT_EQ(titles, expectedTitles);
        for (const ShownItem& item : items) {
            const auto it = shortcuts.find(item.id);
            // An id missing from the map must have an empty sequence.
            EXPECT_EQ(item.shortcut, it == shortcuts.end() ? QKeySequence() : it->second) << item.id;
        }
    }
}

TEST_F(MainFrameTest, CommandsRouteAlongDocumentFrameAndApplicationAndUnhandledOnesAreDisabled)
{
    std::vector<std::string> log;
    // Both the application and the document handle export. While a document is open, routing
    // reaches the document first, so only "document" is logged.
    app->AddCommand(ID_FILE_EXPORT_ALL_AS_TEXT, [&] { log.push_back("application"); });
    Document()->AddCommand(ID_FILE_EXPORT_ALL_AS_TEXT, [&] { log.push_back("document"); });
    // Handlers of the three always-disabled commands do not enable them.
    const unsigned alwaysDisabled[] = {ID_ACQUISITION_NEW_DEPTH_PROFILE, ID_SYSTEM_AUTOMATION, ID_SYSTEM_ELECTRON_GUN_CONTROL};
    for (unsigned id : alwaysDisabled)
        app->AddCommand(id, [&] { log.push_back("always disabled"); });
    // Enabled states are refreshed after the handlers are added, so the checks below see them.
    frame->Router().UpdateAll();

    const struct {
        unsigned id;
        bool enabled;
    } withDocument[] = {
        {ID_FILE_EXPORT_ALL_AS_TEXT, true}, {ID_ACQUISITION_NEW_DEPTH_PROFILE, false}, {ID_SYSTEM_AUTOMATION, false},
        {ID_VIEW_MAIN_TOOLBAR, true},       {ID_VIEW_STATUS_BAR, true},                {ID_WINDOW_NEW, true},
        {ID_WINDOW_TILE_HORZ, true},        {ID_APP_EXIT, true},                       {ID_EDIT_FIND, false},
        {ID_FILE_MRU_FILE1, false},         {ID_WINDOW_DISPLAY_ALL_REGIONS, false}, // a survey has no regions
    };
    // With the start-up document: the menus with their frame-level commands are enabled; find, the
    // first recent-file entry and display-all-regions are not.
    for (const auto& c : withDocument) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Action(c.id)->isEnabled(), c.enabled);
    }
    // QAction::trigger does nothing on a disabled action, so the depth-profile handler never runs;
    // export goes to the document.
    Action(ID_FILE_EXPORT_ALL_AS_TEXT)->trigger();
    Action(ID_ACQUISITION_NEW_DEPTH_PROFILE)->trigger();
    EXPECT_EQ(log, std::vector<std::string>{"document"});

    // Without a document window: menu 126; the commands without any handler stay disabled.
    CloseDocuments();
    // Refreshed again once the document is closed, because enabled states follow the handlers that
    // are still reachable.
    frame->Router().UpdateAll();
    // Items of the no-document menu for which nothing registers a handler.
    const unsigned unhandled[] = {32802, 32818, 33018, 33022, 33021, 33024, 32893, 32873, 32874, 32872};
    for (unsigned id : unhandled)
        EXPECT_FALSE(Action(id)->isEnabled()) << id;
    EXPECT_FALSE(Action(ID_SYSTEM_ELECTRON_GUN_CONTROL)->isEnabled());
    // A new window needs an active document, and none is left.
    EXPECT_FALSE(Action(ID_WINDOW_NEW)->isEnabled());
    log.clear();
    // With no document, export falls through to the application handler; the gun-control item
    // stays disabled, so its handler does not run and the log holds just one entry.
    Action(ID_FILE_EXPORT_ALL_AS_TEXT)->trigger();
    Action(ID_SYSTEM_ELECTRON_GUN_CONTROL)->trigger();
    EXPECT_EQ(log, std::vector<std::string>{"application"});
}

TEST_F(MainFrameTest, StatusTextsSentFromAWorkerAppearInTheirPanes)
{
    // Each case pairs a message with the frame getter for the pane it should fill, held as a
    // pointer to a const member function.
    const struct {
        unsigned message;
        QString text;
        QString (CMainFrame::*pane)() const;
    } cases[] = {
        {platform::WM_SET_MESSAGE_TEXT, QStringLiteral("Sweep 2 of 5"), &CMainFrame::MessageText},
        {platform::WM_SET_STATUS_TEXT, QStringLiteral("Acquiring survey"), &CMainFrame::StatusText},
        {platform::WM_SET_INSTRUMENT_STATUS_TEXT, QStringLiteral("7.500000"), &CMainFrame::InstrumentStatusText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Set by the worker and read after the worker finishes, so it shows the value the send
        // returned.
        platform::LRESULT result = 0;
        EXPECT_TRUE(testsupport::RunOnWorkerPumping(
            [&] {
                // The string lives only on the worker's stack and is passed by address, so the
                // check below can pass only if the main thread reads the text during the send,
                // before the lambda returns.
                const QString onTheWorkersStack = c.text;
                result = platform::SendToMainWindow(c.message, reinterpret_cast<platform::WPARAM>(&onTheWorkersStack), 0);
            }));
        // The frame answers 1 for each of the three texts.
        EXPECT_EQ(result, 1);
        // The getter is called through the member pointer on the frame.
        EXPECT_EQ((frame->*c.pane)(), c.text);
    }
}

TEST_F(MainFrameTest, EmissionReadOutEveryTenSecondsCachedWhileAcquiring)
{
    // The read-out timer is already running after start-up, with a 10 000 ms period.
    EXPECT_TRUE(frame->EmissionTimer().isActive());
    EXPECT_EQ(frame->EmissionTimer().interval(), 10000);
    CSystemControl& control = *app->m_pSystemControl;
    // The expected read-outs fit raw × 20 / 65536 µA: 40960 gives 12.500000, and 65535 gives
    // 19.999695, which the over-limit step expects.
    constexpr uint16_t READING_12_5_UA = 40960; // 3.125 V
    // Every read of channel 1 returns this value until it is replaced.
    board->SetDefaultSamples(1, platform::board::FilledSamples(READING_12_5_UA));

    // Filament off: nothing is read and the pane keeps the controller state.
    board->Trace().Clear();
    // OnTimer is called directly, so the step does not wait ten seconds.
    frame->OnTimer();
    EXPECT_EQ(frame->InstrumentStatusText(), QStringLiteral("Controller connected"));
    // No read of channel 1 at all, which shows the filament check comes before any board access.
    EXPECT_EQ(board->ReadCount(1), 0);

    // With the filament on, the next tick reads the board and shows the value in the instrument
    // pane.
    control.FilamentOn();
    frame->OnTimer();
    EXPECT_EQ(frame->InstrumentStatusText(), QStringLiteral("12.500000"));

    // While acquiring the controller answers its last reading without touching the board.
    app->m_bAcquiring = true;
    // The board now holds full scale, so any read would change the text; the trace is cleared so
    // that an empty trace afterwards proves the board was not touched.
    board->SetDefaultSamples(1, platform::board::FilledSamples(65535));
    board->Trace().Clear();
    frame->OnTimer();
    EXPECT_EQ(frame->InstrumentStatusText(), QStringLiteral("12.500000"));
    EXPECT_EQ(board->Trace().Size(), 0u);
    // The cached answer raises no prompt either, although the board now holds an over-limit value.
    EXPECT_EQ(prompts.MessageCount(), 0u);

    // Over the limit: the read-out, then message 133; the controller has shut the gun off.
    app->m_bAcquiring = false;
    // Once the acquisition flag is cleared, the full-scale value is read: 19.999695.
    frame->OnTimer();
    EXPECT_EQ(frame->InstrumentStatusText(), QStringLiteral("19.999695"));
    // Exactly one message is shown, the over-limit warning with an exclamation icon.
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("The last emission current reading was over limit. The "
                                                         "beam and filament circuits have been shut down."));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_ICONEXCLAMATION);
    // The controller has cleared its own filament flag, so the following ticks read nothing until
    // the filament is turned on again.
    EXPECT_FALSE(control.m_bFilamentOn);

    // The timer itself drives the read-out.
    control.FilamentOn();
    board->SetDefaultSamples(1, platform::board::FilledSamples(READING_12_5_UA));
    frame->EmissionTimer().setInterval(5);
    EXPECT_TRUE(PumpUntil([&] { return frame->InstrumentStatusText() == QStringLiteral("12.500000"); }));
}

TEST_F(MainFrameTest, ThePicoammetersReplyReachesTheAwaitingAcquisition)
{
    // The main window's data endpoint must exist by now for copy-data messages to reach it.
    const platform::WindowHandle mainWindow = platform::MainWindowDataHandle();
    ASSERT_FALSE(mainWindow.isEmpty());
    platform::CWindowDataEndpoint picoammeter([](const platform::CopyDataMessage&) { return platform::LRESULT(1); });
    ASSERT_TRUE(picoammeter.Register());
    CAcquisition acquisition;
    // The value is carried as the bytes of a double; the last field, 77, is the same value that is
    // passed to Await below.
    const platform::CopyDataRequest reply{1, DoubleBytes(2.5e-9), 0, 77};

    // With nobody awaiting it the reply is dropped, and answered as handled.
    EXPECT_EQ(platform::SendCopyData(mainWindow, picoammeter.Handle(), reply), 1);
    EXPECT_EQ(acquisition.GetTargetCurrentReading(), 0.0);

    // The acquisition is registered as waiting for a reply from this endpoint with value 77; the
    // same reply is then stored in it.
    AwaitingAcquisition().Await(&acquisition, picoammeter.Handle(), 77);
    EXPECT_EQ(platform::SendCopyData(mainWindow, picoammeter.Handle(), reply), 1);
    EXPECT_EQ(acquisition.GetTargetCurrentReading(), 2.5e-9);
    // Delivery clears the registration, so a second identical reply would be dropped like the
    // first.
    EXPECT_EQ(AwaitingAcquisition().Awaiting(), nullptr);
}

TEST_F(MainFrameTest, ToolbarsCarryTheSelectorsAndAResetRestoresThem)
{
    // Both toolbars must exist, with their resource-style object names, before the selectors are
    // checked.
    QToolBar* main = frame->MainToolBar();
    QToolBar* acquisition = frame->AcquisitionToolBar();
    ASSERT_TRUE(main && acquisition);
    EXPECT_EQ(main->objectName(), QStringLiteral("IDR_300"));
    EXPECT_EQ(acquisition->objectName(), QStringLiteral("IDR_134"));
    QPointer<CRegionComboButton> region = frame->GetRegionCombo();
    QPointer<CCycleComboButton> cycle = frame->GetCycleCombo();
    ASSERT_TRUE(region && cycle);
    // The region selector is a child widget of the main toolbar, 72 pixels wide, and named after
    // its command id.
    EXPECT_EQ(region->parentWidget(), main);
    EXPECT_EQ(region->objectName(), QStringLiteral("ID_33009"));
    EXPECT_EQ(cycle->objectName(), QStringLiteral("ID_33010"));
    EXPECT_EQ(region->width(), 72);
    EXPECT_FALSE(main->actions().contains(Action(ID_REGION_COMBO))); // its button was replaced

    // Enabled while someone handles the command (the active view does); a user's choice
    // sends the command.
    frame->Router().UpdateAll();
    EXPECT_TRUE(region->isEnabled());
    // With no document there is no handler, so the selector is disabled; registering an
    // application handler enables it again at the next refresh.
    CloseDocuments();
    frame->Router().UpdateAll();
    EXPECT_FALSE(region->isEnabled());
    int chosen = 0;
    app->AddCommand(ID_REGION_COMBO, [&] { ++chosen; });
    frame->Router().UpdateAll();
    EXPECT_TRUE(region->isEnabled());
    region->AddItem(QStringLiteral("Cu1"));
    region->AddItem(QStringLiteral("All"));
    // SelectItem reports whether the text exists: "All" was added, "Fe" was not.
    EXPECT_TRUE(region->SelectItem(QStringLiteral("All")));
    EXPECT_FALSE(region->SelectItem(QStringLiteral("Fe")));
    // Selecting items from the program sends no command, so the counter is still zero.
    EXPECT_EQ(chosen, 0); // the program's own selection sends nothing
    // Emitting activated stands for a user's pick, which sends the command once.
    emit region->activated(0);
    EXPECT_EQ(chosen, 1);

    // Resetting the acquisition toolbar changes nothing; the main toolbar gets new selectors.
    const QList<QAction*> before = acquisition->actions();
    // Both resets return 1. The acquisition toolbar keeps the same action pointers, in the same
    // order.
    EXPECT_EQ(frame->OnResetToolbar(CMainFrame::IDR_ACQUISITION_TOOLBAR), 1);
    EXPECT_EQ(acquisition->actions(), before);
    const qsizetype mainCount = main->actions().size();
    EXPECT_EQ(frame->OnResetToolbar(CMainFrame::IDR_MAIN_TOOLBAR), 1);
    // The guarded pointers are null, so the old selectors were deleted; the new region selector
    // starts empty, and the toolbar's action count is unchanged.
    EXPECT_TRUE(region.isNull());
    EXPECT_TRUE(cycle.isNull());
    ASSERT_TRUE(frame->GetRegionCombo() && frame->GetCycleCombo());
    EXPECT_EQ(frame->GetRegionCombo()->GetCount(), 0);
    EXPECT_EQ(main->actions().size(), mainCount);

    // View Toolbar items hide and show their bars, checked while shown.
    Action(ID_VIEW_ACQUISITION_TOOLBAR)->trigger();
    // Each trigger toggles the bar's visibility, and the item's check mark follows whether the bar
    // is shown.
    EXPECT_TRUE(acquisition->isHidden());
    EXPECT_FALSE(Action(ID_VIEW_ACQUISITION_TOOLBAR)->isChecked());
    Action(ID_VIEW_ACQUISITION_TOOLBAR)->trigger();
    EXPECT_FALSE(acquisition->isHidden());
    EXPECT_TRUE(Action(ID_VIEW_ACQUISITION_TOOLBAR)->isChecked());
}

// The buttons that show an image show one of 16 x 16 pixels, each its own, with a faded
// disabled form; the others show their text.
TEST_F(MainFrameTest, ToolbarButtonsShowTheirImagesAt16x16)
{
    // Exactly these commands have images; every other button with a command id must have a null
    // icon.
    const std::set<unsigned> withImage = {
        ID_FILE_NEW,          ID_FILE_OPEN,           ID_FILE_SAVE,      ID_EDIT_COPY,
        ID_EDIT_PASTE,        ID_FILE_PRINT,          ID_APP_ABOUT,      ID_ACQUISITION_START,
        ID_ACQUISITION_STOP_AT_END, ID_ACQUISITION_STOP_NOW, ID_ACQUISITION_CONTINUE, ID_ACQUISITION_SETTINGS,
        ID_VIEW_ZOOM,         ID_VIEW_RESTORE,        ID_EDIT_MARK_TRACK,
    };
    std::set<unsigned> seen;
    std::vector<QImage> images;
    for (QToolBar* toolbar : {frame->MainToolBar(), frame->AcquisitionToolBar()}) {
        ASSERT_NE(toolbar, nullptr);
        // Both toolbars use a 16 × 16 icon size.
        EXPECT_EQ(toolbar->iconSize(), QSize(16, 16));
        for (QAction* button : toolbar->actions()) {
            const unsigned id = platform::CCommandRouter::CommandId(button);
            // Separators and actions without a command id are not command buttons and are skipped.
            if (id == 0 || button->isSeparator())
                continue;
            SCOPED_TRACE(id);
            const QIcon icon = button->icon();
            // An icon is present exactly when the id is in withImage.
            EXPECT_EQ(!icon.isNull(), withImage.count(id) == 1);
            if (icon.isNull())
                continue;
            seen.insert(id);
            // Converted to ARGB32 so that qAlpha reads a real alpha channel from both forms.
            const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(normal.size(), QSize(16, 16));
            EXPECT_EQ(disabled.size(), QSize(16, 16));
            int drawn = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const int alpha = qAlpha(normal.pixel(x, y));
                    drawn += alpha > 0;
                    // The disabled form is the image at a third of its strength.
                    EXPECT_NEAR(qAlpha(disabled.pixel(x, y)), alpha * 0.3, 2.0);
                }
            }
            // More than 20 of the 256 pixels must be drawn, so a nearly blank image fails.
            EXPECT_GT(drawn, 20);
            // Each image must differ from every earlier one, across both toolbars.
            for (const QImage& other : images)
                EXPECT_NE(other, normal);
            images.push_back(normal);
        }
    }
    // Every id in the set was found on a toolbar, so no image is missing.
    EXPECT_EQ(seen, withImage);
}

TEST_F(MainFrameTest, AutomationRequestsTheGunPaneAndTheSavedDocumentsClose)
{
    struct Request : IAutomationAcquisitionRequest {
        // The return values count the calls, so the replies 1 and 11 show which method ran and
        // that its result is returned to the sender.
        platform::LRESULT StartTemplateAcquisition() override { return ++starts; }
        platform::LRESULT CancelTemplateAcquisition() override { return 10 + ++cancels; }
        int starts = 0;
        int cancels = 0;
    } request;
    // The object is first converted to the interface pointer, so the message carries the address
    // of the interface.
    const auto wParam = reinterpret_cast<platform::WPARAM>(static_cast<IAutomationAcquisitionRequest*>(&request));
    EXPECT_EQ(platform::SendToMainWindow(platform::WM_AUTOMATION_START_ACQUISITION, wParam, 0), 1);
    EXPECT_EQ(platform::SendToMainWindow(platform::WM_AUTOMATION_CANCEL_ACQUISITION, wParam, 0), 11);

    // A posted close of a document that is already gone does nothing; of an open one, closes it.
    platform::CDocTemplate& docTemplate = *app->GetDocTemplate();
    // This wParam points at the request object, not at any open document, so nothing closes and
    // the count stays 1.
    platform::PostToMainWindow(platform::WM_AUTOMATION_ACQUISITION_SAVED, wParam, 0);
    // Posted messages arrive only when events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(docTemplate.GetDocumentCount(), 1u);
    // Passing the open document's address closes it; the close happens later, so the count is
    // awaited rather than read at once.
    platform::PostToMainWindow(platform::WM_AUTOMATION_ACQUISITION_SAVED, reinterpret_cast<platform::WPARAM>(Document()), 0);
    EXPECT_TRUE(PumpUntil([&] { return docTemplate.GetDocumentCount() == 0; }));

    // The gun-control pane remains after the last document closes, docked on the right and
    // visible.
    const QDockWidget* pane = frame->GunControlPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Electron Gun Control"));
    EXPECT_EQ(frame->dockWidgetArea(const_cast<QDockWidget*>(pane)), Qt::RightDockWidgetArea);
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(MainFrameTest, NewWindowOnTheActiveDocumentTiledOneAboveTheOther)
{
    platform::CDocument* document = Document();
    // A second window on the same document; the active document does not change.
    Action(ID_WINDOW_NEW)->trigger();
    QMdiArea* area = frame->MdiArea();
    const QList<QMdiSubWindow*> children = area->subWindowList();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(document->GetFrames().size(), 2u);
    EXPECT_EQ(frame->GetActiveDocument(), document);

    // Tile stacks the windows: the first takes the top half of the viewport at full width, and the
    // second starts at the half-way line. Its height is not checked, because integer halving can
    // leave a remainder.
    Action(ID_WINDOW_TILE_HORZ)->trigger();
    const QRect viewport = area->viewport()->rect();
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, viewport.width(), viewport.height() / 2));
    EXPECT_EQ(children[1]->geometry().top(), viewport.height() / 2);
    EXPECT_EQ(children[1]->geometry().width(), viewport.width());

    // The Window menu lists both windows after its commands, the active one checked.
    QMenu* windowMenu = OpenMenu(*frame, QStringLiteral("Window"));
    ASSERT_NE(windowMenu, nullptr);
    QStringList listed;
    int checked = 0;
    for (QAction* action : windowMenu->actions()) {
        // The list entries are the non-separator actions without a command id; the command items
        // above them all have ids.
        if (!action->isSeparator() && CCommandRouter::CommandId(action) == 0) {
            listed.append(action->text());
            checked += action->isChecked();
        }
    }
    // The two windows of one document are told apart by their numbers, in their title
    // bars and in the list.
    const QString title = document->GetTitle();
    // Each entry is a numbered mnemonic followed by the window title, which carries the window's
    // own number.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("&1 ") + title + QStringLiteral(":1"),
                                   QStringLiteral("&2 ") + title + QStringLiteral(":2")}));
    // Exactly one entry is checked, the active window's.
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(children[0]->windowTitle(), title + QStringLiteral(":1"));
    EXPECT_EQ(children[1]->windowTitle(), title + QStringLiteral(":2"));
}

TEST_F(MainFrameTest, TheMainWindowShowsTheProgramsIconAndEachDocumentWindowTheDocumentsIcon)
{
    // The program icon drawn at 32 pixels; pixel (16, 4) is the expected face colour.
    const QImage program = ProgramIcon(32).toImage();
    ASSERT_FALSE(program.isNull());
    // The program's blue face fills the icon's middle.
    EXPECT_EQ(program.pixelColor(16, 4), QColor(0x1f, 0x4e, 0x8c));
    // The main window shows the program icon.
    EXPECT_EQ(frame->windowIcon().pixmap(32).toImage(), program);
    // One more window on the start-up document and a second document, which gives three document
    // windows in all.
    Action(ID_WINDOW_NEW)->trigger();
    app->OnFileNew();
    const QList<QMdiSubWindow*> children = frame->MdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 3);
    const QImage document = DocumentWindowIcon().pixmap(16).toImage();
    // The document icon differs from the program icon, and each window shows it rather than the
    // style's default title-bar icon.
    EXPECT_NE(document, ProgramIcon(16).toImage());
    for (const QMdiSubWindow* child : children) {
        const QImage shown = child->windowIcon().pixmap(16).toImage();
        EXPECT_EQ(shown, document);
        EXPECT_NE(shown, QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(16).toImage());
    }
}

TEST_F(MainFrameTest, ADocumentsWindowsAreNumberedWhileItHasSeveralAndTheMainTitleShowsTheNumberOnlyMaximised)
{
    platform::CDocument* document = Document();
    const QString title = document->GetTitle();
    QMdiArea* area = frame->MdiArea();
    ASSERT_EQ(area->subWindowList().size(), 1);
    // A document with a single window shows its plain title.
    EXPECT_EQ(area->subWindowList()[0]->windowTitle(), title); // one window: no number
    Action(ID_WINDOW_NEW)->trigger();
    Action(ID_WINDOW_NEW)->trigger();
    const QList<QMdiSubWindow*> children = area->subWindowList();
    ASSERT_EQ(children.size(), 3);
    // With three windows on one document, each title ends in ":" and the window's number, starting
    // at 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(children[i]->windowTitle(), title + QLatin1Char(':') + QString::number(i + 1));
    area->setActiveSubWindow(children[2]);
    // The main title is the program-name prefix and the document title while the window is not
    // maximised.
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == QStringLiteral("Kivra - ") + title; }))
        << frame->windowTitle().toStdString();
    children[2]->showMaximized();
    // Maximised, the active window's numbered title appears in brackets: here ":3".
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == QStringLiteral("Kivra - [") + title + QStringLiteral(":3]"); }))
        << frame->windowTitle().toStdString();

    // The second window closes: the others are numbered again, and with one left the
    // number goes.
    ASSERT_TRUE(children[1]->close());
    // The closed window is deleted here, so the list and the numbering update before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(area->subWindowList().size(), 2);
    // The windows are numbered again in order: the third becomes ":2", and the maximised main
    // title follows.
    EXPECT_EQ(children[0]->windowTitle(), title + QStringLiteral(":1"));
    EXPECT_EQ(children[2]->windowTitle(), title + QStringLiteral(":2"));
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == QStringLiteral("Kivra - [") + title + QStringLiteral(":2]"); }))
        << frame->windowTitle().toStdString();
    ASSERT_TRUE(children[0]->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(area->subWindowList().size(), 1);
    // With one window left its number goes, in its own title and in the bracketed main title.
    EXPECT_EQ(children[2]->windowTitle(), title);
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == QStringLiteral("Kivra - [") + title + QLatin1Char(']'); }))
        << frame->windowTitle().toStdString();
    EXPECT_EQ(document->GetFrames().size(), 1u);
}

// With no placement saved the main window opens on four fifths of the screen's free area,
// in its middle, and its first document window lies inside the document area.
TEST_F(MainFrameTest, TheFirstStartOpensOnFourFifthsOfTheScreenWithItsDocumentInside)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect geometry = frame->geometry();
    // QSize arithmetic: a 1920 × 1040 free area gives 1536 × 832. The centres may differ by one
    // pixel from rounding.
    EXPECT_EQ(geometry.size(), available.size() * 4 / 5);
    EXPECT_LE(std::abs(geometry.center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(geometry.center().y() - available.center().y()), 1);
    const QList<QMdiSubWindow*> children = frame->MdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    const QRect viewport = frame->MdiArea()->viewport()->rect();
    // The first document window lies fully inside the viewport.
    EXPECT_TRUE(viewport.contains(children[0]->geometry()));
    // At its usual size where the area has room, though it was made before the window was shown.
    EXPECT_EQ(children[0]->size(),
              QSize(CMainFrame::DOCUMENT_FRAME_WIDTH, CMainFrame::DOCUMENT_FRAME_HEIGHT).boundedTo(viewport.size()));
}

// New document windows step down and right from the one opened before, back to the
// top-left corner where the next would leave the area, each no larger than the area: in
// a roomy area, in a small one and in one smaller than a window's usual size.
TEST_F(MainFrameTest, NewDocumentWindowsCascadeAndStayInsideTheArea)
{
    // A roomy size, a medium one and one smaller than a document window's usual size.
    for (const QSize frameSize : {QSize(1100, 800), QSize(900, 600), QSize(560, 420)}) {
        SCOPED_TRACE(frameSize.width());
        CloseDocuments();
        frame->resize(frameSize);
        QMdiArea* area = frame->MdiArea();
        // The smallest is held to the window's least height: looked for, not waited out.
        PumpUntil([&] { return frame->size() == frameSize; }, 500);
        // Pending layout events are handled before the viewport is read.
        QCoreApplication::processEvents();
        const QRect viewport = area->viewport()->rect();
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(app->OnFileNew(), nullptr);
        const QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(children.size(), 3);
        // The first new window opens at the top-left corner.
        EXPECT_EQ(children[0]->geometry().topLeft(), QPoint(0, 0));
        int stepped = 0;
        for (int i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            const QRect geometry = children[i]->geometry();
            EXPECT_TRUE(viewport.contains(geometry))
                << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x" << geometry.height()
                << " in " << viewport.width() << "x" << viewport.height();
            EXPECT_EQ(geometry.size(), QSize(CMainFrame::DOCUMENT_FRAME_WIDTH, CMainFrame::DOCUMENT_FRAME_HEIGHT)
                                           .boundedTo(viewport.size()));
            if (i == 0)
                continue;
            const QPoint before = children[i - 1]->geometry().topLeft();
            // The caption is how far the contents sit below the window's top edge; each step moves
            // that far down and right.
            const int caption = children[i - 1]->widget()->y();
            // Each later window is either one caption down and right of the previous one, or back
            // at the origin.
            if (geometry.topLeft() == before + QPoint(caption, caption))
                ++stepped;
            else
                EXPECT_EQ(geometry.topLeft(), QPoint(0, 0));
        }
        // The roomy area holds all three stepped, the smallest none.
        if (frameSize.width() == 1100)
            EXPECT_EQ(stepped, 2);
        if (frameSize.width() == 560)
            EXPECT_EQ(stepped, 0);
    }
}

TEST_F(MainFrameTest, CascadeKeepsEachWindowMostOfTheAreaOneCaptionBelowTheOneBehind)
{
    // A larger frame and two more windows on the start-up document give three windows to cascade.
    frame->resize(1000, 800);
    for (int i = 0; i < 2; ++i)
        Action(ID_WINDOW_NEW)->trigger();
    QMdiArea* area = frame->MdiArea();
    ASSERT_EQ(area->subWindowList().size(), 3);
    // The active window is recorded so the test can check it ends up in front and stays active.
    QMdiSubWindow* active = area->activeSubWindow();
    // Commands are chosen through the Window menu's own items, which must be enabled; a failed
    // ASSERT inside the lambda only leaves the lambda.
    const auto choose = [&](unsigned id) {
        QMenu* windowMenu = OpenMenu(*frame, QStringLiteral("Window"));
        ASSERT_NE(windowMenu, nullptr);
        for (QAction* action : windowMenu->actions()) {
            if (CCommandRouter::CommandId(action) == id) {
                ASSERT_TRUE(action->isEnabled());
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << id;
    };
    choose(ID_WINDOW_CASCADE);
    const QRect viewport = area->viewport()->rect();
    const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);
    for (int i = 0; i < stacked.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect geometry = stacked[i]->geometry();
        // Each window keeps at least two thirds of the viewport in each direction: a
        // 900-pixel-wide viewport needs a width of at least 600.
        EXPECT_GE(geometry.width() * 3, viewport.width() * 2);
        EXPECT_GE(geometry.height() * 3, viewport.height() * 2);
        EXPECT_TRUE(viewport.contains(geometry)) << geometry.x() << "," << geometry.y();
        if (i > 0) {
            // One caption (the band above the window's contents) further down and right.
            const QRect behind = stacked[i - 1]->geometry();
            const int caption = stacked[i - 1]->widget()->y();
            EXPECT_GT(caption, 0);
            // Each window is offset exactly one caption down and right of the one behind it, at
            // the same size.
            EXPECT_EQ(geometry.top() - behind.top(), caption);
            EXPECT_EQ(geometry.left() - behind.left(), caption);
            EXPECT_EQ(geometry.size(), behind.size());
        }
    }
    // Stacking order ends with the front window, which must be the window that was active before.
    EXPECT_EQ(stacked.back(), active); // the active window in front
    EXPECT_EQ(area->activeSubWindow(), active);

    // Tiled again, the windows fill the area once more.
    choose(ID_WINDOW_TILE_HORZ);
    // After tiling, every window spans the full width, and the heights add up to the viewport
    // height with no gap or overlap.
    int heights = 0;
    for (QMdiSubWindow* child : area->subWindowList()) {
        EXPECT_EQ(child->geometry().width(), viewport.width());
        heights += child->geometry().height();
    }
    EXPECT_EQ(heights, viewport.height());
}

TEST_F(MainFrameTest, AltAndALetterOpenTheMenuAndReachTheGunPaneOnlyFromInsideIt)
{
    // The pane's fields are found by object names built from their control ids.
    CPaneDlgElectronGunControl* pane = frame->GunControlPane()->Dialog();
    ASSERT_NE(pane, nullptr);
    const auto find = [&](unsigned id) { return pane->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(id)); };
    frame->activateWindow();
    // The window must be active so that key clicks reach the focused view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    static_cast<QAbstractButton*>(find(1735))->click(); // beam on at its 2000 V
    CSystemControl& control = *app->m_pSystemControl;
    ASSERT_TRUE(control.m_bBeamOn);
    // The last beam voltage is shared, atomic state on the controller class.
    ASSERT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);

    QWidget* view = frame->GetActiveDocView();
    ASSERT_NE(view, nullptr);
    // Each key is paired with the expected title of the menu it opens, mnemonic marker included.
    const std::pair<Qt::Key, const char*> menus[] = {{Qt::Key_V, "&View"}, {Qt::Key_L, "E&lement Table"}};
    for (const auto& [key, title] : menus) {
        SCOPED_TRACE(title);
        view->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), view);
        // Alt with a menu's letter, pressed in the view, opens that menu as the active popup.
        QTest::keyClick(view, key, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromLatin1(title));
        // The next key goes to the menu, not to the pane's fields.
        QTest::keyClick(menu, Qt::Key_Escape);
        // If a popup is still open after the first Escape, a second one closes it, so no popup
        // remains.
        if (QWidget* still = QApplication::activePopupWidget())
            QTest::keyClick(still, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Focus is not left inside the pane, and no pane field reacted: the voltage text, beam
        // state and check box are unchanged.
        EXPECT_FALSE(pane->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(static_cast<QLineEdit*>(find(1714))->text(), "2000");
        EXPECT_TRUE(control.m_bBeamOn);
        EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 2000.0);
        EXPECT_FALSE(static_cast<QCheckBox*>(find(1301))->isChecked());
    }

    // "&Current" is no menu's letter: from the view it does nothing, from inside the
    // pane it takes the focus to the current field.
    control.FilamentOn();
    // With the filament on and the controls enabled, the current field can take focus.
    pane->EnableControls(true);
    ASSERT_TRUE(find(1718)->isEnabled());
    view->setFocus();
    // From the view, Alt+C opens nothing and focus stays where it was.
    QTest::keyClick(view, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), view);
    find(1740)->setFocus();
    // From a field inside the pane, the same key moves focus to the current field.
    QTest::keyClick(find(1740), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), find(1718));
    // The filament and beam are turned off so the controller ends the test idle.
    control.FilamentOff();
    control.BeamOff();
}

TEST_F(MainFrameTest, AProgressMessageFromTheWorkerReachesTheDocumentsCompletionStep)
{
    // A view that records every hint it receives, in order.
    struct HintLog : IDocumentView {
        void OnUpdate(long hint, void*) override { hints.push_back(hint); }
        std::vector<long> hints;
    } views;
    CQuillonDoc& document = *Document();
    CAcquisition& acquisition = *document.GetCurrentAcquisition();
    document.AddView(&views);
    // The acquisition's flag is raised only for the worker's sends and lowered before the view is
    // removed.
    acquisition.m_bAcquiring = true;

    std::vector<platform::LRESULT> results;
    EXPECT_TRUE(testsupport::RunOnWorkerPumping(
        [&] {
            // Two progress messages are sent from the worker thread, each with the document.
            for (platform::LPARAM progress : {platform::PROGRESS_STARTED, platform::PROGRESS_STEP})
                results.push_back(acquisition.SendProgress(&document, progress));
        }));
    acquisition.m_bAcquiring = false;
    document.RemoveView(&views);

    // Both sends return 1.
    EXPECT_EQ(results, (std::vector<platform::LRESULT>{1, 1}));
    // The two messages give three hints in this order: a description refresh, then two
    // acquisition-data hints.
    EXPECT_EQ(views.hints, (std::vector<long>{HINT_REFRESH_DESCRIPTION, HINT_ACQUISITION_DATA, HINT_ACQUISITION_DATA}));
}
