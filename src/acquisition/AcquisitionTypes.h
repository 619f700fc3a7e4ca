// Values shared by the acquisitions, their curves, graphs and markers.
#pragma once

// The not-set value (2^31) of curve minima, graph ranges and marker second points.
inline constexpr float VALUE_UNSET = 2147483648.0f;
