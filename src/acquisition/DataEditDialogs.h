// The dialogs that edit an acquisition's raw data: the point-by-point value edit and the
// energy shift. The application installs them at start-up; the acquisitions run them
// through these calls. Without an installed dialog a call answers IDCANCEL.
#pragma once

#include "acquisition/CurveArray.h"
#include "acquisition/Data.h"

#include <functional>
#include <mutex>

// Edits a copy of curve; on IDOK curve holds the edited copy.
using EditDataDialog = std::function<int(CData<float>& curve, int technique, float start, float end, float step)>;
// Chooses a shift within a quarter of the span of lower..upper; shift and transformed
// (true: record the shift as processing, false: move the raw data) go in and, on IDOK,
// come out.
using ShiftDataDialog =
    std::function<int(int callerFlag, float lower, float upper, float step, float& shift, bool& transformed)>;

void SetDataEditDialogs(EditDataDialog edit, ShiftDataDialog shift);

int RunEditDataDialog(CData<float>& curve, int technique, float start, float end, float step);
int RunShiftDataDialog(int callerFlag, float lower, float upper, float step, float& shift, bool& transformed);

// Every curve: the curve argument that stands for all of them.
constexpr int ALL_CURVES = 0x7FFFFFFF;

// Runs the edit dialog on a copy of raw curve from (taken under lock) and on IDOK stores
// the edited copy as raw curve to. A missing curve opens no dialog and answers 0.
int EditRawCurve(std::recursive_mutex& lock, CurveArray& curves, int from, int to, int technique, float start,
                 float end, float step);
// Moves raw curve curve, or every curve for ALL_CURVES, by whole points in place.
void ShiftRawCurves(std::recursive_mutex& lock, CurveArray& curves, int curve, int points);
