// The document's commands driven through the main window's command router: start, stop,
// continue, processing with its history, revert, export and import, copy as text, and the
// refusals while acquiring.
#include "AppFixture.h"

#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionTextFile.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/TextFileKind.h"
#include "app/CommandIds.h"
#include "app/QuillonDocCommands.h"
#include "instrument/SystemControl.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"
#include "support/AllocationWatch.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <new>

using namespace platform;
using testsupport::ReadFileBytes;
using Commands = CQuillonDocCommands;

namespace {

// A stand-in acquisition: a few values, a run that lasts until the test ends it, a text
// form whose first line names its kind, and processing that only keeps its history.
class CFakeAcquisition : public CAcquisition {
public:
    explicit CFakeAcquisition(QString kindWord = QStringLiteral("Element")) : m_kindWord(std::move(kindWord)) {}

    std::unique_ptr<CAcquisition> CloneSetup() const override
    {
        return std::make_unique<CFakeAcquisition>(m_kindWord);
    }
    int Start(CQuillonDoc*, float additional, bool, int pointsRemaining) override
    {
        ++m_starts;
        m_lastAdditional = additional;
        m_nPointsRemaining = pointsRemaining;
        if (!m_startResult)
            return 0;
        m_bAcquiring = true;
        m_nStopRequest = STOP_NONE;
        return 1;
    }
    // The worker's end of a run.
    void EndRun()
    {
        m_values = {1, 2, 3};
        m_bAcquiring = false;
        m_bComplete = true;
    }
    bool ExportText(CTextFile& file) override
    {
        file.WriteLine(QStringLiteral("Energy\t") + m_kindWord);
        for (float value : m_values)
            file.WriteLine(QString::number(value));
        return true;
    }
    bool ExportDIF(CTextFile& file) override
    {
        if (!m_hasDif)
            return false;
        file.WriteLine(QStringLiteral("TABLE"));
        return true;
    }
    bool ImportText(CTextFile& file) override
    {
        QString line;
        if (!file.ReadString(line))
            return false;
        m_values.clear();
        while (file.ReadString(line)) {
            // A stand-in for an import that runs out of memory half-way.
            if (line == QLatin1String("out of memory"))
                throw std::bad_alloc();
            bool ok = false;
            const float value = line.toFloat(&ok);
            if (!ok)
                return false;
            m_values.push_back(value);
        }
        m_bComplete = !m_values.empty();
        return m_bComplete;
    }
    int EditContinue(float* additional) override
    {
        *additional = 2.0f;
        return m_continueAnswer;
    }
    bool CanApplyProcessing(const QString& command) override
    {
        return m_bComplete && !m_bAcquiring && (m_hasAtomicConcentration || command != QLatin1String("AtomicConcentration"));
    }
    bool ApplyProcessing(const QString& command, bool) override
    {
        AppendHistory(command);
        return true;
    }
    int RevertProcessing(bool) override
    {
        ClearHistory();
        return 1;
    }
    bool IsProcessed() const override { return !GetHistory().isEmpty(); }
    // Only the kind test is asked of an alignment here.
    void MakeAlignment() { RegisterFamily(reinterpret_cast<CAlignment*>(this)); }

    QString m_kindWord;
    std::vector<float> m_values;
    int m_starts = 0;
    float m_lastAdditional = -1.0f;
    bool m_startResult = true;
    bool m_hasDif = true;
    bool m_hasAtomicConcentration = false;
    int m_continueAnswer = 1;
};

// A document of fake acquisitions with the commands on its command table.
class TestDocument : public CDocument, public Commands::IHost {
public:
    explicit TestDocument(CQuillonApp& app, QWidget* owner) : m_commands(*this, app), m_owner(owner)
    {
        m_acquisitions.push_back(std::make_unique<CFakeAcquisition>());
        m_nCurrent = 0;
        m_commands.Register(*this);
    }

    std::vector<std::unique_ptr<CAcquisition>>& AcquisitionArray() override { return m_acquisitions; }
    CAcquisition* GetCurrentAcquisition() override
    {
        return m_nCurrent >= 0 && m_nCurrent < int(m_acquisitions.size()) ? m_acquisitions[m_nCurrent].get() : nullptr;
    }
    void SetCurrentPoint(int index) override { m_nCurrent = index; }
    QStringList& PointLabels() override { return m_pointLabels; }
    void SetSequencePoint(int index) override { m_nSequencePoint = index; }
    void SetSequencePassDone(bool done) override { m_bSequencePassDone = done; }
    bool& StopAtEnd() override { return m_bStopAtEnd; }
    int AcquisitionType() const override { return m_nAcquisitionType; }
    int Technique() const override { return 0; }
    std::unique_ptr<CAcquisition> CreateAcquisition(int type, int) override
    {
        return std::make_unique<CFakeAcquisition>(type == ACQUISITION_TYPE_MULTIPLEX ? QStringLiteral("Cycles")
                                                                                     : QStringLiteral("Element"));
    }
    bool DetectImportType(CTextFile& file) override
    {
        const int type = DetectTextFileType(file);
        if (type < 0)
            return false;
        m_nAcquisitionType = type;
        return true;
    }
    void SetAcquisitionKind(int type, int) override { m_nAcquisitionType = type; }
    void UpdateDocument(Hint hint) override
    {
        SetModifiedFlag();
        m_hints.push_back(hint);
    }
    void UpdateAllViews(Hint hint) override { m_hints.push_back(hint); }
    void SetModifiedFlag() override { CDocument::SetModifiedFlag(true); }
    CQuillonDoc* NotifyTarget() override { return nullptr; }
    QWidget* OwnerWindow() override { return m_owner; }

    CFakeAcquisition& Current() { return static_cast<CFakeAcquisition&>(*GetCurrentAcquisition()); }

    Commands m_commands;
    std::vector<std::unique_ptr<CAcquisition>> m_acquisitions;
    QStringList m_pointLabels;
    int m_nCurrent = -1;
    int m_nSequencePoint = -1;
    bool m_bSequencePassDone = true;
    bool m_bStopAtEnd = false;
    int m_nAcquisitionType = ACQUISITION_TYPE_SURVEY;
    std::vector<Hint> m_hints;
    QWidget* m_owner;
};

class DocCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = Started();
        ASSERT_NE(app->GetMainFrame(), nullptr);
        document = std::make_unique<TestDocument>(*app, app->GetMainFrame());
        Router().SetActiveDocument(document.get());
        prompts.Clear();
    }
    void TearDown() override
    {
        Router().SetActiveDocument(nullptr);
        document.reset();
        app->ExitInstance();
        app.reset();
        AppTest::TearDown();
    }
    CCommandRouter& Router() { return app->GetMainFrame()->Router(); }
    // The command's menu action, as the user sees it after an update pass.
    QAction* Action(unsigned id)
    {
        QAction* action = Router().Action(id);
        if (!action)
            action = Router().CreateAction(id, QStringLiteral("command %1").arg(id));
        Router().UpdateCommand(id);
        return action;
    }
    // Triggers the action when it is enabled; whether it was.
    bool Trigger(unsigned id)
    {
        QAction* action = Action(id);
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    void StartRun()
    {
        ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
        ASSERT_TRUE(document->Current().m_bAcquiring);
    }
    // The run ends as the completion step ends it.
    void EndRun()
    {
        document->Current().EndRun();
        app->m_bAcquiring = false;
    }
    QString Text(unsigned id) { return LoadStringResource(id); }

    std::unique_ptr<TestApp> app;
    std::unique_ptr<TestDocument> document;
    QTemporaryDir folder;
};

TEST_F(DocCommandsTest, StartRunsOnceAndStopCommandsFollowTheRun)
{
    EXPECT_TRUE(Action(ID_ACQUISITION_START)->isEnabled());
    EXPECT_FALSE(Action(ID_ACQUISITION_STOP_NOW)->isEnabled());
    StartRun();
    EXPECT_TRUE(app->m_bAcquiring);
    EXPECT_EQ(document->Current().m_starts, 1);
    EXPECT_EQ(document->m_nSequencePoint, 0);
    EXPECT_FALSE(document->m_bSequencePassDone);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(prompts.MessageCount(), 0u); // nothing to lose yet
    // Shown pressed, and not startable twice.
    QAction* start = Action(ID_ACQUISITION_START);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(start->isChecked());
    EXPECT_TRUE(Action(ID_ACQUISITION_STOP_NOW)->isEnabled());

    // Stop at end toggles the stop request of the run.
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_AT_END));
    EXPECT_EQ(document->Current().m_nStopRequest, STOP_AT_END);
    EXPECT_TRUE(Action(ID_ACQUISITION_STOP_AT_END)->isChecked());
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_AT_END));
    EXPECT_EQ(document->Current().m_nStopRequest, STOP_NONE);
    EXPECT_FALSE(Action(ID_ACQUISITION_STOP_AT_END)->isChecked());

    // Stop now asks; No changes nothing, Yes stops at once.
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_AT_END));
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_NOW));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_STOP_NOW_QUESTION));
    EXPECT_EQ(prompts.LastMessage().caption, ApplicationTitle());
    EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(document->Current().m_nStopRequest, STOP_AT_END);
    EXPECT_FALSE(document->m_bStopAtEnd); // the check mark goes in any case
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_NOW));
    EXPECT_EQ(document->Current().m_nStopRequest, STOP_NOW);

    // Once the run ended, stopping is off and Start asks before deleting the data.
    EndRun();
    EXPECT_FALSE(Action(ID_ACQUISITION_STOP_NOW)->isEnabled());
    EXPECT_FALSE(Action(ID_ACQUISITION_STOP_AT_END)->isEnabled());
    prompts.Clear();
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_ACQUIRE_DELETES_DATA));
    EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(document->Current().m_starts, 1);
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
    EXPECT_EQ(document->Current().m_starts, 2);
}

TEST_F(DocCommandsTest, ARunThatDoesNotStartLeavesTheBoardFree)
{
    document->Current().m_startResult = false;
    ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
    EXPECT_EQ(document->Current().m_starts, 1);
    EXPECT_FALSE(app->m_bAcquiring);
    EXPECT_TRUE(Action(ID_ACQUISITION_START)->isEnabled());
}

TEST_F(DocCommandsTest, ContinueTakesTheBoardLikeStart)
{
    EXPECT_FALSE(Action(ID_ACQUISITION_CONTINUE)->isEnabled()); // no data yet
    StartRun();
    EndRun();
    document->Current().m_continueAnswer = 2; // the dialog cancelled
    ASSERT_TRUE(Trigger(ID_ACQUISITION_CONTINUE));
    EXPECT_EQ(document->Current().m_starts, 1);
    EXPECT_FALSE(app->m_bAcquiring);

    document->Current().m_continueAnswer = 1;
    document->m_bStopAtEnd = true;
    ASSERT_TRUE(Trigger(ID_ACQUISITION_CONTINUE));
    EXPECT_EQ(document->Current().m_starts, 2);
    EXPECT_EQ(document->Current().m_lastAdditional, 2.0f);
    EXPECT_EQ(document->Current().m_nPointsRemaining, 0);
    EXPECT_FALSE(document->m_bStopAtEnd);
    EXPECT_TRUE(app->m_bAcquiring);

    // A second document cannot start or continue while this run holds the board.
    TestDocument other(*app, app->GetMainFrame());
    other.Current().EndRun();
    Router().SetActiveDocument(&other);
    EXPECT_FALSE(Action(ID_ACQUISITION_START)->isEnabled());
    EXPECT_FALSE(Action(ID_ACQUISITION_CONTINUE)->isEnabled());
    // Called anyway (as the settings dialog's Acquire does), each says why.
    prompts.Clear();
    other.m_commands.StartAcquisition();
    other.m_commands.OnContinue();
    EXPECT_EQ(other.Current().m_starts, 0);
    ASSERT_EQ(prompts.MessageCount(), 2u);
    for (const auto& message : prompts.Messages()) {
        EXPECT_EQ(message.text, QStringLiteral("Another acquisition is running. Stop it before starting a new one."));
        EXPECT_EQ(message.type, unsigned(MB_ICONINFORMATION));
    }
    Router().SetActiveDocument(document.get());
}

TEST_F(DocCommandsTest, WithoutAControllerStartAndContinueAreRefusedAndNothingChanges)
{
    StartRun();
    EndRun();
    // The program as started with no board on the bus: the controller's probe finds none
    // (the controller itself stays, as the main window's gun pane works with it).
    board->SetPresent(false);
    app->m_pSystemControl->m_bBoardPresent = app->m_pSystemControl->OpenBoard();
    ASSERT_FALSE(app->m_pSystemControl->IsBoardPresent());
    document->CDocument::SetModifiedFlag(false);
    prompts.Clear();
    ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
    ASSERT_TRUE(Trigger(ID_ACQUISITION_CONTINUE));
    EXPECT_EQ(document->Current().m_starts, 1);
    EXPECT_FALSE(app->m_bAcquiring);
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->Current().m_bComplete); // the data were not put at risk by a question
    ASSERT_EQ(prompts.MessageCount(), 2u);
    for (const auto& message : prompts.Messages())
        EXPECT_EQ(message.text, Text(Commands::IDS_START_WITHOUT_CONTROLLER));
    // What needs no instrument goes on.
    const QString path = folder.filePath(QStringLiteral("offline.txt"));
    prompts.QueueFile(path, 1);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(DocCommandsTest, MultiplePointsNeedTheMappingProgram)
{
    document->m_acquisitions.push_back(std::make_unique<CFakeAcquisition>());
    EXPECT_TRUE(Trigger(ID_ACQUISITION_START));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_MULTIPLE_POINTS_REACQUIRE));
    EXPECT_TRUE(prompts.LastMessage().text.endsWith(QStringLiteral("choose \"Acquire All\".")));
    EXPECT_EQ(document->Current().m_starts, 0);

    // Three requested points: three setup copies with the mapping program's labels.
    app->m_nRequestedPoints = 3;
    app->m_requestedPoints = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Without an answer from the mapping program the copies are in place but nothing starts.
    ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
    EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_ICONEXCLAMATION));
    EXPECT_EQ(document->m_acquisitions.size(), 3u);
    EXPECT_EQ(document->Current().m_starts, 0);
    EXPECT_FALSE(app->m_bAcquiring);

    int movedTo = -1;
    document->m_commands.m_moveBeamToPoint = [&](int index) {
        movedTo = index;
        return true;
    };
    ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
    ASSERT_EQ(document->m_acquisitions.size(), 3u);
    EXPECT_EQ(document->m_pointLabels, app->m_requestedPoints);
    EXPECT_EQ(movedTo, 0);
    EXPECT_EQ(document->Current().m_starts, 1);
    EXPECT_EQ(document->Current().m_nPointsRemaining, 2);
    EXPECT_EQ(document->m_hints.back(), Commands::IHost::Hint::AcquisitionReset);

    // The stop commands reach every point of the run.
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_AT_END));
    for (const auto& acquisition : document->m_acquisitions)
        EXPECT_EQ(acquisition->m_nStopRequest, STOP_AT_END);
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_NOW));
    for (const auto& acquisition : document->m_acquisitions)
        EXPECT_EQ(acquisition->m_nStopRequest, STOP_NOW);
}

TEST_F(DocCommandsTest, AnAlignmentStopsNowAndStartsAgainWithoutAsking)
{
    document->Current().MakeAlignment();
    StartRun();
    auto added = std::make_unique<CFakeAcquisition>();
    CFakeAcquisition& other = *added;
    document->m_acquisitions.push_back(std::move(added));
    ASSERT_TRUE(Trigger(ID_ACQUISITION_STOP_NOW));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(document->Current().m_nStopRequest, STOP_NOW);
    EXPECT_EQ(other.m_nStopRequest, STOP_NONE); // the current acquisition only
    document->m_acquisitions.pop_back();

    EndRun();
    ASSERT_TRUE(Trigger(ID_ACQUISITION_START));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(document->Current().m_starts, 2);
}

TEST_F(DocCommandsTest, ProcessingCommandsWriteTheirHistoryAndRevertAsks)
{
    app->m_nDifferentiatePoints = 7;
    app->m_nSmoothPoints = 9;
    app->SaveAppProperties(); // the acquisitions read the saved options
    // Nothing to process before the data are there.
    EXPECT_FALSE(Action(ID_DATA_DIFFERENTIATE)->isEnabled());
    StartRun();
    EndRun();

    // Atomic concentration only where the kind has it.
    EXPECT_FALSE(Action(ID_DATA_ATOMIC_CONCENTRATION)->isEnabled());
    EXPECT_FALSE(Action(ID_DATA_DEPTH_PROFILE_SMOOTH)->isEnabled()); // not a depth profile
    document->Current().m_hasAtomicConcentration = true;
    const struct {
        unsigned id;
        const char* history;
    } cases[] = {
        {ID_DATA_DIFFERENTIATE, "Differentiate 7\n"},
        {ID_DATA_SMOOTH, "Smooth 9\n"},
        {ID_DATA_CONVERT_TO_COUNTS, "ConvertToCounts\n"},
        {ID_DATA_ATOMIC_CONCENTRATION, "AtomicConcentration\n"},
        {ID_DATA_DIFFERENTIATE_SMOOTH, "Differentiate 7\nSmooth 9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.history);
        document->Current().ClearHistory();
        document->m_hints.clear();
        ASSERT_TRUE(Trigger(c.id));
        EXPECT_EQ(document->Current().GetHistory(), QString::fromLatin1(c.history));
        ASSERT_EQ(document->m_hints.size(), 1u);
    }

    // Revert asks; No keeps the processed data, Yes goes back to the raw data.
    ASSERT_TRUE(Action(ID_DATA_REVERT)->isEnabled());
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Trigger(ID_DATA_REVERT));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_REVERT_QUESTION));
    EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(document->Current().IsProcessed());
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Trigger(ID_DATA_REVERT));
    EXPECT_FALSE(document->Current().IsProcessed());
    // Without processed data there is nothing to ask.
    prompts.Clear();
    EXPECT_FALSE(Trigger(ID_DATA_REVERT));
    document->m_commands.OnRevert();
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(DocCommandsTest, ExportAndImportRoundTrip)
{
    StartRun();
    EndRun();
    document->Current().m_values = {4, 5.5f, 6};
    const QString path = folder.filePath(QStringLiteral("run"));
    prompts.QueueFile(path, 1);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    const FileDialogRequest request = prompts.FileRequests().front();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, QStringLiteral("Export Acquisition as ASCII Text or DIF"));
    EXPECT_EQ(request.owner, app->GetMainFrame());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    ASSERT_EQ(ReadFileBytes(path + QStringLiteral(".txt")), QByteArray("Energy\tElement\r\n4\r\n5.5\r\n6\r\n"));

    // The DIF filter gives a name without extension the extension .dif.
    prompts.QueueFile(path, 2);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".dif")));

    // Import of the text: asked before overwriting, then the values come back.
    document->Current().m_values.clear();
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(path + QStringLiteral(".txt"));
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_IMPORT_OVERWRITE));
    EXPECT_EQ(prompts.FileRequests().back().title, QStringLiteral("Import Data"));
    ASSERT_EQ(document->m_acquisitions.size(), 1u);
    EXPECT_EQ(document->Current().m_values, (std::vector<float>{4, 5.5f, 6}));
    EXPECT_EQ(document->m_hints.back(), Commands::IHost::Hint::SelectorsChanged);

    // A file of another kind changes the document's kind.
    CTextFile multiplex;
    multiplex.WriteLine(QStringLiteral("Cycles"));
    multiplex.WriteLine(QStringLiteral("1"));
    ASSERT_TRUE(multiplex.SaveTo(folder.filePath(QStringLiteral("mux.txt"))));
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(folder.filePath(QStringLiteral("mux.txt")));
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_EQ(document->m_nAcquisitionType, ACQUISITION_TYPE_MULTIPLEX);
    EXPECT_EQ(document->Current().m_kindWord, QStringLiteral("Cycles"));
}

TEST_F(DocCommandsTest, AnExtensionAddedToAnExistingFileAsksBeforeReplacingIt)
{
    const QString path = folder.filePath(QStringLiteral("run"));
    const QString written = path + QStringLiteral(".txt");
    ASSERT_TRUE(SaveFileAtomically(written, QByteArray("old contents")));
    prompts.QueueFile(path, 1);
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_EXPORT_REPLACE_FILE).replace(QStringLiteral("%1"), written));
    EXPECT_EQ(prompts.LastMessage().caption, ApplicationTitle());
    EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(ReadFileBytes(written), QByteArray("old contents"));

    prompts.QueueFile(path, 1);
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    EXPECT_EQ(ReadFileBytes(written), QByteArray("Energy\tElement\r\n"));
    // A name chosen with its extension was asked about by the dialog itself.
    prompts.Clear();
    prompts.QueueFile(written, 1);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(DocCommandsTest, AnUnsupportedExportLeavesAnExistingFileWhole)
{
    document->Current().m_hasDif = false;
    const QString path = folder.filePath(QStringLiteral("keep.dif"));
    ASSERT_TRUE(SaveFileAtomically(path, QByteArray("old contents")));
    prompts.QueueFile(path, 2);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_EXPORT_NOT_SUPPORTED));
    EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_ICONINFORMATION));
    ASSERT_EQ(ReadFileBytes(path), QByteArray("old contents"));
    // A new name is not created either.
    prompts.QueueFile(folder.filePath(QStringLiteral("new")), 2);
    ASSERT_TRUE(Trigger(ID_FILE_EXPORT));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("new.dif"))));
}

// An export whose write fails half-way (the file-size limit, as on a full disk) or cannot
// start (no such folder) says so with the path and the reason, and leaves the old file;
// to a new name (in a folder that is there or not) it says that nothing was written.
TEST_F(DocCommandsTest, AFailedExportWriteIsReportedWithThePathAndLeavesTheOldFile)
{
    const QString path = folder.filePath(QStringLiteral("kept.txt"));
    ASSERT_TRUE(SaveFileAtomically(path, QByteArray("old contents")));
    const QString missing = folder.filePath(QStringLiteral("missing/new.txt"));
    const QString fresh = folder.filePath(QStringLiteral("new.txt"));
    const std::pair<QString, const char*> cases[] = {
        {path, "The file there was left as it was."},
        {missing, "Nothing was written."},
        {fresh, "Nothing was written."},
    };
    for (const auto& [target, ending] : cases) {
        prompts.Clear();
        prompts.QueueFile(target, 1);
        testsupport::WithFileSizeLimit(4, [&] { ASSERT_TRUE(Trigger(ID_FILE_EXPORT)); });
        ASSERT_EQ(prompts.MessageCount(), 1u) << target.toStdString();
        EXPECT_TRUE(prompts.LastMessage().text.startsWith(
            QStringLiteral("The acquisition could not be exported to %1.\n").arg(target)));
        EXPECT_TRUE(prompts.LastMessage().text.endsWith(QStringLiteral("\n") + QString::fromLatin1(ending)))
            << prompts.LastMessage().text.toStdString();
        EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_OK | MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(ReadFileBytes(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.txt")});
}

TEST_F(DocCommandsTest, ImportRefusals)
{
    // While acquiring: disabled, and refused when called anyway, before any question.
    StartRun();
    EXPECT_FALSE(Action(ID_FILE_IMPORT)->isEnabled());
    document->m_commands.OnImport();
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_IMPORT_WHILE_ACQUIRING));
    EXPECT_TRUE(prompts.FileRequests().empty());
    EXPECT_TRUE(document->Current().m_bAcquiring);
    EndRun();
    EXPECT_TRUE(Action(ID_FILE_IMPORT)->isEnabled());

    // A refused overwrite changes nothing.
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_TRUE(prompts.FileRequests().empty());

    // A file that cannot be read, and one of no known kind (offered for viewing).
    prompts.Clear();
    const QString missing = folder.filePath(QStringLiteral("missing.txt"));
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(missing);
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_IMPORT_OPEN_FAILED).replace(QStringLiteral("%1"), missing));

    const QString unknown = folder.filePath(QStringLiteral("unknown.txt"));
    ASSERT_TRUE(SaveFileAtomically(unknown, QByteArray("nothing known\r\n")));
    QString viewed;
    document->m_commands.m_viewFile = [&](const QString& path, QWidget*) { viewed = path; };
    CAcquisition* before = document->GetCurrentAcquisition();
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(unknown);
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_IMPORT_FAILED).replace(QStringLiteral("%1"), unknown));
    EXPECT_EQ(viewed, unknown);
    EXPECT_EQ(document->GetCurrentAcquisition(), before);

    // A known first line over a body that cannot be read: the new acquisition of that kind stays.
    const QString broken = folder.filePath(QStringLiteral("broken.txt"));
    ASSERT_TRUE(SaveFileAtomically(broken, QByteArray("Cycles\r\nnot a number\r\n")));
    viewed.clear();
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(broken);
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_IMPORT_FAILED).replace(QStringLiteral("%1"), broken));
    EXPECT_TRUE(viewed.isEmpty());
    // The document is as it was: its acquisition and its kind, so a save writes a survey.
    ASSERT_EQ(document->m_acquisitions.size(), 1u);
    EXPECT_EQ(document->GetCurrentAcquisition(), before);
    EXPECT_EQ(document->m_nAcquisitionType, ACQUISITION_TYPE_SURVEY);
    EXPECT_EQ(document->Current().m_kindWord, QStringLiteral("Element"));

    // Not over several points.
    document->m_acquisitions.push_back(std::make_unique<CFakeAcquisition>());
    prompts.Clear();
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_IMPORT_OVER_MULTIPLE_POINTS));
    EXPECT_TRUE(prompts.FileRequests().empty());
}

// A text far larger than the acquisition its first line names could have written is
// refused before it is read; an import that runs out of memory is stopped with a message,
// and the document and the program go on as they were.
TEST_F(DocCommandsTest, AnImportTooLargeOrOutOfMemoryLeavesTheDocumentAsItWas)
{
    CAcquisition* before = document->GetCurrentAcquisition();
    const QString large = folder.filePath(QStringLiteral("large.txt"));
    {
        // A multiplex of one region needs some 15 MB at the most.
        QByteArray text = "Cycles 1; Regions 1; AES;\r\n";
        text += QByteArray(20 << 20, '\n');
        ASSERT_TRUE(testsupport::WriteFileBytes(large, text));
    }
    prompts.Clear();
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(large);
    {
        testsupport::AllocationWatch watch;
        ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
        if (watch.Measured())
            EXPECT_LT(watch.LargestBytes(), std::size_t(1) << 20); // the file was not read
    }
    CTextFile head;
    head.SetContents("Cycles 1; Regions 1; AES;\r\n");
    const qint64 most = MostTextImportBytes(head);
    EXPECT_GT(most, 240001 * 29);
    EXPECT_LT(most, 20 << 20);
    EXPECT_EQ(prompts.LastMessage().text, Text(Commands::IDS_IMPORT_TOO_LARGE)
                                              .arg(large)
                                              .arg((most + (1 << 20) - 1) >> 20));
    EXPECT_EQ(document->GetCurrentAcquisition(), before);
    EXPECT_EQ(document->m_nAcquisitionType, ACQUISITION_TYPE_SURVEY);

    const QString heavy = folder.filePath(QStringLiteral("heavy.txt"));
    ASSERT_TRUE(testsupport::WriteFileBytes(heavy, "Energy\tElement\r\n1\r\nout of memory\r\n2\r\n"));
    prompts.Clear();
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(heavy);
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    ASSERT_GE(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, Text(62393));
    EXPECT_EQ(prompts.LastMessage().type, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(document->GetCurrentAcquisition(), before);
    ASSERT_EQ(document->m_acquisitions.size(), 1u);

    // The next command runs as ever.
    const QString small = folder.filePath(QStringLiteral("small.txt"));
    ASSERT_TRUE(testsupport::WriteFileBytes(small, "Energy\tElement\r\n7\r\n8\r\n"));
    prompts.QueueAnswer(IDYES);
    prompts.QueueFile(small);
    ASSERT_TRUE(Trigger(ID_FILE_IMPORT));
    EXPECT_EQ(document->Current().m_values, (std::vector<float>{7, 8}));
}

TEST_F(DocCommandsTest, CopyAsTextPutsTheExportOnTheClipboard)
{
    StartRun();
    EndRun();
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Trigger(ID_EDIT_COPY_AS_TEXT));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Energy\tElement\r\n1\r\n2\r\n3\r\n"));
}

TEST_F(DocCommandsTest, SettingsAndEditAnswers)
{
    int answer = 0;
    document->m_commands.m_editSettings = [&](CAcquisition&) { return answer; };
    app->m_bSettingsOnNew = true;
    ASSERT_TRUE(Trigger(ID_ACQUISITION_SETTINGS));
    EXPECT_TRUE(app->m_bSettingsOnNew);
    answer = Commands::SETTINGS_APPLY;
    ASSERT_TRUE(Trigger(ID_ACQUISITION_SETTINGS));
    EXPECT_FALSE(app->m_bSettingsOnNew);
    EXPECT_EQ(document->Current().m_starts, 0);
    answer = Commands::SETTINGS_ACQUIRE;
    ASSERT_TRUE(Trigger(ID_ACQUISITION_SETTINGS));
    EXPECT_EQ(document->Current().m_starts, 1);
    EXPECT_FALSE(Action(ID_ACQUISITION_SETTINGS)->isEnabled());

    EndRun();
    document->m_commands.m_editAcquisition = [](CAcquisition&) { return true; };
    document->m_hints.clear();
    ASSERT_TRUE(Trigger(ID_ACQUISITION_EDIT));
    EXPECT_EQ(document->m_hints, std::vector<Commands::IHost::Hint>{Commands::IHost::Hint::AcquisitionEdited});
}

} // namespace
