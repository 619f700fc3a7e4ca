// The survey graph: layout of axes and labels, scaling, curves decimated to the device's
// pixel columns, point-by-point drawing, markers, the cursor line and the conversions
// between positions and points.
#include "graph/SurveyGraph.h"

#include "graph/ColumnPolyline.h"
#include "graph/PointFont.h"
#include "graph/ViewOptions.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using platform::CDC;
using platform::CFont;
using platform::CPen;
using platform::CPoint;
using platform::CRect;
using platform::CSize;
using platform::QFormatC;

IMPLEMENT_SERIAL_CLASS(CSurveyGraph, 0)

CSurveyGraph::CSurveyGraph()
{
    // The styles come from the view options at construction. The qualified call runs this class's
    // version, which is what any virtual call made inside a constructor would run anyway.
    CSurveyGraph::ApplyViewSettings();
}

CSurveyGraph::~CSurveyGraph() = default;

void CSurveyGraph::Serialize(platform::CArchive& ar) { SerializeSweepBlock(ar, m_fAxisMin, m_fAxisMax); }

void CSurveyGraph::ApplyViewSettings()
{
    CGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_dataLineStyle = options.m_surveyDataLine;
    m_axisStyle = options.m_surveyAxisLine;
    m_gridStyle = options.m_surveyGridLine;
}

bool CSurveyGraph::SetSurvey(ISurveyGraphSource* survey)
{
    m_pSurvey = survey;
    // Both minima start at VALUE_UNSET and both maxima at 0. AutoScale then builds the data
    // extremes afresh with min and max, and the earlier survey's values are gone.
    m_fAxisMin = m_fDataMin = m_fFullMin = VALUE_UNSET;
    m_fAxisMax = m_fDataMax = m_fFullMax = 0.0f;
    // This is a reset on an unzoomed (null) rectangle. The result is ignored: without a survey, or
    // with a shown curve that is still empty, the range simply stays unset until a later drawing.
    AutoScale(true, CRect());
    return true;
}

void CSurveyGraph::DetachAcquisition() { m_pSurvey = nullptr; }

int CSurveyGraph::Points() const { return m_pSurvey ? m_pSurvey->SweepPoints() : 0; }

bool CSurveyGraph::CurveHasData(int index) const
{
    if (!m_pSurvey || index < 0 || m_pSurvey->ShownCurveCount() < index + 1)
        return false;
    return m_pSurvey->ShownCurve(index).HasData();
}

// Drawing -------------------------------------------------------------------------------

bool CSurveyGraph::Draw(CDC* pDC, CRect area, CRect zoom, int curve)
{
    const auto lock = LockCurves(m_pSurvey);
    const ViewOptions& options = GetViewOptions();
    // A transparent background keeps label text from painting boxes over the grid. The previous
    // mode is restored near the end.
    const int oldBkMode = pDC->SetBkMode(platform::TRANSPARENT);
    // The margins are set before AutoScale, which passes them to MarginedAxis when it recomputes
    // the range.
    SetMarkerMargins(options.m_bVerticalMarkers);

    const int points = Points();
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, points - 1, &zoom);
    // Fewer than two points (or a zoom that leaves fewer) give no x scale: axes only.
    const bool hasScale = points > 1 && last > first;
    const double e1 = m_pSurvey ? m_pSurvey->EnergyOfPoint(first) : 0.0;
    // Without an x scale, both ends of the energy axis get the first point's energy.
    const double e2 = m_pSurvey && last > first ? m_pSurvey->EnergyOfPoint(last) : e1;

    // Each full drawing rescales from the data (reset). When zoomed, it takes the zoom's slice of
    // the full range instead.
    AutoScale(true, zoom);

    CPen axisPen, gridPen, tickPen;
    CreatePens(pDC, &axisPen, &gridPen, &tickPen);
    CFont titleFont, labelFont;
    CreateFonts(pDC, &titleFont, &labelFont);
    const CPen oldPen = pDC->SelectObject(axisPen);
    const CFont oldFont = pDC->SelectObject(titleFont);

    const std::pair<float, float> minMax(m_fDataMin, m_fDataMax);
    DrawEnergyAxes(pDC, area, titleFont, labelFont, axisPen, gridPen, tickPen, e1, e2,
                   hasScale && CurveHasData(0) ? &minMax : nullptr, false);

    bool drawn = false;
    if (hasScale) {
        // The previous sweep is drawn first, over the whole sweep, so the current curve lies on
        // top of it.
        if (m_pSurvey->IsSweeping() && options.m_bDisplayPreviousSurveyData)
            DrawCurves(pDC, m_rectPlot, 0, points - 1, 0, points - 1, curve, true);
        const int lastStored = m_pSurvey->LastStoredPoint();
        if (lastStored != 0)
            drawn = DrawCurves(pDC, m_rectPlot, first, last, first, std::min(last, lastStored), curve, false) != 0;
        DrawMarkers(pDC, curve, first, last);
    }
    // Resetting to 0 makes the next DrawIncremental start from point 0, drawing everything stored
    // up to then.
    m_nDrawnUpTo = 0;
    m_bDrawnZoomed = !zoom.IsRectNull();

    m_annotations.DrawAll(this, pDC);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
    pDC->SetBkMode(oldBkMode);
    // The cursor line is drawn after the pen, font and mode are restored. Because it inverts,
    // drawing it again at the same x removes it.
    DrawCursorLine(pDC, m_nCursorX, m_nCursorValue);
    DrawOverlay(pDC, curve, m_rectPlot, first, last);
    return drawn;
}

bool CSurveyGraph::DrawIncremental(CDC* pDC)
{
    if (!m_pSurvey)
        return false;
    const auto lock = LockCurves(m_pSurvey);
    const int lastStored = m_pSurvey->LastStoredPoint();
    if (lastStored == 0 || m_nDrawnUpTo >= lastStored)
        return false;
    // A zoomed picture maps only part of the sweep onto the plot, and one never drawn
    // has no plot: either is drawn again whole.
    if (m_bDrawnZoomed || m_rectPlot.IsRectEmpty())
        return false;
    // AutoScale returns false when the range had to grow or a curve is empty. The pixels already
    // drawn used the old y scale, so the whole graph must be redrawn.
    if (!AutoScale(false, CRect()))
        return false;
    // The polyline starts one point early, so that the last point drawn before joins
    // its two strokes as it does inside a whole polyline (the painter draws the pixels
    // of a join differently from those of a polyline's end).
    const int from = std::max(m_nDrawnUpTo - 1, 0);
    // ALL_CURVES here still draws only the last shown curve while sweeping, as DrawCurves chooses
    // below.
    if (DrawCurves(pDC, m_rectPlot, 0, Points() - 1, from, lastStored, ALL_CURVES, false) == 0)
        return false;
    m_nDrawnUpTo = lastStored;
    return true;
}

void CSurveyGraph::DrawOverlay(CDC*, int, const CRect&, int, int) {}

int CSurveyGraph::DrawCurves(CDC* pDC, const CRect& plot, int first, int last, int from, int to, int curve,
                             bool previous)
{
    if (!m_pSurvey)
        return 0;
    const auto lock = LockCurves(m_pSurvey);
    const int points = Points();
    const int count = m_pSurvey->ShownCurveCount();
    if (count == 0)
        return 0;
    // The previous sweep's curve is fetched once. Its count, not the shown curve's, limits the
    // span in the loop when previous is set.
    const SurveyCurve previousCurve = previous ? m_pSurvey->PreviousSweepCurve() : SurveyCurve();
    // Any empty shown curve stops the drawing. The span is clamped against each curve's count in
    // turn: with counts 100 and 60 and to = 80, the first pass keeps 80 and the second lowers it
    // to 59.
    for (int i = 0; i < count; ++i) {
        const SurveyCurve data = m_pSurvey->ShownCurve(i);
        if (!data.HasData())
            return 0;
        ClampPointRange(&first, &last, &from, &to, points, previous ? previousCurve.count : data.count);
    }
    if (last <= first)
        return 0; // no x scale

    float xOrigin = 0, yOrigin = 0, xScale = 0, yScale = 0;
    GetTransform(&xOrigin, &yOrigin, &xScale, &yScale, &plot, first, last);
    // These are the logical y values of the data maximum and minimum. Clipping between them keeps
    // the curve inside the data span even if the axis reaches beyond it.
    const int yTop = ToCoordinate(yOrigin + m_fDataMax * yScale);
    const int yBottom = ToCoordinate(yOrigin + m_fDataMin * yScale);
    SetClipRegion(&plot, yTop, yBottom, pDC);
    CSize pixel(1, 1);
    // One device pixel is measured in logical units, so the mapping's y band reaches one pixel
    // past the data span at each side.
    pDC->DPtoLP(&pixel);

    LineStyle style = m_dataLineStyle;
    ScalePenWidth(pDC, &style.m_nWidth);
    const CPen pen(style.m_nStyle, style.m_nWidth, previous ? COLOR_PREVIOUS_DATA : style.m_crColor);
    const CPen oldPen = pDC->SelectObject(pen);
    const int yLow = yTop - pixel.cy;
    const int yHigh = yBottom + pixel.cy;

    if (previous) {
        DrawCurve(pDC, previousCurve, first, from, to, xOrigin, yOrigin, xScale, yScale, yLow, yHigh);
    } else {
        int begin = 0, end = count;
        // While sweeping, only the last shown curve is drawn. Otherwise a valid curve index draws
        // that curve alone, and anything else, such as ALL_CURVES, draws all of them.
        if (m_pSurvey->IsSweeping())
            begin = count - 1;
        else if (curve >= 0 && curve < count)
            begin = curve, end = curve + 1;
        for (int i = begin; i < end; ++i)
            DrawCurve(pDC, m_pSurvey->ShownCurve(i), first, from, to, xOrigin, yOrigin, xScale, yScale, yLow, yHigh);
    }

    pDC->SelectObject(oldPen);
    // Drawing after this point is no longer held to the data band.
    pDC->SelectClipRect(nullptr);
    return 1;
}

void CSurveyGraph::DrawCurve(CDC* pDC, const SurveyCurve& data, int first, int from, int to, float xOrigin,
                             float yOrigin, float xScale, float yScale, int yLow, int yHigh)
{
    to = std::min(to, data.count - 1);
    from = std::max(from, 0);
    // A stroke needs at least two points: from 10 to 10 draws nothing.
    if (!data.values || to - from < 1)
        return;
    const EvenCurveMapping mapping{first, xOrigin, xScale, yOrigin, yScale, float(yLow), float(yHigh)};
    // The polyline is built in device pixels into a member vector that is reused between drawings.
    // PolylineDevice then draws it without the logical mapping.
    EvenColumnPolyline(*pDC, data, from, to, mapping, m_polyline);
    pDC->PolylineDevice(m_polyline.data(), int(m_polyline.size()));
}

// Markers and the cursor ------------------------------------------------------------------

void CSurveyGraph::DrawMarkers(CDC* pDC, int curve, int first, int last)
{
    if (!m_pSurvey)
        return;
    const auto lock = LockCurves(m_pSurvey);
    const ViewOptions& options = GetViewOptions();
    const SurveyDataState state = m_pSurvey->DataState();
    const bool vertical = options.m_bVerticalMarkers;

    platform::LOGFONT logFont = m_axisLabelFont;
    if (vertical)
        logFont.lfEscapement = logFont.lfOrientation = state.differentiated ? -900 : 900;
    CFont font;
    CreatePointFont(&font, &logFont, pDC);
    const CFont oldFont = pDC->SelectObject(font);

    const int count = m_pSurvey->ShownCurveCount();
    // Two-point markers are placed on the chosen curve (curve 0 when the index is invalid). Single
    // markers always use curve 0.
    const int regionCurve = curve >= 0 && curve < count ? curve : 0;
    const bool named = !m_pSurvey->RegionName().isEmpty();
    // Concentrations show only for atomic-concentration data, and not when tables are being made
    // without showing values on the markers.
    const bool valuesShown = state.atomicConcentration && !(options.m_bCreateAcTables && !options.m_bDisplayAcOnMarkers);

    for (const auto& marker : m_pSurvey->Markers()) {
        // A two-point marker becomes two red lines spanning the plot's height, one at each energy,
        // and only when the survey has a region name.
        if (marker->m_bTwoPoints) {
            if (!named)
                continue;
            const CPen red(platform::PS_SOLID, 1, platform::RGB(255, 0, 0));
            const CPen oldPen = pDC->SelectObject(red);
            for (float energy : {marker->m_fX1, marker->m_fX2}) {
                CPoint at;
                if (PointToPosition(m_pSurvey->PointOfEnergy(energy), &at, first, last, regionCurve)) {
                    pDC->MoveTo(at.x, m_rectPlot.bottom);
                    pDC->LineTo(at.x, m_rectPlot.top);
                }
            }
            pDC->SelectObject(oldPen);
            continue;
        }
        CPoint at;
        // A marker whose point lies outside first..last, or beyond the curve's values, is skipped.
        if (!PointToPosition(m_pSurvey->PointOfEnergy(marker->m_fX1), &at, first, last, 0))
            continue;
        QString value;
        // Only an active marker with a value of 0 or more shows its concentration.
        if (valuesShown && marker->m_fValue >= 0 && marker->m_bActive)
            value = options.ConcentrationText(marker->m_fValue);
        const int height = pDC->GetTextExtent(marker->m_label).cy;
        if (vertical) {
            // Vertical labels sit 150 logical units from the point, on the opposite side for
            // differentiated data. The label and value share one line.
            pDC->TextOut(at.x, state.differentiated ? at.y + 150 : at.y - 150, marker->m_label + "  " + value);
        } else if (state.differentiated || state.storedDifferentiated) {
            pDC->TextOut(at.x, at.y + 100, marker->m_label);
            if (!value.isEmpty())
                pDC->TextOut(at.x, at.y + 100 + height, value);
        } else if (!value.isEmpty()) {
            // The label and value are stacked one text height apart, 100 units clear of the point.
            pDC->TextOut(at.x, at.y - 2 * height - 100, marker->m_label);
            pDC->TextOut(at.x, at.y - height - 100, value);
        } else {
            pDC->TextOut(at.x, at.y - height - 100, marker->m_label);
        }
    }
    pDC->SelectObject(oldFont);
}

int CSurveyGraph::DrawCursorLine(CDC* pDC, int x, int value) { return InvertCursorLine(pDC, x, value) ? 1 : 0; }

int CSurveyGraph::EraseCursorLine(CDC* pDC) { return InvertCursorLine(pDC, m_nCursorX, m_nCursorValue) ? 1 : 0; }

int CSurveyGraph::BeginCursor(CDC* pDC, int x, int value) { return StartCursorLine(pDC, x, value) ? 1 : 0; }

int CSurveyGraph::EndCursor(CDC* pDC) { return StopCursorLine(pDC) ? 1 : 0; }

// Positions ---------------------------------------------------------------------------------

bool CSurveyGraph::PositionToPointZoomed(const CPoint* position, int* index, const CRect* zoom)
{
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, Points() - 1, zoom);
    return PositionToPoint(position, index, first, last);
}

bool CSurveyGraph::PositionToPoint(const CPoint* position, int* index, int first, int last)
{
    *index = 0;
    if (!m_pSurvey)
        return false;
    ClampFirstLast(&first, &last, Points());
    if (position->x < m_rectPlot.left || position->x > m_rectPlot.right)
        return false;
    if (last <= first)
        return false;
    const float step = float(m_rectPlot.Width()) / float(last - first);
    // The step is zero or less when the plot has no width.
    if (step <= 0.0f)
        return false;
    // Half a unit for the rounding of positions made from points, so that the position
    // of a point reads back as that point and not as the one before it.
    *index = int((float(position->x - m_rectPlot.left) + 0.5f) / step + float(first));
    return true;
}

bool CSurveyGraph::PointToPositionZoomed(int index, CPoint* position, const CRect* zoom, int curve)
{
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, Points() - 1, zoom);
    return PointToPosition(index, position, first, last, curve);
}

bool CSurveyGraph::PointToPosition(int index, CPoint* position, int first, int last, int curve)
{
    if (!m_pSurvey)
        return false;
    const auto lock = LockCurves(m_pSurvey);
    if (curve < 0 || curve >= m_pSurvey->ShownCurveCount())
        return false;
    const SurveyCurve data = m_pSurvey->ShownCurve(curve);
    if (!data.HasData() || index >= data.count)
        return false;
    ClampFirstLast(&first, &last, Points());
    if (last <= first || index < first || index > last)
        return false;
    // The position uses the current y range and the plot recorded by the last drawing.
    ValueToPosition(index, data.values[index], position, first, last);
    return true;
}

int CSurveyGraph::ValueToPosition(int index, float value, CPoint* position, int first, int last)
{
    float xOrigin = 0, yOrigin = 0, xScale = 0, yScale = 0;
    GetTransform(&xOrigin, &yOrigin, &xScale, &yScale, &m_rectPlot, first, last);
    position->x = ToCoordinate(xOrigin + float(index - first) * xScale);
    position->y = ToCoordinate(yOrigin + value * yScale);
    return position->y;
}

// Scaling -------------------------------------------------------------------------------------

void CSurveyGraph::GetTransform(float* xOrigin, float* yOrigin, float* xScale, float* yScale, const CRect* plot,
                                int first, int last) const
{
    *xScale = last > first ? float(plot->right - plot->left) / float(last - first) : 0.0f;
    float range = m_fAxisMax - m_fAxisMin;
    // An empty y range is treated as 1 to avoid dividing by zero.
    if (range == 0.0f)
        range = 1.0f;
    *yScale = float(plot->top - plot->bottom) / range;
    *xOrigin = float(plot->left);
    *yOrigin = float(plot->bottom) - m_fAxisMin * *yScale;
}

void CSurveyGraph::ClampFirstLast(int* first, int* last, int points)
{
    // With 50 points, last 80 becomes 49. A first of 60 is above 48 and becomes 0. A one-point
    // survey ends with first == last == 0, so there is no x scale.
    if (*last < 1 || *last > points - 1)
        *last = points - 1;
    if (*first < 0 || *first > *last - 1)
        *first = 0;
}

void CSurveyGraph::ClampPointRange(int* first, int* last, int* from, int* to, int points, int count) const
{
    ClampFirstLast(first, last, points);
    if (*to < *first || *to >= count || *to > *last)
        *to = count - 1;
    if (*from < *first || *from >= *last)
        *from = 0;
}

void CSurveyGraph::SetClipRegion(const CRect* plot, int top, int bottom, CDC* pDC)
{
    CRect clip(plot->left, top, plot->right, bottom);
    // The clip rectangle is set in device units. It is normalized because the mapping may flip y,
    // and its bottom grows by one so that the bottom pixel row stays inside.
    pDC->LPtoDP(&clip);
    clip.NormalizeRect();
    clip.bottom += 1;
    pDC->SelectClipRect(&clip);
}

void CSurveyGraph::SetMarkerMargins(bool verticalLabels)
{
    if (!verticalLabels) {
        m_fBottomMargin = m_fTopMargin = 0.1f;
        return;
    }
    const SurveyDataState state = m_pSurvey ? m_pSurvey->DataState() : SurveyDataState();
    // Vertical labels need room on their side: below the data when differentiated, above
    // otherwise. More room is given when concentrations are added. The other margin keeps whatever
    // it held.
    const float margin = state.atomicConcentration ? 0.25f : 0.15f;
    if (state.differentiated)
        m_fBottomMargin = margin;
    else
        m_fTopMargin = margin;
}

bool CSurveyGraph::AutoScale(bool reset, CRect zoom)
{
    if (!m_pSurvey)
        return false;
    const auto lock = LockCurves(m_pSurvey);
    const int count = m_pSurvey->ShownCurveCount();

    // Unzoomed, the data extremes keep growing across calls, even on reset. Only SetSurvey and the
    // zoomed path start them again.
    if (zoom.IsRectNull()) {
        for (int i = 0; i < count; ++i) {
            const SurveyCurve data = m_pSurvey->ShownCurve(i);
            if (!data.HasData())
                return false;
            m_fDataMin = std::min(m_fDataMin, data.minimum);
            m_fDataMax = std::max(m_fDataMax, data.maximum);
        }
        // When there is no reset and the range already holds the data, the axis stays as it is and
        // is recorded as the full range.
        if (!reset && m_fDataMin >= m_fAxisMin && m_fDataMax <= m_fAxisMax) {
            m_fFullMin = m_fAxisMin;
            m_fFullMax = m_fAxisMax;
            return true;
        }
        const float lo = m_fDataMin < m_fAxisMin || reset ? m_fDataMin : m_fAxisMin;
        // Each bound moves only when the data passes it, or both move on reset. For example, with
        // an axis of 0..100 and data up to 120, the range becomes 0..120 before MarginedAxis adds
        // the margins.
        const float hi = m_fDataMax > m_fAxisMax || reset ? m_fDataMax : m_fAxisMax;
        MarginedAxis(lo, hi, m_fBottomMargin, m_fTopMargin, &m_fAxisMin, &m_fAxisMax);
        m_fFullMin = m_fAxisMin;
        m_fFullMax = m_fAxisMax;
        return false;
    }

    ZoomedAxis(m_fFullMin, m_fFullMax, zoom.bottom, zoom.top, &m_fAxisMin, &m_fAxisMax);
    int first = 0, last = 0;
    GetZoomedPointRange(&first, &last, 0, Points() - 1, &zoom);
    // The data extremes are rebuilt from only the zoom's points.
    m_fDataMin = VALUE_UNSET;
    m_fDataMax = 0.0f;
    for (int i = 0; i < count; ++i) {
        const SurveyCurve data = m_pSurvey->ShownCurve(i);
        if (!data.HasData())
            return false;
        float lo = 0, hi = 0;
        data.MinMaxInRange(first, last, &lo, &hi);
        m_fDataMin = std::min(m_fDataMin, lo);
        m_fDataMax = std::max(m_fDataMax, hi);
    }
    // The extremes are held inside the zoomed axis, so the Min/Max line and the clip band stay
    // within it.
    m_fDataMin = std::max(m_fDataMin, m_fAxisMin);
    m_fDataMax = std::min(m_fDataMax, m_fAxisMax);
    return true;
}
