// The multiplex bar graph: its styles, attachment, value-axis scaling and archive block.
#include "graph/MultiplexGraph.h"

#include "acquisition/Multiplex.h"

#include <algorithm>
#include <mutex>

IMPLEMENT_SERIAL_CLASS(CMultiplexGraph, 0)

CMultiplexGraph::CMultiplexGraph() : m_fMinimum(VALUE_UNSET)
{
    CMultiplexGraph::ApplyViewSettings();
}

CMultiplexGraph::~CMultiplexGraph() = default;

void CMultiplexGraph::TakeRegionStyles(RegionStyles& styles, int& repeat)
{
    const ViewOptions& options = GetViewOptions();
    std::copy(std::begin(options.m_multiplexRegionLines), std::end(options.m_multiplexRegionLines), styles.begin());
    repeat = options.m_nMultiplexLineStyleRepeat;
}

int CMultiplexGraph::RepeatIndex(int index, int repeat)
{
    // A repeat count outside the table's size would index past it.
    const int n = std::clamp(repeat, 1, REGION_STYLE_COUNT);
    return index < 0 ? 0 : index % n;
}

void CMultiplexGraph::ApplyViewSettings()
{
    CGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_axisStyle = options.m_multiplexAxisLine;
    m_gridStyle = options.m_multiplexGridLine;
    TakeRegionStyles(m_regionStyles, m_nStyleRepeat);
}

const LineStyle& CMultiplexGraph::RegionStyle(int index) const
{
    return m_regionStyles[static_cast<size_t>(RepeatIndex(index, m_nStyleRepeat))];
}

void CMultiplexGraph::Serialize(platform::CArchive& ar)
{
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0) << m_fMinimum << m_fMaximum;
        return;
    }
    int32_t version = 0;
    ar >> version >> m_fMinimum >> m_fMaximum;
}

bool CMultiplexGraph::Draw(platform::CDC*, platform::CRect, platform::CRect, int) { return false; }

bool CMultiplexGraph::DrawIncremental(platform::CDC*)
{
    return m_pMultiplex && m_nDrawnRegion != -1 && m_pMultiplex->m_nCurrentRegion == m_nDrawnRegion;
}

bool CMultiplexGraph::SetAcquisition(CAcquisition* acquisition)
{
    m_pMultiplex = acquisition ? acquisition->AsMultiplex() : nullptr;
    m_nDrawnRegion = -1;
    m_fMaximum = 0.0f;
    m_fMinimum = VALUE_UNSET;
    AutoScale(true);
    return true;
}

void CMultiplexGraph::DetachAcquisition() { m_pMultiplex = nullptr; }

bool CMultiplexGraph::DrawBars(platform::CDC*, int, int, int, int) { return false; }

bool CMultiplexGraph::AutoScale(bool reset)
{
    if (!m_pMultiplex)
        return false;
    float lowest = 0.0f, largest = 0.0f;
    m_pMultiplex->GetResultRange(&lowest, &largest);
    bool changed = false;
    if (m_fMinimum > 0.0f || reset) {
        m_fMinimum = 0.0f;
        changed = true;
    }
    float top = m_fMaximum;
    if (largest > m_fMaximum || reset) {
        top = largest;
        changed = true;
    } else if (!changed) {
        return true;
    }
    m_fMaximum = top + std::max(top - m_fMinimum, 0.0f) * m_fMargin;
    return false;
}

bool CMultiplexGraph::RegionHasData(int index) const
{
    if (!m_pMultiplex || index < 0 || m_pMultiplex->GetRegionCount() <= index)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pMultiplex->DataMutex());
    const CMultiplex::Result* result = m_pMultiplex->GetResult(index);
    return result && result->GetCount() > 0;
}
