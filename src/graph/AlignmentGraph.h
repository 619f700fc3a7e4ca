// The graph of an alignment: the newest sweep as it grows, the previous sweep in grey
// behind it while sweeping, the value axis that only grows during a run and fits the
// last sweep after it, and the archive block.
#pragma once

#include "graph/AlignmentGraphSource.h"
#include "graph/Graph.h"
#include "graph/GraphTypes.h"
#include "graph/LineStyle.h"

class CAlignmentGraph : public CGraph {
    DECLARE_SERIAL_CLASS(CAlignmentGraph)
public:
    // Colour of the previous sweep's curve.
    static constexpr platform::COLORREF COLOR_PREVIOUS_DATA = platform::RGB(192, 192, 192);

    CAlignmentGraph();
    ~CAlignmentGraph() override;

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

protected:
    IAlignmentGraphSource* m_pAlignment = nullptr;
    int m_nDrawnPoint = 0;
    bool m_bCursorShown = false;
    int m_nCursorX = 0;
    int m_nCursorValue = 0;
    float m_fLow = VALUE_UNSET;
    float m_fHigh = 0.0f;
    float m_fDataMinimum = VALUE_UNSET;
    float m_fDataMaximum = 0.0f;
    float m_fLowMargin = 0.1f;
    float m_fHighMargin = 0.1f;
    float m_fRunMaximum = 0.0f;
    float m_fRunMinimum = VALUE_UNSET;
    LineStyle m_dataStyle;
};
