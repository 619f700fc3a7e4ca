// The File menu as a user meets it in the main window: New, Open, Close, Save and Save As
// from the menus and their shortcuts, the main window's title following the active
// document, and every command without a handler disabled on the menus and the toolbars.
#include "DocumentFixture.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/ElementTable.h"
#include "app/CommandIds.h"
#include "app/MainMenus.h"
#include "app/QuillonView.h"
#include "app/UpdateHints.h"
#include "dialogs/DlgAESElementSelect.h"
#include "platform/Paths.h"
#include "platform/WindowState.h"
#include "platform/AtomicFile.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/ModalAnswerer.h"
#include "support/ScopedEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <cerrno>

// The shortcut step of a key press, as the window system's key delivery takes it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace doctest {
namespace {

using testsupport::PumpUntil;

class FileCommandsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Start(ACQUISITION_TYPE_SURVEY);
        frame = app->GetMainFrame();
        frame->activateWindow();
        ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == frame; }));
    }
    QAction* Action(unsigned id) { return frame->Router().Action(id); }
    // Presses the keys in the main window as the user does.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, QString(), false, 1))
            return;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }
    // The item of the menu (marks aside) as the user opens it and clicks it.
    void Click(const QString& menuTitle, unsigned id)
    {
        ASSERT_NE(OpenMenu(*frame, menuTitle), nullptr) << menuTitle.toStdString();
        ASSERT_TRUE(Action(id)->isEnabled()) << id;
        Action(id)->trigger();
    }
    CQuillonDoc* ActiveDocument() const { return dynamic_cast<CQuillonDoc*>(frame->GetActiveDocument()); }
    CAESSurvey* SurveyOf(CQuillonDoc* document) const
    {
        return document ? dynamic_cast<CAESSurvey*>(document->GetCurrentAcquisition()) : nullptr;
    }
    // The active document's survey with a measured curve of five points.
    CAESSurvey* Measured()
    {
        CAESSurvey* survey = SurveyOf(ActiveDocument());
        EXPECT_NE(survey, nullptr);
        if (!survey)
            return nullptr;
        survey->SetParameters(100, 104, 1, 20, 3);
        CSurvey::Curve* curve = survey->AddCurve();
        for (float rate : {2000.0f, 4500.5f, 0.0f, 123.25f, 8.0f})
            curve->Set(rate, -1);
        survey->m_bComplete = true;
        survey->m_sampleProperties.m_strComment = QStringLiteral("copper foil");
        ActiveDocument()->SetModifiedFlag(true);
        return survey;
    }

    CMainFrame* frame = nullptr;
    QTemporaryDir dir;
};

// The summed opacity of the icon's 16-pixel image in that mode.
double Opacity(const QIcon& icon, QIcon::Mode mode)
{
    const QImage image = icon.pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

std::vector<float> Values(const CData<float>& curve)
{
    std::vector<float> values;
    for (int i = 0; i < curve.GetCount(); ++i)
        values.push_back(curve.GetAt(i));
    return values;
}

TEST_F(FileCommandsTest, NewSaveAsOpenSaveAndCloseFromTheMenusAndShortcuts)
{
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Kivra - Acquisition1"));
    EXPECT_EQ(Action(ID_SYSTEM_EXPORT_PROPERTIES)->text(), QStringLiteral("E&xport Properties..."));
    // A maximised window shows its document in brackets, and restored without them again.
    QMdiSubWindow* first = frame->MdiArea()->activeSubWindow();
    first->showMaximized();
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == QStringLiteral("Kivra - [Acquisition1]"); }))
        << frame->windowTitle().toStdString();
    first->showNormal();
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == QStringLiteral("Kivra - Acquisition1"); }))
        << frame->windowTitle().toStdString();

    // Ctrl+N: the New File dialog, then a second document, which the title follows.
    {
        FileNewAnswer answer;
        Press(Qt::Key_N);
        EXPECT_EQ(answer.Answered(), 1);
    }
    // The window system gives the main window its focus back once the dialog is gone.
    frame->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == frame; }));
    ASSERT_EQ(app->GetDocTemplate()->GetDocumentCount(), 2u);
    ASSERT_EQ(ActiveDocument(), Document(1));
    EXPECT_EQ(Document(1)->GetTitle(), QStringLiteral("Acquisition2"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Kivra - Acquisition2"));

    // Save As asks for a name with the documents' extension and filter; the document takes it.
    CAESSurvey* survey = Measured();
    ASSERT_NE(survey, nullptr);
    const QString path = dir.filePath(QStringLiteral("x.qln"));
    prompts.QueueFile(path);
    Click(QStringLiteral("File"), ID_FILE_SAVE_AS);
    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    const platform::FileDialogRequest request = prompts.FileRequests().back();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("qln"));
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("Quillon Files (*.qln)|*.qln|"))) << request.filter.toStdString();
    EXPECT_EQ(request.fileName, QStringLiteral("Acquisition2.qln"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(Document(1)->IsModified());
    EXPECT_EQ(Document(1)->GetTitle(), QStringLiteral("x.qln"));
    EXPECT_TRUE(PumpUntil([&] { return frame->windowTitle() == QStringLiteral("Kivra - x.qln"); }))
        << frame->windowTitle().toStdString();
    EXPECT_EQ(platform::CWindowState::RecentFiles().value(0), QFileInfo(path).absoluteFilePath());

    // Ctrl+S on a document with a file writes it without a dialog.
    survey->m_sampleProperties.m_strComment = QStringLiteral("copper foil, cleaned");
    Document(1)->SetModifiedFlag(true);
    const QByteArray before = testsupport::ReadFileBytes(path);
    Press(Qt::Key_S);
    EXPECT_EQ(prompts.FileRequests().size(), 1u);
    EXPECT_FALSE(Document(1)->IsModified());
    EXPECT_NE(testsupport::ReadFileBytes(path), before);

    // Ctrl+O on the open file brings its document forward instead of reading it twice.
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    ASSERT_EQ(ActiveDocument(), Document(0));
    prompts.QueueFile(path);
    Press(Qt::Key_O);
    ASSERT_EQ(prompts.FileRequests().size(), 2u);
    EXPECT_TRUE(prompts.FileRequests().back().open);
    EXPECT_TRUE(prompts.FileRequests().back().filter.startsWith(QStringLiteral("Quillon Files (*.qln)|*.qln|")));
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 2u);
    EXPECT_EQ(ActiveDocument(), Document(1));

    // Close, then Open reads the file back equal: the curve and the parameters.
    const std::vector<float> values = Values(*survey->GetRawCurve(0));
    Click(QStringLiteral("File"), ID_FILE_CLOSE);
    ASSERT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);
    EXPECT_EQ(prompts.MessageCount(), 0u); // nothing unsaved, nothing asked
    prompts.QueueFile(path);
    Click(QStringLiteral("File"), ID_FILE_OPEN);
    ASSERT_EQ(app->GetDocTemplate()->GetDocumentCount(), 2u);
    CAESSurvey* read = SurveyOf(Document(1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ActiveDocument(), Document(1));
    EXPECT_FALSE(Document(1)->IsModified());
    EXPECT_EQ(read->GetStartEnergy(), 100.0f);
    EXPECT_EQ(read->GetEndEnergy(), 104.0f);
    EXPECT_EQ(read->GetEvPerStep(), 1.0f);
    EXPECT_EQ(read->GetTimePerStep(), 20.0f);
    EXPECT_EQ(read->m_nSweeps.load(), 3);
    EXPECT_TRUE(read->m_bComplete);
    EXPECT_EQ(read->m_sampleProperties.m_strComment, QStringLiteral("copper foil, cleaned"));
    ASSERT_NE(read->GetRawCurve(0), nullptr);
    EXPECT_EQ(Values(*read->GetRawCurve(0)), values);
}

// A Save As whose write fails (the file-size limit, as on a full disk) says so with the
// path and the reason: to a new name, that nothing was written (and nothing is there);
// over a file, that the file was left as it was (and it is).
TEST_F(FileCommandsTest, AFailedSaveAsSaysWhatBecameOfTheName)
{
    Measured();
    const QString fresh = dir.filePath(QStringLiteral("fresh.qln"));
    const QString kept = dir.filePath(QStringLiteral("kept.qln"));
    ASSERT_TRUE(platform::SaveFileAtomically(kept, QByteArray("old contents")));
    const std::pair<QString, const char*> cases[] = {
        {fresh, "Nothing was written."},
        {kept, "The file there was left as it was."},
    };
    for (const auto& [path, ending] : cases) {
        SCOPED_TRACE(path.toStdString());
        prompts.Clear();
        prompts.QueueFile(path);
        testsupport::WithFileSizeLimit(4, [&] { Click(QStringLiteral("File"), ID_FILE_SAVE_AS); });
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("The document could not be saved to %1.\n%2\n%3")
                                                  .arg(path, qt_error_string(EFBIG), QString::fromLatin1(ending)));
        EXPECT_EQ(prompts.LastMessage().type, unsigned(platform::MB_OK | platform::MB_ICONEXCLAMATION));
        EXPECT_TRUE(Document(0)->IsModified());
        EXPECT_EQ(Document(0)->GetTitle(), QStringLiteral("Acquisition1"));
    }
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(testsupport::ReadFileBytes(kept), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.qln")});
}

TEST_F(FileCommandsTest, CloseAsksAboutChangesAndCancelKeepsTheDocument)
{
    Measured();
    prompts.QueueAnswer(platform::IDCANCEL);
    Click(QStringLiteral("File"), ID_FILE_CLOSE);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Save changes to Acquisition1?"));
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);
    EXPECT_TRUE(Document(0)->IsModified());

    // Save without a file runs Save As; a cancelled dialog saves nothing and keeps it open.
    prompts.QueueAnswer(platform::IDYES);
    prompts.QueueFile(QString());
    Click(QStringLiteral("File"), ID_FILE_CLOSE);
    EXPECT_EQ(prompts.FileRequests().size(), 1u);
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);

    // No closes it unsaved; then the window title is the program's alone.
    prompts.QueueAnswer(platform::IDNO);
    Click(QStringLiteral("File"), ID_FILE_CLOSE);
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return frame->CurrentMenuId() == IDR_MENU_NO_DOCUMENT; }));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Kivra"));

    // Without a document New is still there: the user is not left with a restart.
    {
        FileNewAnswer answer;
        Click(QStringLiteral("File"), ID_FILE_NEW);
        EXPECT_EQ(answer.Answered(), 1);
    }
    ASSERT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);
    EXPECT_EQ(Document(0)->GetTitle(), QStringLiteral("Acquisition2"));
}

TEST_F(FileCommandsTest, WithoutADocumentItsCommandsAreDisabledOnTheMenusAndTheToolbars)
{
    const unsigned documentCommands[] = {ID_ACQUISITION_START,    ID_ACQUISITION_STOP_AT_END, ID_ACQUISITION_STOP_NOW,
                                         ID_ACQUISITION_CONTINUE, ID_ACQUISITION_SETTINGS,    ID_FILE_SAVE,
                                         ID_FILE_SAVE_AS,         ID_FILE_CLOSE};
    // With a fresh document: Save, Save As and Close are there, Stop and Continue are not.
    frame->Router().UpdateAll();
    for (unsigned id : {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE, ID_ACQUISITION_START, ID_ACQUISITION_SETTINGS})
        EXPECT_TRUE(Action(id)->isEnabled()) << id;
    for (unsigned id : {ID_ACQUISITION_STOP_AT_END, ID_ACQUISITION_STOP_NOW, ID_ACQUISITION_CONTINUE})
        EXPECT_FALSE(Action(id)->isEnabled()) << id;

    app->GetDocTemplate()->CloseAllDocuments();
    ASSERT_TRUE(PumpUntil([&] { return frame->CurrentMenuId() == IDR_MENU_NO_DOCUMENT; }));
    // What the user sees: the toolbar buttons (after the toolbars' idle update) and the
    // File menu as it opens.
    ASSERT_TRUE(PumpUntil([&] { return !Action(ID_ACQUISITION_START)->isEnabled(); }));
    OpenMenu(*frame, QStringLiteral("File"));
    for (unsigned id : documentCommands) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Action(id)->isEnabled());
        const int before = static_cast<int>(app->GetDocTemplate()->GetDocumentCount());
        Action(id)->trigger();
        EXPECT_EQ(static_cast<int>(app->GetDocTemplate()->GetDocumentCount()), before);
    }
    for (QToolBar* toolbar : {frame->MainToolBar(), frame->AcquisitionToolBar()}) {
        for (QAction* button : toolbar->actions()) {
            const unsigned id = platform::CCommandRouter::CommandId(button);
            if (id == 0)
                continue;
            SCOPED_TRACE(id);
            EXPECT_EQ(button->isEnabled(), frame->Router().QueryState(id).IsEnabled());
            // A disabled button looks disabled: its image is drawn faded.
            if (!button->icon().isNull())
                EXPECT_LT(Opacity(button->icon(), QIcon::Disabled), Opacity(button->icon(), QIcon::Normal) / 2);
        }
    }
    EXPECT_TRUE(Action(ID_FILE_NEW)->isEnabled());
    EXPECT_TRUE(Action(ID_FILE_OPEN)->isEnabled());
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(FileCommandsTest, AFailedImportOfAnotherKindLeavesTheSurveyDocumentAsItWas)
{
    CAESSurvey* survey = Measured();
    ASSERT_NE(survey, nullptr);
    const QString path = dir.filePath(QStringLiteral("profile.txt"));
    // A depth-profile text whose block the profile cannot read.
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "Depth Profile; Cycles 2; Regions 1; AES;\r\nElement Cu; Region 1 of 1;\r\n"));
    prompts.QueueAnswer(platform::IDYES); // overwrite the data
    prompts.QueueFile(path);
    Click(QStringLiteral("File"), ID_FILE_IMPORT);
    const auto messages = prompts.Messages();
    // The profile says why it refused the file, then the document offers to show it.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("The file %1 could not be imported: ").arg(path)))
        << messages[1].text.toStdString();
    EXPECT_TRUE(messages[2].text.startsWith(
        QStringLiteral("The file %1 could not be imported. It may be formatted incorrectly.").arg(path)))
        << messages[2].text.toStdString();
    EXPECT_EQ(Document(0)->m_nAcquisitionType, ACQUISITION_TYPE_SURVEY);
    EXPECT_EQ(Document(0)->GetCurrentAcquisition(), survey);
    EXPECT_EQ(survey->GetRawCurve(0)->GetCount(), 5);
}

TEST_F(FileCommandsTest, TheInformationBarKeepsEachLabelWithItsValueOnOneLine)
{
    CAESSurvey* survey = Measured();
    ASSERT_NE(survey, nullptr);
    survey->m_bComplete = false;
    survey->SetParameters(100, 104, 1, 1000, 3); // "T/S  1000 msec."
    survey->m_bComplete = true;
    survey->m_fMultiplierVoltage = 2150.5f;
    Document(0)->UpdateAllViews(nullptr, HINT_REFRESH_DESCRIPTION);
    QCoreApplication::processEvents();
    CQuillonView* view = frame->GetActiveDocView();
    ASSERT_NE(view, nullptr);
    const QLabel* bar = view->InfoBar();
    ASSERT_TRUE(bar->text().contains(QStringLiteral("T/S\t1000 msec.")));
    ASSERT_TRUE(bar->text().contains(QStringLiteral("Beam\t")));
    // Every line, its tab expanded as the bar draws it, fits the bar's width unwrapped.
    const QFontMetrics metrics(bar->font());
    const int room = bar->contentsRect().width() - 2 * bar->margin();
    for (const QString& line : bar->text().split(QLatin1Char('\n'))) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_LE(metrics.boundingRect(QRect(0, 0, 4000, 100), Qt::TextExpandTabs, line).width(), room);
    }
    EXPECT_EQ(bar->height(), view->height());
}

// The file dialogs of the menus, each started where the user was.
class FileDialogFoldersTest : public FileCommandsTest {
protected:
    void TearDown() override
    {
        FileCommandsTest::TearDown();
        QDir(SampleData()).removeRecursively();
    }
    static QString SampleData() { return platform::GetSettingsFolderPath() + QStringLiteral("/Sample Data"); }
    QString Made(const QString& name)
    {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
    // The folder the menu item's file dialog started in; the dialog answers path (an
    // empty path cancels it).
    QString StartOf(const QString& menu, unsigned id, const QString& path = QString())
    {
        const size_t before = prompts.FileRequests().size();
        prompts.QueueFile(path);
        Click(menu, id);
        EXPECT_EQ(prompts.FileRequests().size(), before + 1) << id;
        return prompts.StartFolders().value(qsizetype(before));
    }
    QString ProposedName() const { return prompts.FileRequests().back().fileName; }

    QTemporaryDir home;
    testsupport::ScopedEnvironment homeVariable{"HOME", home.path()};
};

TEST_F(FileDialogFoldersTest, EachDialogStartsWhereADialogOfItsKindWasLastUsedAlsoAfterARestart)
{
    const QString file = QStringLiteral("File");
    const QString system = QStringLiteral("System");
    // The first time, without the sample documents: the home folder.
    EXPECT_EQ(StartOf(file, ID_FILE_OPEN), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(SampleData()));
    const std::pair<QString, unsigned> dialogs[] = {{file, ID_FILE_OPEN},
                                                    {file, ID_FILE_IMPORT},
                                                    {file, ID_FILE_EXPORT},
                                                    {file, ID_FILE_EXPORT_ALL_AS_TEXT},
                                                    {system, ID_SYSTEM_IMPORT_PROPERTIES}};
    for (const auto& [menu, id] : dialogs)
        EXPECT_EQ(StartOf(menu, id), SampleData()) << id;
    // The names proposed stay bare names, in the start folder.
    EXPECT_EQ(StartOf(file, ID_FILE_SAVE_AS), SampleData());
    EXPECT_EQ(ProposedName(), QStringLiteral("Acquisition1.qln"));
    EXPECT_EQ(StartOf(system, ID_SYSTEM_EXPORT_PROPERTIES), SampleData());
    EXPECT_EQ(ProposedName(), QStringLiteral("Kivra Settings"));

    // A choice in a folder of its own moves the start of its kind's dialogs and no other:
    // a document saved, a text exported, a settings copy exported.
    ASSERT_NE(Measured(), nullptr);
    const QString documents = Made(QStringLiteral("documents"));
    const QString texts = Made(QStringLiteral("texts"));
    const QString copies = Made(QStringLiteral("copies"));
    struct Expected {
        QString menu;
        unsigned id;
        QString folder;
    };
    const struct {
        QString menu;
        unsigned id;
        QString chosen;
        std::vector<Expected> then;
    } choices[] = {
        {file, ID_FILE_SAVE_AS, documents + QStringLiteral("/copper.qln"),
         {{file, ID_FILE_OPEN, documents},
          {file, ID_FILE_EXPORT_ALL_AS_TEXT, documents},
          {file, ID_FILE_IMPORT, SampleData()},
          {system, ID_SYSTEM_IMPORT_PROPERTIES, SampleData()}}},
        {file, ID_FILE_EXPORT, texts + QStringLiteral("/copper.txt"),
         {{file, ID_FILE_IMPORT, texts}, {file, ID_FILE_OPEN, documents}, {system, ID_SYSTEM_EXPORT_PROPERTIES, SampleData()}}},
        {system, ID_SYSTEM_EXPORT_PROPERTIES, copies + QStringLiteral("/site.txt"),
         {{system, ID_SYSTEM_IMPORT_PROPERTIES, copies}, {file, ID_FILE_IMPORT, texts}}},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.chosen.toStdString());
        StartOf(choice.menu, choice.id, choice.chosen);
        ASSERT_TRUE(QFile::exists(choice.chosen));
        for (const Expected& start : choice.then)
            EXPECT_EQ(StartOf(start.menu, start.id), start.folder) << start.id;
    }

    // The next run of the program starts each kind where this one left it.
    app.reset();
    Start(ACQUISITION_TYPE_SURVEY);
    frame = app->GetMainFrame();
    EXPECT_EQ(StartOf(file, ID_FILE_OPEN), documents);
    EXPECT_EQ(StartOf(file, ID_FILE_EXPORT), texts);
    EXPECT_EQ(StartOf(system, ID_SYSTEM_IMPORT_PROPERTIES), copies);

    // A folder that is gone leaves its dialogs to start in the sample documents again.
    ASSERT_TRUE(QDir(texts).removeRecursively());
    EXPECT_EQ(StartOf(file, ID_FILE_IMPORT), SampleData());
    EXPECT_EQ(StartOf(file, ID_FILE_OPEN), documents);
}

TEST_F(FileDialogFoldersTest, ASavedDocumentStartsInItsOwnFolderAndTheElementTableInItsFolder)
{
    // The first document saved in one folder, a second in another.
    ASSERT_NE(Measured(), nullptr);
    const QString first = Made(QStringLiteral("first"));
    StartOf(QStringLiteral("File"), ID_FILE_SAVE_AS, first + QStringLiteral("/one.qln"));
    ASSERT_NE(NewDocument(), nullptr);
    ASSERT_EQ(ActiveDocument(), Document(1));
    const QString second = Made(QStringLiteral("second"));
    StartOf(QStringLiteral("File"), ID_FILE_SAVE_AS, second + QStringLiteral("/two.qln"));
    ASSERT_TRUE(QFile::exists(second + QStringLiteral("/two.qln")));

    // Save As of the first proposes its own file, in its own folder.
    frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
    ASSERT_EQ(ActiveDocument(), Document(0));
    EXPECT_EQ(StartOf(QStringLiteral("File"), ID_FILE_SAVE_AS), first);
    EXPECT_EQ(ProposedName(), first + QStringLiteral("/one.qln"));
    EXPECT_EQ(StartOf(QStringLiteral("File"), ID_FILE_OPEN), second);

    // The element table is chosen in the element-table folder wherever the user was.
    QString tables;
    CElementTable::GetFolderPath(tables);
    ASSERT_TRUE(QDir().mkpath(tables));
    prompts.QueueFile(QString());
    testsupport::ModalAnswerer<CDlgAESElementSelect> answerer([](CDlgAESElementSelect& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("IDC_1692"))->click();
        dialog.reject();
    });
    Click(QStringLiteral("Element Table"), ID_ELEMENT_TABLE_AUGER);
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(prompts.StartFolders().back(), tables);
    QDir(tables).removeRecursively();
}

} // namespace
} // namespace doctest
