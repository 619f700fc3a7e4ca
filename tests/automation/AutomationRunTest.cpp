// Automation runs on the simulated instrument through the real main window: a whole
// schedule, Stop Now in each kind, pause, and what goes wrong on the way.
#include "AutomationRunFixture.h"

#include "app/CommandIds.h"
#include "app/DocumentFile.h"
#include "app/MainFrame.h"
#include "automation/AutomationEventSputter.h"
#include "instrument/Sputter.h"
#include "platform/CompoundFile.h"
#include "platform/StringTable.h"
#include "platform/WindowState.h"
#include "support/Controls.h"
#include "support/FileBytes.h"
#include "support/HeldClock.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <optional>

using testsupport::Child;
using testsupport::Click;

namespace {

const QString kDate = QStringLiteral("Tuesday, November 14, 2023");
const QString kTime = QStringLiteral("Tuesday, November 14, 2023, 10:13.20PM");

QString Fixture(const char* name)
{
    platform::CTextFile file;
    return file.OpenRead(QStringLiteral(KIVRA_FIXTURES "/automation/") + QLatin1String(name)) ? file.Text() : QString();
}

} // namespace

// The Automation command is never offered, so the framework never runs it; its handler
// opens the automation window, and again brings back the one there is.
TEST_F(AutomationRunTest, TheDisabledAutomationCommandsHandlerOpensTheAutomationWindow)
{
    platform::CCommandRouter& router = app->GetMainFrame()->Router();
    EXPECT_FALSE(router.QueryState(ID_SYSTEM_AUTOMATION).IsEnabled());
    ASSERT_EQ(control->GetDialog(), nullptr);
    EXPECT_TRUE(app->OnCmdMsg(ID_SYSTEM_AUTOMATION));
    CDlgAutomation* dialog = control->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close(); // Close only hides it
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(app->OnCmdMsg(ID_SYSTEM_AUTOMATION));
    EXPECT_EQ(control->GetDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(router.QueryState(ID_SYSTEM_AUTOMATION).IsEnabled());
}

TEST_F(AutomationRunTest, AScheduleRunsToItsEndAndSavesItsAcquisition)
{
    const QString schedulePath = Path(QStringLiteral("run.aut"));
    platform::CTextFile file;
    file.Write(QStringLiteral("Automation Schedule, (Version: 1)\nStage Index\n4,45,park\nSputter\n,0.1,\nAcquisition\n,") +
               templatePath + QLatin1Char('\n'));
    ASSERT_TRUE(file.SaveTo(schedulePath));
    control->ShowAutomationDialog();
    CDlgAutomation* dialog = control->GetDialog();
    ASSERT_NE(dialog, nullptr);
    prompts.QueueFile(schedulePath);
    Click(*dialog, "IDC_1289");
    auto* list = Child<QListWidget>(*dialog, "IDC_1584");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Acquisition: tmpl - 001"));

    Click(*dialog, "IDC_1585");
    EXPECT_TRUE(control->IsRunning());
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return OpenDocument(Path(QStringLiteral("out/tmpl - 001.qln"))) == nullptr; }));

    const QString saved = QFileInfo(Path(QStringLiteral("out/tmpl - 001.qln"))).absoluteFilePath();
    EXPECT_TRUE(platform::CCompoundFile::HasSignature(testsupport::ReadFileBytes(saved))) << "the document file";
    EXPECT_EQ(OpenDocument(saved), nullptr) << "closed after the save";
    EXPECT_EQ(OpenDocument(templatePath), nullptr);
    EXPECT_EQ(platform::CWindowState::RecentFiles().value(0), saved);
    EXPECT_FALSE(app->m_bAcquiring);
    EXPECT_EQ(prompts.MessageCount(), 0u);

    EXPECT_EQ(LogText(), Fixture("log-run.txt").replace(QStringLiteral("%SAVED%"), saved));
    EXPECT_TRUE(control->GetStatusText().isEmpty());
    EXPECT_TRUE(Child<QLabel>(*dialog, "IDC_1308")->text().isEmpty());
    // Done images: stage 3, sputter 5, acquisition 4.
    for (int row : {0, 1, 2})
        EXPECT_EQ(list->item(row)->data(CDlgAutomation::IMAGE_ROLE).toInt(), QList<int>({3, 5, 4}).at(row)) << row;
    EXPECT_TRUE(Child<QPushButton>(*dialog, "IDC_1585")->isEnabled());
}

// No automation save replaces a file: a file already there, the other event of the run
// with the same name (no acquisition index) and the first run's documents all stay, each
// save takes the first free numbered name, and the log names the file written while the
// events keep their save-file name.
TEST_F(AutomationRunTest, TwoRunsOfOneScheduleLeaveEveryDocumentOfBoth)
{
    const QString there = Path(QStringLiteral("out/tmpl.qln"));
    ASSERT_TRUE(testsupport::WriteFileBytes(there, "a file of the name"));
    const QString event = QStringLiteral("Acquisition\n,%1,,Base File Name:Yes,Acquisition Index:No,*,,,,\n").arg(templatePath);
    LoadSchedule(event + event);
    QStringList written;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(control->StartRun());
        ASSERT_TRUE(RunEnds());
        const QString log = LogText();
        EXPECT_TRUE(log.endsWith(QStringLiteral("Schedule Completed"))) << run;
        for (int n = 2 * run + 2; n <= 2 * run + 3; ++n) {
            const QString saved = QFileInfo(Path(QStringLiteral("out/tmpl (%1).qln").arg(n))).absoluteFilePath();
            written.append(saved);
            EXPECT_TRUE(log.contains(QStringLiteral("\nSave File Name: ") + saved + QLatin1Char('\n'))) << n;
        }
        for (int i = 0; i < 2; ++i) {
            auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(control->Schedule().GetAt(i));
            EXPECT_EQ(acquisition->GetSaveFileName(), QStringLiteral("tmpl")) << run;
            EXPECT_EQ(acquisition->m_strSavedFilePath, written.at(2 * run + i)) << run;
        }
        ASSERT_TRUE(testsupport::PumpUntil([&] { return SavedDocumentsClosed(); }));
    }
    EXPECT_EQ(testsupport::ReadFileBytes(there), QByteArray("a file of the name"));
    QStringList files = QDir(Path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("tmpl (2).qln"), QStringLiteral("tmpl (3).qln"),
                                  QStringLiteral("tmpl (4).qln"), QStringLiteral("tmpl (5).qln"),
                                  QStringLiteral("tmpl.qln")}));
    for (const QString& saved : written) {
        QByteArray contents;
        EXPECT_EQ(CDocumentFile::Read(saved, contents), CDocumentFile::ReadStatus::Compound) << saved.toStdString();
    }
    EXPECT_EQ(platform::CWindowState::RecentFiles().value(0), written.back());
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// An automation save is the document file File > Save writes: the template's pasted
// picture is in it and comes back when it is opened.
TEST_F(AutomationRunTest, AnAutomationSaveKeepsTheTemplatesPictures)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QString pictured = MakeSurveyTemplate(QStringLiteral("pictured.qln"), png);
    LoadSchedule(QStringLiteral("Acquisition\n,%1\n").arg(pictured));
    ASSERT_TRUE(control->StartRun());
    ASSERT_TRUE(RunEnds());
    const QString saved = Path(QStringLiteral("out/pictured - 001.qln"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return OpenDocument(saved) == nullptr; }));

    auto* reopened = dynamic_cast<CQuillonDoc*>(app->OpenDocumentFile(saved));
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetItems().size(), 1u);
    EXPECT_EQ(reopened->GetItems()[0]->GetPictureData(), png);
    EXPECT_TRUE(reopened->GetCurrentAcquisition()->m_bComplete);
    app->GetDocTemplate()->CloseDocument(reopened);
}

// A run whose save fails names no file at the event's end, not the one an earlier run of
// the same event saved.
TEST_F(AutomationRunTest, AFailedSaveOfARerunNamesNoFileOfTheEarlierRun)
{
    LoadSchedule(QStringLiteral("Acquisition\n,%1\n").arg(templatePath));
    ASSERT_TRUE(control->StartRun());
    ASSERT_TRUE(RunEnds());
    const QString first = QFileInfo(Path(QStringLiteral("out/tmpl - 001.qln"))).absoluteFilePath();
    ASSERT_TRUE(LogText().contains(QStringLiteral("Save File Name: ") + first));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return SavedDocumentsClosed(); }));

    QFile blocker(Path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    control->SetSaveFolder(Path(QStringLiteral("file/sub")));
    ASSERT_TRUE(control->StartRun());
    ASSERT_TRUE(RunEnds());
    const QString log = LogText();
    EXPECT_TRUE(log.endsWith(QStringLiteral("Save File Name: \n\nSchedule Imcomplete\n\n"))) << log.toStdString();
    EXPECT_FALSE(log.contains(first));
    EXPECT_EQ(prompts.MessageCount(), 1u) << "the failed save is told";
}

TEST_F(AutomationRunTest, StopNowCancelsEachKindAndTheRun)
{
    struct Case {
        const char* what;
        QString lines;
        bool slowWaits;
        QString logStart;
    };
    const Case cases[] = {
        {"stage LS", QStringLiteral("Stage LS\npark\n"), true, QString()},
        {"sputter", QStringLiteral("Sputter\n,60,\n"), true, QStringLiteral("Sputter Event:\nTime: 60 mins.\n")},
        {"acquisition", QStringLiteral("Acquisition\n,%1\n").arg(templatePath), false,
         QStringLiteral("Acquisition Event:\ntmpl - 001\n")},
    };
    for (const Case& c : cases) {
        // A stage or sputter event stays in its first wait, an acquisition at its first
        // read, until it has been stopped.
        std::optional<testsupport::HeldClock> held;
        if (c.slowWaits)
            held.emplace(clock);
        LoadSchedule(c.lines);
        CAutomationEvent* event = control->Schedule().GetAt(0);
        const bool acquisition = event->GetType() == AUTOMATION_EVENT_ACQUISITION;
        if (acquisition)
            HoldAcquisitionReads();
        ASSERT_TRUE(control->StartRun()) << c.what;
        ASSERT_TRUE(testsupport::PumpUntil([&] {
            return control->GetCurrentEvent() == event && (!acquisition || app->m_bAcquiring) &&
                   (event->GetType() != AUTOMATION_EVENT_SPUTTER || CSputter::IsAnyRunning());
        })) << c.what;
        control->StopNow();
        if (held)
            held->Release();
        LetReadsGo();
        ASSERT_TRUE(RunEnds()) << c.what;
        EXPECT_FALSE(event->m_bDone) << c.what;
        EXPECT_FALSE(event->m_bCancel) << c.what;
        EXPECT_FALSE(CSputter::IsAnyRunning());
        const QString log = LogText();
        EXPECT_TRUE(log.endsWith(QStringLiteral("\nSchedule Imcomplete\n\n"))) << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("Cancelled: ") + kTime)) << c.what;
        EXPECT_FALSE(log.contains(QStringLiteral("Schedule Completed"))) << c.what;
        EXPECT_TRUE(log.contains(c.logStart)) << c.what;
        if (acquisition) {
            ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
            CQuillonDoc* document = OpenDocument(templatePath);
            ASSERT_NE(document, nullptr) << "the template stays open";
            EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out/tmpl - 001.qln"))));
            EXPECT_TRUE(log.contains(QStringLiteral("Save File Name: \n\nSchedule Imcomplete")));
            app->GetDocTemplate()->CloseDocument(document);
        }
    }
}

TEST_F(AutomationRunTest, PauseEndsTheRunAfterTheAcquisitionAndRunStartsAgainAtTheFirst)
{
    LoadSchedule(QStringLiteral("Acquisition\n,%1\nSputter\n,0.1,\n").arg(templatePath));
    control->ShowAutomationDialog();
    CDlgAutomation* dialog = control->GetDialog();
    // The window shows what it loads itself: the schedule goes through its Load.
    const QString schedulePath = Path(QStringLiteral("pause.aut"));
    prompts.QueueFile(schedulePath);
    ASSERT_TRUE(control->SaveScheduleFile());
    prompts.QueueFile(schedulePath);
    Click(*dialog, "IDC_1289");
    auto* list = Child<QListWidget>(*dialog, "IDC_1584");
    ASSERT_EQ(list->count(), 2);

    // Pause while the acquisition runs (held at its first read until then).
    HoldAcquisitionReads();
    Click(*dialog, "IDC_1585");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return app->m_bAcquiring.load(); }));
    Click(*dialog, "IDC_1483");
    LetReadsGo();
    ASSERT_TRUE(RunEnds());
    const QString saved = Path(QStringLiteral("out/tmpl - 001.qln"));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(list->item(0)->data(CDlgAutomation::IMAGE_ROLE).toInt(), 4);
    EXPECT_EQ(list->item(1)->data(CDlgAutomation::IMAGE_ROLE).toInt(), 2);
    QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Completed: ") + kTime + QStringLiteral("\nSave File Name: ")));
    EXPECT_FALSE(log.contains(QStringLiteral("Sputter Event")));
    EXPECT_FALSE(log.contains(QStringLiteral("Schedule Completed")));
    EXPECT_TRUE(Child<QPushButton>(*dialog, "IDC_1585")->isEnabled());

    QFile::remove(saved);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return OpenDocument(saved) == nullptr; }));
    Click(*dialog, "IDC_1585");
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(QFile::exists(saved)) << "the first event ran again";
    log = LogText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Automation Log\n") + kDate + QStringLiteral("\n\nAcquisition Event:")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Schedule Completed")));

    // An empty schedule: the heading and the end, and the window idle at once.
    prompts.QueueAnswer(platform::IDYES);
    Click(*dialog, "IDC_1588");
    ASSERT_EQ(list->count(), 0);
    Click(*dialog, "IDC_1585");
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(LogText(), QStringLiteral("Automation Log\n") + kDate + QStringLiteral("\n\nSchedule Completed"));
    EXPECT_TRUE(Child<QPushButton>(*dialog, "IDC_1585")->isEnabled());
}

TEST_F(AutomationRunTest, OnlyItsOwnAcquisitionEndsAnEventAndTheBoardServesOneRun)
{
    LoadSchedule(QStringLiteral("Acquisition\n,%1\n").arg(templatePath));
    auto* event = dynamic_cast<CAutomationEventAcquisition*>(control->Schedule().GetAt(0));
    // The acquisition stays at its first read while the test looks at the run.
    HoldAcquisitionReads();
    ASSERT_TRUE(control->StartRun());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return app->m_bAcquiring.load(); }));
    CQuillonDoc* running = OpenDocument(templatePath);
    ASSERT_NE(running, nullptr);

    // Another document's acquisition finishing leaves the event running.
    app->m_nAcquisitionType = ACQUISITION_TYPE_SURVEY;
    auto* other = dynamic_cast<CQuillonDoc*>(app->OnFileNew());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(app->NotifyAutomationComplete(other->GetCurrentAcquisition()));
    EXPECT_TRUE(event->m_bBusy);
    EXPECT_TRUE(control->IsRunning());
    // The other document's Start is greyed while the automation acquires.
    QMenu* menu = OpenMenu(*app->GetMainFrame(), QStringLiteral("Acquisition"));
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (Plain(action->text()) == QStringLiteral("Start")) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    // And closing the main window is refused.
    EXPECT_FALSE(app->CanCloseMainWindow());
    EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(62202));

    LetReadsGo();
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("out/tmpl - 001.qln"))));
    EXPECT_TRUE(event->m_bDone);
}

TEST_F(AutomationRunTest, EventsThatCannotRunEndAsCancelled)
{
    // A save folder that cannot be written, a sputter refused, a template that is not there.
    QFile blocker(Path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* what;
        QString lines;
        QString saveFolder;
        bool holdSputter;
        QString message; // part of the message the user sees; empty for none
        QString status;  // part of the text the window keeps
    };
    const Case cases[] = {
        {"unwritable folder", QStringLiteral("Acquisition\n,%1\n").arg(templatePath), Path(QStringLiteral("file/sub")), false,
         Path(QStringLiteral("file/sub/tmpl - 001.qln")), QString()},
        {"refused sputter", QStringLiteral("Sputter\n,0.1,\n"), Path(QStringLiteral("out")), true, QString(),
         QStringLiteral("another sputter")},
        {"missing template", QStringLiteral("Acquisition\n,%1\n").arg(Path(QStringLiteral("none.qln"))),
         Path(QStringLiteral("out")), false, Path(QStringLiteral("none.qln")), QStringLiteral("none.qln")},
    };
    for (const Case& c : cases) {
        control->SetSaveFolder(c.saveFolder);
        LoadSchedule(c.lines);
        prompts.Clear();
        CSputter holder;
        if (c.holdSputter) {
            ASSERT_TRUE(holder.Start(nullptr, 0.0f));
        }
        ASSERT_TRUE(control->StartRun()) << c.what;
        ASSERT_TRUE(RunEnds()) << c.what;
        holder.Stop(nullptr);
        holder.Join();
        EXPECT_TRUE(LogText().endsWith(QStringLiteral("Schedule Imcomplete\n\n"))) << c.what;
        EXPECT_FALSE(control->Schedule().GetAt(0)->m_bDone) << c.what;
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompts.MessageCount(), 0u) << c.what;
        } else {
            ASSERT_GE(prompts.MessageCount(), 1u) << c.what;
            EXPECT_TRUE(prompts.LastMessage().text.contains(c.message)) << c.what << prompts.LastMessage().text.toStdString();
        }
        const QString failure = control->TakeRunFailure();
        if (!c.status.isEmpty()) {
            EXPECT_TRUE(failure.contains(c.status)) << c.what << failure.toStdString();
        }
    }
    // The unsaved acquisition's document stays open and modified.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    CQuillonDoc* document = OpenDocument(templatePath);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->GetCurrentAcquisition()->m_bComplete);
}

TEST_F(AutomationRunTest, TheSchedulerGoesWithARunStillGoing)
{
    // The stage stays in its first wait until the application's end tells the run to quit.
    testsupport::HeldClock held(clock);
    CAutomationControl* run = control;
    held.ReleaseWhen([run] { return run->IsQuitting(); });
    LoadSchedule(QStringLiteral("Stage LS\npark\nSputter\n,1,\n"));
    control->ShowAutomationDialog();
    ASSERT_TRUE(control->StartRun());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return control->GetCurrentEvent() != nullptr; }));
    ASSERT_TRUE(held.AwaitWorker());
    EXPECT_FALSE(app->CanCloseMainWindow());
    // The application goes all the same: the run is cancelled and joined first.
    app.reset();
    control = nullptr;
    EXPECT_FALSE(CSputter::IsAnyRunning());
}
