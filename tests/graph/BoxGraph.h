// A minimal graph family for the tests: its plot is the area less fixed margins at the
// left and the bottom, with the two axes drawn in the axis pen and the annotations last.
#pragma once

#include "graph/Graph.h"
#include "graph/ViewOptions.h"
#include "settings/SettingsTree.h"

#include <QFile>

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

// Keeps the process-wide view options, text defaults and settings file of a test from
// leaking into the next one: each starts without a settings file.
class ScopedGraphOptions {
public:
    ScopedGraphOptions() : m_saved(GetViewOptions()) { Clear(); }
    ~ScopedGraphOptions()
    {
        GetViewOptions() = m_saved;
        CTextAnnotation::SetEditDialog(nullptr);
        Clear();
    }
    static void Clear()
    {
        QFile::remove(GetSettingsFilePath());
        GetSettingsTree().LoadSettings();
        ResetTextAnnotationDefaults();
    }

private:
    ViewOptions m_saved;
};
