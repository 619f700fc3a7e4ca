// The window drawn from an off-screen image.
#include "platform/draw/ImageBackedWidget.h"

#include "platform/draw/DrawContext.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace platform {

CImageBackedWidget::CImageBackedWidget(QWidget* parent) : QWidget(parent)
{
    // Every paint covers the whole window with the picture or white, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CImageBackedWidget::Invalidate()
{
    m_dirty = true;
    update();
}

void CImageBackedWidget::RedrawNow()
{
    m_dirty = true;
    // The picture is redrawn before repaint(), so the immediate paint copies the new picture.
    BringUpToDate();
    repaint();
}

void CImageBackedWidget::OnPrepareDC(CDC* pDC)
{
    const QSize size = m_image.Size();
    pDC->MapLogicalSquare(CRect(0, 0, size.width(), size.height()));
}

QSize CImageBackedWidget::PixelSize() const
{
    const qreal ratio = devicePixelRatioF();
    // For example, a window 100 wide at ratio 1.5 needs a picture 150 pixels wide.
    return QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
}

void CImageBackedWidget::BringUpToDate()
{
    const qreal ratio = devicePixelRatioF();
    // The resolution is scaled by the same ratio, so point-sized fonts keep their size on the
    // larger picture; a size change forces a full redraw.
    if (m_image.Resize(PixelSize(), int(std::lround(logicalDpiX() * ratio)), int(std::lround(logicalDpiY() * ratio))))
        m_dirty = true;
    if (!m_dirty || m_image.IsNull())
        return;
    // Cleared before drawing, so an invalid context still leaves the picture marked current.
    m_dirty = false;
    m_image.Fill(RGB(255, 255, 255));
    CDC dc(&m_image.Image());
    if (!dc.IsValid())
        return;
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

bool CImageBackedWidget::DrawOnImage(const std::function<void(CDC*)>& draw)
{
    // Drawing in place needs a current picture of the window's size; otherwise the partial drawing
    // would be lost at the next full redraw.
    if (m_dirty || m_image.IsNull() || m_image.Size() != PixelSize())
        return false;
    QRect changed;
    {
        // The inner scope ends the painter before the window is asked to repaint.
        CDC dc(&m_image.Image());
        if (!dc.IsValid())
            return false;
        OnPrepareDC(&dc);
        dc.SetBoundsAccumulation(true);
        draw(&dc);
        changed = dc.GetDeviceBounds();
    }
    // Only the window's pixels over the changed part of the picture are painted again.
    if (!changed.isEmpty()) {
        const qreal ratio = devicePixelRatioF();
        // The bounds are in picture pixels and are divided back to window units; toAlignedRect
        // rounds outward.
        const QRectF logical(changed.x() / ratio, changed.y() / ratio, changed.width() / ratio,
                             changed.height() / ratio);
        update(logical.toAlignedRect() & rect());
    }
    return true;
}

const QImage& CImageBackedWidget::Picture()
{
    BringUpToDate();
    return m_image.Image();
}

void CImageBackedWidget::paintEvent(QPaintEvent* event)
{
    (void)event;
    BringUpToDate();
    QPainter painter(this);
    if (m_image.IsNull())
        painter.fillRect(rect(), Qt::white);
    else
        m_image.PaintOnto(painter, rect());
    PaintOverlay(painter);
}

void CImageBackedWidget::PaintOverlay(QPainter&) {}

void CImageBackedWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize may not change the picture's size.
    m_dirty = true;
}

} // namespace platform
