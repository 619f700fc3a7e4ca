// The graph of one survey (or one region of a multiplex or depth profile): counts or
// their derivative against energy, with a ten-division energy axis, the data's minimum
// and maximum above the plot, the previous sweep in grey while acquiring, the markers,
// an inverting cursor line and the annotations; and the conversions between positions,
// point indexes and values that the view's mouse and keys use.
#pragma once

#include "graph/Graph.h"
#include "graph/LineStyle.h"
#include "graph/SurveyGraphSource.h"

#include <QPoint>

#include <vector>

class CSurveyGraph : public CGraph {
    DECLARE_SERIAL_CLASS(CSurveyGraph)
public:
    // The Draw curve argument that stands for every shown curve.
    static constexpr int ALL_CURVES = 0x7FFFFFFF;
    // Colour of the previous sweep's curve.
    static constexpr platform::COLORREF COLOR_PREVIOUS_DATA = platform::RGB(192, 192, 192);

    CSurveyGraph();
    ~CSurveyGraph() override;

    // The base block, then version 0, two reserved floats and the y range. Reading
    // discards all of it: the range is recomputed when the survey attaches again.
    void Serialize(platform::CArchive& ar) override;
    // Lays out titles, axes, energy labels and grid inside area, records the plot, draws
    // the previous sweep (while acquiring), the curve up to the last stored point, the
    // markers, the annotations, a shown cursor and the overlay. curve picks one shown
    // curve (ALL_CURVES or any other invalid index: all). True when a curve was drawn.
    // A survey of fewer than two points has no x scale: only its axes are drawn.
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int curve) override;
    // Draws the points stored since the last call in place; false when the caller must
    // redraw all (no survey, nothing new, a redraw asked for, the range had to grow, or
    // the last full drawing was zoomed).
    bool DrawIncremental(platform::CDC* pDC) override;
    // The graph base's styles and fonts, then the survey data, axis and grid styles.
    void ApplyViewSettings() override;

    // Attaches the survey: the ranges start again and are scaled to its data. True.
    // Graphs lie below the acquisitions, so a survey attaches itself here, through what
    // it answers the graph, rather than through SetAcquisition.
    virtual bool SetSurvey(ISurveyGraphSource* survey);
    ISurveyGraphSource* GetSurvey() const { return m_pSurvey; }
    // Leaves the graph without a survey.
    virtual void DetachAcquisition();

    // The cursor line: BeginCursor erases a shown line and draws one at x; EndCursor
    // erases it (when a context is given) and hides it. Both answer 1.
    virtual int BeginCursor(platform::CDC* pDC, int x, int value);
    virtual int EndCursor(platform::CDC* pDC);

    // The point index under a logical position (truncated): false outside the plot or
    // without a survey or x scale.
    virtual bool PositionToPointZoomed(const platform::CPoint* position, int* index, const platform::CRect* zoom);
    virtual bool PositionToPoint(const platform::CPoint* position, int* index, int first, int last);
    // The logical position of a point of a shown curve: false without a survey, with an
    // empty curve, or an index beyond its values or outside first..last.
    virtual bool PointToPositionZoomed(int index, platform::CPoint* position, const platform::CRect* zoom, int curve);
    virtual bool PointToPosition(int index, platform::CPoint* position, int first, int last, int curve);
    // The position of a value at a point index; returns its y.
    virtual int ValueToPosition(int index, float value, platform::CPoint* position, int first, int last);

    // Called last by Draw; nothing here.
    virtual void DrawOverlay(platform::CDC* pDC, int curve, const platform::CRect& plot, int first, int last);
    // Draws the shown curves (or the previous sweep) over points from..to of the range
    // first..last mapped onto plot: 1 drawn, 0 not.
    virtual int DrawCurves(platform::CDC* pDC, const platform::CRect& plot, int first, int last, int from, int to,
                           int curve, bool previous);
    // The inverting cursor line at x (1 when the cursor is shown, else 0), and the same
    // line again at the remembered x, which takes it away.
    virtual int DrawCursorLine(platform::CDC* pDC, int x, int value);
    virtual int EraseCursorLine(platform::CDC* pDC);
    virtual void DrawMarkers(platform::CDC* pDC, int curve, int first, int last);
    // Index i and value v lie at x = x origin + (i - first) x x scale and y = y origin
    // + v x y scale. A range of one point or none gets an x scale of 0.
    virtual void GetTransform(float* xOrigin, float* yOrigin, float* xScale, float* yScale,
                              const platform::CRect* plot, int first, int last) const;
    // Brings the point range and the from..to span inside a curve of count values.
    virtual void ClampPointRange(int* first, int* last, int* from, int* to, int points, int count) const;
    // Clips drawing to the plot's width between the logical y values top and bottom
    // (the bottom one device pixel lower).
    virtual void SetClipRegion(const platform::CRect* plot, int top, int bottom, platform::CDC* pDC);
    // The fractions of the data span added below and above, making room for vertical
    // marker labels.
    virtual void SetMarkerMargins(bool verticalLabels);
    // Scales the y range to the data (reset: from the data alone). Unzoomed: true when
    // the range held the data already, false when it was recomputed, also without a
    // survey or with an empty curve. Zoomed: the zoom's part of the full range; true.
    virtual bool AutoScale(bool reset, platform::CRect zoom);

    // True when the survey exists, has at least index + 1 shown curves and that curve
    // holds at least one value.
    bool CurveHasData(int index) const;

    // State, for the view and the tests.
    int GetDrawnUpTo() const { return m_nDrawnUpTo; }
    float GetAxisMin() const { return m_fAxisMin; }
    float GetAxisMax() const { return m_fAxisMax; }
    float GetDataMin() const { return m_fDataMin; }
    float GetDataMax() const { return m_fDataMax; }
    float GetBottomMargin() const { return m_fBottomMargin; }
    float GetTopMargin() const { return m_fTopMargin; }
    const LineStyle& GetDataLineStyle() const { return m_dataLineStyle; }

protected:
    // Points of the survey's sweep; 0 without a survey.
    int Points() const;
    // A last index outside 1..points - 1 becomes points - 1, then a first index outside
    // 0..last - 1 becomes 0.
    static void ClampFirstLast(int* first, int* last, int points);
    // One curve from..to as a polyline, decimated to the first, lowest, highest and
    // last point of each device pixel column it covers.
    void DrawCurve(platform::CDC* pDC, const SurveyCurve& data, int first, int from, int to, float xOrigin,
                   float yOrigin, float xScale, float yScale, int yLow, int yHigh);

    ISurveyGraphSource* m_pSurvey = nullptr;
    int m_nDrawnUpTo = 0;
    LineStyle m_dataLineStyle;
    float m_fAxisMin = VALUE_UNSET;
    float m_fAxisMax = 0.0f;
    float m_fDataMin = VALUE_UNSET;
    float m_fDataMax = 0.0f;
    float m_fFullMin = VALUE_UNSET;
    float m_fFullMax = 0.0f;
    float m_fBottomMargin = 0.1f;
    float m_fTopMargin = 0.1f;
    // The last full drawing was zoomed, so new points cannot be added in place with the
    // whole sweep's x scale.
    bool m_bDrawnZoomed = false;
    // The polyline being built in device pixels, kept between drawings.
    std::vector<QPoint> m_polyline;
};
