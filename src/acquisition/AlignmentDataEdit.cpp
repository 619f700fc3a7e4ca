// The alignment's raw-data edit and shift through their dialogs.
#include "acquisition/AESAlignment.h"
#include "acquisition/CurveArray.h"
#include "acquisition/DataEditDialogs.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

int CAESAlignment::EditData(const QString&, int curve)
{
    // While acquiring, 2 is returned before any dialog opens.
    if (m_bAcquiring)
        return 2;
    const int result = EditRawCurve(DataMutex(), m_rawCurves, 0, curve, TECHNIQUE_AES, m_fLowerLimit, m_fUpperLimit,
                                    m_fEvPerStep);
    // The history is replayed after an accepted edit, so processed curves follow the edited raw
    // data.
    if (result == platform::IDOK)
        ReplayHistory(true);
    return result;
}

int CAESAlignment::ShiftData(const QString&, int, float* shift, bool* recordAsProcessing)
{
    if (m_bAcquiring)
        return 2;
    float amount = shift ? *shift : 0.0f;
    // Without a pointer, the shift is recorded as processing by default.
    bool record = recordAsProcessing ? *recordAsProcessing : true;
    const int result = RunShiftDataDialog(0, m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, amount, record);
    if (result != platform::IDOK)
        return result;
    // A recorded shift goes into the history as a Shift command; otherwise the raw curves move by
    // whole steps of m_fEvPerStep and the history is replayed over them.
    if (record) {
        ApplyProcessing(platform::QFormatC("Shift %g", double(amount)), true);
    } else {
        ShiftRawCurves(DataMutex(), m_rawCurves, 0, StepsOf(amount, m_fEvPerStep));
        ReplayHistory(true);
    }
    // The caller gets back the amount and the choice the dialog ended with.
    if (shift)
        *shift = amount;
    if (recordAsProcessing)
        *recordAsProcessing = record;
    return result;
}
