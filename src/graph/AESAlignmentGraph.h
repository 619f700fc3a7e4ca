// The alignment graph of an AES alignment: the energy axis titled in kinetic energy and
// the value axis as N(E) or, for differentiated data, dN(E).
#pragma once

#include "graph/AlignmentGraph.h"

class CAESAlignmentGraph : public CAlignmentGraph {
    DECLARE_SERIAL_CLASS(CAESAlignmentGraph)
public:
    CAESAlignmentGraph() = default;

    // The alignment graph's block, then version 0 and two reserved floats (read and
    // discarded).
    void Serialize(platform::CArchive& ar) override;
    // Attaches as the alignment graph does, then sets the axis titles from the data shown.
    bool SetAlignment(IAlignmentGraphSource* alignment) override;
};
