// CAESMultiplexRegionGraph: the region graph of an AES multiplex: curve 0 of every region
// on one energy axis that spans all regions, each in its region colour. It keeps the
// common axis, its own value axis with margins, and the conversions between region
// points, axis points and the plot.
#pragma once

#include "graph/MultiplexGraph.h"

#include <QPoint>

#include <vector>

class CAESMultiplexRegionGraph : public CMultiplexGraph {
    DECLARE_SERIAL_CLASS(CAESMultiplexRegionGraph)
public:
    // The survey graph's axis and grid styles, the multiplex region table and its repeat
    // count.
    CAESMultiplexRegionGraph();
    ~CAESMultiplexRegionGraph() override;

    // The graph base's block, then version 0 and the value axis (not the bar graph's
    // items).
    void Serialize(platform::CArchive& ar) override;
    // Titles, legend in the chosen region order, Min/Max, axes, the eleven energy
    // labels, grid and ticks, the region curves and the annotations; false without a
    // multiplex.
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int cycle) override;
    // Draws the curves again over the plot of the last full drawing while the same
    // region is acquired and the value axis holds; false when the view must redraw all.
    bool DrawIncremental(platform::CDC* pDC) override;
    // Attaches the multiplex, computes the common axis and scales the values afresh;
    // titles "Region" and "dN(E)" or "N(E)". True.
    bool SetMultiplex(IMultiplexGraphSource* multiplex) override;
    void ApplyViewSettings() override;
    void DetachAcquisition() override;

    // The curves; false without a multiplex (drawn with the graph drawing).
    virtual bool DrawRegionCurves(platform::CDC* pDC, int left, int top, int right, int bottom, int first, int last);
    // The value axis over every curve of every region (unzoomed), or the zoomed part of
    // the whole axis. True when the axis did not change.
    virtual bool AutoScaleRegions(bool reset, const platform::CRect& zoom);
    virtual void SetClipRegion(platform::CDC* pDC, int top, int bottom);

    // The common energy axis from the regions' windows and steps.
    void ComputeEnergyAxis();
    float AxisEnergy(int index) const;
    int EnergyToAxis(float energy) const;
    // A position on the axis as a whole point; 0 for one that is no number or beyond
    // any axis.
    static int AxisIndex(float position);
    int RegionPointToAxis(int index, const ISurveyGraphSource& region) const;
    // The plot transform of axis points first..last: a point (a, v) lies at
    // x = (a - first) * xScale + xOrigin, y = v * yScale + yOrigin.
    void GetTransform(const platform::CRect& plot, int first, int last, float* xScale, float* yScale, float* xOrigin,
                      float* yOrigin) const;
    // The region exists, has more than curve curves and the shown curve holds a value.
    bool SurveyHasData(int region, int curve) const;
    void ResetMargins();

    IMultiplexGraphSource* GetRegionMultiplex() const { return m_pRegionMultiplex; }
    int GetAxisPoints() const { return m_nAxisPoints; }
    float GetAxisStep() const { return m_fAxisStep; }
    float GetAxisStart() const { return m_fAxisStart; }
    float GetAxisEnd() const { return m_fAxisEnd; }
    float GetLow() const { return m_fLow; }
    float GetHigh() const { return m_fHigh; }
    const LineStyle& RegionPen(int index) const;

private:
    void ZoomedAxisRange(const platform::CRect& zoom, int* first, int* last) const;

    platform::CRect m_drawnZoom;
    platform::CRect m_clipPlot;
    IMultiplexGraphSource* m_pRegionMultiplex = nullptr;
    int m_nAxisPoints = 1;
    float m_fAxisStep = 1.0f;
    float m_fAxisStart;
    float m_fAxisEnd = 0.0f;
    RegionStyles m_regionPens;
    int m_nPenRepeat = 1;
    float m_fLow;
    float m_fHigh = 0.0f;
    float m_fDataMinimum;
    float m_fDataMaximum = 0.0f;
    float m_fFullLow;
    float m_fFullHigh = 0.0f;
    float m_fLowMargin = 0.1f;
    float m_fHighMargin = 0.1f;
    int m_nDrawnPoint = 0;
    // The polyline of a long region in device pixels, kept between drawings.
    std::vector<QPoint> m_polyline;
};
