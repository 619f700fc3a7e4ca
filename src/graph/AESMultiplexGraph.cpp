// The AES multiplex bar graph: its titles and its archive tail.
#include "graph/AESMultiplexGraph.h"

IMPLEMENT_SERIAL_CLASS(CAESMultiplexGraph, 0)

void CAESMultiplexGraph::Serialize(platform::CArchive& ar)
{
    CMultiplexGraph::Serialize(ar);
    // One int 0 follows the base block; on load it is read and ignored so later data stays
    // aligned.
    if (ar.IsStoring()) {
        ar << int32_t(0);
        return;
    }
    int32_t ignored = 0;
    ar >> ignored;
}

bool CAESMultiplexGraph::SetMultiplex(IMultiplexGraphSource* multiplex)
{
    CMultiplexGraph::SetMultiplex(multiplex);
    m_strXAxisTitle = QStringLiteral("Region");
    m_fMargin = 0.1f;
    const SurveyDataState state = multiplex ? multiplex->DataState() : SurveyDataState();
    const bool processed = multiplex && state.viewProcessed;
    // Concentrations get no margin above the bars, while P-P and N(E) keep 0.1; with a null
    // multiplex the state is default and the title is N(E).
    if (processed && state.atomicConcentration) {
        m_strYAxisTitle = QStringLiteral("%");
        m_fMargin = 0.0f;
    } else if (multiplex && ((processed && state.differentiated) || state.storedDifferentiated)) {
        m_strYAxisTitle = QStringLiteral("P-P");
    } else {
        m_strYAxisTitle = QStringLiteral("N(E)");
    }
    return true;
}
