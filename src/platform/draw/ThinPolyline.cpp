// One-pixel polylines set pixel by pixel, by the raster painter's rules for aliased
// cosmetic strokes: positions in 1/64 pixel, a stroke stepping one pixel at a time along
// its longer axis with the other coordinate in 16.16 fixed point, its first pixel set
// and its last one left to the next stroke, a repeated pixel where two strokes meet left
// out, a missing one where the direction turns put in.
#include "platform/draw/ThinPolyline.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <QTransform>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// Directions of travel; a stroke reversing the one before along the same axis gets half
// a pixel more at the turn.
enum Direction : int { kDown = 0x1, kUp = 0x2, kRight = 0x4, kLeft = 0x8, kVertical = 0x3, kHorizontal = 0xc };

struct CPixelRun {
    int x = INT_MIN;
    int y = INT_MIN;
};

class CThinStroker {
public:
    CThinStroker(QImage& image, const QRect& clip, QRgb colour)
        : m_pixels(reinterpret_cast<uint32_t*>(const_cast<uchar*>(image.constBits()))),
          m_stride(int(image.bytesPerLine() / 4)), m_clip(clip), m_colour(colour | 0xFF000000u)
    {
    }

    // The stroke from (x1, y1) to (x2, y2), whole pixels, not both the same.
    void Stroke(int x1, int y1, int x2, int y2)
    {
        if (std::abs(x2 - x1) < std::abs(y2 - y1))
            Run<true>(y1 * 64, x1 * 64, y2 * 64, x2 * 64);
        else
            Run<false>(x1 * 64, y1 * 64, x2 * 64, y2 * 64);
    }

    // Sets the pixels of the vertical run still held back.
    void Flush()
    {
        if (m_runTop > m_runBottom)
            return;
        uint32_t* pixel = m_pixels + int64_t(m_runTop) * m_stride + m_runX;
        for (int y = m_runTop; y <= m_runBottom; ++y, pixel += m_stride)
            *pixel = m_colour;
        m_runTop = 0;
        m_runBottom = -1;
    }

private:
    static int Fixed16Ratio(int numerator, int denominator)
    {
        if (numerator == 0)
            return 0;
        // The narrower division where the product fits (the same quotient, cheaper).
        if (numerator > -32768 && numerator < 32768)
            return numerator * 65536 / denominator;
        return int((int64_t(numerator) * 65536) / denominator);
    }

    // Every pixel is set to the same colour, so which strokes set it and in what order
    // does not matter: the strokes of a column that overlap or touch are gathered into
    // one vertical run held back, each pixel of it set once (rows lie far apart).
    void Hold(int x, int top, int bottom)
    {
        if (x == m_runX && top <= m_runBottom + 1 && bottom >= m_runTop - 1) {
            m_runTop = std::min(m_runTop, top);
            m_runBottom = std::max(m_runBottom, bottom);
            return;
        }
        Flush();
        m_runX = x;
        m_runTop = top;
        m_runBottom = bottom;
    }

    void Set(int x, int y)
    {
        if (x < m_clip.left() || x > m_clip.right() || y < m_clip.top() || y > m_clip.bottom())
            return;
        m_pixels[int64_t(y) * m_stride + x] = m_colour;
    }

    // Pixels from a to aEnd - 1 along the major axis at minor coordinate b.
    template <bool Steep>
    void Line(int a, int aEnd, int b)
    {
        const int low = Steep ? m_clip.top() : m_clip.left(), high = Steep ? m_clip.bottom() : m_clip.right();
        if (b < (Steep ? m_clip.left() : m_clip.top()) || b > (Steep ? m_clip.right() : m_clip.bottom()))
            return;
        const int from = std::max(a, low), to = std::min(aEnd - 1, high);
        if (from > to)
            return;
        if (Steep) {
            Hold(b, from, to);
            return;
        }
        uint32_t* pixel = m_pixels + int64_t(b) * m_stride + from;
        for (int i = from; i <= to; ++i)
            *pixel++ = m_colour;
    }

    // One stroke along its major axis (y when steep, else x) from major a1 to a2 with the
    // minor coordinate going from b1 to b2, all in 1/64 pixel.
    template <bool Steep>
    void Run(int a1, int b1, int a2, int b2)
    {
        const int forward = Steep ? kDown : kRight, backward = Steep ? kUp : kLeft;
        const int axis = Steep ? kVertical : kHorizontal;
        CPixelRun end = m_last;
        int direction = forward;
        bool swapped = false;
        if (a1 > a2) {
            swapped = true;
            std::swap(a1, a2);
            std::swap(b1, b2);
            direction = backward;
        }
        const int step = Fixed16Ratio(b2 - b1, a2 - a1);
        int b = b1 << 10;
        // Turning back along the same axis: half a pixel more at the turn.
        if ((m_direction ^ axis) == direction) {
            if (swapped)
                a2 += 32;
            else {
                a1 -= 32;
                b -= step >> 1;
            }
        }
        int a = (a1 + 32) >> 6;
        int aEnd = (a2 + 32) >> 6;
        if (a != aEnd) {
            b += (((a << 6) + (step > 0 ? 32 : 0) - a1) * step) >> 6;
            CPixelRun first{Steep ? b >> 16 : a, Steep ? a : b >> 16};
            end = {Steep ? (b + (aEnd - a - 1) * step) >> 16 : aEnd - 1, Steep ? aEnd - 1 : (b + (aEnd - a - 1) * step) >> 16};
            if (swapped)
                std::swap(first, end);
            const bool aligned = std::abs(step) < (1 << 14);
            if (m_last.x >= 0) {
                if (first.x == m_last.x && first.y == m_last.y) {
                    // The pixel where the strokes meet is set once.
                    if (swapped)
                        --aEnd;
                    else {
                        ++a;
                        b += step;
                    }
                } else if (m_direction != direction &&
                           ((aligned && m_aligned && m_last.x != first.x && m_last.y != first.y) ||
                            std::abs(m_last.x - first.x) > 1 || std::abs(m_last.y - first.y) > 1)) {
                    // A turn that would leave a gap gets the pixel between.
                    if (swapped)
                        ++aEnd;
                    else {
                        --a;
                        b -= step;
                    }
                }
            }
            m_direction = direction;
            m_aligned = aligned;
            if (step == 0) {
                // Straight along the major axis: one row or column of pixels (one
                // pixel at least, as the loop below sets).
                Line<Steep>(a, std::max(aEnd, a + 1), b >> 16);
                m_last = end;
                return;
            }
            const int last = aEnd - 1, bFirst = b >> 16, bLast = (b + (last - a) * step) >> 16;
            const int lowMajor = Steep ? m_clip.top() : m_clip.left(), highMajor = Steep ? m_clip.bottom() : m_clip.right();
            const int lowMinor = Steep ? m_clip.left() : m_clip.top(), highMinor = Steep ? m_clip.right() : m_clip.bottom();
            if (a <= last && a >= lowMajor && last <= highMajor && std::min(bFirst, bLast) >= lowMinor &&
                std::max(bFirst, bLast) <= highMinor) {
                // All inside the clip: no check a pixel.
                const int64_t majorStride = Steep ? m_stride : 1, minorStride = Steep ? 1 : m_stride;
                uint32_t* row = m_pixels + int64_t(a) * majorStride;
                do {
                    row[int64_t(b >> 16) * minorStride] = m_colour;
                    row += majorStride;
                    b += step;
                } while (++a < aEnd);
                m_last = end;
                return;
            }
            do {
                if (Steep)
                    Set(b >> 16, a);
                else
                    Set(a, b >> 16);
                b += step;
            } while (++a < aEnd);
        }
        m_last = end;
    }

    uint32_t* m_pixels;
    int m_stride;
    QRect m_clip;
    uint32_t m_colour;
    CPixelRun m_last;
    int m_direction = 0; // none yet
    bool m_aligned = false;
    // The vertical run held back: rows m_runTop..m_runBottom of column m_runX (none
    // while m_runTop > m_runBottom).
    int m_runX = INT_MIN;
    int m_runTop = 0;
    int m_runBottom = -1;
};

} // namespace

bool SetThinPolylinePixels(QImage& image, const QRect& clip, const QPoint* points, int count, QRgb colour)
{
    if (count < 2)
        return true;
    // Room for positions in 1/64 pixel shifted by ten bits.
    constexpr int kLargest = 8192;
    const int width = image.width(), height = image.height();
    if (width > kLargest || height > kLargest || points[0] == points[count - 1])
        return false;
    for (int i = 0; i < count; ++i) {
        const QPoint p = points[i];
        if (p.x() < 0 || p.y() < 0 || p.x() > width || p.y() > height)
            return false;
    }
    const QRect inside = clip & image.rect();
    if (inside.isEmpty())
        return true;
    CThinStroker stroker(image, inside, colour);
    for (int i = 1; i < count; ++i)
        stroker.Stroke(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
    stroker.Flush();
    return true;
}

bool IsWholePixelShift(const QTransform& transform)
{
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::trunc(transform.dx()) &&
           transform.dy() == std::trunc(transform.dy()) && std::abs(transform.dx()) <= 1e6 &&
           std::abs(transform.dy()) <= 1e6;
}

QImage* DirectPixelTarget(QPainter& painter, QPoint* shift, QRect* clip)
{
    QPaintDevice* device = painter.device();
    QPaintEngine* engine = painter.paintEngine();
    if (!device || !engine || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image)
        return nullptr;
    QImage* target = static_cast<QImage*>(device);
    if (target->format() != QImage::Format_RGB32 && target->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform& transform = painter.deviceTransform();
    if (target->devicePixelRatio() != 1.0 || !target->isDetached() || !IsWholePixelShift(transform))
        return nullptr;
    if (painter.testRenderHint(QPainter::Antialiasing) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    const QPoint offset(int(transform.dx()), int(transform.dy()));
    QRect bounds = target->rect();
    if (painter.hasClipping()) {
        const QRegion region = painter.clipRegion().translated(offset);
        if (region.rectCount() > 1)
            return nullptr;
        bounds &= region.boundingRect();
    }
    *shift = offset;
    *clip = bounds;
    return target;
}

bool ThinPolylineTarget(QPainter& painter, QImage** image, QRect* clip, QRgb* colour)
{
    QPoint shift;
    QImage* target = DirectPixelTarget(painter, &shift, clip);
    if (!target || !shift.isNull())
        return false;
    const QPen pen = painter.pen();
    if (pen.style() != Qt::SolidLine || pen.widthF() != 0.0 || pen.capStyle() != Qt::FlatCap ||
        pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
        return false;
    *image = target;
    *colour = pen.color().rgb();
    return true;
}

} // namespace platform
