// The images of the toolbar buttons, shipped as 16 x 16 resource images (src/app/toolbar/),
// each with its disabled form faded to a third of its strength.
#pragma once

#include <QIcon>

// The image of a command's toolbar button; a null icon for a command without one (its
// button then shows its text).
QIcon ToolbarImage(unsigned commandId);
