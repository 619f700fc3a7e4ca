// Small helpers of the curve tests: building a curve from values and reading its valid
// values back.
#pragma once

#include "acquisition/Data.h"

#include <vector>

inline CData<float> MakeCurve(const std::vector<float>& values)
{
    CData<float> curve(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        curve.Set(values[i], static_cast<int>(i));
    return curve;
}

inline std::vector<float> ValidValues(const CData<float>& curve)
{
    return std::vector<float>(curve.GetData(), curve.GetData() + curve.GetCount());
}
