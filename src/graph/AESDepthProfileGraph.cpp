// The AES depth-profile graph: its y title and its archive tail.
#include "graph/AESDepthProfileGraph.h"


IMPLEMENT_SERIAL_CLASS(CAESDepthProfileGraph, 0)

void CAESDepthProfileGraph::Serialize(platform::CArchive& ar)
{
    CDepthProfileGraph::Serialize(ar);
    // After the base block, one int 0 is written; on load it is read back and ignored, so the
    // archive stays aligned.
    if (ar.IsStoring()) {
        ar << int32_t(0);
        return;
    }
    int32_t ignored = 0;
    ar >> ignored;
}

bool CAESDepthProfileGraph::SetProfile(IDepthProfileGraphSource* profile)
{
    CDepthProfileGraph::SetProfile(profile);
    const SurveyDataState state = profile ? profile->DataState() : SurveyDataState();
    // Concentrations count only in the processed view; stored differentiated data gives P-P even
    // in the raw view, and a null profile always gives N(E).
    const bool processed = profile && state.viewProcessed;
    if (processed && state.atomicConcentration)
        m_strYAxisTitle = QStringLiteral("%");
    else if (profile && ((processed && state.differentiated) || state.storedDifferentiated))
        m_strYAxisTitle = QStringLiteral("P-P");
    else
        m_strYAxisTitle = QStringLiteral("N(E)");
    return true;
}
