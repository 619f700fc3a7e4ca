/*
 * Records what a QPainter draws instead of turning it into pixels. RecordingPage is a paint device
 * whose engine appends each drawn text with its box in device pixels, counts stroked shapes and
 * keeps polylines as point lists. Images, pixmaps, rectangles and points leave no record.
 * RecordingPages keeps one painter going over a run of pages that share one size, and starts a
 * fresh page on NewPage.
 */
#include "support/RecordingPage.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QTextItem>

#include <cmath>

namespace testsupport {

namespace {

class RecordingEngine final : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine handles everything itself, so drawing reaches
    // these overrides rather than being emulated.
    explicit RecordingEngine(RecordingPage* page) : QPaintEngine(QPaintEngine::AllFeatures), m_page(page) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        // Only the transform is tracked, and it maps the recorded boxes and points into device
        // pixels.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // p lies on the baseline, so the box runs from the ascent above it to the descent below
        // it.
        const QRectF rect(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        m_page->texts.push_back({item.text(), m_transform.mapRect(rect)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    // Each call counts as one stroke, however many lines it carries.
    void drawLines(const QLineF*, int) override { ++m_page->strokes; }
    void drawLines(const QLine*, int) override { ++m_page->strokes; }
    void drawPath(const QPainterPath&) override { ++m_page->strokes; }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        ++m_page->strokes;
        // Only open polylines keep their points; filled polygons are counted and nothing more.
        if (mode == PolylineMode) {
            std::vector<QPoint>& line = m_page->polylines.emplace_back();
            for (int i = 0; i < count; ++i)
                line.push_back(m_transform.map(points[i]).toPoint());
        }
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        ++m_page->strokes;
        if (mode == PolylineMode) {
            std::vector<QPoint>& line = m_page->polylines.emplace_back();
            for (int i = 0; i < count; ++i)
                line.push_back(m_transform.map(points[i]));
        }
    }
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawEllipse(const QRectF&) override { ++m_page->strokes; }

private:
    RecordingPage* m_page;
    QTransform m_transform;
};

} // namespace

RecordingPage::RecordingPage(QSize pixels, int dpi)
    : m_size(pixels), m_dpi(dpi), m_engine(std::make_unique<RecordingEngine>(this))
{
}

RecordingPage::~RecordingPage() = default;

QPaintEngine* RecordingPage::paintEngine() const { return m_engine.get(); }

int RecordingPage::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    // Millimetres come from pixels: 2480 pixels at 300 dpi give 209.97, rounded to 210.
    case PdmWidthMM: return int(std::lround(m_size.width() * 25.4 / m_dpi));
    case PdmHeightMM: return int(std::lround(m_size.height() * 25.4 / m_dpi));
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

const DrawnText* RecordingPage::Find(const QString& text) const
{
    for (const DrawnText& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

const DrawnText* RecordingPage::FindPrefix(const QString& prefix) const
{
    for (const DrawnText& t : texts)
        if (t.text.startsWith(prefix))
            return &t;
    return nullptr;
}

QStringList RecordingPage::Texts() const
{
    QStringList list;
    for (const DrawnText& t : texts)
        list << t.text;
    return list;
}

RecordingPages::RecordingPages(bool portrait, int dpi)
    : m_size(portrait ? QSize(2480, 3508) : QSize(3508, 2480)), m_dpi(dpi)
{
    // The base size is a portrait A4 sheet at 300 dpi; other resolutions scale it with integer
    // division, so 96 dpi gives 793 by 1122.
    if (dpi != 300)
        m_size = QSize(int(m_size.width() * dpi / 300), int(m_size.height() * dpi / 300));
    m_pages.emplace_back(m_size, m_dpi);
    m_painter.begin(&m_pages.back());
}

RecordingPages::~RecordingPages() { End(); }

bool RecordingPages::NewPage()
{
    m_painter.end();
    m_pages.emplace_back(m_size, m_dpi);
    // The painter moves to the new page; the result is false when it cannot begin there.
    return m_painter.begin(&m_pages.back());
}

void RecordingPages::End()
{
    // The guard lets End be called before the destructor calls it again.
    if (m_painter.isActive())
        m_painter.end();
}

} // namespace testsupport
