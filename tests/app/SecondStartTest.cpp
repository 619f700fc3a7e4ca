// A second start of the program against a running first one: it hands its command line
// over and ends, and the first's settings file and board stay as they were. The second
// start runs in a child process of this test program.
#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/StartCheck.h"
#include "platform/DocTemplate.h"
#include "platform/SingleInstance.h"
#include "support/ChildProgram.h"
#include "support/FileBytes.h"
#include "support/PumpEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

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

TEST_F(AppTest, ASecondStartHandsItsDocumentToTheFirstAndLeavesItUntouched)
{
    QTemporaryDir folder;
    const QString instanceFolder = folder.filePath(QStringLiteral("instance"));
    platform::CSingleInstance instance(instanceFolder);
    ASSERT_EQ(instance.Start({}), platform::CSingleInstance::StartResult::Primary);

    auto app = std::make_unique<TestApp>();
    ASSERT_TRUE(app->InitApplication());
    ASSERT_TRUE(app->InitInstance({}, &instance));
    app->SaveAppProperties();
    const QByteArray settingsBefore = testsupport::ReadFileBytes(GetSettingsFilePath());
    ASSERT_FALSE(settingsBefore.isEmpty());
    app->GetMainFrame()->showMinimized();
    board->Trace().Clear();
    const uint16_t beamBefore = board->DacCount(CSystemControl::DAC_BEAM);

    const QString document = folder.filePath(QStringLiteral("handed over.qln"));
    ASSERT_TRUE(testsupport::WriteFileBytes(document, "x"));
    testsupport::ChildProgram child;
    ASSERT_TRUE(child.Start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_filter=AppSecondStartChild.DISABLED_HandsOverAndEnds")},
                            {{QString::fromLatin1(CHILD_FOLDER_VARIABLE), instanceFolder},
                             {QString::fromLatin1(CHILD_ARGUMENT_VARIABLE), document}}));
    // The first instance answers from its event loop.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !child.IsRunning(); }));
    EXPECT_TRUE(child.ExitedNormally());
    EXPECT_EQ(child.ExitCode(), 0);

    ASSERT_TRUE(testsupport::PumpUntil([&] { return app->GetDocTemplate()->FindDocument(document) != nullptr; }));
    EXPECT_FALSE(app->GetMainFrame()->isMinimized());
    EXPECT_EQ(testsupport::ReadFileBytes(GetSettingsFilePath()), settingsBefore);
    EXPECT_TRUE(board->Trace().Calls().empty());
    EXPECT_EQ(board->DacCount(CSystemControl::DAC_BEAM), beamBefore);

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
