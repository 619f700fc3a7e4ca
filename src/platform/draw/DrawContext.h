// The drawing context: lines, rectangles, text and images in logical units over a
// QPainter, with the graphs' mapping of a logical square of 32767 x 32767 stretched
// onto a device rectangle. The same calls draw on an image, a widget, a printer or a PDF.
//
// Everything is converted to device pixels before it reaches the painter, so text and
// pen ends keep their device shape however unevenly the two axes are scaled: a font's
// logical height becomes a device pixel height through the vertical scale and its width
// follows the face's own proportions; a pen's logical width goes through the horizontal
// scale. Resolution (LOGPIXELSX/Y) is the device's, so a 10-point font made with
// CreatePointFont is 10 points tall on every device.
#pragma once

#include <QFont>
#include <QPainter>

#include <memory>
#include <vector>

#include "platform/draw/Brush.h"
#include "platform/draw/DrawTypes.h"
#include "platform/draw/Font.h"
#include "platform/draw/Geometry.h"
#include "platform/draw/Pen.h"

class QImage;
class QPaintDevice;

namespace platform {

class CDeviceFont;

// The logical extent of the graphs' mapping in both directions.
constexpr int LOGICAL_EXTENT = 32767;

class CDC {
public:
    // Draws on device through a painter of its own, begun here and ended by the
    // destructor. IsValid() is false when the painter could not begin.
    explicit CDC(QPaintDevice* device);
    // Draws through a painter that is already active (a widget's paint event, the pages
    // of a print job). The painter's state is saved here and restored by the destructor.
    explicit CDC(QPainter* painter);
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    bool IsValid() const { return m_painter && m_painter->isActive(); }
    QPainter* GetPainter() const { return m_painter; }
    QPaintDevice* GetDevice() const { return m_device; }

    // Device ------------------------------------------------------------------------
    // LOGPIXELSX, LOGPIXELSY (the device's resolution), HORZRES, VERTRES (its size in
    // pixels), HORZSIZE, VERTSIZE (its size in millimetres); 0 for anything else.
    int GetDeviceCaps(int index) const;
    // True on a printer (found from the device) or when the caller said so (a PDF page).
    bool IsPrinting() const { return m_printing; }
    void SetPrinting(bool printing) { m_printing = printing; }

    // Mapping -----------------------------------------------------------------------
    // MM_TEXT (identity; the default) or MM_ANISOTROPIC (window extent onto viewport
    // extent, each axis scaled on its own; a negative extent flips the axis).
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    CSize SetWindowExt(int cx, int cy);
    CSize SetViewportExt(int cx, int cy);
    CPoint SetWindowOrg(int x, int y);
    CPoint SetViewportOrg(int x, int y);
    CSize GetWindowExt() const;
    CSize GetViewportExt() const;
    CPoint GetWindowOrg() const { return m_windowOrg; }
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    // The graphs' mapping: logical (0, 0) .. (32767, 32767) onto deviceRect, y downward.
    void MapLogicalSquare(const CRect& deviceRect);

    // Points are converted with the origins, sizes and rectangles' extents without the
    // sign of the mapping (a size is always as long as it is in the other unit).
    void LPtoDP(CPoint* points, int count = 1) const;
    void LPtoDP(CRect* rect) const;
    void LPtoDP(CSize* size) const;
    void DPtoLP(CPoint* points, int count = 1) const;
    void DPtoLP(CRect* rect) const;
    void DPtoLP(CSize* size) const;

    // Drawing objects: selecting one returns the one it replaces, to be selected again.
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    CFont SelectObject(const CFont& font);
    const CPen& GetCurrentPen() const { return m_pen; }
    const CBrush& GetCurrentBrush() const { return m_brush; }
    const CFont& GetCurrentFont() const { return m_font; }

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    // OPAQUE (the default) fills the text cell with the background colour first.
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    // TA_LEFT/TA_CENTER/TA_RIGHT or-ed with TA_TOP/TA_BASELINE/TA_BOTTOM: which point
    // of the text TextOut puts at its logical point. The default is TA_LEFT | TA_TOP.
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const { return m_textAlign; }
    // R2_COPYPEN (the default), R2_NOT, R2_XORPEN or R2_NOP for lines and rectangles.
    // The inverting operations work on images and widgets; on a printer or a PDF they
    // draw nothing.
    int SetROP2(int mode);
    int GetROP2() const { return m_rop2; }

    // Lines and shapes with the current pen (shapes filled with the current brush).
    // A one-pixel horizontal or vertical line covers its start point but not its end
    // point (a slanted one leaves out one of its two end pixels); the segments of a
    // polyline meet without overlapping.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(const CPoint& p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(const CPoint& p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_position; }
    bool Polyline(const CPoint* points, int count);
    // The same polyline through points already in device pixels.
    bool PolylineDevice(const QPoint* points, int count);
    // The outline covers left..right-1 and top..bottom-1 in device pixels.
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    void FillSolidRect(const CRect& rect, COLORREF color);

    // Text in the current font and text colour, placed by the text alignment (the
    // font's escapement turns the line about that point). Tabs and line ends are not
    // interpreted.
    bool TextOut(int x, int y, const QString& text);
    // Width and cell height of text as one line, in logical units.
    CSize GetTextExtent(const QString& text) const;
    bool GetTextMetrics(TEXTMETRIC* metrics) const;
    // The device font the current font becomes on this context.
    QFont GetDeviceFont() const;

    // Copies image unscaled (one image pixel per device pixel) with its top-left at the
    // logical point (x, y).
    void DrawImage(int x, int y, const QImage& image);

    // Clipping: IntersectClipRect narrows the clip to a logical rectangle;
    // SelectClipRect replaces it by a device rectangle, or removes it with nullptr.
    void IntersectClipRect(const CRect& logical);
    void SelectClipRect(const CRect* device);
    bool HasClip() const { return m_hasClip; }

    // Bounds: while on, every drawing call adds the pixels it may have changed (inside
    // the clip and the device, in the painter's coordinates) to one rectangle, so that a
    // caller that drew a little can show just that part. Turning it on starts an empty
    // rectangle. Text covers the whole device.
    void SetBoundsAccumulation(bool on);
    QRect GetDeviceBounds() const { return m_bounds; }

private:
    void Init();
    // Sets the painter's pen from the current pen; true for a one-pixel pen, which
    // gets thinCap.
    bool ApplyPen(Qt::PenCapStyle thinCap);
    void ApplyRop();
    void RestoreCompositionMode();
    // Adds a device rectangle to the bounds, grown by margin pixels on every side.
    void AddBounds(const QRect& device, int margin = 0);
    // The pixels a line of the current pen may reach beyond its path.
    int PenMargin() const;
    // Sets the pixels of the thin straight line a..b (device pixels, both ends set) in
    // the current pen's colour and dashes straight into the image under the painter,
    // the very pixels the painter's one-pixel pen gives the line; false, with nothing
    // drawn, when the painter is not drawing plainly on a 32-bit image (the caller then
    // draws through it).
    bool SetLinePixels(QPoint a, QPoint b);
    bool DrawsLines() const;
    // Strokes the count device points that point(i) gives with the current pen.
    template <typename DevicePoint>
    bool StrokePolyline(int count, DevicePoint point);
    // Draws device points with the painter's pen as it stands.
    void DrawDevicePolyline(const QPoint* points, int count);
    int DeviceLength(int logical, bool horizontal) const;
    int LogicalLength(int device, bool horizontal) const;
    // The pixel height of a font on this context under the application font.
    int FontPixels(const LOGFONT& font, const QFont& appFont) const;
    // The device font of a LOGFONT at that height, made from the application font.
    static QFont MakeDeviceFont(const LOGFONT& font, QFont appFont, int pixels);
    // The current font as kept between drawings (null where it is not kept).
    CDeviceFont* KeptFont() const;

    QPainter* m_painter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    QPaintDevice* m_device = nullptr;
    bool m_printing = false;
    bool m_rasterOps = false;
    // The device is a 32-bit image drawn on by the raster engine.

    int m_mapMode = MM_TEXT;
    CSize m_windowExt{1, 1};
    CSize m_viewportExt{1, 1};
    CPoint m_windowOrg;
    CPoint m_viewportOrg;

    CPen m_pen{PS_SOLID, 0, RGB(0, 0, 0)};
    CBrush m_brush{RGB(255, 255, 255)};
    CFont m_font;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    unsigned m_textAlign = TA_LEFT | TA_TOP;
    int m_rop2 = R2_COPYPEN;
    CPoint m_position;
    bool m_hasClip = false;
    QRect m_clipRect; // the clip in device pixels while m_hasClip
    bool m_accumulateBounds = false;
    QRect m_bounds;
    // Polyline's device points, kept so that drawing a curve allocates nothing.
    std::vector<QPoint> m_polylineBuffer;
};

// The colour of a COLORREF.
QColor ToQColor(COLORREF color);

} // namespace platform
