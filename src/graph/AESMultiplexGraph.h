// CAESMultiplexGraph: the bar graph of an AES multiplex, with the axis titles of the
// results shown (peak-to-peak values, processed ones or concentrations in percent).
#pragma once

#include "graph/MultiplexGraph.h"

class CAESMultiplexGraph : public CMultiplexGraph {
    DECLARE_SERIAL_CLASS(CAESMultiplexGraph)
public:
    CAESMultiplexGraph() = default;

    // The bar graph's block, then one reserved int.
    void Serialize(platform::CArchive& ar) override;
    // Attaches as the bar graph does, then the titles: "Region" and "%", "P-P" or "N(E)".
    bool SetMultiplex(IMultiplexGraphSource* multiplex) override;
};
