// What the link tests share: the application fixture's clock, board and prompts, with
// the program's own application and its link with the mapping program, short time-outs,
// and a start on the simulated instrument with the gun ready.
#pragma once

#include "app/AppFixture.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "instrument/SystemControl.h"
#include "links/DdeServer.h"
#include "links/MapLink.h"
#include "platform/Conversations.h"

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

    std::unique_ptr<CQuillonApp> app;

private:
    platform::ConversationTimeouts m_savedTimeouts;
    int m_savedExecuteMs = 30000;
};
