// The System menu's Diagnostics command: the password prompt, the window it opens over
// the main window, and a settings file that never holds the password.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "instrument/DlgDiagnosticsDorv.h"
#include "instrument/DlgPassword.h"
#include "platform/CommandRouting.h"
#include "support/FileBytes.h"
#include "support/KeyInput.h"
#include "support/ModalAnswerer.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString BUILT_IN_PASSWORD = QStringLiteral("qrx_vent_7");

QAction* DiagnosticsItem(const CMainFrame& frame)
{
    QMenu* menu = OpenMenu(frame, QStringLiteral("System"));
    if (menu) {
        for (QAction* action : menu->actions())
            if (platform::CCommandRouter::CommandId(action) == ID_SYSTEM_DIAGNOSTICS)
                return action;
    }
    ADD_FAILURE() << "no Diagnostics item in the System menu";
    return nullptr;
}

// Types the password and accepts the prompt.
void Enter(CDlgPassword& prompt)
{
    testsupport::Type(prompt.findChild<QLineEdit*>(QStringLiteral("IDC_1760")), BUILT_IN_PASSWORD);
    prompt.findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
}

} // namespace

TEST_F(AppTest, DiagnosticsOpensTheWindowOverTheMainWindowAfterThePassword)
{
    auto app = Started();
    QAction* item = DiagnosticsItem(*app->GetMainFrame());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Plain(item->text()), QStringLiteral("Diagnostics..."));
    EXPECT_TRUE(item->isEnabled());

    testsupport::ModalAnswerer<CDlgPassword> answerer(Enter);
    item->trigger();
    EXPECT_EQ(answerer.answered, 1);
    CDlgDiagnosticsDorv* window = app->m_pSystemControl->m_pDiagnosticsWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), app->GetMainFrame());

    // Still enabled while the window is open, and then it does nothing.
    EXPECT_TRUE(DiagnosticsItem(*app->GetMainFrame())->isEnabled());
    item->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(app->m_pSystemControl->m_pDiagnosticsWindow, window);

    // The program ends with the window open: it goes with the main window.
    app.reset();
    const QByteArray settings = testsupport::ReadFileBytes(GetSettingsFilePath());
    EXPECT_FALSE(settings.isEmpty());
    EXPECT_FALSE(settings.contains(BUILT_IN_PASSWORD.toLatin1()));
    EXPECT_FALSE(settings.contains("diagnostics_password"));
}
