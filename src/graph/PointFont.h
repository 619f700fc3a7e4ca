// Fonts whose size is given in tenths of a point, made to that size on a drawing context.
#pragma once

#include "platform/draw/DrawContext.h"

// The vertical dots per inch of dc, or of the screen when dc is null (96 without one).
int DeviceDpiY(const platform::CDC* dc);

// Creates font from logFont, whose height holds tenths of a point, as a character height
// in logical units of dc (the screen when dc is null), so the font is that many points
// tall on the device whatever its mapping. False when the font could not be made.
bool CreatePointFont(platform::CFont* font, const platform::LOGFONT* logFont, const platform::CDC* dc);

// What a font read from a document or the settings may ask for: a weight of 0..1000 and
// a size of 1..16380 tenths of a point (up to 1638 points). A value outside is held to
// the nearest limit.
constexpr int kFontWeightLimit = 1000;
constexpr int kPointSizeLimit = 16380;
int HoldFontWeight(long long weight);
int HoldPointSize(long long tenths);
// Holds a font record's height (tenths of a point) and weight to those limits.
void HoldPointFont(platform::LOGFONT& logFont);
