// The fixed table of section names. Section 6's name lacks an "r" ("electon"); the
// files written so far carry that name, so it stays.
#include "settings/SettingsSection.h"

namespace {

// The array is indexed by the SettingsSection value, so its entries must stay in the enum's order.
// Each name is the section's header in the INI text and the first part of a "section.key" tree
// path.
const wchar_t* const g_sectionNames[SETTINGS_SECTION_COUNT] = {
    L"version",
    L"system_control",
    L"system_control_electron_gun_user",
    L"system_control_multiplier",
    L"system_control_multiplier_conditioning",
    L"system_control_electron_gun_filament_warmup",
    L"system_control_electon_gun_beam_conditioning",
    L"system_control_electron_gun_filament_degas",
    L"system_control_electron_gun_filament_extended_conditioning",
    L"system_control_condition_all",
    L"acquisition_aes_alignments",
    L"acquisition_aes_surveys",
    L"acquisition_aes_multiplexes",
    L"acquisition_aes_depth_profiles",
    L"aes_element_table",
    L"view_general",
    L"view_annotations",
    L"view_markers",
    L"view_depth_profiles",
    L"view_graph",
    L"view_alignment_graph",
    L"view_survey_graph",
    L"view_multiplex_graph",
    L"view_depth_profile_graph",
    L"print",
    L"data",
    L"acquisition_general",
    L"automation_control",
    L"system_gun_properties",
    L"misc",
};

} // namespace

const wchar_t* SettingsSectionName(SettingsSection section)
{
    const int id = static_cast<int>(section);
    // An id outside the table, such as one cast from a bad int, gives null instead of reading past
    // the array.
    if (id < 0 || id >= SETTINGS_SECTION_COUNT)
        return nullptr;
    return g_sectionNames[id];
}

QString SettingsSectionQName(SettingsSection section)
{
    const wchar_t* name = SettingsSectionName(section);
    // An out-of-range section gives an empty QString. Otherwise the wide name is read up to its
    // terminating zero.
    return name ? QString::fromWCharArray(name) : QString();
}
