// The installed data edit dialogs.
#include "acquisition/DataEditDialogs.h"

#include "acquisition/CurveProcessing.h"
#include "platform/Prompts.h"

namespace {

// The installed dialogs. Both stay empty until SetDataEditDialogs runs, and each Run call below
// tests its function before calling it.
EditDataDialog g_editData;
ShiftDataDialog g_shiftData;

} // namespace

void SetDataEditDialogs(EditDataDialog edit, ShiftDataDialog shift)
{
    g_editData = std::move(edit);
    g_shiftData = std::move(shift);
}

int RunEditDataDialog(CData<float>& curve, int technique, float start, float end, float step)
{
    // An empty function answers IDCANCEL, so callers handle a missing dialog the same way as a
    // dialog the user cancelled.
    return g_editData ? g_editData(curve, technique, start, end, step) : platform::IDCANCEL;
}

int RunShiftDataDialog(int callerFlag, float lower, float upper, float step, float& shift, bool& transformed)
{
    return g_shiftData ? g_shiftData(callerFlag, lower, upper, step, shift, transformed) : platform::IDCANCEL;
}

namespace {

CData<float>* CurveAt(CurveArray& curves, int index)
{
    // A negative index or one past the end gives nullptr rather than an out-of-range access.
    return index >= 0 && index < static_cast<int>(curves.size()) ? curves[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace

int EditRawCurve(std::recursive_mutex& lock, CurveArray& curves, int from, int to, int technique, float start,
                 float end, float step)
{
    // The dialog edits a copy, so the lock is held only while copying and while storing, never
    // while the dialog is open.
    CData<float> copy;
    {
        const std::lock_guard guard(lock);
        const CData<float>* source = CurveAt(curves, from);
        if (!source || !CurveAt(curves, to))
            return 0;
        copy = *source;
    }
    const int result = RunEditDataDialog(copy, technique, start, end, step);
    if (result == platform::IDOK) {
        const std::lock_guard guard(lock);
        // The target is looked up again because the array may change while unlocked. If the target
        // is gone, the edit is dropped but the dialog's result is still returned.
        if (CData<float>* target = CurveAt(curves, to))
            *target = copy;
    }
    return result;
}

void ShiftRawCurves(std::recursive_mutex& lock, CurveArray& curves, int curve, int points)
{
    const std::lock_guard guard(lock);
    // The same curve is passed as source and destination, so each selected curve is moved in
    // place.
    for (int i = 0; i < static_cast<int>(curves.size()); ++i)
        if (curve == ALL_CURVES || curve == i)
            ShiftCurve(*curves[static_cast<size_t>(i)], *curves[static_cast<size_t>(i)], points);
}
