// Text annotations: drawing with tab stops, measuring, editing, archive block and the
// process-wide font and colour defaults.
#include "graph/TextAnnotation.h"

#include "graph/Graph.h"
#include "graph/PointFont.h"
#include "graph/ViewOptions.h"
#include "platform/Prompts.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

using platform::CDC;
using platform::CPoint;
using platform::CRect;
using platform::CSize;

IMPLEMENT_SERIAL_CLASS(CTextAnnotation, 0)

namespace {

bool g_defaultsLoaded = false;
CTextAnnotation::EditDialog g_editDialog;

// Widening of the bounding rectangle on every side, in logical units.
constexpr int kBoundingMargin = 10;

// The lines of a text: split at every line feed, a carriage return just before it
// dropped; the last line is what follows the last line feed.
QStringList SplitLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith(u'\r'))
            lines[i].chop(1);
    }
    return lines;
}

int ScreenDpiY()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return int(screen->logicalDotsPerInchY() + 0.5);
    return 96;
}

} // namespace

TextAnnotationDefaults& GetTextAnnotationDefaults()
{
    static TextAnnotationDefaults defaults;
    return defaults;
}

void ResetTextAnnotationDefaults()
{
    GetTextAnnotationDefaults() = TextAnnotationDefaults();
    g_defaultsLoaded = false;
}

void LoadTextAnnotationDefaults()
{
    g_defaultsLoaded = true;
}

void SaveTextAnnotationDefaults() {}

void CTextAnnotation::SetEditDialog(EditDialog dialog) { g_editDialog = std::move(dialog); }

CTextAnnotation::CTextAnnotation(int x, int y, const QString& text) : CAnnotation(x, y, 0, 0), m_strText(text)
{
    if (!g_defaultsLoaded)
        LoadTextAnnotationDefaults();
    const TextAnnotationDefaults& d = GetTextAnnotationDefaults();
    m_color = d.m_color;
    m_strFace = d.m_strFace;
    m_nSize = d.m_nSize;
    m_nWeight = d.m_nWeight;
    m_bItalic = d.m_bItalic;
    m_bStrikeOut = d.m_bStrikeOut;
    m_bUnderline = d.m_bUnderline;
}

CTextAnnotation::CTextAnnotation(const CTextAnnotation& other) : CAnnotation(other) { CopyAppearance(other); }

CTextAnnotation& CTextAnnotation::operator=(const CTextAnnotation& other)
{
    if (this != &other) {
        CAnnotation::operator=(other);
        CopyAppearance(other);
    }
    return *this;
}

void CTextAnnotation::CopyAppearance(const CTextAnnotation& other)
{
    m_strText = other.m_strText;
    m_color = other.m_color;
    m_strFace = other.m_strFace;
    m_nSize = other.m_nSize;
    m_nWeight = other.m_nWeight;
    m_bItalic = other.m_bItalic;
    m_bStrikeOut = other.m_bStrikeOut;
    m_bUnderline = other.m_bUnderline;
}

void CTextAnnotation::Serialize(platform::CArchive& ar)
{
    CAnnotation::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0) << m_strText << int32_t(m_color) << m_strFace << int32_t(m_nSize) << int32_t(m_nWeight)
           << int32_t(m_bItalic) << int32_t(m_bStrikeOut) << int32_t(m_bUnderline);
        return;
    }
    int32_t version = 0, color = 0, size = 0, weight = 0, italic = 0, strikeOut = 0, underline = 0;
    QString text, face;
    ar >> version >> text >> color >> face >> size >> weight >> italic >> strikeOut >> underline;
    m_strText = text;
    m_color = static_cast<platform::COLORREF>(color);
    m_strFace = face;
    m_nSize = size;
    m_nWeight = weight;
    m_bItalic = italic;
    m_bStrikeOut = strikeOut;
    m_bUnderline = underline;
}

void CTextAnnotation::GetLogFont(platform::LOGFONT* logFont, const CDC* pDC, bool pointSize) const
{
    *logFont = platform::LOGFONT();
    if (pointSize) {
        logFont->lfHeight = m_nSize;
    } else {
        const int dpi = pDC ? pDC->GetDeviceCaps(platform::LOGPIXELSY) : ScreenDpiY();
        logFont->lfHeight = -platform::MulDiv(m_nSize, dpi, 720);
    }
    logFont->lfWeight = m_nWeight;
    logFont->lfItalic = uint8_t(m_bItalic);
    logFont->lfUnderline = uint8_t(m_bUnderline);
    logFont->lfStrikeOut = uint8_t(m_bStrikeOut);
    platform::SetFaceName(*logFont, m_strFace);
}

void CTextAnnotation::SetFont(const platform::LOGFONT& logFont, int sizeTenths, platform::COLORREF color)
{
    m_nSize = sizeTenths;
    m_nWeight = logFont.lfWeight;
    m_strFace = platform::FaceName(logFont);
    m_bItalic = logFont.lfItalic ? 1 : 0;
    m_bStrikeOut = logFont.lfStrikeOut ? 1 : 0;
    m_bUnderline = logFont.lfUnderline ? 1 : 0;
    m_color = color;
}

void CTextAnnotation::Draw(const CGraph* graph, CDC* pDC, bool draw)
{
    platform::LOGFONT logFont;
    GetLogFont(&logFont, pDC, true);
    platform::CFont font;
    const bool created = CreatePointFont(&font, &logFont, pDC);
    const platform::CFont oldFont = created ? pDC->SelectObject(font) : pDC->GetCurrentFont();

    const CPoint start = GetLogicalPosition(graph);
    const CSize whole = pDC->GetTextExtent(m_strText);
    m_cx = whole.cx;
    m_cy = whole.cy;
    const int lineHeight = whole.cy;

    const int oldBkMode = pDC->SetBkMode(platform::TRANSPARENT);
    const unsigned oldAlign = pDC->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    pDC->SetTextColor(m_color);

    platform::TEXTMETRIC tm;
    pDC->GetTextMetrics(&tm);
    // A tab count of 0 from the settings, or a character too narrow to measure, still
    // gives tab stops one character apart.
    const int tabCharacters = std::max(1, GetViewOptions().m_nAnnotationTabCharacters);
    const int tabWidth = tabCharacters * std::max(1, tm.tmAveCharWidth);
    const int linePitch = tm.tmHeight + tm.tmExternalLeading;

    const QStringList lines = SplitLines(m_strText);
    int widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int y = start.y + int(i) * linePitch;
        int x = start.x;
        QString rest = lines[i];
        for (;;) {
            const qsizetype tab = rest.indexOf(u'\t');
            const QString segment = tab < 0 ? rest : rest.left(tab);
            if (draw)
                pDC->TextOut(x, y, segment);
            const int width = pDC->GetTextExtent(segment).cx;
            rest = tab < 0 ? QString() : rest.mid(tab + 1);
            if (tab < 0 || rest.isEmpty()) {
                x += width; // a tab at the very end of a line adds nothing
                break;
            }
            x += (width / tabWidth + 1) * tabWidth;
        }
        widest = std::max(widest, x - start.x);
    }

    m_rectBounding = CRect(start.x, start.y, start.x + widest, start.y + int(lines.size()) * lineHeight);
    m_rectBounding.InflateRect(kBoundingMargin, kBoundingMargin);

    pDC->SetTextAlign(oldAlign);
    pDC->SetBkMode(oldBkMode);
    pDC->SelectObject(oldFont);
}

bool CTextAnnotation::HitTest(const CGraph* graph, CDC* pDC, CPoint point)
{
    Draw(graph, pDC, false);
    return m_rectBounding.PtInRect(point);
}

void CTextAnnotation::GetRect(const CGraph* graph, CDC* pDC, CRect* rect)
{
    Draw(graph, pDC, false);
    *rect = m_rectBounding;
}

int CTextAnnotation::Edit()
{
    CTextAnnotation copy(*this);
    const int result = g_editDialog ? g_editDialog(copy) : platform::IDCANCEL;
    if (result != platform::IDOK)
        return result;
    *this = copy;
    // The edit box ends the last line it was given with a line end; the text keeps none.
    if (m_strText.endsWith(u'\n')) {
        m_strText.chop(1);
        if (m_strText.endsWith(u'\r'))
            m_strText.chop(1);
    }
    TextAnnotationDefaults& d = GetTextAnnotationDefaults();
    d.m_color = m_color;
    d.m_strFace = m_strFace;
    d.m_nSize = m_nSize;
    d.m_nWeight = m_nWeight;
    d.m_bItalic = m_bItalic;
    d.m_bStrikeOut = m_bStrikeOut;
    d.m_bUnderline = m_bUnderline;
    SaveTextAnnotationDefaults();
    return result;
}
