// Point-size fonts scaled to the device.
#include "graph/PointFont.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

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
    const int pixels = DeviceDpiY(dc) * logFont->lfHeight / 720;
    platform::CPoint points[2] = {{0, pixels}, {0, 0}};
    if (dc)
        dc->DPtoLP(points, 2);
    scaled.lfHeight = -std::abs(points[0].y - points[1].y);
    return font->CreateFontIndirect(scaled);
}
