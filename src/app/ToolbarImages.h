// The images of the toolbar buttons, drawn by the program (or taken from the style) so
// that they need no image files.
#pragma once

#include <QIcon>

class QStyle;

// The image of a command's toolbar button; a null icon for a command without one (its
// button then shows its text).
QIcon ToolbarImage(unsigned commandId, const QStyle* style);
