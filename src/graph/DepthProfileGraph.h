// CDepthProfileGraph: the graph of a depth profile, one curve per region over the
// cycles. It holds the styles, the attachment with its value-axis scaling, the x-axis
// cycle count with its automatic flag, the cursor state and the archive block.
#pragma once

#include "graph/Graph.h"
#include "graph/LineStyle.h"
#include "graph/ViewOptions.h"

#include <array>

class CDepthProfile;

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
    // The curves come with the graph drawing; until then nothing is drawn: false.
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int cycle) override;
    bool DrawIncremental(platform::CDC* pDC) override;
    // Attaches the profile (none for any other acquisition), scales the value axis afresh
    // and takes its cycle counts; the x title "Cycles". True.
    bool SetAcquisition(CAcquisition* acquisition) override;
    // The base's settings, then the styles and the repeat count again.
    void ApplyViewSettings() override;

    // The value axis: the profile's value range (from 0 with the zero-baseline option),
    // cut by the zoom percentages; the range only widens between resets. True when the
    // axis did not change.
    virtual bool AutoScale(bool reset, platform::CRect zoom);
    // The profile exists, has more than region regions and that curve holds a value.
    virtual bool RegionHasData(int region) const;

    // The x-axis dialog's choice: a count of its own, or back to the profile's cycles.
    void SetAxisCycles(int cycles) { m_nAxisCycles = cycles; m_bAutoAxisCycles = false; }
    void ResetAxisCycles(int cycles) { m_nAxisCycles = cycles; m_bAutoAxisCycles = true; }
    // The cycles the x axis spans.
    int GetAxisCycleCount() const { return m_bAutoAxisCycles ? m_nCycles : m_nAxisCycles; }
    // The pen of region i: entry i modulo the repeat count (kept within 1..12).
    const LineStyle& RegionStyle(int index) const;

    CDepthProfile* GetProfile() const { return m_pProfile; }

    CDepthProfile* m_pProfile = nullptr;
    int m_nCycles = 0;
    int m_nAxisCycles = 0;
    int m_nPreSputterCycles = 0;
    bool m_bMarkDepthZero = true;
    bool m_bCursorShown = false;
    int m_nCursorX = 0;
    int m_nCursorValue = 0;
    RegionStyles m_regionStyles;
    int m_nStyleRepeat = 1;
    int m_nDrawnUpTo = -1;
    double m_dRangeMin;
    double m_dRangeMax = 0.0;
    double m_dZoomMin;
    double m_dZoomMax = 0.0;
    bool m_bAutoAxisCycles = true;
};
