// The alignment graph: attachment, scaling of the value axis, the full and the
// point-by-point drawing with the trend arrow, the cursor line, the conversions between
// positions and points, styles and the archive block.
#include "graph/AlignmentGraph.h"

#include "graph/ColumnPolyline.h"
#include "graph/ViewOptions.h"
#include "platform/NumberFormat.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

using platform::CDC;
using platform::CFont;
using platform::CPen;
using platform::CPoint;
using platform::CRect;
using platform::CSize;
using platform::QFormatC;

IMPLEMENT_SERIAL_CLASS(CAlignmentGraph, 0)

float CAlignmentGraph::s_fAlignmentLastPeakToPeak = VALUE_UNSET;
int CAlignmentGraph::s_bAlignmentSignalUp = 0;
int CAlignmentGraph::s_bAlignmentSignalDown = 0;

namespace {

// The trend arrows: a small filled triangle, green pointing up or red pointing down.
QImage TrendArrow(bool up)
{
    constexpr int kSize = 16;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(up ? QColor(0, 160, 0) : QColor(210, 0, 0));
    // The upward triangle has its apex at the top centre and its base along row 14, and the
    // downward one is the mirror image; both lie inside the 16-pixel square.
    const QPolygon triangle = up ? QPolygon({QPoint(8, 2), QPoint(15, 14), QPoint(1, 14)})
                                 : QPolygon({QPoint(1, 2), QPoint(15, 2), QPoint(8, 14)});
    painter.drawPolygon(triangle);
    return image;
}

} // namespace

// Both arrow images are painted once, when the graph is built, and each drawing then reuses them.
CAlignmentGraph::CAlignmentGraph() : m_bitmapUp(TrendArrow(true)), m_bitmapDown(TrendArrow(false))
{
    // Qualified on purpose, so the data, axis and grid styles come from the view options before
    // the first drawing.
    CAlignmentGraph::ApplyViewSettings();
}

CAlignmentGraph::~CAlignmentGraph() = default;

void CAlignmentGraph::Serialize(platform::CArchive& ar) { SerializeSweepBlock(ar, m_fLow, m_fHigh); }

void CAlignmentGraph::ApplyViewSettings()
{
    CGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_dataStyle = options.m_alignmentDataLine;
    m_axisStyle = options.m_alignmentAxisLine;
    m_gridStyle = options.m_alignmentGridLine;
}

bool CAlignmentGraph::SetAlignment(IAlignmentGraphSource* alignment)
{
    m_pAlignment = alignment;
    // Resetting the low and high bounds, extremes and run extremes makes the next scaling rebuild
    // them from the attached data.
    m_fHigh = m_fDataMaximum = m_fRunMaximum = 0.0f;
    m_fLow = m_fDataMinimum = m_fRunMinimum = VALUE_UNSET;
    // An empty zoom cuts nothing. The result is ignored because false here only means that the
    // axis changed.
    AutoScale(true, CRect());
    return true;
}

void CAlignmentGraph::DetachAcquisition() { m_pAlignment = nullptr; }

bool CAlignmentGraph::CurveHasData(int index) const
{
    if (!m_pAlignment || index < 0 || m_pAlignment->RawCurveCount() <= index)
        return false;
    return m_pAlignment->ShownCurve(index).HasData();
}

bool CAlignmentGraph::AutoScale(bool reset, CRect zoom)
{
    if (!m_pAlignment)
        return false;
    const auto lock = LockCurves(m_pAlignment);
    const int count = m_pAlignment->RawCurveCount();
    for (int i = 0; i < count; ++i) {
        // A curve without data ends the scaling with false. The axis keeps its bounds, but the
        // extremes of earlier curves have already been taken.
        if (!CurveHasData(i))
            return false;
        const SurveyCurve curve = m_pAlignment->ShownCurve(i);
        // With reset each curve replaces the extremes instead of merging with them, so the last
        // raw curve's extremes remain.
        m_fDataMinimum = reset ? curve.minimum : std::min(m_fDataMinimum, curve.minimum);
        m_fDataMaximum = reset ? curve.maximum : std::max(m_fDataMaximum, curve.maximum);
    }
    // The run extremes only ever widen, so while sweeping they cover every value seen since
    // attaching.
    m_fRunMaximum = std::max(m_fRunMaximum, m_fDataMaximum);
    m_fRunMinimum = std::min(m_fRunMinimum, m_fDataMinimum);

    const float span = m_fDataMaximum - m_fDataMinimum;
    // The zoom's bottom and top are percentages of the span cut from each end; for example data
    // 0..200 with bottom 10 and top 20 gives 20..160.
    m_fDataMinimum += float(zoom.bottom) * span / 100.0f;
    m_fDataMaximum -= float(zoom.top) * span / 100.0f;

    const bool sweeping = m_pAlignment->IsSweeping();
    float low = m_fLow, high = m_fHigh;
    bool changed = false;
    // Without reset the axis only grows: a minimum still above the low bound, or a maximum below
    // the high bound, leaves that bound alone.
    if (m_fDataMinimum < low || reset) {
        low = sweeping ? m_fRunMinimum : m_fDataMinimum;
        changed = true;
    }
    if (m_fDataMaximum > high || reset) {
        high = sweeping ? m_fRunMaximum : m_fDataMaximum;
        changed = true;
    }
    if (!changed)
        return true;
    // With low 0, high 100 and margins of 0.1, the bounds become -10 and 110, and the low bound is
    // then raised to 0 because the data is not negative.
    const float range = std::max(high - low, 0.0f);
    m_fLow = low - range * m_fLowMargin;
    if (low >= 0.0f && m_fLow < 0.0f)
        m_fLow = 0.0f;
    m_fHigh = high + range * m_fHighMargin;
    // False tells DrawIncremental that the axis changed and the picture must be drawn again whole.
    return false;
}

int CAlignmentGraph::Points() const { return m_pAlignment ? m_pAlignment->SweepPoints() : 0; }

void CAlignmentGraph::ClampFirstLast(int* first, int* last, int points)
{
    // For example, with 100 points a last index of 0 becomes 99, and a first index of 99, no
    // longer below last, becomes 0.
    if (*last < 1 || *last >= points)
        *last = points - 1;
    if (*first < 0 || *first >= *last)
        *first = 0;
}

void CAlignmentGraph::GetTransform(const CRect& plot, int first, int last, float* xScale, float* yScale,
                                   float* yOrigin) const
{
    *xScale = last > first ? float(plot.right - plot.left) / float(last - first) : 0.0f;
    // Equal bounds use a range of 1, so the division stays finite.
    const float range = m_fHigh == m_fLow ? 1.0f : m_fHigh - m_fLow;
    *yScale = float(plot.top - plot.bottom) / range;
    *yOrigin = float(plot.bottom) - m_fLow * *yScale;
}

// Drawing -------------------------------------------------------------------------------

bool CAlignmentGraph::Draw(CDC* pDC, CRect area, CRect zoom, int)
{
    const auto lock = LockCurves(m_pAlignment);
    const ViewOptions& options = GetViewOptions();
    const bool sweeping = m_pAlignment && m_pAlignment->IsSweeping();
    // Only while sweeping is the previous sweep read; otherwise an empty curve stands in.
    const SurveyCurve previous = sweeping ? m_pAlignment->PreviousSweepCurve() : SurveyCurve();

    // The Min/Max line shows the range of the last scaling, with the previous sweep's
    // while sweeping.
    float minimum = m_fDataMinimum, maximum = m_fDataMaximum;
    // While sweeping, the Min/Max line covers both the previous and the newest sweep.
    if (sweeping) {
        minimum = std::min(previous.minimum, m_fDataMinimum);
        maximum = std::max(previous.maximum, m_fDataMaximum);
    }

    const int oldBkMode = pDC->SetBkMode(platform::TRANSPARENT);
    const int points = Points();
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, points - 1, &zoom);
    // These energies of the first and last point in the zoom are the ends of the energy axis
    // labels.
    const double e1 = m_pAlignment ? m_pAlignment->EnergyOfPoint(first) : 0.0;
    const double e2 = m_pAlignment ? m_pAlignment->EnergyOfPoint(last) : 0.0;
    // Every full drawing rescales from the data with the zoom's cut, so the axis of a new zoom
    // fits at once.
    AutoScale(true, zoom);
    CPen axisPen, gridPen, tickPen;
    CreatePens(pDC, &axisPen, &gridPen, &tickPen);

    // The trend of the previous sweep's peak-to-peak value against the one before it.
    const platform::LOGFONT labelFont = m_axisLabelFont;
    if (sweeping) {
        if (options.m_bAlignmentLargeFonts)
            m_axisLabelFont.lfHeight = int(float(m_axisLabelFont.lfHeight) * 1.5f);
        const float d = previous.maximum - previous.minimum;
        // A change of 2 % or less keeps both flags as they were. With a last value of 100, 101
        // leaves the arrow as it is, while 103 turns it up.
        if (d > 1.02f * s_fAlignmentLastPeakToPeak) {
            s_bAlignmentSignalUp = 1;
            s_bAlignmentSignalDown = 0;
        } else if (d < 0.98f * s_fAlignmentLastPeakToPeak) {
            s_bAlignmentSignalDown = 1;
            s_bAlignmentSignalUp = 0;
        }
        s_fAlignmentLastPeakToPeak = d;
    } else {
        // Outside a sweep the trend is cleared, so a new run starts without an arrow.
        s_fAlignmentLastPeakToPeak = VALUE_UNSET;
        s_bAlignmentSignalUp = s_bAlignmentSignalDown = 0;
    }
    if (s_bAlignmentSignalUp)
        DrawBitmap(pDC, &m_bitmapUp, area.left, area.top);
    else if (s_bAlignmentSignalDown)
        DrawBitmap(pDC, &m_bitmapDown, area.left, area.top);

    CFont titleFont, labelFontObject;
    CreateFonts(pDC, &titleFont, &labelFontObject);
    m_axisLabelFont = labelFont;
    const CPen oldPen = pDC->SelectObject(axisPen);
    const CFont oldFont = pDC->SelectObject(titleFont);
    const std::pair<float, float> minMax(minimum, maximum);
    DrawEnergyAxes(pDC, area, titleFont, labelFontObject, axisPen, gridPen, tickPen, e1, e2,
                   CurveHasData(0) ? &minMax : nullptr, true);
    // The centre line through the middle of the window, where the grid leaves a gap.
    {
        const CPen centrePen(platform::PS_SOLID, 0, COLOR_CENTRE_LINE);
        pDC->SelectObject(centrePen);
        // The plot rectangle is read after the axes have been laid out.
        const int centre = (m_rectPlot.right + m_rectPlot.left) / 2;
        pDC->MoveTo(centre, m_rectPlot.bottom);
        pDC->LineTo(centre, m_rectPlot.top);
        // The grid pen is selected back before centrePen goes out of scope at the brace.
        pDC->SelectObject(gridPen);
    }

    bool drawn = false;
    // The previous sweep spans the whole window regardless of zoom and is drawn first, so the
    // newest sweep is painted over it.
    if (sweeping)
        DrawCurves(pDC, m_rectPlot, 0, points - 1, 0, points - 1, true);
    const int lastStored = m_pAlignment ? m_pAlignment->LastStoredPoint() : 0;
    // A last stored point of 0 means nothing of the newest sweep is stored yet, so drawn stays
    // false.
    if (lastStored != 0)
        drawn = DrawCurves(pDC, m_rectPlot, first, last, first, std::min(last, lastStored), false);

    m_annotations.DrawAll(this, pDC);
    // Resetting the mark makes the next incremental drawing start again from point 0 over this
    // picture.
    m_nDrawnPoint = 0;
    // A zoomed picture blocks incremental drawing until the next full drawing.
    m_bDrawnZoomed = !zoom.IsRectNull();
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
    pDC->SetBkMode(oldBkMode);
    DrawCursorLine(pDC, m_nCursorX, m_nCursorValue);
    return drawn;
}

bool CAlignmentGraph::DrawIncremental(CDC* pDC)
{
    if (!m_pAlignment)
        return false;
    const auto lock = LockCurves(m_pAlignment);
    const int lastStored = m_pAlignment->LastStoredPoint();
    // The values 0 and -1 stand for a new sweep and a replay; together with nothing new, each of
    // them needs a full drawing.
    if (lastStored == 0 || lastStored == -1 || lastStored <= m_nDrawnPoint)
        return false;
    // A zoomed picture maps only part of the window onto the plot, and one never drawn
    // has no plot: either is drawn again whole.
    if (m_bDrawnZoomed || m_rectPlot.IsRectEmpty())
        return false;
    // A scaling that widened the axis would leave the points already drawn in the wrong place.
    if (!AutoScale(false, CRect()))
        return false;
    // The polyline starts one point early, so that the last point drawn before joins its
    // two strokes as it does inside a whole polyline.
    const int from = std::max(m_nDrawnPoint - 1, 0);
    // An unzoomed picture maps the whole window, so the range is 0..points - 1.
    if (!DrawCurves(pDC, m_rectPlot, 0, Points() - 1, from, lastStored, false))
        return false;
    m_nDrawnPoint = lastStored;
    return true;
}

bool CAlignmentGraph::DrawCurves(CDC* pDC, const CRect& plot, int first, int last, int from, int to, bool previous)
{
    if (!m_pAlignment)
        return false;
    const auto lock = LockCurves(m_pAlignment);
    const bool sweeping = m_pAlignment->IsSweeping();
    // Clipping follows the run extremes while sweeping and the data extremes after the run.
    const float clipLow = sweeping ? m_fRunMinimum : m_fDataMinimum;
    const float clipHigh = sweeping ? m_fRunMaximum : m_fDataMaximum;
    const int points = Points();
    const int count = m_pAlignment->RawCurveCount();
    if (count == 0)
        return false;
    const SurveyCurve previousCurve = previous ? m_pAlignment->PreviousSweepCurve() : SurveyCurve();
    for (int i = 0; i < count; ++i) {
        if (!CurveHasData(i))
            return false;
        const int values = previous ? previousCurve.count : m_pAlignment->ShownCurve(i).count;
        ClampFirstLast(&first, &last, points);
        // For example, with 100 points and a curve of 40 values, a requested to of 99 becomes 39.
        if (to < first || to >= values || to > last)
            to = values - 1;
        // A start at or past last restarts at 0; the values of the last curve in the loop decide
        // the range.
        if (from < first || from >= last)
            from = 0;
    }
    // A range of one point has no x scale.
    if (last <= first)
        return false;

    float xScale = 0, yScale = 0, yOrigin = 0;
    GetTransform(plot, first, last, &xScale, &yScale, &yOrigin);
    const int yTop = ToCoordinate(yOrigin + clipHigh * yScale);
    const int yBottom = ToCoordinate(yOrigin + clipLow * yScale);
    CRect clip(plot.left, yTop, plot.right, yBottom);
    // The clip band is built in device units and normalised, because logical y may run either way.
    pDC->LPtoDP(&clip);
    clip.NormalizeRect();
    // One device row is added so that the row of the lowest value stays inside the clip.
    clip.bottom += 1;
    pDC->SelectClipRect(&clip);
    CSize pixel(1, 1);
    pDC->DPtoLP(&pixel);
    // Values are clamped one pixel beyond the band, so an out-of-range stretch runs out of the
    // band and is cut by the clip instead of tracing its edge.
    const float yLow = float(std::min(yTop, yBottom) - std::abs(pixel.cy));
    const float yHigh = float(std::max(yTop, yBottom) + std::abs(pixel.cy));

    LineStyle style = m_dataStyle;
    ScalePenWidth(pDC, &style.m_nWidth);
    // The previous sweep is drawn in grey; the newest sweep uses the data style's colour.
    const CPen pen(style.m_nStyle, style.m_nWidth, previous ? COLOR_PREVIOUS_DATA : style.m_crColor);
    const CPen oldPen = pDC->SelectObject(pen);
    const int columns = CDeviceMapping(*pDC).Columns(plot.left, plot.right);
    auto drawCurve = [&](const SurveyCurve& data) {
        // A curve shorter than to stops at its own last value, and fewer than two points draw
        // nothing.
        const int end = std::min(to, data.count - 1);
        if (!data.values || end - from < 1)
            return;
        // A curve of fewer points than the plot has columns is drawn point by point; a
        // longer one column by column.
        if (end - from + 1 >= columns) {
            const EvenCurveMapping mapping{first, float(plot.left), xScale, yOrigin, yScale, yLow, yHigh};
            EvenColumnPolyline(*pDC, data, from, end, mapping, m_polyline);
            // The column polyline is already in device pixels and is kept in m_polyline so its
            // storage is reused between drawings.
            pDC->PolylineDevice(m_polyline.data(), int(m_polyline.size()));
            return;
        }
        std::vector<CPoint> polyline;
        polyline.reserve(size_t(end - from + 1));
        for (int i = from; i <= end; ++i) {
            const float y = std::fmin(std::fmax(yOrigin + data.values[i] * yScale, yLow), yHigh);
            polyline.emplace_back(ToCoordinate(float(i - first) * xScale + float(plot.left)), ToCoordinate(y));
        }
        pDC->Polyline(polyline.data(), int(polyline.size()));
    };
    if (previous) {
        drawCurve(previousCurve);
    } else {
        // While sweeping only the sweep being filled; afterwards every raw curve's.
        for (int i = sweeping ? count - 1 : 0; i < count; ++i)
            drawCurve(m_pAlignment->ShownCurve(i));
    }
    pDC->SelectObject(oldPen);
    // Clipping is cleared so that later drawing is not cut to the value band.
    pDC->SelectClipRect(nullptr);
    return true;
}

// The cursor ------------------------------------------------------------------------------

bool CAlignmentGraph::DrawCursorLine(CDC* pDC, int x, int value) { return InvertCursorLine(pDC, x, value); }

// The cursor line inverts what lies under it, so drawing it again at the remembered x takes it
// away.
bool CAlignmentGraph::EraseCursorLine(CDC* pDC) { return InvertCursorLine(pDC, m_nCursorX, m_nCursorValue); }

bool CAlignmentGraph::BeginCursor(CDC* pDC, int x, int value) { return StartCursorLine(pDC, x, value); }

bool CAlignmentGraph::EndCursor(CDC* pDC) { return StopCursorLine(pDC); }

// Positions -------------------------------------------------------------------------------

bool CAlignmentGraph::PositionToPointZoomed(const CPoint* position, int* index, const CRect* zoom)
{
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, Points() - 1, zoom);
    return PositionToPoint(position, index, first, last);
}

bool CAlignmentGraph::PositionToPoint(const CPoint* position, int* index, int first, int last)
{
    *index = 0;
    // The index is 0 on every false answer, and only the x of the position is checked against the
    // plot.
    if (!m_pAlignment || position->x < m_rectPlot.left || position->x > m_rectPlot.right)
        return false;
    ClampFirstLast(&first, &last, Points());
    float xScale = 0, yScale = 0, yOrigin = 0;
    GetTransform(m_rectPlot, first, last, &xScale, &yScale, &yOrigin);
    if (xScale == 0.0f)
        return false;
    *index = int(float(position->x - m_rectPlot.left) / xScale + float(first));
    return true;
}

bool CAlignmentGraph::PointToPositionZoomed(int index, CPoint* position, const CRect* zoom)
{
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, Points() - 1, zoom);
    return PointToPosition(index, position, first, last);
}

bool CAlignmentGraph::PointToPosition(int index, CPoint* position, int first, int last)
{
    if (!m_pAlignment)
        return false;
    const auto lock = LockCurves(m_pAlignment);
    if (!CurveHasData(0))
        return false;
    const SurveyCurve data = m_pAlignment->ShownCurve(0);
    ClampFirstLast(&first, &last, Points());
    // The index must lie within shown curve 0 and the clamped range, and a range of one point has
    // no x scale.
    if (index >= data.count || index < first || index > last || last <= first)
        return false;
    float xScale = 0, yScale = 0, yOrigin = 0;
    GetTransform(m_rectPlot, first, last, &xScale, &yScale, &yOrigin);
    position->x = ToCoordinate(float(index - first) * xScale + float(m_rectPlot.left));
    // y uses the same value transform as the curves, so the position lies on the drawn line.
    position->y = ToCoordinate(yScale * data.values[index] + yOrigin);
    return true;
}
