// The depth-profile graph: its styles, attachment, value-axis scaling and archive block.
#include "graph/DepthProfileGraph.h"

#include "acquisition/DepthProfile.h"

#include <algorithm>
#include <limits>

IMPLEMENT_SERIAL_CLASS(CDepthProfileGraph, 0)

namespace {

constexpr int32_t kDepthProfileGraphVersion = 1;

} // namespace

CDepthProfileGraph::CDepthProfileGraph()
    : m_dRangeMin(std::numeric_limits<double>::max()), m_dZoomMin(std::numeric_limits<double>::max())
{
    CDepthProfileGraph::ApplyViewSettings();
}

CDepthProfileGraph::~CDepthProfileGraph() = default;

void CDepthProfileGraph::ApplyViewSettings()
{
    CGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_axisStyle = options.m_profileAxisLine;
    m_gridStyle = options.m_profileGridLine;
    std::copy(std::begin(options.m_profileRegionLines), std::end(options.m_profileRegionLines),
              m_regionStyles.begin());
    m_nStyleRepeat = options.m_nProfileLineStyleRepeat;
}

const LineStyle& CDepthProfileGraph::RegionStyle(int index) const
{
    // A repeat count outside the table's size would index past it.
    const int n = std::clamp(m_nStyleRepeat, 1, REGION_STYLE_COUNT);
    return m_regionStyles[static_cast<size_t>(index < 0 ? 0 : index % n)];
}

bool CDepthProfileGraph::Draw(platform::CDC*, platform::CRect, platform::CRect, int) { return false; }

bool CDepthProfileGraph::DrawIncremental(platform::CDC*) { return false; }

bool CDepthProfileGraph::SetAcquisition(CAcquisition* acquisition)
{
    m_pProfile = acquisition ? acquisition->AsDepthProfile() : nullptr;
    m_dRangeMin = m_dZoomMin = std::numeric_limits<double>::max();
    m_dRangeMax = m_dZoomMax = 0.0;
    AutoScale(true, platform::CRect());
    if (m_pProfile) {
        m_nCycles = m_pProfile->m_nCycles;
        m_nPreSputterCycles = m_pProfile->m_nPreSputterCycles;
    }
    m_nDrawnUpTo = -1;
    m_strXAxisTitle = QStringLiteral("Cycles");
    return true;
}

bool CDepthProfileGraph::AutoScale(bool reset, platform::CRect zoom)
{
    if (!m_pProfile)
        return false;
    float minimum = VALUE_UNSET, maximum = 0.0f;
    m_pProfile->GetValueRange(&minimum, &maximum);
    const double base = GetViewOptions().m_bProfileZeroBaseline ? 0.0 : static_cast<double>(minimum);
    const double top = static_cast<double>(maximum);
    m_dZoomMin = base + zoom.bottom / 100.0 * (top - base);
    m_dZoomMax = top - zoom.top / 100.0 * (top - base);
    bool unchanged = true;
    if (m_dRangeMin > m_dZoomMin || reset) {
        m_dRangeMin = m_dZoomMin;
        unchanged = false;
    }
    if (m_dZoomMax > m_dRangeMax || reset) {
        m_dRangeMax = m_dZoomMax;
        unchanged = false;
    }
    return unchanged;
}

bool CDepthProfileGraph::RegionHasData(int region) const
{
    if (!m_pProfile || region < 0 || m_pProfile->m_nRegions <= region)
        return false;
    const CDepthProfile::Curve* curve = m_pProfile->GetCurve(region);
    return curve && curve->GetCount() > 0;
}

void CDepthProfileGraph::Serialize(platform::CArchive& ar)
{
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kDepthProfileGraphVersion << int32_t(m_nCycles) << int32_t(m_nPreSputterCycles) << m_dRangeMin
           << m_dRangeMax << int32_t(m_bMarkDepthZero ? 1 : 0) << int32_t(m_nAxisCycles)
           << int32_t(m_bAutoAxisCycles ? 1 : 0);
        return;
    }
    int32_t version = 0, cycles = 0, preSputter = 0, markDepthZero = 0;
    double ignored = 0.0;
    ar >> version >> cycles >> preSputter >> ignored >> ignored >> markDepthZero;
    m_nCycles = cycles;
    m_nPreSputterCycles = preSputter;
    m_bMarkDepthZero = markDepthZero != 0;
    if (version >= 1) {
        int32_t axisCycles = 0, autoAxis = 0;
        ar >> axisCycles >> autoAxis;
        m_nAxisCycles = axisCycles;
        m_bAutoAxisCycles = autoAxis != 0;
    } else {
        m_nAxisCycles = cycles;
        m_bAutoAxisCycles = true;
    }
}
