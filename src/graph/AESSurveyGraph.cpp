// The AES survey graph: its axis titles and its archive tail.
#include "graph/AESSurveyGraph.h"

IMPLEMENT_SERIAL_CLASS(CAESSurveyGraph, 0)

void CAESSurveyGraph::Serialize(platform::CArchive& ar)
{
    CSurveyGraph::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(0) << 0.0f << 0.0f;
        return;
    }
    int32_t version = 0;
    float ignored = 0.0f;
    ar >> version >> ignored >> ignored;
}

bool CAESSurveyGraph::SetSurvey(ISurveyGraphSource* survey)
{
    CSurveyGraph::SetSurvey(survey);
    m_strXAxisTitle = QStringLiteral("Kinetic Energy (eV)");
    const SurveyDataState state = survey ? survey->DataState() : SurveyDataState();
    const bool differentiated = (state.viewProcessed && state.differentiated) || state.storedDifferentiated;
    m_strYAxisTitle = differentiated ? QStringLiteral("dN(E)") : QStringLiteral("N(E)");
    return true;
}
