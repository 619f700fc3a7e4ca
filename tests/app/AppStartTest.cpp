// The application's start-up and shut-down: the controller state and its message, the
// command line, a rejected settings file, the start-up dialog and closing.
#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/StartCheck.h"
#include "instrument/AESGunProperties.h"
#include "instrument/SystemControl.h"
#include "platform/CompoundFile.h"
#include "platform/DocTemplate.h"
#include "platform/Messages.h"
#include "platform/Prompts.h"
#include "platform/SingleInstance.h"
#include "platform/WindowState.h"
#include "settings/SettingsIniFile.h"
#include "support/ChildProgram.h"
#include "support/FileBytes.h"
#include "support/PumpEvents.h"
#include "support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <functional>

namespace {

// Looks the pane up by object name among the frame's QLabel children. A missing pane gives a text
// that no expected value matches, so the check fails with a readable value instead of
// dereferencing null.
QString PaneText(const CMainFrame* frame, const char* name)
{
    const auto* pane = frame->findChild<QLabel*>(QLatin1String(name));
    return pane ? pane->text() : QStringLiteral("<no pane>");
}

} // namespace

TEST_F(AppTest, WithABoardTheStatusReadsControllerConnectedAndNothingIsAsked)
{
    // With no arguments the start runs against the fixture's default board backend. The
    // next-but-one test swaps in NoBoardBackend to get the case without a board.
    auto app = Started();
    ASSERT_NE(app->GetMainFrame(), nullptr);
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
    EXPECT_EQ(PaneText(app->GetMainFrame(), "statusPane2"), QStringLiteral("Controller connected"));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    // The global accessors must hand back the very objects the application owns, not copies.
    EXPECT_EQ(GetQuillonApp(), app.get());
    EXPECT_EQ(&GetSettingsTree(), app->m_pSettings.get());
    ASSERT_NE(app->m_pSystemControl, nullptr);
    EXPECT_TRUE(app->m_pSystemControl->IsBoardPresent());
    // The controller put the outputs into their safe state.
    EXPECT_EQ(board->DacCount(CSystemControl::DAC_BEAM), 0);
    EXPECT_EQ(board->Line(CSystemControl::LINE_FILAMENT), 0);
}

TEST_F(AppTest, SystemGunPropertiesStartAt3000VAndRate30ThenTakeTheirSection)
{
    {
        // The block ends this application before the settings file is edited, so the second start
        // reads what is written below.
        auto app = Started();
        ASSERT_NE(app->m_pGunProperties, nullptr);
        EXPECT_EQ(app->m_pGunProperties->m_fBeamVoltage, 3000.0f);
        EXPECT_EQ(app->m_pGunProperties->m_fIonSputterRate, 30.0f);
    }
    CSettingsTree file;
    // Making this tree the global one is what lets LoadSettings, SetSetting and SaveSettings act
    // on the file. It is unset again before the next start.
    SetSettingsTree(&file);
    file.LoadSettings();
    file.SetSetting(SECTION_SYSTEM_GUN_PROPERTIES, QStringLiteral("system_properties_ion_sputter_rate"), 12.5f);
    ASSERT_TRUE(file.SaveSettings());
    SetSettingsTree(nullptr);
    auto app = Started();
    // Only the sputter rate was written, so the beam voltage keeps its default of 3000 while the
    // rate takes 12.5.
    EXPECT_EQ(app->m_pGunProperties->m_fBeamVoltage, 3000.0f);
    EXPECT_EQ(app->m_pGunProperties->m_fIonSputterRate, 12.5f);
}

TEST_F(AppTest, WithoutABoardTheMessageComesAfterTheWindowAndBeforeTheStartupDialog)
{
    // The backend is replaced before the start, so the start finds no board and reports it.
    platform::board::SetBackend(std::make_shared<platform::board::NoBoardBackend>());
    auto app = Started();
    ASSERT_EQ(prompts.MessageCount(), 1u);
    const testsupport::AskedMessage message = prompts.LastMessage();
    EXPECT_EQ(message.text, QStringLiteral("Dorvik Controller not found."));
    EXPECT_EQ(message.caption, QStringLiteral("Kivra"));
    EXPECT_EQ(message.type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(message.owner, app->GetMainFrame());
    EXPECT_EQ(PaneText(app->GetMainFrame(), "statusPane2"), QStringLiteral("No controller connected"));
    // The test application counts the calls to the startup dialog and records the message count
    // and window visibility at the moment of the call. This proves the message came after the
    // window was shown and before the dialog.
    EXPECT_EQ(app->startupDialogCalls, 1);
    EXPECT_EQ(app->messagesBeforeStartupDialog, 1u);
    EXPECT_TRUE(app->windowShownAtStartupDialog);
}

TEST_F(AppTest, StartupDialogFollowsItsOptionAndItsAnswerIsSaved)
{
    {
        auto app = Started();
        EXPECT_EQ(app->startupDialogCalls, 1);
        // This answer stands for the user turning the option off; the dialog is then called
        // directly, outside the start.
        app->startupDialogAnswer = false;
        app->ShowStartupDialog();
        EXPECT_FALSE(app->m_bShowStartupDialog);
        // Saved at once, not only at exit.
        CSettingsTree file;
        // A second tree reads the file from disk, proving the answer was written without waiting
        // for exit.
        SetSettingsTree(&file);
        file.LoadSettings();
        EXPECT_FALSE(file.GetSetting(SECTION_MISC, QStringLiteral("misc_show_startup_dialog"), true));
        // The application's own tree is made global again before the application is destroyed at
        // the end of the block.
        SetSettingsTree(app->m_pSettings.get());
    }
    auto next = Started();
    // The next start reads the saved false and never calls the dialog.
    EXPECT_EQ(next->startupDialogCalls, 0);
}

TEST_F(AppTest, CommandLineOpensOneDocumentOrANewAlignment)
{
    {
        auto app = Started();
        // With no arguments one new document is made, titled Acquisition1; a further OnFileNew
        // numbers on from it to Acquisition2.
        ASSERT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);
        platform::CDocument* document = app->GetDocTemplate()->GetDocuments().front();
        EXPECT_EQ(document->GetTitle(), QStringLiteral("Acquisition1"));
        EXPECT_EQ(app->m_nAcquisitionType, 1);
        ASSERT_EQ(document->GetFrames().size(), 1u);
        EXPECT_EQ(app->GetMainFrame()->MdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(app->OnFileNew()->GetTitle(), QStringLiteral("Acquisition2"));
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("two words.qln"));
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "x"));
    // A path with a blank, as one argument or split at the blank.
    for (const QStringList& arguments : {QStringList{path}, path.split(QLatin1Char(' ')),
                                         QStringList{QLatin1Char('"') + path + QLatin1Char('"')}}) {
        auto app = Started(arguments);
        // The failure message joins the arguments with '|' to show which form failed.
        ASSERT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u) << arguments.join(u'|').toStdString();
        platform::CDocument* document = app->GetDocTemplate()->GetDocuments().front();
        EXPECT_EQ(document->GetPathName(), path);
        EXPECT_EQ(document->GetTitle(), QStringLiteral("two words.qln"));
        EXPECT_EQ(platform::CWindowState::RecentFiles().value(0), path);
        // Opening it again brings the open document forward.
        EXPECT_EQ(app->OpenDocumentFile(path), document);
        EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);
    }
}

TEST_F(AppTest, ADocumentThatCannotBeOpenedIsReportedAndTheProgramGoesOn)
{
    // The path does not exist: no document opens, one message names the path, and the main window
    // stays up.
    auto app = Started({QStringLiteral("/no/such/folder/file.qln")});
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 0u);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("/no/such/folder/file.qln")));
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
}

// A start whose instance lock can have no private folder does not run unguarded: it ends
// at the start check, before the board is touched, with the reason for the user.
TEST_F(AppTest, AStartThatCannotSetUpTheInstanceGuardIsToldWhyAndEnds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(testsupport::MakeFolderOpenToOthers(folder.path()));
    platform::CSingleInstance instance(folder.path());
    QString refusal;
    // CheckStart is called directly with empty arguments. It must return false and write into
    // refusal a reason that names the folder.
    EXPECT_FALSE(CheckStart({}, instance, &refusal));
    EXPECT_TRUE(refusal.contains(QStringLiteral("runs only once")));
    EXPECT_TRUE(refusal.contains(folder.path()));
    // An empty board trace shows the check ended before any board call.
    EXPECT_TRUE(board->Trace().Calls().empty());
}

// When the window's data endpoint cannot be registered (its folder is open to others),
// the user is told why and the program goes on.
TEST_F(AppTest, AWindowDataEndpointThatCannotBeRegisteredIsReportedAndTheProgramGoesOn)
{
    QTemporaryDir runtime;
    // The runtime folder is pointed at a temporary one for this scope only, so the endpoint folder
    // is made here.
    const testsupport::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.path());
    const QString folder = runtime.filePath(QStringLiteral("kivra-window-data"));
    // The folder exists with open permissions before the start, which is what makes registration
    // fail.
    ASSERT_TRUE(testsupport::MakeFolderOpenToOthers(folder));
    auto app = Started();
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(folder));
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("data from other programs")));
    EXPECT_EQ(prompts.LastMessage().owner, app->GetMainFrame());
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
    // Without a registered endpoint there is no copy data to poll.
    EXPECT_FALSE(app->GetMainFrame()->PollCopyData());
}

TEST_F(AppTest, ServerSwitchesEndTheStartWithoutWindowOrDocument)
{
    // Both a dash and a slash prefix count, and upper case matches like lower case.
    for (const QString& argument : {QStringLiteral("-Embedding"), QStringLiteral("/automation"),
                                    QStringLiteral("-EMBEDDING")}) {
        bool result = true;
        // The start's outcome is written into result. The document argument given with the switch
        // is neither opened nor reported.
        auto app = Started({QStringLiteral("file.qln"), argument}, &result);
        EXPECT_FALSE(result) << argument.toStdString();
        EXPECT_EQ(app->GetMainFrame(), nullptr);
        EXPECT_EQ(app->GetDocTemplate(), nullptr);
        EXPECT_EQ(prompts.MessageCount(), 0u);
    }
    // Only a whole argument is a switch: anything else is (part of) a document path.
    auto app = Started({QStringLiteral("-Embeddingx")});
    ASSERT_NE(app->GetMainFrame(), nullptr);
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 0u);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("-Embeddingx")));
}

TEST_F(AppTest, ARejectedSettingsFileIsReportedOnceAndTheOptionsRunOnDefaults)
{
    // The same key appears twice; this file must be rejected even though each line alone is valid.
    ASSERT_TRUE(testsupport::WriteFileBytes(GetSettingsFilePath(),
                                            "[misc]\r\nmisc_show_startup_dialog=false\r\nmisc_show_startup_dialog=false\r\n"));
    {
        auto app = Started();
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("kivra.ini")));
        EXPECT_EQ(prompts.LastMessage().owner, app->GetMainFrame());
        // The file says false, but the rejected file is not used, so the default true holds.
        EXPECT_TRUE(app->m_bShowStartupDialog);
    }
    // The file was kept aside at the first save; the next start is quiet.
    EXPECT_TRUE(QFile::exists(GetSettingsFilePath() + QStringLiteral(".bad")));
    // The messages of the first start are cleared, so the count below covers the second start
    // alone.
    prompts.Clear();
    auto app = Started();
    EXPECT_EQ(prompts.MessageCount(), 0u);
    // The kept-aside copy is removed so it does not reach later tests.
    QFile::remove(GetSettingsFilePath() + QStringLiteral(".bad"));
}

TEST_F(AppTest, StatusMessagesReachTheirPanes)
{
    auto app = Started();
    // Each window message and the status pane it must fill.
    const struct {
        unsigned message;
        const char* pane;
    } cases[] = {
        {platform::WM_SET_MESSAGE_TEXT, "statusPane0"},
        {platform::WM_SET_STATUS_TEXT, "statusPane1"},
        {platform::WM_SET_INSTRUMENT_STATUS_TEXT, "statusPane2"},
    };
    for (const auto& c : cases) {
        const QString text = QStringLiteral("text for ") + QLatin1String(c.pane);
        // The text goes by address in the WPARAM. The pane is read right after the call, so the
        // test expects delivery to be done when the call returns, with a result of 1.
        EXPECT_EQ(platform::SendToMainWindow(c.message, reinterpret_cast<platform::WPARAM>(&text), 0), 1);
        EXPECT_EQ(PaneText(app->GetMainFrame(), c.pane), text);
    }
}

TEST_F(AppTest, ClosingIsRefusedWhileASputterOrAutomationRunsOrADocumentRefuses)
{
    auto app = Started();
    // With a sputter running, closing is refused with one information message that names it.
    app->sputterRunning = true;
    EXPECT_FALSE(app->GetMainFrame()->close());
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("sputter")));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONINFORMATION);

    app->sputterRunning = false;
    // The sputter flag is cleared first, so this refusal comes from automation alone; the message
    // count rises to 2.
    app->automationRunning = true;
    EXPECT_FALSE(app->GetMainFrame()->close());
    ASSERT_EQ(prompts.MessageCount(), 2u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("automation")));

    app->automationRunning = false;
    // The fixture's documents are RefusingDocument objects, so the cast holds. Setting refuse
    // makes the document turn down the close without any message, as the final count of 2 shows.
    static_cast<RefusingDocument*>(app->GetDocTemplate()->GetDocuments().front())->refuse = true;
    EXPECT_FALSE(app->GetMainFrame()->close());
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);

    static_cast<RefusingDocument*>(app->GetDocTemplate()->GetDocuments().front())->refuse = false;
    EXPECT_TRUE(app->GetMainFrame()->close());
    // A close that goes through sets m_bClosingAll and removes every document.
    EXPECT_TRUE(app->m_bClosingAll);
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 0u);
    EXPECT_EQ(prompts.MessageCount(), 2u);
}

TEST_F(AppTest, ShutDownSavesTheOptionsAndLeavesTheBoardAlone)
{
    auto app = Started();
    // The window is moved before closing so that its position is saved and restored at the next
    // start.
    app->GetMainFrame()->move(40, 50);
    ASSERT_TRUE(app->GetMainFrame()->close());
    // The file is removed after closing and before ExitInstance, so any file read below can only
    // come from the exit.
    QFile::remove(GetSettingsFilePath());
    // The trace is cleared so that it holds only what the exit and destruction do to the board.
    board->Trace().Clear();
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    app.reset();
    // Destroying the application clears the global pointer.
    EXPECT_EQ(GetQuillonApp(), nullptr);
    EXPECT_TRUE(board->Trace().Calls().empty());
    // Written at exit though no option changed.
    CSettingsTree file;
    SetSettingsTree(&file);
    EXPECT_TRUE(file.LoadSettings());
    EXPECT_EQ(file.GetSetting(SECTION_VERSION, QStringLiteral("app_properties_version"), 0), 1);
    SetSettingsTree(nullptr);
    // The window comes back where it was.
    auto next = Started();
    EXPECT_EQ(next->GetMainFrame()->pos(), QPoint(40, 50));
}

// A start and quit that change no option leave the settings file as the previous run
// wrote it; a changed option is still saved at exit, beside everything the file held.
TEST_F(AppTest, AStartAndQuitThatChangeNothingLeaveTheSettingsFileUntouched)
{
    // One full run: start, apply the change, close the window, exit, then destroy the application
    // before the next run.
    const auto startAndQuit = [this](const std::function<void(TestApp&)>& change) {
        auto app = Started();
        change(*app);
        ASSERT_TRUE(app->GetMainFrame()->close());
        EXPECT_EQ(app->ExitInstance(), 0);
        app.reset();
    };
    const QString path = GetSettingsFilePath();
    startAndQuit([](TestApp&) {});
    const QByteArray first = testsupport::ReadFileBytes(path);
    ASSERT_FALSE(first.isEmpty());
    // The file's stamp after the first run; an unchanged run must leave both the stamp and the
    // bytes the same.
    const testsupport::FileStamp stamp = testsupport::StampOf(path);

    startAndQuit([](TestApp&) {});
    EXPECT_EQ(testsupport::StampOf(path), stamp);
    EXPECT_EQ(testsupport::ReadFileBytes(path), first);

    // A single option is set to 27. The stamp must change, and the file must gain the new value
    // while keeping all the other keys.
    startAndQuit([](TestApp& app) { app.m_nMarkerSearchRange = 27; });
    EXPECT_NE(testsupport::StampOf(path), stamp);
    boost::property_tree::wptree before;
    boost::property_tree::wptree after;
    int line = 0;
    QString reason;
    // Both versions are parsed with the settings reader, so the comparison works on keys and
    // values, not on byte layout.
    ASSERT_TRUE(CSettingsIniFile::Read(first, before, line, reason));
    ASSERT_TRUE(CSettingsIniFile::Read(testsupport::ReadFileBytes(path), after, line, reason));
    // The text of a key in a file's tree, or "<missing>".
    const auto text = [](const boost::property_tree::wptree& tree, const std::wstring& section, const std::wstring& key) {
        const auto s = tree.find(section);
        if (s == tree.not_found())
            return std::wstring(L"<missing>");
        const auto k = s->second.find(key);
        return k == s->second.not_found() ? std::wstring(L"<missing>") : k->second.data();
    };
    size_t keys = 0;
    // Every key the first file held must carry the same text afterwards, except the one that was
    // changed.
    for (const auto& [section, entries] : before) {
        for (const auto& [key, value] : entries) {
            ++keys;
            if (key != L"data_marker_search_range") {
                EXPECT_EQ(text(after, section, key), value.data()) << QString::fromStdWString(key).toStdString();
            }
        }
    }
    // More than 20 keys proves the loop compared a real file and did not pass on an empty tree.
    EXPECT_GT(keys, 20u);
    EXPECT_EQ(text(after, L"data", L"data_marker_search_range"), L"27");
}

TEST_F(AppTest, ClosingTheLastWindowOfADocumentClosesTheDocument)
{
    auto app = Started();
    platform::CDocTemplate* docTemplate = app->GetDocTemplate();
    platform::CDocument* document = docTemplate->GetDocuments().front();
    // A second window on the same document makes two MDI subwindows.
    QWidget* second = docTemplate->CreateFrame(*document);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(app->GetMainFrame()->MdiArea()->subWindowList().size(), 2);
    static_cast<RefusingDocument*>(document)->refuse = true;
    // Refuse is set, yet deleting one of two windows leaves the document without consulting it.
    delete second; // one of two windows: the document stays without being asked
    EXPECT_EQ(docTemplate->GetDocumentCount(), 1u);
    QWidget* last = document->GetFrames().front();
    // Closing the last window asks the document, which refuses, so both the window and the
    // document stay.
    EXPECT_FALSE(last->close()); // the document refuses
    EXPECT_EQ(docTemplate->GetDocumentCount(), 1u);
    static_cast<RefusingDocument*>(document)->refuse = false;
    EXPECT_TRUE(last->close());
    // Pending deferred deletes are run before counting, so that objects scheduled for deletion by
    // the close are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(docTemplate->GetDocumentCount(), 0u);
    EXPECT_TRUE(app->GetMainFrame()->MdiArea()->subWindowList().isEmpty());
}

namespace {

bool CompoundFileLibraryLoaded()
{
    // With RTLD_NOLOAD, dlopen only returns a handle if the library is already in the process and
    // never loads it. The dlclose drops the reference the handle took.
    void* library = ::dlopen(KIVRA_GSF_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        ::dlclose(library);
    return library != nullptr;
}

} // namespace

// The child: runs only when started by the test below, in a process of its own where
// nothing has used a compound file yet.
TEST_F(AppTest, DISABLED_AStartLoadsNoCompoundFileLibraryChild)
{
    // The child runs in a fresh process, so the library must not be loaded before the start.
    ASSERT_FALSE(CompoundFileLibraryLoaded());
    auto app = Started();
    ASSERT_NE(app->GetMainFrame(), nullptr);
    EXPECT_FALSE(CompoundFileLibraryLoaded());
    platform::CompoundStorage root;
    root.SetStream(QStringLiteral("Contents"), QByteArray("x"));
    QByteArray bytes;
    // Writing a compound file is the first use, and that use loads the library.
    ASSERT_TRUE(platform::CCompoundFile::ToBytes(root, bytes));
    EXPECT_TRUE(CompoundFileLibraryLoaded());
    app->ExitInstance();
}

// The library that reads and writes compound files is opened by the first document read
// or written, not by the start, which opens none.
TEST_F(AppTest, AStartLoadsNoCompoundFileLibrary)
{
    testsupport::ChildProgram child;
    // The test binary runs itself, with only the disabled child test allowed to run, so that
    // earlier tests in this process cannot have loaded the library already.
    ASSERT_TRUE(child.Start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_filter=AppTest.DISABLED_AStartLoadsNoCompoundFileLibraryChild")}));
    // Events are pumped until the child ends. A normal exit with code 0 means every check in the
    // child passed.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !child.IsRunning(); }));
    EXPECT_TRUE(child.ExitedNormally());
    EXPECT_EQ(child.ExitCode(), 0);
}
