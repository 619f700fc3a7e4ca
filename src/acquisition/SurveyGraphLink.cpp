// What the survey graph reads of a survey: its shown curves and the previous sweep as
// plain value arrays, and the kind of data they hold.
#include "acquisition/Survey.h"

namespace {

SurveyCurve CurveOf(const CData<float>* data)
{
    SurveyCurve curve;
    if (!data)
        return curve;
    curve.values = data->GetData();
    curve.count = data->GetCount();
    curve.size = data->GetSize();
    curve.minimum = data->GetMinimum();
    curve.maximum = data->GetMaximum();
    return curve;
}

} // namespace

SurveyCurve CSurvey::ShownCurve(int index) const { return CurveOf(GetCurve(index)); }

SurveyCurve CSurvey::PreviousSweepCurve() const { return CurveOf(GetPreviousSweepCurve()); }

SurveyDataState CSurvey::DataState() const
{
    SurveyDataState state;
    state.viewProcessed = m_bViewProcessed;
    state.differentiated = IsDifferentiated();
    state.storedDifferentiated = m_bStoredDifferentiated;
    state.atomicConcentration = HasAtomicConcentration();
    return state;
}
