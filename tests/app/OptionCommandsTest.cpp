// The option commands: each dialog opens with the application's options, OK takes them
// back and writes them under their keys, Cancel writes nothing.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "dialogs/DlgOptionsAcquisition.h"
#include "dialogs/DlgOptionsData.h"
#include "platform/CommandRouting.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The menu item of a command, from the menu of that title, as the user opens it.
QAction* MenuCommand(const CMainFrame& frame, const char* menuTitle, unsigned id)
{
    if (QMenu* menu = OpenMenu(frame, QLatin1String(menuTitle)))
        for (QAction* action : menu->actions())
            if (platform::CCommandRouter::CommandId(action) == id)
                return action;
    ADD_FAILURE() << "no command " << id << " in " << menuTitle;
    static QAction none;
    return &none;
}

void Click(QWidget& dialog, const char* name) { dialog.findChild<QAbstractButton*>(QLatin1String(name))->click(); }

class OptionCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = Started();
        app->m_bShowStartupDialog = false;
        app->SaveAppProperties();
    }
    void TearDown() override
    {
        app.reset();
        AppTest::TearDown();
    }
    QByteArray Settings() const { return testsupport::ReadFileBytes(GetSettingsFilePath()); }

    std::unique_ptr<TestApp> app;
};

} // namespace

TEST_F(OptionCommandsTest, AcquisitionOptionsOkWritesTheFiveKeys)
{
    app->m_bExportGunProperties = true;
    std::vector<bool> shown;
    testsupport::ModalAnswerer<CDlgOptionsAcquisition> answerer([&](CDlgOptionsAcquisition& dialog) {
        for (const char* id : {"IDC_1301", "IDC_1310", "IDC_1303", "IDC_1308", "IDC_1307"})
            shown.push_back(dialog.findChild<QCheckBox*>(QLatin1String(id))->isChecked());
        for (const char* id : {"IDC_1301", "IDC_1303", "IDC_1307"})
            Click(dialog, id);
        Click(dialog, "IDOK");
    });
    MenuCommand(*app->GetMainFrame(), "Acquisition", ID_OPTIONS_ACQUISITION)->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_TRUE(app->m_bPromptSave);
    EXPECT_TRUE(app->m_bExportOnSave);
    EXPECT_FALSE(app->m_bExportGunProperties);
    const QByteArray settings = Settings();
    for (const char* line : {"acquisition_prompt_save=1", "acquisition_load_previous_mux_profile_settings=0",
                             "accquisition_export_on_save=1", "acquisition_export_system_information=0",
                             "acquisition_export_gun_properties=0"})
        EXPECT_TRUE(settings.contains(QByteArray(line) + "\r\n")) << line;
}

TEST_F(OptionCommandsTest, DataOptionsOkWritesTheirKeysAndKeepsTheTrackingFlagInMemory)
{
    testsupport::ModalAnswerer<CDlgOptionsData> answerer([](CDlgOptionsData& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("IDC_2125"))->setText(QStringLiteral("15"));
        dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1211"))->setText(QStringLiteral("7"));
        dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1309"))->setText(QStringLiteral("100"));
        Click(dialog, "IDC_1301");
        Click(dialog, "IDC_1302");
        Click(dialog, "IDOK");
    });
    MenuCommand(*app->GetMainFrame(), "Data", ID_OPTIONS_DATA)->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(app->m_nDifferentiatePoints, 15);
    EXPECT_EQ(app->m_nSmoothPoints, 7);
    EXPECT_EQ(app->m_nMarkerSearchRange, 200);
    EXPECT_TRUE(app->m_bMarkerDialogWhileTracking);
    EXPECT_FALSE(app->m_bMarkAllElements);
    EXPECT_EQ(app->m_nDataOptionsReserved, 2);
    EXPECT_EQ(app->GetDifferentiatePoints(), 15);
    const QByteArray settings = Settings();
    for (const char* line : {"data_number_of_points_differentiate=15", "data_number_of_points_smooth=7",
                             "data_marker_search_range=200", "data_mark_all_elememnts=0"})
        EXPECT_TRUE(settings.contains(QByteArray(line) + "\r\n")) << line;
    EXPECT_FALSE(settings.contains("tracking"));
}

TEST_F(OptionCommandsTest, CancelLeavesEveryByteOfTheSettingsFile)
{
    const QByteArray before = Settings();
    ASSERT_FALSE(before.isEmpty());
    testsupport::ModalAnswerer<CDlgOptionsAcquisition> acquisition([](CDlgOptionsAcquisition& dialog) {
        Click(dialog, "IDC_1301");
        Click(dialog, "IDCANCEL");
    });
    testsupport::ModalAnswerer<CDlgOptionsData> data([](CDlgOptionsData& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("IDC_2125"))->setText(QStringLiteral("9"));
        Click(dialog, "IDCANCEL");
    });
    MenuCommand(*app->GetMainFrame(), "Acquisition", ID_OPTIONS_ACQUISITION)->trigger();
    MenuCommand(*app->GetMainFrame(), "Data", ID_OPTIONS_DATA)->trigger();
    EXPECT_EQ(acquisition.answered + data.answered, 2);
    EXPECT_FALSE(app->m_bPromptSave);
    EXPECT_EQ(app->m_nDifferentiatePoints, 5);
    EXPECT_EQ(Settings(), before);
}
