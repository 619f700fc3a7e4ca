// The AES multiplex bar graph: its titles and its archive tail.
#include "graph/AESMultiplexGraph.h"

#include "acquisition/Multiplex.h"

IMPLEMENT_SERIAL_CLASS(CAESMultiplexGraph, 0)

void CAESMultiplexGraph::Serialize(platform::CArchive& ar)
{
    CMultiplexGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0);
        return;
    }
    int32_t ignored = 0;
    ar >> ignored;
}

bool CAESMultiplexGraph::SetAcquisition(CAcquisition* acquisition)
{
    CMultiplexGraph::SetAcquisition(acquisition);
    m_strXAxisTitle = QStringLiteral("Region");
    m_fMargin = 0.1f;
    const CMultiplex* multiplex = m_pMultiplex;
    const bool processed = multiplex && multiplex->m_bViewProcessed;
    if (processed && multiplex->HasAtomicConcentration()) {
        m_strYAxisTitle = QStringLiteral("%");
        m_fMargin = 0.0f;
    } else if (multiplex && ((processed && multiplex->IsDifferentiated()) || multiplex->m_bStoredDifferentiated)) {
        m_strYAxisTitle = QStringLiteral("P-P");
    } else {
        m_strYAxisTitle = QStringLiteral("N(E)");
    }
    return true;
}
