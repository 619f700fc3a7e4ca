// The AES multiplex region graph: its styles, the common energy axis and its
// conversions, attachment, value-axis scaling and archive block.
#include "graph/AESMultiplexRegionGraph.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/Multiplex.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <mutex>

IMPLEMENT_SERIAL_CLASS(CAESMultiplexRegionGraph, 0)

CAESMultiplexRegionGraph::CAESMultiplexRegionGraph()
    : m_fAxisStart(VALUE_UNSET), m_fLow(VALUE_UNSET), m_fDataMinimum(VALUE_UNSET), m_fFullLow(VALUE_UNSET)
{
    CAESMultiplexRegionGraph::ApplyViewSettings();
}

CAESMultiplexRegionGraph::~CAESMultiplexRegionGraph() = default;

void CAESMultiplexRegionGraph::ApplyViewSettings()
{
    CMultiplexGraph::ApplyViewSettings();
    const ViewOptions& options = GetViewOptions();
    m_axisStyle = options.m_surveyAxisLine;
    m_gridStyle = options.m_surveyGridLine;
    TakeRegionStyles(m_regionPens, m_nPenRepeat);
}

const LineStyle& CAESMultiplexRegionGraph::RegionPen(int index) const
{
    return m_regionPens[static_cast<size_t>(RepeatIndex(index, m_nPenRepeat))];
}

void CAESMultiplexRegionGraph::Serialize(platform::CArchive& ar)
{
    // The bar graph's items are not part of this block.
    CGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0) << m_fLow << m_fHigh;
        return;
    }
    int32_t version = 0;
    ar >> version >> m_fLow >> m_fHigh;
}

bool CAESMultiplexRegionGraph::Draw(platform::CDC*, platform::CRect, platform::CRect, int) { return false; }

bool CAESMultiplexRegionGraph::DrawIncremental(platform::CDC*)
{
    // Without a full drawing there is nothing to add to.
    return false;
}

bool CAESMultiplexRegionGraph::SetAcquisition(CAcquisition* acquisition)
{
    m_pRegionMultiplex = acquisition ? acquisition->AsMultiplex() : nullptr;
    m_nDrawnRegion = -1;
    m_fHigh = m_fDataMaximum = m_fFullHigh = 0.0f;
    m_fLow = m_fDataMinimum = m_fFullLow = VALUE_UNSET;
    CMultiplexGraph::SetAcquisition(acquisition);
    ComputeEnergyAxis();
    AutoScaleRegions(true, platform::CRect());
    m_strXAxisTitle = QStringLiteral("Region");
    m_fHighMargin = 0.1f;
    const CMultiplex* multiplex = m_pRegionMultiplex;
    const bool differentiated =
        multiplex && ((multiplex->m_bViewProcessed && multiplex->IsDifferentiated()) || multiplex->m_bStoredDifferentiated);
    m_strYAxisTitle = differentiated ? QStringLiteral("dN(E)") : QStringLiteral("N(E)");
    return true;
}

void CAESMultiplexRegionGraph::DetachAcquisition()
{
    CMultiplexGraph::DetachAcquisition();
    m_pRegionMultiplex = nullptr;
}

bool CAESMultiplexRegionGraph::DrawRegionCurves(platform::CDC*, int, int, int, int, int, int) { return false; }

void CAESMultiplexRegionGraph::SetClipRegion(platform::CDC*, int, int) {}

void CAESMultiplexRegionGraph::ComputeEnergyAxis()
{
    float start = VALUE_UNSET, end = 0.0f, step = 100.0f;
    if (m_pRegionMultiplex) {
        std::lock_guard<std::recursive_mutex> lock(m_pRegionMultiplex->DataMutex());
        for (int i = 0; i < m_pRegionMultiplex->GetRegionCount(); ++i) {
            const CAESSurvey& region = *m_pRegionMultiplex->GetRegion(i);
            start = std::min(start, region.GetStartEnergy());
            end = std::max(end, region.GetEndEnergy());
            step = std::min(step, region.GetEvPerStep());
        }
    }
    m_fAxisStart = start;
    m_fAxisEnd = end;
    m_fAxisStep = step;
    m_nAxisPoints = AxisIndex((m_fAxisEnd - m_fAxisStart) / m_fAxisStep + 1.0f);
}

int CAESMultiplexRegionGraph::AxisIndex(float position)
{
    // Regions read from a damaged file may hold any energies: a position that is not a
    // number or lies beyond any axis (a zero step, an infinite range) is no point on it.
    constexpr float kLimit = 1.0e8f;
    return std::isfinite(position) && std::fabs(position) <= kLimit ? static_cast<int>(position) : 0;
}

float CAESMultiplexRegionGraph::AxisEnergy(int index) const
{
    // The step as "%g" writes it, so that the axis lands on the energies a user reads.
    const float step = static_cast<float>(platform::ParseDoubleC(platform::FormatG(m_fAxisStep)));
    return static_cast<float>(index) * step + m_fAxisStart;
}

int CAESMultiplexRegionGraph::EnergyToAxis(float energy) const
{
    return AxisIndex((energy - m_fAxisStart) / m_fAxisStep);
}

int CAESMultiplexRegionGraph::RegionPointToAxis(int index, const CAESSurvey& region) const
{
    return EnergyToAxis(region.IndexToEnergy(index));
}

void CAESMultiplexRegionGraph::GetTransform(const platform::CRect& plot, int first, int last, float* xScale,
                                            float* yScale, float* xOrigin, float* yOrigin) const
{
    *xScale = static_cast<float>(plot.right - plot.left) / static_cast<float>(last - first);
    const float span = m_fHigh == m_fLow ? 1.0f : m_fHigh - m_fLow;
    *yScale = static_cast<float>(plot.top - plot.bottom) / span;
    *xOrigin = static_cast<float>(plot.left);
    *yOrigin = static_cast<float>(plot.bottom) - m_fLow * *yScale;
}

bool CAESMultiplexRegionGraph::SurveyHasData(int region, int curve) const
{
    if (!m_pRegionMultiplex || region < 0 || region >= m_pRegionMultiplex->GetRegionCount() || curve < 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_pRegionMultiplex->DataMutex());
    const CAESSurvey& survey = *m_pRegionMultiplex->GetRegion(region);
    std::lock_guard<std::recursive_mutex> curves(survey.DataMutex());
    const CSurvey::Curve* shown = survey.GetCurve(curve);
    return survey.GetCurveCount() > curve && shown && shown->GetCount() > 0;
}

void CAESMultiplexRegionGraph::ResetMargins() { m_fLowMargin = m_fHighMargin = 0.1f; }

bool CAESMultiplexRegionGraph::AutoScaleRegions(bool reset, const platform::CRect& zoom)
{
    if (!m_pRegionMultiplex)
        return false;
    const bool zoomed = zoom.left != 0 || zoom.top != 0 || zoom.right != 0 || zoom.bottom != 0;
    if (zoomed) {
        ZoomedAxis(m_fFullLow, m_fFullHigh, zoom.bottom, zoom.top, &m_fLow, &m_fHigh);
        return true;
    }
    float dataMinimum = VALUE_UNSET, dataMaximum = 0.0f;
    {
        std::lock_guard<std::recursive_mutex> lock(m_pRegionMultiplex->DataMutex());
        for (int i = 0; i < m_pRegionMultiplex->GetRegionCount(); ++i) {
            const CAESSurvey& survey = *m_pRegionMultiplex->GetRegion(i);
            std::lock_guard<std::recursive_mutex> curves(survey.DataMutex());
            for (int c = 0; c < survey.GetCurveCount(); ++c) {
                const CSurvey::Curve* curve = survey.GetCurve(c);
                if (!curve || curve->GetCount() == 0) {
                    m_fDataMinimum = dataMinimum;
                    m_fDataMaximum = dataMaximum;
                    return false;
                }
                dataMinimum = std::min(dataMinimum, curve->GetMinimum());
                dataMaximum = std::max(dataMaximum, curve->GetMaximum());
            }
        }
    }
    m_fDataMinimum = dataMinimum;
    m_fDataMaximum = dataMaximum;
    float low = m_fLow, high = m_fHigh;
    bool changed = false;
    if (m_fDataMinimum < low || reset) {
        low = m_fDataMinimum;
        changed = true;
    }
    if (m_fDataMaximum > high || reset) {
        high = m_fDataMaximum;
        changed = true;
    }
    if (!changed) {
        m_fFullLow = m_fLow;
        m_fFullHigh = m_fHigh;
        return true;
    }
    MarginedAxis(low, high, m_fLowMargin, m_fHighMargin, &m_fLow, &m_fHigh);
    m_fFullLow = m_fLow;
    m_fFullHigh = m_fHigh;
    return false;
}
