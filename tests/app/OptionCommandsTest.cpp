// The option commands: each dialog opens with the application's options, OK takes them
// back and writes them under their keys, Cancel writes nothing.
#include "DocumentFixture.h"

#include "acquisition/AESSurvey.h"
#include "app/QuillonDoc.h"
#include "app/QuillonView.h"
#include "dialogs/DlgOptionsView.h"
#include "dialogs/PageOptionsViewLine.h"
#include "support/PumpEvents.h"

#include "app/CommandIds.h"
#include "dialogs/DlgOptionsAcquisition.h"
#include "dialogs/DlgOptionsData.h"
#include "platform/CommandRouting.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The menu item of a command, from the menu of that title, as the user opens it.
QAction* MenuCommand(const CMainFrame& frame, const char* menuTitle, unsigned id)
{
    // Actions are matched by the command id the router records for them, not by text. The first
    // match is returned, and a miss is handled as in the Data menu helper.
    if (QMenu* menu = OpenMenu(frame, QLatin1String(menuTitle)))
        for (QAction* action : menu->actions())
            if (platform::CCommandRouter::CommandId(action) == id)
                return action;
    ADD_FAILURE() << "no command " << id << " in " << menuTitle;
    static QAction none;
    return &none;
}

// Buttons are looked up by object name, for example IDOK or IDC_1301.
void Click(QWidget& dialog, const char* name) { dialog.findChild<QAbstractButton*>(QLatin1String(name))->click(); }

class OptionCommandsTest : public AppTest {
protected:
    // The startup dialog is turned off and the settings are saved before each test. This means the
    // settings file exists and is not empty when a test reads its "before" bytes.
    void SetUp() override
    {
        AppTest::SetUp();
        app = Started();
        app->m_bShowStartupDialog = false;
        app->SaveAppProperties();
    }
    // The application is destroyed before the base teardown runs.
    void TearDown() override
    {
        app.reset();
        AppTest::TearDown();
    }
    // The settings are read as raw bytes, so comparisons also catch changes in line endings or key
    // order.
    QByteArray Settings() const { return testsupport::ReadFileBytes(GetSettingsFilePath()); }

    std::unique_ptr<TestApp> app;
};

} // namespace

TEST_F(OptionCommandsTest, AcquisitionOptionsOkWritesTheFiveKeys)
{
    // The gun-properties option is set to true first. The fifth box therefore shows checked, and
    // clicking it turns the option off.
    app->m_bExportGunProperties = true;
    std::vector<bool> shown;
    testsupport::ModalAnswerer<CDlgOptionsAcquisition> answerer([&](CDlgOptionsAcquisition& dialog) {
        // The five boxes are read before any click. Clicking 1301, 1303 and 1307 then toggles
        // prompt save on, export on save on, and gun properties off.
        for (const char* id : {"IDC_1301", "IDC_1310", "IDC_1303", "IDC_1308", "IDC_1307"})
            shown.push_back(dialog.findChild<QCheckBox*>(QLatin1String(id))->isChecked());
        for (const char* id : {"IDC_1301", "IDC_1303", "IDC_1307"})
            Click(dialog, id);
        Click(dialog, "IDOK");
    });
    MenuCommand(*app->GetMainFrame(), "Acquisition", ID_OPTIONS_ACQUISITION)->trigger();
    EXPECT_EQ(answerer.answered, 1);
    // Only the box for the option set true above shows as checked.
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
    // The marker search range is read back as 200 after 100 was typed.
    EXPECT_EQ(app->m_nMarkerSearchRange, 200);
    EXPECT_TRUE(app->m_bMarkerDialogWhileTracking);
    EXPECT_FALSE(app->m_bMarkAllElements);
    EXPECT_EQ(app->m_nDataOptionsReserved, 2);
    EXPECT_EQ(app->GetDifferentiatePoints(), 15);
    const QByteArray settings = Settings();
    for (const char* line : {"data_number_of_points_differentiate=15", "data_number_of_points_smooth=7",
                             "data_marker_search_range=200", "data_mark_all_elememnts=0"})
        EXPECT_TRUE(settings.contains(QByteArray(line) + "\r\n")) << line;
    // The tracking flag is kept in memory only, so no key containing "tracking" may appear in the
    // file.
    EXPECT_FALSE(settings.contains("tracking"));
}

TEST_F(OptionCommandsTest, CancelLeavesEveryByteOfTheSettingsFile)
{
    const QByteArray before = Settings();
    // SetUp saved the settings, so an empty file here would mean the byte comparison below proves
    // nothing.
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
    // Each answerer must have seen its own dialog once.
    EXPECT_EQ(acquisition.answered + data.answered, 2);
    // After Cancel, the in-memory values keep their defaults, and the file keeps every byte.
    EXPECT_FALSE(app->m_bPromptSave);
    EXPECT_EQ(app->m_nDifferentiatePoints, 5);
    EXPECT_EQ(Settings(), before);
}

namespace {

class ViewOptionsCommandTest : public doctest::DocumentTest {
protected:
    // View Options as the user has them from the View menu; answer gets the sheet.
    void RunViewOptions(const std::function<void(CDlgOptionsView&)>& answer)
    {
        // The answerer is installed before the trigger, so it catches the modal sheet the command
        // opens.
        testsupport::ModalAnswerer<CDlgOptionsView> answerer(answer);
        MenuCommand(*app->GetMainFrame(), "View", ID_OPTIONS_VIEW)->trigger();
        EXPECT_EQ(answerer.answered, 1);
    }
    QByteArray Settings() const { return testsupport::ReadFileBytes(GetSettingsFilePath()); }
};

// The number of pixels of exactly that colour.
int PixelsOf(const QImage& image, QRgb colour)
{
    // Only exact colour matches are counted; the mask 0xFFFFFF drops alpha, so 0xFF00C800 and
    // 0x0000C800 both count as green.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

TEST_F(ViewOptionsCommandTest, OkWritesTheViewOptionsUnderTheirKeysAndCancelWritesNothing)
{
    Start();
    // The settings are saved first, so the "before" bytes reflect the current options.
    app->SaveAppProperties();
    const QByteArray before = Settings();
    RunViewOptions([](CDlgOptionsView& sheet) {
        sheet.findChild<QTabWidget*>(QStringLiteral("IDC_TABS"))->setCurrentIndex(2);
        sheet.findChild<QAbstractButton*>(QStringLiteral("IDC_1277"))->click();
        sheet.findChild<QAbstractButton*>(QStringLiteral("IDC_1280"))->click();
        Click(sheet, "IDCANCEL");
    });
    EXPECT_EQ(Settings(), before);
    EXPECT_TRUE(app->m_viewOptions.m_bProfileDepthAngstroms);

    // Even after the cancelled run, the sheet reopens on tab 2 with the depth still in angstroms.
    RunViewOptions([](CDlgOptionsView& sheet) {
        EXPECT_EQ(sheet.findChild<QTabWidget*>(QStringLiteral("IDC_TABS"))->currentIndex(), 2);
        EXPECT_TRUE(sheet.findChild<QAbstractButton*>(QStringLiteral("IDC_1276"))->isChecked());
        sheet.findChild<QAbstractButton*>(QStringLiteral("IDC_1277"))->click(); // nm
        sheet.findChild<QAbstractButton*>(QStringLiteral("IDC_1280"))->click(); // alphabetical
        sheet.findChild<QAbstractButton*>(QStringLiteral("IDC_1307"))->click(); // tick marks
        sheet.findChild<QTabWidget*>(QStringLiteral("IDC_TABS"))->setCurrentIndex(3);
        sheet.findChild<QLineEdit*>(QStringLiteral("IDC_1241"))->setText(QStringLiteral("5"));
        Click(sheet, "IDOK");
    });
    EXPECT_FALSE(app->m_viewOptions.m_bProfileDepthAngstroms);
    EXPECT_EQ(app->m_viewOptions.m_nMultiplexRegionOrder, REGION_ORDER_ALPHABETICAL);
    EXPECT_TRUE(app->m_viewOptions.m_bShowTickMarks);
    EXPECT_EQ(app->m_viewOptions.m_nMultiplexLineStyleRepeat, 5);
    const QByteArray settings = Settings();
    // Lines for options this run did not touch must still be written on OK.
    for (const char* line : {"view_profile_depth_angstroms=0", "view_multiplex_region_order=Alphabetical",
                             "view_show_tick_marks=1", "view_profile_region_line_style_repeat=5",
                             "view_multiplex_gird_line_type=Dot", "view_graph_axis_label_font_lv_weight=400"})
        EXPECT_TRUE(settings.contains(QByteArray(line) + "\r\n")) << line;
    // The static last page and last line item are reset, so later sheets open as on a fresh start.
    CDlgOptionsView::s_nLastActivePage = 0;
    CPageOptionsViewLine::s_strLastLineItem = QStringLiteral("Surveys: Data lines");
}

TEST_F(ViewOptionsCommandTest, AnOpenSurveyViewRedrawsItsDataLineInTheNewColour)
{
    StartOnSimulator(4711, ACQUISITION_TYPE_SURVEY);
    CQuillonDoc* document = static_cast<CQuillonDoc*>(app->GetDocTemplate()->GetDocuments().at(0));
    auto* survey = dynamic_cast<CAESSurvey*>(document->GetCurrentAcquisition());
    ASSERT_NE(survey, nullptr);
    ASSERT_EQ(survey->SetParameters(240.0f, 400.0f, 1.0f, 20.0f, 1), 1);
    MenuCommand(*app->GetMainFrame(), "Acquisition", ID_ACQUISITION_START)->trigger();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    CQuillonView* view = app->GetMainFrame()->GetActiveDocView();
    ASSERT_NE(view, nullptr);
    const QRgb green = qRgb(0, 200, 0);
    // No green may be drawn before the colour change, so the later count can only come from the
    // new line colour.
    EXPECT_EQ(PixelsOf(view->Picture(), green), 0);

    RunViewOptions([](CDlgOptionsView& sheet) {
        sheet.findChild<QTabWidget*>(QStringLiteral("IDC_TABS"))->setCurrentIndex(3);
        // The colour dialog's answerer is installed inside the sheet's answer, before clicking the
        // button that opens it.
        testsupport::ModalAnswerer<QColorDialog> colour([](QColorDialog& dialog) {
            dialog.setCurrentColor(QColor(0, 200, 0));
            dialog.accept();
        });
        Click(sheet, "IDC_1822"); // the survey data line is the item shown first
        Click(sheet, "IDOK");
    });
    EXPECT_EQ(app->m_viewOptions.m_surveyDataLine.m_crColor, platform::RGB(0, 200, 0));
    // 51200 is 200 × 256, the stored integer for the colour whose green is 200 and whose red and
    // blue are 0.
    EXPECT_TRUE(Settings().contains("view_survey_data_line_color=51200\r\n"));
    // The open view redraws with the new colour without being reopened; more than 100 green pixels
    // show the data line took it.
    EXPECT_GT(PixelsOf(view->Picture(), green), 100);
    // The sheet's last page is reset, so later tests open it on its first page.
    CDlgOptionsView::s_nLastActivePage = 0;
}
