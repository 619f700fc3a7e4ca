// An alignment for the graph tests: the fake survey's curves, window and flags, answered
// through what an alignment graph reads.
#pragma once

#include "FakeSurvey.h"
#include "graph/AlignmentGraphSource.h"

// The fake survey answers both the survey interface and the alignment interface, each call
// forwarded to the same curves, flags and lock.
class CFakeAlignment : public CFakeSurvey, public IAlignmentGraphSource {
public:
    CFakeAlignment(float lower, float step, int points) : CFakeSurvey(lower, step, points) {}

    // The alignment graph locks the same mutex the survey's curves are read under.
    std::recursive_mutex& CurveLock() const override { return CFakeSurvey::CurveLock(); }
    // The alignment's raw curves are the fake's shown curves, so a curve set with SetCurve counts
    // as one.
    int RawCurveCount() const override { return ShownCurveCount(); }
    SurveyCurve ShownCurve(int index) const override { return CFakeSurvey::ShownCurve(index); }
    SurveyCurve PreviousSweepCurve() const override { return CFakeSurvey::PreviousSweepCurve(); }
    int SweepPoints() const override { return CFakeSurvey::SweepPoints(); }
    int LastStoredPoint() const override { return CFakeSurvey::LastStoredPoint(); }
    bool IsSweeping() const override { return CFakeSurvey::IsSweeping(); }
    float EnergyOfPoint(int index) const override { return CFakeSurvey::EnergyOfPoint(index); }
    SurveyDataState DataState() const override { return CFakeSurvey::DataState(); }
};
