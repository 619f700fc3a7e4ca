// The dialog base's number reading and up-down stepping.
#include "instrument/DialogExt.h"

#include "instrument/DialogRoutines.h"

#include <algorithm>

CDialogExt::CDialogExt(unsigned templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

CDialogExt::~CDialogExt() = default;

float CDialogNumberRoutines::GetControlFloat(const QWidget* control)
{
    // Reads the control's whole text, unlike GetWindowFloat, which reads at most its first 63
    // characters.
    return ReadFloatFromText(GetWindowTextOf(control));
}

float CDialogNumberRoutines::GetWindowFloat(const QWidget* window)
{
    return ::GetWindowFloat(window);
}

namespace {

template <typename T>
T StepWithin(NMUPDOWN& notify, T value, T step, T minimum, T maximum)
{
    notify.result = 0;
    // With value 10, step 0.5 and iDelta 2 the result is 9; with iDelta -4 it is 12 unless the
    // maximum is lower.
    T stepped = value - static_cast<T>(notify.iDelta) * step;
    stepped = std::min(stepped, maximum);
    stepped = std::max(stepped, minimum);
    return stepped;
}

} // namespace

float CDialogNumberRoutines::SpinStep(NMUPDOWN& notify, float value, float step, float minimum, float maximum)
{
    return StepWithin(notify, value, step, minimum, maximum);
}

double CDialogNumberRoutines::SpinStep(NMUPDOWN& notify, double value, double step, double minimum, double maximum)
{
    return StepWithin(notify, value, step, minimum, maximum);
}
