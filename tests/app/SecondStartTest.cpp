// A second start of the program against a running first one: it hands its command line
// over and ends, and the first's settings file and board stay as they were. The second
// start runs in a child process of this test program.
#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/StartCheck.h"
#include "platform/DocTemplate.h"
#include "platform/SingleInstance.h"
#include "platform/StringTable.h"
#include "support/ChildProgram.h"
#include "support/FileBytes.h"
#include "support/PumpEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>

namespace {
const char* const CHILD_FOLDER_VARIABLE = "KIVRA_TEST_INSTANCE_FOLDER";
const char* const CHILD_ARGUMENT_VARIABLE = "KIVRA_TEST_SECOND_START_ARGUMENT";
} // namespace

// The child: runs only when started by the test below. Its own settings folder and a
// board of its own must stay untouched by the start check.
TEST(AppSecondStartChild, DISABLED_HandsOverAndEnds)
{
    const QString folder = qEnvironmentVariable(CHILD_FOLDER_VARIABLE);
    ASSERT_FALSE(folder.isEmpty());
    auto board = std::make_shared<platform::board::ScriptedBoard>();
    platform::board::SetBackend(board);
    platform::CSingleInstance instance(folder);
    EXPECT_FALSE(CheckStart({qEnvironmentVariable(CHILD_ARGUMENT_VARIABLE)}, instance));
    EXPECT_TRUE(board->Trace().Calls().empty());
    EXPECT_TRUE(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).isEmpty());
    platform::board::SetBackend(nullptr);
}

namespace {

// A second start (the child below) with document on its command line, against the first
// instance listening in instanceFolder: it ends at once and well. The first instance
// answers from its event loop.
void HandOverFromASecondStart(const QString& instanceFolder, const QString& document)
{
    testsupport::ChildProgram child;
    ASSERT_TRUE(child.Start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_filter=AppSecondStartChild.DISABLED_HandsOverAndEnds")},
                            {{QString::fromLatin1(CHILD_FOLDER_VARIABLE), instanceFolder},
                             {QString::fromLatin1(CHILD_ARGUMENT_VARIABLE), document}}));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !child.IsRunning(); }));
    EXPECT_TRUE(child.ExitedNormally());
    EXPECT_EQ(child.ExitCode(), 0);
}

// The first instance: the instance's lock and socket taken, and its application started
// on them.
void StartFirst(platform::CSingleInstance& instance, std::unique_ptr<TestApp>& app)
{
    ASSERT_EQ(instance.Start({}), platform::CSingleInstance::StartResult::Primary);
    app = std::make_unique<TestApp>();
    ASSERT_TRUE(app->InitApplication());
    ASSERT_TRUE(app->InitInstance({}, &instance));
}

} // namespace

TEST_F(AppTest, ASecondStartHandsItsDocumentToTheFirstAndLeavesItUntouched)
{
    QTemporaryDir folder;
    const QString instanceFolder = folder.filePath(QStringLiteral("instance"));
    platform::CSingleInstance instance(instanceFolder);
    std::unique_ptr<TestApp> app;
    ASSERT_NO_FATAL_FAILURE(StartFirst(instance, app));
    app->SaveAppProperties();
    const QByteArray settingsBefore = testsupport::ReadFileBytes(GetSettingsFilePath());
    ASSERT_FALSE(settingsBefore.isEmpty());
    app->GetMainFrame()->showMinimized();
    board->Trace().Clear();
    const uint16_t beamBefore = board->DacCount(CSystemControl::DAC_BEAM);

    const QString document = folder.filePath(QStringLiteral("handed over.qln"));
    ASSERT_TRUE(testsupport::WriteFileBytes(document, "x"));
    HandOverFromASecondStart(instanceFolder, document);

    ASSERT_TRUE(testsupport::PumpUntil([&] { return app->GetDocTemplate()->FindDocument(document) != nullptr; }));
    EXPECT_FALSE(app->GetMainFrame()->isMinimized());
    EXPECT_EQ(testsupport::ReadFileBytes(GetSettingsFilePath()), settingsBefore);
    EXPECT_TRUE(board->Trace().Calls().empty());
    EXPECT_EQ(board->DacCount(CSystemControl::DAC_BEAM), beamBefore);

    app->ExitInstance();
}

// Documents handed over while a dialog waits for an answer are kept: the window comes
// forward at once, and once no dialog waits they open in the order they came.
TEST_F(AppTest, DocumentsHandedOverWhileADialogWaitsOpenInTurnWhenItCloses)
{
    QTemporaryDir folder;
    const QString instanceFolder = folder.filePath(QStringLiteral("instance"));
    platform::CSingleInstance instance(instanceFolder);
    std::unique_ptr<TestApp> app;
    ASSERT_NO_FATAL_FAILURE(StartFirst(instance, app));
    const size_t documentsBefore = app->GetDocTemplate()->GetDocuments().size();
    app->GetMainFrame()->showMinimized();

    QDialog dialog; // of its own: the main window goes before it
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    const QStringList documents = {folder.filePath(QStringLiteral("first.qln")),
                                   folder.filePath(QStringLiteral("second.qln"))};
    for (const QString& document : documents) {
        ASSERT_TRUE(testsupport::WriteFileBytes(document, "x"));
        HandOverFromASecondStart(instanceFolder, document);
    }
    ASSERT_TRUE(testsupport::PumpUntil([&] { return app->HandedDocuments().size() == 2; }));
    EXPECT_FALSE(app->GetMainFrame()->isMinimized());
    // The dialog still waits: the retries find it and open nothing.
    testsupport::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), documentsBefore);
    EXPECT_EQ(app->HandedDocuments(), (std::deque<QString>{documents[0], documents[1]}));

    dialog.reject();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return app->HandedDocuments().empty(); }));
    std::vector<QString> opened;
    for (platform::CDocument* document : app->GetDocTemplate()->GetDocuments()) {
        if (std::find(documents.begin(), documents.end(), document->GetPathName()) != documents.end())
            opened.push_back(document->GetPathName());
    }
    EXPECT_EQ(opened, (std::vector<QString>{documents[0], documents[1]}));
    EXPECT_EQ(app->GetDocTemplate()->GetDocuments().size(), documentsBefore + 2);

    app->ExitInstance();
}

// A handed-over document whose reading runs out of memory is reported, leaves no
// half-made document, and the next one handed over opens.
TEST_F(AppTest, AHandedOverDocumentThatRunsOutOfMemoryIsReportedAndTheNextOneOpens)
{
    auto app = Started();
    const size_t documentsBefore = app->GetDocTemplate()->GetDocumentCount();
    QTemporaryDir folder;
    const QString heavy = folder.filePath(QStringLiteral("heavy.qln"));
    const QString light = folder.filePath(QStringLiteral("light.qln"));
    ASSERT_TRUE(testsupport::WriteFileBytes(heavy, "x"));
    ASSERT_TRUE(testsupport::WriteFileBytes(light, "x"));

    prompts.Clear();
    app->outOfMemoryOnOpen = true;
    app->OnHandedCommandLine({{heavy}, folder.path()});
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), documentsBefore);
    EXPECT_EQ(app->GetDocTemplate()->FindDocument(heavy), nullptr);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(62393));

    app->outOfMemoryOnOpen = false;
    app->OnHandedCommandLine({{light}, folder.path()});
    EXPECT_NE(app->GetDocTemplate()->FindDocument(light), nullptr);
    EXPECT_TRUE(app->HandedDocuments().empty());
    app->ExitInstance();
}

// The program itself started again with options of the application framework before and
// after its document: the framework takes its own, and only the document reaches the
// running instance.
TEST_F(AppTest, TheFrameworksOwnOptionsAreTakenFirstAndOnlyTheDocumentIsHandedOn)
{
    platform::CSingleInstance instance; // where the program looks for a running instance
    ASSERT_EQ(instance.Start({}), platform::CSingleInstance::StartResult::Primary);
    std::vector<QStringList> handed;
    ASSERT_TRUE(instance.Listen([&](const platform::HandedCommandLine& line) { handed.push_back(line.arguments); }));

    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("my sample.qln"));
    const QStringList cases[] = {
        {QStringLiteral("-style"), QStringLiteral("fusion"), document},
        {QStringLiteral("-style=fusion"), document, QStringLiteral("-reverse")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        handed.clear();
        testsupport::ChildProgram child;
        ASSERT_TRUE(child.Start(QStringLiteral(KIVRA_PROGRAM_PATH), arguments,
                                {{QStringLiteral("XDG_CONFIG_HOME"), folder.path()}}));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !child.IsRunning(); }));
        EXPECT_TRUE(child.ExitedNormally());
        EXPECT_EQ(child.ExitCode(), 0);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !handed.empty(); }));
        EXPECT_EQ(handed, (std::vector<QStringList>{{document}}));
    }
}
