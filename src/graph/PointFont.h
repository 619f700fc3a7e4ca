// Fonts whose size is given in tenths of a point, made to that size on a drawing context.
#pragma once

#include "platform/draw/DrawContext.h"

// The vertical dots per inch of dc, or of the screen when dc is null (96 without one).
int DeviceDpiY(const platform::CDC* dc);

// Creates font from logFont, whose height holds tenths of a point, as a character height
// in logical units of dc (the screen when dc is null), so the font is that many points
// tall on the device whatever its mapping. False when the font could not be made.
bool CreatePointFont(platform::CFont* font, const platform::LOGFONT* logFont, const platform::CDC* dc);
