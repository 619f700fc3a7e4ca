// Looking at rendered pictures in tests: where the ink is, and how much of it.
#pragma once

#include <QImage>
#include <QRect>

namespace testsupport {

// True for a pixel darker than mid-grey.
bool IsInk(QRgb pixel);
// The smallest rectangle holding every ink pixel of image inside area (the whole image
// when area is null); a null rectangle when there is none.
QRect InkBounds(const QImage& image, const QRect& area = QRect());
// The number of ink pixels inside area (the whole image when null).
int InkCount(const QImage& image, const QRect& area = QRect());
// The smallest rectangle holding every pixel of image inside area (the whole image when
// null) whose colour is mostly colour's strongest channel, text edges blended with a
// white ground included; a null rectangle when there is none.
QRect ColourBounds(const QImage& image, QRgb colour, const QRect& area = QRect());
// A white RGB32 image of size at dpi.
QImage WhiteImage(int width, int height, int dpi = 96);

} // namespace testsupport
