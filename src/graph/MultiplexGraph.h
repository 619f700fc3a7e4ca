// CMultiplexGraph: the bar graph of a multiplex, one bar per region whose height is the
// region's result, on a value axis that starts at 0 and reaches a margin above the
// largest result; its region pens come from the multiplex region table of the view
// options.
#pragma once

#include "graph/Graph.h"
#include "graph/LineStyle.h"
#include "graph/MultiplexGraphSource.h"
#include "graph/ViewOptions.h"

#include <array>

class CMultiplexGraph : public CGraph {
    DECLARE_SERIAL_CLASS(CMultiplexGraph)
public:
    static constexpr int REGION_STYLE_COUNT = REGION_LINE_STYLE_COUNT;
    using RegionStyles = std::array<LineStyle, REGION_STYLE_COUNT>;

    // The multiplex axis and grid styles, the region table and its repeat count from the
    // view options.
    CMultiplexGraph();
    ~CMultiplexGraph() override;

    // The graph base's block, then version 0 and the value axis (read back, and replaced
    // as soon as a multiplex attaches).
    void Serialize(platform::CArchive& ar) override;
    // Titles, the Min/Max line, axes, grid, region names, the bars and the annotations;
    // false without a multiplex.
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int cycle) override;
    // Nothing is drawn in place: true while the region of the last full drawing is still
    // the one acquired, else false (the view then redraws all).
    bool DrawIncremental(platform::CDC* pDC) override;
    // Attaches the multiplex (or none) and scales the value axis afresh. True. Graphs lie
    // below the acquisitions, so a multiplex attaches itself here, through what it
    // answers the graph, rather than through SetAcquisition.
    virtual bool SetMultiplex(IMultiplexGraphSource* multiplex);
    // The base's settings, then the styles and the repeat count again.
    void ApplyViewSettings() override;

    virtual void DetachAcquisition();
    // The bars; false without a multiplex or while a region has no result.
    virtual bool DrawBars(platform::CDC* pDC, int left, int top, int right, int bottom);
    // The value axis of the bars: from 0 to the largest result plus the margin, growing
    // only, unless reset. True when the axis did not change.
    virtual bool AutoScale(bool reset);

    // Whether region i has a result value.
    bool RegionHasData(int index) const;
    // The pen of region i: entry i modulo the repeat count (kept within 1..12).
    const LineStyle& RegionStyle(int index) const;

    // A result as the graphs write it: a concentration in percent (while concentrations
    // are shown), else a whole number.
    static QString ValueText(const IMultiplexGraphSource& multiplex, float value);

    IMultiplexGraphSource* GetMultiplex() const { return m_pMultiplex; }
    float GetMinimum() const { return m_fMinimum; }
    float GetMaximum() const { return m_fMaximum; }
    float GetMargin() const { return m_fMargin; }
    int GetStyleRepeat() const { return m_nStyleRepeat; }

protected:
    // The multiplex region table and its repeat count from the view options.
    static void TakeRegionStyles(RegionStyles& styles, int& repeat);
    static int RepeatIndex(int index, int repeat);
    // The x title centred at the bottom and the y title at the left, in the selected
    // font; returns the left margin, and the x title's height in titleHeight.
    int DrawAxisTitles(platform::CDC* pDC, const platform::CRect& area, int* titleHeight) const;
    // "Min: ..." and "Max: ..." at (x, top) in the selected font; returns the new top.
    static int DrawMinMax(platform::CDC* pDC, int x, int top, float minimum, float maximum);
    // Room under the plot for the x title and the labels of the selected font.
    static int BottomMargin(const platform::CDC* pDC, int titleHeight);

    IMultiplexGraphSource* m_pMultiplex = nullptr;
    float m_fMinimum;
    float m_fMaximum = 0.0f;
    float m_fMargin = 0.1f;
    int m_nDrawnRegion = -1;
    RegionStyles m_regionStyles;
    int m_nStyleRepeat = 1;
};
