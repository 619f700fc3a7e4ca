// The program's own icons, drawn from their pictures in src/resources/icons: the
// program's (the main window, the About box and the start-up dialog show it) and the
// document's (every document window shows it).
#pragma once

#include <QIcon>
#include <QPixmap>

// The program's icon at size x size pixels.
QPixmap ProgramIcon(int size);
// The program's icon at the sizes a window manager asks for.
QIcon ProgramWindowIcon();
// The document's icon, likewise.
QIcon DocumentWindowIcon();
