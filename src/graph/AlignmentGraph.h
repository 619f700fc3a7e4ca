// The graph of an alignment: the newest sweep as it grows point by point, the previous
// sweep in grey behind it while sweeping, a green line through the middle of the window,
// the arrow of the signal's trend against the sweep before, the smallest and largest
// value, an inverting cursor line; the value axis that only grows during a run and fits
// the last sweep after it; the conversions between positions and points; the archive
// block.
#pragma once

#include "graph/AlignmentGraphSource.h"
#include "graph/Graph.h"
#include "graph/GraphTypes.h"
#include "graph/LineStyle.h"

#include <QImage>
#include <QPoint>

#include <vector>

class CAlignmentGraph : public CGraph {
    DECLARE_SERIAL_CLASS(CAlignmentGraph)
public:
    // Colour of the previous sweep's curve.
    static constexpr platform::COLORREF COLOR_PREVIOUS_DATA = platform::RGB(192, 192, 192);

    CAlignmentGraph();
    ~CAlignmentGraph() override;

    // Colour of the centre line.
    static constexpr platform::COLORREF COLOR_CENTRE_LINE = platform::RGB(0, 128, 0);

    // The signal trend of every alignment graph: the previous sweep's peak-to-peak value
    // at the last full drawing and whether it rose or fell by more than 2 % then. Shared
    // by all alignment graphs (one alignment acquires at a time); UI thread only.
    static float s_fAlignmentLastPeakToPeak;
    static int s_bAlignmentSignalUp;
    static int s_bAlignmentSignalDown;

    // The base block, then version 0, two reserved floats and the value axis. Reading
    // discards all of it after the base block: the axis is rebuilt on attaching.
    void Serialize(platform::CArchive& ar) override;
    // The graph base's fonts and switches, then the alignment data, axis and grid styles.
    void ApplyViewSettings() override;

    // Attaches the alignment: the value axis and the run's extremes start again and are
    // scaled to its data. True. Graphs lie below the acquisitions, so an alignment
    // attaches itself here, through what it answers the graph.
    virtual bool SetAlignment(IAlignmentGraphSource* alignment);
    IAlignmentGraphSource* GetAlignment() const { return m_pAlignment; }
    virtual void DetachAcquisition();

    // Lays out titles, the Min/Max line, axes, eleven energy labels, grid and ticks (no
    // vertical grid line at the middle division) inside area, records the plot, draws the
    // green centre line, while sweeping the trend arrow and the previous sweep over the
    // whole window, then the newest sweep up to its last stored point, the annotations
    // and a shown cursor line. True when the newest sweep was drawn. A range of one point
    // has no x scale: everything but the curves is drawn.
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int cycle) override;
    // Draws the points stored since the last call into the plot of the last full drawing;
    // false when the caller must redraw all: no alignment, a new sweep (last stored 0), a
    // replay (-1), nothing new, a value axis that had to grow, or a zoomed last drawing.
    bool DrawIncremental(platform::CDC* pDC) override;

    // The cursor line: BeginCursor erases a shown line and draws one at x; EndCursor
    // erases it (when a context is given) and hides it. Both answer true.
    virtual bool BeginCursor(platform::CDC* pDC, int x, int value);
    virtual bool EndCursor(platform::CDC* pDC);
    // The point index under a logical position (truncated): false without an alignment,
    // outside the plot or without an x scale.
    virtual bool PositionToPointZoomed(const platform::CPoint* position, int* index, const platform::CRect* zoom);
    virtual bool PositionToPoint(const platform::CPoint* position, int* index, int first, int last);
    // The logical position of a point of shown curve 0: false without an alignment or its
    // data, for an index beyond its values or outside first..last, or without an x scale.
    virtual bool PointToPositionZoomed(int index, platform::CPoint* position, const platform::CRect* zoom);
    virtual bool PointToPosition(int index, platform::CPoint* position, int first, int last);
    // The newest sweep (or the previous one) over points from..to of first..last mapped
    // onto plot, clipped to the value range; false without data or an x scale.
    virtual bool DrawCurves(platform::CDC* pDC, const platform::CRect& plot, int first, int last, int from, int to,
                            bool previous);
    // The inverting cursor line at x (false unless the cursor is shown), and the same line
    // again at the remembered x, which takes it away.
    virtual bool DrawCursorLine(platform::CDC* pDC, int x, int value);
    virtual bool EraseCursorLine(platform::CDC* pDC);

    // Scales the value axis to the shown data of every raw curve (reset: from the data
    // alone), cut by the zoom's bottom and top percentages. During a run the axis covers
    // every value of the run so far; after it, the last sweep. True when the axis did not
    // change; false when it did, and without an alignment or data.
    virtual bool AutoScale(bool reset, platform::CRect zoom);

    // True when the alignment exists, holds more than index raw curves and shown curve
    // index holds a value.
    bool CurveHasData(int index) const;

    // State, for the view and the tests.
    float GetLow() const { return m_fLow; }
    float GetHigh() const { return m_fHigh; }
    float GetDataMinimum() const { return m_fDataMinimum; }
    float GetDataMaximum() const { return m_fDataMaximum; }
    float GetRunMinimum() const { return m_fRunMinimum; }
    float GetRunMaximum() const { return m_fRunMaximum; }
    const LineStyle& GetDataStyle() const { return m_dataStyle; }
    int GetDrawnPoint() const { return m_nDrawnPoint; }
    const QImage& GetSignalUpImage() const { return m_bitmapUp; }
    const QImage& GetSignalDownImage() const { return m_bitmapDown; }

protected:
    // Points of the alignment's sweep; 0 without an alignment.
    int Points() const;
    // A last index outside 1..points - 1 becomes points - 1, then a first index outside
    // 0..last - 1 becomes 0.
    static void ClampFirstLast(int* first, int* last, int points);
    // x scale of first..last on plot (0 without a range), y scale and y origin of the
    // value axis.
    void GetTransform(const platform::CRect& plot, int first, int last, float* xScale, float* yScale,
                      float* yOrigin) const;

    IAlignmentGraphSource* m_pAlignment = nullptr;
    int m_nDrawnPoint = 0;
    float m_fLow = VALUE_UNSET;
    float m_fHigh = 0.0f;
    float m_fDataMinimum = VALUE_UNSET;
    float m_fDataMaximum = 0.0f;
    float m_fLowMargin = 0.1f;
    float m_fHighMargin = 0.1f;
    float m_fRunMaximum = 0.0f;
    float m_fRunMinimum = VALUE_UNSET;
    QImage m_bitmapUp;   // a green triangle pointing up
    QImage m_bitmapDown; // a red triangle pointing down
    LineStyle m_dataStyle;
    // The last full drawing was zoomed, so new points cannot be added in place with the
    // whole window's x scale.
    bool m_bDrawnZoomed = false;
    // The polyline of a long curve in device pixels, kept between drawings.
    std::vector<QPoint> m_polyline;
};
