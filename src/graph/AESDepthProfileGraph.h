// CAESDepthProfileGraph: the graph of an AES depth profile, with the y-axis title of
// the curves shown (concentrations in percent, peak-to-peak values or N(E)).
#pragma once

#include "graph/DepthProfileGraph.h"

class CAESDepthProfileGraph : public CDepthProfileGraph {
    DECLARE_SERIAL_CLASS(CAESDepthProfileGraph)
public:
    CAESDepthProfileGraph() = default;

    // The depth-profile graph's block, then one int 0 (read and not tested).
    void Serialize(platform::CArchive& ar) override;
    // Attaches as the depth-profile graph does, then the y title: "%", "P-P" or "N(E)".
    bool SetProfile(IDepthProfileGraphSource* profile) override;
};
