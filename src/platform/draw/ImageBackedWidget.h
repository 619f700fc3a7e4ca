// A window whose picture lives in an off-screen image: the whole picture is drawn into
// the image when the window was invalidated or resized, the paint event only copies it,
// and DrawOnImage lets new data or a cursor line be drawn in place between repaints.
#pragma once

#include <QWidget>

class QPainter;

#include <functional>

#include "platform/draw/OffscreenImage.h"

namespace platform {

class CDC;

class CImageBackedWidget : public QWidget {
public:
    explicit CImageBackedWidget(QWidget* parent = nullptr);

    // The whole picture is drawn again at the next paint.
    void Invalidate();
    // The whole picture is drawn again now, and the window repainted.
    void RedrawNow();
    // Runs draw on a prepared context over the picture and shows the result, repainting
    // only the part of the window whose picture it changed. False (and nothing drawn)
    // when the picture is not current; the caller then invalidates.
    bool DrawOnImage(const std::function<void(CDC*)>& draw);
    // The picture as last drawn (brought up to date first when it was invalidated).
    const QImage& Picture();

protected:
    // Sets up the mapping of a context over the picture; by default the logical square
    // onto the whole picture.
    virtual void OnPrepareDC(CDC* pDC);
    // Draws the whole picture; the image was filled with white first.
    virtual void OnDraw(CDC* pDC) = 0;
    // Draws on the window over the copied picture, in the window's pixels: what must
    // leave no trace in the picture (rubber bands, trackers). Nothing by default.
    virtual void PaintOverlay(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The window's size in the screen's physical pixels: the size the picture must have.
    QSize PixelSize() const;
    // Matches the picture to the window and redraws it when needed.
    void BringUpToDate();

    COffscreenImage m_image;
    bool m_dirty = true;
};

} // namespace platform
