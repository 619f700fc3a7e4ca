// CDepthProfileGraph: the graph of a depth profile, one curve per region over the
// cycles. It holds the styles, the attachment with its value-axis scaling, the x-axis
// cycle count with its automatic flag, the drawing over cycles, time or depth, the
// cycle positions, the cursor line and the archive block.
#pragma once

#include "graph/DepthProfileGraphSource.h"
#include "graph/Graph.h"
#include "graph/LineStyle.h"
#include "graph/ViewOptions.h"

#include <array>

class CDepthProfileGraph : public CGraph {
    DECLARE_SERIAL_CLASS(CDepthProfileGraph)
public:
    static constexpr int REGION_STYLE_COUNT = REGION_LINE_STYLE_COUNT;
    using RegionStyles = std::array<LineStyle, REGION_STYLE_COUNT>;

    // The depth-profile axis and grid styles, the region table and its repeat count from
    // the view options.
    CDepthProfileGraph();
    ~CDepthProfileGraph() override;

    // The graph base's block, then version 1, the cycle counts, the y range (read and
    // discarded), the depth-zero flag and the x-axis cycle count with its flag.
    void Serialize(platform::CArchive& ar) override;
    // Titles, the Min/Max line, the axes over cycles, time or depth (the view options),
    // the depth-zero line with the numbers from there, the grid with the concentration
    // numbers, the curves, the region names on them and the annotations. The curves'
    // result; false without a profile. The cycle argument is not used.
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int cycle) override;
    // While acquiring: the cycles acquired since the last drawing, drawn in place. False
    // when the view must redraw all (nothing drawn yet, a zoomed picture, a changed axis).
    bool DrawIncremental(platform::CDC* pDC) override;
    // Attaches the profile (or none), scales the value axis afresh and takes its cycle
    // counts; the x title "Cycles". True. Graphs lie below the acquisitions, so a profile
    // attaches itself here, through what it answers the graph, rather than through
    // SetAcquisition.
    virtual bool SetProfile(IDepthProfileGraphSource* profile);
    // The base's settings, then the styles and the repeat count (held to 1..12) again.
    void ApplyViewSettings() override;

    // The inverting cursor line: started at x (a line already shown is taken away
    // first), and ended (taken away when a context is given). Both answer 1.
    virtual int BeginCursor(platform::CDC* pDC, int x, int value);
    virtual int EndCursor(platform::CDC* pDC);
    // The cycle under the point's x among first..last (clamped); false beside the plot.
    virtual bool PositionToCycle(const platform::CPoint* point, int* cycle, int first, int last) const;
    // The same over the cycles the zoom leaves visible on the x axis.
    virtual bool PositionToCycleZoomed(const platform::CPoint* point, int* cycle, const platform::CRect* zoom) const;
    // The region curves over cycles from..to of the range first..last (clamped), in the
    // plot left..right, top..bottom, clipped to the zoomed value range. False without a
    // profile or while a region in use has no value.
    virtual bool DrawCurves(platform::CDC* pDC, int left, int top, int right, int bottom, int first, int last, int from,
                            int to);
    // The value axis: the profile's value range (from 0 with the zero-baseline option),
    // cut by the zoom percentages; the range only widens between resets. True when the
    // axis did not change.
    virtual bool AutoScale(bool reset, platform::CRect zoom);
    // The profile exists, has more than region regions and that curve holds a value.
    virtual bool RegionHasData(int region) const;
    // Where the value of the cycle lies on the region's curve in the last drawing's plot.
    virtual bool CycleToPositionZoomed(int cycle, platform::CPoint* out, int region, const platform::CRect* zoom) const;
    virtual bool CycleToPosition(int cycle, platform::CPoint* out, int region, int first, int last) const;
    // The cursor line at x (nothing unless the cursor is shown), and taken away again.
    virtual bool DrawCursorLine(platform::CDC* pDC, int x, int value);
    virtual bool EraseCursorLine(platform::CDC* pDC);

    // The x axis of a drawing: its title, the units per cycle, the span from depth zero
    // (or the first cycle) to the last cycle, its first number and tick step.
    struct XAxis {
        QString title;
        double unitsPerCycle = 1.0;
        double span = 0.0;
        int firstNumber = 0;
        double step = 1.0;
    };
    // The axis for n cycles from depth zero, the first cycle shown and the pre-sputter
    // count, by the x-axis option (cycles, time or depth) and the depth unit.
    static XAxis ComputeXAxis(int axisOption, bool angstroms, double minutesPerCycle, double depthPerCycle, int n,
                              int first, int preSputterCycles);
    // 1 up to a span of 10, else the first of 2, 5, 10, 20, 40, ... that makes at most
    // ten steps.
    static double TickStep(double span);
    // The x axis and the depth-zero line's x of the last full drawing.
    const XAxis& GetDrawnAxis() const { return m_drawnAxis; }
    int GetDepthZeroX() const { return m_nDepthZeroX; }

    // The x-axis dialog's choice: a count of its own, or back to the profile's cycles.
    void SetAxisCycles(int cycles) { m_nAxisCycles = cycles; m_bAutoAxisCycles = false; }
    void ResetAxisCycles(int cycles) { m_nAxisCycles = cycles; m_bAutoAxisCycles = true; }
    // The cycles the x axis spans.
    int GetAxisCycleCount() const { return m_bAutoAxisCycles ? m_nCycles : m_nAxisCycles; }
    // The pen of region i: entry i modulo the repeat count (kept within 1..12).
    const LineStyle& RegionStyle(int index) const;

    IDepthProfileGraphSource* GetProfile() const { return m_pProfile; }

    IDepthProfileGraphSource* m_pProfile = nullptr;
    int m_nCycles = 0;
    int m_nAxisCycles = 0;
    int m_nPreSputterCycles = 0;
    bool m_bMarkDepthZero = true;
    RegionStyles m_regionStyles;
    int m_nStyleRepeat = 1;
    int m_nDrawnUpTo = -1;
    double m_dRangeMin;
    double m_dRangeMax = 0.0;
    double m_dZoomMin;
    double m_dZoomMax = 0.0;
    bool m_bAutoAxisCycles = true;

private:
    // first..last held within the profile's cycles; false without a profile.
    bool ClampRange(int* first, int* last) const;
    void DrawRegionNames(platform::CDC* pDC, int z, int n, int first, int last);

    XAxis m_drawnAxis;
    int m_nDepthZeroX = 0;
    platform::CRect m_drawnZoom;
};
