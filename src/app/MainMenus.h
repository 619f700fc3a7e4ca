// The two main menus of the program as tables: menu 126, shown while no document window is
// open, and menu 127, shown while one is; and the building of their menus on the command
// router's actions.
#pragma once

#include <QList>

#include <vector>

class QMenu;
class QWidget;

namespace platform {
class CCommandRouter;
}

// The menu shown while no document window is open, and the one shown while one is.
constexpr unsigned IDR_MENU_NO_DOCUMENT = 126;
constexpr unsigned IDR_MENU_DOCUMENT = 127;

// One line of a menu table. A popup opens a submenu whose entries follow up to its End.
struct MenuEntry {
    enum Kind { Command, Separator, Popup, End };
    Kind kind;
    unsigned id;          // the command of a Command entry, else 0
    const char16_t* text; // a command's text ("&Open...\tCtrl+O": the shortcut follows a tab) or a popup's title
};

// The entries of menu 126 or 127; empty for any other id.
const std::vector<MenuEntry>& MainMenuEntries(unsigned menuId);

// The top-level menus of menu 126 or 127, in menu-bar order, owned by parent. Every command
// item is an action of router (the same command with the same text in both menus is one
// action), and every menu is updated by router when it is about to show.
QList<QMenu*> BuildMainMenu(unsigned menuId, platform::CCommandRouter& router, QWidget* parent);
