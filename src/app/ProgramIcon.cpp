// The program's icon: a spectrum's peak on a round blue face.
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

QPixmap ProgramIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
    painter.drawEllipse(QRectF(0.04 * s, 0.04 * s, 0.92 * s, 0.92 * s));

    // A derivative peak across the face, as a differentiated Auger line looks.
    QPainterPath curve;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double x = -1.0 + 2.0 * i / steps;
        const double y = -x * std::exp(-8.0 * x * x) * 2.2;
        const QPointF point(s * (0.5 + 0.36 * x), s * (0.5 + 0.3 * y));
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xf2, 0xc1, 0x2e), std::max(1.0, s / 16.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(curve);
    return pixmap;
}
