// A fixture for tests of the application: a manual clock, a scripted board, scripted
// prompts and no settings file or window state before and after each test; and an
// application whose hooks (start-up dialog, sputter and automation runs, documents) a
// test can steer.
#pragma once

#include "app/DlgFileNew.h"
#include "app/MainFrame.h"
#include "app/QuillonApp.h"
#include "instrument/SystemControl.h"
#include "platform/Clock.h"
#include "platform/Document.h"
#include "platform/UiBridge.h"
#include "platform/board/ScriptedBoard.h"
#include "platform/board/SimulatedBoard.h"
#include "settings/SettingsTree.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <memory>
#include <new>
#include <vector>

// A menu text without its mnemonic marks ("&File" is "File").
inline QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// The main window's menu of that title (marks aside), opened as the user opens it so
// that its items are up to date; null when there is none.
inline QMenu* OpenMenu(const CMainFrame& frame, const QString& title)
{
    for (QAction* top : frame.menuBar()->actions()) {
        QMenu* menu = QMenu::menuInAction(top);
        if (menu && Plain(menu->title()) == title) {
            emit menu->aboutToShow();
            return menu;
        }
    }
    return nullptr;
}

// Answers every New File dialog that New opens while it lives: the radio of type is
// chosen (or, with a negative type, the one shown is kept) and OK pressed; with accept
// false the dialog is cancelled. shownTypes records the type each dialog opened on.
class FileNewAnswer {
public:
    explicit FileNewAnswer(int type = -1, bool accept = true)
        : m_answerer([this, type, accept](CDlgFileNew& dialog) {
              shownTypes.push_back(ShownType(dialog));
              if (!accept) {
                  dialog.reject();
                  return;
              }
              if (type >= 0) {
                  auto* radio = dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(CDlgFileNew::RadioForType(type)));
                  if (radio && radio->isEnabled())
                      radio->click();
              }
              dialog.findChild<QAbstractButton*>(QStringLiteral("IDOK"))->click();
          })
    {
    }
    // The type whose radio the dialog shows checked (-1 for none).
    static int ShownType(const CDlgFileNew& dialog)
    {
        for (int id : {CDlgFileNew::IDC_SURVEY, CDlgFileNew::IDC_MULTIPLEX, CDlgFileNew::IDC_DEPTH_PROFILE,
                       CDlgFileNew::IDC_ALIGNMENT}) {
            auto* radio = dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(id));
            if (radio && radio->isChecked())
                return CDlgFileNew::TypeForRadio(id);
        }
        return -1;
    }
    int Answered() const { return m_answerer.answered; }
    std::vector<int> shownTypes;

private:
    testsupport::ModalAnswerer<CDlgFileNew> m_answerer;
};

// A document that may refuse to close.
class RefusingDocument : public platform::CDocument {
public:
    bool SaveModified() override { return !refuse; }
    // With outOfMemory, reading a file runs out of memory half-way.
    bool OnOpenDocument(const QString& path) override
    {
        if (outOfMemory)
            throw std::bad_alloc();
        return platform::CDocument::OnOpenDocument(path);
    }
    bool refuse = false;
    bool outOfMemory = false;
};

class TestApp : public CQuillonApp {
public:
    bool sputterRunning = false;
    bool automationRunning = false;
    bool refuseClosingDocuments = false;
    bool outOfMemoryOnOpen = false; // the documents made run out of memory as they read
    bool startupDialogAnswer = true;  // the dialog's show-at-start value when it closes
    int startupDialogCalls = 0;
    size_t messagesBeforeStartupDialog = 0;
    bool windowShownAtStartupDialog = false;
    testsupport::ScriptedPrompts* prompts = nullptr;

protected:
    std::unique_ptr<platform::CDocument> CreateDocumentObject() override
    {
        auto document = std::make_unique<RefusingDocument>();
        document->refuse = refuseClosingDocuments;
        document->outOfMemory = outOfMemoryOnOpen;
        return document;
    }
    void RunStartupDialog(bool& showAtStart) override
    {
        ++startupDialogCalls;
        messagesBeforeStartupDialog = prompts ? prompts->MessageCount() : 0;
        windowShownAtStartupDialog = GetMainFrame() && GetMainFrame()->isVisible();
        showAtStart = startupDialogAnswer;
    }
    bool IsSputterRunning() const override { return sputterRunning; }
    bool IsAutomationRunning() const override { return automationRunning; }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ResetShutdownForTests();
        ClearFiles();
        platform::SetClock(&clock);
        platform::board::SetBackend(board);
    }
    void TearDown() override
    {
        platform::board::SetBackend(nullptr);
        platform::SetClock(nullptr);
        ClearFiles();
    }
    static void ClearFiles()
    {
        QFile::remove(GetSettingsFilePath());
        QSettings windowState(QStringLiteral("Zelkor"), QStringLiteral("Kivra"));
        windowState.clear();
        windowState.sync();
    }
    // An application through InitApplication and InitInstance with these arguments.
    std::unique_ptr<TestApp> Started(const QStringList& arguments = {}, bool* initResult = nullptr)
    {
        auto app = std::make_unique<TestApp>();
        app->prompts = &prompts;
        EXPECT_TRUE(app->InitApplication());
        const bool result = app->InitInstance(arguments);
        if (initResult)
            *initResult = result;
        return app;
    }

    // The simulated instrument with this seed, for the next start; the board is returned.
    static std::shared_ptr<platform::board::SimulatedBoard> UseSimulator(uint32_t seed)
    {
        platform::board::SimulatorConfig config;
        config.seed = seed;
        auto simulator = std::make_shared<platform::board::SimulatedBoard>(config);
        platform::board::SetBackend(simulator);
        return simulator;
    }
    // The gun at 3 kV with its beam on and about 10 uA of emission.
    static void ReadyGun(CSystemControl& control)
    {
        control.m_dBeamVoltageSetpoint = 3000;
        control.FilamentOn();
        control.SetFilamentCurrent(0.78, true);
        control.BeamOn(true);
        control.WaitMilliseconds(30000);
    }

    testsupport::ScopedPrompts prompts;
    platform::ManualClock clock;
    std::shared_ptr<platform::board::ScriptedBoard> board = std::make_shared<platform::board::ScriptedBoard>();
};
