// The survey graph of an AES survey: the survey graph with the energy axis titled in
// kinetic energy and the value axis as N(E) or, for differentiated data, dN(E).
#pragma once

#include "graph/SurveyGraph.h"

class CAESSurveyGraph : public CSurveyGraph {
    DECLARE_SERIAL_CLASS(CAESSurveyGraph)
public:
    CAESSurveyGraph() = default;

    // The survey graph's block, then version 0 and two reserved floats (read and
    // discarded).
    void Serialize(platform::CArchive& ar) override;
    // Attaches as the survey graph does, then sets the axis titles from the data shown.
    bool SetSurvey(ISurveyGraphSource* survey) override;
};
