// The annotation base: normalised position and its archive block.
#include "graph/Annotation.h"

#include "graph/Graph.h"

using platform::CPoint;
using platform::MulDiv;

IMPLEMENT_SERIAL_CLASS(CAnnotation, 0)

void CAnnotation::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        // Blocks are always written as version 1, with the tag.
        ar << int32_t(1) << int32_t(m_x) << int32_t(m_y) << int32_t(m_cx) << int32_t(m_cy) << int32_t(m_nTag);
        return;
    }
    int32_t version = 0, x = 0, y = 0, cx = 0, cy = 0, tag = 0;
    ar >> version >> x >> y >> cx >> cy;
    // Blocks of version 0 carry no tag.
    if (version == 1)
        ar >> tag;
    m_x = x;
    m_y = y;
    m_cx = cx;
    m_cy = cy;
    // A version 0 block leaves the tag at 0, which marks a user annotation.
    m_nTag = tag;
}

void CAnnotation::Draw(const CGraph*, platform::CDC*, bool) {}

bool CAnnotation::HitTest(const CGraph*, platform::CDC*, CPoint) { return false; }

void CAnnotation::GetRect(const CGraph*, platform::CDC*, platform::CRect*) {}

void CAnnotation::SetPosition(const CGraph* graph, CPoint point)
{
    const platform::CRect plot = graph->GetPlotRect();
    const CPoint origin = graph->GetOrigin();
    // For example, with the origin x at 100, the plot's right edge at 500 and a point x of 300,
    // the result is 200 × 16384 / 400 = 8192, the middle.
    m_x = MulDiv(point.x - origin.x, ANNOTATION_FULL_SCALE, plot.right - origin.x);
    // Negated so that points above the origin count as positive; with origin y 400, top 0 and
    // point y 200, the result is 8192.
    m_y = -MulDiv(point.y - origin.y, ANNOTATION_FULL_SCALE, origin.y - plot.top);
}

CPoint CAnnotation::GetLogicalPosition(const CGraph* graph) const
{
    const platform::CRect plot = graph->GetPlotRect();
    const CPoint origin = graph->GetOrigin();
    // This is the inverse of SetPosition, scaled by the current plot, so an annotation follows the
    // plot when it is resized.
    return {origin.x + MulDiv(m_x, plot.right - origin.x, ANNOTATION_FULL_SCALE),
            origin.y - MulDiv(m_y, origin.y - plot.top, ANNOTATION_FULL_SCALE)};
}
