// A one-pixel solid polyline written straight into an image's pixels: the pixels the
// raster painter sets for an aliased cosmetic pen with flat caps over whole-pixel
// points, without the painter's per-segment cost. Curves of thousands of short strokes a
// drawing go this way; anything it does not cover is left to the painter.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>

class QImage;
class QPainter;
class QTransform;

namespace platform {

// The pixels of the polyline through points (no two consecutive ones equal) inside clip,
// set to colour (opaque) in image (32 bits a pixel, premultiplied or without alpha).
// False, with nothing set, for what it does not cover: a polyline that ends where it
// begins (the painter joins it as a closed figure), a point outside the image by more
// than one pixel, or an image too large for its arithmetic.
bool SetThinPolylinePixels(QImage& image, const QRect& clip, const QPoint* points, int count, QRgb colour);

// Whether a transformation only moves by whole pixels (and not absurdly far).
bool IsWholePixelShift(const QTransform& transform);

// The 32-bit image a painter draws on, when the pixels it would set for plain drawing can
// be set directly: a raster painter on an image of 32 bits a pixel at one pixel a device
// pixel, moved by whole pixels at most (the move in *shift), with no antialiasing, plain
// source-over drawing at full opacity, and a rectangular clip or none (*clip, in the
// image's pixels, within the image). Null otherwise.
QImage* DirectPixelTarget(QPainter& painter, QPoint* shift, QRect* clip);

// The image and clip a painter would draw such a polyline on with its current pen and
// state, when the pixels can be set directly: a raster painter on a 32-bit image at one
// pixel a device pixel, with no transformation, no antialiasing, plain source-over
// drawing at full opacity, a rectangular clip or none, and a solid opaque cosmetic pen
// of one pixel with flat caps. False otherwise.
bool ThinPolylineTarget(QPainter& painter, QImage** image, QRect* clip, QRgb* colour);

} // namespace platform
