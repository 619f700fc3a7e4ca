// The AES depth-profile graph: its y title and its archive tail.
#include "graph/AESDepthProfileGraph.h"

#include "acquisition/DepthProfile.h"

IMPLEMENT_SERIAL_CLASS(CAESDepthProfileGraph, 0)

void CAESDepthProfileGraph::Serialize(platform::CArchive& ar)
{
    CDepthProfileGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0);
        return;
    }
    int32_t ignored = 0;
    ar >> ignored;
}

bool CAESDepthProfileGraph::SetAcquisition(CAcquisition* acquisition)
{
    CDepthProfileGraph::SetAcquisition(acquisition);
    const CDepthProfile* profile = m_pProfile;
    const bool processed = profile && profile->GetViewProcessed();
    if (processed && profile->HasAtomicConcentration())
        m_strYAxisTitle = QStringLiteral("%");
    else if (profile && ((processed && profile->IsDifferentiated()) || profile->m_bStoredDifferentiated))
        m_strYAxisTitle = QStringLiteral("P-P");
    else
        m_strYAxisTitle = QStringLiteral("N(E)");
    return true;
}
