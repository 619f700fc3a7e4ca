// The tables of menus 126 and 127 and the building of their menus.
#include "app/MainMenus.h"

#include "app/CommandIds.h"
#include "platform/CommandRouting.h"

#include <QMenu>
#include <QString>

namespace {

// Makes a command entry carrying its command ID and menu text. The text is handed unchanged to the
// router when the menu is built, so the mnemonic ampersand and any tab-separated shortcut text
// stay exactly as written here.
constexpr MenuEntry Item(unsigned id, const char16_t* text) { return {MenuEntry::Command, id, text}; }
// Opens a popup whose title is the text. Every entry up to the matching End is nested inside it,
// so Popups and Ends must pair up like brackets. The ID is 0 because a popup issues no command.
constexpr MenuEntry Popup(const char16_t* title) { return {MenuEntry::Popup, 0, title}; }
// Separators and Ends carry no text. BuildMainMenu never reads the text of either kind, so the
// null pointer is never converted.
constexpr MenuEntry Separator() { return {MenuEntry::Separator, 0, nullptr}; }
// Closes the innermost popup that is still open. The table's nesting depth is given only by the
// order of Popup and End entries.
constexpr MenuEntry End() { return {MenuEntry::End, 0, nullptr}; }

// While no document window is open.
const std::vector<MenuEntry> g_noDocumentMenu = {
    Popup(u"&File"),
        Item(ID_FILE_NEW, u"&New...\tCtrl+N"),
        Item(ID_FILE_OPEN, u"&Open...\tCtrl+O"),
        Item(ID_FILE_EXPORT_ALL_AS_TEXT, u"Export &All..."),
        Separator(),
        Item(ID_FILE_PRINT_SETUP, u"P&rint Setup..."),
        Separator(),
        Item(ID_FILE_MRU_FILE1, u"Recent File"),
        Separator(),
        Item(ID_APP_EXIT, u"E&xit"),
    End(),
    Popup(u"&View"),
        Item(ID_VIEW_TOOLBAR, u"&Toolbar"),
        Item(ID_VIEW_STATUS_BAR, u"&Status Bar"),
        Separator(),
        Item(ID_OPTIONS_VIEW, u"&Options..."),
    End(),
    Popup(u"&Acquisition"),
        Popup(u"&Technique"),
            Item(ID_TECHNIQUE_AES, u"&AES"),
            Item(ID_TECHNIQUE_XPS, u"&XPS"),
            Item(ID_TECHNIQUE_SIMS, u"&SIMS"),
        End(),
        Separator(),
        Item(ID_OPTIONS_ACQUISITION, u"&Options..."),
    End(),
    Popup(u"S&ystem"),
        Item(ID_SYSTEM_ELECTRON_GUN_CONTROL, u"&Electron Gun Control..."),
        Separator(),
        Item(ID_SYSTEM_CONDITION_BEAM, u"Condition &Beam..."),
        Item(ID_SYSTEM_CONDITION_MULTIPLIER, u"Condition &Multiplier..."),
        Item(ID_SYSTEM_CONDITION_FILAMENT, u"Condition (&Degas) Filament..."),
        Item(ID_SYSTEM_CONDITION_ALL, u"Condition &All..."),
        Separator(),
        Item(ID_SYSTEM_HARDWARE_PROPERTIES, u"&Hardware Properties..."),
        Item(ID_SYSTEM_MULTIPLIER_PROPERTIES, u"&Multiplier Properties..."),
        Item(ID_SYSTEM_GUN_PROPERTIES, u"&Gun Properties..."),
        Separator(),
        Item(ID_SYSTEM_SPUTTER, u"&Sputter..."),
        Item(ID_SYSTEM_ION_GUN_CONTROL, u"&Ion Gun Control"),
        Item(ID_SYSTEM_STAGE_CONTROL, u"S&tage Control..."),
        Separator(),
        Item(ID_SYSTEM_AUTOMATION, u"&Automation..."),
    End(),
    Popup(u"&Help"),
        Item(ID_HELP_CONTENTS, u"&Contents"),
        Item(ID_HELP_INDEX, u"&Index"),
        Item(ID_HELP_SEARCH, u"&Search..."),
        Item(ID_HELP_USING, u"&Using Help"),
        Separator(),
        Item(ID_HELP_GETTING_STARTED, u"&Getting Started"),
        Separator(),
        Item(ID_APP_ABOUT, u"&About Dorvikon..."),
    End(),
};

// While a document window is open.
const std::vector<MenuEntry> g_documentMenu = {
    Popup(u"&File"),
        Item(ID_FILE_NEW, u"&New...\tCtrl+N"),
        Item(ID_FILE_OPEN, u"&Open...\tCtrl+O"),
        Item(ID_FILE_CLOSE, u"&Close"),
        Item(ID_FILE_SAVE, u"&Save\tCtrl+S"),
        Item(ID_FILE_SAVE_AS, u"Save &As..."),
        Separator(),
        Item(ID_FILE_IMPORT, u"&Import Text..."),
        Item(ID_FILE_EXPORT, u"&Export as Text..."),
        Item(ID_FILE_EXPORT_ALL_AS_TEXT, u"Export A&ll as Text..."),
        Item(ID_FILE_SAMPLE_DATA, u"Sample &Data..."),
        Separator(),
        Item(ID_FILE_PRINT, u"&Print...\tCtrl+P"),
        Item(ID_FILE_PRINT_PREVIEW, u"Print Pre&view"),
        Item(ID_FILE_PRINT_SETUP, u"P&rint Setup..."),
        Item(ID_FILE_PAGE_SETUP, u"Pa&ge Setup..."),
        Separator(),
        Item(ID_FILE_MRU_FILE1, u"Recent File"),
        Separator(),
        Item(ID_APP_EXIT, u"E&xit"),
    End(),
    Popup(u"&Edit"),
        Item(ID_EDIT_COPY, u"&Copy\tCtrl+C"),
        Item(ID_EDIT_COPY_AS_TEXT, u"Copy as ASCII &Text"),
        Item(ID_EDIT_PASTE, u"&Paste\tCtrl+V"),
        Item(ID_EDIT_CLEAR, u"&Delete\tDel"),
        Separator(),
        Item(ID_EDIT_MARK_TRACK, u"&Mark/Track"),
        Item(ID_EDIT_MARKERS, u"Mar&kers..."),
        Item(ID_EDIT_SELECT_ENDPOINTS, u"Select &Endpoints"),
        Item(ID_EDIT_REMOVE_ENDPOINTS, u"&Remove Endpoints"),
        Separator(),
        Item(ID_EDIT_ANNOTATION, u"&Annotation..."),
    End(),
    Popup(u"E&lement Table"),
        Item(ID_ELEMENT_TABLE_AUGER, u"&Auger..."),
        Item(ID_EDIT_FIND, u"&Find..."),
    End(),
    Popup(u"&View"),
        Popup(u"&Toolbar"),
            Item(ID_VIEW_MAIN_TOOLBAR, u"&Main"),
            Item(ID_VIEW_ACQUISITION_TOOLBAR, u"&Acquisition"),
        End(),
        Item(ID_VIEW_STATUS_BAR, u"&Status Bar"),
        Separator(),
        Item(ID_VIEW_ZOOM, u"&Zoom"),
        Item(ID_VIEW_RESTORE, u"&Restore"),
        Separator(),
        Item(ID_VIEW_RAW_DATA, u"Ra&w Data"),
        Item(ID_VIEW_TRANSFORMED_DATA, u"&Transformed Data"),
        Separator(),
        Item(ID_VIEW_CYCLES, u"&Cycles"),
        Item(ID_VIEW_TIME, u"T&ime"),
        Item(ID_VIEW_DEPTH, u"&Depth"),
        Item(ID_VIEW_EXPAND_X_AXIS, u"Expand &X Axis..."),
        Separator(),
        Item(ID_OPTIONS_VIEW, u"&Options..."),
        Separator(),
        Item(ID_VIEW_MULTIPLEX_BAR_GRAPH, u"Multiplex Bar Graph"),
        Item(ID_VIEW_MULTIPLEX_SURVEY_GRAPH, u"Multiplex Survey Graph"),
    End(),
    Popup(u"&Acquisition"),
        Item(ID_ACQUISITION_START, u"&Start"),
        Item(ID_ACQUISITION_STOP_AT_END, u"Sto&p"),
        Item(ID_ACQUISITION_STOP_NOW, u"Stop &Now"),
        Item(ID_ACQUISITION_CONTINUE, u"&Continue..."),
        Item(ID_ACQUISITION_SETTINGS, u"Se&ttings..."),
        Item(ID_ACQUISITION_EDIT, u"E&dit..."),
        Separator(),
        Item(ID_ACQUISITION_NEW_SURVEY, u"New S&urvey"),
        Item(ID_ACQUISITION_NEW_MULTIPLEX, u"New &Multiplex"),
        Item(ID_ACQUISITION_NEW_DEPTH_PROFILE, u"New Depth Pro&file"),
        Item(ID_ACQUISITION_NEW_ALIGNMENT, u"New &Alignment (Peak)"),
        Separator(),
        Item(ID_OPTIONS_ACQUISITION, u"&Options..."),
    End(),
    Popup(u"&Data"),
        Item(ID_DATA_REVERT, u"&Revert to Raw Data"),
        Item(ID_DATA_EDIT_RAW, u"&Edit Raw Data..."),
        Separator(),
        Item(ID_DATA_DIFFERENTIATE, u"&Differentiate"),
        Item(ID_DATA_SMOOTH, u"&Smooth"),
        Item(ID_DATA_DIFFERENTIATE_SMOOTH, u"Differentiate / S&mooth"),
        Item(ID_DATA_SHIFT, u"S&hift..."),
        Separator(),
        Item(ID_DATA_ATOMIC_CONCENTRATION, u"&Atomic Concentration"),
        Separator(),
        Item(ID_OPTIONS_DATA, u"&Options..."),
    End(),
    Popup(u"S&ystem"),
        Item(ID_SYSTEM_CONDITIONING, u"&Conditioning..."),
        Item(ID_SYSTEM_SPUTTER, u"&Sputter..."),
        Item(ID_SYSTEM_ION_GUN_CONTROL, u"&Ion Gun Control"),
        Separator(),
        Item(ID_SYSTEM_HARDWARE_PROPERTIES, u"&Hardware Properties..."),
        Item(ID_SYSTEM_MULTIPLIER_PROPERTIES, u"&Multiplier Properties..."),
        Item(ID_SYSTEM_GUN_PROPERTIES, u"&Gun Properties..."),
        Separator(),
        Item(ID_SYSTEM_AUTOMATION, u"&Automation..."),
        Separator(),
        Item(ID_SYSTEM_EXPORT_PROPERTIES, u"E&xport Properties..."),
        Item(ID_SYSTEM_IMPORT_PROPERTIES, u"Im&port Properties..."),
        Separator(),
        Item(ID_SYSTEM_DIAGNOSTICS, u"&Diagnostics..."),
    End(),
    Popup(u"&Window"),
        Item(ID_WINDOW_NEW, u"&New Window"),
        Item(ID_WINDOW_CASCADE, u"&Cascade"),
        Item(ID_WINDOW_TILE_HORZ, u"&Tile Horizontally"),
        Item(ID_WINDOW_TILE_VERT, u"Tile &Vertically"),
        Item(ID_WINDOW_ARRANGE, u"&Arrange Icons"),
        Separator(),
        Item(ID_WINDOW_DISPLAY_ALL_REGIONS, u"&Display All Regions"),
    End(),
    Popup(u"&Help"),
        Item(ID_HELP_CONTACT, u"&Contact Zelkor..."),
        Item(ID_HELP_SOFTWARE_UPDATES, u"&Software Updates..."),
        Item(ID_HELP_SAMPLE_DATA, u"Sample &Data..."),
        Separator(),
        Item(ID_HELP_SHOW_STARTUP_DIALOG, u"Show Startup D&ialog"),
        Separator(),
        Item(ID_APP_ABOUT, u"&About Kivra for the Dorvik..."),
    End(),
};

// The empty table returned for an unknown menu ID, so BuildMainMenu yields an empty list instead
// of reading another table. It is static, like the other two, so the returned reference stays
// valid.
const std::vector<MenuEntry> g_noMenu;

} // namespace

// Returns a reference to a table that lives for the whole program, so a caller may keep it or
// iterate it at any time.
const std::vector<MenuEntry>& MainMenuEntries(unsigned menuId)
{
    // Only the two menu IDs below have tables; every other value falls to the empty one.
    switch (menuId) {
    case IDR_MENU_NO_DOCUMENT:
        return g_noDocumentMenu;
    case IDR_MENU_DOCUMENT:
        return g_documentMenu;
    default:
        return g_noMenu;
    }
}

// Builds the menus of a table in one pass, keeping a stack of the popups being filled. A top-level
// popup is parented to the given widget, and a nested popup is owned by the menu it was added to.
// The top-level menus come back in table order, each attached to the router once its End is
// reached.
QList<QMenu*> BuildMainMenu(unsigned menuId, platform::CCommandRouter& router, QWidget* parent)
{
    QList<QMenu*> topLevel;
    // The stack's depth is the current nesting depth. It is zero between top-level popups and 2
    // inside the no-document table's Technique popup.
    std::vector<QMenu*> open; // the popups being filled, innermost last
    for (const MenuEntry& entry : MainMenuEntries(menuId)) {
        switch (entry.kind) {
        case MenuEntry::Popup: {
            const QString title = QString::fromUtf16(entry.text);
            // A popup with nothing open becomes a new top-level QMenu. Otherwise it becomes a
            // submenu of the innermost open popup. For example, "&Technique" is added to the
            // "&Acquisition" menu, which is on top of the stack at that point.
            QMenu* menu = open.empty() ? new QMenu(title, parent) : open.back()->addMenu(title);
            // Only top-level popups go into the result; submenus are reached through their
            // parents.
            if (open.empty())
                topLevel.append(menu);
            // The new popup becomes the innermost one, so the entries that follow land in it until
            // its End.
            open.push_back(menu);
            break;
        }
        // An End with no popup open is ignored. An unbalanced table therefore loses only its extra
        // Ends.
        case MenuEntry::End:
            if (!open.empty()) {
                // Only a top-level popup is attached, and only when it closes, so its whole
                // subtree already exists. For example, Technique's End pops the stack from 2 to 1
                // without attaching. The Acquisition End that follows, with size 1, then attaches
                // the Acquisition menu together with Technique and the Options item.
                if (open.size() == 1)
                    router.AttachMenu(open.back()); // its submenus with it
                // Popping returns filling to the enclosing popup. At depth 1 it returns to the top
                // level, where the next Popup starts a new top-level menu.
                open.pop_back();
            }
            break;
        case MenuEntry::Separator:
            // A separator outside every popup has no menu to go into and is dropped.
            if (!open.empty())
                open.back()->addSeparator();
            break;
        case MenuEntry::Command:
            // Commands outside every popup are dropped as well, so a table's first entry has to be
            // a Popup for its items to appear.
            if (!open.empty())
                router.AddToMenu(open.back(), entry.id, QString::fromUtf16(entry.text));
            break;
        }
    }
    // A top-level popup whose End never comes is still in the result but was never attached to the
    // router. Each call builds a fresh set of menus, so building the same ID twice gives two
    // independent lists.
    return topLevel;
}
