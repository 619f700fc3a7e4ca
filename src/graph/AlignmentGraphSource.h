// What an alignment graph reads of the alignment it draws: what every sweep's graph
// reads, and how many raw curves it holds. The alignment implements it; the graph sits
// below the acquisitions and knows them only through this.
#pragma once

#include "graph/SweepGraphSource.h"

class IAlignmentGraphSource : public virtual ISweepGraphSource {
public:
    // Raw curves held (one during and after a run).
    virtual int RawCurveCount() const = 0;
};
