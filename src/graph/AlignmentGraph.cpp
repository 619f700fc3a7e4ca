// The alignment graph: attachment, scaling of the value axis, styles and the archive
// block.
#include "graph/AlignmentGraph.h"

#include "graph/ViewOptions.h"

#include <algorithm>
#include <mutex>

using platform::CRect;

IMPLEMENT_SERIAL_CLASS(CAlignmentGraph, 0)

namespace {

// Holds the curves of the alignment still while the graph reads them.
std::unique_lock<std::recursive_mutex> LockCurves(const IAlignmentGraphSource* alignment)
{
    if (!alignment)
        return {};
    return std::unique_lock<std::recursive_mutex>(alignment->CurveLock());
}

} // namespace

CAlignmentGraph::CAlignmentGraph() { CAlignmentGraph::ApplyViewSettings(); }

CAlignmentGraph::~CAlignmentGraph() = default;

void CAlignmentGraph::Serialize(platform::CArchive& ar)
{
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0) << 0.0f << 0.0f << m_fLow << m_fHigh;
        return;
    }
    int32_t version = 0;
    float ignored = 0.0f;
    ar >> version >> ignored >> ignored >> ignored >> ignored;
}

void CAlignmentGraph::ApplyViewSettings()
{
    CGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_dataStyle = options.m_alignmentDataLine;
    m_axisStyle = options.m_alignmentAxisLine;
    m_gridStyle = options.m_alignmentGridLine;
}

bool CAlignmentGraph::SetAlignment(IAlignmentGraphSource* alignment)
{
    m_pAlignment = alignment;
    m_fHigh = m_fDataMaximum = m_fRunMaximum = 0.0f;
    m_fLow = m_fDataMinimum = m_fRunMinimum = VALUE_UNSET;
    AutoScale(true, CRect());
    return true;
}

void CAlignmentGraph::DetachAcquisition() { m_pAlignment = nullptr; }

bool CAlignmentGraph::CurveHasData(int index) const
{
    if (!m_pAlignment || index < 0 || m_pAlignment->RawCurveCount() <= index)
        return false;
    return m_pAlignment->ShownCurve(index).HasData();
}

bool CAlignmentGraph::AutoScale(bool reset, CRect zoom)
{
    if (!m_pAlignment)
        return false;
    const auto lock = LockCurves(m_pAlignment);
    const int count = m_pAlignment->RawCurveCount();
    for (int i = 0; i < count; ++i) {
        if (!CurveHasData(i))
            return false;
        const SurveyCurve curve = m_pAlignment->ShownCurve(i);
        m_fDataMinimum = reset ? curve.minimum : std::min(m_fDataMinimum, curve.minimum);
        m_fDataMaximum = reset ? curve.maximum : std::max(m_fDataMaximum, curve.maximum);
    }
    m_fRunMaximum = std::max(m_fRunMaximum, m_fDataMaximum);
    m_fRunMinimum = std::min(m_fRunMinimum, m_fDataMinimum);

    const float span = m_fDataMaximum - m_fDataMinimum;
    m_fDataMinimum += float(zoom.bottom) * span / 100.0f;
    m_fDataMaximum -= float(zoom.top) * span / 100.0f;

    const bool sweeping = m_pAlignment->IsSweeping();
    float low = m_fLow, high = m_fHigh;
    bool changed = false;
    if (m_fDataMinimum < low || reset) {
        low = sweeping ? m_fRunMinimum : m_fDataMinimum;
        changed = true;
    }
    if (m_fDataMaximum > high || reset) {
        high = sweeping ? m_fRunMaximum : m_fDataMaximum;
        changed = true;
    }
    if (!changed)
        return true;
    const float range = std::max(high - low, 0.0f);
    m_fLow = low - range * m_fLowMargin;
    if (low >= 0.0f && m_fLow < 0.0f)
        m_fLow = 0.0f;
    m_fHigh = high + range * m_fHighMargin;
    return false;
}
