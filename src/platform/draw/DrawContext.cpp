// The drawing context over QPainter: mapping, conversions, pens, fonts and text.
#include "platform/draw/DrawContext.h"

#include "platform/draw/TextCache.h"
#include "platform/draw/ThinPolyline.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPrinter>
#include <QVector>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

void SetFaceName(LOGFONT& font, const QString& face)
{
    const qsizetype n = std::min<qsizetype>(face.size(), LF_FACESIZE - 1);
    for (qsizetype i = 0; i < LF_FACESIZE; ++i)
        font.lfFaceName[i] = i < n ? char16_t(face.at(i).unicode()) : u'\0';
}

QString FaceName(const LOGFONT& font)
{
    int n = 0;
    while (n < LF_FACESIZE && font.lfFaceName[n] != u'\0')
        ++n;
    return QString(reinterpret_cast<const QChar*>(font.lfFaceName), n);
}

QColor ToQColor(COLORREF color)
{
    return QColor(int(GetRValue(color)), int(GetGValue(color)), int(GetBValue(color)));
}

namespace {

// Stroke patterns of the styled pens in pen widths: long dashes, dots and their mixes.
QVector<qreal> DashPattern(int style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Ends of the dashes and gaps of a styled pen, in 64ths of a pixel, as the raster
// painter's one-pixel pen lays them along a line: forward from the line's first pixel, and
// the same pattern backward for a line drawn toward lower coordinates.
struct DashSteps {
    int size = 0;
    int length = 0;
    int forward[6] = {};
    int backward[6] = {};
};

DashSteps DashStepsOf(int style)
{
    DashSteps steps;
    const QVector<qreal> dashes = DashPattern(style);
    steps.size = int(dashes.size());
    for (int i = 0, end = 0; i < steps.size; ++i)
        steps.forward[i] = end += int(std::max(1.0, dashes[i] * 64.0));
    for (int i = 0, end = 0; i < steps.size; ++i)
        steps.backward[i] = end += int(std::max(1.0, dashes[steps.size - 1 - i] * 64.0));
    steps.length = steps.size ? steps.forward[steps.size - 1] : 0;
    return steps;
}

// No transformation, or a move by whole pixels.
// Points from one unit to the other: from the origin and extent of one side of the
// mapping to those of the other.
void MapPoints(CPoint* points, int count, CPoint fromOrg, CSize fromExt, CPoint toOrg, CSize toExt)
{
    for (int i = 0; i < count; ++i) {
        points[i].x = MulDiv(points[i].x - fromOrg.x, toExt.cx, fromExt.cx) + toOrg.x;
        points[i].y = MulDiv(points[i].y - fromOrg.y, toExt.cy, fromExt.cy) + toOrg.y;
    }
}

// A length along one axis from one unit to the other, whatever the sign of the mapping.
int ScaleLength(int length, bool horizontal, CSize fromExt, CSize toExt)
{
    return horizontal ? MulDiv(length, std::abs(toExt.cx), std::abs(fromExt.cx))
                      : MulDiv(length, std::abs(toExt.cy), std::abs(fromExt.cy));
}

} // namespace

CDC::CDC(QPaintDevice* device) : m_device(device)
{
    if (device) {
        m_ownPainter = std::make_unique<QPainter>();
        if (m_ownPainter->begin(device))
            m_painter = m_ownPainter.get();
    }
    Init();
}

CDC::CDC(QPainter* painter) : m_painter(painter)
{
    if (m_painter && m_painter->isActive()) {
        m_device = m_painter->device();
        m_painter->save();
    } else {
        m_painter = nullptr;
    }
    Init();
}

CDC::~CDC()
{
    if (!m_painter)
        return;
    if (m_ownPainter)
        m_ownPainter->end();
    else
        m_painter->restore();
}

void CDC::Init()
{
    m_printing = dynamic_cast<QPrinter*>(m_device) != nullptr;
    if (!m_painter)
        return;
    m_rasterOps = m_painter->paintEngine() && m_painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    m_painter->setClipping(false);
}

int CDC::GetDeviceCaps(int index) const
{
    if (!m_device)
        return 0;
    switch (index) {
    case LOGPIXELSX: return m_device->logicalDpiX();
    case LOGPIXELSY: return m_device->logicalDpiY();
    case HORZRES: return m_device->width();
    case VERTRES: return m_device->height();
    case HORZSIZE: return m_device->widthMM();
    case VERTSIZE: return m_device->heightMM();
    default: return 0;
    }
}

// Mapping ------------------------------------------------------------------------------

int CDC::SetMapMode(int mode)
{
    const int old = m_mapMode;
    if (mode == MM_TEXT || mode == MM_ANISOTROPIC)
        m_mapMode = mode;
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = m_windowExt;
    if (cx != 0 && cy != 0)
        m_windowExt = {cx, cy};
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = m_viewportExt;
    if (cx != 0 && cy != 0)
        m_viewportExt = {cx, cy};
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y) { return std::exchange(m_windowOrg, CPoint(x, y)); }
CPoint CDC::SetViewportOrg(int x, int y) { return std::exchange(m_viewportOrg, CPoint(x, y)); }

CSize CDC::GetWindowExt() const { return m_mapMode == MM_ANISOTROPIC ? m_windowExt : CSize(1, 1); }
CSize CDC::GetViewportExt() const { return m_mapMode == MM_ANISOTROPIC ? m_viewportExt : CSize(1, 1); }

void CDC::MapLogicalSquare(const CRect& deviceRect)
{
    SetMapMode(MM_ANISOTROPIC);
    SetWindowOrg(0, 0);
    SetWindowExt(LOGICAL_EXTENT, LOGICAL_EXTENT);
    SetViewportOrg(deviceRect.left, deviceRect.top);
    SetViewportExt(deviceRect.Width() > 0 ? deviceRect.Width() : 1, deviceRect.Height() > 0 ? deviceRect.Height() : 1);
}

void CDC::LPtoDP(CPoint* points, int count) const
{
    MapPoints(points, count, m_windowOrg, GetWindowExt(), m_viewportOrg, GetViewportExt());
}

void CDC::DPtoLP(CPoint* points, int count) const
{
    MapPoints(points, count, m_viewportOrg, GetViewportExt(), m_windowOrg, GetWindowExt());
}

void CDC::LPtoDP(CRect* rect) const { LPtoDP(reinterpret_cast<CPoint*>(rect), 2); }
void CDC::DPtoLP(CRect* rect) const { DPtoLP(reinterpret_cast<CPoint*>(rect), 2); }

int CDC::DeviceLength(int logical, bool horizontal) const
{
    return ScaleLength(logical, horizontal, GetWindowExt(), GetViewportExt());
}

int CDC::LogicalLength(int device, bool horizontal) const
{
    return ScaleLength(device, horizontal, GetViewportExt(), GetWindowExt());
}

void CDC::LPtoDP(CSize* size) const
{
    size->cx = DeviceLength(size->cx, true);
    size->cy = DeviceLength(size->cy, false);
}

void CDC::DPtoLP(CSize* size) const
{
    size->cx = LogicalLength(size->cx, true);
    size->cy = LogicalLength(size->cy, false);
}

static_assert(sizeof(CRect) == 2 * sizeof(CPoint), "a rectangle is its two corners");

// Objects and modes -------------------------------------------------------------------

CPen CDC::SelectObject(const CPen& pen)
{
    return std::exchange(m_pen, pen.IsCreated() ? pen : CPen(PS_SOLID, 0, RGB(0, 0, 0)));
}

CBrush CDC::SelectObject(const CBrush& brush) { return std::exchange(m_brush, brush); }
CFont CDC::SelectObject(const CFont& font) { return std::exchange(m_font, font); }
COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(m_textColor, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color); }
unsigned CDC::SetTextAlign(unsigned align) { return std::exchange(m_textAlign, align); }

int CDC::SetBkMode(int mode)
{
    const int old = m_bkMode;
    if (mode == TRANSPARENT || mode == OPAQUE)
        m_bkMode = mode;
    return old;
}

int CDC::SetROP2(int mode)
{
    const int old = m_rop2;
    if (mode == R2_COPYPEN || mode == R2_NOT || mode == R2_XORPEN || mode == R2_NOP)
        m_rop2 = mode;
    return old;
}

bool CDC::DrawsLines() const
{
    if (!m_painter || m_rop2 == R2_NOP)
        return false;
    return m_rop2 == R2_COPYPEN || m_rasterOps;
}

void CDC::ApplyRop()
{
    switch (m_rop2) {
    case R2_NOT: m_painter->setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case R2_XORPEN: m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

void CDC::RestoreCompositionMode() { m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver); }

bool CDC::SetLinePixels(QPoint a, QPoint b)
{
    // Only a plain, opaque, aliased drawing moved by whole pixels at most, clipped to one
    // rectangle at most, sets the pixels one can tell beforehand.
    QPoint offset;
    QRect clip;
    QImage* image = m_rop2 == R2_COPYPEN ? DirectPixelTarget(*m_painter, &offset, &clip) : nullptr;
    if (!image)
        return false;
    const int width = image->width(), height = image->height();
    a += offset;
    b += offset;
    // The painter first cuts a line to a pixel beyond the picture, which moves its dashes:
    // such lines stay with it.
    for (const QPoint& p : {a, b}) {
        if (p.x() < -1 || p.x() > width + 1 || p.y() < -1 || p.y() > height + 1)
            return false;
    }
    auto* pixels = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constBits()));
    const qsizetype stride = image->bytesPerLine() / qsizetype(sizeof(QRgb));
    const QRgb colour = 0xFF000000u | qRgb(int(GetRValue(m_pen.GetColor())), int(GetGValue(m_pen.GetColor())),
                                           int(GetBValue(m_pen.GetColor())));
    if (a == b) { // a lone point, never dashed
        if (clip.contains(a))
            pixels[a.y() * stride + a.x()] = colour;
        return true;
    }
    const bool vertical = a.x() == b.x();
    const int across = vertical ? a.x() : a.y();
    if (across < (vertical ? clip.left() : clip.top()) || across > (vertical ? clip.right() : clip.bottom()))
        return true;
    const int start = vertical ? a.y() : a.x(), end = vertical ? b.y() : b.x();
    const int low = std::min(start, end), high = std::max(start, end);
    const int first = std::max(low, vertical ? clip.top() : clip.left());
    const int last = std::min(high, vertical ? clip.bottom() : clip.right());
    if (first > last)
        return true;
    // Pixel k of the line is line[k * step].
    const qsizetype step = vertical ? stride : 1;
    QRgb* line = vertical ? pixels + across : pixels + qsizetype(across) * stride;

    static const DashSteps kSteps[] = {DashSteps(), DashStepsOf(PS_DASH), DashStepsOf(PS_DOT), DashStepsOf(PS_DASHDOT),
                                       DashStepsOf(PS_DASHDOTDOT)};
    const int style = m_pen.GetStyle();
    const DashSteps& steps = kSteps[style >= PS_DASH && style <= PS_DASHDOTDOT ? style : 0];
    if (steps.size == 0) {
        for (int k = first; k <= last; ++k)
            line[k * step] = colour;
        return true;
    }
    // The pattern runs from the line's first pixel, pixel centres at 32/64 into it; a line
    // drawn backward walks the reversed pattern from its far end, so that its dashes
    // start at its first pixel too.
    const bool backward = start > end;
    const int* ends = backward ? steps.backward : steps.forward;
    int offset64 = backward ? steps.length - 64 * (high - low + 1) + 32 : 32;
    offset64 %= steps.length;
    if (offset64 < 0)
        offset64 += steps.length;
    int index = 0;
    while (offset64 >= ends[index])
        ++index;
    const int on = backward ? 0 : 1;
    // Every dash and gap is whole pixels long, so the pattern repeats every period pixels:
    // one period from the line's first pixel, then pixel by pixel.
    const int period = steps.length / 64;
    bool lit[32];
    if (steps.length % 64 != 0 || period > 32)
        return false;
    for (int k = 0; k < period; ++k) {
        lit[k] = ((index + on) & 1) != 0;
        offset64 += 64;
        if (offset64 >= ends[index])
            index = index + 1 == steps.size ? 0 : index + 1;
        if (offset64 >= steps.length)
            offset64 -= steps.length;
    }
    // The lit pixels of a period, as steps from its start.
    qsizetype litSteps[32];
    int litCount = 0;
    for (int k = 0; k < period; ++k) {
        if (lit[k])
            litSteps[litCount++] = k * step;
    }
    int k = first;
    for (int phase = (first - low) % period; phase != 0 && k <= last; ++k, phase = phase + 1 == period ? 0 : phase + 1) {
        if (lit[phase])
            line[k * step] = colour;
    }
    for (QRgb* start = line + k * step; k + period - 1 <= last; k += period, start += period * step) {
        for (int j = 0; j < litCount; ++j)
            start[litSteps[j]] = colour;
    }
    for (int phase = 0; k <= last; ++k, ++phase) {
        if (lit[phase])
            line[k * step] = colour;
    }
    return true;
}

bool CDC::ApplyPen(Qt::PenCapStyle thinCap)
{
    if (m_pen.GetStyle() == PS_NULL) {
        m_painter->setPen(Qt::NoPen);
        return false;
    }
    QPen pen(ToQColor(m_pen.GetColor()));
    const int width = DeviceLength(m_pen.GetWidth(), true);
    const bool thin = width <= 1;
    if (thin) {
        pen.setWidth(0); // one device pixel on every device
        pen.setCapStyle(thinCap);
    } else {
        pen.setWidth(width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    QVector<qreal> dashes = DashPattern(m_pen.GetStyle());
    if (!dashes.isEmpty()) {
        // A hairline's pattern counts in device pixels, which on a page are far smaller than
        // the screen's (and a PDF takes a hairline's pattern as almost no length at all, so
        // its dots print as a solid line): on a page the thin pen is one device pixel wide
        // and its dashes and gaps as long as the screen's 96-dpi pixels make them.
        const int dpi = GetDeviceCaps(LOGPIXELSX);
        if (thin && IsPrinting() && dpi > 96) {
            pen.setWidth(1);
            for (qreal& length : dashes)
                length = length * dpi / 96.0;
        }
        pen.setDashPattern(dashes);
    }
    m_painter->setPen(pen);
    return thin;
}

// Lines and shapes ----------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y) { return std::exchange(m_position, CPoint(x, y)); }

bool CDC::LineTo(int x, int y)
{
    CPoint ends[2] = {m_position, {x, y}};
    m_position = {x, y};
    if (!DrawsLines())
        return m_painter != nullptr;
    LPtoDP(ends, 2);
    if (ends[0] == ends[1])
        return true;
    ApplyRop();
    QPoint from = ends[0].ToQPoint();
    QPoint to = ends[1].ToQPoint();
    if (m_accumulateBounds)
        AddBounds(QRect(from, to).normalized(), PenMargin());
    // A thin straight line stops one pixel short of its end, exactly; other lines leave
    // out one end pixel as the painter chooses.
    const bool straight = from.x() == to.x() || from.y() == to.y();
    const QPoint shortened =
        to - QPoint(to.x() > from.x() ? 1 : to.x() < from.x() ? -1 : 0, to.y() > from.y() ? 1 : to.y() < from.y() ? -1 : 0);
    // Thin straight lines on an image (grid, axes, ticks) are set pixel by pixel, far
    // cheaper than through the painter's dashing, with the same pixels.
    if (straight && m_pen.GetStyle() != PS_NULL && DeviceLength(m_pen.GetWidth(), true) <= 1 &&
        SetLinePixels(from, shortened))
        return true;
    if (ApplyPen(straight ? Qt::SquareCap : Qt::FlatCap) && straight)
        to = shortened;
    m_painter->drawLine(from, to);
    RestoreCompositionMode();
    return true;
}

bool CDC::Polyline(const CPoint* points, int count)
{
    const CSize windowExt = GetWindowExt(), viewportExt = GetViewportExt();
    return StrokePolyline(count, [&](int i) {
        return QPoint(MulDiv(points[i].x - m_windowOrg.x, viewportExt.cx, windowExt.cx) + m_viewportOrg.x,
                      MulDiv(points[i].y - m_windowOrg.y, viewportExt.cy, windowExt.cy) + m_viewportOrg.y);
    });
}

bool CDC::PolylineDevice(const QPoint* points, int count)
{
    return StrokePolyline(count, [points](int i) { return points[i]; });
}

void CDC::DrawDevicePolyline(const QPoint* points, int count)
{
    // A wide solid pen with round caps and joins strokes the union of its segments with
    // a disc at each point, so a long line drawn as pieces that share their end points is
    // the same line; the painter's stroke of one long, dense polyline (a curve of many
    // points, columns of short steps up and down) costs far more than the pieces'. Dashes
    // would start again at each piece, and a raster operation would meet the shared
    // points twice, so those lines are drawn whole.
    constexpr int PIECE_SEGMENTS = 64;
    const QPen& pen = m_painter->pen();
    const bool pieces = count > PIECE_SEGMENTS + 1 && pen.width() > 1 && pen.style() == Qt::SolidLine &&
                        pen.capStyle() == Qt::RoundCap && pen.joinStyle() == Qt::RoundJoin &&
                        m_painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
                        pen.color().alpha() == 255;
    if (!pieces) {
        m_painter->drawPolyline(points, count);
        return;
    }
    for (int start = 0; start + 1 < count; start += PIECE_SEGMENTS)
        m_painter->drawPolyline(points + start, std::min(PIECE_SEGMENTS + 1, count - start));
}

template <typename DevicePoint>
bool CDC::StrokePolyline(int count, DevicePoint point)
{
    if (!m_painter || count < 2)
        return false;
    if (!DrawsLines())
        return true;
    // The device points, consecutive repeats left out, in a buffer kept between calls.
    std::vector<QPoint>& device = m_polylineBuffer;
    device.clear();
    device.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QPoint p = point(i);
        if (device.empty() || device.back() != p)
            device.push_back(p);
    }
    if (device.size() < 2)
        return true;
    ApplyPen(Qt::FlatCap);
    ApplyRop();
    // A thin solid line on an image is set pixel by pixel, as the painter would set it.
    QImage* image = nullptr;
    QRect clip;
    QRgb colour = 0;
    if (!ThinPolylineTarget(*m_painter, &image, &clip, &colour) ||
        !SetThinPolylinePixels(*image, clip, device.data(), int(device.size()), colour))
        DrawDevicePolyline(device.data(), int(device.size()));
    RestoreCompositionMode();
    if (m_accumulateBounds) {
        int left = device[0].x(), right = left, top = device[0].y(), bottom = top;
        for (const QPoint& p : device) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        AddBounds(QRect(QPoint(left, top), QPoint(right, bottom)), PenMargin());
    }
    return true;
}

bool CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!DrawsLines())
        return m_painter != nullptr;
    CRect r(left, top, right, bottom);
    LPtoDP(&r);
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return true;
    ApplyRop();
    if (m_brush.GetStyle() != BS_NULL)
        m_painter->fillRect(r.ToQRect(), ToQColor(m_brush.GetColor()));
    if (m_pen.GetStyle() != PS_NULL) {
        ApplyPen(Qt::FlatCap);
        m_painter->setBrush(Qt::NoBrush);
        m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
    RestoreCompositionMode();
    if (m_accumulateBounds)
        AddBounds(r.ToQRect(), m_pen.GetStyle() != PS_NULL ? PenMargin() : 0);
    return true;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    if (!m_painter)
        return;
    CRect r = rect;
    LPtoDP(&r);
    r.NormalizeRect();
    m_painter->fillRect(r.ToQRect(), ToQColor(color));
    if (m_accumulateBounds)
        AddBounds(r.ToQRect());
}

// Text ------------------------------------------------------------------------------------

int CDC::FontPixels(const LOGFONT& lf, const QFont& appFont) const
{
    int pixels = 0;
    if (lf.lfHeight == 0) {
        const double points = appFont.pointSizeF() > 0 ? appFont.pointSizeF() : 10.0;
        const int dpi = m_device ? m_device->logicalDpiY() : 96;
        pixels = int(std::lround(points * dpi / 72.0));
    } else {
        pixels = DeviceLength(std::abs(lf.lfHeight), false);
    }
    return std::max(pixels, 1);
}

QFont CDC::MakeDeviceFont(const LOGFONT& lf, QFont font, int pixels)
{
    const QString face = FaceName(lf);
    if (!face.isEmpty())
        font.setFamilies({face});
    font.setPixelSize(pixels);
    if (lf.lfHeight > 0) {
        // A cell height: find the size whose ascent plus descent comes to it.
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, int(std::lround(double(pixels) * pixels / cell))));
    }
    font.setWeight(lf.lfWeight > 0 ? QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)) : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

CDeviceFont* CDC::KeptFont() const
{
    // Images and printers have a resolution and nothing else that changes their text.
    if (!m_device || (m_device->devType() != QInternal::Image && m_device->devType() != QInternal::Printer))
        return nullptr;
    const LOGFONT lf = m_font.IsCreated() ? m_font.GetLogFont() : LOGFONT();
    const QFont appFont = QApplication::font();
    const int pixels = FontPixels(lf, appFont);
    return FindDeviceFont(lf, pixels, appFont, m_device, [&] { return MakeDeviceFont(lf, appFont, pixels); });
}

QFont CDC::GetDeviceFont() const
{
    if (const CDeviceFont* kept = KeptFont())
        return kept->Font();
    const LOGFONT lf = m_font.IsCreated() ? m_font.GetLogFont() : LOGFONT();
    const QFont appFont = QApplication::font();
    return MakeDeviceFont(lf, appFont, FontPixels(lf, appFont));
}

bool CDC::TextOut(int x, int y, const QString& text)
{
    if (!m_painter)
        return false;
    // Text may reach anywhere its font and escapement take it.
    if (m_accumulateBounds && m_device)
        AddBounds(QRect(0, 0, m_device->width(), m_device->height()));
    CPoint at(x, y);
    LPtoDP(&at);
    CDeviceFont* kept = KeptFont();
    const QFont font = kept ? kept->Font() : GetDeviceFont();
    std::optional<QFontMetrics> ownMetrics;
    const QFontMetrics& metrics = kept ? kept->Metrics() : ownMetrics.emplace(font, m_device);
    const int width = kept ? kept->Advance(text) : metrics.horizontalAdvance(text);
    int dx = 0;
    switch (m_textAlign & TA_HORIZONTAL_MASK) {
    case TA_CENTER: dx = -width / 2; break;
    case TA_RIGHT: dx = -width; break;
    default: break;
    }
    int baseline = metrics.ascent();
    switch (m_textAlign & TA_VERTICAL_MASK) {
    case TA_BASELINE: baseline = 0; break;
    case TA_BOTTOM: baseline = -metrics.descent(); break;
    default: break;
    }
    const int escapement = m_font.IsCreated() ? m_font.GetLogFont().lfEscapement : 0;
    // Plain level text on an image is drawn from its glyphs laid out once, which the
    // painter places as it places those of the text.
    const QList<QGlyphRun>* glyphs = nullptr;
    if (kept && escapement == 0 && m_device->devType() == QInternal::Image && m_painter->paintEngine() &&
        m_painter->paintEngine()->type() == QPaintEngine::Raster && m_painter->layoutDirection() != Qt::RightToLeft &&
        !font.underline() && !font.strikeOut() && !font.overline())
        glyphs = kept->Glyphs(text);
    const QColor textColour = ToQColor(m_textColor);
    if (glyphs && m_painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
        IsWholePixelShift(m_painter->deviceTransform())) {
        // Placed at the point itself rather than through a moved origin, with only the
        // pen to give back: the same pixels for less of the painter's state work.
        if (m_bkMode == OPAQUE)
            m_painter->fillRect(QRect(at.x + dx, at.y + baseline - metrics.ascent(), width, metrics.height()),
                                ToQColor(m_bkColor));
        const QPen oldPen = m_painter->pen();
        m_painter->setPen(textColour);
        for (const QGlyphRun& run : *glyphs)
            m_painter->drawGlyphRun(QPointF(at.x + dx, at.y + baseline), run);
        m_painter->setPen(oldPen);
        return true;
    }
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->translate(at.x, at.y);
    if (escapement != 0)
        m_painter->rotate(-escapement / 10.0);
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(QRect(dx, baseline - metrics.ascent(), width, metrics.height()), ToQColor(m_bkColor));
    m_painter->setPen(textColour);
    if (glyphs) {
        for (const QGlyphRun& run : *glyphs)
            m_painter->drawGlyphRun(QPointF(dx, baseline), run);
    } else {
        m_painter->setFont(font);
        m_painter->drawText(QPoint(dx, baseline), text);
    }
    m_painter->restore();
    return true;
}

CSize CDC::GetTextExtent(const QString& text) const
{
    CSize size;
    if (CDeviceFont* kept = KeptFont()) {
        size = CSize(kept->Advance(text), kept->Metrics().height());
    } else {
        const QFontMetrics metrics(GetDeviceFont(), m_device);
        size = CSize(metrics.horizontalAdvance(text), metrics.height());
    }
    DPtoLP(&size);
    return size;
}

bool CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return false;
    CDeviceFont* kept = KeptFont();
    const QFont font = kept ? kept->Font() : GetDeviceFont();
    std::optional<QFontMetrics> ownMetrics;
    const QFontMetrics& metrics = kept ? kept->Metrics() : ownMetrics.emplace(font, m_device);
    tm->tmHeight = LogicalLength(metrics.height(), false);
    tm->tmAscent = LogicalLength(metrics.ascent(), false);
    tm->tmDescent = LogicalLength(metrics.descent(), false);
    tm->tmInternalLeading = LogicalLength(std::max(0, metrics.height() - font.pixelSize()), false);
    tm->tmExternalLeading = LogicalLength(std::max(0, metrics.leading()), false);
    tm->tmAveCharWidth = LogicalLength(metrics.averageCharWidth(), true);
    tm->tmMaxCharWidth = LogicalLength(metrics.maxWidth(), true);
    return true;
}

// Images and clipping ---------------------------------------------------------------------

void CDC::DrawImage(int x, int y, const QImage& image)
{
    if (!m_painter)
        return;
    CPoint at(x, y);
    LPtoDP(&at);
    m_painter->drawImage(at.ToQPoint(), image);
    if (m_accumulateBounds)
        AddBounds(QRectF(at.ToQPoint(), image.deviceIndependentSize()).toAlignedRect());
}

void CDC::IntersectClipRect(const CRect& logical)
{
    if (!m_painter)
        return;
    CRect r = logical;
    LPtoDP(&r);
    r.NormalizeRect();
    m_painter->setClipRect(r.ToQRect(), m_hasClip ? Qt::IntersectClip : Qt::ReplaceClip);
    m_clipRect = m_hasClip ? m_clipRect & r.ToQRect() : r.ToQRect();
    m_hasClip = true;
}

void CDC::SelectClipRect(const CRect* device)
{
    if (!m_painter)
        return;
    if (!device) {
        m_painter->setClipping(false);
        m_hasClip = false;
        return;
    }
    CRect r = *device;
    r.NormalizeRect();
    m_painter->setClipRect(r.ToQRect(), Qt::ReplaceClip);
    m_clipRect = r.ToQRect();
    m_hasClip = true;
}

// Bounds ----------------------------------------------------------------------------------

void CDC::SetBoundsAccumulation(bool on)
{
    m_accumulateBounds = on;
    m_bounds = QRect();
}

int CDC::PenMargin() const
{
    // A thin line may take either of its end pixels; a wide one has round ends and
    // joins, half its width about the path.
    const int width = DeviceLength(m_pen.GetWidth(), true);
    return width <= 1 ? 1 : width / 2 + 1;
}

void CDC::AddBounds(const QRect& device, int margin)
{
    QRect r = device.adjusted(-margin, -margin, margin, margin);
    if (m_hasClip)
        r &= m_clipRect;
    if (m_device)
        r &= QRect(0, 0, m_device->width(), m_device->height());
    if (!r.isEmpty())
        m_bounds |= r;
}

} // namespace platform
