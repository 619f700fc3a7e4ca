// The AES multiplex region graph: its styles, the common energy axis and its
// conversions, attachment, value-axis scaling and archive block.
#include "graph/AESMultiplexRegionGraph.h"

#include "graph/ColumnPolyline.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

IMPLEMENT_SERIAL_CLASS(CAESMultiplexRegionGraph, 0)

CAESMultiplexRegionGraph::CAESMultiplexRegionGraph()
    : m_fAxisStart(VALUE_UNSET), m_fLow(VALUE_UNSET), m_fDataMinimum(VALUE_UNSET), m_fFullLow(VALUE_UNSET)
{
    // Qualified call: takes the view styles and the region pen table into the new graph.
    CAESMultiplexRegionGraph::ApplyViewSettings();
}

CAESMultiplexRegionGraph::~CAESMultiplexRegionGraph() = default;

void CAESMultiplexRegionGraph::ApplyViewSettings()
{
    // The base settings first, then this graph's own survey-style axis and grid lines and the
    // region pen table with its repeat count.
    CMultiplexGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_axisStyle = options.m_surveyAxisLine;
    m_gridStyle = options.m_surveyGridLine;
    TakeRegionStyles(m_regionPens, m_nPenRepeat);
}

const LineStyle& CAESMultiplexRegionGraph::RegionPen(int index) const
{
    // RepeatIndex maps the region index with m_nPenRepeat onto a position in the pen table.
    return m_regionPens[static_cast<size_t>(RepeatIndex(index, m_nPenRepeat))];
}

void CAESMultiplexRegionGraph::Serialize(platform::CArchive& ar)
{
    // The bar graph's items are not part of this block.
    CGraph::Serialize(ar);
    // Version 0 and the value axis's ends follow the base block; on load the version is read but
    // not tested, and the full ends wait for the next scaling.
    if (ar.IsStoring()) {
        ar << int32_t(0) << m_fLow << m_fHigh;
        return;
    }
    int32_t version = 0;
    ar >> version >> m_fLow >> m_fHigh;
}

void CAESMultiplexRegionGraph::ZoomedAxisRange(const platform::CRect& zoom, int* first, int* last) const
{
    GetZoomedPointRange(first, last, 0, m_nAxisPoints - 1, &zoom);
}

bool CAESMultiplexRegionGraph::Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int)
{
    if (!m_pRegionMultiplex || !pDC)
        return false;
    const IMultiplexGraphSource& multiplex = *m_pRegionMultiplex;
    // The region lock is held for the whole drawing, so regions stay as they are between scaling
    // and painting; it is recursive because helpers below lock it again.
    std::lock_guard<std::recursive_mutex> lock(multiplex.RegionLock());
    ResetMargins();
    int first = 0, last = 0;
    ZoomedAxisRange(zoom, &first, &last);
    const float eFirst = AxisEnergy(first), eLast = AxisEnergy(last);
    // With reset, the value axis is fitted afresh to the data, or taken from the zoom's part of
    // the full axis.
    AutoScaleRegions(true, zoom);
    // Kept so DrawIncremental can refuse to continue a zoomed picture.
    m_drawnZoom = zoom;

    const int oldBkMode = pDC->SetBkMode(platform::TRANSPARENT);
    platform::CPen axisPen, gridPen, tickPen;
    CreatePens(pDC, &axisPen, &gridPen, &tickPen);
    platform::CFont titleFont, labelFont;
    CreateFonts(pDC, &titleFont, &labelFont);
    const platform::CPen oldPen = pDC->SelectObject(axisPen);
    const platform::CFont oldFont = pDC->SelectObject(titleFont);

    int titleHeight = 0;
    const int L = DrawAxisTitles(pDC, area, &titleHeight);
    pDC->SelectObject(labelFont);
    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    // Without a region the axis has no energies, and no numbers to write.
    const bool energies = m_fAxisStart <= m_fAxisEnd;
    // The plot's right edge leaves half a label's width for the energy numbers, then the legend's
    // width.
    int right = area.right - (energies ? pDC->GetTextExtent(platform::QFormatG(eFirst)).cx / 2 : 0);
    // The legend's width is that of a long name with a concentration.
    const platform::CSize legend = pDC->GetTextExtent(QStringLiteral("   Cu1/t100.00%"));
    right -= legend.cx;

    // The legend: name and concentration of each region in the chosen order, at tab
    // stops 2 and 7 average characters from the legend's left edge.
    std::vector<int> order;
    // Indexes outside the multiplex are skipped; each region's line lies one legend height below
    // the one before.
    multiplex.RegionOrder(GetViewOptions().m_nMultiplexRegionOrder, order);
    const SurveyDataState state = multiplex.DataState();
    const bool concentrations = state.viewProcessed && state.atomicConcentration;
    const platform::COLORREF oldColor = pDC->GetTextColor();
    const unsigned oldAlign = pDC->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    for (size_t k = 0; k < order.size(); ++k) {
        const int index = order[k];
        if (index < 0 || index >= multiplex.RegionCount())
            continue;
        const int y = area.top + int(k + 1) * legend.cy;
        pDC->SetTextColor(RegionPen(index).m_crColor);
        const QString name = multiplex.Region(index)->RegionName();
        const int nameX = right + 2 * metrics.tmAveCharWidth;
        pDC->TextOut(nameX, y, name);
        if (concentrations) {
            // The concentration starts at the second tab stop or just after a longer name,
            // whichever lies further right.
            const int valueX = std::max(right + 7 * metrics.tmAveCharWidth, nameX + pDC->GetTextExtent(name).cx);
            pDC->TextOut(valueX, y, GetViewOptions().ConcentrationText(multiplex.ProcessedValue(index)));
        }
    }
    pDC->SetTextColor(oldColor);

    // The value axis's ends are written once a region holds values and they are scaled
    // to them; before that they are the starting extremes, no values at all.
    bool values = false;
    for (int r = 0; r < multiplex.RegionCount() && !values; ++r)
        values = SurveyHasData(r, 0);
    // Without values, or while low lies above high, no Min/Max is written and the value axis
    // reaches the area's top.
    const int top = values && m_fLow <= m_fHigh ? DrawMinMax(pDC, area.left + L, area.top, m_fLow, m_fHigh) : area.top;
    const int B = BottomMargin(pDC, titleHeight);
    const int xAxisY = area.bottom - B, yAxisX = area.left + L;
    pDC->MoveTo(right, xAxisY);
    pDC->LineTo(yAxisX, xAxisY);
    pDC->LineTo(yAxisX, top);

    // Ten divisions of energy with their labels, grid lines and tick marks.
    DrawEnergyDivisions(pDC, platform::CRect(yAxisX, top, right, xAxisY), double(eFirst), double(eLast), gridPen,
                        tickPen, metrics.tmHeight, false, energies);
    pDC->SetTextAlign(oldAlign);

    // Plot rectangle and origin are kept so DrawIncremental repaints over the same plot.
    m_rectPlot = platform::CRect(yAxisX, top, right, xAxisY);
    m_ptOrigin = platform::CPoint(yAxisX, xAxisY);
    DrawRegionCurves(pDC, m_rectPlot.left, m_rectPlot.top, m_rectPlot.right, m_rectPlot.bottom, first, last);
    m_nDrawnPoint = 0;
    // The region acquired now is remembered; DrawIncremental continues only while it stays the
    // same.
    m_nDrawnRegion = multiplex.CurrentRegion();

    // Annotations come last, over the curves; then the old pen, font and background mode are
    // restored.
    m_annotations.DrawAll(this, pDC);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
    pDC->SetBkMode(oldBkMode);
    return true;
}

bool CAESMultiplexRegionGraph::DrawIncremental(platform::CDC* pDC)
{
    // -1 means no full drawing since the multiplex was attached.
    if (!m_pRegionMultiplex || !pDC || m_nDrawnRegion == -1)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pRegionMultiplex->RegionLock());
    const int region = m_pRegionMultiplex->CurrentRegion();
    // A change of acquired region, or a region out of range, needs a full redraw to rescale and
    // relabel.
    if (region != m_nDrawnRegion || region < 0 || region >= m_pRegionMultiplex->RegionCount())
        return false;
    // Nothing to join until the region has stored a second point.
    if (m_pRegionMultiplex->Region(region)->LastStoredPoint() < 1)
        return false;
    // A zoomed picture maps only part of the axis onto the plot: drawn again whole.
    if (!m_drawnZoom.IsRectNull() || m_rectPlot.IsRectEmpty())
        return false;
    // AutoScaleRegions answers false when the value axis changed or a shown curve is empty; curves
    // drawn before would then no longer match the axis labels.
    if (!AutoScaleRegions(false, platform::CRect()))
        return false;
    // All axis points are drawn: the whole unzoomed axis of the last full drawing.
    DrawRegionCurves(pDC, m_rectPlot.left, m_rectPlot.top, m_rectPlot.right, m_rectPlot.bottom, 0,
                     m_nAxisPoints - 1);
    return true;
}

bool CAESMultiplexRegionGraph::SetMultiplex(IMultiplexGraphSource* multiplex)
{
    // Set first, as ComputeEnergyAxis and AutoScaleRegions read the multiplex through this
    // pointer.
    m_pRegionMultiplex = multiplex;
    m_nDrawnRegion = -1;
    m_fHigh = m_fDataMaximum = m_fFullHigh = 0.0f;
    // The value axis and its data and full extremes start unset; they stay so when the rescale
    // below stops early, without a multiplex or on an empty curve.
    m_fLow = m_fDataMinimum = m_fFullLow = VALUE_UNSET;
    CMultiplexGraph::SetMultiplex(multiplex);
    ComputeEnergyAxis();
    AutoScaleRegions(true, platform::CRect());
    m_strXAxisTitle = QStringLiteral("Region");
    // Only the top margin is set here; ResetMargins at each Draw sets both to 0.1 again.
    m_fHighMargin = 0.1f;
    const SurveyDataState state = multiplex ? multiplex->DataState() : SurveyDataState();
    const bool differentiated =
        multiplex && ((state.viewProcessed && state.differentiated) || state.storedDifferentiated);
    m_strYAxisTitle = differentiated ? QStringLiteral("dN(E)") : QStringLiteral("N(E)");
    return true;
}

void CAESMultiplexRegionGraph::DetachAcquisition()
{
    CMultiplexGraph::DetachAcquisition();
    // Cleared after the base detaches, so drawing and scaling answer false until a new multiplex
    // is set.
    m_pRegionMultiplex = nullptr;
}

bool CAESMultiplexRegionGraph::DrawRegionCurves(platform::CDC* pDC, int left, int top, int right, int bottom,
                                                int first, int last)
{
    if (!m_pRegionMultiplex || !pDC)
        return false;
    const IMultiplexGraphSource& multiplex = *m_pRegionMultiplex;
    std::lock_guard<std::recursive_mutex> lock(multiplex.RegionLock());
    const platform::CRect plot(left, top, right, bottom);
    float xScale = 0, yScale = 0, xOrigin = 0, yOrigin = 0;
    GetTransform(plot, first, last, &xScale, &yScale, &xOrigin, &yOrigin);
    const int yTop = ToCoordinate(yScale * m_fHigh + yOrigin);
    const int yBottom = ToCoordinate(yScale * m_fLow + yOrigin);
    m_clipPlot = plot;
    // Clipping covers the plot's width and only the span of the value axis.
    SetClipRegion(pDC, yTop, yBottom);
    platform::CSize pixel(1, 1);
    pDC->DPtoLP(&pixel);
    // Values are clamped to one pixel beyond the value axis ends, so an off-scale point stays just
    // outside the clip instead of at a far coordinate.
    const float yLow = float(std::min(yTop, yBottom) - pixel.cy), yHigh = float(std::max(yTop, yBottom) + pixel.cy);
    const float eFirst = AxisEnergy(first), eLast = AxisEnergy(last);
    const platform::CPen oldPen = pDC->GetCurrentPen();
    std::vector<platform::CPoint> points;
    const CDeviceMapping device(*pDC);
    const int columns = device.Columns(left, right);
    for (int r = 0; r < multiplex.RegionCount(); ++r) {
        if (!SurveyHasData(r, 0))
            continue;
        const ISurveyGraphSource& region = *multiplex.Region(r);
        std::lock_guard<std::recursive_mutex> curves(region.CurveLock());
        // Regions wholly outside the shown energies are skipped.
        if (region.EndEnergy() < eFirst || region.StartEnergy() > eLast)
            continue;
        const SurveyCurve data = region.ShownCurve(0);
        if (!data.HasData())
            continue;
        LineStyle style = RegionPen(r);
        ScalePenWidth(pDC, &style.m_nWidth);
        pDC->SelectObject(platform::CPen(style.m_nStyle, style.m_nWidth, style.m_crColor));
        // During acquisition only points up to the last stored one are drawn, never beyond the
        // curve's count.
        const int lastPoint = std::min(data.count - 1, std::max(region.LastStoredPoint(), 0));
        // i and j are the first and last points inside both the region window and the shown
        // energies; a region of 200..300 eV in a view of 250..400 eV gives i at 250 eV and j at
        // 300 eV or the last stored point.
        const int i = std::max(region.PointOfEnergy(std::max(region.StartEnergy(), eFirst)), 0);
        const int j = std::min(region.PointOfEnergy(std::min(region.EndEnergy(), eLast)), lastPoint);
        if (j < i)
            continue;
        auto xOf = [&](int k) {
            // A region point goes to its energy, then to the common axis point, then through the
            // transform.
            const float x = float(RegionPointToAxis(k, region) - first) * xScale + xOrigin + 0.5f;
            return ToCoordinate(x - 0.5f);
        };
        auto yOf = [&](float v) { return int(std::clamp(v * yScale + yOrigin + 0.5f, yLow, yHigh)); };
        // A region of fewer points than the plot has columns is drawn point by point;
        // a longer one column by column.
        if (j - i + 1 < columns) {
            points.clear();
            for (int k = i; k <= j; ++k)
                points.emplace_back(xOf(k), yOf(data.values[k]));
            pDC->Polyline(points.data(), int(points.size()));
            continue;
        }
        // The next column is guessed as long as the one before.
        int previousStart = i;
        // Each guess repeats the last column's length in points, at least one: a column starting 4
        // points after the previous one guesses the next 4 further on.
        auto guessNext = [&](int, int start) {
            const int length = std::max(start - previousStart, 1);
            previousStart = start;
            return start + length;
        };
        // ColumnPolyline fills m_polyline in device pixels from points i..j, hence the device
        // mapping of each coordinate and PolylineDevice.
        ColumnPolyline(
            data, i, j, [&](int k) { return device.X(xOf(k)); }, [&](float v) { return device.Y(yOf(v)); },
            guessNext, m_polyline);
        pDC->PolylineDevice(m_polyline.data(), int(m_polyline.size()));
    }
    // Pen and clipping are restored so later drawing is not cut to the plot.
    pDC->SelectObject(oldPen);
    pDC->SelectClipRect(nullptr);
    return true;
}

void CAESMultiplexRegionGraph::SetClipRegion(platform::CDC* pDC, int top, int bottom)
{
    platform::CRect clip(m_clipPlot.left, std::min(top, bottom), m_clipPlot.right, std::max(top, bottom));
    pDC->LPtoDP(&clip);
    // Normalized after the conversion to device units, where top and bottom may swap; bottom grows
    // by one so the last row is inside, as a rectangle excludes its bottom edge.
    clip.NormalizeRect();
    clip.bottom += 1;
    pDC->SelectClipRect(&clip);
}

void CAESMultiplexRegionGraph::ComputeEnergyAxis()
{
    // Without regions start stays VALUE_UNSET and end 0, which Draw takes as no energies; the step
    // is the smallest region step, at most 100.
    float start = VALUE_UNSET, end = 0.0f, step = 100.0f;
    if (m_pRegionMultiplex) {
        std::lock_guard<std::recursive_mutex> lock(m_pRegionMultiplex->RegionLock());
        for (int i = 0; i < m_pRegionMultiplex->RegionCount(); ++i) {
            const ISurveyGraphSource& region = *m_pRegionMultiplex->Region(i);
            start = std::min(start, region.StartEnergy());
            end = std::max(end, region.EndEnergy());
            step = std::min(step, region.EnergyStep());
        }
    }
    m_fAxisStart = start;
    m_fAxisEnd = end;
    m_fAxisStep = step;
    // Regions 100..200 eV at 0.5 eV and 300..400 eV at 1 eV give start 100, end 400, step 0.5 and
    // (400 - 100) / 0.5 + 1 = 601 points.
    m_nAxisPoints = AxisIndex((m_fAxisEnd - m_fAxisStart) / m_fAxisStep + 1.0f);
}

int CAESMultiplexRegionGraph::AxisIndex(float position)
{
    // Regions read from a damaged file may hold any energies: a position that is not a
    // number or lies beyond any axis (a zero step, an infinite range) is no point on it.
    constexpr float kLimit = 1.0e8f;
    // The cast truncates toward zero, so 2.9 is point 2 and -0.5 is point 0.
    return std::isfinite(position) && std::fabs(position) <= kLimit ? static_cast<int>(position) : 0;
}

float CAESMultiplexRegionGraph::AxisEnergy(int index) const
{
    // The step as "%g" writes it, so that the axis lands on the energies a user reads.
    const float step = static_cast<float>(platform::ParseDoubleC(platform::FormatG(m_fAxisStep)));
    return static_cast<float>(index) * step + m_fAxisStart;
}

int CAESMultiplexRegionGraph::EnergyToAxis(float energy) const
{
    // Truncated: an energy above the start that lies between two axis points maps to the lower
    // one.
    return AxisIndex((energy - m_fAxisStart) / m_fAxisStep);
}

int CAESMultiplexRegionGraph::RegionPointToAxis(int index, const ISurveyGraphSource& region) const
{
    return EnergyToAxis(region.EnergyOfPoint(index));
}

void CAESMultiplexRegionGraph::GetTransform(const platform::CRect& plot, int first, int last, float* xScale,
                                            float* yScale, float* xOrigin, float* yOrigin) const
{
    // An axis of one point (or a zoom onto one) counts as a span of 1.
    const int points = last == first ? 1 : last - first;
    *xScale = static_cast<float>(plot.right - plot.left) / static_cast<float>(points);
    // A flat value axis counts as a span of 1 so the scale stays finite; a plot from top 100 to
    // bottom 400 with low 0 and high 300 gives yScale -1 and yOrigin 400, putting value 300 at y
    // 100.
    const float span = m_fHigh == m_fLow ? 1.0f : m_fHigh - m_fLow;
    *yScale = static_cast<float>(plot.top - plot.bottom) / span;
    *xOrigin = static_cast<float>(plot.left);
    *yOrigin = static_cast<float>(plot.bottom) - m_fLow * *yScale;
}

bool CAESMultiplexRegionGraph::SurveyHasData(int region, int curve) const
{
    // A missing multiplex or an out-of-range region or curve answers false before any lock is
    // taken.
    if (!m_pRegionMultiplex || region < 0 || region >= m_pRegionMultiplex->RegionCount() || curve < 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pRegionMultiplex->RegionLock());
    const ISurveyGraphSource& survey = *m_pRegionMultiplex->Region(region);
    std::lock_guard<std::recursive_mutex> curves(survey.CurveLock());
    return survey.ShownCurveCount() > curve && survey.ShownCurve(curve).count > 0;
}

void CAESMultiplexRegionGraph::ResetMargins() { m_fLowMargin = m_fHighMargin = 0.1f; }

bool CAESMultiplexRegionGraph::AutoScaleRegions(bool reset, const platform::CRect& zoom)
{
    if (!m_pRegionMultiplex)
        return false;
    // An all-zero rectangle means no zoom.
    const bool zoomed = zoom.left != 0 || zoom.top != 0 || zoom.right != 0 || zoom.bottom != 0;
    if (zoomed) {
        // A zoom takes its value range from the full unzoomed axis, not the current one, so
        // zooming again does not compound.
        ZoomedAxis(m_fFullLow, m_fFullHigh, zoom.bottom, zoom.top, &m_fLow, &m_fHigh);
        return true;
    }
    float dataMinimum = VALUE_UNSET, dataMaximum = 0.0f;
    {
        std::lock_guard<std::recursive_mutex> lock(m_pRegionMultiplex->RegionLock());
        for (int i = 0; i < m_pRegionMultiplex->RegionCount(); ++i) {
            const ISurveyGraphSource& survey = *m_pRegionMultiplex->Region(i);
            std::lock_guard<std::recursive_mutex> curves(survey.CurveLock());
            for (int c = 0; c < survey.ShownCurveCount(); ++c) {
                const SurveyCurve curve = survey.ShownCurve(c);
                // An empty shown curve leaves the value axis alone and answers false, storing only
                // the extremes gathered so far.
                if (curve.count == 0) {
                    m_fDataMinimum = dataMinimum;
                    m_fDataMaximum = dataMaximum;
                    return false;
                }
                dataMinimum = std::min(dataMinimum, curve.minimum);
                dataMaximum = std::max(dataMaximum, curve.maximum);
            }
        }
    }
    m_fDataMinimum = dataMinimum;
    m_fDataMaximum = dataMaximum;
    float low = m_fLow, high = m_fHigh;
    bool changed = false;
    // Without reset the axis only widens: with an axis of 0..100, new data of 10..90 changes
    // nothing, while data up to 120 raises high.
    if (m_fDataMinimum < low || reset) {
        low = m_fDataMinimum;
        changed = true;
    }
    if (m_fDataMaximum > high || reset) {
        high = m_fDataMaximum;
        changed = true;
    }
    // Unchanged: the current axis becomes the full one that zooms refer to, and true lets
    // DrawIncremental continue.
    if (!changed) {
        m_fFullLow = m_fLow;
        m_fFullHigh = m_fHigh;
        return true;
    }
    // The new ends get the low and high margins through MarginedAxis, and false marks the axis as
    // changed.
    MarginedAxis(low, high, m_fLowMargin, m_fHighMargin, &m_fLow, &m_fHigh);
    m_fFullLow = m_fLow;
    m_fFullHigh = m_fHigh;
    return false;
}
