// The survey's raw-data edit and shift through their dialogs.
#include "acquisition/AESSurvey.h"
#include "acquisition/ContinueEditDialogs.h"
#include "acquisition/CurveArray.h"
#include "acquisition/DataEditDialogs.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

// Returns 2 without a dialog while acquiring; otherwise it returns the dialog's result, and only
// OK replays the processing history over the edited raw data.
int CAESSurvey::EditData(const QString&, int curve)
{
    // A Continue fills the raw curve from its worker while the survey stays complete: the
    // dialog's copy would overwrite what it adds.
    if (m_bAcquiring)
        return 2;
    const int result =
        EditRawCurve(DataMutex(), m_rawCurves, curve, curve, TECHNIQUE_AES, m_fStartEnergy, m_fEndEnergy, m_fEvPerStep);
    if (result == platform::IDOK)
        ReplayHistory(true);
    return result;
}

// Shift and recordAsProcessing are optional in/out values: when null, the dialog opens with no
// shift and recording on; they are written back only on OK.
int CAESSurvey::ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing)
{
    if (m_bAcquiring)
        return 2;
    float amount = shift ? *shift : 0.0f;
    bool record = recordAsProcessing ? *recordAsProcessing : true;
    const int result = RunShiftDataDialog(0, m_fStartEnergy, m_fEndEnergy, m_fEvPerStep, amount, record);
    if (result != platform::IDOK)
        return result;
    if (shift)
        *shift = amount;
    if (recordAsProcessing)
        *recordAsProcessing = record;
    if (record) {
        // For example, an amount of 1.5 gives "Shift 1.5" for ALL_CURVES, and "Shift 1.5 A:2" for
        // region "A" and curve 2.
        const QString command = curve == ALL_CURVES
                                    ? platform::QFormatC("Shift %g", double(amount))
                                    : platform::QFormatC("Shift %g %s:%d", double(amount),
                                                         region.toLatin1().constData(), curve);
        ApplyProcessing(command, true);
    } else {
        // Whole points, truncated toward zero (the recorded command rounds).
        ShiftRawCurves(DataMutex(), m_rawCurves, curve, StepsOf(amount, m_fEvPerStep));
        // The raw curves have moved, so the history is replayed to rebuild what is shown from
        // them.
        ReplayHistory(true);
    }
    return result;
}

// The mutex is recursive, so a caller already holding DataMutex can ask this without deadlock.
bool CAESSurvey::HoldsData()
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    return !m_rawCurves.empty();
}

int CAESSurvey::EditContinue(float* additional)
{
    // A Continue is offered only for a survey that is idle and already holds a curve; otherwise
    // IDCANCEL is returned unseen.
    if (m_bAcquiring || !HoldsData())
        return platform::IDCANCEL;
    float sweeps = 1.0f;
    const int result = RunContinueDialog(ContinueKind::SurveySweeps, sweeps);
    // The dialog opens at one sweep; the count reaches the caller only on OK and when a pointer is
    // given.
    if (result == platform::IDOK && additional)
        *additional = sweeps;
    return result;
}

bool CAESSurvey::EditAcquisition()
{
    if (m_bAcquiring || !HoldsData())
        return false;
    float lower = m_fStartEnergy;
    float upper = m_fEndEnergy;
    float shift = 0.0f;
    if (RunSurveyEditDialog(lower, upper, shift) != platform::IDOK)
        return false;
    // A non-zero shift takes precedence: the range limits edited in the same dialog are then
    // ignored and only the energy range is shifted.
    if (shift == 0.0f)
        CropRange(lower, upper);
    else
        ShiftEnergyRange(shift);
    ReplayHistory(true);
    return true;
}
