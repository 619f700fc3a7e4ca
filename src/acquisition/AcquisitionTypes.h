// Values shared by the acquisitions, their curves, graphs and markers.
#pragma once

// VALUE_UNSET, the not-set value of curve minima, graph ranges and marker second points.
#include "graph/GraphTypes.h"
