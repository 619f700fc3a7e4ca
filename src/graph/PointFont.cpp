// Point-size fonts scaled to the device.
#include "graph/PointFont.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

// The screen's logical dots per inch are rounded to the nearest whole number, so 95.6 gives 96.
int DeviceDpiY(const platform::CDC* dc)
{
    if (dc)
        return dc->GetDeviceCaps(platform::LOGPIXELSY);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return int(screen->logicalDotsPerInchY() + 0.5);
    return 96;
}

bool CreatePointFont(platform::CFont* font, const platform::LOGFONT* logFont, const platform::CDC* dc)
{
    if (!font || !logFont)
        return false;
    platform::LOGFONT scaled = *logFont;
    // Worked in 64 bits with the height held to the largest font, so that no stored
    // height can overflow the product.
    const long long tenths = std::min<long long>(std::llabs(static_cast<long long>(logFont->lfHeight)), kPointSizeLimit);
    // The dots per inch are held to 1..65536, so the pixel count below is at most 65536 × 16380 /
    // 720, about 1.49 million, and fits an int.
    const long long dpi = std::clamp(DeviceDpiY(dc), 1, 1 << 16);
    // Tenths of a point become device pixels at 720 tenths per inch: 10 points (100 tenths) at 96
    // dpi gives 96 × 100 / 720 = 13 after truncation. A second point at the origin is converted
    // too, so the height is a distance and any origin offset in the mapping cancels out.
    platform::CPoint points[2] = {{0, static_cast<int>(dpi * tenths / 720)}, {0, 0}};
    if (dc)
        dc->DPtoLP(points, 2);
    const long long logical = std::llabs(static_cast<long long>(points[0].y) - points[1].y);
    // The height is held to 2^30 so that negating it stays within int. A negative LOGFONT height
    // asks for the character height rather than the cell height.
    scaled.lfHeight = -static_cast<int>(std::min<long long>(logical, 1 << 30));
    return font->CreateFontIndirect(scaled);
}

int HoldFontWeight(long long weight) { return static_cast<int>(std::clamp<long long>(weight, 0, kFontWeightLimit)); }

// A zero or negative height becomes 1 tenth. CreatePointFont would instead take the absolute
// value.
int HoldPointSize(long long tenths) { return static_cast<int>(std::clamp<long long>(tenths, 1, kPointSizeLimit)); }

void HoldPointFont(platform::LOGFONT& logFont)
{
    logFont.lfHeight = HoldPointSize(logFont.lfHeight);
    logFont.lfWeight = HoldFontWeight(logFont.lfWeight);
}
