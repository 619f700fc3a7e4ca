// The graph base: line-style words, zoom ranges, pen widths and point fonts on devices
// of different sizes and resolutions, the plot of a drawing, and the archive block.
#include "graph/Graph.h"
#include "graph/PointFont.h"
#include "graph/ViewOptions.h"
#include "platform/Prompts.h"

#include "BoxGraph.h"
#include "support/ImageProbe.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::InkBounds;
using testsupport::WhiteImage;

// Style words match case-sensitively: the five exact words give 0 to 4, and a miscased, empty or
// unknown word gives 0, the Solid value; LineStyleName turns a value outside 0 to 4, such as 7 or
// -1, back into "Solid".
TEST(LineStyle, WordsAndValues)
{
    struct Case { const char* word; int value; };
    const Case cases[] = {
        {"Solid", 0}, {"Dash", 1}, {"Dot", 2}, {"DashDot", 3}, {"DashDotDot", 4},
        {"solid", 0}, {"DASH", 0}, {"", 0}, {"Dotted", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineStyleFromName(c.word), c.value) << c.word;
    EXPECT_EQ(LineStyleName(3), "DashDot");
    EXPECT_EQ(LineStyleName(7), "Solid");
    EXPECT_EQ(LineStyleName(-1), "Solid");

    // A default style is solid, 1 wide, in colour 0x00FF0000, with a second width of 1;
    // SetStyleFromName returns the value it stored, here 4.
    LineStyle style;
    EXPECT_EQ(style, LineStyle(PS_SOLID, 1, 0x00FF0000));
    EXPECT_EQ(style.m_nSecondWidth, 1);
    EXPECT_EQ(style.SetStyleFromName("DashDotDot"), 4);
    EXPECT_EQ(style.GetStyleName(), "DashDotDot");
}

TEST(Graph, ZoomedRanges)
{
    CGraph graph;
    // A zoom cuts percentages off the point range, left from the low end and right from the high
    // end: for high 100 with left 10 and right 20, first is 10 and last 100 - 20 = 80; for high
    // 1000 with 10 on each side, 10 % is 100, giving 100 and 900; an empty zoom keeps 0 to high.
    struct Case { CRect zoom; int high; int first; int last; };
    const Case cases[] = {
        {CRect(0, 0, 0, 0), 100, 0, 100},
        {CRect(10, 0, 20, 0), 100, 10, 80},
        {CRect(10, 0, 10, 0), 1000, 100, 900},
    };
    for (const Case& c : cases) {
        // Both start at -1, so a case that leaves them unwritten fails.
        int first = -1, last = -1;
        graph.GetZoomedPointRange(&first, &last, 0, c.high, &c.zoom);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }

    float minimum = 0, maximum = 0;
    // The value range is cut the same way, bottom at the low end and top at the high end: of 0 to
    // 200, 10 % raises the minimum to 20 and 25 % lowers the maximum to 150.
    const CRect zoom(0, 25, 0, 10);
    graph.GetZoomedValueRange(&minimum, &maximum, 0.0f, 200, &zoom);
    EXPECT_FLOAT_EQ(minimum, 20.0f);
    EXPECT_FLOAT_EQ(maximum, 150.0f);
}

TEST(Graph, PenWidthsScaleByResolution)
{
    QImage printer = WhiteImage(600, 400, 600);
    CDC dc(&printer);
    dc.MapLogicalSquare(CRect(0, 0, 600, 400));
    // Widths of 0 and 1 stay as they are; a width of 2 becomes logical units worth 13 device
    // pixels at 600 dpi, matching 2 x 600 / 96 = 12.5 rounded up.
    int one = 1, two = 2, zero = 0;
    CGraph::ScalePenWidth(&dc, &one);
    CGraph::ScalePenWidth(&dc, &two);
    CGraph::ScalePenWidth(&dc, &zero);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(two, MulDiv(13, LOGICAL_EXTENT, 600)); // 13 device pixels
    EXPECT_EQ(zero, 0);

    // At 96 dpi a width of 2 stays 2 device pixels, expressed in logical units over the 400-pixel
    // width.
    QImage screen = WhiteImage(400, 300, 96);
    CDC sdc(&screen);
    sdc.MapLogicalSquare(CRect(0, 0, 400, 300));
    int width = 2;
    CGraph::ScalePenWidth(&sdc, &width);
    EXPECT_EQ(width, MulDiv(2, LOGICAL_EXTENT, 400));
}

TEST(Graph, PenSetKeepsStylesAndScalesWidths)
{
    class CStyledGraph : public CGraph {
    public:
        CStyledGraph()
        {
            m_axisStyle = LineStyle(PS_SOLID, 3, RGB(255, 0, 0));
            m_gridStyle = LineStyle(PS_DASH, 1, RGB(0, 255, 0));
        }
    } graph;
    QImage image = WhiteImage(400, 300, 96);
    CDC dc(&image);
    dc.MapLogicalSquare(CRect(0, 0, 400, 300));
    CPen axis, grid, tick;
    // The axis pen takes the axis style with its width scaled, 3 pixels at 96 dpi; the grid pen
    // keeps its dash and its width of 1 unscaled; the tick pen is solid, 1 wide, in the axis
    // colour.
    graph.CreatePens(&dc, &axis, &grid, &tick);
    EXPECT_EQ(axis.GetWidth(), MulDiv(3, LOGICAL_EXTENT, 400));
    EXPECT_EQ(axis.GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(grid.GetStyle(), PS_DASH);
    EXPECT_EQ(grid.GetWidth(), 1);
    EXPECT_EQ(tick.GetStyle(), PS_SOLID);
    EXPECT_EQ(tick.GetWidth(), 1);
    EXPECT_EQ(tick.GetColor(), RGB(255, 0, 0));
}

TEST(Graph, TenPointFontKeepsItsSizeOnEveryDevice)
{
    LOGFONT tenPoint;
    // The height is in tenths of a point, so 100 is ten points.
    tenPoint.lfHeight = 100;
    SetFaceName(tenPoint, "Arial");
    // The logical height is negative and follows the picture's height alone: ten times as tall
    // needs a tenth, -142, three times as wide keeps -1420, while ten times the resolution gives
    // 133 pixels.
    struct Case { int width; int height; int dpi; int logicalHeight; int devicePixels; };
    const Case cases[] = {
        {400, 300, 96, -1420, 13},     // 96 x 100 / 720 = 13 pixels
        {4000, 3000, 96, -142, 13},
        {1200, 300, 96, -1420, 13},    // three times as wide: the same glyphs
        {4000, 3000, 960, -1453, 133}, // ten times the resolution
    };
    // The word's ink must match in size on the three 96-dpi pictures and be about ten times larger
    // at 960 dpi.
    QRect ink[4];
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        QImage image = WhiteImage(c.width, c.height, c.dpi);
        CDC dc(&image);
        dc.MapLogicalSquare(CRect(0, 0, c.width, c.height));
        CFont font;
        ASSERT_TRUE(CreatePointFont(&font, &tenPoint, &dc));
        EXPECT_EQ(font.GetLogFont().lfHeight, c.logicalHeight) << i;
        dc.SelectObject(font);
        EXPECT_EQ(dc.GetDeviceFont().pixelSize(), c.devicePixels) << i;
        dc.TextOut(100, 100, "Kivra");
        ink[i] = InkBounds(image, QRect(0, 0, 800, 300)); // the text lies near the top-left corner
    }
    EXPECT_EQ(ink[0].size(), ink[1].size());
    EXPECT_EQ(ink[0].size(), ink[2].size());
    EXPECT_NEAR(double(ink[3].width()) / ink[0].width(), 10.0, 1.0);
    EXPECT_NEAR(double(ink[3].height()) / ink[0].height(), 10.0, 1.0);

    CFont screenFont;
    // Without a device the font is sized in screen pixels at 96 dpi, giving -13; a null font
    // pointer makes CreatePointFont return false.
    ASSERT_TRUE(CreatePointFont(&screenFont, &tenPoint, nullptr));
    EXPECT_EQ(screenFont.GetLogFont().lfHeight, -13); // screen pixels at 96 dpi
    EXPECT_FALSE(CreatePointFont(nullptr, &tenPoint, nullptr));
}

TEST(Graph, PlotRectangleAndOriginComeFromTheLastDrawing)
{
    ScopedGraphOptions options;
    CBoxGraph graph;
    // Before any drawing the plot and origin are empty.
    EXPECT_EQ(graph.GetPlotRect(), CRect());
    EXPECT_EQ(graph.GetOrigin(), CPoint());

    QImage image = WhiteImage(400, 300);
    CDC dc(&image);
    dc.MapLogicalSquare(CRect(0, 0, 400, 300));
    const CRect area(546, 546, 32221, 32221);
    // Draw stores the plot: its left edge moves in by 3000 and its bottom up by 2000 logical
    // units, top and right stay at the area's edges, and the origin is the plot's bottom-left
    // corner.
    ASSERT_TRUE(graph.Draw(&dc, area, CRect(), 0));
    EXPECT_EQ(graph.GetPlotRect(), CRect(3546, 546, 32221, 30221));
    EXPECT_EQ(graph.GetOrigin(), CPoint(3546, 30221));

    // The axes land on the device pixels of the origin.
    CPoint origin = graph.GetOrigin();
    dc.LPtoDP(&origin);
    EXPECT_EQ(origin, CPoint(43, 277));
    EXPECT_EQ(InkBounds(image), QRect(QPoint(43, 6), QPoint(393, 277))); // ends at (43, 5) left out
}

TEST(Graph, NewGraphTakesTheViewOptions)
{
    ScopedGraphOptions options;
    // A graph copies the view options when built: an Arial title font of height 80 and weight 700,
    // labels of weight 400, grid on, tick marks off.
    CGraph fresh;
    EXPECT_EQ(FaceName(fresh.GetAxisTitleFont()), "Arial");
    EXPECT_EQ(fresh.GetAxisTitleFont().lfHeight, 80);
    EXPECT_EQ(fresh.GetAxisTitleFont().lfWeight, 700);
    EXPECT_EQ(fresh.GetAxisLabelFont().lfWeight, 400);
    EXPECT_TRUE(fresh.IsGridShown());
    EXPECT_FALSE(fresh.AreTickMarksShown());

    // Options changed afterwards reach a graph built later.
    GetViewOptions().m_bShowTickMarks = true;
    SetFaceName(GetViewOptions().m_axisLabelFont, "Courier New");
    CGraph later;
    EXPECT_TRUE(later.AreTickMarksShown());
    EXPECT_EQ(FaceName(later.GetAxisLabelFont()), "Courier New");
}

namespace {

// A graph with titles and two annotations, whose archive block is given below byte by byte.
struct TitledGraph : CGraph {
    // AddTextAnnotation adds the tagged table line; the note at (100, 200) gets a bold italic
    // Times font of size 120 in red and is stored first in the block, the newest at the head.
    TitledGraph()
    {
        m_strXAxisTitle = "Cycles";
        m_strYAxisTitle = "N(E)";
        AddTextAnnotation("Cu\t50.0 %", ANNOTATION_TAG_AC_TABLE);
        auto* note = new CTextAnnotation(100, 200, "B");
        LOGFONT bold;
        bold.lfWeight = 700;
        bold.lfItalic = 1;
        SetFaceName(bold, "Times");
        note->SetFont(bold, 120, RGB(255, 0, 0));
        AddAnnotation(note);
    }
};

// The bytes a stored font takes: height, three zero integers, weight, eight zero bytes, then the
// face as 32 UTF-16 units, zero-padded, with any beyond 32 dropped.
QByteArray FontBytes(int height, int weight, const char16_t* face)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    ar << int32_t(height) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(weight);
    for (int i = 0; i < 8; ++i)
        ar << uint8_t(0);
    const QString name = QString::fromUtf16(face);
    for (int i = 0; i < 32; ++i)
        ar << uint16_t(i < name.size() ? name.at(i).unicode() : 0);
    return bytes;
}

} // namespace

TEST(Graph, ArchiveBlockWithTwoAnnotations)
{
    ScopedGraphOptions options;
    TitledGraph graph;
    QByteArray bytes;
    {
        // The archive sits in its own block so it is gone before its bytes are compared.
        CArchive ar(&bytes);
        graph.Serialize(ar);
    }
    const QByteArray expected =
        QByteArray::fromHex("00000000"                                      // version
                            "fffeff06" "430079006300" "6c0065007300"        // "Cycles"
                            "fffeff04" "4e0028004500" "2900"                // "N(E)"
                            "01000000"                                      // show grid
                            "00000000" "01000000" "01000000" "00000000"     // axis: Solid, 1, 1, black
                            "02000000" "01000000" "01000000" "00000000")    // grid: Dot, 1, 1, black
        + FontBytes(80, 700, u"Arial") + FontBytes(80, 400, u"Arial")
        + QByteArray::fromHex("00000000" "0200"                             // list version, two entries
                              // head: the newest, with the class record
                              "ffff" "0000" "0f00") + "CTextAnnotation"
        + QByteArray::fromHex("01000000" "64000000" "c8000000" "00000000" "00000000" "00000000"
                              "00000000" "fffeff01" "4200" "ff000000" "fffeff05" "540069006d0065007300"
                              "78000000" "bc020000" "01000000" "00000000" "00000000"
                              // then a reference to that class
                              "0180"
                              "01000000" "2c010000" "d43e0000" "00000000" "00000000" "01000000"
                              "00000000" "fffeff09" "430075000900350030002e0030002000" "2500"
                              "00000000" "fffeff05" "41007200690061006c00"
                              "50000000" "90010000" "00000000" "00000000" "00000000");
    // Comparing hex text shows a differing byte readably when the test fails.
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // Reading keeps titles and annotations in their stored order, and takes the current
    // view options in place of the stored switches.
    GetViewOptions().m_bShowGrid = false;
    // The block stores the grid switch as 1, yet with the option off the loaded graph shows no
    // grid.
    CGraph loaded;
    CArchive in(bytes);
    loaded.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(loaded.GetXAxisTitle(), "Cycles");
    EXPECT_EQ(loaded.GetYAxisTitle(), "N(E)");
    EXPECT_FALSE(loaded.IsGridShown());
    ASSERT_EQ(loaded.GetAnnotations().GetCount(), 2);
    auto* head = dynamic_cast<CTextAnnotation*>(loaded.GetAnnotations().GetAt(0));
    auto* tail = dynamic_cast<CTextAnnotation*>(loaded.GetAnnotations().GetAt(1));
    ASSERT_TRUE(head && tail);
    EXPECT_EQ(head->GetText(), "B");
    EXPECT_EQ(head->GetFace(), "Times");
    EXPECT_EQ(head->GetSize(), 120);
    EXPECT_EQ(head->IsItalic(), 1);
    EXPECT_EQ(tail->GetText(), "Cu\t50.0 %");
    EXPECT_EQ(tail->GetTag(), ANNOTATION_TAG_AC_TABLE);
    EXPECT_EQ(loaded.FindAnnotationByTag(ANNOTATION_TAG_AC_TABLE), tail);

    // A block cut short is a file error and leaves nothing behind.
    for (qsizetype cut : {qsizetype(10), bytes.size() - 5}) {
        // A cut 10 bytes in falls inside the X title; one 5 bytes short falls inside the last
        // annotation.
        CGraph damaged;
        const QByteArray part = bytes.left(cut);
        CArchive partIn(part);
        EXPECT_THROW(damaged.Serialize(partIn), CArchiveException);
    }
}

TEST(Graph, AnnotationsAreAddedFoundAndRemoved)
{
    ScopedGraphOptions options;
    CGraph graph;
    // AddTextAnnotation places the annotation at (300, 16084) and returns it; an unused tag finds
    // nothing.
    CTextAnnotation* table = graph.AddTextAnnotation("Fe\t10 %", ANNOTATION_TAG_AC_TABLE);
    EXPECT_EQ(table->GetX(), 300);
    EXPECT_EQ(table->GetY(), 16084);
    EXPECT_EQ(graph.FindAnnotationByTag(ANNOTATION_TAG_AC_TABLE), table);
    EXPECT_EQ(graph.FindAnnotationByTag(ANNOTATION_TAG_USER), nullptr);

    // An annotation never added is refused; removing the one held returns true and empties the
    // list.
    CTextAnnotation stranger(0, 0, "x");
    EXPECT_FALSE(graph.RemoveAnnotation(&stranger));
    EXPECT_TRUE(graph.RemoveAnnotation(table));
    EXPECT_TRUE(graph.GetAnnotations().IsEmpty());
}

TEST(Graph, NewTextAnnotationIsKeptOnlyWhenTheEditIsConfirmed)
{
    ScopedGraphOptions options;
    CGraph graph;
    EXPECT_EQ(graph.NewTextAnnotation(), nullptr); // no dialog: cancelled
    // The dialog is handed the new annotation at (300, 16084) with empty text before it is kept;
    // IDCANCEL makes NewTextAnnotation return null and add nothing.
    int asked = 0;
    CTextAnnotation::SetEditDialog([&](CTextAnnotation& a) {
        ++asked;
        EXPECT_EQ(a.GetX(), 300);
        EXPECT_EQ(a.GetY(), 16084);
        EXPECT_TRUE(a.GetText().isEmpty());
        return IDCANCEL;
    });
    EXPECT_EQ(graph.NewTextAnnotation(), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(graph.GetAnnotations().IsEmpty());

    // On IDOK the text is kept without its trailing CR LF and the annotation goes to the list
    // head.
    CTextAnnotation::SetEditDialog([](CTextAnnotation& a) {
        a.SetText("Peak\r\n");
        return IDOK;
    });
    CTextAnnotation* made = graph.NewTextAnnotation();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetText(), "Peak");
    EXPECT_EQ(graph.GetAnnotations().GetAt(0), made);
}

TEST(LineStyle, SettingsFormIsColourWidthAndWord)
{
    ScopedGraphOptions options;
    CSettingsTree tree;
    // PutSettings writes three keys: the colour as a decimal number, 255 for pure red, the width,
    // and the style word.
    LineStyle(PS_DASHDOT, 3, RGB(255, 0, 0)).PutSettings(tree, SECTION_VIEW_SURVEY_GRAPH, "c", "w", "t");
    EXPECT_EQ(tree.GetSetting(SECTION_VIEW_SURVEY_GRAPH, "c", QString()), "255");
    EXPECT_EQ(tree.GetSetting(SECTION_VIEW_SURVEY_GRAPH, "w", QString()), "3");
    EXPECT_EQ(tree.GetSetting(SECTION_VIEW_SURVEY_GRAPH, "t", QString()), "DashDot");

    LineStyle read(PS_DOT, 1, 0);
    read.GetSettings(tree, SECTION_VIEW_SURVEY_GRAPH, "c", "w", "t");
    EXPECT_EQ(read, LineStyle(PS_DASHDOT, 3, RGB(255, 0, 0)));

    LineStyle kept(PS_DOT, 2, RGB(0, 0, 9));
    // Missing keys leave each field as it was; a word in another case reads as solid, as in the
    // word test above.
    kept.GetSettings(tree, SECTION_VIEW_SURVEY_GRAPH, "missing", "missing", "missing");
    EXPECT_EQ(kept, LineStyle(PS_DOT, 2, RGB(0, 0, 9)));
    tree.SetSetting(SECTION_VIEW_SURVEY_GRAPH, "t", "dashdot");
    kept.GetSettings(tree, SECTION_VIEW_SURVEY_GRAPH, "missing", "missing", "t");
    EXPECT_EQ(kept.m_nStyle, PS_SOLID);
}
