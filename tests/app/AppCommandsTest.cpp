// The application's own commands as the user meets them in the main window: New through
// the New File dialog, the New commands with their settings dialogs, the enable and check
// rules, the About box, the web pages, Export All as Text, the settings copies and the
// start-up dialog.
#include "DocumentFixture.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "app/AboutDlg.h"
#include "app/CommandIds.h"
#include "app/DlgFileNew.h"
#include "app/DlgStartup.h"
#include "dialogs/DlgAESAlignmentSettings.h"
#include "dialogs/DlgAESDepthProfileSettings.h"
#include "dialogs/DlgAESSurveySettings.h"
#include "instrument/DlgHardware.h"
#include "instrument/DlgMultiplier.h"
#include "instrument/SystemControl.h"
#include "platform/Launcher.h"
#include "support/FileBytes.h"
#include "support/KeyInput.h"
#include "support/ModalAnswerer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>

namespace doctest {
namespace {

using testsupport::ModalAnswerer;
using testsupport::PumpUntil;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Each test starts with one survey document open and the main frame cached. dir is a temporary
// folder for the files the tests write and read back.
class AppCommandsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Start(ACQUISITION_TYPE_SURVEY);
        frame = app->GetMainFrame();
    }
    // Commands sent through the router reach the handlers and their enable rules without a menu
    // being opened, which lets tests run items that have no menu entry.
    platform::CCommandRouter& Router() const { return frame->Router(); }
    // The item of the menu (marks aside) as the user opens it and clicks it; false when
    // it is not there or disabled.
    bool Click(const QString& menuTitle, unsigned id)
    {
        // The menu is opened first and isEnabled is read afterwards, so an item the opened menu
        // shows as disabled returns false and is never triggered.
        QMenu* menu = OpenMenu(*frame, menuTitle);
        if (!menu)
            return false;
        for (QAction* action : menu->actions()) {
            if (platform::CCommandRouter::CommandId(action) == id && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    size_t DocumentCount() const { return app->GetDocTemplate()->GetDocumentCount(); }
    // This needs at least one open document. It relies on new documents being appended, so the
    // last one is the newest.
    CQuillonDoc* LastDocument() const { return Document(DocumentCount() - 1); }
    // A survey with a measured curve of five points in document, saved at path.
    static void SaveMeasuredSurvey(CQuillonDoc& document, const QString& path, float scale)
    {
        // The ASSERTs here return only from this helper, not from the calling test.
        auto* survey = dynamic_cast<CAESSurvey*>(document.GetCurrentAcquisition());
        ASSERT_NE(survey, nullptr);
        // SetParameters(100, 104, 1, …) spans 100 to 104 eV at step 1, which is five points, one
        // for each rate below. The scale makes each saved survey differ: with scale 2 the rates
        // become 4000, 9001, 0, 246.5 and 16.
        survey->SetParameters(100, 104, 1, 20, 3);
        CSurvey::Curve* curve = survey->AddCurve();
        for (float rate : {2000.0f, 4500.5f, 0.0f, 123.25f, 8.0f})
            curve->Set(rate * scale, -1);
        survey->m_bComplete = true;
        ASSERT_TRUE(document.OnSaveDocument(path));
    }
    // The settings file as written now.
    static QByteArray SettingsBytes() { return ReadFileBytes(GetSettingsFilePath()); }

    CMainFrame* frame = nullptr;
    QTemporaryDir dir;
};

// Four radios are checked in both directions: the type each radio selects and the radio each type
// selects. Only the depth-profile radio is disabled.
TEST_F(AppCommandsTest, TheNewFileDialogShowsItsFourKindsAndMapsThemBothWays)
{
    CDlgFileNew dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New File"));
    const struct {
        int id;
        const char* text;
        bool enabled;
        int type;
    } radios[] = {
        {1711, "&Survey", true, ACQUISITION_TYPE_SURVEY},
        {1712, "&Mutliplex", true, ACQUISITION_TYPE_MULTIPLEX},
        {1713, "&Depth Profile", false, ACQUISITION_TYPE_DEPTH_PROFILE},
        {1714, "&Alignment (Peak)", true, ACQUISITION_TYPE_ALIGNMENT},
    };
    for (const auto& r : radios) {
        SCOPED_TRACE(r.id);
        auto* radio = dialog.findChild<QRadioButton*>(QStringLiteral("IDC_%1").arg(r.id));
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->text(), QLatin1String(r.text));
        EXPECT_EQ(radio->isEnabled(), r.enabled);
        EXPECT_EQ(CDlgFileNew::RadioForType(r.type), r.id);
        EXPECT_EQ(CDlgFileNew::TypeForRadio(r.id), r.type);
    }
    // Any other type shows the survey, and any other button chooses it.
    EXPECT_EQ(CDlgFileNew::RadioForType(4), 1711);
    EXPECT_EQ(CDlgFileNew::RadioForType(-1), 1711);
    EXPECT_EQ(CDlgFileNew::TypeForRadio(0), ACQUISITION_TYPE_SURVEY);
}

TEST_F(AppCommandsTest, NewOpensTheNewFileDialogOnTheLastTypeAndMakesTheChosenKind)
{
    const struct {
        int last;   // the application's type before New
        int shown;  // the type whose radio the dialog shows
        int chosen; // the radio the user clicks (-1: keeps the one shown)
        int made;   // the new document's type
    } cases[] = {
        {ACQUISITION_TYPE_SURVEY, ACQUISITION_TYPE_SURVEY, ACQUISITION_TYPE_MULTIPLEX, ACQUISITION_TYPE_MULTIPLEX},
        {ACQUISITION_TYPE_MULTIPLEX, ACQUISITION_TYPE_MULTIPLEX, ACQUISITION_TYPE_ALIGNMENT, ACQUISITION_TYPE_ALIGNMENT},
        {ACQUISITION_TYPE_ALIGNMENT, ACQUISITION_TYPE_ALIGNMENT, ACQUISITION_TYPE_SURVEY, ACQUISITION_TYPE_SURVEY},
        {ACQUISITION_TYPE_MULTIPLEX, ACQUISITION_TYPE_MULTIPLEX, -1, ACQUISITION_TYPE_MULTIPLEX},
        // A type without a radio of its own shows the survey; the depth profile's radio
        // is shown but cannot be clicked, so the survey stays chosen.
        {4, ACQUISITION_TYPE_SURVEY, ACQUISITION_TYPE_DEPTH_PROFILE, ACQUISITION_TYPE_SURVEY},
    };
    // The application's type is set explicitly in each row, so no row depends on the document the
    // previous row made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        app->m_nAcquisitionType = c.last;
        const size_t before = DocumentCount();
        // A fresh answerer is made for each iteration, so shownTypes holds only the dialogs opened
        // by this one New command.
        FileNewAnswer answer(c.chosen);
        ASSERT_TRUE(Click(QStringLiteral("File"), ID_FILE_NEW));
        // Exactly one dialog was opened, and it opened on the expected type.
        EXPECT_EQ(answer.shownTypes, std::vector<int>{c.shown});
        ASSERT_EQ(DocumentCount(), before + 1);
        EXPECT_EQ(LastDocument()->m_nAcquisitionType, c.made);
        // The new document's type also becomes the application's type, which the next New dialog
        // opens on.
        EXPECT_EQ(app->m_nAcquisitionType, c.made);
    }
    // The toolbar's New button asks the same.
    {
        FileNewAnswer answer;
        QAction* button = nullptr;
        for (QAction* action : frame->MainToolBar()->actions())
            if (platform::CCommandRouter::CommandId(action) == ID_FILE_NEW)
                button = action;
        ASSERT_NE(button, nullptr);
        button->trigger();
        // The last row of the table made a survey, so the application's type is survey when the
        // toolbar button is pressed.
        EXPECT_EQ(answer.shownTypes, std::vector<int>{ACQUISITION_TYPE_SURVEY});
    }
    // Cancel makes nothing and keeps the type.
    const size_t before = DocumentCount();
    // The type is set to one that differs from the radio the cancelled dialog clicks, so a change
    // made by Cancel would show.
    app->m_nAcquisitionType = ACQUISITION_TYPE_ALIGNMENT;
    {
        FileNewAnswer answer(ACQUISITION_TYPE_MULTIPLEX, false);
        ASSERT_TRUE(Click(QStringLiteral("File"), ID_FILE_NEW));
        EXPECT_EQ(answer.Answered(), 1);
    }
    EXPECT_EQ(DocumentCount(), before);
    EXPECT_EQ(app->m_nAcquisitionType, ACQUISITION_TYPE_ALIGNMENT);
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(AppCommandsTest, TheNewCommandsOpenTheSettingsDialogAndADialogNotAcceptedDropsTheDocument)
{
    struct Case {
        unsigned id;
        bool alignment;
        int made;
    };
    // ID_ACQUISITION_NEW_TYPE_4 has no menu item, so it goes through the router directly. It still
    // opens the survey settings dialog and makes a survey.
    const Case cases[] = {
        {ID_ACQUISITION_NEW_SURVEY, false, ACQUISITION_TYPE_SURVEY},
        {ID_ACQUISITION_NEW_ALIGNMENT, true, ACQUISITION_TYPE_ALIGNMENT},
        {ID_ACQUISITION_NEW_TYPE_4, false, ACQUISITION_TYPE_SURVEY}, // no menu item: sent by id
    };
    // Both answerers are installed for each command, so their counts show which dialog opened.
    // Accepting clicks the dialog's IDC_1707 button, and declining calls reject.
    auto run = [&](const Case& c, bool accept) {
        auto answer = [accept](QDialog& dialog) {
            if (accept)
                dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_1707"))->click();
            else
                dialog.reject();
        };
        ModalAnswerer<CDlgAESSurveySettings> survey(answer);
        ModalAnswerer<CDlgAESAlignmentSettings> alignment(answer);
        if (c.id == ID_ACQUISITION_NEW_TYPE_4)
            EXPECT_TRUE(Router().OnCommand(c.id));
        else
            EXPECT_TRUE(Click(QStringLiteral("Acquisition"), c.id));
        EXPECT_EQ(survey.answered, c.alignment ? 0 : 1);
        EXPECT_EQ(alignment.answered, c.alignment ? 1 : 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const size_t before = DocumentCount();
        run(c, false);
        EXPECT_EQ(DocumentCount(), before);
        // m_bSettingsOnNew is clear again whether the dialog was rejected or accepted.
        EXPECT_FALSE(app->m_bSettingsOnNew);
        run(c, true);
        ASSERT_EQ(DocumentCount(), before + 1);
        EXPECT_EQ(LastDocument()->m_nAcquisitionType, c.made);
        EXPECT_FALSE(app->m_bSettingsOnNew);
    }
    // New Depth Profile stays disabled.
    EXPECT_FALSE(Router().QueryState(ID_ACQUISITION_NEW_DEPTH_PROFILE).IsEnabled());
}

// New Depth Profile is never offered, so the framework never runs it; behind it stands
// the New command of its kind, with its settings dialog.
TEST_F(AppCommandsTest, TheDisabledNewDepthProfileCommandsHandlerMakesADepthProfileWithItsSettings)
{
    // The action exists but is disabled, so Click refuses it. The handler is reached only through
    // app->OnCmdMsg.
    ASSERT_NE(Router().Action(ID_ACQUISITION_NEW_DEPTH_PROFILE), nullptr);
    EXPECT_FALSE(Click(QStringLiteral("Acquisition"), ID_ACQUISITION_NEW_DEPTH_PROFILE));
    const size_t before = DocumentCount();
    ModalAnswerer<CDlgAESDepthProfileSettings> answer(
        [](CDlgAESDepthProfileSettings& dialog) { dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_1707"))->click(); });
    EXPECT_TRUE(app->OnCmdMsg(ID_ACQUISITION_NEW_DEPTH_PROFILE));
    EXPECT_EQ(answer.answered, 1);
    ASSERT_EQ(DocumentCount(), before + 1);
    EXPECT_EQ(LastDocument()->m_nAcquisitionType, ACQUISITION_TYPE_DEPTH_PROFILE);
    // Running the handler does not enable the command.
    EXPECT_FALSE(Router().QueryState(ID_ACQUISITION_NEW_DEPTH_PROFILE).IsEnabled());
}

TEST_F(AppCommandsTest, EnableAndCheckRulesOfTheApplicationsCommands)
{
    // Batch feedback: one of the two is offered at a time; the end of a run shows the
    // batch message only while it is enabled.
    for (bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        // Enable and Disable are offered one at a time, depending on m_bBatchFeedback.
        EXPECT_EQ(Router().QueryState(ID_BATCH_ENABLE).IsEnabled(), !app->m_bBatchFeedback);
        EXPECT_EQ(Router().QueryState(ID_BATCH_DISABLE).IsEnabled(), app->m_bBatchFeedback);
        // The item not offered is refused: OnCommand returns false and the flag is unchanged. In
        // the first pass Disable is refused, which means the flag starts false.
        EXPECT_FALSE(Router().OnCommand(enable ? ID_BATCH_DISABLE : ID_BATCH_ENABLE));
        EXPECT_TRUE(Router().OnCommand(enable ? ID_BATCH_ENABLE : ID_BATCH_DISABLE));
        EXPECT_EQ(app->m_bBatchFeedback, enable);

        CQuillonDoc& document = *NewDocument();
        // A one-step scripted acquisition is started directly on a new document. The loop waits
        // for its end count before it checks the end-of-run message.
        ScriptedAcquisition& acquisition = *Script(document, 1).front();
        prompts.Clear();
        document.m_nSequencePoint = 0;
        document.m_nCurrent = 0;
        app->m_bAcquiring = true;
        ASSERT_EQ(acquisition.Start(&document, 0.0f, true, 0), 1);
        ASSERT_TRUE(PumpUntil([&] { return acquisition.ends == 1; }));
        if (enable) {
            ASSERT_EQ(prompts.MessageCount(), 1u);
            EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Acquisition Complete"));
            EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Quillon Batch Control"));
        } else {
            EXPECT_EQ(prompts.MessageCount(), 0u);
        }
        // The document is closed so that the second pass starts from the same set of documents.
        app->GetDocTemplate()->CloseDocument(&document);
    }

    // AES is checked while it is the technique; the unlisted new type and the calibration
    // act only for AES.
    EXPECT_EQ(Router().QueryState(ID_TECHNIQUE_AES).Check(), 1);
    // Any technique other than TECHNIQUE_AES clears the AES check mark. AES itself stays enabled,
    // but the new type-4 command is disabled.
    app->m_nTechnique = 1;
    EXPECT_EQ(Router().QueryState(ID_TECHNIQUE_AES).Check(), 0);
    EXPECT_TRUE(Router().QueryState(ID_TECHNIQUE_AES).IsEnabled());
    EXPECT_FALSE(Router().QueryState(ID_ACQUISITION_NEW_TYPE_4).IsEnabled());
    const size_t before = DocumentCount();
    // Calibration is handled (it returns true) but does nothing under another technique: no
    // document is made and the request flag stays clear.
    EXPECT_TRUE(Router().OnCommand(ID_ACQUISITION_CALIBRATION));
    EXPECT_EQ(DocumentCount(), before);
    EXPECT_FALSE(app->m_bCalibrationRequest);
    EXPECT_TRUE(Router().OnCommand(ID_TECHNIQUE_AES));
    EXPECT_EQ(app->m_nTechnique, TECHNIQUE_AES);
    EXPECT_EQ(Router().QueryState(ID_TECHNIQUE_AES).Check(), 1);
    EXPECT_TRUE(Router().QueryState(ID_ACQUISITION_NEW_TYPE_4).IsEnabled());

    // Ion Gun Control is offered and does nothing.
    prompts.Clear();
    // The item is enabled and handled, yet it makes no document, shows no message and opens no
    // modal dialog.
    ASSERT_TRUE(Click(QStringLiteral("System"), ID_SYSTEM_ION_GUN_CONTROL));
    EXPECT_EQ(DocumentCount(), before);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Show Startup Dialog is checked while its flag is set, and inverts it.
    app->m_bShowStartupDialog = true;
    // Each click inverts the flag: true becomes false, then false becomes true. The menu is
    // reopened after each click so the action's check mark is refreshed before isChecked is read.
    for (bool after : {false, true}) {
        ASSERT_TRUE(Click(QStringLiteral("Help"), ID_HELP_SHOW_STARTUP_DIALOG));
        EXPECT_EQ(app->m_bShowStartupDialog, after);
        OpenMenu(*frame, QStringLiteral("Help"));
        EXPECT_EQ(Router().Action(ID_HELP_SHOW_STARTUP_DIALOG)->isChecked(), after);
    }

    // Without a document Start is disabled.
    app->GetDocTemplate()->CloseAllDocuments();
    // Closing every document leaves nothing to start, so Start is disabled.
    EXPECT_FALSE(Router().QueryState(ID_ACQUISITION_START).IsEnabled());
}

TEST_F(AppCommandsTest, TheAboutBoxShowsTheProgramsIconNameAndVersion)
{
    QString title;
    QStringList texts;
    bool icon = false;
    {
        ModalAnswerer<CAboutDlg> answer([&](CAboutDlg& dialog) {
            title = dialog.windowTitle();
            // A label with a pixmap counts as the icon. Every other label adds its text in the
            // order findChildren returns, which is what texts[0] and texts[1] rely on.
            for (const QLabel* label : dialog.findChildren<QLabel*>()) {
                if (!label->pixmap().isNull())
                    icon = true;
                else
                    texts.append(label->text());
            }
            dialog.findChild<QAbstractButton*>(QStringLiteral("IDOK"))->click();
        });
        ASSERT_TRUE(Click(QStringLiteral("Help"), ID_APP_ABOUT));
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_EQ(title, QStringLiteral("About Kivra for the Dorvik"));
    EXPECT_TRUE(icon);
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("Kivra (for the Dorvik)"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Version "))) << texts[1].toStdString();
}

TEST_F(AppCommandsTest, TheWebPagesOpenThroughTheLauncherAndAFailureIsSilent)
{
    std::vector<QUrl> opened;
    // The hook records each URL and returns false, as if the desktop could not open it. The
    // earlier hook is put back after the loop.
    const platform::LaunchHook previous = platform::SetLaunchHook([&](const QUrl& url) {
        opened.push_back(url);
        return false; // the desktop could not open it
    });
    const struct {
        const char* menu;
        unsigned id;
    } pages[] = {{"Help", ID_HELP_CONTACT}, {"Help", ID_HELP_SOFTWARE_UPDATES}, {"Help", ID_HELP_SAMPLE_DATA},
                 {"File", ID_FILE_SAMPLE_DATA}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.id);
        ASSERT_TRUE(Click(QLatin1String(page.menu), page.id));
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), QUrl(CQuillonApp::WebPageAddress(page.id)));
        EXPECT_EQ(opened.back().scheme(), QStringLiteral("https"));
    }
    platform::SetLaunchHook(previous);
    EXPECT_EQ(opened.size(), 4u);
    // The two Sample Data items, one in each menu, lead to the same address. Contact and Software
    // Updates lead to different ones.
    EXPECT_EQ(opened[2], opened[3]); // both Sample Data items lead to the download
    EXPECT_NE(opened[0], opened[1]);
    // A failed launch shows no message.
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(AppCommandsTest, ExportAllWritesEachDocumentsTextBesideItAndListsWhatItSkipped)
{
    // Three survey documents, named so that the text's name is made each way.
    const QStringList documents = {dir.filePath(QStringLiteral("a.qln")), dir.filePath(QStringLiteral("B.QLN")),
                                   dir.filePath(QStringLiteral("c.survey"))};
    const QStringList texts = {dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("B.txt")),
                               dir.filePath(QStringLiteral("c.survey.txt"))};
    // The expected bytes are exported from each open document before it is closed. Each document
    // has a different scale, so a text written beside the wrong document would not match.
    std::vector<QByteArray> expected;
    for (int i = 0; i < documents.size(); ++i) {
        CQuillonDoc& document = *NewDocument();
        SaveMeasuredSurvey(document, documents[i], float(i + 1));
        platform::CTextFile text;
        ASSERT_TRUE(document.GetCurrentAcquisition()->ExportText(text));
        expected.push_back(text.Bytes());
        app->GetDocTemplate()->CloseDocument(&document);
    }
    // A file that is no document, and an alignment, which has no text form: the text
    // already beside the alignment stays as it is.
    const QString notes = dir.filePath(QStringLiteral("notes.qln"));
    // notes.qln carries the document extension but holds plain text, so it cannot be read as a
    // document.
    ASSERT_TRUE(WriteFileBytes(notes, "Element\tjust some text\r\n"));
    const QString alignmentPath = dir.filePath(QStringLiteral("peak.qln"));
    {
        app->m_nAcquisitionType = ACQUISITION_TYPE_ALIGNMENT;
        CQuillonDoc& document = *NewDocument();
        ASSERT_TRUE(document.OnSaveDocument(alignmentPath));
        app->GetDocTemplate()->CloseDocument(&document);
    }
    const QString alignmentText = dir.filePath(QStringLiteral("peak.txt"));
    ASSERT_TRUE(WriteFileBytes(alignmentText, "kept\r\n"));

    // The files are chosen in the order a, notes, B, c, peak, so the skipped files sit between and
    // after the ones exported.
    QStringList chosen = documents;
    chosen.insert(1, notes);
    chosen.append(alignmentPath);
    // The chosen files' bytes are captured before the export, so the check at the end can show the
    // export left each source file unchanged.
    std::vector<QByteArray> inputs;
    for (const QString& path : chosen)
        inputs.push_back(ReadFileBytes(path));
    const size_t documentsBefore = DocumentCount();
    // The window and document counts show the export leaves no document or window open afterwards.
    const int windowsBefore = int(frame->MdiArea()->subWindowList().size());
    prompts.Clear();
    prompts.QueueFiles(chosen);
    ASSERT_TRUE(Click(QStringLiteral("File"), ID_FILE_EXPORT_ALL_AS_TEXT));

    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    const platform::FileDialogRequest request = prompts.FileRequests().front();
    EXPECT_TRUE(request.open);
    EXPECT_TRUE(request.allowMultiple);
    EXPECT_EQ(request.title, QStringLiteral("Select Multiple Files to Export as Text"));
    EXPECT_EQ(request.filter, QStringLiteral("Quillon Files (*.qln)|*.qln||"));
    // Each text must match, byte for byte, what that document's own ExportText produced.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(ReadFileBytes(texts[i]), expected[size_t(i)]) << texts[i].toStdString();
    EXPECT_EQ(ReadFileBytes(alignmentText), QByteArray("kept\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.txt"))));
    for (int i = 0; i < chosen.size(); ++i)
        EXPECT_EQ(ReadFileBytes(chosen[i]), inputs[size_t(i)]) << chosen[i].toStdString();
    EXPECT_EQ(DocumentCount(), documentsBefore);
    EXPECT_EQ(int(frame->MdiArea()->subWindowList().size()), windowsBefore);

    // One message names the two files passed over, and none of the others.
    ASSERT_EQ(prompts.MessageCount(), 1u);
    const QString message = prompts.LastMessage().text;
    EXPECT_TRUE(message.contains(notes)) << message.toStdString();
    EXPECT_TRUE(message.contains(alignmentPath)) << message.toStdString();
    for (const QString& path : documents)
        EXPECT_FALSE(message.contains(path)) << message.toStdString();

    // A cancelled dialog does nothing.
    prompts.Clear();
    // An empty file list stands for a cancelled dialog: nothing is written and no message is
    // shown.
    prompts.QueueFiles({});
    ASSERT_TRUE(Click(QStringLiteral("File"), ID_FILE_EXPORT_ALL_AS_TEXT));
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(AppCommandsTest, ExportPropertiesWritesTheSettingsCopyAndKeepsItsNameOnlyOnceWritten)
{
    // The flag is set here so the test can show that a successful export clears it.
    app->m_bSystemPropertiesModified = true;
    // The name is typed without an extension. The dialog's default suffix "txt" writes site.txt,
    // while the stored name stays "site".
    prompts.QueueFile(dir.filePath(QStringLiteral("site")));
    ASSERT_TRUE(Click(QStringLiteral("System"), ID_SYSTEM_EXPORT_PROPERTIES));
    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    const platform::FileDialogRequest request = prompts.FileRequests().front();
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.fileName, QStringLiteral("Kivra Settings"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("txt"));
    EXPECT_TRUE(request.overwritePrompt);
    const QString site = dir.filePath(QStringLiteral("site.txt"));
    // The copy equals the settings file as it stands after the export, and that file already holds
    // the new name line.
    EXPECT_EQ(ReadFileBytes(site), SettingsBytes());
    EXPECT_TRUE(SettingsBytes().contains("misc_system_properties_file_name=site\r\n")) << SettingsBytes().toStdString();
    EXPECT_EQ(app->m_strSystemPropertiesFile, QStringLiteral("site"));
    EXPECT_FALSE(app->m_bSystemPropertiesModified);

    // The hardware page's copy; a cancelled dialog changes nothing.
    app->m_bSystemPropertiesModified = true;
    const QByteArray settings = SettingsBytes();
    prompts.Clear();
    prompts.QueueFile(QString());
    // ExportProperties(true) is the hardware page's form, whose suggested name ends in "- Copy".
    // An empty path cancels the dialog, so the call returns false.
    EXPECT_FALSE(app->ExportProperties(true));
    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    EXPECT_EQ(prompts.FileRequests().front().fileName, QStringLiteral("Kivra Settings- Copy"));

    // A copy that cannot be written is told and changes nothing; so does keeping a file
    // that the added ".txt" names.
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    ASSERT_TRUE(WriteFileBytes(other, "mine\r\n"));
    prompts.Clear();
    // The folder does not exist, so the write fails. The message names x.txt.
    prompts.QueueFile(dir.filePath(QStringLiteral("missing/folder/x.txt")));
    EXPECT_FALSE(app->ExportProperties(false));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("x.txt"))) << prompts.LastMessage().text.toStdString();
    // "other" becomes other.txt, which already exists. Answering IDNO to the overwrite question
    // keeps the file, and the message shows its full path.
    prompts.QueueFile(dir.filePath(QStringLiteral("other")));
    prompts.QueueAnswer(platform::IDNO);
    EXPECT_FALSE(app->ExportProperties(false));
    ASSERT_EQ(prompts.MessageCount(), 2u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(other)) << prompts.LastMessage().text.toStdString();
    EXPECT_EQ(ReadFileBytes(other), QByteArray("mine\r\n"));
    // After the failed write and the kept file, nothing changed: the name is still "site", the
    // modified flag is still set, and both files hold the settings as they were.
    EXPECT_EQ(app->m_strSystemPropertiesFile, QStringLiteral("site"));
    EXPECT_TRUE(app->m_bSystemPropertiesModified);
    EXPECT_EQ(SettingsBytes(), settings);
    EXPECT_EQ(ReadFileBytes(site), settings);
}

TEST_F(AppCommandsTest, HardwareAndMultiplierPropertiesOpenFromTheSystemMenu)
{
    // Hardware Properties: the page shows the copy's name and, when changed, offers a
    // copy through the application's export; the export clears the applied flag.
    app->m_strSystemPropertiesFile = QStringLiteral("site");
    QString shownName;
    ModalAnswerer<CDlgHardware> hardware([&](CDlgHardware& sheet) {
        shownName = sheet.findChild<QLabel*>(QStringLiteral("IDC_1415"))->text();
        // Typing 12 into IDC_1737 sets the emission current limit. The queued IDYES accepts the
        // offered copy, and the queued path is its file name.
        testsupport::Type(sheet.findChild<QLineEdit*>(QStringLiteral("IDC_1737")), QStringLiteral("12"));
        prompts.QueueAnswer(platform::IDYES);
        prompts.QueueFile(dir.filePath(QStringLiteral("site copy")));
        sheet.findChild<QAbstractButton*>(QStringLiteral("IDOK"))->click();
    });
    ASSERT_TRUE(Click(QStringLiteral("System"), ID_SYSTEM_HARDWARE_PROPERTIES));
    EXPECT_EQ(hardware.answered, 1);
    EXPECT_EQ(shownName, QStringLiteral("site"));
    EXPECT_EQ(app->m_pSystemControl->m_dEmissionCurrentLimit, 12.0);
    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    EXPECT_EQ(prompts.FileRequests().front().fileName, QStringLiteral("Kivra Settings- Copy"));
    // The stored name is the typed one, "site copy", without the extension. The file written is
    // "site copy.txt".
    EXPECT_EQ(app->m_strSystemPropertiesFile, QStringLiteral("site copy"));
    // The copy holds what was applied (the opener's second apply changes nothing).
    EXPECT_FALSE(app->m_bSystemPropertiesModified);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("site copy.txt"))));

    // Multiplier Properties: only while no acquisition runs.
    app->m_bAcquiring = true;
    // While an acquisition runs, Multiplier Properties is disabled but Hardware Properties stays
    // enabled.
    EXPECT_FALSE(Router().QueryState(ID_SYSTEM_MULTIPLIER_PROPERTIES).IsEnabled());
    EXPECT_TRUE(Router().QueryState(ID_SYSTEM_HARDWARE_PROPERTIES).IsEnabled());
    app->m_bAcquiring = false;
    ModalAnswerer<CDlgMultiplier> multiplier([&](CDlgMultiplier& sheet) {
        // The value typed into IDC_1916 becomes the multiplier's default voltage.
        testsupport::Type(sheet.findChild<QLineEdit*>(QStringLiteral("IDC_1916")), QStringLiteral("1175"));
        sheet.findChild<QAbstractButton*>(QStringLiteral("IDOK"))->click();
    });
    ASSERT_TRUE(Click(QStringLiteral("System"), ID_SYSTEM_MULTIPLIER_PROPERTIES));
    EXPECT_EQ(multiplier.answered, 1);
    EXPECT_EQ(app->m_pSystemControl->m_dMultiplierDefaultVoltage, 1175.0);
}

TEST_F(AppCommandsTest, ImportPropertiesTakesTheControllersSectionsAndRefusesWhatItCannotTake)
{
    CSystemControl& control = *app->m_pSystemControl;
    // The settings are saved first, so the snapshot below matches the state the refusals must
    // leave alone.
    app->SaveAppProperties();
    const bool ownWindow = app->m_viewOptions.m_bRegionsOwnWindow;
    const QString copy = dir.filePath(QStringLiteral("site.txt"));
    // The copy sets the multiplier voltage and the opposite of the current view option. The import
    // must take only the controller section.
    ASSERT_TRUE(WriteFileBytes(copy, QByteArray("[system_control_multiplier]\r\naes_multiplier_default_voltage=1234\r\n"
                                                "[view_general]\r\nview_regions_own_window=")
                                         + (ownWindow ? "0" : "1") + "\r\n"));

    // Refusals first: each leaves the settings file, the controller and the name alone.
    const QByteArray settings = SettingsBytes();
    const double voltage = control.m_dMultiplierDefaultVoltage;
    // broken.txt repeats key a, and views.txt holds only a view section. "missing.txt" does not
    // exist, and "views" gains its .txt from the default suffix.
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("broken.txt")), "[system_control]\r\na=1\r\na=2\r\n"));
    ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("views.txt")), "[view_general]\r\nview_regions_own_window=1\r\n"));
    for (const char* name : {"missing.txt", "broken.txt", "views"}) {
        SCOPED_TRACE(name);
        prompts.Clear();
        prompts.QueueFile(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(Click(QStringLiteral("System"), ID_SYSTEM_IMPORT_PROPERTIES));
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("Nothing was imported")))
            << prompts.LastMessage().text.toStdString();
        EXPECT_EQ(SettingsBytes(), settings);
        EXPECT_EQ(control.m_dMultiplierDefaultVoltage, voltage);
        // A refused import leaves the name empty, which is also its value before the first import.
        EXPECT_TRUE(app->m_strSystemPropertiesFile.isEmpty());
    }

    // The copy typed without its extension: the controller and the settings file take
    // its set-point, and no view option changes.
    prompts.Clear();
    // Typing "site" without its extension reads site.txt through the dialog's default suffix.
    prompts.QueueFile(dir.filePath(QStringLiteral("site")));
    ASSERT_TRUE(Click(QStringLiteral("System"), ID_SYSTEM_IMPORT_PROPERTIES));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    const platform::FileDialogRequest request = prompts.FileRequests().front();
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(control.m_dMultiplierDefaultVoltage, 1234.0);
    EXPECT_EQ(app->m_strSystemPropertiesFile, QStringLiteral("site"));
    // The in-memory view option and the settings file both keep the original view value, not the
    // copy's opposite one.
    EXPECT_EQ(app->m_viewOptions.m_bRegionsOwnWindow, ownWindow);
    const QByteArray after = SettingsBytes();
    EXPECT_TRUE(after.contains("aes_multiplier_default_voltage=1234\r\n")) << after.toStdString();
    EXPECT_TRUE(after.contains(QByteArray("view_regions_own_window=") + (ownWindow ? "1" : "0") + "\r\n"))
        << after.toStdString();
}

TEST_F(AppCommandsTest, TheStartupDialogsBoxDecidesWhetherItComesAgainAndItLoadsTheInitialSettings)
{
    const QString copy = dir.filePath(QStringLiteral("initial.txt"));
    ASSERT_TRUE(WriteFileBytes(copy, "[system_control_multiplier]\r\naes_multiplier_default_voltage=1111\r\n"));
    // The first pass starts with the startup dialog shown and loads the initial settings from it.
    // The second pass starts with it hidden.
    for (bool showBefore : {true, false}) {
        SCOPED_TRACE(showBefore);
        app->m_bShowStartupDialog = showBefore;
        bool boxBefore = false;
        bool stayedOpen = false;
        {
            ModalAnswerer<CDlgStartup> answer([&](CDlgStartup& dialog) {
                // The box shows the opposite of m_bShowStartupDialog, and clicking it inverts the
                // choice.
                auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("IDC_1301"));
                boxBefore = box->isChecked();
                box->click();
                if (showBefore) {
                    auto* important = dialog.findChild<QLabel*>(QStringLiteral("IDC_1839"));
                    auto* firstTime = dialog.findChild<QLabel*>(QStringLiteral("IDC_1841"));
                    EXPECT_EQ(important->text(), QStringLiteral("IMPORTANT"));
                    EXPECT_EQ(firstTime->text(), QStringLiteral("If this is your first time using Kivra, you'll need "
                                                                "to load\nthe Initial Settings File for your system"));
                    EXPECT_EQ(important->font().weight(), QFont::Bold);
                    EXPECT_EQ(firstTime->font().weight(), QFont::Bold);
                    EXPECT_NE(dialog.findChild<QLabel*>(QStringLiteral("IDC_1840"))->font().weight(), QFont::Bold);
                    prompts.QueueFile(copy);
                    // The IDC_2306 button imports the queued file while the dialog stays open.
                    // stayedOpen records that before OK closes the dialog.
                    dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_2306"))->click();
                    stayedOpen = dialog.isVisible();
                }
                dialog.findChild<QAbstractButton*>(QStringLiteral("IDOK"))->click();
            });
            app->ShowStartupDialog();
            EXPECT_EQ(answer.answered, 1);
        }
        EXPECT_EQ(boxBefore, !showBefore);
        EXPECT_EQ(app->m_bShowStartupDialog, !showBefore);
        // The next start reads the choice from the settings file.
        app->m_bShowStartupDialog = showBefore;
        // The flag is reset and then reloaded, which shows the choice was written to the settings
        // file and not only kept in memory.
        app->LoadAppProperties();
        EXPECT_EQ(app->m_bShowStartupDialog, !showBefore);
        if (showBefore) {
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(app->m_pSystemControl->m_dMultiplierDefaultVoltage, 1111.0);
            // The name is stored without the extension, so initial.txt is kept as "initial".
            EXPECT_EQ(app->m_strSystemPropertiesFile, QStringLiteral("initial"));
        }
    }
}

} // namespace
} // namespace doctest
