// The generic multiplier page: the gain-curve settings, the default voltage and the
// gain curve's plot with its tracking line; a release in the plot sets the default
// voltage. The technique's page (CPageMultiplierAES) lays the page out and acquires.
#pragma once

#include "instrument/GainCurvePlot.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

class CPageMultiplier : public QWidget {
    Q_OBJECT
public:
    explicit CPageMultiplier(QWidget* parent = nullptr);
    ~CPageMultiplier() override;

    float m_fStartingVoltage = 0.0f;   // V, "aes_multiplier_gain_curve_starting_voltage"
    float m_fMaximumVoltage = 0.0f;    // V, "aes_multiplier_gain_curve_maximum_voltage"
    float m_fVoltagePerStep = 0.0f;    // V, "aes_multiplier_gain_curve_voltage_per_step"
    float m_fTimePerStep = 0.0f;       // ms, "aes_multiplier_gain_curve_time_per_step"
    float m_fAnalyzerEnergy = 0.0f;    // eV, "aes_multiplier_gain_curve_analyzer_energy"
    float m_fDefaultVoltage = 0.0f;    // V, "aes_multiplier_default_voltage"

    // The curve of the last successful acquisition, or none; never handed on.
    const CGainCurve* GainCurve() const { return m_bGainCurve ? m_pGainCurve.get() : nullptr; }
    bool IsTrackingLineShown() const { return m_bTrackingLine; }
    int TrackingLineX() const { return m_nTrackX; }
    // The plot rectangle of the last drawing, in the drawing area's coordinates.
    const gaincurve::Rect& PlotRectangle() const { return m_plot; }
    // The drawing area (control 2101).
    QWidget* PlotArea() const { return m_area; }

    // Draws the curve, its grid, labels and the default voltage's line into the area,
    // and the tracking line when shown.
    void DrawGainCurve(QPainter& painter, const gaincurve::Rect& area);
    void OnPlotMouseMove(int x, int y);
    void OnPlotLeftButtonUp(int x, int y);
    void OnPlotLeave();

protected:
    // A new empty curve in place of the last one (the acquisition's start).
    CGainCurve& NewGainCurve();
    // The acquisition's end: with success the curve is shown; otherwise it goes, with
    // the tracking line and its text.
    void EndGainCurve(bool acquired);
    void SetDefaultVoltageEdit(QLineEdit* edit) { m_defaultVoltageEdit = edit; }

    QPushButton* m_acquire = nullptr; // 1918
    QLabel* m_trackingText = nullptr; // 2106
    QWidget* m_frame = nullptr;       // 2100

private:
    void ClearTrackingLine();

    QWidget* m_area = nullptr;        // 2101
    QLineEdit* m_defaultVoltageEdit = nullptr;
    std::unique_ptr<CGainCurve> m_pGainCurve;
    bool m_bGainCurve = false;
    bool m_bTrackingLine = false;
    gaincurve::Rect m_plot;
    int m_nTrackX = 0;
    int m_nTrackY = 0;
};
