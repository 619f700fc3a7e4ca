// Values shared by the graphs, their markers and the curves they draw.
#pragma once

// The not-set value (2^31) of curve minima, graph ranges and marker second points.
// 2^31 is exact in float and double alike, so comparisons hold in either type.
inline constexpr float VALUE_UNSET = 2147483648.0f;
