// The System menu's Sputter command: the timed-sputter window, one at a time, and the
// application's view of the run.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "instrument/DlgSputter.h"
#include "platform/CommandRouting.h"
#include "support/HeldClock.h"
#include "support/PumpEvents.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

QAction* SputterItem(const CMainFrame& frame)
{
    QMenu* menu = OpenMenu(frame, QStringLiteral("System"));
    if (menu) {
        for (QAction* action : menu->actions())
            if (platform::CCommandRouter::CommandId(action) == ID_SYSTEM_SPUTTER)
                return action;
    }
    ADD_FAILURE() << "no Sputter item in the System menu";
    return nullptr;
}

} // namespace

TEST_F(AppTest, SputterOpensOneWindowWhoseCloseEndsTheRun)
{
    auto app = Started();
    QAction* item = SputterItem(*app->GetMainFrame());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Plain(item->text()), QStringLiteral("Sputter..."));
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QPointer<CDlgSputter> window = app->m_pSputterDialog;
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), app->GetMainFrame());
    EXPECT_FALSE(SputterItem(*app->GetMainFrame())->isEnabled());

    // The run stays in its first poll until the window has closed.
    testsupport::HeldClock held(clock);
    window->findChild<QLineEdit*>(QStringLiteral("IDC_1204"))->setText(QStringLiteral("5"));
    window->findChild<QPushButton*>(QStringLiteral("IDC_1241"))->click();
    ASSERT_TRUE(held.AwaitWorker());
    EXPECT_TRUE(CSputter::IsAnyRunning());

    // Closing stops the run; the application forgets the window and the command returns.
    window->findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click();
    EXPECT_FALSE(CSputter::IsAnyRunning());
    held.Release(); // the window's end waits for its worker
    EXPECT_TRUE(testsupport::PumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return app->m_pSputterDialog == nullptr;
    }));
    EXPECT_TRUE(SputterItem(*app->GetMainFrame())->isEnabled());
}
