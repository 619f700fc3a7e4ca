// The application's options in the settings file: every key with its section, default
// text and order, a round trip of other values, and the readers' edge cases.
#include "acquisition/AcquisitionOptions.h"
#include "app/QuillonApp.h"
#include "graph/ViewOptions.h"
#include "settings/SettingsTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <vector>

namespace {

// One key the options must write: the section it belongs to, the text written when nothing was
// loaded, and a different text used to check that a value survives a load and a save.
struct OptionKey {
    SettingsSection section;
    QString key;
    QString defaultText;
    QString otherText; // a value other than the default, in its written form
};

// Appends in call order, so the order of Add and AddStyle calls below is the order each section's
// keys are expected to be written in.
void Add(std::vector<OptionKey>& keys, SettingsSection section, const char* key, const char* defaultText,
         const char* otherText)
{
    keys.push_back({section, QString::fromLatin1(key), QString::fromLatin1(defaultText), QString::fromLatin1(otherText)});
}

// Three keys per line style, always color, width, type. The other values are the color XOR
// 0x123456, the width plus 2 and DashDotDot. For example, black (0) becomes 0x123456, 0xFF0000
// becomes 0xED3456, and a width of 2 becomes 4.
void AddStyle(std::vector<OptionKey>& keys, SettingsSection section, const QString& colorKey, const QString& widthKey,
              const QString& typeKey, uint32_t color, int width, const char* type)
{
    // Colors are written as decimal numbers, because QString::number is used here, not hex.
    keys.push_back({section, colorKey, QString::number(color), QString::number(color ^ 0x123456u)});
    keys.push_back({section, widthKey, QString::number(width), QString::number(width + 2)});
    keys.push_back({section, typeKey, QString::fromLatin1(type), QStringLiteral("DashDotDot")});
}

// Every key, in the order the options are written.
std::vector<OptionKey> ExpectedKeys()
{
    // The key strings are compared literally against the file, so each one must match the written
    // key character for character, spelling included.
    std::vector<OptionKey> k;
    Add(k, SECTION_MISC, "misc_show_startup_dialog", "true", "false");
    Add(k, SECTION_MISC, "misc_system_properties_file_name", "", "site");
    // The default and other texts are the same here: the version is written at every save, so a
    // round trip can only expect the value the save writes.
    Add(k, SECTION_VERSION, "app_properties_version", "1", "1");
    Add(k, SECTION_VIEW_GENERAL, "view_regions_own_window", "1", "0");
    Add(k, SECTION_VIEW_GENERAL, "view_display_previous_survey_data", "1", "0");
    // The round trip below expects the other text 2 to come back as m_nDepthProfileXAxis.
    Add(k, SECTION_VIEW_DEPTH_PROFILES, "view_depth_profile_x_axis", "0", "2");
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_title_font_lf_face_name", "Arial", "Courier New");
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_title_font_lf_height", "80", "120");
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_title_font_lf_weight", "700", "400");
    // An italic flag is stored as a number, so 255 is used as the other value rather than a word.
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_title_font_lf_italic", "0", "255");
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_label_font_lf_face_name", "Arial", "Times");
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_label_font_lf_height", "80", "100");
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_label_font_lv_weight", "400", "700");
    Add(k, SECTION_VIEW_GRAPH, "view_graph_axis_label_font_lf_italic", "0", "1");
    Add(k, SECTION_VIEW_GRAPH, "view_show_grid", "1", "0");
    Add(k, SECTION_VIEW_GRAPH, "view_show_tick_marks", "0", "1");
    Add(k, SECTION_VIEW_ALIGNMENT_GRAPH, "view_alignment_large_fonts", "1", "0");
    Add(k, SECTION_VIEW_DEPTH_PROFILE_GRAPH, "view_profile_depth_angstroms", "1", "0");
    Add(k, SECTION_VIEW_DEPTH_PROFILE_GRAPH, "view_profile_zero_baseline", "0", "1");
    Add(k, SECTION_VIEW_ANNOTATIONS, "view_vertical_markers", "0", "1");
    Add(k, SECTION_VIEW_ANNOTATIONS, "view_annotation_tab_number_of_characters", "10", "4");
    Add(k, SECTION_VIEW_ANNOTATIONS, "view_create_ac_tables", "0", "1");
    Add(k, SECTION_VIEW_ANNOTATIONS, "view_create_ac_table_multiplex", "0", "1");
    Add(k, SECTION_VIEW_ANNOTATIONS, "view_display_ac_on_markers", "1", "0");
    Add(k, SECTION_VIEW_ANNOTATIONS, "view_ac_number_of_decimal_places", "1", "2");
    Add(k, SECTION_VIEW_ANNOTATIONS, "view_display_ac_table_heading", "Atomic Concentration", "AC %");
    // A style under stem + "_color", "_width", "_type".
    const auto style = [&k](SettingsSection section, const char* stem, uint32_t color, int width, const char* type) {
        const QString base = QString::fromLatin1(stem);
        AddStyle(k, section, base + QStringLiteral("_color"), base + QStringLiteral("_width"),
                 base + QStringLiteral("_type"), color, width, type);
    };
    style(SECTION_VIEW_SURVEY_GRAPH, "view_survey_data_line", 0xFF0000, 1, "Solid");
    style(SECTION_VIEW_SURVEY_GRAPH, "view_survey_axis_line", 0, 1, "Solid");
    style(SECTION_VIEW_SURVEY_GRAPH, "view_survey_grid_line", 0, 1, "Dot");
    style(SECTION_VIEW_ALIGNMENT_GRAPH, "view_alignment_data_line", 0xFF0000, 1, "Solid");
    style(SECTION_VIEW_ALIGNMENT_GRAPH, "view_alignment_axis_line", 0, 1, "Solid");
    style(SECTION_VIEW_ALIGNMENT_GRAPH, "view_alignment_grid_line", 0, 1, "Dot");
    style(SECTION_VIEW_DEPTH_PROFILE_GRAPH, "view_profile_axis_line", 0, 1, "Solid");
    style(SECTION_VIEW_DEPTH_PROFILE_GRAPH, "view_profile_grid_line", 0, 1, "Dot");
    // One color per region, 0 through 11. The profile regions and the multiplex regions share
    // these colors.
    const uint32_t regionColors[12] = {0x0000FF, 0x008000, 0xFF0000, 0xFF00FF, 0x808000, 0x800000,
                                       0x000080, 0x00FF00, 0x8000FF, 0x0080FF, 0x004080, 0xFF80FF};
    // Region 0's color, width and type come before region 1's. This gives 36 keys in index order,
    // each key ending in its region number.
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i);
        AddStyle(k, SECTION_VIEW_DEPTH_PROFILE_GRAPH, QStringLiteral("view_profile_region_line_color_") + n,
                 QStringLiteral("view_profile_region_line_width_") + n, QStringLiteral("view_profile_region_line_type_") + n,
                 regionColors[i], 1, "Solid");
    }
    // The repeat key comes after all twelve region styles in this section's expected order.
    Add(k, SECTION_VIEW_DEPTH_PROFILE_GRAPH, "view_profile_line_style_repeat", "8", "12");
    // The multiplex axis and grid keys do not follow the stem-plus-suffix pattern, so their names
    // are passed to AddStyle directly.
    AddStyle(k, SECTION_VIEW_MULTIPLEX_GRAPH, QStringLiteral("view_multiplex_axis_color"),
             QStringLiteral("view_multiplex_axis_line_width"), QStringLiteral("view_multiplex_axis_line_type"), 0, 1, "Solid");
    AddStyle(k, SECTION_VIEW_MULTIPLEX_GRAPH, QStringLiteral("view_multiplex_grid_line_color"),
             QStringLiteral("view_multiplex_grid_line_width"), QStringLiteral("view_multiplex_gird_line_type"), 0, 1, "Dot");
    // Multiplex regions default to width 2, so their other width is 4. The round trip checks this
    // on region 11.
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i);
        AddStyle(k, SECTION_VIEW_MULTIPLEX_GRAPH, QStringLiteral("view_multiplex_region_line_color_") + n,
                 QStringLiteral("view_multiplex_region_line_width_") + n,
                 QStringLiteral("view_multiplex_region_line_type_") + n, regionColors[i], 2, "Solid");
    }
    // This key is checked in the multiplex section. Its section comes from here, not from its
    // prefix.
    Add(k, SECTION_VIEW_MULTIPLEX_GRAPH, "view_profile_region_line_style_repeat", "8", "5");
    Add(k, SECTION_VIEW_MULTIPLEX_GRAPH, "view_multiplex_survey_graph", "1", "0");
    Add(k, SECTION_VIEW_MULTIPLEX_GRAPH, "view_multiplex_region_order", "Energy", "ACDescending");
    Add(k, SECTION_PRINT, "print_page_header", "Dorvik", "Lab 3");
    Add(k, SECTION_PRINT, "print_page_show_date", "1", "0");
    Add(k, SECTION_PRINT, "print_page_show_time", "1", "0");
    Add(k, SECTION_PRINT, "print_page_show_file_name", "1", "0");
    Add(k, SECTION_PRINT, "print_page_show_file_path", "1", "0");
    Add(k, SECTION_PRINT, "print_page_show_gun_properties", "0", "1");
    Add(k, SECTION_DATA, "data_number_of_points_differentiate", "5", "7");
    Add(k, SECTION_DATA, "data_number_of_points_smooth", "5", "9");
    Add(k, SECTION_DATA, "data_marker_search_range", "20", "30");
    Add(k, SECTION_DATA, "data_mark_all_elememnts", "1", "0");
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_prompt_save", "0", "1");
    Add(k, SECTION_ACQUISITION_GENERAL, "accquisition_export_on_save", "0", "1");
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_export_system_information", "0", "1");
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_export_gun_properties", "0", "1");
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_load_previous_mux_profile_settings", "0", "1");
    // The round trip expects the other text to match the default.
    // ReadersKeepTheirRulesForOddValues shows that loading does not change m_nAcquisitionType.
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_type", "1", "1"); // written only
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_auto_2kV_beam_alignments", "0", "1");
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_auto_diff_smooth_alignments", "0", "1");
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_auto_diff_smooth_surveys", "0", "1");
    Add(k, SECTION_ACQUISITION_GENERAL, "acquisition_auto_diff_smooth_multiplexes", "0", "1");
    return k;
}

// The keys of each section of the tree, in their order.
std::map<int, std::vector<QString>> KeysBySection(const CSettingsTree& tree)
{
    // The map is keyed by section number, like expectedOrder in the first test, so the two maps
    // compare equal only if they hold the same sections with the same keys in the same order.
    std::map<int, std::vector<QString>> keys;
    for (int s = 0; s < SETTINGS_SECTION_COUNT; ++s) {
        // A section the file never got is skipped rather than added empty. A section with no
        // expected keys therefore matches on both sides.
        const auto section = tree.Tree().get_child_optional(SettingsSectionName(SettingsSection(s)));
        if (!section)
            continue;
        // Entries are taken in the order the tree holds them, which is the order they were read
        // from the file.
        for (const auto& entry : *section)
            keys[s].push_back(QString::fromStdWString(entry.first));
    }
    return keys;
}

class AppOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts without a settings file, so a load sees only what the test itself
        // saved.
        QFile::remove(GetSettingsFilePath());
        // The options read from and write to this member through the current settings tree until a
        // test switches it.
        SetSettingsTree(&tree);
    }
    void TearDown() override
    {
        // The tree is cleared before the member goes away, so no later code is left with a pointer
        // to it.
        SetSettingsTree(nullptr);
        QFile::remove(GetSettingsFilePath());
    }
    // The settings file as a tree of its own.
    static void ReadFile(CSettingsTree& file)
    {
        // This makes the local tree current. Any later settings call in the test then goes to it
        // until TearDown clears the pointer.
        SetSettingsTree(&file);
        file.LoadSettings();
    }

    CSettingsTree tree;
};

} // namespace

// SetUp removed the file, so loading keeps every default. The save then writes every key, and a
// separate tree reads the file back.
TEST_F(AppOptionsTest, WithoutAFileEveryOptionKeepsItsDefaultAndASaveWritesEveryKeyInOrder)
{
    CQuillonApp app;
    app.LoadAppProperties();
    app.SaveAppProperties();
    CSettingsTree file;
    ReadFile(file);

    const std::vector<OptionKey> expected = ExpectedKeys();
    std::map<int, std::vector<QString>> expectedOrder;
    for (const OptionKey& option : expected) {
        expectedOrder[option.section].push_back(option.key);
        // A fallback no option uses makes an absent key fail with its name, instead of matching an
        // empty default.
        EXPECT_EQ(file.GetSetting(option.section, option.key, QStringLiteral("<missing>")), option.defaultText)
            << option.key.toStdString();
    }
    EXPECT_EQ(KeysBySection(file), expectedOrder);
}

TEST_F(AppOptionsTest, EveryOptionRoundTripsThroughTheSettingsFile)
{
    const std::vector<OptionKey> expected = ExpectedKeys();
    // The other texts are put into the current tree and saved, so the app's load meets a file
    // holding only non-default values.
    for (const OptionKey& option : expected)
        tree.SetSetting(option.section, option.key, option.otherText);
    ASSERT_TRUE(tree.SaveSettings());

    CQuillonApp app;
    app.LoadAppProperties();
    // A few members read directly, and the graphs' copy made current.
    EXPECT_FALSE(app.m_bShowStartupDialog);
    EXPECT_EQ(app.m_viewOptions.m_nDepthProfileXAxis, 2);
    EXPECT_EQ(app.m_viewOptions.m_nMultiplexRegionOrder, REGION_ORDER_AC_DESCENDING);
    EXPECT_EQ(app.m_viewOptions.m_profileGridLine.m_crColor, 0x123456u);
    EXPECT_EQ(app.m_viewOptions.m_profileAxisLine.m_nStyle, 4);
    EXPECT_EQ(platform::FaceName(app.m_viewOptions.m_axisTitleFont), QStringLiteral("Courier New"));
    EXPECT_EQ(GetViewOptions().m_multiplexRegionLines[11].m_nWidth, 4);
    EXPECT_EQ(GetViewOptions().m_strAcTableHeading, QStringLiteral("AC %"));
    EXPECT_EQ(app.m_nAcquisitionType, 1);
    // While the app lives, AcquisitionOptions returns the app itself, so its getters see the
    // loaded members.
    EXPECT_EQ(&AcquisitionOptions(), &app);
    EXPECT_EQ(AcquisitionOptions().GetDifferentiatePoints(), 7);
    EXPECT_EQ(AcquisitionOptions().GetSmoothPoints(), 9);

    // Everything read comes back out: saved into an empty file, each key holds its value.
    CSettingsTree fresh;
    SetSettingsTree(&fresh);
    QFile::remove(GetSettingsFilePath());
    app.SaveAppProperties();
    CSettingsTree file;
    ReadFile(file);
    for (const OptionKey& option : expected)
        EXPECT_EQ(file.GetSetting(option.section, option.key, QStringLiteral("<missing>")), option.otherText)
            << option.key.toStdString();
}

TEST_F(AppOptionsTest, ReadersKeepTheirRulesForOddValues)
{
    // Region order words are matched case-sensitively. Lowercase text falls back to Energy, as the
    // RegionOrderWords test also shows.
    tree.SetSetting(SECTION_VIEW_MULTIPLEX_GRAPH, QStringLiteral("view_multiplex_region_order"), QStringLiteral("alphabetical"));
    // A line type that is not recognised reads as style 0.
    tree.SetSetting(SECTION_VIEW_SURVEY_GRAPH, QStringLiteral("view_survey_grid_line_type"), QStringLiteral("dash"));
    // Forty characters go in and thirty-one come back: the face name is cut to that length on
    // load.
    tree.SetSetting(SECTION_VIEW_GRAPH, QStringLiteral("view_graph_axis_label_font_lf_face_name"), QString(40, QLatin1Char('F')));
    // These four numbers each lie outside the font limits checked below. Each is clamped to the
    // nearest bound: 16380, 1000, 1 and 0.
    tree.SetSetting(SECTION_VIEW_GRAPH, QStringLiteral("view_graph_axis_title_font_lf_height"), 1912619269);
    tree.SetSetting(SECTION_VIEW_GRAPH, QStringLiteral("view_graph_axis_title_font_lf_weight"), 196608);
    tree.SetSetting(SECTION_VIEW_GRAPH, QStringLiteral("view_graph_axis_label_font_lf_height"), -7);
    tree.SetSetting(SECTION_VIEW_GRAPH, QStringLiteral("view_graph_axis_label_font_lv_weight"), -1);
    tree.SetSetting(SECTION_DATA, QStringLiteral("data_number_of_points_smooth"), QStringLiteral("seven"));
    // The text "0" reads as false for this flag.
    tree.SetSetting(SECTION_DATA, QStringLiteral("data_mark_all_elememnts"), QStringLiteral("0"));
    tree.SetSetting(SECTION_ACQUISITION_GENERAL, QStringLiteral("acquisition_type"), 3);
    // The text "true" does not convert for an int key, so the flag reads false.
    tree.SetSetting(SECTION_VIEW_ANNOTATIONS, QStringLiteral("view_create_ac_tables"), QStringLiteral("true"));
    ASSERT_TRUE(tree.SaveSettings());

    CQuillonApp app;
    // The text "seven" does not convert, so the value set here must still be present after
    // loading.
    app.m_nSmoothPoints = 11; // a value that does not convert keeps the present one
    app.LoadAppProperties();
    EXPECT_EQ(app.m_viewOptions.m_nMultiplexRegionOrder, REGION_ORDER_ENERGY);
    EXPECT_EQ(app.m_viewOptions.m_surveyGridLine.m_nStyle, 0);
    EXPECT_EQ(platform::FaceName(app.m_viewOptions.m_axisLabelFont), QString(31, QLatin1Char('F')));
    // A graph font is held to what a font can be: size 1..16380 tenths, weight 0..1000.
    EXPECT_EQ(app.m_viewOptions.m_axisTitleFont.lfHeight, 16380);
    EXPECT_EQ(app.m_viewOptions.m_axisTitleFont.lfWeight, 1000);
    EXPECT_EQ(app.m_viewOptions.m_axisLabelFont.lfHeight, 1);
    EXPECT_EQ(app.m_viewOptions.m_axisLabelFont.lfWeight, 0);
    EXPECT_EQ(app.m_nSmoothPoints, 11);
    EXPECT_FALSE(app.m_bMarkAllElements);
    EXPECT_EQ(app.m_nAcquisitionType, 1); // never read
    EXPECT_FALSE(app.m_viewOptions.m_bCreateAcTables); // an int key that holds no number
}

TEST_F(AppOptionsTest, RegionOrderWords)
{
    // Each case gives an input text, the order it reads as, and the text that order is written
    // back as. Unknown or empty text reads as Energy and is written as Energy.
    const struct {
        const char* text;
        int order;
        const char* written;
    } cases[] = {
        {"Energy", REGION_ORDER_ENERGY, "Energy"},
        {"Original", REGION_ORDER_ORIGINAL, "Original"},
        {"Alphabetical", REGION_ORDER_ALPHABETICAL, "Alphabetical"},
        {"ACDescending", REGION_ORDER_AC_DESCENDING, "ACDescending"},
        {"ALPHABETICAL", REGION_ORDER_ENERGY, "Energy"},
        {"", REGION_ORDER_ENERGY, "Energy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegionOrderFromText(QString::fromLatin1(c.text)), c.order) << c.text;
        EXPECT_EQ(RegionOrderToText(RegionOrderFromText(QString::fromLatin1(c.text))), QString::fromLatin1(c.written));
    }
    // An order number outside the four known orders is written as Energy.
    EXPECT_EQ(RegionOrderToText(7), QStringLiteral("Energy"));
}

// AcquisitionOptions answers with the values from the last save, not the live members. Setting 11
// alone still reads 5; after the save it reads 11; once the app is destroyed, the default 5
// answers again.
TEST_F(AppOptionsTest, AcquisitionsReadTheOptionsAsLastSaved)
{
    {
        CQuillonApp app;
        app.m_nSmoothPoints = 11;
        EXPECT_EQ(AcquisitionOptions().GetSmoothPoints(), 5);
        app.SaveAppProperties();
        EXPECT_EQ(AcquisitionOptions().GetSmoothPoints(), 11);
    }
    // Without the application the defaults answer again.
    EXPECT_EQ(AcquisitionOptions().GetSmoothPoints(), 5);
}

// Both keys are read back from the file after one SaveAppProperties call. The -1 fallback makes a
// missing key fail.
TEST_F(AppOptionsTest, TheDepthProfileAxisIsSavedAtOnceAndTheVersionAtEverySave)
{
    CQuillonApp app;
    app.SetDepthProfileXAxis(1);
    app.SaveAppProperties();
    CSettingsTree file;
    ReadFile(file);
    EXPECT_EQ(file.GetSetting(SECTION_VIEW_DEPTH_PROFILES, QStringLiteral("view_depth_profile_x_axis"), -1), 1);
    EXPECT_EQ(file.GetSetting(SECTION_VERSION, QStringLiteral("app_properties_version"), -1), 1);
}
