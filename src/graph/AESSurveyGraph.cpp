// The AES survey graph: its axis titles and its archive tail.
#include "graph/AESSurveyGraph.h"

IMPLEMENT_SERIAL_CLASS(CAESSurveyGraph, 0)

void CAESSurveyGraph::Serialize(platform::CArchive& ar)
{
    CSurveyGraph::Serialize(ar);
    SerializeAESTail(ar);
}

bool CAESSurveyGraph::SetSurvey(ISurveyGraphSource* survey)
{
    CSurveyGraph::SetSurvey(survey);
    SetAESAxisTitles(survey ? survey->DataState() : SurveyDataState());
    return true;
}
