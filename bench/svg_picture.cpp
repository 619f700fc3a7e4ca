// A document holding one SVG picture of 20,000 circles (about 1.4 MB): its open (the file
// read, the picture parsed and its first paint in a window of 1000 x 700) and ten repaints
// of the window's picture, with the picture moved between them as a drag moves it. As a
// reference, one render of the same SVG straight onto the window's picture, which is what
// every repaint cost when the picture was drawn from the SVG each time.
#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionTypes.h"
#include "app/QuillonCntrItem.h"
#include "app/QuillonDoc.h"
#include "platform/draw/DrawContext.h"

#include "OffscreenBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int CIRCLES = 20000;
constexpr int REPAINTS = 10;
const QSize SVG_SIZE(800, 600);

// Circles of many sizes and colours over the whole picture, the same at every run.
QByteArray CirclesSvg()
{
    QByteArray svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>\n")
                         .arg(SVG_SIZE.width())
                         .arg(SVG_SIZE.height())
                         .toUtf8();
    unsigned seed = 1;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    char line[160];
    for (int i = 0; i < CIRCLES; ++i) {
        std::snprintf(line, sizeof line,
                      "<circle cx='%u.%u' cy='%u.%u' r='%u.%u' fill='#%06x' stroke='#%06x' opacity='0.%u'/>\n",
                      next(unsigned(SVG_SIZE.width())), next(10), next(unsigned(SVG_SIZE.height())), next(10),
                      1 + next(30), next(10), next(0xFFFFFF), next(0xFFFFFF), 1 + next(9));
        svg += line;
    }
    svg += "</svg>\n";
    return svg;
}

// The document file, written once.
const QString& DocumentPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("circles.qln"));
        CQuillonDoc document;
        document.m_acquisitions.push_back(CQuillonDoc::CreateAcquisition(ACQUISITION_TYPE_SURVEY, 0));
        document.m_nCurrent = 0;
        QString error;
        if (!document.AddPictureItem(CirclesSvg()) || !document.WriteDocumentFile(file, &error)) {
            std::fprintf(stderr, "the document was not written: %s\n", qPrintable(error));
            std::exit(1);
        }
        return file;
    }();
    return path;
}

QImage Window()
{
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The window's picture drawn again: white, then each picture in its rectangle.
void Paint(CQuillonDoc& document, QImage& window)
{
    window.fill(Qt::white);
    platform::CDC dc(&window);
    for (CQuillonCntrItem* item : document.GetItems())
        item->Draw(&dc, item->GetRect());
}

void BM_OpenSvgDocument(benchmark::State& state)
{
    const QString& path = DocumentPath();
    QImage window = Window();
    for (auto _ : state) {
        CQuillonDoc document;
        if (!document.ReadDocumentFile(path) || document.GetItems().size() != 1) {
            state.SkipWithError("the document did not open with its picture");
            return;
        }
        Paint(document, window);
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_OpenSvgDocument)->Unit(benchmark::kMillisecond);

void BM_TenRepaintsOfSvgDocument(benchmark::State& state)
{
    CQuillonDoc document;
    if (!document.ReadDocumentFile(DocumentPath()) || document.GetItems().size() != 1) {
        state.SkipWithError("the document did not open with its picture");
        return;
    }
    CQuillonCntrItem* item = document.GetItems().front();
    QImage window = Window();
    Paint(document, window); // the open's first paint
    for (auto _ : state) {
        for (int i = 0; i < REPAINTS; ++i) {
            platform::CRect moved = item->m_rect;
            moved.OffsetRect(i % 2 == 0 ? 5 : -5, 0);
            item->OnChangeItemPosition(moved);
            Paint(document, window);
        }
        benchmark::DoNotOptimize(window.constBits());
    }
    state.counters["renders"] = item->GetShownImageRenders();
}
BENCHMARK(BM_TenRepaintsOfSvgDocument)->Unit(benchmark::kMillisecond);

void BM_ReferenceOneRenderOfTheSvg(benchmark::State& state)
{
    QSvgRenderer renderer(CirclesSvg());
    QImage window = Window();
    for (auto _ : state) {
        QPainter painter(&window);
        renderer.render(&painter, QRectF(10, 10, SVG_SIZE.width(), SVG_SIZE.height()));
    }
}
BENCHMARK(BM_ReferenceOneRenderOfTheSvg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Pictures want a GUI application; no window is shown.
    return RunBenchmarksOffscreen(argc, argv);
}
