// The curve arrays' archive form, the graphs' view of a curve and the sweep point count.
#include "acquisition/CurveArray.h"

#include "acquisition/Acquisition.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest archive block of a curve: version, count, minimum and maximum.
constexpr size_t kCurveBlockBytes = 16;
// More points than any window the settings allow (2400 eV at 0.025 eV is 96,001).
constexpr float kPointLimit = 1.0e8f;

} // namespace

CurveArray ReadCurveArray(platform::CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw platform::CArchiveException(platform::CArchiveException::badCount, "negative curve count");
    // The count times 16 bytes must fit in the bytes left, so a corrupt count fails here, before
    // the reserve below can ask for memory the archive could never fill.
    ar.CheckCount(static_cast<uint64_t>(count), kCurveBlockBytes);
    CurveArray curves;
    curves.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Each curve comes back through unique_ptr, so when a later block throws, the curves
        // already read are freed as the exception leaves.
        auto curve = std::make_unique<CData<float>>();
        curve->Serialize(ar);
        curves.push_back(std::move(curve));
    }
    return curves;
}

void WriteCurveArray(platform::CArchive& ar, const CurveArray& curves)
{
    // Written as int32_t, the form ReadCurveArray reads back.
    ar << int32_t(curves.size());
    for (const auto& curve : curves)
        curve->Serialize(ar);
}

int SweepPointCount(float lower, float upper, float evPerStep)
{
    // Example: 100 to 200 eV at 0.5 eV gives 200 + 1 + 0.5 = 201.5, truncated to 201 points. A
    // zero step divides to infinity, or to NaN when the limits are equal, and both give 0.
    const float points = (upper - lower) / evPerStep + 1.0f + 0.5f;
    if (!std::isfinite(points) || std::fabs(points) > kPointLimit)
        return 0;
    return static_cast<int>(points);
}

int StepsOf(float amount, float evPerStep, bool round)
{
    // Example: 1.0 eV at 0.4 eV is 2.5 steps, 2 truncated and 3 rounded; -2.5 rounds to -3.
    float steps = amount / evPerStep;
    if (!std::isfinite(steps))
        return 0;
    if (round)
        steps = steps >= 0.0f ? steps + 0.5f : steps - 0.5f;
    // The clamp comes before the cast, so the float-to-int conversion always stays within int.
    return static_cast<int>(std::clamp(steps, -kPointLimit, kPointLimit));
}

SurveyCurve SweepCurveOf(const CData<float>* data)
{
    SurveyCurve curve;
    if (!data)
        return curve;
    // Only pointers are copied: the curve points into data's array, and an append that regrows
    // that array leaves these pointers stale.
    curve.values = data->GetData();
    curve.count = data->GetCount();
    curve.size = data->GetSize();
    curve.minimum = data->GetMinimum();
    curve.maximum = data->GetMaximum();
    curve.summary = data->GetSummary();
    return curve;
}

SurveyDataState DataStateOf(const CAcquisition& acquisition)
{
    SurveyDataState state;
    state.viewProcessed = acquisition.m_bViewProcessed;
    state.differentiated = acquisition.IsDifferentiated();
    state.storedDifferentiated = acquisition.m_bStoredDifferentiated;
    state.atomicConcentration = acquisition.HasAtomicConcentration();
    return state;
}
