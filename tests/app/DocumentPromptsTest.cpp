// Closing documents: a running acquisition refuses, one modified document gets the
// standard save question, and while the main window closes with several modified
// documents one dialog serves them all (Yes, No, Cancel, Yes to All, No to All).
#include "DocumentFixture.h"

#include "app/DocumentFile.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QTemporaryDir>

using namespace doctest;

namespace {

// Maps a dialog answer to the object name of the CDlgPromptSave button that PromptSaveAnswerer
// clicks; any id not listed, ID_CANCEL among them, gets the cancel button.
QString Button(int id)
{
    switch (id) {
    case CDlgPromptSave::ID_YES:
        return QStringLiteral("IDOK");
    case CDlgPromptSave::ID_NO:
        return QStringLiteral("IDC_1691");
    case CDlgPromptSave::ID_YES_TO_ALL:
        return QStringLiteral("IDC_8");
    case CDlgPromptSave::ID_NO_TO_ALL:
        return QStringLiteral("IDC_9");
    default:
        return QStringLiteral("IDCANCEL");
    }
}

} // namespace

TEST_F(DocumentTest, ADocumentWhoseAcquisitionRunsRefusesToClose)
{
    Start();
    CQuillonDoc& document = *Document(0);
    // Setting the flag by hand makes the current acquisition count as running without starting a
    // run.
    document.GetCurrentAcquisition()->m_bAcquiring = true;
    // The refusal leaves the window open, shows exactly one information message, and leaves
    // m_bClosingAll false so a later close starts fresh.
    EXPECT_FALSE(app->GetMainFrame()->close());
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Please stop the acquisition before closing."));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 1u);
    EXPECT_FALSE(app->m_bClosingAll);
    // Cleared so the document no longer counts as running when the fixture tears the application
    // down.
    document.GetCurrentAcquisition()->m_bAcquiring = false;
}

TEST_F(DocumentTest, OneModifiedDocumentGetsTheStandardQuestion)
{
    QTemporaryDir dir;
    // Each case gives the answer to the Yes/No/Cancel message, whether the Save As dialog is given
    // a file, and the expected result: "yes, then Save As cancelled" answers IDYES but gets an
    // empty path, so SaveModified returns false, nothing is written and the document stays
    // modified.
    const struct {
        const char* name;
        int answer;
        bool chooseFile;
        bool closes, saved;
    } cases[] = {
        {"no", platform::IDNO, false, true, false},
        {"cancel", platform::IDCANCEL, false, false, false},
        {"yes, then Save As cancelled", platform::IDYES, false, false, false},
        {"yes", platform::IDYES, true, true, true},
    };
    // One document serves every case, so each case marks it modified again first.
    Start();
    CQuillonDoc& document = *Document(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        document.SetModifiedFlag(true);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".qln"));
        prompts.QueueAnswer(c.answer);
        // An empty path answers the file dialog as cancelled; a file is queued even for cases that
        // never ask for one.
        prompts.QueueFile(c.chooseFile ? path : QString());
        EXPECT_EQ(document.SaveModified(), c.closes);
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Save changes to Acquisition1?"));
        EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNOCANCEL | platform::MB_ICONEXCLAMATION);
        EXPECT_EQ(QFile::exists(path), c.saved);
        EXPECT_EQ(document.IsModified(), !c.saved);
        // Only Yes reaches Save As; the name proposed is the document's title with the qln
        // extension.
        if (c.answer == platform::IDYES) {
            ASSERT_EQ(prompts.FileRequests().size(), 1u);
            const platform::FileDialogRequest request = prompts.FileRequests().front();
            EXPECT_FALSE(request.open);
            EXPECT_EQ(request.fileName, QStringLiteral("Acquisition1.qln"));
            EXPECT_EQ(request.defaultSuffix, QStringLiteral("qln"));
            EXPECT_EQ(request.filter, QStringLiteral("Quillon Files (*.qln)|*.qln||"));
        }
    }
    // Saved, the document is named after its file; unmodified, it closes unasked.
    EXPECT_EQ(document.GetTitle(), QStringLiteral("yes.qln"));
    // After the last case the document is saved and unmodified, so no question is asked.
    prompts.Clear();
    EXPECT_TRUE(document.SaveModified());
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// The main window closes with three modified documents; the answers given to the dialog
// in turn decide which are saved and whether the window closes.
TEST_F(DocumentTest, ClosingTheMainWindowAsksOnceForSeveralModifiedDocuments)
{
    // The answers are given in turn, one per dialog shown: with "no, yes, no" the dialog opens
    // once per document and only the second is saved.
    const struct {
        const char* name;
        std::vector<int> answers;
        std::vector<bool> saved;
        bool closes;
    } cases[] = {
        {"no to all", {CDlgPromptSave::ID_NO_TO_ALL}, {false, false, false}, true},
        {"cancel", {CDlgPromptSave::ID_CANCEL}, {false, false, false}, false},
        {"yes to all", {CDlgPromptSave::ID_YES_TO_ALL}, {true, true, true}, true},
        {"no, yes, no", {CDlgPromptSave::ID_NO, CDlgPromptSave::ID_YES, CDlgPromptSave::ID_NO}, {false, true, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Each case starts its own application with three documents and resets it at its end.
        Start();
        NewDocument();
        NewDocument();
        std::vector<QString> paths;
        for (int i = 0; i < 3; ++i) {
            Document(size_t(i))->SetModifiedFlag(true);
            paths.push_back(dir.filePath(QStringLiteral("doc%1.qln").arg(i + 1)));
        }
        // Only the documents expected to be saved take a path, in document order, since each Save
        // As takes the next queued file.
        for (size_t i = 0; i < 3; ++i) {
            if (c.saved[i])
                prompts.QueueFile(paths[i]);
        }
        std::deque<QString> buttons;
        for (int answer : c.answers)
            buttons.push_back(Button(answer));
        // Made before close, because close shows the dialog modally; the answerer's timer clicks
        // it from inside that modal loop.
        PromptSaveAnswerer answerer(buttons);

        EXPECT_EQ(app->GetMainFrame()->close(), c.closes);
        ASSERT_EQ(answerer.texts.size(), c.answers.size());
        // The several-documents dialog words its text without the question mark of the standard
        // message, and no standard message is shown at all.
        EXPECT_EQ(answerer.texts.front(), QStringLiteral("Save changes to Acquisition1"));
        EXPECT_EQ(prompts.MessageCount(), 0u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(QFile::exists(paths[i]), c.saved[i]) << i;
        // A close removes all three documents; Cancel keeps all three and the window.
        EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), c.closes ? 0u : 3u);
        if (!c.closes) {
            EXPECT_FALSE(app->m_bClosingAll);
            EXPECT_TRUE(app->GetMainFrame()->isVisible());
        }
        app.reset();
    }
}

// A save that fails under Yes to All stops the close and clears the dialog's state, so
// the next close asks again.
TEST_F(DocumentTest, AFailedSaveUnderYesToAllStopsTheCloseAndTheNextCloseAsksAgain)
{
    QTemporaryDir dir;
    Start();
    NewDocument();
    for (size_t i = 0; i < 2; ++i)
        Document(i)->SetModifiedFlag(true);
    prompts.QueueFile(dir.filePath(QStringLiteral("first.qln")));
    prompts.QueueFile(QString()); // Save As of the second document cancelled
    {
        PromptSaveAnswerer answerer({Button(CDlgPromptSave::ID_YES_TO_ALL)});
        EXPECT_FALSE(app->GetMainFrame()->close());
        // Yes to All answers for both documents, so the dialog opens only once even though the
        // second save fails.
        EXPECT_EQ(answerer.texts.size(), 1u);
    }
    EXPECT_FALSE(app->m_bClosingAll);
    EXPECT_FALSE(app->m_bYesToAll);
    EXPECT_FALSE(app->m_bNoToAll);
    EXPECT_FALSE(Document(0)->IsModified());
    EXPECT_TRUE(Document(1)->IsModified());

    // One modified document is left: the standard question, answered No.
    prompts.QueueAnswer(platform::IDNO);
    EXPECT_TRUE(app->GetMainFrame()->close());
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(app->GetDocTemplate()->GetDocumentCount(), 0u);
}
