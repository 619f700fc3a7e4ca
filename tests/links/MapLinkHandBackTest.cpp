// Requests to the program's service while the finished run's file is handed back to the
// mapping program (Save As, or the question whether to save, is open with the window's
// events running): they are refused as while the run went on, so that no request taken
// then is answered with this run's file; once the hand-back is over they are taken again.
#include "LinkFixture.h"

#include "platform/StringTable.h"
#include "support/FakeMappingProgram.h"
#include "support/PumpEvents.h"
#include "support/ScriptedPrompts.h"

#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace platform;
using testsupport::FakeMappingProgram;

namespace {

// Scripted prompts that let the test act as another program does while a dialog is open,
// before the scripted answer closes it.
class AskingPrompts : public testsupport::ScriptedPrompts {
public:
    explicit AskingPrompts(IPrompts& restore) : m_restore(restore) { SetPrompts(this); }
    ~AskingPrompts() override { SetPrompts(&m_restore); }

    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override
    {
        WhileOpen();
        return ScriptedPrompts::MessageBox(owner, text, caption, type);
    }
    bool FileDialog(FileDialogRequest& request) override
    {
        WhileOpen();
        return ScriptedPrompts::FileDialog(request);
    }

    std::function<void()> whileOpen;

private:
    void WhileOpen()
    {
        if (whileOpen)
            whileOpen();
    }
    IPrompts& m_restore;
};

// What the program answered and held while one of the hand-back's dialogs was open.
struct DuringDialog {
    bool acquireAccepted = true;
    uint32_t openAnswer = 0;
    bool notifyEnabled = true;
    int requestedPoints = 0;
    bool linkActive = true;
    int currentPoint = -1;
};

class HandBackTest : public MapRunTest {
protected:
    void SetUp() override
    {
        MapRunTest::SetUp();
        // The document saved where an Open can name it.
        documentPath = folder.filePath(QStringLiteral("before.qln"));
        ASSERT_TRUE(document->DoSave(documentPath));
        ASSERT_FALSE(app->m_bNotifyEnabled);
        // The mapping program asks for two points; at every dialog of the hand-back a
        // second client asks for three points, for notices and for the first point of
        // the document.
        ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("2 P1\nP2\n")));
        asking.whileOpen = [this] {
            DuringDialog& seen = whileOpen.emplace_back();
            seen.acquireAccepted = other.AskForPoints(QStringLiteral("3"));
            EXPECT_FALSE(other.AdviseStart(QStringLiteral("Notify"), QStringLiteral("Enable")));
            seen.notifyEnabled = app->m_bNotifyEnabled;
            seen.openAnswer = other.Open(documentPath + QStringLiteral("++0"));
            seen.requestedPoints = app->m_nRequestedPoints.load();
            seen.linkActive = app->IsMapLinkActive();
            seen.currentPoint = document->m_nCurrent;
        };
    }
    // Every request made while a dialog was open was refused and changed nothing.
    void ExpectRefusedWhileOpen(size_t dialogs)
    {
        ASSERT_EQ(whileOpen.size(), dialogs);
        for (const DuringDialog& seen : whileOpen) {
            EXPECT_FALSE(seen.acquireAccepted);
            EXPECT_FALSE(seen.notifyEnabled);
            EXPECT_EQ(seen.openAnswer, DDE_FBUSY);
            EXPECT_EQ(seen.requestedPoints, 1);
            EXPECT_FALSE(seen.linkActive);
            EXPECT_EQ(seen.currentPoint, 1); // the run's last point stays current
        }
    }
    // After the hand-back the second client's requests are taken.
    void ExpectRequestsTaken(const QString& path)
    {
        asking.whileOpen = nullptr;
        EXPECT_TRUE(other.AskForPoints(QStringLiteral("3")));
        EXPECT_EQ(app->m_nRequestedPoints.load(), 3);
        EXPECT_TRUE(app->IsMapLinkActive());
        EXPECT_FALSE(other.AdviseStart(QStringLiteral("Notify"), QStringLiteral("Enable")));
        EXPECT_TRUE(app->m_bNotifyEnabled);
        EXPECT_EQ(other.Open(path + QStringLiteral("++0")), DDE_FACK);
        EXPECT_EQ(document->m_nCurrent, 0);
    }

    AskingPrompts asking{prompts};
    OtherClient other;
    QTemporaryDir folder;
    QString documentPath;
    std::vector<DuringDialog> whileOpen;
};

} // namespace

TEST_F(HandBackTest, RequestsWhileTheRunIsSavedAreRefused)
{
    const QString runPath = folder.filePath(QStringLiteral("run.qln"));
    asking.QueueFile(runPath);
    ASSERT_TRUE(ChooseStart());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !map.FileNames().empty(); }));
    ASSERT_EQ(asking.FileRequests().size(), 1u);
    EXPECT_EQ(asking.MessageCount(), 0u);
    ExpectRefusedWhileOpen(1);
    // The mapping program's own request is answered with the run's file.
    ASSERT_EQ(map.FileNames().size(), 1u);
    EXPECT_EQ(FakeMappingProgram::TextOf(map.FileNames()[0]), runPath);
    EXPECT_EQ(document->GetPathName(), runPath);
    EXPECT_FALSE(document->IsModified());
    ExpectRequestsTaken(runPath);

    // A new request is answered with its own run's file.
    app->m_bNotifyEnabled = false;
    Link().OnAcquisitionCancelled(document); // the second client's request is dropped
    ASSERT_TRUE(testsupport::PumpUntil([&] { return map.FileNames().size() == 2; }));
    ASSERT_TRUE(map.AdviseStart(QStringLiteral("Acquire"), QStringLiteral("1")));
    app->m_nAcquisitionType = ACQUISITION_TYPE_SURVEY;
    document = static_cast<CQuillonDoc*>(app->OnFileNew());
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(Survey()->SetParameters(270.0f, 280.0f, 1.0f, 20.0f, 2), 1);
    const QString secondPath = folder.filePath(QStringLiteral("second.qln"));
    asking.QueueFile(secondPath);
    const size_t before = map.FileNames().size();
    ASSERT_TRUE(ChooseStart());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return map.FileNames().size() > before; }));
    for (size_t i = before; i < map.FileNames().size(); ++i)
        EXPECT_EQ(FakeMappingProgram::TextOf(map.FileNames()[i]), secondPath);
}

TEST_F(HandBackTest, RequestsWhileTheSaveIsDeclinedAreRefused)
{
    asking.QueueFile(QString()); // Save As cancelled
    asking.QueueAnswer(IDNO);    // and the question whether to save answered No
    ASSERT_TRUE(ChooseStart());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return asking.MessageCount() == 1 && !app->m_bAcquiring; }));
    EXPECT_EQ(asking.LastMessage().text, LoadStringResource(125));
    ExpectRefusedWhileOpen(2); // Save As and the question
    EXPECT_TRUE(map.FileNames().empty());
    EXPECT_TRUE(document->IsModified());
    ExpectRequestsTaken(documentPath);
}
