// The program's icons: each picture rendered at the size asked for, so that it stays sharp
// from a title bar's 16 pixels to a task switcher's 128.
#include "app/ProgramIcon.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures live in this library's resources (outside any namespace, as the resource
// system asks).
static void LoadPictures() { Q_INIT_RESOURCE(icons); }

namespace {

QPixmap Rendered(const QString& picture, int size)
{
    LoadPictures();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(picture);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon WindowIcon(const QString& picture)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(Rendered(picture, size));
    return icon;
}

const QString PROGRAM_PICTURE = QStringLiteral(":/icons/program.svg");
const QString DOCUMENT_PICTURE = QStringLiteral(":/icons/document.svg");

} // namespace

QPixmap ProgramIcon(int size) { return Rendered(PROGRAM_PICTURE, size); }

QIcon ProgramWindowIcon()
{
    static const QIcon icon = WindowIcon(PROGRAM_PICTURE);
    return icon;
}

QIcon DocumentWindowIcon()
{
    static const QIcon icon = WindowIcon(DOCUMENT_PICTURE);
    return icon;
}
