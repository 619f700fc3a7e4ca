// Values shared by the acquisitions, their curves, graphs and markers.
#pragma once

// VALUE_UNSET, the not-set value of curve minima, graph ranges and marker second points.
#include "graph/GraphTypes.h"

// The kinds of acquisition a document holds (its type), as the document and its files
// number them.
inline constexpr int ACQUISITION_TYPE_SURVEY = 0;
inline constexpr int ACQUISITION_TYPE_ALIGNMENT = 1;
inline constexpr int ACQUISITION_TYPE_DEPTH_PROFILE = 2;
inline constexpr int ACQUISITION_TYPE_MULTIPLEX = 3;

// The word for a kind in messages: "alignment", "depth profile", "multiplex"; any other
// value is a survey, as documents read it.
inline const char* AcquisitionTypeName(int type)
{
    switch (type) {
    case ACQUISITION_TYPE_ALIGNMENT:
        return "alignment";
    case ACQUISITION_TYPE_DEPTH_PROFILE:
        return "depth profile";
    case ACQUISITION_TYPE_MULTIPLEX:
        return "multiplex";
    default:
        return "survey";
    }
}
