// What a survey graph reads of the survey it draws: the shown curves and the previous
// sweep, the sweep's points and energies, the last stored point, the kind of data and
// the markers. The survey implements it; the graph sits below the acquisitions and
// knows them only through this.
#pragma once

#include "graph/GraphTypes.h"
#include "graph/SweepGraphSource.h"
#include "graph/MarkerList.h"

#include <QString>

class ISurveyGraphSource : public virtual ISweepGraphSource {
public:
    // The shown set: the processed curves when they are viewed, else the raw ones.
    virtual int ShownCurveCount() const = 0;
    // Index of an energy (truncated), eV.
    virtual int PointOfEnergy(float energy) const = 0;
    // The sweep's first and last energy and its step, eV.
    virtual float StartEnergy() const = 0;
    virtual float EndEnergy() const = 0;
    virtual float EnergyStep() const = 0;
    // The element or region name; empty for a plain survey.
    virtual QString RegionName() const = 0;
    virtual const CMarkerList& Markers() const = 0;
};
