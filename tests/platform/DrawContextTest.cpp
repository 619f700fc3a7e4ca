// The drawing context: mapping, pens, fonts, text placement, inverting lines, clipping,
// and the window drawn from an off-screen picture.
#include "platform/draw/DrawContext.h"
#include "platform/draw/ImageBackedWidget.h"

#include "support/ImageProbe.h"
#include "support/PumpEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace platform;
using testsupport::InkBounds;
using testsupport::InkCount;
using testsupport::WhiteImage;

namespace {

// Builds a logical font of the given height on one fixed face, so drawings compared pixel for
// pixel all use the same glyphs; callers that want another face replace it with SetFaceName
// afterwards.
LOGFONT FontOfHeight(int logicalHeight)
{
    LOGFONT lf;
    lf.lfHeight = logicalHeight;
    SetFaceName(lf, "DejaVu Sans");
    return lf;
}

} // namespace

TEST(DrawContext, MulDivRoundsHalvesAwayFromZeroAndRefusesZero)
{
    EXPECT_EQ(MulDiv(600, 2, 96), 13);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(5, -1, 2), -3);
    // A zero divisor yields −1 instead of dividing.
    EXPECT_EQ(MulDiv(7, 3, 0), -1);
    // 0x40000000·4 is 2^32, which no int result can hold, so the answer is −1. Divided by 8, the
    // same product gives 2^29, which fits, so the product itself must be kept wider than int.
    EXPECT_EQ(MulDiv(0x40000000, 4, 1), -1);
    EXPECT_EQ(MulDiv(0x40000000, 4, 8), 0x20000000);
}

// LOGICAL_EXTENT reaching 400×300 and 16384 reaching 200×150 put the logical square at 32768 per
// side. The cases near the edges check rounding to nearest: 546 gives 6.67→7 across and 4.998→5
// down, and 32221 gives 393.3→393 and 294.99→295.
TEST(DrawContext, LogicalSquareMapsOntoTheDeviceRectangle)
{
    QImage image = WhiteImage(400, 300);
    CDC dc(&image);
    dc.MapLogicalSquare(CRect(0, 0, 400, 300));
    struct Case { CPoint logical; CPoint device; };
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{LOGICAL_EXTENT, LOGICAL_EXTENT}, {400, 300}},
        {{16384, 16384}, {200, 150}},
        {{546, 546}, {7, 5}},
        {{32221, 32221}, {393, 295}},
    };
    for (const Case& c : cases) {
        CPoint p = c.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(p, c.device) << c.logical.x;
    }
    // The reverse mapping must return the same logical point exactly, not one unit off through
    // rounding.
    CPoint back(200, 150);
    dc.DPtoLP(&back);
    EXPECT_EQ(back, CPoint(16384, 16384));

    // An offset device rectangle moves the origin; sizes keep their length whatever the sign.
    dc.MapLogicalSquare(CRect(100, 50, 300, 250));
    CPoint origin(0, 0);
    dc.LPtoDP(&origin);
    EXPECT_EQ(origin, CPoint(100, 50));
    // A negative viewport extent flips direction. Converted sizes still come out positive: 32767
    // of the 200-pixel square is 199.99→200, and 16384 is 100.
    dc.SetViewportExt(-200, -200);
    CSize size(32767, 16384);
    dc.LPtoDP(&size);
    EXPECT_EQ(size, CSize(200, 100));
    CSize logical(200, 100);
    dc.DPtoLP(&logical);
    EXPECT_EQ(logical, CSize(32767, 16384));
}

// The last point of a line is excluded whichever way it runs. A reversed line therefore covers
// 6..25, not 5..24.
TEST(DrawContext, StraightLinesCoverTheirStartButNotTheirEnd)
{
    struct Case { CPoint from; CPoint to; QRect covered; int style; };
    const Case cases[] = {
        {{5, 10}, {25, 10}, QRect(QPoint(5, 10), QPoint(24, 10)), PS_SOLID},
        {{25, 10}, {5, 10}, QRect(QPoint(6, 10), QPoint(25, 10)), PS_SOLID},
        {{8, 30}, {8, 2}, QRect(QPoint(8, 3), QPoint(8, 30)), PS_SOLID},
        {{25, 10}, {5, 10}, QRect(QPoint(6, 10), QPoint(25, 10)), PS_DOT}, // 3 on, 3 off from the start: 25..6
    };
    for (const Case& c : cases) {
        QImage image = WhiteImage(40, 40);
        {
            CDC dc(&image);
            dc.SelectObject(CPen(c.style, 0, RGB(0, 0, 0)));
            dc.MoveTo(c.from);
            dc.LineTo(c.to);
        }
        EXPECT_EQ(InkBounds(image), c.covered) << c.from.x << "," << c.from.y;
    }
    QImage image = WhiteImage(40, 40);
    {
        CDC dc(&image);
        // The rectangle's right and bottom edges are exclusive, so ink stops at 14 and 29.
        dc.Rectangle(CRect(5, 20, 15, 30));
    }
    EXPECT_EQ(InkBounds(image), QRect(QPoint(5, 20), QPoint(14, 29)));
}

// Widths 0 and 1 both draw one pixel. 328 logical units scale by 400/32768 to exactly 4 columns.
TEST(DrawContext, PenWidthsGoThroughTheHorizontalScale)
{
    struct Case { int logicalWidth; int columns; };
    const Case cases[] = {{0, 1}, {1, 1}, {328, 4}};
    for (const Case& c : cases) {
        QImage image = WhiteImage(400, 300);
        {
            CDC dc(&image);
            dc.MapLogicalSquare(CRect(0, 0, 400, 300));
            dc.SelectObject(CPen(PS_SOLID, c.logicalWidth, RGB(0, 0, 0)));
            dc.MoveTo(16384, 5000);
            dc.LineTo(16384, 25000);
        }
        // The probe band, rows 100..119, lies inside the line's device span of about rows 46..229.
        // Its width therefore measures only the pen.
        EXPECT_EQ(InkBounds(image, QRect(0, 100, 400, 20)).width(), c.columns) << c.logicalWidth;
    }
}

TEST(DrawContext, FontsFollowTheVerticalScaleAndAreNeverStretched)
{
    // The same logical font on a device three times as wide: same glyphs.
    QRect inks[2];
    const int widths[2] = {400, 1200};
    for (int i = 0; i < 2; ++i) {
        QImage image = WhiteImage(widths[i], 300);
        {
            CDC dc(&image);
            dc.MapLogicalSquare(CRect(0, 0, widths[i], 300));
            CFont font;
            // 2184 logical units on a 300-pixel-high device is 2184·300/32768 = 19.99, which
            // rounds to 20 pixels. The device's width plays no part, so the 1200-wide device gets
            // the same face.
            font.CreateFontIndirect(FontOfHeight(-2184)); // 20 device pixels
            dc.SelectObject(font);
            EXPECT_EQ(dc.GetDeviceFont().pixelSize(), 20);
            dc.TextOut(1000, 1000, "Kivra");
        }
        inks[i] = InkBounds(image);
    }
    EXPECT_FALSE(inks[0].isNull());
    EXPECT_EQ(inks[0].size(), inks[1].size());
    // Both drawings must have ink, and it must be the same size. The cap-height check ties that
    // size to a 20-pixel face rather than to some other shared scale.
    EXPECT_NEAR(inks[0].height(), 15, 2); // cap height of a 20-pixel face
}

TEST(DrawContext, TextAlignmentPlacesTheChosenPointOfTheText)
{
    struct Case { unsigned align; int dxSign; int dySign; };
    const Case cases[] = {
        {TA_LEFT | TA_TOP, +1, +1},
        {TA_RIGHT | TA_BOTTOM, -1, -1},
        {TA_CENTER | TA_BASELINE, 0, -1},
    };
    for (const Case& c : cases) {
        QImage image = WhiteImage(200, 100);
        CSize extent;
        {
            CDC dc(&image);
            CFont font;
            font.CreateFontIndirect(FontOfHeight(-16));
            dc.SelectObject(font);
            dc.SetTextAlign(c.align);
            dc.TextOut(100, 50, "HHHH");
            extent = dc.GetTextExtent("HHHH");
        }
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isNull());
        // Left alignment puts the ink's left edge at the reference x, and right alignment puts the
        // right edge just before it. Centring puts the middle there; the tolerances allow for side
        // bearings.
        if (c.dxSign > 0)
            EXPECT_NEAR(ink.left(), 100, 3);
        else if (c.dxSign < 0)
            EXPECT_NEAR(ink.right(), 99, 3);
        else
            EXPECT_NEAR(ink.center().x(), 100, 2);
        // Top alignment keeps the glyphs below y and inside the reported extent. Bottom and
        // baseline both keep them above y, since "HHHH" has no descender.
        if (c.dySign > 0)
            EXPECT_TRUE(ink.top() > 50 && ink.bottom() < 50 + extent.cy);
        else
            EXPECT_LE(ink.bottom(), 50);
    }
}

// The default background mode is opaque: the first glyph clears its cell over the black fill.
// After TRANSPARENT the second draws black ink on black and leaves the fill untouched.
TEST(DrawContext, OpaqueTextFillsItsCellTransparentTextDoesNot)
{
    QImage image = WhiteImage(200, 60, 96);
    image.fill(Qt::black);
    {
        CDC dc(&image);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.TextOut(10, 10, "W"); // opaque white cell on black
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(100, 10, "W");
    }
    // In an 8×8 box, 64 ink pixels means every pixel is still black.
    EXPECT_LT(InkCount(image, QRect(10, 10, 8, 8)), 64);
    EXPECT_EQ(InkCount(image, QRect(100, 10, 8, 8)), 64);
}

// Fonts and texts are kept between drawings on the application's thread only; there the
// kept glyphs and advances must give what a worker thread, which builds, measures and
// draws every text anew through the painter, gives: the same pixels, extents and metrics.
TEST(DrawContext, KeptFontsAndTextsDrawAndMeasureAsTheyWereMadeAnew)
{
    // The list includes an empty face with height 0, which leaves choice to the defaults, as well
    // as an underline and a 900 escapement. Each takes its own path through font creation and
    // caching.
    struct Font { const char* face; int height; int weight; bool italic; bool underline; int escapement; };
    const Font fonts[] = {
        {"DejaVu Sans", -13, 400, false, false, 0}, {"DejaVu Sans", -21, 700, false, false, 0},
        {"DejaVu Serif", 17, 400, true, false, 0},   {"", 0, 0, false, false, 0},
        {"DejaVu Sans", -15, 400, false, true, 0},   {"DejaVu Sans", -15, 400, false, false, 900},
    };
    const QString texts[] = {"1030", "Kinetic Energy (eV)", "Min: 1000", "Max: 9183", "N(E) fi ffl AV",
                             QString::fromUtf8("\u00c9nergie \u00b5A"), QString::fromUtf8("\u03b1\u03b2 \u05d0\u05d1 x"), " "};
    struct Result {
        QImage image;
        std::vector<CSize> extents;
        std::vector<int> metrics;
    };
    auto draw = [&] {
        Result r;
        r.image = WhiteImage(420, 330);
        CDC dc(&r.image);
        dc.MapLogicalSquare(CRect(0, 0, 420, 330));
        dc.SetBkMode(TRANSPARENT);
        int y = 500;
        for (const Font& f : fonts) {
            // Heights are pixel sizes scaled by 99 into logical units. For example, 13·99 = 1287,
            // and 1287·330/32768 = 12.96, which rounds to 13 pixels.
            LOGFONT lf = FontOfHeight(f.height * 99);
            SetFaceName(lf, f.face);
            lf.lfWeight = f.weight;
            lf.lfItalic = f.italic ? 1 : 0;
            lf.lfUnderline = f.underline ? 1 : 0;
            lf.lfEscapement = f.escapement;
            CFont font;
            font.CreateFontIndirect(lf);
            dc.SelectObject(font);
            TEXTMETRIC tm;
            dc.GetTextMetrics(&tm);
            // Height, ascent, average width and leading are compared as one flat list, four values
            // per font, in drawing order.
            r.metrics.insert(r.metrics.end(), {tm.tmHeight, tm.tmAscent, tm.tmAveCharWidth, tm.tmExternalLeading});
            int x = 300;
            for (const QString& text : texts) {
                dc.SetTextAlign(x % 3 == 0 ? TA_LEFT | TA_TOP : TA_CENTER | TA_BASELINE);
                dc.TextOut(x, y, text);
                r.extents.push_back(dc.GetTextExtent(text));
                x += 3999;
            }
            y += 5100;
        }
        // A cell of background under opaque text.
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(255, 255, 0));
        dc.TextOut(1000, 31000, "1030 eV");
        return r;
    };
    // The first drawing fills the main thread's kept fonts and texts, and the second draws from
    // them. Both must match the worker's drawing, which has nothing kept.
    const Result first = draw(), kept = draw();
    Result made;
    // Asserted because `made` would stay empty if the worker did not finish.
    ASSERT_TRUE(testsupport::RunOnWorkerPumping([&] { made = draw(); }));
    EXPECT_EQ(kept.extents, made.extents);
    EXPECT_EQ(kept.metrics, made.metrics);
    EXPECT_EQ(first.image, made.image);
    EXPECT_EQ(kept.image, made.image);
    // Without enough ink, blank images would match each other trivially.
    EXPECT_GT(InkCount(made.image, made.image.rect()), 2000);
}

// The left half is black and the right half white, so one inverting line shows both directions of
// the flip.
TEST(DrawContext, InvertingLineDrawnTwiceRestoresThePicture)
{
    QImage image = WhiteImage(100, 100);
    {
        CDC dc(&image);
        dc.FillSolidRect(CRect(0, 0, 50, 100), RGB(0, 0, 0));
    }
    const QImage before = image.copy();
    {
        CDC dc(&image);
        dc.SetROP2(R2_NOT);
        dc.MoveTo(10, 50);
        dc.LineTo(90, 50);
    }
    // Pixels 0..9 stay black, 10..49 become white and 50..89 black, giving 10 + 40 = 50 ink pixels
    // in row 50.
    EXPECT_EQ(InkCount(image, QRect(0, 50, 100, 1)), 50); // 10..49 turned white, 50..89 black
    EXPECT_EQ(InkBounds(image, QRect(50, 0, 50, 100)), QRect(QPoint(50, 50), QPoint(89, 50)));
    {
        CDC dc(&image);
        dc.SetROP2(R2_NOT);
        dc.MoveTo(10, 50);
        dc.LineTo(90, 50);
    }
    // A second identical line inverts the same pixels back. The image then equals the saved copy
    // exactly, and ends on the exact pixels are what make this work.
    EXPECT_EQ(image, before);
}

// Thin straight lines on 32-bit images are set without the painter: every style, both
// directions, any length, ends on, next to and past the edges, clipped and translated,
// they must be the painter's own pixels (which a non-premultiplied image still gets).
TEST(DrawContext, ThinStraightLinesOnImagesAreThePaintersPixels)
{
    // Each setup pairs an image format with a painter translation and a clip. A null clip means
    // none is set.
    struct Setup { QImage::Format format; QPoint translation; QRect clip; };
    const Setup setups[] = {
        {QImage::Format_RGB32, {}, {}},
        {QImage::Format_ARGB32_Premultiplied, {}, {}},
        {QImage::Format_RGB32, {3, -2}, {}},
        {QImage::Format_RGB32, {}, QRect(7, 5, 41, 30)},
        {QImage::Format_RGB32, {-1, 4}, QRect(-3, 9, 30, 70)},
    };
    const int styles[] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
    // The same seed replays the same 60 lines on every format, so the only variable is the image
    // format.
    auto draw = [](QImage::Format format, const Setup& setup, int style, unsigned seed) {
        QImage image(64, 48, format);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(setup.translation);
        if (!setup.clip.isNull())
            painter.setClipRect(setup.clip);
        CDC dc(&painter);
        for (int i = 0; i < 60; ++i) {
            // A fixed linear congruential step makes every run draw the same lines.
            seed = seed * 1103515245u + 12345u;
            // Ends range over −18..81 along and −6..53 across, on a 64×48 image. That puts some
            // ends off the image, on its edges and past them.
            const int along = int(seed >> 8) % 100 - 18, other = int(seed >> 20) % 100 - 18;
            seed = seed * 1103515245u + 12345u;
            const int across = int(seed >> 8) % 60 - 6;
            const bool vertical = (seed >> 30) & 1;
            // Bit 29 picks width 0 or 1 and the colour changes with each line, so every line
            // leaves distinguishable pixels.
            dc.SelectObject(CPen(style, int(seed >> 29) & 1, RGB(i * 4, 255 - i * 4, 40)));
            if (vertical) {
                dc.MoveTo(across, along);
                // Every seventh line is one pixel long. With the end excluded, it sets just its
                // start.
                dc.LineTo(across, i % 7 == 0 ? along + 1 : other);
            } else {
                dc.MoveTo(along, across);
                dc.LineTo(i % 7 == 0 ? along - 1 : other, across);
            }
        }
        return image;
    };
    for (const Setup& setup : setups) {
        for (int style : styles) {
            for (unsigned seed = 1; seed <= 20; ++seed) {
                const QImage fast = draw(setup.format, setup, style, seed);
                // The reference is a non-premultiplied ARGB32 image, which the header comment says
                // still goes through the painter.
                const QImage painted = draw(QImage::Format_ARGB32, setup, style, seed);
                int differences = 0;
                for (int y = 0; y < fast.height(); ++y)
                    for (int x = 0; x < fast.width(); ++x)
                        differences += fast.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
                EXPECT_EQ(differences, 0) << "style " << style << " seed " << seed << " format " << int(setup.format);
            }
        }
    }
}

TEST(DrawContext, ClippingLimitsDrawingUntilRemoved)
{
    QImage image = WhiteImage(100, 100);
    {
        CDC dc(&image);
        dc.MapLogicalSquare(CRect(0, 0, 100, 100));
        // The clip is given in logical units: 0..16384 is device 0..50, so the first line, on row
        // 50, stops at pixel 49.
        dc.IntersectClipRect(CRect(0, 0, 16384, LOGICAL_EXTENT));
        dc.MoveTo(0, 16384);
        dc.LineTo(LOGICAL_EXTENT, 16384);
        const CRect device(0, 0, 25, 100);
        // SelectClipRect takes device units: 25 here means 25 pixels, not 25 logical units, which
        // would be under one pixel. The line on row 25 therefore stops at 24.
        dc.SelectClipRect(&device);
        dc.MoveTo(0, 8192);
        dc.LineTo(LOGICAL_EXTENT, 8192);
        // Passing null drops every clip, the intersected one included, so the last line, on row
        // 75, reaches 99.
        dc.SelectClipRect(nullptr);
        dc.MoveTo(0, 24576);
        dc.LineTo(LOGICAL_EXTENT, 24576);
    }
    EXPECT_EQ(InkBounds(image, QRect(0, 50, 100, 1)).right(), 49);
    EXPECT_EQ(InkBounds(image, QRect(0, 25, 100, 1)).right(), 24);
    EXPECT_EQ(InkBounds(image, QRect(0, 75, 100, 1)).right(), 99);
}

TEST(DrawContext, AccumulatedBoundsHoldEveryPixelDrawnAndLittleMore)
{
    // Device pixels are logical units here; each drawing on a white image, with the
    // slack the bounds may have past its ink (a thin line's end pixel it leaves out, and
    // a pixel's margin for the end the painter chooses).
    struct Case {
        const char* name;
        std::function<void(CDC&)> draw;
        // The allowed distance, in pixels on each side, between the reported bounds and the ink.
        int slack;
    };
    const CRect clip(0, 0, 60, 100);
    const Case cases[] = {
        {"thin slanted line", [](CDC& dc) { dc.MoveTo(10, 80); dc.LineTo(70, 20); }, 2},
        {"thin straight line", [](CDC& dc) { dc.MoveTo(10, 50); dc.LineTo(90, 50); }, 2},
        {"wide line",
         [](CDC& dc) {
             dc.SelectObject(CPen(PS_SOLID, 9, RGB(0, 0, 0)));
             dc.MoveTo(30, 30);
             dc.LineTo(60, 70);
         },
         5},
        {"polyline",
         [](CDC& dc) {
             const CPoint points[] = {{5, 90}, {25, 10}, {45, 60}, {95, 40}};
             dc.Polyline(points, 4);
         },
         2},
        {"clipped line",
         [&clip](CDC& dc) {
             dc.SelectClipRect(&clip);
             dc.MoveTo(10, 30);
             dc.LineTo(95, 30);
         },
         1},
        {"rectangle", [](CDC& dc) { dc.Rectangle(20, 20, 50, 40); }, 1},
        {"filled rectangle", [](CDC& dc) { dc.FillSolidRect(CRect(40, 60, 70, 75), RGB(0, 0, 0)); }, 0},
    };
    for (const Case& c : cases) {
        QImage image = WhiteImage(100, 100);
        QRect bounds;
        {
            CDC dc(&image);
            dc.SetBoundsAccumulation(true);
            c.draw(dc);
            bounds = dc.GetDeviceBounds();
        }
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty()) << c.name;
        EXPECT_TRUE(bounds.contains(ink)) << c.name;
        // The bounds must hold all the ink but exceed it by no more than the case's slack on any
        // side.
        EXPECT_TRUE(ink.adjusted(-c.slack, -c.slack, c.slack, c.slack).contains(bounds)) << c.name;
    }

    // Text may reach anywhere its font and escapement take it: the whole device.
    QImage image = WhiteImage(100, 100);
    CDC dc(&image);
    dc.SetBoundsAccumulation(true);
    // Before anything is drawn, the accumulated bounds are empty.
    EXPECT_TRUE(dc.GetDeviceBounds().isEmpty());
    dc.TextOut(10, 10, QStringLiteral("Min"));
    // Text is counted as covering the whole 100×100 device, not its measured cell.
    EXPECT_EQ(dc.GetDeviceBounds(), QRect(0, 0, 100, 100));
}

// Only the image's position is mapped: logical 16384 lands at (200, 150), and the 6×4 stamp keeps
// its pixel size.
TEST(DrawContext, ImagesAreCopiedUnscaledAtTheLogicalPoint)
{
    QImage stamp(6, 4, QImage::Format_RGB32);
    stamp.fill(Qt::black);
    QImage image = WhiteImage(400, 300);
    {
        CDC dc(&image);
        dc.MapLogicalSquare(CRect(0, 0, 400, 300));
        dc.DrawImage(16384, 16384, stamp);
    }
    EXPECT_EQ(InkBounds(image), QRect(200, 150, 6, 4));
}

TEST(DrawContext, PrinterContextReportsItsResolutionAndSkipsInvertingLines)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    printer.setResolution(600);
    CDC dc(&printer);
    // On a PDF printer the context reports the printer's resolution and page size in device
    // pixels, and the square is mapped onto that page.
    ASSERT_TRUE(dc.IsValid());
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), 4000);
    dc.MapLogicalSquare(CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)));
    dc.SetROP2(R2_NOT);
    // An inverting line on a printer still reports success even though nothing is inverted.
    // Drawing then continues normally after the copy pen is restored.
    EXPECT_TRUE(dc.LineTo(LOGICAL_EXTENT, LOGICAL_EXTENT));
    dc.SetROP2(R2_COPYPEN);
    EXPECT_TRUE(dc.TextOut(1000, 1000, "Kivra"));
}

namespace {

// A window that draws a frame around its picture, and counts its full drawings.
class CFramedWidget : public CImageBackedWidget {
public:
    // Counts calls to OnDraw, so tests can tell a full redraw from drawing on the kept picture.
    int m_draws = 0;

protected:
    // With a null brush the rectangle is only an outline. Spanning the whole logical square, it
    // frames the picture's edge pixels.
    void OnDraw(CDC* pDC) override
    {
        ++m_draws;
        pDC->SelectObject(CBrush::Null());
        pDC->Rectangle(CRect(0, 0, LOGICAL_EXTENT, LOGICAL_EXTENT));
    }
};

} // namespace

TEST(ImageBackedWidget, DrawsInPlaceUntilInvalidated)
{
    CFramedWidget widget;
    widget.resize(200, 100);
    widget.show();
    // Showing the widget triggers the first full drawing into its picture, and the frame's bounds
    // match the widget's size.
    EXPECT_EQ(InkBounds(widget.Picture()), QRect(0, 0, 200, 100));
    EXPECT_EQ(widget.m_draws, 1);

    const int middle = LOGICAL_EXTENT / 2;
    // An inverting vertical line at the logical middle falls on column 100 of the 200-pixel
    // picture.
    auto cursor = [&](CDC* pDC) {
        pDC->SetROP2(R2_NOT);
        pDC->MoveTo(middle, 0);
        pDC->LineTo(middle, LOGICAL_EXTENT);
    };
    ASSERT_TRUE(widget.DrawOnImage(cursor));
    // Rows 1..98 leave out the frame's top and bottom rows, where the line would turn black frame
    // pixels white.
    EXPECT_EQ(InkCount(widget.Picture(), QRect(100, 1, 1, 98)), 98);
    ASSERT_TRUE(widget.DrawOnImage(cursor));
    EXPECT_EQ(InkCount(widget.Picture(), QRect(100, 1, 1, 98)), 0);
    // Drawing on the image never calls OnDraw.
    EXPECT_EQ(widget.m_draws, 1);

    widget.Invalidate();
    // Once invalidated, DrawOnImage returns false until the widget has been redrawn.
    EXPECT_FALSE(widget.DrawOnImage(cursor)); // the picture is stale until redrawn
    // Resizing redraws at the new size: the frame spans 300 pixels, and OnDraw has run a second
    // time.
    widget.resize(300, 100);
    EXPECT_EQ(InkBounds(widget.Picture()), QRect(0, 0, 300, 100));
    EXPECT_EQ(widget.m_draws, 2);
    // The widget's on-screen pixels come from the picture, so the frame's left edge is black.
    EXPECT_EQ(widget.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(0, 50), qRgb(0, 0, 0));
}

// A long polyline of a wide solid pen, drawn in pieces for speed, covers the pixels the
// painter's one stroke of it covers, but for the odd pixel of the arcs' edges; an
// inverting one is drawn as one stroke, so its shared points are not inverted twice.
TEST(DrawContext, ALongWidePolylineCoversWhatOneStrokeOfItCovers)
{
    // Columns of steps up and down, as a curve of many points is drawn.
    std::vector<CPoint> points;
    // The painter's reference list drops consecutive repeated points, because a round-capped
    // stroke over a zero-length segment could add a dot.
    std::vector<QPoint> device;
    unsigned seed = 7;
    for (int x = 0; x < 300; ++x) {
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Four random heights between 20 and 179 for each column make steep, short segments
            // that meet at many joins.
            points.emplace_back(x, 20 + int(seed >> 16) % 160);
            if (device.empty() || device.back() != QPoint(points.back().x, points.back().y))
                device.emplace_back(points.back().x, points.back().y);
        }
    }
    // Copy-pen drawing may be split into pieces. Inverting must be one stroke, or pixels shared by
    // neighbouring pieces would be inverted twice and turn back.
    for (const int rop : {R2_COPYPEN, R2_NOT}) {
        SCOPED_TRACE(rop);
        QImage drawn = WhiteImage(320, 200);
        {
            CDC dc(&drawn);
            dc.SetROP2(rop);
            dc.SelectObject(CPen(PS_SOLID, 3, RGB(200, 0, 0)));
            ASSERT_TRUE(dc.Polyline(points.data(), int(points.size())));
        }
        QImage stroked = WhiteImage(320, 200);
        {
            QPainter painter(&stroked);
            QPen pen(QColor(200, 0, 0), 3);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            if (rop == R2_NOT)
                painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter.drawPolyline(device.data(), int(device.size()));
        }
        int inked = 0, differences = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                inked += stroked.pixel(x, y) != qRgb(255, 255, 255);
                differences += drawn.pixel(x, y) != stroked.pixel(x, y);
            }
        }
        EXPECT_GT(inked, 10000);
        // At most 1 in 200 of the reference stroke's inked pixels may differ. The first check
        // makes sure that count is large enough for this bound to mean something.
        EXPECT_LE(differences, inked / 200) << differences << " of " << inked;
    }
}
