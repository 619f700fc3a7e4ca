// The application's options in the settings file: one walk over every option in its
// order of reading and writing, done by a loader and by a saver.
#include "app/QuillonApp.h"

#include "graph/PointFont.h"
#include "settings/SettingsTree.h"

#include <QStringLiteral>

namespace {

// RegionOrderToText indexes this array by the order value, so the words must stay in the order of
// the REGION_ORDER_ constants from ENERGY to AC_DESCENDING.
const char16_t* const kRegionOrderWords[] = {u"Energy", u"Original", u"Alphabetical", u"ACDescending"};

// Reads each option with its present value as the default.
struct OptionLoader {
    // The loader only borrows the tree; the tree must already hold the file's contents, which
    // LoadAppProperties loads before the walk.
    CSettingsTree& tree;

    // The member's present value is the default, so a key missing from the file leaves the member
    // as it was.
    void Flag(SettingsSection section, const QString& key, bool& value) { value = tree.GetSetting(section, key, value); }
    // A switch kept as an int key: any number but 0 is on.
    void IntFlag(SettingsSection section, const QString& key, bool& value)
    {
        // The key holds an int. For example, a stored 2 reads as true, and a missing key with
        // value true passes default 1 and stays true.
        value = tree.GetSetting(section, key, value ? 1 : 0) != 0;
    }
    void Int(SettingsSection section, const QString& key, int& value) { value = tree.GetSetting(section, key, value); }
    void Long(SettingsSection section, const QString& key, int32_t& value)
    {
        // The value goes through long for the tree's overload and is narrowed back to int32_t.
        value = static_cast<int32_t>(tree.GetSetting(section, key, static_cast<long>(value)));
    }
    void Byte(SettingsSection section, const QString& key, uint8_t& value)
    {
        value = tree.GetSetting(section, key, static_cast<unsigned char>(value));
    }
    void Text(SettingsSection section, const QString& key, QString& value) { value = tree.GetSetting(section, key, value); }
    void Style(SettingsSection section, const QString& colorKey, const QString& widthKey, const QString& typeKey,
               LineStyle& style)
    {
        // The style reads its colour, width and type keys itself and keeps its own values for any
        // missing key.
        style.GetSettings(tree, section, colorKey, widthKey, typeKey);
    }
    // A face read from the file keeps its first 31 characters, all the record holds.
    void FaceName(SettingsSection section, const QString& key, platform::LOGFONT& font)
    {
        // The current face name is passed as the default, so a missing key keeps it.
        platform::SetFaceName(font, tree.GetSetting(section, key, platform::FaceName(font)));
    }
    // A font as read is held to what a font can be.
    void HoldFont(platform::LOGFONT& font) { HoldPointFont(font); }
    void RegionOrder(SettingsSection section, const QString& key, int& order)
    {
        // The stored word is turned back into a number. For example, "Alphabetical" gives its
        // order, while a missing key falls back to the present order's word and so keeps it.
        order = RegionOrderFromText(tree.GetSetting(section, key, RegionOrderToText(order)));
    }
    // On load this does nothing: the value in the file never reaches the application.
    void WriteOnly(SettingsSection, const QString&, int) {}
};

// Puts each option into the tree.
struct OptionSaver {
    // The saver only puts values into the tree; nothing reaches the disk until SaveAppProperties
    // calls SaveSettingsIfChanged.
    CSettingsTree& tree;

    void Flag(SettingsSection section, const QString& key, bool& value) { tree.SetSetting(section, key, value); }
    // Flags kept as int keys are written as exactly 0 or 1, which the loader reads back with != 0.
    void IntFlag(SettingsSection section, const QString& key, bool& value) { tree.SetSetting(section, key, value ? 1 : 0); }
    void Int(SettingsSection section, const QString& key, int& value) { tree.SetSetting(section, key, value); }
    void Long(SettingsSection section, const QString& key, int32_t& value)
    {
        tree.SetSetting(section, key, static_cast<long>(value));
    }
    void Byte(SettingsSection section, const QString& key, uint8_t& value)
    {
        tree.SetSetting(section, key, static_cast<unsigned char>(value));
    }
    void Text(SettingsSection section, const QString& key, QString& value) { tree.SetSetting(section, key, value); }
    void Style(SettingsSection section, const QString& colorKey, const QString& widthKey, const QString& typeKey,
               LineStyle& style)
    {
        style.PutSettings(tree, section, colorKey, widthKey, typeKey);
    }
    void FaceName(SettingsSection section, const QString& key, platform::LOGFONT& font)
    {
        tree.SetSetting(section, key, platform::FaceName(font));
    }
    // Saving leaves the font as it is, so only reading applies the limits.
    void HoldFont(platform::LOGFONT&) {}
    void RegionOrder(SettingsSection section, const QString& key, int& order)
    {
        tree.SetSetting(section, key, RegionOrderToText(order));
    }
    // The value is taken by value because callers pass constants or members that are only written.
    void WriteOnly(SettingsSection section, const QString& key, int value) { tree.SetSetting(section, key, value); }
};

// The key literals are plain ASCII, so a Latin-1 conversion gives the same text.
QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

// A graph font as its face, height, weight and italic keys (its other fields stay 0).
template <typename Visitor>
void Font(Visitor& v, const QString& prefix, const char* weightKey, platform::LOGFONT& font)
{
    v.FaceName(SECTION_VIEW_GRAPH, prefix + QStringLiteral("lf_face_name"), font);
    v.Long(SECTION_VIEW_GRAPH, prefix + QStringLiteral("lf_height"), font.lfHeight);
    v.Long(SECTION_VIEW_GRAPH, prefix + Key(weightKey), font.lfWeight);
    v.Byte(SECTION_VIEW_GRAPH, prefix + QStringLiteral("lf_italic"), font.lfItalic);
    // The font is held only after all four fields are read, so the limits see the face, height,
    // weight and italic from the file together.
    v.HoldFont(font);
}

// A line style under the keys stem + "_color", "_width" and "_type".
template <typename Visitor>
void LineStyleKeys(Visitor& v, SettingsSection section, const char* stem, LineStyle& style)
{
    const QString base = Key(stem);
    // For example, the stem "view_survey_data_line" gives "view_survey_data_line_color",
    // "view_survey_data_line_width" and "view_survey_data_line_type".
    v.Style(section, base + QStringLiteral("_color"), base + QStringLiteral("_width"), base + QStringLiteral("_type"), style);
}

// Twelve region styles: the key prefixes followed by the index.
template <typename Visitor>
void RegionStyles(Visitor& v, SettingsSection section, const char* colorPrefix, const char* widthPrefix,
                  const char* typePrefix, LineStyle (&styles)[REGION_LINE_STYLE_COUNT])
{
    // The index is appended without padding. For example, i = 3 gives
    // "view_profile_region_line_color_3" and i = 10 gives "..._10".
    for (int i = 0; i < REGION_LINE_STYLE_COUNT; ++i) {
        const QString index = QString::number(i);
        // The style stored at styles[i] always pairs with the keys that carry index i, both when
        // loading and when saving.
        v.Style(section, Key(colorPrefix) + index, Key(widthPrefix) + index, Key(typePrefix) + index, styles[i]);
    }
}

// Every option in the order of the settings file.
template <typename Visitor>
void WalkOptions(CQuillonApp& app, Visitor& v)
{
    // The loader and the saver run through this one template, so an option added here is read and
    // written under the same key. Changing a key string loses whatever value is stored under the
    // old one.
    ViewOptions& view = app.m_viewOptions;

    v.Flag(SECTION_MISC, Key("misc_show_startup_dialog"), app.m_bShowStartupDialog);
    v.Text(SECTION_MISC, Key("misc_system_properties_file_name"), app.m_strSystemPropertiesFile);
    // The version is always written as 1 and never read back.
    v.WriteOnly(SECTION_VERSION, Key("app_properties_version"), 1);

    v.IntFlag(SECTION_VIEW_GENERAL, Key("view_regions_own_window"), view.m_bRegionsOwnWindow);
    v.IntFlag(SECTION_VIEW_GENERAL, Key("view_display_previous_survey_data"), view.m_bDisplayPreviousSurveyData);
    v.Int(SECTION_VIEW_DEPTH_PROFILES, Key("view_depth_profile_x_axis"), view.m_nDepthProfileXAxis);

    Font(v, QStringLiteral("view_graph_axis_title_font_"), "lf_weight", view.m_axisTitleFont);
    // The two axis fonts share one layout and differ only in their key prefix and their weight
    // key, which are used exactly as given.
    Font(v, QStringLiteral("view_graph_axis_label_font_"), "lv_weight", view.m_axisLabelFont);
    v.IntFlag(SECTION_VIEW_GRAPH, Key("view_show_grid"), view.m_bShowGrid);
    v.IntFlag(SECTION_VIEW_GRAPH, Key("view_show_tick_marks"), view.m_bShowTickMarks);

    v.IntFlag(SECTION_VIEW_ALIGNMENT_GRAPH, Key("view_alignment_large_fonts"), view.m_bAlignmentLargeFonts);
    v.IntFlag(SECTION_VIEW_DEPTH_PROFILE_GRAPH, Key("view_profile_depth_angstroms"), view.m_bProfileDepthAngstroms);
    v.IntFlag(SECTION_VIEW_DEPTH_PROFILE_GRAPH, Key("view_profile_zero_baseline"), view.m_bProfileZeroBaseline);

    v.IntFlag(SECTION_VIEW_ANNOTATIONS, Key("view_vertical_markers"), view.m_bVerticalMarkers);
    v.Int(SECTION_VIEW_ANNOTATIONS, Key("view_annotation_tab_number_of_characters"), view.m_nAnnotationTabCharacters);
    v.IntFlag(SECTION_VIEW_ANNOTATIONS, Key("view_create_ac_tables"), view.m_bCreateAcTables);
    v.IntFlag(SECTION_VIEW_ANNOTATIONS, Key("view_create_ac_table_multiplex"), view.m_bCreateAcTableMultiplex);
    v.IntFlag(SECTION_VIEW_ANNOTATIONS, Key("view_display_ac_on_markers"), view.m_bDisplayAcOnMarkers);
    v.Int(SECTION_VIEW_ANNOTATIONS, Key("view_ac_number_of_decimal_places"), view.m_nAcDecimalPlaces);
    v.Text(SECTION_VIEW_ANNOTATIONS, Key("view_display_ac_table_heading"), view.m_strAcTableHeading);

    const SettingsSection survey = SECTION_VIEW_SURVEY_GRAPH;
    // Each call covers three keys: the stem plus "_color", "_width" and "_type".
    LineStyleKeys(v, survey, "view_survey_data_line", view.m_surveyDataLine);
    LineStyleKeys(v, survey, "view_survey_axis_line", view.m_surveyAxisLine);
    LineStyleKeys(v, survey, "view_survey_grid_line", view.m_surveyGridLine);
    const SettingsSection alignment = SECTION_VIEW_ALIGNMENT_GRAPH;
    LineStyleKeys(v, alignment, "view_alignment_data_line", view.m_alignmentDataLine);
    LineStyleKeys(v, alignment, "view_alignment_axis_line", view.m_alignmentAxisLine);
    LineStyleKeys(v, alignment, "view_alignment_grid_line", view.m_alignmentGridLine);
    const SettingsSection profile = SECTION_VIEW_DEPTH_PROFILE_GRAPH;
    LineStyleKeys(v, profile, "view_profile_axis_line", view.m_profileAxisLine);
    LineStyleKeys(v, profile, "view_profile_grid_line", view.m_profileGridLine);
    RegionStyles(v, profile, "view_profile_region_line_color_", "view_profile_region_line_width_",
                 "view_profile_region_line_type_", view.m_profileRegionLines);
    v.Int(profile, Key("view_profile_line_style_repeat"), view.m_nProfileLineStyleRepeat);
    // The multiplex keys keep the spellings of existing settings files ("color", "gird").
    const SettingsSection multiplex = SECTION_VIEW_MULTIPLEX_GRAPH;
    // These two styles are spelled out key by key because their key names do not follow the stem
    // pattern.
    v.Style(multiplex, Key("view_multiplex_axis_color"), Key("view_multiplex_axis_line_width"),
            Key("view_multiplex_axis_line_type"), view.m_multiplexAxisLine);
    v.Style(multiplex, Key("view_multiplex_grid_line_color"), Key("view_multiplex_grid_line_width"),
            Key("view_multiplex_gird_line_type"), view.m_multiplexGridLine);
    RegionStyles(v, multiplex, "view_multiplex_region_line_color_", "view_multiplex_region_line_width_",
                 "view_multiplex_region_line_type_", view.m_multiplexRegionLines);
    v.Int(multiplex, Key("view_profile_region_line_style_repeat"), view.m_nMultiplexLineStyleRepeat);
    v.IntFlag(multiplex, Key("view_multiplex_survey_graph"), view.m_bMultiplexSurveyGraph);
    // The order is stored as a word rather than a number, through RegionOrderToText and
    // RegionOrderFromText.
    v.RegionOrder(multiplex, Key("view_multiplex_region_order"), view.m_nMultiplexRegionOrder);

    v.Text(SECTION_PRINT, Key("print_page_header"), app.m_strPrintPageHeader);
    v.IntFlag(SECTION_PRINT, Key("print_page_show_date"), app.m_bPrintShowDate);
    v.IntFlag(SECTION_PRINT, Key("print_page_show_time"), app.m_bPrintShowTime);
    v.IntFlag(SECTION_PRINT, Key("print_page_show_file_name"), app.m_bPrintShowFileName);
    v.IntFlag(SECTION_PRINT, Key("print_page_show_file_path"), app.m_bPrintShowFilePath);
    v.IntFlag(SECTION_PRINT, Key("print_page_show_gun_properties"), app.m_bPrintShowGunProperties);

    v.Int(SECTION_DATA, Key("data_number_of_points_differentiate"), app.m_nDifferentiatePoints);
    v.Int(SECTION_DATA, Key("data_number_of_points_smooth"), app.m_nSmoothPoints);
    v.Int(SECTION_DATA, Key("data_marker_search_range"), app.m_nMarkerSearchRange);
    v.IntFlag(SECTION_DATA, Key("data_mark_all_elememnts"), app.m_bMarkAllElements);

    const SettingsSection general = SECTION_ACQUISITION_GENERAL;
    v.IntFlag(general, Key("acquisition_prompt_save"), app.m_bPromptSave);
    // The key spelling is kept as it stands, since it is the name under which the value is stored
    // in the file.
    v.IntFlag(general, Key("accquisition_export_on_save"), app.m_bExportOnSave);
    v.IntFlag(general, Key("acquisition_export_system_information"), app.m_bExportSystemInformation);
    v.IntFlag(general, Key("acquisition_export_gun_properties"), app.m_bExportGunProperties);
    v.IntFlag(general, Key("acquisition_load_previous_mux_profile_settings"), app.m_bLoadPreviousMuxProfileSettings);
    // Written for the record; new documents after a start are alignments whatever it holds.
    v.WriteOnly(general, Key("acquisition_type"), app.m_nAcquisitionType);
    v.IntFlag(general, Key("acquisition_auto_2kV_beam_alignments"), app.m_bAuto2kVBeamAlignments);
    v.IntFlag(general, Key("acquisition_auto_diff_smooth_alignments"), app.m_bAutoDiffSmoothAlignments);
    v.IntFlag(general, Key("acquisition_auto_diff_smooth_surveys"), app.m_bAutoDiffSmoothSurveys);
    v.IntFlag(general, Key("acquisition_auto_diff_smooth_multiplexes"), app.m_bAutoDiffSmoothMultiplexes);
}

} // namespace

// Out-of-range orders are written as "Energy". For example, 7 or -1 both give "Energy".
QString RegionOrderToText(int order)
{
    if (order < REGION_ORDER_ENERGY || order > REGION_ORDER_AC_DESCENDING)
        order = REGION_ORDER_ENERGY;
    return QString::fromUtf16(kRegionOrderWords[order]);
}

int RegionOrderFromText(const QString& text)
{
    // The loop starts after ENERGY because any text that does not match, including "Energy"
    // itself, already returns ENERGY at the end.
    for (int order = REGION_ORDER_ORIGINAL; order <= REGION_ORDER_AC_DESCENDING; ++order) {
        // The comparison is exact and case-sensitive. For example, "original" does not match and
        // yields ENERGY.
        if (text == QStringView(kRegionOrderWords[order]))
            return order;
    }
    return REGION_ORDER_ENERGY;
}

// The file is read into the tree first, then copied into the members (each member's present value
// is the default for a missing key), and only then published.
void CQuillonApp::LoadAppProperties()
{
    CSettingsTree& tree = GetSettingsTree();
    tree.LoadSettings();
    OptionLoader loader{tree};
    WalkOptions(*this, loader);
    PublishOptions();
}

// This fills the tree without writing the file. ExportProperties uses it so that ExportSettings
// writes the tree under the copy's name.
void CQuillonApp::PutAppProperties()
{
    OptionSaver saver{GetSettingsTree()};
    WalkOptions(*this, saver);
}

// The order matters: the tree is filled, then written only if it changed, and then the members are
// published. Publishing happens even if the write fails.
void CQuillonApp::SaveAppProperties()
{
    PutAppProperties();
    GetSettingsTree().SaveSettingsIfChanged(); // a failed write leaves the old file whole and is told to the user once
    PublishOptions();
}

// Only four options map to members. Any other value falls out of the switch and gives nullptr,
// which GetOption reads as false and SetOption ignores.
bool* CQuillonApp::OptionMember(SettingsOption option)
{
    switch (option) {
    case SettingsOption::AutoDiffSmoothSurveys: return &m_bAutoDiffSmoothSurveys;
    case SettingsOption::AutoDiffSmoothAlignments: return &m_bAutoDiffSmoothAlignments;
    case SettingsOption::AutoDiffSmoothMultiplexes: return &m_bAutoDiffSmoothMultiplexes;
    case SettingsOption::Auto2kVBeamAlignments: return &m_bAuto2kVBeamAlignments;
    }
    return nullptr;
}

bool CQuillonApp::GetOption(SettingsOption option) const
{
    // The non-const lookup is borrowed only to find the member; the member is only read here.
    const bool* member = const_cast<CQuillonApp*>(this)->OptionMember(option);
    return member && *member;
}

void CQuillonApp::SetOption(SettingsOption option, bool on)
{
    // Setting an option changes the member only. It is not published until PublishOptions runs,
    // which happens after a load or a save.
    if (bool* member = OptionMember(option))
        *member = on;
}

void CQuillonApp::PublishOptions()
{
    // The whole view options struct is copied into the shared copy at once.
    GetViewOptions() = m_viewOptions;
    // Each published copy is stored on its own, so two of these values may be read from different
    // publishes while this is running.
    m_publishedDifferentiatePoints.store(m_nDifferentiatePoints);
    m_publishedSmoothPoints.store(m_nSmoothPoints);
    m_publishedAutoDiffSmoothSurveys.store(m_bAutoDiffSmoothSurveys);
    m_publishedMarkAllElements.store(m_bMarkAllElements);
    m_publishedExportSystemInformation.store(m_bExportSystemInformation);
    m_publishedExportGunProperties.store(m_bExportGunProperties);
    m_publishedAutoDiffSmoothMultiplexes.store(m_bAutoDiffSmoothMultiplexes);
    m_publishedLoadPreviousMuxProfileSettings.store(m_bLoadPreviousMuxProfileSettings);
    m_publishedAuto2kVBeamAlignments.store(m_bAuto2kVBeamAlignments);
    m_publishedAutoDiffSmoothAlignments.store(m_bAutoDiffSmoothAlignments);
}
