// One-pixel polylines set straight into an image: the same pixels as the painter's
// stroke for every shape of polyline, and used only where the painter's state allows.
#include "platform/draw/DrawContext.h"
#include "platform/draw/ThinPolyline.h"

#include "support/ImageProbe.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>

#include <random>
#include <vector>

using namespace platform;

namespace {

// Width 0 is Qt's cosmetic one-pixel pen. Flat caps are needed because the direct setter refuses
// square caps, as the table in the next test shows.
QPen ThinPen(QColor colour)
{
    QPen pen(colour, 0);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// The polyline with consecutive repeats left out.
std::vector<QPoint> WithoutRepeats(const std::vector<QPoint>& points)
{
    std::vector<QPoint> out;
    for (const QPoint& p : points) {
        // Only neighbouring repeats go; a point that comes back later stays.
        if (out.empty() || out.back() != p)
            out.push_back(p);
    }
    return out;
}

} // namespace

TEST(ThinPolyline, SetsThePixelsThePainterStrokes)
{
    // Shapes of every kind on a small picture: points anywhere (an edge and one pixel
    // past it included), short random steps, and curves of a few strokes a column up
    // and down as the survey graph hands them over; clipped and not.
    std::mt19937 random(11);
    // The generators draw coordinates up to width and height inclusive, one pixel past the last
    // column and row, so the edges get exercised.
    const int width = 61, height = 47;
    auto anywhere = [&](std::vector<QPoint>& line, int n) {
        for (int i = 0; i < n; ++i)
            line.emplace_back(int(random() % (width + 1)), int(random() % (height + 1)));
    };
    auto walk = [&](std::vector<QPoint>& line, int n, int reach) {
        QPoint p(int(random() % width), int(random() % height));
        for (int i = 0; i < n; ++i) {
            line.push_back(p);
            // random() % (2 * reach + 1) gives 0 to 2 * reach, so after subtracting reach each
            // coordinate moves by -reach to reach. With reach 1 the step is -1, 0 or 1.
            p += QPoint(int(random() % (2 * reach + 1)) - reach, int(random() % (2 * reach + 1)) - reach);
            p = QPoint(std::clamp(p.x(), 0, width), std::clamp(p.y(), 0, height));
        }
    };
    auto columns = [&](std::vector<QPoint>& line, int step) {
        int y = int(random() % height);
        // Columns start at x 0 to 4 and advance by step. At each column, up to four points move y
        // by at most 15 while x stays the same, making vertical strokes, and then one more point
        // ends the column.
        for (int x = int(random() % 5); x < width; x += step) {
            for (int k = 0, n = int(random() % 5); k < n; ++k) {
                line.emplace_back(x, y);
                y = std::clamp(y + int(random() % 31) - 15, 0, height);
            }
            line.emplace_back(x, y);
        }
    };
    // A null rectangle means no clip. The others are an inset rectangle, a single full row at y 10
    // and a single full column at x 30.
    const QRect clips[] = {QRect(), QRect(5, 4, 50, 38), QRect(0, 10, width, 1), QRect(30, 0, 1, height)};
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<QPoint> line;
        switch (round % 5) {
        case 0: anywhere(line, 2 + int(random() % 6)); break;
        case 1: walk(line, 2 + int(random() % 40), 1); break;
        case 2: walk(line, 2 + int(random() % 40), 6); break;
        case 3: columns(line, 1); break;
        default: columns(line, 1 + int(random() % 4)); break;
        }
        line = WithoutRepeats(line);
        // Lines with fewer than two distinct points, or that end where they start, are skipped,
        // since the setter refuses closed lines.
        if (line.size() < 2 || line.front() == line.back())
            continue;
        // round % 4 and round % 5 have no common factor, so every 20 rounds each shape generator
        // meets each clip.
        const QRect& clip = clips[round % 4];
        // Both images start from the same white picture, and drawing into one does not change the
        // other.
        QImage painted = testsupport::WhiteImage(width, height), set = painted;
        {
            QPainter painter(&painted);
            painter.setPen(ThinPen(Qt::blue));
            if (!clip.isNull())
                painter.setClipRect(clip);
            painter.drawPolyline(line.data(), int(line.size()));
        }
        // With no clip the whole image rectangle is passed, which is what the painter draws into.
        // The setter must accept every line here.
        ASSERT_TRUE(SetThinPolylinePixels(set, clip.isNull() ? set.rect() : clip, line.data(), int(line.size()),
                                          QColor(Qt::blue).rgb()));
        ASSERT_TRUE(painted == set) << "round " << round;
        ++compared;
    }
    // Requiring more than 2500 of the 3000 rounds to be compared keeps the test from passing on
    // mostly skipped rounds.
    EXPECT_GT(compared, 2500);
}

TEST(ThinPolyline, LeavesToThePainterWhatItDoesNotCover)
{
    QImage image = testsupport::WhiteImage(40, 30);
    // A closed line and a line with a point at x 42, outside the 40-pixel-wide image, are both
    // refused, and neither leaves ink.
    const QPoint closed[] = {{1, 1}, {20, 5}, {1, 1}};
    EXPECT_FALSE(SetThinPolylinePixels(image, image.rect(), closed, 3, 0xFF0000FFu));
    const QPoint outside[] = {{1, 1}, {42, 5}};
    EXPECT_FALSE(SetThinPolylinePixels(image, image.rect(), outside, 2, 0xFF0000FFu));
    EXPECT_EQ(testsupport::InkCount(image), 0);

    // The painter's state decides: a plain thin pen on the image qualifies, with the
    // clip it has; anything drawn otherwise does not.
    struct Case {
        const char* name;
        void (*set)(QPainter&);
        bool direct;
    };
    // Only the plain and the clipped painter qualify. Each other row changes a single setting of
    // the painter, and that setting alone rules out the direct path.
    const Case cases[] = {
        {"plain", [](QPainter&) {}, true},
        {"clipped", [](QPainter& p) { p.setClipRect(QRect(3, 4, 10, 10)); }, true},
        {"antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }, false},
        {"dashed", [](QPainter& p) { QPen pen = p.pen(); pen.setStyle(Qt::DashLine); p.setPen(pen); }, false},
        {"wide", [](QPainter& p) { QPen pen = p.pen(); pen.setWidth(3); p.setPen(pen); }, false},
        {"square caps", [](QPainter& p) { QPen pen = p.pen(); pen.setCapStyle(Qt::SquareCap); p.setPen(pen); }, false},
        {"see-through", [](QPainter& p) { p.setPen(ThinPen(QColor(0, 0, 255, 128))); }, false},
        {"inverting", [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }, false},
        {"faded", [](QPainter& p) { p.setOpacity(0.5); }, false},
        {"moved", [](QPainter& p) { p.translate(2, 0); }, false},
        {"two rectangles", [](QPainter& p) { p.setClipRegion(QRegion(0, 0, 5, 5) + QRegion(10, 10, 5, 5)); }, false},
    };
    for (const Case& c : cases) {
        QPainter painter(&image);
        painter.setPen(ThinPen(Qt::blue));
        c.set(painter);
        QImage* target = nullptr;
        QRect clip;
        QRgb colour = 0;
        // On success, the target is the painted image, the colour is the pen's, and the clip is
        // the whole image when the painter has none.
        EXPECT_EQ(ThinPolylineTarget(painter, &target, &clip, &colour), c.direct) << c.name;
        if (c.direct) {
            EXPECT_EQ(target, &image);
            EXPECT_EQ(colour, QColor(Qt::blue).rgb());
            EXPECT_EQ(clip, std::string(c.name) == "plain" ? image.rect() : QRect(3, 4, 10, 10));
        }
    }
    // Neither a 16-bit RGB image nor a pixmap is accepted as a target, even with the plain thin
    // pen.
    QImage indexed(10, 10, QImage::Format_RGB16);
    QPixmap pixmap(10, 10);
    for (QPaintDevice* device : std::initializer_list<QPaintDevice*>{&indexed, &pixmap}) {
        QPainter painter(device);
        painter.setPen(ThinPen(Qt::blue));
        QImage* target = nullptr;
        QRect clip;
        QRgb colour = 0;
        EXPECT_FALSE(ThinPolylineTarget(painter, &target, &clip, &colour));
    }
}
