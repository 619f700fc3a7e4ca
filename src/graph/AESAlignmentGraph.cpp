// The AES alignment graph: its axis titles and its archive tail.
#include "graph/AESAlignmentGraph.h"

IMPLEMENT_SERIAL_CLASS(CAESAlignmentGraph, 0)

void CAESAlignmentGraph::Serialize(platform::CArchive& ar)
{
    CAlignmentGraph::Serialize(ar);
    SerializeAESTail(ar);
}

bool CAESAlignmentGraph::SetAlignment(IAlignmentGraphSource* alignment)
{
    CAlignmentGraph::SetAlignment(alignment);
    SetAESAxisTitles(alignment ? alignment->DataState() : SurveyDataState());
    return true;
}
