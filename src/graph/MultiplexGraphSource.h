// What the multiplex graphs read of the multiplex they draw: its regions (each a survey
// as the survey graph reads it), the region being acquired, one result per region, the
// kind of data and the lock. The bar graph reads the results, the region graph the
// regions' curves. The multiplex implements it; the graphs sit below the acquisitions
// and know them only through this.
#pragma once

#include "graph/SurveyGraphSource.h"
#include "graph/SweepGraphSource.h"

#include <mutex>
#include <vector>

class IMultiplexGraphSource {
public:
    virtual ~IMultiplexGraphSource() = default;

    // Held while a graph reads the regions and results; the worker holds it while it
    // changes them.
    virtual std::recursive_mutex& RegionLock() const = 0;
    virtual int RegionCount() const = 0;
    // Region i, 0 <= i < RegionCount().
    virtual const ISurveyGraphSource* Region(int index) const = 0;
    // The region being acquired; -1 when none.
    virtual int CurrentRegion() const = 0;
    // Values in region i's result; 0 when it has none.
    virtual int ResultCount(int index) const = 0;
    // The first value of region i's result (one that has values).
    virtual float ResultValue(int index) const = 0;
    // The lowest and the largest result.
    virtual void ResultRange(float* lowest, float* largest) const = 0;
    // Region i's processed value (its concentration while concentrations are shown).
    virtual float ProcessedValue(int index) const = 0;
    // The region indexes in a view option's region order.
    virtual void RegionOrder(int order, std::vector<int>& indices) const = 0;
    virtual SurveyDataState DataState() const = 0;
};
