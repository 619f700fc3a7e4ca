// Looking at rendered pictures in tests.
#include "support/ImageProbe.h"

#include <cmath>

namespace testsupport {

namespace {
QRect Clip(const QImage& image, const QRect& area)
{
    // A null area means the whole image; any other area is cut to the image, so pixel reads stay
    // inside it.
    return area.isNull() ? image.rect() : area.intersected(image.rect());
}
} // namespace

// Grey levels 0 to 127 count as ink.
bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

QRect InkBounds(const QImage& image, const QRect& area)
{
    const QRect r = Clip(image, area);
    // These start values keep right below left until an ink pixel is found, which is how an
    // inkless or empty area yields a null rectangle.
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

QRect ColourBounds(const QImage& image, QRgb colour, const QRect& area)
{
    const QRect box = Clip(image, area);
    const int want[3] = {qRed(colour), qGreen(colour), qBlue(colour)};
    // strong is the last channel, in red, green, blue order, that colour has any of; for pure red
    // it is red.
    int strong = -1;
    for (int c = 0; c < 3; ++c)
        if (want[c] > 0)
            strong = c;
    QRect found;
    if (strong < 0)
        return found;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int have[3] = {qRed(p), qGreen(p), qBlue(p)};
            bool match = true;
            for (int c = 0; c < 3; ++c)
                if (c != strong && have[strong] - have[c] < 60)
                    match = false;
            if (match)
                found = found.united(QRect(x, y, 1, 1));
        }
    }
    return found;
}

QImage WhiteImage(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Dots per metre come from dots per inch: 96 / 0.0254 is about 3779.5, rounded to 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

} // namespace testsupport
