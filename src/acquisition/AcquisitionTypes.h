// Values shared by the acquisitions, their graphs and their markers.
#pragma once

// The not-set value (2^31) of graph ranges, curve minima and marker second points.
inline constexpr double VALUE_UNSET = 2147483648.0;
