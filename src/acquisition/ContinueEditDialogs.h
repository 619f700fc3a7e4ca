// The continue and edit dialogs of the acquisitions, which lie above them: a narrow seam
// through which EditContinue and EditAcquisition run the dialog of their kind. The
// application sets the dialogs at start-up; without them every dialog answers Cancel (2).
#pragma once

#include <functional>
#include <vector>

class CAESSurvey;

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

// What the edit of a multiplex or depth profile hands its dialog and takes back: the
// regions in use, in order (not owned; the dialog copies them and takes its bounds from
// them), and for a depth profile its cycles (the most the removal counts may be). On IDOK
// the dialog hands back, for each region in order, whether a copy of its name is left and
// that copy's energies and shift (0: none), and the cycles to remove at the start and at
// the end (a depth profile only).
struct RegionEdit {
    struct Outcome {
        bool bKept = false;
        float fStartEnergy = 0.0f;
        float fEndEnergy = 0.0f;
        float fShift = 0.0f;
    };
    std::vector<CAESSurvey*> regions;
    int nCycles = 0;
    std::vector<Outcome> outcomes;
    int nRemoveFirst = 0;
    int nRemoveLast = 0;
};

// Runs the edit dialog of a multiplex or of a depth profile on edit; IDOK (1) or IDCANCEL.
using RegionEditDialog = std::function<int(RegionEdit& edit)>;

void SetRegionEditDialogs(RegionEditDialog multiplexEdit, RegionEditDialog depthProfileEdit);

int RunMultiplexEditDialog(RegionEdit& edit);
int RunDepthProfileEditDialog(RegionEdit& edit);
