// A minimal graph family for the tests: its plot is the area less fixed margins at the
// left and the bottom, with the two axes drawn in the axis pen and the annotations last.
#pragma once

#include "graph/Graph.h"
#include "graph/ViewOptions.h"

constexpr int BOX_LEFT_MARGIN = 3000;
constexpr int BOX_BOTTOM_MARGIN = 2000;

class CBoxGraph : public CGraph {
public:
    bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect, int) override
    {
        m_rectPlot = platform::CRect(area.left + BOX_LEFT_MARGIN, area.top, area.right, area.bottom - BOX_BOTTOM_MARGIN);
        m_ptOrigin = platform::CPoint(m_rectPlot.left, m_rectPlot.bottom);
        platform::CPen axis, grid, tick;
        CreatePens(pDC, &axis, &grid, &tick);
        const platform::CPen old = pDC->SelectObject(axis);
        pDC->MoveTo(m_rectPlot.right, m_ptOrigin.y);
        pDC->LineTo(m_ptOrigin);
        pDC->LineTo(m_rectPlot.left, m_rectPlot.top);
        pDC->SelectObject(old);
        m_annotations.DrawAll(this, pDC);
        return true;
    }
};

// Keeps the process-wide view options and text defaults of a test from leaking into
// the next one.
class ScopedGraphOptions {
public:
    ScopedGraphOptions() : m_saved(GetViewOptions()) { ResetTextAnnotationDefaults(); }
    ~ScopedGraphOptions()
    {
        GetViewOptions() = m_saved;
        ResetTextAnnotationDefaults();
        CTextAnnotation::SetEditDialog(nullptr);
    }

private:
    ViewOptions m_saved;
};
