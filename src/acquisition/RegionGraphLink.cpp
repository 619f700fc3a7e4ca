// What the multiplex graphs read of a multiplex and the depth-profile graph of a depth
// profile: their regions, results and curves as the graphs take them.
#include "acquisition/AESSurvey.h"
#include "acquisition/CurveArray.h"
#include "acquisition/DepthProfile.h"
#include "acquisition/Multiplex.h"
#include "graph/DepthProfileGraph.h"
#include "graph/MultiplexGraph.h"

// A region index with no result reports 0 results rather than dereferencing a null result.
const ISurveyGraphSource* CMultiplex::Region(int index) const { return GetRegion(index); }

int CMultiplex::ResultCount(int index) const
{
    const Result* result = GetResult(index);
    return result ? result->GetCount() : 0;
}

SurveyDataState CMultiplex::DataState() const { return DataStateOf(*this); }

// Only a multiplex graph is bound to this multiplex itself. Any other graph falls through to the
// region acquisition's own attachment.
void CMultiplex::AttachGraph(CGraph* graph)
{
    if (auto* multiplexGraph = dynamic_cast<CMultiplexGraph*>(graph))
        multiplexGraph->SetMultiplex(this);
    else
        CRegionAcquisition::AttachGraph(graph);
}

QString CDepthProfile::ProfileRegionName(int region) const { return GetRegion(region)->m_strName; }

SurveyCurve CDepthProfile::CycleCurve(int region) const { return SweepCurveOf(GetCurve(region)); }

// The state is the common state plus whether processed curves are shown, which the depth-profile
// graph needs to pick its curve set.
SurveyDataState CDepthProfile::DataState() const
{
    SurveyDataState state = DataStateOf(*this);
    state.viewProcessed = GetViewProcessed();
    return state;
}

// Only a depth-profile graph is bound to this profile. Any other graph goes to the region
// acquisition's attachment.
void CDepthProfile::AttachGraph(CGraph* graph)
{
    if (auto* profileGraph = dynamic_cast<CDepthProfileGraph*>(graph))
        profileGraph->SetProfile(this);
    else
        CRegionAcquisition::AttachGraph(graph);
}
