// The off-screen picture behind a window.
#include "platform/draw/OffscreenImage.h"

#include "platform/draw/DrawContext.h"

#include <QPainter>
#include <QRect>

#include <cmath>

namespace platform {

namespace {
// Converts pixels per inch to pixels per metre, rounded: 96 dpi gives 96 / 0.0254 = 3779.5, stored
// as 3780.
int DotsPerMeter(int dpi) { return int(std::lround(dpi / 0.0254)); }
} // namespace

bool COffscreenImage::Resize(const QSize& size, int dpiX, int dpiY)
{
    if (size.isEmpty()) {
        const bool had = !m_image.isNull();
        m_image = QImage();
        return had;
    }
    // A null picture never counts as matching, so any non-empty size makes one; otherwise the dpi
    // is compared through the dots per metre set below.
    const bool sameDpi = !m_image.isNull() && m_image.logicalDpiX() == dpiX && m_image.logicalDpiY() == dpiY;
    if (m_image.size() == size && sameDpi)
        return false;
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.setDotsPerMeterX(DotsPerMeter(dpiX));
    m_image.setDotsPerMeterY(DotsPerMeter(dpiY));
    // A new QImage's pixels start uninitialised, so it is filled white until the graph is drawn on
    // it.
    m_image.fill(Qt::white);
    return true;
}

void COffscreenImage::Fill(COLORREF color)
{
    if (!m_image.isNull())
        m_image.fill(ToQColor(color));
}

void COffscreenImage::PaintOnto(QPainter& painter, const QRect& target) const
{
    if (!m_image.isNull())
        painter.drawImage(QRectF(target), m_image);
}

} // namespace platform
