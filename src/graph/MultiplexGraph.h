// CMultiplexGraph: the bar graph of a multiplex, one bar per region whose height is the
// region's result, on a value axis that starts at 0 and reaches a margin above the
// largest result; its region pens come from the multiplex region table of the view
// options.
#pragma once

#include "graph/Graph.h"
#include "graph/LineStyle.h"
#include "graph/ViewOptions.h"

#include <array>

class CMultiplex;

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
    // The bar layout comes with the graph drawing; until then nothing is drawn: false.
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int cycle) override;
    // Nothing is drawn in place: true while the region of the last full drawing is still
    // the one acquired, else false (the view then redraws all).
    bool DrawIncremental(platform::CDC* pDC) override;
    // Attaches the multiplex (none for any other acquisition) and scales the value axis
    // afresh. True.
    bool SetAcquisition(CAcquisition* acquisition) override;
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

    CMultiplex* GetMultiplex() const { return m_pMultiplex; }
    float GetMinimum() const { return m_fMinimum; }
    float GetMaximum() const { return m_fMaximum; }
    float GetMargin() const { return m_fMargin; }
    int GetStyleRepeat() const { return m_nStyleRepeat; }

protected:
    // The multiplex region table and its repeat count from the view options.
    static void TakeRegionStyles(RegionStyles& styles, int& repeat);
    static int RepeatIndex(int index, int repeat);

    CMultiplex* m_pMultiplex = nullptr;
    float m_fMinimum;
    float m_fMaximum = 0.0f;
    float m_fMargin = 0.1f;
    int m_nDrawnRegion = -1;
    RegionStyles m_regionStyles;
    int m_nStyleRepeat = 1;
};
