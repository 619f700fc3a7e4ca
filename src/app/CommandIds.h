// The command ids of the program: the framework's standard commands and the program's own,
// as menus, toolbars, shortcuts and WM_COMMAND send them to the command router.
#pragma once

// ---- Framework commands -----------------------------------------------------------------
constexpr unsigned ID_FILE_NEW = 57600;
// Each id in this file has a value of its own; none is shared. A new command must avoid all of
// them, including the recent-file ids between FILE1 and FILE4. Menus, toolbars, shortcuts and
// handlers must all use the same value for a command.
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_CLOSE = 57602;
constexpr unsigned ID_FILE_SAVE = 57603;
constexpr unsigned ID_FILE_SAVE_AS = 57604;
constexpr unsigned ID_FILE_PAGE_SETUP = 57605;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
constexpr unsigned ID_FILE_PRINT = 57607;
constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
// The range from FILE1 to FILE4 gives four consecutive ids, one for each recent file. The second
// and third files take 57617 and 57618, which have no names here.
constexpr unsigned ID_FILE_MRU_FILE1 = 57616; // the recent files, one id each
constexpr unsigned ID_FILE_MRU_FILE4 = 57619;
constexpr unsigned ID_EDIT_CLEAR = 57632; // Delete
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_CUT = 57635;
constexpr unsigned ID_EDIT_FIND = 57636;
constexpr unsigned ID_EDIT_PASTE = 57637;
constexpr unsigned ID_WINDOW_NEW = 57648;
constexpr unsigned ID_WINDOW_ARRANGE = 57649;
constexpr unsigned ID_WINDOW_CASCADE = 57650;
constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
constexpr unsigned ID_WINDOW_TILE_VERT = 57652;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_HELP_INDEX = 57666;
constexpr unsigned ID_HELP_USING = 57668;
// The toolbar and status bar toggles sit in a higher block, 59392 and 59393, above the other
// framework ids that start at 57600.
constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;

// ---- Application commands ------------------------------------------------------------------
constexpr unsigned ID_ACQUISITION_NEW_SURVEY = 32797;
// The four new-acquisition commands run from 32797 to 32800 in this order: survey, depth profile,
// alignment, multiplex. All of the program's own ids lie between 32200 and 33045, below the
// framework's block.
constexpr unsigned ID_ACQUISITION_NEW_DEPTH_PROFILE = 32798;
constexpr unsigned ID_ACQUISITION_NEW_ALIGNMENT = 32799;
constexpr unsigned ID_ACQUISITION_NEW_MULTIPLEX = 32800;
constexpr unsigned ID_ACQUISITION_NEW_TYPE_4 = 32937;      // no menu item
constexpr unsigned ID_ACQUISITION_CALIBRATION = 32968;     // no menu item
// AES and XPS take 32801 and 32802, right after the new-acquisition block. SIMS is apart from them
// at 32818.
constexpr unsigned ID_TECHNIQUE_AES = 32801;
constexpr unsigned ID_TECHNIQUE_XPS = 32802;
constexpr unsigned ID_TECHNIQUE_SIMS = 32818;
constexpr unsigned ID_OPTIONS_VIEW = 32851;
constexpr unsigned ID_OPTIONS_DATA = 32858;
constexpr unsigned ID_OPTIONS_ACQUISITION = 32911;
constexpr unsigned ID_ELEMENT_TABLE_AUGER = 32869;
constexpr unsigned ID_SYSTEM_HARDWARE_PROPERTIES = 32819;
constexpr unsigned ID_SYSTEM_MULTIPLIER_PROPERTIES = 32833;
constexpr unsigned ID_SYSTEM_GUN_PROPERTIES = 32837;
constexpr unsigned ID_SYSTEM_SPUTTER = 32879;
constexpr unsigned ID_SYSTEM_ION_GUN_CONTROL = 32886;
constexpr unsigned ID_SYSTEM_STAGE_CONTROL = 32893;
// Conditioning (33025) has an id separate from the beam, filament, multiplier and all-conditioning
// commands (33018 to 33024).
constexpr unsigned ID_SYSTEM_CONDITIONING = 33025;
constexpr unsigned ID_SYSTEM_CONDITION_BEAM = 33018;
constexpr unsigned ID_SYSTEM_CONDITION_FILAMENT = 33021;
constexpr unsigned ID_SYSTEM_CONDITION_MULTIPLIER = 33022;
constexpr unsigned ID_SYSTEM_CONDITION_ALL = 33024;
constexpr unsigned ID_SYSTEM_DIAGNOSTICS = 32972;
constexpr unsigned ID_SYSTEM_ELECTRON_GUN_CONTROL = 32974;
constexpr unsigned ID_SYSTEM_AUTOMATION = 32960;
constexpr unsigned ID_SYSTEM_EXPORT_PROPERTIES = 33032;
constexpr unsigned ID_SYSTEM_IMPORT_PROPERTIES = 33033;
// Enabling and disabling the batch are two ids next to each other, not one toggle.
constexpr unsigned ID_BATCH_ENABLE = 32905;
constexpr unsigned ID_BATCH_DISABLE = 32906;
constexpr unsigned ID_FILE_EXPORT_ALL_AS_TEXT = 32924;
constexpr unsigned ID_FILE_SAMPLE_DATA = 33044;
constexpr unsigned ID_HELP_CONTACT = 32951;
constexpr unsigned ID_HELP_SOFTWARE_UPDATES = 32952;
constexpr unsigned ID_HELP_SAMPLE_DATA = 33045;
constexpr unsigned ID_HELP_SHOW_STARTUP_DIALOG = 33027;
constexpr unsigned ID_HELP_CONTENTS = 32873;
constexpr unsigned ID_HELP_SEARCH = 32874;
constexpr unsigned ID_HELP_GETTING_STARTED = 32872;

// ---- Document commands ---------------------------------------------------------------------
constexpr unsigned ID_ACQUISITION_START = 32300;
// Stopping at the end and stopping now have separate ids, so a handler can tell the two kinds of
// stop apart.
constexpr unsigned ID_ACQUISITION_STOP_AT_END = 32784;
constexpr unsigned ID_ACQUISITION_STOP_NOW = 32788;
constexpr unsigned ID_ACQUISITION_SETTINGS = 32790;
constexpr unsigned ID_ACQUISITION_CONTINUE = 32792;
constexpr unsigned ID_ACQUISITION_EDIT = 32852;
constexpr unsigned ID_DATA_ATOMIC_CONCENTRATION = 32830;
constexpr unsigned ID_DATA_CONVERT_TO_COUNTS = 32862;
constexpr unsigned ID_DATA_DEPTH_PROFILE_SMOOTH = 32938;
constexpr unsigned ID_DATA_DIFFERENTIATE = 32820;
constexpr unsigned ID_DATA_SMOOTH = 32846;
constexpr unsigned ID_DATA_DIFFERENTIATE_SMOOTH = 33042;
constexpr unsigned ID_DATA_REVERT = 32823;
constexpr unsigned ID_EDIT_COPY_AS_TEXT = 32949;
constexpr unsigned ID_FILE_EXPORT = 32832;
// Import, at 32200, is the lowest of the program's ids, with Start at 32300 above it. The other
// document commands lie between 32784 and 33042.
constexpr unsigned ID_FILE_IMPORT = 32200;

// ---- View commands -------------------------------------------------------------------------
constexpr unsigned ID_VIEW_ZOOM = 32865;
constexpr unsigned ID_VIEW_RESTORE = 32866;
constexpr unsigned ID_EDIT_MARK_TRACK = 32828;
constexpr unsigned ID_EDIT_ANNOTATION = 32829;
constexpr unsigned ID_EDIT_SELECT_ENDPOINTS = 32875;
constexpr unsigned ID_EDIT_REMOVE_ENDPOINTS = 32878;
constexpr unsigned ID_EDIT_MARKERS = 32926;
constexpr unsigned ID_DATA_EDIT_RAW = 32881;
constexpr unsigned ID_DATA_SHIFT = 32882;
constexpr unsigned ID_VIEW_RAW_DATA = 32821;
// Raw and transformed data views are adjacent ids, 32821 and 32822, for the two views the toolbar
// offers.
constexpr unsigned ID_VIEW_TRANSFORMED_DATA = 32822;
constexpr unsigned ID_VIEW_CYCLES = 32848;
constexpr unsigned ID_VIEW_TIME = 32849;
constexpr unsigned ID_VIEW_DEPTH = 32850;
constexpr unsigned ID_VIEW_EXPAND_X_AXIS = 32880;
constexpr unsigned ID_VIEW_MULTIPLEX_BAR_GRAPH = 33039;
constexpr unsigned ID_VIEW_MULTIPLEX_SURVEY_GRAPH = 33040;
constexpr unsigned ID_REGION_COMBO = 33009; // the main toolbar's region selector
constexpr unsigned ID_CYCLE_COMBO = 33010;  // the main toolbar's cycle selector
// The view's keys: the tracking cursor's moves and a marker at the cursor.
constexpr unsigned ID_CURSOR_LEFT = 32941;
// Right takes the lower value, 32940, one below Left. Going by value, the pair runs right then
// left.
constexpr unsigned ID_CURSOR_RIGHT = 32940;
constexpr unsigned ID_MARKER_AT_CURSOR = 32944;

// ---- Main frame commands -------------------------------------------------------------------
constexpr unsigned ID_VIEW_MAIN_TOOLBAR = 32855;
// The three toolbar toggles run from 32855 to 32857 in this order: main, acquisition, region.
constexpr unsigned ID_VIEW_ACQUISITION_TOOLBAR = 32856;
constexpr unsigned ID_VIEW_REGION_TOOLBAR = 32857;
// Showing all regions is a main frame command, not a view command.
constexpr unsigned ID_WINDOW_DISPLAY_ALL_REGIONS = 32950;
