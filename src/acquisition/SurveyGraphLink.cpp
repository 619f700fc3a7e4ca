// What the survey graph reads of a survey: its shown curves and the previous sweep as
// plain value arrays, and the kind of data they hold.
#include "acquisition/Survey.h"

SurveyCurve CSurvey::ShownCurve(int index) const { return SweepCurveOf(GetCurve(index)); }

SurveyCurve CSurvey::PreviousSweepCurve() const { return SweepCurveOf(GetPreviousSweepCurve()); }

SurveyDataState CSurvey::DataState() const { return DataStateOf(*this); }
