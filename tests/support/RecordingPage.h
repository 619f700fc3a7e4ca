// Pages that record what is drawn on them: each text with the device rectangle it
// covers, how many strokes (lines, outlines, paths) were drawn and the points of each
// polyline. A paged target for print jobs whose layout a test checks, and a page for a
// graph whose polylines a test checks.
#pragma once

#include <QPaintDevice>
#include <QPoint>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

struct DrawnText {
    QString text;
    QRectF rect; // device pixels: left at the text's start, top at its ascent
};

class RecordingPage : public QPaintDevice {
public:
    // A page of size pixels at dpi, so many millimetres across and down.
    RecordingPage(QSize pixels, int dpi);
    ~RecordingPage() override;
    QPaintEngine* paintEngine() const override;

    std::vector<DrawnText> texts;
    int strokes = 0;
    // The points of each polyline, in device pixels, in the order drawn.
    std::vector<std::vector<QPoint>> polylines;
    // The first text equal to text, or null.
    const DrawnText* Find(const QString& text) const;
    // The first text that starts with prefix, or null.
    const DrawnText* FindPrefix(const QString& prefix) const;
    QStringList Texts() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    int m_dpi;
    std::unique_ptr<QPaintEngine> m_engine;
};

// A job's pages: a painter on the first page, and a new page for each later one.
class RecordingPages {
public:
    // Pages of an A4 sheet at 300 dots per inch, portrait or landscape.
    explicit RecordingPages(bool portrait = true, int dpi = 300);
    ~RecordingPages();
    QPainter& Painter() { return m_painter; }
    // Ends the page being painted and begins the next.
    bool NewPage();
    // Ends the last page.
    void End();
    // The page's size in pixels.
    QSize PageSize() const { return m_size; }
    std::deque<RecordingPage>& Pages() { return m_pages; }

private:
    QSize m_size;
    int m_dpi;
    std::deque<RecordingPage> m_pages;
    QPainter m_painter;
};

} // namespace testsupport
