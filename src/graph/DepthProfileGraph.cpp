// The depth-profile graph: its styles, attachment, value-axis scaling, drawing, cycle
// positions, cursor line and archive block.
#include "graph/DepthProfileGraph.h"

#include "graph/GraphTypes.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

using platform::CDC;
using platform::CPoint;
using platform::CRect;

IMPLEMENT_SERIAL_CLASS(CDepthProfileGraph, 0)

namespace {

// The version stored with the block: a block read back with version 1 or higher carries the axis
// cycle count and its auto flag after the older fields, and an older block ends before them (see
// Serialize).
constexpr int32_t kDepthProfileGraphVersion = 1;
// The most cycles a document may store (the acquisitions' own limit): a stored count
// outside 0 .. this is damage.
constexpr int32_t kMostStoredCycles = 1'000'000;

// Throws a generic archive exception naming what when value lies outside 0..highest, both ends
// included: with the limit of 1'000'000 that value passes and 1'000'001 throws.
void CheckStoredCount(int32_t value, int32_t highest, const char* what)
{
    if (value < 0 || value > highest)
        throw platform::CArchiveException(platform::CArchiveException::generic, what);
}

} // namespace

// The range and zoom minima start at the largest double, so the first AutoScale lowers them to the
// data's minimum even without a reset; the call below is qualified, so this class's own settings
// step runs.
CDepthProfileGraph::CDepthProfileGraph()
    : m_dRangeMin(std::numeric_limits<double>::max()), m_dZoomMin(std::numeric_limits<double>::max())
{
    CDepthProfileGraph::ApplyViewSettings();
}

CDepthProfileGraph::~CDepthProfileGraph() = default;

// The base graph's settings come first, then the profile's axis, grid and per-region line styles;
// the option table of region styles is copied whole, so m_regionStyles must hold at least as many
// entries.
void CDepthProfileGraph::ApplyViewSettings()
{
    CGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_axisStyle = options.m_profileAxisLine;
    m_gridStyle = options.m_profileGridLine;
    std::copy(std::begin(options.m_profileRegionLines), std::end(options.m_profileRegionLines),
              m_regionStyles.begin());
    // A repeat count from the settings file may be anything.
    m_nStyleRepeat = std::clamp(options.m_nProfileLineStyleRepeat, 1, REGION_STYLE_COUNT);
}

// Region styles cycle every m_nStyleRepeat entries: with a repeat of 3, regions 0..5 take styles
// 0, 1, 2, 0, 1, 2, and a negative index takes style 0.
const LineStyle& CDepthProfileGraph::RegionStyle(int index) const
{
    // A repeat count outside the table's size would index past it.
    const int n = std::clamp(m_nStyleRepeat, 1, REGION_STYLE_COUNT);
    return m_regionStyles[static_cast<size_t>(index < 0 ? 0 : index % n)];
}

// ---- Axis arithmetic ------------------------------------------------------------------------

double CDepthProfileGraph::TickStep(double span)
{
    // Spans of ten or less tick every unit; otherwise the step is the smallest of 2, 5, 10, 20,
    // 40, ... leaving at most ten steps. E.g. span 18 gives 2 (nine steps), and span 75 gives 10
    // (7.5 steps), since 5 would leave fifteen.
    if (span <= 10.0)
        return 1.0;
    // 2, 5, then doubling: 10, 20, 40, ...
    double step = 2.0;
    if (span / step <= 10.0)
        return step;
    step = 5.0;
    while (span / step > 10.0)
        step *= 2.0;
    return step;
}

// The units follow from the option and the length of the n cycles shown: time moves from seconds
// to minutes past two minutes in all, and depth moves from angstroms or nanometres to microns past
// 10000 of the smaller unit. Any other option counts cycles. E.g. 0.01 minutes a cycle over 100
// cycles is one minute, so seconds, at 0.6 a cycle.
CDepthProfileGraph::XAxis CDepthProfileGraph::ComputeXAxis(int axisOption, bool angstroms, double minutesPerCycle,
                                                           double depthPerCycle, int n, int first, int preSputterCycles)
{
    XAxis axis;
    if (axisOption == PROFILE_AXIS_TIME) {
        if (minutesPerCycle * n <= 2.0) {
            axis.title = QStringLiteral("Time (secs.)");
            axis.unitsPerCycle = minutesPerCycle * 60.0;
        } else {
            axis.title = QStringLiteral("Time (mins.)");
            axis.unitsPerCycle = minutesPerCycle;
        }
    } else if (axisOption == PROFILE_AXIS_DEPTH && angstroms) {
        if (depthPerCycle * n <= 10000.0) {
            axis.title = QStringLiteral("Depth (angstroms)");
            axis.unitsPerCycle = depthPerCycle;
        } else {
            axis.title = QStringLiteral("Depth (microns)");
            axis.unitsPerCycle = depthPerCycle / 10000.0;
        }
    } else if (axisOption == PROFILE_AXIS_DEPTH) {
        const double nm = depthPerCycle / 10.0;
        if (n * nm <= 10000.0) {
            axis.title = QStringLiteral("Depth (nm)");
            axis.unitsPerCycle = nm;
        } else {
            axis.title = QStringLiteral("Depth (microns)");
            axis.unitsPerCycle = nm / 1000.0;
        }
    } else {
        axis.title = QStringLiteral("Cycles");
        axis.unitsPerCycle = 1.0;
    }
    // The span covers n - 1 intervals, so a single cycle spans 0. firstNumber is the value of the
    // first cycle shown counted from the end of pre-sputtering, rounded and never below 0: first
    // 12, 10 pre-sputter cycles and 0.5 units a cycle give 1.
    axis.span = std::max(n - 1, 0) * axis.unitsPerCycle;
    axis.firstNumber = static_cast<int>(std::max((first - preSputterCycles) * axis.unitsPerCycle, 0.0) + 0.5);
    axis.step = TickStep(axis.span);
    return axis;
}

// A last below 1, or at or past the count while the axis follows the data, becomes the last
// cycle's index; a first that is negative or not below last becomes 0. This returns false only
// without a profile.
bool CDepthProfileGraph::ClampRange(int* first, int* last) const
{
    if (!m_pProfile)
        return false;
    const int cycles = m_pProfile->Cycles();
    if (*last < 1 || (m_bAutoAxisCycles && *last >= cycles))
        *last = cycles - 1;
    if (*first < 0 || *first >= *last)
        *first = 0;
    return true;
}

// ---- Drawing ----------------------------------------------------------------------------------

bool CDepthProfileGraph::Draw(CDC* pDC, CRect area, CRect zoom, int)
{
    if (!m_pProfile || !pDC)
        return false;
    // The lock is recursive because DrawCurves and CycleToPosition take it again while it is held
    // here.
    std::lock_guard<std::recursive_mutex> lock(m_pProfile->ProfileLock());
    const ViewOptions& options = GetViewOptions();
    const int oldBkMode = pDC->SetBkMode(platform::TRANSPARENT);
    platform::CPen axisPen, gridPen, tickPen;
    CreatePens(pDC, &axisPen, &gridPen, &tickPen);
    platform::CFont titleFont, labelFont;
    CreateFonts(pDC, &titleFont, &labelFont);

    // The cycles shown, where depth zero lies among them, and the cycles from there on.
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, GetAxisCycleCount() - 1, &zoom);
    const int p = m_nPreSputterCycles;
    // E.g. with 10 pre-sputter cycles and first 4, depth zero lies z = 6 cycles into the plot;
    // with no mark z stays 0 and n counts every cycle shown.
    const int z = m_bMarkDepthZero ? std::max(0, p - first) : 0;
    const int n = std::max(last - first - z + 1, 1);
    m_drawnAxis = ComputeXAxis(options.m_nDepthProfileXAxis, options.m_bProfileDepthAngstroms,
                               m_pProfile->MinutesPerCycle(), m_pProfile->DepthPerCycle(), n, first, p);
    m_strXAxisTitle = m_drawnAxis.title;
    const double s = m_drawnAxis.span;
    // With a reset, both the drawn range and the zoom extremes are taken from the data.
    // DrawIncremental refuses to run while the stored zoom is not null.
    AutoScale(true, zoom);
    m_drawnZoom = zoom;

    int left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    const platform::CPen oldPen = pDC->SelectObject(axisPen);
    const platform::CFont oldFont = pDC->SelectObject(titleFont);
    const platform::CSize xTitle = pDC->GetTextExtent(m_strXAxisTitle);
    pDC->TextOut((right - left) / 2 + left - xTitle.cx / 2, bottom - xTitle.cy, m_strXAxisTitle);
    const platform::CSize yTitle = pDC->GetTextExtent(m_strYAxisTitle);
    pDC->TextOut(left, bottom - (bottom - top) / 2 - yTitle.cy, m_strYAxisTitle);
    // A short title is measured as three characters wide, so the plot does not shift
    // between "%" and "P-P".
    QString measured = m_strYAxisTitle;
    if (measured.size() < 3)
        measured = measured.leftJustified(3, QLatin1Char(' '));
    platform::TEXTMETRIC titleMetrics;
    pDC->GetTextMetrics(&titleMetrics);
    const int u = pDC->GetTextExtent(measured).cx + titleMetrics.tmAveCharWidth;

    pDC->SelectObject(labelFont);
    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    const int h = metrics.tmHeight;
    // The right edge comes in by half the width of the last axis number, which is centred under
    // the plot's end.
    right -= pDC->GetTextExtent(platform::QFormatC("%g", s)).cx / 2;

    // With data, a line of zoom minimum and maximum sits above the plot, and the plot's top moves
    // below it.
    if (RegionHasData(0)) {
        const QString minText = platform::QFormatC("Min: %.0f", m_dZoomMin);
        const platform::CSize minSize = pDC->GetTextExtent(minText);
        pDC->TextOut(left + u, top, minText);
        pDC->TextOut(left + u + minSize.cx + 3 * metrics.tmAveCharWidth, top,
                     platform::QFormatC("Max: %.0f", m_dZoomMax));
        top += minSize.cy + metrics.tmExternalLeading;
    }

    // The x axis sits above the title by a quarter-line gap and a line of numbers: labels 12 high
    // and a title 16 high give b = 16 + 3 + 12 = 31.
    const int b = xTitle.cy + int(h * 0.25 + 0.5) + h;
    const int xAxisY = bottom - b, yAxisX = left + u;
    pDC->MoveTo(right, xAxisY);
    pDC->LineTo(yAxisX, xAxisY);
    // With depth zero marked the y axis is only a grid line: the depth-zero line is the
    // axis the eye follows.
    if (!m_bMarkDepthZero || m_bShowGrid) {
        pDC->SelectObject(m_bMarkDepthZero ? gridPen : axisPen);
        pDC->LineTo(yAxisX, top);
    }

    const double e = m_drawnAxis.step;
    const int tickLength = int(h / 3.0 + 0.5);
    const int gap = int(h * 0.125 + 0.5);
    // Depth zero lies z cycles right of the y axis on the plot's cycle scale (one cycle
    // shown counts as a span of 1).
    const int plotWidth = right - yAxisX;
    const int cycleSpan = last == first ? 1 : last - first;
    // E.g. a plot 500 wide over cycles 4..54 (span 50) with z = 6 puts depth zero 60 right of the
    // y axis.
    const int xz = yAxisX + int(double(plotWidth) / cycleSpan * z + 0.5);
    m_nDepthZeroX = xz;
    const auto centredNumber = [&](int x, double value) {
        const QString text = platform::QFormatC("%g", value);
        pDC->TextOut(x - pDC->GetTextExtent(text).cx / 2, xAxisY + gap, text);
    };
    // The depth-zero line is drawn only inside the plot. It carries firstNumber, which is why the
    // loop below skips the number at i = 0 when the mark is on.
    if (m_bMarkDepthZero && xz <= right) {
        pDC->SelectObject(axisPen);
        pDC->MoveTo(xz, xAxisY);
        pDC->LineTo(xz, top);
        centredNumber(xz, m_drawnAxis.firstNumber);
    }

    // The numbers from depth zero to the right end, with their grid lines and ticks.
    const double k = s / e;
    // k counts tick steps in the span and q gives the pixels per step from depth zero to the right
    // edge: span 75 with step 10 gives k = 7.5, numbers at steps 0..7, and q = (right - xz) / 7.5.
    const double q = k > 0.0 ? (right - xz) / k : 0.0;
    for (int i = 0; i <= int(k) && xz <= right; ++i) {
        const int x = xz + int(i * q + 0.5);
        if (i > 0 || !m_bMarkDepthZero)
            centredNumber(x, i * e + m_drawnAxis.firstNumber);
        // No grid line or tick at i = 0: the y axis or the depth-zero line already stands there.
        if (i == 0)
            continue;
        if (m_bShowGrid) {
            pDC->SelectObject(gridPen);
            pDC->MoveTo(x, xAxisY);
            pDC->LineTo(x, top);
        }
        if (m_bShowTickMarks) {
            pDC->SelectObject(tickPen);
            pDC->MoveTo(x, xAxisY);
            pDC->LineTo(x, xAxisY - tickLength);
        }
    }

    // Ten value steps; only concentrations carry numbers (at 20, 40, 60 and 80 %), and
    // only once there are values to scale them to.
    const SurveyDataState state = m_pProfile->DataState();
    const bool concentrations = state.viewProcessed && state.atomicConcentration && RegionHasData(0);
    const int height = xAxisY - top;
    pDC->SelectObject(gridPen);
    for (int j = 1; j <= 10; ++j) {
        // Row j lies j tenths of the height above the x axis, so j = 10 reaches the plot's top.
        const int y = xAxisY - int(j * height / 10.0 + 0.5);
        if (concentrations && j % 2 == 0 && j < 10) {
            const double value = j * m_dZoomMax / 10.0;
            // A zoom maximum of exactly 100 writes plain %g numbers (20, 40, ...); any other
            // maximum writes one decimal.
            const QString text = m_dZoomMax == 100.0 ? platform::QFormatC("%g", value)
                                                     : platform::QFormatC("%.1f", value);
            pDC->TextOut(yAxisX - gap - pDC->GetTextExtent(text).cx, y - h / 2, text);
        }
        if (m_bShowGrid) {
            pDC->MoveTo(yAxisX, y);
            pDC->LineTo(right, y);
        }
    }

    // The plot box kept here is what DrawIncremental and the cycle and position conversions map
    // through until the next whole drawing.
    m_ptOrigin = CPoint(yAxisX, xAxisY);
    m_rectPlot = CRect(yAxisX, top, right, xAxisY);
    const bool drawn = DrawCurves(pDC, yAxisX, top, right, xAxisY, first, last, first, last);
    // SetProfile leaves -1 here, which stops DrawIncremental; after a whole drawing it may run,
    // starting from cycle 0.
    m_nDrawnUpTo = 0;
    DrawRegionNames(pDC, z, n, first, last);

    m_annotations.DrawAll(this, pDC);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
    pDC->SetBkMode(oldBkMode);
    // A cursor shown before the redraw stays on the new picture.
    DrawCursorLine(pDC, m_nCursorX, m_nCursorValue);
    return drawn;
}

void CDepthProfileGraph::DrawRegionNames(CDC* pDC, int z, int n, int first, int last)
{
    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    // Names repeat every n - 1 cycles under four (at least 1), else every third of n rounded: n =
    // 30 gives 10, so names at first + z, then 10 and 20 cycles on, while c stays at or below last
    // - 9.
    const int spacing = std::max(n < 4 ? n - 1 : int(n / 3.0 + 0.5), 1);
    const unsigned oldAlign = pDC->SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    const platform::COLORREF oldColor = pDC->GetTextColor();
    const int regions = m_pProfile->ProfileRegionCount();
    for (int c = first + z; c <= last - spacing + 1; c += spacing) {
        for (int r = 0; r < regions; ++r) {
            CPoint at;
            if (!CycleToPosition(c, &at, r, first, last))
                continue;
            pDC->SetTextColor(RegionStyle(r).m_crColor);
            // Each region's name is shifted three average characters right of the one before, so
            // names at one cycle do not overlap.
            const int x = at.x + r * 3 * metrics.tmAveCharWidth;
            int y = at.y;
            // On the curve under the name's start, between the cycles either side of it.
            int k = 0;
            const CPoint probe(x, at.y);
            CPoint from, to;
            if (PositionToCycle(&probe, &k, first, last) && k < last && CycleToPosition(k, &from, r, first, last) &&
                CycleToPosition(k + 1, &to, r, first, last) && to.x != from.x)
                y = from.y + int(double(to.y - from.y) * (x - from.x) / (to.x - from.x) + 0.5);
            // Text is aligned at its bottom, so a name too near the plot's top moves down a line
            // to stay inside.
            if (y < m_rectPlot.top + metrics.tmHeight)
                y += metrics.tmHeight;
            // The check is on the curve point at the cycle, not on the shifted position where the
            // text goes.
            if (m_rectPlot.PtInRect(at))
                pDC->TextOut(x, y, m_pProfile->ProfileRegionName(r));
        }
    }
    pDC->SetTextColor(oldColor);
    pDC->SetTextAlign(oldAlign);
}

// Each region's curve from cycle from to to becomes one polyline, clipped to the band between the
// zoom extremes; first..last sets the pixels per cycle. Nothing is drawn, and false comes back,
// without a profile or context or when any region has no data.
bool CDepthProfileGraph::DrawCurves(CDC* pDC, int left, int top, int right, int bottom, int first, int last, int from,
                                    int to)
{
    if (!m_pProfile || !pDC)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pProfile->ProfileLock());
    const int regions = m_pProfile->ProfileRegionCount();
    for (int r = 0; r < regions; ++r) {
        if (!RegionHasData(r))
            return false;
    }
    ClampRange(&first, &last);
    // A from outside first..last - 1 restarts at cycle 0.
    if (from < first || from > last - 1)
        from = 0;
    const double xScale = double(right - left) / (last == first ? 1 : last - first);
    const double span = m_dRangeMax == m_dRangeMin ? 1.0 : m_dRangeMax - m_dRangeMin;
    // m_dRangeMin maps to bottom and m_dRangeMax to top; with equal extremes the slope is 1 and
    // the minimum still maps to bottom.
    const double m = m_dRangeMax == m_dRangeMin ? 1.0 : double(top - bottom) / span;
    const double t = bottom - m_dRangeMin * m;
    const auto yOf = [&](double v) { return ToCoordinate(float(v * m + t)); };
    const int yTop = yOf(m_dZoomMax), yBottom = yOf(m_dZoomMin);
    // The band is converted to device units and widened one pixel right and down, so its last row
    // and column are drawn.
    CRect clip(left, std::min(yTop, yBottom), right, std::max(yTop, yBottom));
    pDC->LPtoDP(&clip);
    clip.NormalizeRect();
    clip.bottom += 1;
    clip.right += 1;
    pDC->SelectClipRect(&clip);
    platform::CSize pixel(1, 1);
    pDC->DPtoLP(&pixel);
    // Rows are held to one pixel past the band on each side, so a point far outside still strokes
    // across the band's edge, where the clip cuts it.
    const int yLow = std::min(yTop, yBottom) - std::abs(pixel.cy);
    const int yHigh = std::max(yTop, yBottom) + std::abs(pixel.cy);

    const platform::CPen oldPen = pDC->GetCurrentPen();
    std::vector<CPoint> points;
    for (int r = 0; r < regions; ++r) {
        const SurveyCurve curve = m_pProfile->CycleCurve(r);
        int end = to;
        // to is used unless it lies before first or past the curve's or the range's last cycle;
        // then the curve's last cycle ends the line.
        if (end < first || end > curve.count - 1 || end > last)
            end = curve.count - 1;
        LineStyle style = RegionStyle(r);
        ScalePenWidth(pDC, &style.m_nWidth);
        pDC->SelectObject(platform::CPen(style.m_nStyle, style.m_nWidth, style.m_crColor));
        points.clear();
        for (int c = from; c <= end; ++c) {
            const int x = ToCoordinate(float((c - first) * xScale + left));
            const int y = std::clamp(yOf(curve.At(c)), yLow, yHigh);
            points.emplace_back(x, y);
        }
        if (!points.empty())
            pDC->Polyline(points.data(), int(points.size()));
    }
    pDC->SelectObject(oldPen);
    pDC->SelectClipRect(nullptr);
    return true;
}

bool CDepthProfileGraph::DrawIncremental(CDC* pDC)
{
    // The curves are extended from the last cycle drawn to the one before the current cycle. False
    // asks for a whole redraw: nothing drawn since SetProfile, a zoom shown, or a value range that
    // has grown.
    if (!m_pProfile || !pDC || m_nDrawnUpTo == -1)
        return false;
    // A zoomed picture shows another part of the axes: drawn again whole.
    if (!m_drawnZoom.IsRectNull())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pProfile->ProfileLock());
    const int c = m_pProfile->CurrentCycle();
    // At cycle 1, or when the picture is already up to date, nothing is added; true means the
    // picture stands as drawn.
    if (c == 1 || m_nDrawnUpTo >= c - 1)
        return true;
    // AutoScale returns false when either extreme of the drawn range moved, and the rows drawn so
    // far would no longer match.
    if (!AutoScale(false, CRect()))
        return false;
    // last is the cycle count; when the axis follows the data, ClampRange lowers it to the last
    // cycle's index.
    const bool drawn = DrawCurves(pDC, m_rectPlot.left, m_rectPlot.top, m_rectPlot.right, m_rectPlot.bottom, 0,
                                  m_pProfile->Cycles(), m_nDrawnUpTo, c - 1);
    if (drawn)
        m_nDrawnUpTo = c - 1;
    return drawn;
}

// ---- Cycle positions ---------------------------------------------------------------------------

bool CDepthProfileGraph::PositionToCycle(const CPoint* point, int* cycle, int first, int last) const
{
    *cycle = 0;
    // x is truncated to the cycle at or left of it: 500 pixels over cycles 0..50 make 10 per
    // cycle, so left + 37 gives cycle 3. A point outside the plot's x extent returns false with
    // cycle 0.
    if (!ClampRange(&first, &last))
        return false;
    if (point->x < m_rectPlot.left || point->x > m_rectPlot.right)
        return false;
    const double d = double(m_rectPlot.right - m_rectPlot.left) / (last == first ? 1 : last - first);
    if (d == 0.0)
        return false;
    *cycle = int((point->x - m_rectPlot.left) / d + first);
    return true;
}

bool CDepthProfileGraph::PositionToCycleZoomed(const CPoint* point, int* cycle, const CRect* zoom) const
{
    int first = 0, last = 0;
    // Zoomed forms take first..last from the zoom rectangle over the axis cycles.
    GetZoomedPointRange(&first, &last, 0, GetAxisCycleCount() - 1, zoom);
    return PositionToCycle(point, cycle, first, last);
}

bool CDepthProfileGraph::CycleToPosition(int cycle, CPoint* out, int region, int first, int last) const
{
    // False when the region has no data, when the cycle is past its curve, or when it lies outside
    // first..last after clamping.
    if (!m_pProfile || !RegionHasData(region))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pProfile->ProfileLock());
    const SurveyCurve curve = m_pProfile->CycleCurve(region);
    if (cycle >= curve.count)
        return false;
    ClampRange(&first, &last);
    if (cycle < first || cycle > last)
        return false;
    const double span = m_dRangeMax == m_dRangeMin ? 1.0 : m_dRangeMax - m_dRangeMin;
    const double r = m_dRangeMax == m_dRangeMin ? 1.0 : (m_rectPlot.top - m_rectPlot.bottom) / span;
    // x is rounded to the nearest pixel, the inverse of PositionToCycle's truncation.
    out->x = int(double(m_rectPlot.right - m_rectPlot.left) / (last == first ? 1 : last - first) * (cycle - first) +
                 m_rectPlot.left + 0.5);
    // This is the same value line DrawCurves uses: m_dRangeMin at the plot's bottom and
    // m_dRangeMax at its top.
    out->y = ToCoordinate(float(m_rectPlot.bottom - m_dRangeMin * r + r * curve.At(cycle)));
    return true;
}

bool CDepthProfileGraph::CycleToPositionZoomed(int cycle, CPoint* out, int region, const CRect* zoom) const
{
    if (!m_pProfile)
        return false;
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, m_pProfile->Cycles() - 1, zoom);
    return CycleToPosition(cycle, out, region, first, last);
}

// ---- Cursor line -----------------------------------------------------------------------------

int CDepthProfileGraph::BeginCursor(CDC* pDC, int x, int value) { return StartCursorLine(pDC, x, value) ? 1 : 0; }

int CDepthProfileGraph::EndCursor(CDC* pDC) { return StopCursorLine(pDC) ? 1 : 0; }

bool CDepthProfileGraph::DrawCursorLine(CDC* pDC, int x, int value) { return InvertCursorLine(pDC, x, value); }

// Erasing repeats the line at the cursor's stored x and value.
bool CDepthProfileGraph::EraseCursorLine(CDC* pDC) { return InvertCursorLine(pDC, m_nCursorX, m_nCursorValue); }
bool CDepthProfileGraph::SetProfile(IDepthProfileGraphSource* profile)
{
    m_pProfile = profile;
    // Minima at the largest double and maxima at 0 are the empty range; the reset below then takes
    // both from the data. The cycle counts are copied only when a profile is attached.
    m_dRangeMin = m_dZoomMin = std::numeric_limits<double>::max();
    m_dRangeMax = m_dZoomMax = 0.0;
    AutoScale(true, platform::CRect());
    if (m_pProfile) {
        m_nCycles = m_pProfile->Cycles();
        m_nPreSputterCycles = m_pProfile->PreSputterCycles();
    }
    // -1 marks nothing drawn for this profile, so DrawIncremental refuses until Draw has run.
    m_nDrawnUpTo = -1;
    m_strXAxisTitle = QStringLiteral("Cycles");
    return true;
}

// The zoom extremes are the data's range (from 0 with the zero-baseline option) cut by the zoom
// rectangle's bottom and top as percentages: range 0..200 with zoom.top 25 gives a zoom maximum of
// 150. Without a reset the drawn range only widens to take them in; true means neither extreme
// moved.
bool CDepthProfileGraph::AutoScale(bool reset, platform::CRect zoom)
{
    if (!m_pProfile)
        return false;
    float minimum = VALUE_UNSET, maximum = 0.0f;
    m_pProfile->CycleValueRange(&minimum, &maximum);
    const double base = GetViewOptions().m_bProfileZeroBaseline ? 0.0 : static_cast<double>(minimum);
    const double top = static_cast<double>(maximum);
    m_dZoomMin = base + zoom.bottom / 100.0 * (top - base);
    m_dZoomMax = top - zoom.top / 100.0 * (top - base);
    bool unchanged = true;
    if (m_dRangeMin > m_dZoomMin || reset) {
        m_dRangeMin = m_dZoomMin;
        unchanged = false;
    }
    if (m_dZoomMax > m_dRangeMax || reset) {
        m_dRangeMax = m_dZoomMax;
        unchanged = false;
    }
    return unchanged;
}

bool CDepthProfileGraph::RegionHasData(int region) const
{
    // Any index may be passed: one outside the profile's regions, or no profile at all, is simply
    // false.
    if (!m_pProfile || region < 0 || m_pProfile->ProfileRegionCount() <= region)
        return false;
    return m_pProfile->CycleCurve(region).count > 0;
}

void CDepthProfileGraph::Serialize(platform::CArchive& ar)
{
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        // The drawn range is written here but read back into a discarded variable, so loading
        // never restores it.
        ar << kDepthProfileGraphVersion << int32_t(m_nCycles) << int32_t(m_nPreSputterCycles) << m_dRangeMin
           << m_dRangeMax << int32_t(m_bMarkDepthZero ? 1 : 0) << int32_t(m_nAxisCycles)
           << int32_t(m_bAutoAxisCycles ? 1 : 0);
        return;
    }
    int32_t version = 0, cycles = 0, preSputter = 0, markDepthZero = 0;
    double ignored = 0.0;
    ar >> version >> cycles >> preSputter >> ignored >> ignored >> markDepthZero;
    // Both counts are checked before any member changes, so a damaged block throws with the cycle
    // fields untouched.
    CheckStoredCount(cycles, kMostStoredCycles, "depth-profile graph cycle count");
    CheckStoredCount(preSputter, kMostStoredCycles, "depth-profile graph pre-sputter cycle count");
    m_nCycles = cycles;
    m_nPreSputterCycles = preSputter;
    m_bMarkDepthZero = markDepthZero != 0;
    // A block before version 1 ends after the mark; its axis then follows the data over the stored
    // cycle count.
    if (version >= 1) {
        int32_t axisCycles = 0, autoAxis = 0;
        ar >> axisCycles >> autoAxis;
        CheckStoredCount(axisCycles, kMostStoredCycles, "depth-profile graph axis cycle count");
        m_nAxisCycles = axisCycles;
        m_bAutoAxisCycles = autoAxis != 0;
    } else {
        m_nAxisCycles = cycles;
        m_bAutoAxisCycles = true;
    }
}
