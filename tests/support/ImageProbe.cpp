// Looking at rendered pictures in tests.
#include "support/ImageProbe.h"

#include <cmath>

namespace testsupport {

namespace {
QRect Clip(const QImage& image, const QRect& area)
{
    return area.isNull() ? image.rect() : area.intersected(image.rect());
}
} // namespace

bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

QRect InkBounds(const QImage& image, const QRect& area)
{
    const QRect r = Clip(image, area);
    int left = r.right() + 1, top = r.bottom() + 1, right = r.left() - 1, bottom = r.top() - 1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!IsInk(image.pixel(x, y)))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int InkCount(const QImage& image, const QRect& area)
{
    const QRect r = Clip(image, area);
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            count += IsInk(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

QImage WhiteImage(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

} // namespace testsupport
