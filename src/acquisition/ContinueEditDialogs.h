// The continue and edit dialogs of the acquisitions, which lie above them: a narrow seam
// through which EditContinue and EditAcquisition run the dialog of their kind. The
// application sets the dialogs at start-up; without them every dialog answers Cancel (2).
#pragma once

#include <functional>

// What a continue dialog asks for.
enum class ContinueKind {
    SurveySweeps,   // additional sweeps, 1 to 1000
    MultiplexCycles, // additional cycles, 1 to 4900
    ProfileCycles,  // additional cycles of an alternating depth profile, 1 to 4900
    ProfileMinutes, // additional minutes of a continuous depth profile, 1.0 to 600.0
};

// Runs the continue dialog of kind from value; on IDOK (1) value holds the user's amount.
using ContinueDialog = std::function<int(ContinueKind kind, float& value)>;
// Runs the survey's edit dialog from lower and upper; on IDOK (1) they hold the new
// limits and shift the energy shift (0: crop to the limits).
using SurveyEditDialog = std::function<int(float& lower, float& upper, float& shift)>;

void SetContinueEditDialogs(ContinueDialog continueDialog, SurveyEditDialog surveyEdit);

int RunContinueDialog(ContinueKind kind, float& value);
int RunSurveyEditDialog(float& lower, float& upper, float& shift);
