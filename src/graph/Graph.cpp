// The graph base: defaults, view options, annotations, pens, fonts, zoom arithmetic and
// the base archive block.
#include "graph/Graph.h"

#include "graph/PointFont.h"
#include "graph/ViewOptions.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <memory>

using platform::CArchive;
using platform::CDC;
using platform::CRect;
using platform::LOGFONT;

// Implements the base graph's shared behaviour: the archive block every family writes first, the
// energy-axis layout, the inverting cursor line, zoom arithmetic, the annotation list, and the
// pens and fonts built from the stored styles. Serialize writes the titles, styles, fonts and
// annotations in one fixed order, and reads them back in that same order. On reading, the stored
// styles and fonts are only stepped over, and ApplyViewSettings then supplies the current ones.
// Drawing helpers record m_rectPlot and m_ptOrigin, which the cursor line later uses. That line
// must be drawn after a layout pass.
IMPLEMENT_SERIAL_CLASS(CGraph, 0)

namespace {

// The 92-byte memory layout of a font record.
void WriteLogFont(CArchive& ar, const LOGFONT& f)
{
    // The write order must match ReadLogFont field for field; the face name goes out as one 16-bit
    // unit per array element, including the unused ones.
    ar << f.lfHeight << f.lfWidth << f.lfEscapement << f.lfOrientation << f.lfWeight;
    ar << f.lfItalic << f.lfUnderline << f.lfStrikeOut << f.lfCharSet << f.lfOutPrecision << f.lfClipPrecision
       << f.lfQuality << f.lfPitchAndFamily;
    for (char16_t unit : f.lfFaceName)
        ar << uint16_t(unit);
}

// Serialize calls this only to step past the stored fonts; the returned record is discarded there.
LOGFONT ReadLogFont(CArchive& ar)
{
    LOGFONT f;
    ar >> f.lfHeight >> f.lfWidth >> f.lfEscapement >> f.lfOrientation >> f.lfWeight;
    ar >> f.lfItalic >> f.lfUnderline >> f.lfStrikeOut >> f.lfCharSet >> f.lfOutPrecision >> f.lfClipPrecision
        >> f.lfQuality >> f.lfPitchAndFamily;
    for (char16_t& unit : f.lfFaceName) {
        uint16_t u = 0;
        ar >> u;
        unit = char16_t(u);
    }
    return f;
}

} // namespace

// The fonts and switches start as the view options have them.
CGraph::CGraph() { CGraph::ApplyViewSettings(); }

CGraph::~CGraph() = default;

void CGraph::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Always written as version 0; the reading branch reads the version but does not branch on
        // it.
        ar << int32_t(0) << m_strXAxisTitle << m_strYAxisTitle << int32_t(m_bShowGrid ? 1 : 0);
        m_axisStyle.Write(ar);
        m_gridStyle.Write(ar);
        WriteLogFont(ar, m_axisTitleFont);
        WriteLogFont(ar, m_axisLabelFont);
        m_annotations.Serialize(ar);
        return;
    }
    int32_t version = 0, showGrid = 0;
    ar >> version;
    ar >> m_strXAxisTitle >> m_strYAxisTitle >> showGrid;
    m_bShowGrid = showGrid != 0;
    // The stored styles and fonts give way to the current view options.
    LineStyle ignoredStyle;
    // Read twice to step over the axis and grid styles in the order they were written.
    ignoredStyle.Read(ar);
    ignoredStyle.Read(ar);
    ReadLogFont(ar);
    ReadLogFont(ar);
    // Called virtually here, so a family's override also retakes its own styles. This call also
    // replaces the grid switch just read from the archive.
    ApplyViewSettings();
    // The annotations come last on both sides, matching the store order.
    m_annotations.Serialize(ar);
}

CRect CGraph::DrawEnergyAxes(CDC* pDC, const CRect& area, const platform::CFont& titleFont,
                             const platform::CFont& labelFont, const platform::CPen& axisPen,
                             const platform::CPen& gridPen, const platform::CPen& tickPen, double e1, double e2,
                             const std::pair<float, float>* minMax, bool skipMiddleGrid)
{
    using platform::CSize;
    using platform::QFormatC;
    pDC->SelectObject(axisPen);
    pDC->SelectObject(titleFont);
    const int L = area.left, R = area.right, B = area.bottom;
    int T = area.top;

    const CSize xTitle = pDC->GetTextExtent(m_strXAxisTitle);
    pDC->TextOut((R - L) / 2 - xTitle.cx / 2 + L, B - xTitle.cy, m_strXAxisTitle);
    const CSize yTitle = pDC->GetTextExtent(m_strYAxisTitle);
    pDC->TextOut(L, B / 2 - yTitle.cy, m_strYAxisTitle);
    platform::TEXTMETRIC titleMetrics;
    pDC->GetTextMetrics(&titleMetrics);
    // The left margin for the y axis: the y title's width plus one average character.
    const int Lm = yTitle.cx + titleMetrics.tmAveCharWidth;

    pDC->SelectObject(labelFont);
    platform::TEXTMETRIC labelMetrics;
    pDC->GetTextMetrics(&labelMetrics);
    const int labelHeight = labelMetrics.tmHeight;
    // Room at the right for half the last energy label.
    const int Rp = R - pDC->GetTextExtent(QFormatC("%g", e2)).cx / 2;

    // The Min/Max line pushes the plot's top down by its own height plus the font's external
    // leading.
    if (minMax) {
        const QString minText = QFormatC("Min: %.0f", double(minMax->first));
        const QString maxText = QFormatC("Max: %.0f", double(minMax->second));
        const CSize minSize = pDC->GetTextExtent(minText);
        pDC->TextOut(L + Lm, T, minText);
        pDC->TextOut(L + Lm + minSize.cx + 3 * labelMetrics.tmAveCharWidth, T, maxText);
        T += minSize.cy + labelMetrics.tmExternalLeading;
    }

    // The room below the x axis: the x-title height, a gap of a quarter label height, and one
    // label line. For example, a title height of 400 and a label height of 300 give 400 + 75 + 300
    // = 775, so the axis lies at B - 775.
    const int Bo = xTitle.cy + int(labelHeight * 0.25 + 0.5) + labelHeight;
    const int xAxisY = B - Bo;
    const int yAxisX = L + Lm;
    pDC->MoveTo(Rp, xAxisY);
    pDC->LineTo(yAxisX, xAxisY);
    pDC->LineTo(yAxisX, T);

    // The divisions are drawn after the axis lines; they leave the grid pen selected.
    DrawEnergyDivisions(pDC, CRect(yAxisX, T, Rp, xAxisY), e1, e2, gridPen, tickPen, labelHeight, skipMiddleGrid);
    m_ptOrigin = platform::CPoint(yAxisX, xAxisY);
    m_rectPlot = CRect(yAxisX, T, Rp, xAxisY);
    return m_rectPlot;
}

void CGraph::DrawEnergyDivisions(CDC* pDC, const CRect& plot, double e1, double e2, const platform::CPen& gridPen,
                                  const platform::CPen& tickPen, int labelHeight, bool skipMiddleGrid,
                                  bool labels) const
{
    pDC->SelectObject(gridPen);
    const int yAxisX = plot.left, xAxisY = plot.bottom;
    // Each position is rounded from the left edge as k·dx, so rounding errors do not add up. With
    // a width of 1005, dx is 100.5, and k = 3 gives int(301.5 + 0.5) = 302.
    const float dx = float(plot.right - plot.left) / 10.0f;
    const float dy = float(plot.bottom - plot.top) / 10.0f;
    const double dE = (e2 - e1) / 10.0;
    // With a label height of 300, ticks are int(100.5) = 100 units long and labels sit int(38.0) =
    // 38 units below the axis.
    const int tickLength = int(labelHeight / 3.0 + 0.5);
    const int labelDrop = int(labelHeight * 0.125 + 0.5);
    for (int k = 0; k <= 10; ++k) {
        const int x = yAxisX + int(float(k) * dx + 0.5f);
        if (labels) {
            const QString label = platform::QFormatC("%g", e1 + k * dE);
            const int width = pDC->GetTextExtent(label).cx;
            pDC->TextOut(x - int(width * 0.5 + 0.5), xAxisY + labelDrop, label);
        }
        // Division 0 keeps its label but gets no grid line or tick, because it lies on the y axis
        // already drawn.
        if (k == 0)
            continue;
        if (m_bShowGrid && !(skipMiddleGrid && k == 5)) {
            pDC->MoveTo(x, xAxisY);
            pDC->LineTo(x, plot.top);
        }
        if (m_bShowTickMarks) {
            // The tick pen is swapped in and out, because the grid lines of later divisions expect
            // the grid pen.
            pDC->SelectObject(tickPen);
            pDC->MoveTo(x, xAxisY);
            pDC->LineTo(x, xAxisY - tickLength);
            pDC->SelectObject(gridPen);
        }
    }
    // Starts at 1 because k = 0 would be the x axis itself.
    for (int k = 1; k <= 10 && m_bShowGrid; ++k) {
        const int y = xAxisY - int(float(k) * dy + 0.5f);
        pDC->MoveTo(yAxisX, y);
        pDC->LineTo(plot.right, y);
    }
}

bool CGraph::InvertCursorLine(CDC* pDC, int x, int value)
{
    if (!m_bCursorShown)
        return false;
    if (pDC) {
        // R2_NOT inverts the pixels under the line, so the colour passed to the pen does not
        // matter, and a second pass at the same x restores the screen.
        const int oldRop = pDC->SetROP2(platform::R2_NOT);
        const platform::CPen oldPen = pDC->SelectObject(platform::CPen(platform::PS_SOLID, 1, 0));
        pDC->MoveTo(x, m_rectPlot.bottom);
        pDC->LineTo(x, m_rectPlot.top);
        pDC->SelectObject(oldPen);
        pDC->SetROP2(oldRop);
    }
    // The position is kept even without a context, so a later call can erase the line where it is.
    m_nCursorX = x;
    m_nCursorValue = value;
    return true;
}

bool CGraph::StartCursorLine(CDC* pDC, int x, int value)
{
    // The old line is erased while the flag is still set; the flag must be true before the next
    // call, or InvertCursorLine returns false and draws nothing.
    if (m_bCursorShown)
        InvertCursorLine(pDC, m_nCursorX, m_nCursorValue);
    m_bCursorShown = true;
    InvertCursorLine(pDC, x, value);
    return true;
}

bool CGraph::StopCursorLine(CDC* pDC)
{
    if (m_bCursorShown && pDC)
        InvertCursorLine(pDC, m_nCursorX, m_nCursorValue);
    // Without a context the flag is cleared but nothing is erased; the line stays until the next
    // full redraw.
    m_bCursorShown = false;
    return true;
}

void CGraph::SetAESAxisTitles(const SurveyDataState& state)
{
    m_strXAxisTitle = QStringLiteral("Kinetic Energy (eV)");
    // The data count as differentiated when the processed view shows derivative data or the stored
    // data themselves are differentiated.
    const bool differentiated = (state.viewProcessed && state.differentiated) || state.storedDifferentiated;
    m_strYAxisTitle = differentiated ? QStringLiteral("dN(E)") : QStringLiteral("N(E)");
}

void CGraph::SerializeAESTail(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(0) << 0.0f << 0.0f;
        return;
    }
    int32_t version = 0;
    float ignored = 0.0f;
    ar >> version >> ignored >> ignored;
}

void CGraph::SerializeSweepBlock(CArchive& ar, float low, float high)
{
    // The base block comes first, so a sweep graph's archive holds the base fields ahead of its
    // own tail.
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0) << 0.0f << 0.0f << low << high;
        return;
    }
    int32_t version = 0;
    float ignored = 0.0f;
    ar >> version >> ignored >> ignored >> ignored >> ignored;
}

bool CGraph::Draw(CDC*, CRect, CRect, int) { return false; }

bool CGraph::DrawIncremental(CDC*) { return false; }

bool CGraph::SetAcquisition(CAcquisition*) { return false; }

void CGraph::ApplyViewSettings()
{
    const ViewOptions& options = GetViewOptions();
    m_axisLabelFont = options.m_axisLabelFont;
    m_axisTitleFont = options.m_axisTitleFont;
    m_bShowGrid = options.m_bShowGrid;
    m_bShowTickMarks = options.m_bShowTickMarks;
}

void CGraph::GetZoomedPointRange(int* first, int* last, int low, int high, const CRect* zoom) const
{
    // The results are rounded to whole points. With low 0, high 200, left 10 and right 25, first =
    // int(20.5) = 20 and last = 200 − int(50.5) = 150.
    const float span = float(high - low);
    *first = low + int(float(zoom->left) / 100.0f * span + 0.5f);
    *last = high - int(float(zoom->right) / 100.0f * span + 0.5f);
}

void CGraph::GetZoomedValueRange(float* minimum, float* maximum, float low, int high, const CRect* zoom) const
{
    // Not rounded. With low 0, high 1000, bottom 10 and top 20, the visible range is 100..800.
    const float span = float(high) - low;
    *minimum = low + float(zoom->bottom) / 100.0f * span;
    *maximum = float(high) - float(zoom->top) / 100.0f * span;
}

CAnnotation* CGraph::AddAnnotation(CAnnotation* annotation)
{
    m_annotations.Add(annotation);
    return annotation;
}

CTextAnnotation* CGraph::AddTextAnnotation(const QString& text, int tag)
{
    // The list owns the new annotation; the pointer returned stays valid only while it remains on
    // this graph.
    auto* annotation = new CTextAnnotation(ANNOTATION_DEFAULT_X, ANNOTATION_DEFAULT_Y, text);
    annotation->SetTag(tag);
    m_annotations.Add(annotation);
    return annotation;
}

CTextAnnotation* CGraph::NewTextAnnotation()
{
    // The unique_ptr deletes the annotation if the edit is cancelled; once it has been added to
    // the list, release hands ownership over.
    auto annotation = std::make_unique<CTextAnnotation>(ANNOTATION_DEFAULT_X, ANNOTATION_DEFAULT_Y, QString());
    if (annotation->Edit() != platform::IDOK)
        return nullptr;
    m_annotations.Add(annotation.get());
    return annotation.release();
}

CAnnotation* CGraph::FindAnnotationByTag(int tag)
{
    // Iterate(true) starts at the head and Iterate(false) steps on, so the nearest annotation to
    // the head wins when tags repeat.
    for (CAnnotation* a = m_annotations.Iterate(true); a; a = m_annotations.Iterate(false)) {
        if (a->GetTag() == tag)
            return a;
    }
    return nullptr;
}

bool CGraph::RemoveAnnotation(CAnnotation* annotation) { return m_annotations.Remove(annotation); }

void CGraph::ScalePenWidth(const CDC* pDC, int* width)
{
    if (*width == 1)
        return; // a one-pixel pen stays one device pixel on every device
    // The width is first taken to device pixels at the device's resolution, then to logical units.
    // At 192 dpi, a width of 2 becomes 192·2/96 = 4 device pixels before DPtoLP.
    platform::CSize size(platform::MulDiv(pDC->GetDeviceCaps(platform::LOGPIXELSX), *width, 96), 0);
    pDC->DPtoLP(&size);
    *width = size.cx;
}

void CGraph::CreatePens(const CDC* pDC, platform::CPen* axis, platform::CPen* grid, platform::CPen* tick) const
{
    LineStyle axisStyle = m_axisStyle;
    ScalePenWidth(pDC, &axisStyle.m_nWidth);
    axis->CreatePenIndirect(axisStyle.ToLogPen());
    LineStyle gridStyle = m_gridStyle;
    ScalePenWidth(pDC, &gridStyle.m_nWidth);
    grid->CreatePenIndirect(gridStyle.ToLogPen());
    // The tick pen is always solid and one unit wide, unscaled; only its colour follows the axis
    // style.
    tick->CreatePen(platform::PS_SOLID, 1, m_axisStyle.m_crColor);
}

void CGraph::CreateFonts(const CDC* pDC, platform::CFont* title, platform::CFont* label) const
{
    CreatePointFont(title, &m_axisTitleFont, pDC);
    CreatePointFont(label, &m_axisLabelFont, pDC);
}

void CGraph::DrawBitmap(CDC* pDC, const QImage* image, int x, int y)
{
    // A null image draws nothing.
    if (image)
        pDC->DrawImage(x, y, *image);
}
