// The multiplier page's plot: drawing the gain curve and following the pointer over it.
#include "instrument/PageMultiplier.h"

#include "platform/NumberFormat.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The drawing area: it hands its painting and the pointer to the page.
class CGainCurveArea final : public QWidget {
public:
    // The area keeps a reference to the page and passes every paint and pointer event to it, so it
    // holds no state of its own.
    CGainCurveArea(CPageMultiplier& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("IDC_2101"));
        // Mouse tracking delivers moves with no button held; without it, the tracking line would
        // follow the pointer only during a drag.
        setMouseTracking(true);
        setMinimumSize(320, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The area is given in the widget's own coordinates with the origin at the top-left, which
        // are also the coordinates the mouse handlers pass on. The plot rectangle computed from it
        // can therefore be compared directly with pointer positions.
        m_page.DrawGainCurve(painter, {0, 0, width(), height()});
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint p = event->position().toPoint();
        m_page.OnPlotMouseMove(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left-button release is passed on. Releases of other buttons leave the default
        // voltage alone.
        if (event->button() == Qt::LeftButton) {
            const QPoint p = event->position().toPoint();
            m_page.OnPlotLeftButtonUp(p.x(), p.y());
        }
    }
    // Leaving the area removes the tracking line and its text, so no stale voltage stays on
    // screen.
    void leaveEvent(QEvent*) override { m_page.OnPlotLeave(); }

private:
    CPageMultiplier& m_page;
};

// Text with its top-left corner at (x, y), as the plot's layout places its labels.
void TextAt(QPainter& painter, int x, int y, const QString& text)
{
    // drawText places the baseline at the given y. Adding the ascent turns y into the top edge:
    // with an ascent of 12 and y = 10, the baseline is at 22.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

void CentredTextAt(QPainter& painter, int x, int y, const QString& text)
{
    // The text is moved left by half its advance. For example, a label 40 px wide centred on x =
    // 100 starts at x = 80.
    TextAt(painter, x - painter.fontMetrics().horizontalAdvance(text) / 2, y, text);
}

} // namespace

CPageMultiplier::CPageMultiplier(QWidget* parent) : QWidget(parent)
{
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("IDC_2100"));
    m_frame = frame;
    // The drawing area and the tracking text share the frame's vertical layout, and the stretch of
    // 1 gives any spare height to the area.
    m_area = new CGainCurveArea(*this, frame);
    m_trackingText = new QLabel(frame);
    m_trackingText->setObjectName(QStringLiteral("IDC_2106"));
    // The button is parented to the page but not added to any layout here. A derived page places
    // it, as CPageMultiplierAES does.
    m_acquire = new QPushButton(QStringLiteral("Acquire Gain &Curve"), this);
    m_acquire->setObjectName(QStringLiteral("IDC_1918"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(m_area, 1);
    layout->addWidget(m_trackingText);
}

CPageMultiplier::~CPageMultiplier() = default;

CGainCurve& CPageMultiplier::NewGainCurve()
{
    // The flag is cleared before the new curve replaces the old one, so GainCurve() returns null
    // and the plot and pointer ignore the curve while it is still being filled.
    m_bGainCurve = false;
    m_pGainCurve = std::make_unique<CGainCurve>();
    return *m_pGainCurve;
}

void CPageMultiplier::EndGainCurve(bool acquired)
{
    if (acquired) {
        m_bGainCurve = true;
    } else {
        // A failed run discards the partly filled curve, so the plot shows nothing instead of an
        // incomplete curve.
        m_pGainCurve.reset();
        m_bGainCurve = false;
        ClearTrackingLine();
    }
    m_area->update();
}

void CPageMultiplier::ClearTrackingLine()
{
    // The area is repainted only if a line was on screen, but the flag and the text are reset in
    // every case.
    if (m_bTrackingLine)
        m_area->update();
    m_bTrackingLine = false;
    m_trackingText->clear();
}

void CPageMultiplier::DrawGainCurve(QPainter& painter, const gaincurve::Rect& area)
{
    // With no accepted curve nothing is painted, not even the white background.
    const CGainCurve* curve = GainCurve();
    if (!curve)
        return;
    painter.setFont(font());
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.fillRect(QRect(area.left, area.top, area.Width(), area.Height()), Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    const QString counts = QStringLiteral("Cts ");
    const int h = metrics.height();
    const int d = metrics.descent();
    // The plot rectangle is recomputed from the font metrics on every paint and stored. The mouse
    // handlers test against the rectangle of the last paint, so before the first paint they use a
    // default rectangle.
    m_plot = gaincurve::PlotRect(
        area, {metrics.horizontalAdvance(QStringLiteral("00 ")), metrics.horizontalAdvance(counts), h, d});
    const gaincurve::Rect& plot = m_plot;

    const QPen axes(Qt::black, 1);
    const QPen grid(Qt::black, 1, Qt::DotLine);
    const QPen line(Qt::blue, 1);
    const QPen defaultLine(Qt::red, 1);

    painter.setPen(axes);
    const QPoint corners[] = {{plot.right, plot.bottom}, {plot.left, plot.bottom}, {plot.left, plot.top}};
    painter.drawPolyline(corners, 3);

    TextAt(painter, area.left, area.bottom / 2 + h, counts);
    const QString voltage = QStringLiteral("Voltage");
    CentredTextAt(painter, plot.left + plot.Width() / 2, area.bottom - h, voltage);
    // The starting voltage is written under the left end of the axis, on the same row as the grid
    // labels, two text lines above the bottom.
    CentredTextAt(painter, plot.left, area.bottom - 2 * h, platform::QFormatC("%.0f", double(m_fStartingVoltage)));
    TextAt(painter, plot.left, area.top + d,
           platform::QFormatC("Min: %.0f    Max: %.0f", double(curve->GetMinimum()), double(curve->GetMaximum())));

    painter.setPen(grid);
    for (const gaincurve::GridLine& g : gaincurve::Grid(plot, m_fStartingVoltage, m_fMaximumVoltage)) {
        CentredTextAt(painter, g.x, area.bottom - 2 * h, platform::QFormatC("%.0f", g.voltage));
        painter.drawLine(g.x, plot.bottom, g.x, plot.top);
    }

    const std::vector<gaincurve::Point> points = gaincurve::CurvePoints(plot, *curve);
    if (!points.empty()) {
        painter.setPen(line);
        QPolygon polyline;
        for (const gaincurve::Point& p : points)
            polyline << QPoint(p.x, p.y);
        painter.drawPolyline(polyline);
    }

    // An x of 0 means there is no default-voltage line to draw.
    const int x = gaincurve::DefaultVoltageX(plot, m_fStartingVoltage, m_fMaximumVoltage, m_fDefaultVoltage);
    if (x != 0) {
        painter.setPen(defaultLine);
        painter.drawLine(x, plot.bottom, x, plot.top);
    }

    // The tracking line inverts what lies beneath where the device allows it; black on
    // the white plot otherwise, which looks the same.
    if (m_bTrackingLine) {
        // save and restore keep the composition mode and pen from leaking into later drawing.
        painter.save();
        if (painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(axes);
        painter.drawLine(m_nTrackX, plot.bottom, m_nTrackX, plot.top);
        painter.restore();
    }
}

void CPageMultiplier::OnPlotMouseMove(int x, int y)
{
    // Until a curve has been acquired successfully, pointer moves change nothing.
    if (!m_bGainCurve)
        return;
    if (m_plot.Contains(x, y)) {
        m_bTrackingLine = true;
        m_nTrackX = x;
        m_nTrackY = y;
        // A voltage of zero or less leaves the tracking text empty, but the line is still drawn at
        // the pointer.
        const double volts = gaincurve::XToVoltage(m_plot, x, m_fStartingVoltage, m_fMaximumVoltage, m_fVoltagePerStep);
        m_trackingText->setText(volts > 0 ? platform::QFormatC("Voltage: %.0f", volts) : QString());
        // The whole area is repainted so the line appears at its new x and disappears from its old
        // one.
        m_area->update();
    } else if (m_bTrackingLine) {
        ClearTrackingLine();
    }
}

void CPageMultiplier::OnPlotLeave()
{
    if (m_bGainCurve && m_bTrackingLine)
        ClearTrackingLine();
}

void CPageMultiplier::OnPlotLeftButtonUp(int x, int y)
{
    if (!m_bGainCurve)
        return;
    // A release outside the plot, or one that maps to no positive voltage, leaves the default
    // voltage unchanged. The area is repainted either way.
    if (m_plot.Contains(x, y)) {
        const double volts = gaincurve::XToVoltage(m_plot, x, m_fStartingVoltage, m_fMaximumVoltage, m_fVoltagePerStep);
        if (volts > 0) {
            m_fDefaultVoltage = static_cast<float>(volts);
            // The edit is registered by the derived page. Without one, only the member is updated.
            if (m_defaultVoltageEdit)
                m_defaultVoltageEdit->setText(platform::QFormatC("%.0f", volts));
        }
    }
    m_area->update();
}
