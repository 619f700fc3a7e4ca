// Text annotations: positions against the plot, where the text lands, tab stops, the
// bounding rectangle, hit tests, editing, the shared walking position and old blocks.
#include "graph/AnnotationList.h"
#include "graph/Graph.h"
#include "graph/PointFont.h"
#include "graph/TextAnnotation.h"
#include "graph/ViewOptions.h"
#include "platform/Prompts.h"

#include "BoxGraph.h"
#include "support/ImageProbe.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::InkBounds;
using testsupport::WhiteImage;

namespace {

// A 400 x 300 picture with the logical square on it and a box graph drawn over the
// view's graph area: plot (3546, 546, 32221, 30221), origin (3546, 30221).
class AnnotationTest : public ::testing::Test {
protected:
    AnnotationTest() : m_image(WhiteImage(400, 300)), m_dc(&m_image)
    {
        // The logical square is mapped onto the whole 400 x 300 picture before the graph is drawn,
        // so the plot and every later Device() conversion use the same mapping.
        m_dc.MapLogicalSquare(CRect(0, 0, 400, 300));
        // Drawing the box graph once lays out its plot rectangle, which the position conversions
        // below depend on. The fill then wipes that drawing, so the ink checks in each test see
        // only what the test itself draws.
        m_graph.Draw(&m_dc, CRect(546, 546, 32221, 32221), CRect(), 0);
        m_image.fill(Qt::white);
    }

    // Extent of text in the annotation's font on the test picture.
    CSize Measure(const CTextAnnotation& a, const QString& text)
    {
        LOGFONT lf;
        // With true the height comes back as the stored size in tenths of a point (80 for the
        // default, as the eight-point test shows). That is the form CreatePointFont takes here.
        a.GetLogFont(&lf, &m_dc, true);
        CFont font;
        CreatePointFont(&font, &lf, &m_dc);
        const CFont old = m_dc.SelectObject(font);
        const CSize size = m_dc.GetTextExtent(text);
        // The previous font goes back into the device context, so later drawing and measuring on
        // m_dc are not done in this font.
        m_dc.SelectObject(old);
        return size;
    }
    // The average character width read here is the unit the tab stops are counted in.
    TEXTMETRIC Metrics(const CTextAnnotation& a)
    {
        LOGFONT lf;
        a.GetLogFont(&lf, &m_dc, true);
        CFont font;
        CreatePointFont(&font, &lf, &m_dc);
        const CFont old = m_dc.SelectObject(font);
        TEXTMETRIC tm;
        m_dc.GetTextMetrics(&tm);
        m_dc.SelectObject(old);
        return tm;
    }
    // Logical to device pixels through the fixture's mapping; a size is converted by passing it as
    // a point, since logical 0 falls on pixel 0.
    QPoint Device(CPoint p)
    {
        m_dc.LPtoDP(&p);
        return p.ToQPoint();
    }

    ScopedGraphOptions m_options;
    QImage m_image;
    CDC m_dc;
    CBoxGraph m_graph;
};

} // namespace

TEST_F(AnnotationTest, PositionsAreNormalisedAgainstThePlot)
{
    CTextAnnotation a;
    EXPECT_EQ(a.GetX(), 300);
    EXPECT_EQ(a.GetY(), 16084);
    // The plot origin (3546, 30221) normalises to 0, 0.
    a.SetPosition(&m_graph, m_graph.GetOrigin());
    EXPECT_EQ(a.GetX(), 0);
    EXPECT_EQ(a.GetY(), 0);
    // The plot's top right corner is full scale on both axes.
    a.SetPosition(&m_graph, CPoint(32221, 546));
    EXPECT_EQ(a.GetX(), ANNOTATION_FULL_SCALE);
    EXPECT_EQ(a.GetY(), ANNOTATION_FULL_SCALE);
    a.SetNormalizedPosition(8192, 8192);
    // 8192 lands half way. Across, 28675 / 2 = 14337.5 rounds to 14338 from the left edge; up,
    // 29675 / 2 rounds to 14838, subtracted because logical y grows downward here.
    EXPECT_EQ(a.GetLogicalPosition(&m_graph), CPoint(3546 + 14338, 30221 - 14838));
}

TEST_F(AnnotationTest, TextLandsAtItsPlotPosition)
{
    auto* a = new CTextAnnotation(8192, 8192, "Auger");
    m_graph.AddAnnotation(a);
    m_graph.GetAnnotations().DrawAll(&m_graph, &m_dc);
    const QPoint topLeft = Device(a->GetLogicalPosition(&m_graph));
    EXPECT_EQ(topLeft, QPoint(218, 141));
    const QRect ink = InkBounds(m_image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), topLeft.x());
    EXPECT_LE(ink.left(), topLeft.x() + 2);
    EXPECT_GE(ink.top(), topLeft.y());
    EXPECT_LE(ink.top(), topLeft.y() + 4); // internal leading above the capitals
    const CSize extent = Measure(*a, "Auger");
    // The ink must end within the text's measured height, converted to pixels.
    EXPECT_LE(ink.bottom(), topLeft.y() + Device(CPoint(0, extent.cy)).y());
    // Drawing records the extent measured in the annotation's own font.
    EXPECT_EQ(a->GetExtent(), extent);
}

TEST_F(AnnotationTest, BoundingRectangleIsTheTextWidenedByTen)
{
    CTextAnnotation a(0, ANNOTATION_FULL_SCALE, "Cu LMM");
    CRect r;
    a.GetRect(&m_graph, &m_dc, &r);
    const CSize extent = Measure(a, "Cu LMM");
    // A y of full scale puts the text's top left at the plot's top left; the rectangle adds 10
    // logical units on every side.
    EXPECT_EQ(r, CRect(3546 - 10, 546 - 10, 3546 + extent.cx + 10, 546 + extent.cy + 10));
    EXPECT_EQ(InkBounds(m_image), QRect()); // measuring draws nothing
}

TEST_F(AnnotationTest, TabsAdvanceToRelativeStops)
{
    CTextAnnotation probe(0, ANNOTATION_FULL_SCALE, "");
    const TEXTMETRIC tm = Metrics(probe);
    // h is used as the height of one line: every expected rectangle is lines * h + 20.
    const int h = Measure(probe, "Fe\t12\r\nC\t3").cy;
    const int fe = Measure(probe, "Fe").cx;
    const int twelve = Measure(probe, "12").cx;
    struct Case { int tabCharacters; const char* text; int width; int lines; };
    // With the usual setting of 10 tab characters, a stop falls every 10 average character widths,
    // counted from each line's start.
    const int tab = 10 * tm.tmAveCharWidth;
    // With 0 tab characters a stop is one character wide: if "Fe" were 14 wide and the average 6,
    // the next stop is (14 / 6 + 1) * 6 = 18, and "12" follows it.
    const Case cases[] = {
        {10, "Fe\t12\r\nC\t3", tab + twelve, 2},
        {10, "Fe\t", fe, 1},                                    // a final tab adds nothing
        {10, "Fe\t\t12", 2 * tab + twelve, 1},
        {0, "Fe\t12", (fe / tm.tmAveCharWidth + 1) * tm.tmAveCharWidth + twelve, 1}, // one character
        {10, "a\r\n\r\nb", Measure(probe, "a").cx, 3},           // an empty line still counts
    };
    for (const Case& c : cases) {
        // The option is read when the rectangle is measured, so it is set before each annotation
        // is built and measured.
        GetViewOptions().m_nAnnotationTabCharacters = c.tabCharacters;
        CTextAnnotation a(0, ANNOTATION_FULL_SCALE, c.text);
        CRect r;
        a.GetRect(&m_graph, &m_dc, &r);
        // The 20 is the 10 added on each side.
        EXPECT_EQ(r.Width(), c.width + 20) << c.text;
        EXPECT_EQ(r.Height(), c.lines * h + 20) << c.text;
    }

    // The second segment of each line is drawn one tab stop from the start.
    GetViewOptions().m_nAnnotationTabCharacters = 10;
    CTextAnnotation two(0, ANNOTATION_FULL_SCALE, "Fe\t12\r\nC\t3");
    two.Draw(&m_graph, &m_dc, true);
    const int stop = Device(CPoint(3546 + tab, 0)).x();
    // Ink from one pixel left of the first stop onward belongs only to the segments after the tab.
    const QRect right = InkBounds(m_image, QRect(stop - 1, 0, 100, 300));
    EXPECT_NEAR(right.left(), stop, 2);
    const QRect left = InkBounds(m_image, QRect(0, 0, stop - 1, 300));
    // Ink taller than one line's pixel height shows that both lines have a segment on that side.
    EXPECT_GT(right.height(), Device(CPoint(0, h)).y()); // two lines on each side
    EXPECT_GT(left.height(), Device(CPoint(0, h)).y());
}

TEST_F(AnnotationTest, HitTestsFindTheNewestAnnotationUnderThePoint)
{
    CAnnotationList& list = m_graph.GetAnnotations();
    auto* older = new CTextAnnotation(1000, 1000, "Older text");
    auto* newer = new CTextAnnotation(1000, 1000, "New");
    list.Add(older);
    list.Add(newer);
    CRect r;
    newer->GetRect(&m_graph, &m_dc, &r);
    // Both rectangles start at the same point; there the newer annotation wins.
    EXPECT_EQ(list.HitTest(&m_graph, &m_dc, r.TopLeft()), newer);
    // This point on newer's right edge is outside newer's hit area but still inside the rectangle
    // of the longer older text.
    EXPECT_EQ(list.HitTest(&m_graph, &m_dc, CPoint(r.right, r.top + 20)), older);
    EXPECT_EQ(list.HitTest(&m_graph, &m_dc, CPoint(r.left - 1, r.top)), nullptr);
    CAnnotation plain;
    // The base annotation has no text and reports no hit anywhere.
    EXPECT_FALSE(plain.HitTest(&m_graph, &m_dc, CPoint(0, 0)));
}

namespace {
// An edit dialog confirmed after typing text (unless null) and choosing a font.
CTextAnnotation::EditDialog ConfirmingDialog(const char* text, const LOGFONT& font, int sizeTenths, COLORREF color)
{
    // The dialog works on a copy; Edit keeps the copy's changes only when IDOK comes back, as the
    // cancelled case below shows.
    return [=](CTextAnnotation& copy) {
        // A null text leaves the copy's text as it was, so only the font changes.
        if (text)
            copy.SetText(text);
        copy.SetFont(font, sizeTenths, color);
        return IDOK;
    };
}
} // namespace

TEST(TextAnnotation, FirstOneWithoutSettingsIsBlackEightPointArial)
{
    ScopedGraphOptions options;
    CTextAnnotation a;
    EXPECT_EQ(a.GetColor(), 0u);
    EXPECT_EQ(a.GetFace(), "Arial");
    EXPECT_EQ(a.GetSize(), 80);
    EXPECT_EQ(a.GetWeight(), 400);
    EXPECT_EQ(a.IsItalic() + a.IsStrikeOut() + a.IsUnderline(), 0);

    QImage image = WhiteImage(10, 10, 120);
    CDC dc(&image);
    LOGFONT lf;
    a.GetLogFont(&lf, &dc, false);
    // At 120 pixels per inch the 8-point size becomes -MulDiv(80, 120, 720) = -13 pixels, the
    // negative form meaning character height.
    EXPECT_EQ(lf.lfHeight, -MulDiv(80, 120, 720));
    a.GetLogFont(&lf, &dc, true);
    EXPECT_EQ(lf.lfHeight, 80);
    EXPECT_EQ(FaceName(lf), "Arial");
}

TEST(TextAnnotation, ConfirmedEditDropsTheFinalLineEndAndSetsTheDefaults)
{
    ScopedGraphOptions options;
    struct Case { const char* typed; const char* kept; };
    // Only a final line end, either \r\n or \n alone, is dropped; an inner one stays.
    const Case cases[] = {{"Peak\r\n", "Peak"}, {"One\r\nTwo", "One\r\nTwo"}, {"Plain", "Plain"}, {"Line\n", "Line"}};
    for (const Case& c : cases) {
        LOGFONT lf;
        lf.lfWeight = 700;
        lf.lfUnderline = 9;
        SetFaceName(lf, "A face name much longer than thirty-one characters");
        CTextAnnotation::SetEditDialog(ConfirmingDialog(c.typed, lf, 140, RGB(0, 128, 0)));
        CTextAnnotation a(10, 20, "before");
        EXPECT_EQ(a.Edit(), IDOK);
        EXPECT_EQ(a.GetText(), c.kept);
        EXPECT_EQ(a.GetX(), 10);
        // The underline flag of 9 is kept as 1.
        EXPECT_EQ(a.IsUnderline(), 1);
    }
    const TextAppearance& d = GetTextAnnotationDefaults();
    EXPECT_EQ(d.m_nSize, 140);
    EXPECT_EQ(d.m_nWeight, 700);
    EXPECT_EQ(d.m_color, RGB(0, 128, 0));
    // The face name is cut to its first 31 characters.
    EXPECT_EQ(d.m_strFace, "A face name much longer than th");
    // A confirmed edit also changes the defaults that later new annotations start from.
    EXPECT_EQ(CTextAnnotation().GetSize(), 140);

    // A cancelled edit changes nothing.
    CTextAnnotation::SetEditDialog([](CTextAnnotation& copy) {
        copy.SetText("changed");
        return IDCANCEL;
    });
    CTextAnnotation b(0, 0, "kept");
    EXPECT_EQ(b.Edit(), IDCANCEL);
    EXPECT_EQ(b.GetText(), "kept");
}

TEST(AnnotationList, WalksShareOnePositionAcrossLists)
{
    ScopedGraphOptions options;
    CAnnotationList first, second;
    auto* a = new CTextAnnotation(0, 0, "a");
    auto* b = new CTextAnnotation(0, 0, "b");
    auto* c = new CTextAnnotation(0, 0, "c");
    first.Add(a);
    first.Add(b);
    first.Add(c); // head: c, b, a
    second.Add(new CTextAnnotation(0, 0, "x"));

    // true starts the walk at the head.
    EXPECT_EQ(first.Iterate(true), c);
    EXPECT_TRUE(first.Remove(c)); // removing behind the position keeps the walk in step
    EXPECT_EQ(first.Iterate(false), b);
    EXPECT_NE(second.Iterate(true), nullptr); // another list takes the shared position
    // The other list's walk took the shared position, so first's walk has ended.
    EXPECT_EQ(first.Iterate(false), nullptr);
    // Starting again with true gives a fresh walk over what is left.
    EXPECT_EQ(first.Iterate(true), b);
    EXPECT_EQ(first.Iterate(false), a);
    EXPECT_EQ(first.Iterate(false), nullptr);

    CTextAnnotation outside(0, 0, "o");
    // An annotation that is not in the list is not removed, and false comes back.
    EXPECT_FALSE(first.Remove(&outside));
    first.RemoveAll();
    EXPECT_TRUE(first.IsEmpty());
    // Starting a walk on an empty list gives null at once.
    EXPECT_EQ(first.Iterate(true), nullptr);
}

TEST(AnnotationList, OldBlocksAndNullEntriesLoad)
{
    ScopedGraphOptions options;
    // A version 0 annotation block has no tag; a null entry holds nothing.
    const QByteArray bytes = QByteArray::fromHex("00000000" "0200" "0000" "ffff" "0000" "0f00") + "CTextAnnotation" +
                             QByteArray::fromHex("00000000" "05000000" "06000000" "07000000" "08000000"
                                                 "00000000" "fffeff01" "5a00" "00000000" "fffeff00"
                                                 "50000000" "90010000" "00000000" "00000000" "00000000");
    CAnnotationList list;
    CArchive in(bytes);
    list.Serialize(in);
    // Every byte of the old block is consumed, the null entry included.
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(list.GetCount(), 1);
    auto* a = dynamic_cast<CTextAnnotation*>(list.GetAt(0));
    ASSERT_NE(a, nullptr);
    // A version 0 block carries no tag and is given the user tag.
    EXPECT_EQ(a->GetTag(), ANNOTATION_TAG_USER);
    EXPECT_EQ(a->GetX(), 5);
    EXPECT_EQ(a->GetExtent(), CSize(7, 8));
    EXPECT_EQ(a->GetText(), "Z");

    // A count larger than the bytes left is refused before anything is built.
    const QByteArray huge = QByteArray::fromHex("00000000" "ffff" "ffffff00");
    CAnnotationList refused;
    CArchive hugeIn(huge);
    // The exception comes before any entry is built, so the list is still empty afterwards.
    EXPECT_THROW(refused.Serialize(hugeIn), CArchiveException);
    EXPECT_TRUE(refused.IsEmpty());
}

namespace {
// Truncating makes each call replace the whole settings file.
void WriteSettingsFile(const QByteArray& text)
{
    QFile file(GetSettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}
QByteArray ReadSettingsFile()
{
    QFile file(GetSettingsFilePath());
    // A missing file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(TextAnnotation, DefaultsComeFromTheSettingsFileOnceAndGoBackOnEdit)
{
    ScopedGraphOptions options;
    // The keys are matched as spelled. A red of 300 keeps only its low byte, 300 & 255 = 44, hence
    // RGB(44, 2, 0) below.
    WriteSettingsFile("[view_annotations]\r\n"
                      "annotation_text_color_red=300\r\n" // only the low byte counts
                      "anootation_text_color_green=2\r\n"
                      "annotation_text_font_name=Courier\r\n"
                      "annotation_text_font_size=120\r\n"
                      "annotation_text_font_is_stikeout=1\r\n");
    const CTextAnnotation first;
    EXPECT_EQ(first.GetColor(), RGB(44, 2, 0));
    EXPECT_EQ(first.GetFace(), "Courier");
    EXPECT_EQ(first.GetSize(), 120);
    EXPECT_EQ(first.GetWeight(), 400); // missing: the value in memory
    EXPECT_EQ(first.IsStrikeOut(), 1);

    WriteSettingsFile("[view_annotations]\r\nannotation_text_font_size=60\r\n");
    EXPECT_EQ(CTextAnnotation().GetSize(), 120); // read once per process

    LOGFONT lf;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    SetFaceName(lf, "Times");
    // A null text leaves the annotation's text alone; only the font and colour are confirmed, and
    // these are written back to the settings file.
    CTextAnnotation::SetEditDialog(ConfirmingDialog(nullptr, lf, 100, RGB(1, 2, 3)));
    CTextAnnotation edited;
    ASSERT_EQ(edited.Edit(), IDOK);
    // Keys already in the tree keep their place; the others follow.
    EXPECT_EQ(ReadSettingsFile(), QByteArray("[view_annotations]\r\n"
                                             "annotation_text_color_red=1\r\n"
                                             "anootation_text_color_green=2\r\n"
                                             "annotation_text_font_name=Times\r\n"
                                             "annotation_text_font_size=100\r\n"
                                             "annotation_text_font_is_stikeout=0\r\n"
                                             "annotation_text_color_blue=3\r\n"
                                             "annotation_text_font_weight=700\r\n"
                                             "annotation_text_font_is_italic=1\r\n"
                                             "annotation_text_font_is_underline=0\r\n"));
}

// A stored font size or weight outside what a font can be is held to the nearest limit
// when the block is read (weight 0..1000, size 1..16380 tenths of a point), and making a
// font of any stored height cannot overflow.
TEST_F(AnnotationTest, AbsurdStoredFontsAreHeldToTheLimitsOfAFont)
{
    // Sizes are held to 1..16380 and weights to 0..1000. For example, 196725 becomes 16380 and
    // 1001 becomes 1000, while the most negative int becomes 1 and 0.
    const struct {
        int size, weight, heldSize, heldWeight;
    } cases[] = {
        {1912619269, 196608, 16380, 1000}, {196725, 1001, 16380, 1000}, {16380, 1000, 16380, 1000},
        {0, -5, 1, 0}, {-2147483647 - 1, -2147483647 - 1, 1, 0}, {120, 700, 120, 700},
    };
    for (const auto& c : cases) {
        CTextAnnotation stored(1, 2, QStringLiteral("Au"));
        LOGFONT lf;
        lf.lfWeight = c.weight;
        // SetFont keeps the values as given; the holding happens only when the block is read back.
        stored.SetFont(lf, c.size, RGB(0, 0, 0));
        QByteArray bytes;
        {
            // The writing archive lives in its own scope, so it is gone before the bytes are read
            // back.
            CArchive out(&bytes);
            stored.Serialize(out);
        }
        CTextAnnotation loaded;
        CArchive in(bytes);
        loaded.Serialize(in);
        EXPECT_EQ(loaded.GetSize(), c.heldSize) << c.size;
        EXPECT_EQ(loaded.GetWeight(), c.heldWeight) << c.weight;
        // Drawing with the held font must go through.
        loaded.Draw(&m_graph, &m_dc, true);
    }
    for (const int height : {2147483647, -2147483647 - 1, 1912619269}) {
        LOGFONT lf;
        lf.lfHeight = height;
        CFont font;
        // Even the extreme heights must give a font, and it is the same one the 16380 limit gives.
        ASSERT_TRUE(CreatePointFont(&font, &lf, &m_dc)) << height;
        LOGFONT largest;
        largest.lfHeight = 16380;
        CFont limit;
        ASSERT_TRUE(CreatePointFont(&limit, &largest, &m_dc));
        EXPECT_EQ(font.GetLogFont().lfHeight, limit.GetLogFont().lfHeight) << height;
    }
}

TEST(TextAnnotation, AbsurdFontsInTheSettingsAreHeldToTheLimitsOfAFont)
{
    ScopedGraphOptions options;
    WriteSettingsFile("[view_annotations]\r\n"
                      "annotation_text_font_size=196725\r\n"
                      "annotation_text_font_weight=196608\r\n");
    // The defaults are otherwise read once per process; this makes the next new annotation read
    // the file just written.
    ResetTextAnnotationDefaults();
    const CTextAnnotation first;
    // 196725 tenths is held to 16380, and a weight of 196608 to 1000.
    EXPECT_EQ(first.GetSize(), 16380);
    EXPECT_EQ(first.GetWeight(), 1000);
}
