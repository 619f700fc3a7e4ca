// The multiplex bar graph: its styles, attachment, value-axis scaling and archive block.
#include "graph/MultiplexGraph.h"

#include "platform/NumberFormat.h"

#include <algorithm>
#include <mutex>

IMPLEMENT_SERIAL_CLASS(CMultiplexGraph, 0)

CMultiplexGraph::CMultiplexGraph() : m_fMinimum(VALUE_UNSET)
{
    // The qualified call runs this class's version during construction, filling the axis, grid and
    // region styles from the view options.
    CMultiplexGraph::ApplyViewSettings();
}

CMultiplexGraph::~CMultiplexGraph() = default;

void CMultiplexGraph::TakeRegionStyles(RegionStyles& styles, int& repeat)
{
    const ViewOptions& options = GetViewOptions();
    std::copy(std::begin(options.m_multiplexRegionLines), std::end(options.m_multiplexRegionLines), styles.begin());
    // The repeat count is kept within 1..REGION_STYLE_COUNT so RegionStyle never indexes past the
    // copied table.
    repeat = std::clamp(options.m_nMultiplexLineStyleRepeat, 1, REGION_STYLE_COUNT);
}

int CMultiplexGraph::RepeatIndex(int index, int repeat)
{
    // A repeat count outside the table's size would index past it.
    const int n = std::clamp(repeat, 1, REGION_STYLE_COUNT);
    // Regions cycle through the first n styles: with a repeat of 3, indexes 0, 1, 2, 3, 4 use
    // styles 0, 1, 2, 0, 1. A negative index uses style 0.
    return index < 0 ? 0 : index % n;
}

void CMultiplexGraph::ApplyViewSettings()
{
    // The base graph's settings are applied first, then the multiplex axis, grid and region
    // styles.
    CGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_axisStyle = options.m_multiplexAxisLine;
    m_gridStyle = options.m_multiplexGridLine;
    TakeRegionStyles(m_regionStyles, m_nStyleRepeat);
}

const LineStyle& CMultiplexGraph::RegionStyle(int index) const
{
    return m_regionStyles[static_cast<size_t>(RepeatIndex(index, m_nStyleRepeat))];
}

void CMultiplexGraph::Serialize(platform::CArchive& ar)
{
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        // After the base graph's block come a version word (0) and the value axis's two ends;
        // reading takes the version without testing it.
        ar << int32_t(0) << m_fMinimum << m_fMaximum;
        return;
    }
    int32_t version = 0;
    ar >> version >> m_fMinimum >> m_fMaximum;
}

int CMultiplexGraph::DrawAxisTitles(platform::CDC* pDC, const platform::CRect& area, int* titleHeight) const
{
    const platform::CSize xTitle = pDC->GetTextExtent(m_strXAxisTitle);
    pDC->TextOut((area.right - area.left) / 2 + area.left - xTitle.cx / 2, area.bottom - xTitle.cy, m_strXAxisTitle);
    *titleHeight = xTitle.cy;
    const platform::CSize yTitle = pDC->GetTextExtent(m_strYAxisTitle);
    pDC->TextOut(area.left, area.bottom / 2 - yTitle.cy, m_strYAxisTitle);
    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    // The returned width (the y title plus one average character) is the left margin that Draw
    // places the value axis at.
    return yTitle.cx + metrics.tmAveCharWidth;
}

int CMultiplexGraph::DrawMinMax(platform::CDC* pDC, int x, int top, float minimum, float maximum)
{
    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    const QString minText = platform::QFormatC("Min: %.0f", double(minimum));
    const platform::CSize minSize = pDC->GetTextExtent(minText);
    pDC->TextOut(x, top, minText);
    // The Max text starts three average character widths after the end of the Min text.
    pDC->TextOut(x + minSize.cx + 3 * metrics.tmAveCharWidth, top, platform::QFormatC("Max: %.0f", double(maximum)));
    // Returns the top of the next line, where the plot area then begins.
    return top + minSize.cy + metrics.tmExternalLeading;
}

int CMultiplexGraph::BottomMargin(const platform::CDC* pDC, int titleHeight)
{
    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    // The margin below the x axis holds the x title, a quarter-line gap and one line for the
    // region names.
    return titleHeight + int(0.25 * metrics.tmHeight + 0.5) + metrics.tmHeight;
}

QString CMultiplexGraph::ValueText(const IMultiplexGraphSource& multiplex, float value)
{
    const SurveyDataState state = multiplex.DataState();
    // Values are shown as concentrations only when the data is both processed for view and in
    // atomic concentration; otherwise as whole numbers.
    if (state.viewProcessed && state.atomicConcentration)
        return GetViewOptions().ConcentrationText(value);
    return platform::QFormatC("%.0f", double(value));
}

bool CMultiplexGraph::Draw(platform::CDC* pDC, platform::CRect area, platform::CRect, int)
{
    if (!m_pMultiplex || !pDC)
        return false;
    // The lock is held for the whole drawing. It is recursive because DrawBars and RegionHasData
    // take it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(m_pMultiplex->RegionLock());
    // Each full draw rescales from scratch, so the value axis always starts at 0 and fits the
    // current results.
    AutoScale(true);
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
    int top = area.top;
    // The Min/Max line is drawn only when region 0 has results; otherwise the plot reaches the top
    // of the area.
    if (RegionHasData(0))
        top = DrawMinMax(pDC, area.left + L, top, m_fMinimum, m_fMaximum);
    const int B = BottomMargin(pDC, titleHeight);
    const int xAxisY = area.bottom - B, yAxisX = area.left + L;
    pDC->MoveTo(area.right, xAxisY);
    pDC->LineTo(yAxisX, xAxisY);
    pDC->LineTo(yAxisX, top);

    pDC->SelectObject(gridPen);
    for (int i = 1; i <= 10 && m_bShowGrid; ++i) {
        const int y = xAxisY - int(i * (area.bottom - top - B) / 10.0 + 0.5);
        pDC->MoveTo(yAxisX, y);
        pDC->LineTo(area.right, y);
    }

    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    const int regions = m_pMultiplex->RegionCount();
    // The width is split into regions + 1 slots so no bar sits on either end: 500 pixels and 4
    // regions give bars 100, 200, 300 and 400 pixels right of the value axis.
    const double spacing = double(area.right - area.left - L) / double(regions + 1);
    const unsigned oldAlign = pDC->SetTextAlign(platform::TA_CENTER | platform::TA_TOP);
    const int nameY = xAxisY + int(0.125 * metrics.tmHeight + 0.5);
    for (int i = 0; i < regions; ++i)
        pDC->TextOut(area.left + int((i + 1) * spacing + 0.5) + L, nameY, m_pMultiplex->Region(i)->RegionName());
    pDC->SetTextAlign(oldAlign);

    // The plot rectangle and origin stay in members for use after this draw.
    m_rectPlot = platform::CRect(yAxisX, top, area.right, xAxisY);
    m_ptOrigin = platform::CPoint(yAxisX, xAxisY);
    DrawBars(pDC, m_rectPlot.left, m_rectPlot.top, m_rectPlot.right, m_rectPlot.bottom);
    // The region current at drawing time is what DrawIncremental compares against.
    m_nDrawnRegion = m_pMultiplex->CurrentRegion();

    m_annotations.DrawAll(this, pDC);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
    pDC->SetBkMode(oldBkMode);
    return true;
}

bool CMultiplexGraph::DrawIncremental(platform::CDC*)
{
    // An incremental draw is reported possible only while the current region is still the one
    // drawn last; -1 after SetMultiplex forces a full draw.
    return m_pMultiplex && m_nDrawnRegion != -1 && m_pMultiplex->CurrentRegion() == m_nDrawnRegion;
}

bool CMultiplexGraph::SetMultiplex(IMultiplexGraphSource* multiplex)
{
    m_pMultiplex = multiplex;
    m_nDrawnRegion = -1;
    m_fMaximum = 0.0f;
    m_fMinimum = VALUE_UNSET;
    AutoScale(true);
    return true;
}

// The drawn region is kept, but DrawIncremental returns false anyway while no source is attached.
void CMultiplexGraph::DetachAcquisition() { m_pMultiplex = nullptr; }

bool CMultiplexGraph::DrawBars(platform::CDC* pDC, int left, int top, int right, int bottom)
{
    if (!m_pMultiplex)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pMultiplex->RegionLock());
    const int regions = m_pMultiplex->RegionCount();
    for (int i = 0; i < regions; ++i) {
        // A single region without results stops the whole bar drawing before anything is drawn.
        if (!RegionHasData(i))
            return false;
    }
    platform::CFont titleFont, labelFont;
    CreateFonts(pDC, &titleFont, &labelFont);
    const platform::CFont oldFont = pDC->SelectObject(labelFont);
    platform::TEXTMETRIC metrics;
    pDC->GetTextMetrics(&metrics);
    // A span of 1 when both ends are equal avoids dividing by zero.
    const float span = m_fMaximum == m_fMinimum ? 1.0f : m_fMaximum - m_fMinimum;
    // The scale is negative because screen y grows downward: with top 20, bottom 360 and values
    // 0..1000, it is -0.34, and a value of 500 lands at y 190.
    const float yScale = float(top - bottom) / span;
    const float yOffset = float(bottom) - m_fMinimum * yScale;
    const double spacing = double(right - left) / double(regions + 1);
    const unsigned oldAlign = pDC->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    // The current pen is saved because each region selects its own pen below.
    const platform::CPen oldPen = pDC->GetCurrentPen();
    for (int i = 0; i < regions; ++i) {
        LineStyle style = RegionStyle(i);
        ScalePenWidth(pDC, &style.m_nWidth);
        pDC->SelectObject(platform::CPen(style.m_nStyle, style.m_nWidth, style.m_crColor));
        const float value = m_pMultiplex->ResultValue(i);
        const int x = left + int((i + 1) * spacing + 0.5);
        const int y = int(yScale * value + yOffset + 0.5f);
        pDC->MoveTo(x, bottom);
        pDC->LineTo(x, y);
        // The value label sits right of the bar's top, clear of its line and centred on its end.
        pDC->TextOut(x + 2 * style.m_nWidth, y - metrics.tmHeight / 2, ValueText(*m_pMultiplex, value));
    }
    pDC->SelectObject(oldPen);
    pDC->SetTextAlign(oldAlign);
    pDC->SelectObject(oldFont);
    return true;
}

bool CMultiplexGraph::AutoScale(bool reset)
{
    if (!m_pMultiplex)
        return false;
    float lowest = 0.0f, largest = 0.0f;
    m_pMultiplex->ResultRange(&lowest, &largest);
    bool changed = false;
    // The lowest result is fetched but the minimum is always set to 0 here, when it is above 0 or
    // on a reset.
    if (m_fMinimum > 0.0f || reset) {
        m_fMinimum = 0.0f;
        changed = true;
    }
    float top = m_fMaximum;
    // The maximum only grows unless reset. With nothing changed the function returns true at once;
    // any change ends in false.
    if (largest > m_fMaximum || reset) {
        top = largest;
        changed = true;
    } else if (!changed) {
        return true;
    }
    // The margin is a fraction of the span above the top: with the minimum 0, a largest result of
    // 1000 and m_fMargin 0.1, the maximum becomes 1100.
    m_fMaximum = top + std::max(top - m_fMinimum, 0.0f) * m_fMargin;
    return false;
}

bool CMultiplexGraph::RegionHasData(int index) const
{
    // The index is checked against the region count before the lock is taken for the result count.
    if (!m_pMultiplex || index < 0 || m_pMultiplex->RegionCount() <= index)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pMultiplex->RegionLock());
    return m_pMultiplex->ResultCount(index) > 0;
}
