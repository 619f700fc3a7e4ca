// An off-screen picture behind a window: the graph is drawn into it once, new data and
// the tracking cursor line are drawn into it in place, and the window only copies it
// to the screen. Its pixels are the screen's physical pixels, and its resolution is the
// screen's, so pens and fonts come out as they would on the window itself.
#pragma once

#include <QImage>
#include <QSize>

#include "platform/draw/DrawTypes.h"

class QPainter;
class QRect;

namespace platform {

class COffscreenImage {
public:
    // Makes the picture size pixels at dpi; true when it was (re)made, so everything
    // on it must be drawn again. A size without area frees it.
    bool Resize(const QSize& size, int dpiX = 96, int dpiY = 96);
    bool IsNull() const { return m_image.isNull(); }
    QSize Size() const { return m_image.size(); }
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    void Fill(COLORREF color);
    // Copies the picture into target (one picture pixel per device pixel when target
    // is the picture's size in the painter's device-independent pixels).
    void PaintOnto(QPainter& painter, const QRect& target) const;

private:
    QImage m_image;
};

} // namespace platform
