// Text annotations: drawing with tab stops, measuring, editing, archive block and the
// process-wide font and colour defaults.
#include "graph/TextAnnotation.h"

#include "graph/Graph.h"
#include "graph/PointFont.h"
#include "graph/ViewOptions.h"
#include "platform/Prompts.h"
#include "settings/SettingsTree.h"

#include <algorithm>
#include <utility>

using platform::CDC;
using platform::CPoint;
using platform::CRect;
using platform::CSize;

IMPLEMENT_SERIAL_CLASS(CTextAnnotation, 0)

namespace {

// Keys of the text-annotation defaults in section "view_annotations", as the settings
// file has always spelt them.
const QString kRedKey = QStringLiteral("annotation_text_color_red");
// Load and Save use this same key string, so a stored green value is found only under exactly this
// spelling; the same holds for the strike-out key below.
const QString kGreenKey = QStringLiteral("anootation_text_color_green");
const QString kBlueKey = QStringLiteral("annotation_text_color_blue");
const QString kFaceKey = QStringLiteral("annotation_text_font_name");
const QString kSizeKey = QStringLiteral("annotation_text_font_size");
const QString kWeightKey = QStringLiteral("annotation_text_font_weight");
const QString kItalicKey = QStringLiteral("annotation_text_font_is_italic");
const QString kStrikeOutKey = QStringLiteral("annotation_text_font_is_stikeout");
const QString kUnderlineKey = QStringLiteral("annotation_text_font_is_underline");

// Set by LoadTextAnnotationDefaults and cleared by ResetTextAnnotationDefaults; while it is false,
// each new annotation first loads the defaults.
bool g_defaultsLoaded = false;
// Empty until SetEditDialog is called, and Edit then answers IDCANCEL without changing anything.
CTextAnnotation::EditDialog g_editDialog;

// Widening of the bounding rectangle on every side, in logical units.
constexpr int kBoundingMargin = 10;

// The lines of a text: split at every line feed, a carriage return just before it
// dropped; the last line is what follows the last line feed.
QStringList SplitLines(const QString& text)
{
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "". The loop strips the carriage returns
    // from the first two, giving "a", "b" and "". The last element is never stripped, so "a\r"
    // with no line feed stays "a\r".
    QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith(u'\r'))
            lines[i].chop(1);
    }
    return lines;
}

} // namespace

TextAppearance& GetTextAnnotationDefaults()
{
    // A function-local static, built on first use with the TextAppearance member defaults and
    // shared by every caller.
    static TextAppearance defaults;
    return defaults;
}

void ResetTextAnnotationDefaults()
{
    GetTextAnnotationDefaults() = TextAppearance();
    // Clearing the flag makes the next constructed annotation read the settings file again.
    g_defaultsLoaded = false;
}

void LoadTextAnnotationDefaults()
{
    // The flag is set whatever LoadSettings answers, so a failed read is not retried by later
    // annotations until a Reset.
    g_defaultsLoaded = true;
    CSettingsTree& tree = GetSettingsTree();
    tree.LoadSettings();
    TextAppearance& d = GetTextAnnotationDefaults();
    const SettingsSection section = SECTION_VIEW_ANNOTATIONS;
    // Each colour component falls back to 0, not to the value in memory, so a file with no colour
    // keys gives black.
    const int red = tree.GetSetting(section, kRedKey, 0);
    const int green = tree.GetSetting(section, kGreenKey, 0);
    const int blue = tree.GetSetting(section, kBlueKey, 0);
    d.m_color = platform::RGB(unsigned(red), unsigned(green), unsigned(blue));
    d.m_strFace = tree.GetSetting(section, kFaceKey, d.m_strFace);
    // Size and weight go through the same HoldPointSize and HoldFontWeight as a block read in
    // Serialize.
    d.m_nSize = HoldPointSize(tree.GetSetting(section, kSizeKey, d.m_nSize));
    d.m_nWeight = HoldFontWeight(tree.GetSetting(section, kWeightKey, d.m_nWeight));
    d.m_bItalic = tree.GetSetting(section, kItalicKey, d.m_bItalic);
    d.m_bStrikeOut = tree.GetSetting(section, kStrikeOutKey, d.m_bStrikeOut);
    d.m_bUnderline = tree.GetSetting(section, kUnderlineKey, d.m_bUnderline);
}

void SaveTextAnnotationDefaults()
{
    CSettingsTree& tree = GetSettingsTree();
    const TextAppearance& d = GetTextAnnotationDefaults();
    const SettingsSection section = SECTION_VIEW_ANNOTATIONS;
    // The colour is kept as three separate integers, one per component, matching the three keys
    // Load reads back.
    tree.SetSetting(section, kRedKey, int(platform::GetRValue(d.m_color)));
    tree.SetSetting(section, kGreenKey, int(platform::GetGValue(d.m_color)));
    tree.SetSetting(section, kBlueKey, int(platform::GetBValue(d.m_color)));
    tree.SetSetting(section, kFaceKey, d.m_strFace);
    tree.SetSetting(section, kSizeKey, d.m_nSize);
    tree.SetSetting(section, kWeightKey, d.m_nWeight);
    tree.SetSetting(section, kItalicKey, d.m_bItalic);
    tree.SetSetting(section, kStrikeOutKey, d.m_bStrikeOut);
    tree.SetSetting(section, kUnderlineKey, d.m_bUnderline);
    // Writes the settings file on each call; Edit calls this after every confirmed edit.
    tree.SaveSettings();
}

void CTextAnnotation::SetEditDialog(EditDialog dialog) { g_editDialog = std::move(dialog); }

// The extent starts at 0 by 0 and the bounding rectangle is empty until the first Draw measures
// the text.
CTextAnnotation::CTextAnnotation(int x, int y, const QString& text) : CAnnotation(x, y, 0, 0), m_strText(text)
{
    if (!g_defaultsLoaded)
        LoadTextAnnotationDefaults();
    m_appearance = GetTextAnnotationDefaults();
}

CTextAnnotation::CTextAnnotation(const CTextAnnotation& other)
    : CAnnotation(other), m_strText(other.m_strText), m_appearance(other.m_appearance)
{
}

CTextAnnotation& CTextAnnotation::operator=(const CTextAnnotation& other)
{
    // m_rectBounding is left as it was here; the next Draw or measurement replaces it.
    CAnnotation::operator=(other);
    m_strText = other.m_strText;
    m_appearance = other.m_appearance;
    return *this;
}

void CTextAnnotation::Serialize(platform::CArchive& ar)
{
    CAnnotation::Serialize(ar);
    TextAppearance& a = m_appearance;
    if (ar.IsStoring()) {
        // The version is always written as 0, followed by the text and then the appearance fields
        // in the order they are read back.
        ar << int32_t(0) << m_strText << int32_t(a.m_color) << a.m_strFace << int32_t(a.m_nSize) << int32_t(a.m_nWeight)
           << int32_t(a.m_bItalic) << int32_t(a.m_bStrikeOut) << int32_t(a.m_bUnderline);
        return;
    }
    // The version is read but nothing depends on it; every field is read in the order Store writes
    // it.
    int32_t version = 0, color = 0, size = 0, weight = 0, italic = 0, strikeOut = 0, underline = 0;
    QString text, face;
    ar >> version >> text >> color >> face >> size >> weight >> italic >> strikeOut >> underline;
    m_strText = text;
    a.m_color = static_cast<platform::COLORREF>(color);
    a.m_strFace = face;
    a.m_nSize = HoldPointSize(size);
    a.m_nWeight = HoldFontWeight(weight);
    // Any nonzero stored value counts as set, because the flags are tested only for zero or
    // nonzero when the font is built.
    a.m_bItalic = italic;
    a.m_bStrikeOut = strikeOut;
    a.m_bUnderline = underline;
}

void CTextAnnotation::GetLogFont(platform::LOGFONT* logFont, const CDC* pDC, bool pointSize) const
{
    const TextAppearance& a = m_appearance;
    *logFont = platform::LOGFONT();
    if (pointSize) {
        // With pointSize true, lfHeight holds tenths of a point for CreatePointFont, for example
        // 80 for 8 pt. Otherwise 80 tenths at 96 dpi gives 80·96/720 ≈ 10.7 pixels, stored negated
        // as a character height of about -11.
        logFont->lfHeight = a.m_nSize;
    } else {
        logFont->lfHeight = -platform::MulDiv(a.m_nSize, DeviceDpiY(pDC), 720);
    }
    logFont->lfWeight = a.m_nWeight;
    logFont->lfItalic = uint8_t(a.m_bItalic);
    logFont->lfUnderline = uint8_t(a.m_bUnderline);
    logFont->lfStrikeOut = uint8_t(a.m_bStrikeOut);
    platform::SetFaceName(*logFont, a.m_strFace);
}

void CTextAnnotation::SetFont(const platform::LOGFONT& logFont, int sizeTenths, platform::COLORREF color)
{
    TextAppearance& a = m_appearance;
    // The size comes from sizeTenths and not from lfHeight, so the font record's height has no
    // effect here.
    a.m_nSize = sizeTenths;
    a.m_nWeight = logFont.lfWeight;
    a.m_strFace = platform::FaceName(logFont);
    a.m_bItalic = logFont.lfItalic ? 1 : 0;
    a.m_bStrikeOut = logFont.lfStrikeOut ? 1 : 0;
    a.m_bUnderline = logFont.lfUnderline ? 1 : 0;
    a.m_color = color;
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
    // m_cx and m_cy take the extent of the whole text measured as one string, tabs and line breaks
    // included.
    m_cx = whole.cx;
    m_cy = whole.cy;
    const int lineHeight = whole.cy;

    const int oldBkMode = pDC->SetBkMode(platform::TRANSPARENT);
    const unsigned oldAlign = pDC->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    pDC->SetTextColor(m_appearance.m_color);

    platform::TEXTMETRIC tm;
    pDC->GetTextMetrics(&tm);
    // A tab count of 0 from the settings, or a character too narrow to measure, still
    // gives tab stops one character apart.
    const int tabCharacters = std::max(1, GetViewOptions().m_nAnnotationTabCharacters);
    // Example: 10 tab characters with an average width of 7 gives tab stops every 70 units.
    const int tabWidth = tabCharacters * std::max(1, tm.tmAveCharWidth);
    const int linePitch = tm.tmHeight + tm.tmExternalLeading;

    const QStringList lines = SplitLines(m_strText);
    int widest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is placed one linePitch lower, which is the font height plus its external
        // leading.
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
            // A tab with nothing after it ends the line. "a\t\tb" does not: the empty segment
            // between the two tabs still advances to the next stop.
            if (tab < 0 || rest.isEmpty()) {
                x += width; // a tab at the very end of a line adds nothing
                break;
            }
            // Moves to the first stop strictly past the segment. With a 70-unit stop, a width of
            // 100 gives (1+1)·70 = 140, a width of 0 gives 70, and a width of exactly 70 gives
            // 140.
            x += (width / tabWidth + 1) * tabWidth;
        }
        widest = std::max(widest, x - start.x);
    }

    // The height counts lineHeight, the whole-text extent height, once per line.
    m_rectBounding = CRect(start.x, start.y, start.x + widest, start.y + int(lines.size()) * lineHeight);
    m_rectBounding.InflateRect(kBoundingMargin, kBoundingMargin);

    pDC->SetTextAlign(oldAlign);
    pDC->SetBkMode(oldBkMode);
    pDC->SelectObject(oldFont);
}

bool CTextAnnotation::HitTest(const CGraph* graph, CDC* pDC, CPoint point)
{
    // The rectangle depends on the graph's current mapping and the font on pDC, so it is measured
    // again without drawing before each test.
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
    // The dialog works on a copy, so a cancelled edit leaves this annotation untouched.
    CTextAnnotation copy(*this);
    const int result = g_editDialog ? g_editDialog(copy) : platform::IDCANCEL;
    if (result != platform::IDOK)
        return result;
    *this = copy;
    // The edit box ends the last line it was given with a line end; the text keeps none.
    if (m_strText.endsWith(u'\n')) {
        // Only one line end is removed: "ab\r\n" becomes "ab", and "ab\n\n" becomes "ab\n".
        m_strText.chop(1);
        if (m_strText.endsWith(u'\r'))
            m_strText.chop(1);
    }
    // From now on, new annotations take this annotation's appearance.
    GetTextAnnotationDefaults() = m_appearance;
    SaveTextAnnotationDefaults();
    return result;
}
