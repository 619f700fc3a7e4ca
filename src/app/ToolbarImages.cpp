// Toolbar images: a few of the style's standard icons and small line drawings for the rest.
#include "app/ToolbarImages.h"

#include "app/CommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <functional>

namespace {

constexpr int IMAGE_SIZE = 16;

// A 16 x 16 image drawn by draw with a dark pen of one pixel on a transparent ground.
QIcon Drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(IMAGE_SIZE, IMAGE_SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    draw(painter);
    painter.end();
    return QIcon(pixmap);
}

void Page(QPainter& p, int x, int y, int w, int h)
{
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
    for (int line = y + 3; line < y + h - 1; line += 2)
        p.drawLine(x + 2, line, x + w - 2, line);
}

void Magnifier(QPainter& p, bool plus)
{
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(1, 1, 9, 9);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawLine(9, 9, 14, 14);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.drawLine(3, 5, 8, 5);
    if (plus)
        p.drawLine(5, 3, 5, 8);
}

// The image of a command as loaded, before its disabled form is added.
QIcon LoadedImage(unsigned commandId, const QStyle* style);

// The icon with a disabled form faded to a third of its strength. The form the style
// derives by itself keeps dark images dark, so a disabled button would look enabled.
QIcon WithFadedDisabledForm(const QIcon& loaded)
{
    if (loaded.isNull())
        return loaded;
    const QPixmap normal = loaded.pixmap(IMAGE_SIZE, IMAGE_SIZE);
    QPixmap faded(normal.size());
    faded.setDevicePixelRatio(normal.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.3);
    painter.drawPixmap(0, 0, normal);
    painter.end();
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(faded, QIcon::Disabled);
    return icon;
}

} // namespace

QIcon ToolbarImage(unsigned commandId, const QStyle* style)
{
    return WithFadedDisabledForm(LoadedImage(commandId, style));
}

namespace {

QIcon LoadedImage(unsigned commandId, const QStyle* style)
{
    switch (commandId) {
    case ID_FILE_NEW:
        return style->standardIcon(QStyle::SP_FileIcon);
    case ID_FILE_OPEN:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    case ID_FILE_SAVE:
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    case ID_ACQUISITION_START:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case ID_ACQUISITION_STOP_AT_END:
        return style->standardIcon(QStyle::SP_MediaPause);
    case ID_ACQUISITION_STOP_NOW:
        return style->standardIcon(QStyle::SP_MediaStop);
    case ID_ACQUISITION_CONTINUE:
        return style->standardIcon(QStyle::SP_MediaSeekForward);
    case ID_EDIT_COPY:
        return Drawn([](QPainter& p) {
            Page(p, 1, 1, 8, 10);
            Page(p, 6, 4, 8, 11);
        });
    case ID_EDIT_PASTE:
        return Drawn([](QPainter& p) {
            p.setBrush(QColor(200, 160, 100));
            p.drawRect(1, 2, 10, 13);
            p.setBrush(QColor(120, 120, 120));
            p.drawRect(4, 1, 4, 2);
            Page(p, 6, 6, 8, 9);
        });
    case ID_FILE_PRINT:
        return Drawn([](QPainter& p) {
            Page(p, 4, 1, 8, 6);
            p.setBrush(QColor(190, 190, 190));
            p.drawRect(1, 7, 14, 6);
            p.setBrush(Qt::white);
            p.drawRect(4, 11, 8, 4);
        });
    case ID_APP_ABOUT:
        return Drawn([](QPainter& p) {
            p.setBrush(QColor(220, 235, 250));
            p.drawEllipse(1, 1, 13, 13);
            QFont font = p.font();
            font.setPixelSize(11);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        });
    case ID_ACQUISITION_SETTINGS:
        return Drawn([](QPainter& p) {
            for (int i = 0; i < 3; ++i) {
                const int y = 3 + 5 * i;
                const int knob = (i == 1) ? 9 : 4 + 3 * i;
                p.drawLine(1, y, 14, y);
                p.setBrush(QColor(120, 160, 210));
                p.drawRect(knob - 1, y - 2, 3, 4);
            }
        });
    case ID_VIEW_ZOOM:
        return Drawn([](QPainter& p) { Magnifier(p, true); });
    case ID_VIEW_RESTORE:
        return Drawn([](QPainter& p) { Magnifier(p, false); });
    case ID_EDIT_MARK_TRACK:
        return Drawn([](QPainter& p) {
            QPainterPath curve;
            curve.moveTo(0, 13);
            curve.cubicTo(5, 13, 6, 2, 9, 2);
            curve.cubicTo(11, 2, 12, 12, 15, 12);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(30, 90, 180), 1));
            p.drawPath(curve);
            p.setPen(QPen(QColor(200, 30, 30), 1));
            p.drawLine(9, 0, 9, 15);
        });
    default:
        return QIcon();
    }
}

} // namespace
