// What the link tests share: the application fixture's clock, board and prompts, with
// the program's own application and its link with the mapping program, short time-outs,
// and a start on the simulated instrument with the gun ready.
#pragma once

#include "acquisition/AESSurvey.h"
#include "app/AppFixture.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "instrument/SystemControl.h"
#include "links/DdeServer.h"
#include "links/MapLink.h"
#include "platform/Conversations.h"
#include "platform/WindowData.h"
#include "support/ConversationPeer.h"
#include "support/FakeMappingProgram.h"
#include "support/PumpEvents.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

class LinkTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        InstallMapLink();
        // Time enough for a peer that is only slow, on a machine busy with other programs,
        // to answer; no test here waits for a timeout to pass.
        m_savedTimeouts = platform::GetConversationTimeouts();
        platform::SetConversationTimeouts({30000, 30000});
        m_savedExecuteMs = CDdeServer::ExecuteTimeoutMs();
        CDdeServer::SetExecuteTimeoutMs(30000);
    }
    void TearDown() override
    {
        app.reset();
        SetMapLinkFactory({});
        CDdeServer::SetExecuteTimeoutMs(m_savedExecuteMs);
        platform::SetConversationTimeouts(m_savedTimeouts);
        AppTest::TearDown();
    }
    // The application started with its main window and its first document.
    void Start()
    {
        app = std::make_unique<CQuillonApp>();
        ASSERT_TRUE(app->InitApplication());
        app->m_bShowStartupDialog = false;
        ASSERT_TRUE(app->InitInstance({}));
        ASSERT_NE(app->m_pMapLink, nullptr);
        prompts.Clear();
    }
    // The same on the simulated instrument, the gun at 3 kV with its beam on.
    void StartOnSimulator(uint32_t seed)
    {
        UseSimulator(seed);
        Start();
        ReadyGun(*app->m_pSystemControl);
    }
    CMapLink& Link() { return static_cast<CMapLink&>(*app->m_pMapLink); }
    // Acquisition > Start, as the user chooses it; false when it is greyed.
    bool ChooseStart()
    {
        QMenu* menu = OpenMenu(*app->GetMainFrame(), QStringLiteral("Acquisition"));
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (Plain(action->text()) == QStringLiteral("Start") && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<CQuillonApp> app;

private:
    platform::ConversationTimeouts m_savedTimeouts;
    int m_savedExecuteMs = 30000;
};

// A link test on the simulated instrument with the fake mapping program and a new survey
// document of two short sweeps; a run still going at the end is stopped.
class MapRunTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        StartOnSimulator(2024);
        ASSERT_TRUE(map.IsRegistered());
        app->m_nAcquisitionType = ACQUISITION_TYPE_SURVEY;
        document = static_cast<CQuillonDoc*>(app->OnFileNew());
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(Survey()->SetParameters(270.0f, 280.0f, 1.0f, 20.0f, 2), 1);
        prompts.Clear();
    }
    void TearDown() override
    {
        map.Release();
        if (app && app->m_bAcquiring) {
            for (const auto& acquisition : document->m_acquisitions)
                acquisition->m_nStopRequest = STOP_NOW;
            testsupport::PumpUntil([&] { return !app->m_bAcquiring; });
        }
        LinkTest::TearDown();
    }
    CAESSurvey* Survey() const { return dynamic_cast<CAESSurvey*>(document->GetCurrentAcquisition()); }

    testsupport::FakeMappingProgram map;
    CQuillonDoc* document = nullptr;
};

// A second client of the program's service, beside the mapping program.
class OtherClient {
public:
    // An advise start on "Acquire"; true when the program set up the loop.
    bool AskForPoints(const QString& item) { return AdviseStart(QStringLiteral("Acquire"), item); }
    // An advise start on topic with item; true when the program set up a loop (a loop it
    // refused is not left open).
    bool AdviseStart(const QString& topic, const QString& item)
    {
        bool accepted = false;
        m_peer.Run([&](platform::CDdeInstance& instance) {
            const platform::HCONV conversation = instance.Connect(testsupport::FakeMappingProgram::ProgramService(), topic);
            if (conversation == 0)
                return;
            accepted = instance.ClientTransaction(conversation, platform::XTYP_ADVSTART, item, platform::CF_TEXT, {}, 30000).ok;
            if (!accepted)
                instance.Disconnect(conversation);
        });
        return accepted;
    }
    // An execute on "Open" with text; the program's answer flags (0 without an answer).
    uint32_t Open(const QString& text)
    {
        uint32_t answer = 0;
        m_peer.Run([&](platform::CDdeInstance& instance) {
            const platform::HCONV conversation = instance.Connect(testsupport::FakeMappingProgram::ProgramService(), QStringLiteral("Open"));
            if (conversation == 0)
                return;
            if (instance.ClientTransaction(conversation, platform::XTYP_EXECUTE, {}, 0, platform::Utf16WithTerminator(text), 30000).ok)
                answer = platform::DDE_FACK;
            else if (instance.GetLastError() == platform::DdeError::Busy)
                answer = platform::DDE_FBUSY;
            instance.Disconnect(conversation);
        });
        return answer;
    }

private:
    testsupport::ConversationPeer m_peer;
};
