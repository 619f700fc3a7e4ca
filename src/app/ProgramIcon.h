// The program's own icon, drawn by the program: the About box and the start-up dialog
// show it, so it needs no image file.
#pragma once

#include <QPixmap>

// The icon at size x size pixels.
QPixmap ProgramIcon(int size);
