// What an atomic concentration is computed from, shared by the multiplex and the depth
// profile: each region's sensitivity factor from the element table, and the peak-to-peak
// height of one of its spectra.
#pragma once

#include <QString>

class CAESSurvey;
class IElementLines;

// The Sens3 factor of the element line named name. When the table has no such line
// (message 115) or its factor is 0 (message 119) the user is told and the result is 0.
float RegionSensitivity(const IElementLines& table, const QString& name);

// |maximum - minimum| of the region's shown spectrum, taken between the energies of the
// first marker when that marker has two points; 0 for a spectrum without values.
float RegionPeakToPeak(const CAESSurvey& region, int spectrum);
