// What the depth-profile graph reads of the profile it draws: the lock, the cycles (all,
// pre-sputter, the one being acquired) and their time and depth, the regions' names and
// one curve per region with a value per cycle, the range of those values and the kind of
// data. The depth profile implements it; the graph sits below the acquisitions and knows
// it only through this.
#pragma once

#include "graph/SweepGraphSource.h"

#include <QString>

#include <mutex>

class IDepthProfileGraphSource {
public:
    virtual ~IDepthProfileGraphSource() = default;

    // Held while the graph reads the curves; the worker holds it while it changes them.
    virtual std::recursive_mutex& ProfileLock() const = 0;
    virtual int Cycles() const = 0;
    virtual int PreSputterCycles() const = 0;
    // The cycle being acquired; -1 when none.
    virtual int CurrentCycle() const = 0;
    virtual float MinutesPerCycle() const = 0;
    virtual float DepthPerCycle() const = 0;
    virtual int ProfileRegionCount() const = 0;
    // Region i's name, 0 <= i < ProfileRegionCount().
    virtual QString ProfileRegionName(int region) const = 0;
    // Region i's curve: one value per acquired cycle.
    virtual SurveyCurve CycleCurve(int region) const = 0;
    // The lowest and the largest value of the curves.
    virtual void CycleValueRange(float* minimum, float* maximum) const = 0;
    virtual SurveyDataState DataState() const = 0;
};
