// An up-down control that steps the whole number in its field by itself, within a range
// whose lower end is below the upper one: the up arrow adds one, the down arrow takes
// one away.
#pragma once

#include <functional>

class QLineEdit;

namespace platform {
class CUpDownControl;
}

// The field's text read as a whole number is the position (a text that is not one counts
// as the lower end); each press writes the stepped position, held within lower..upper,
// back into the field as decimal digits, and then stepped runs (when given): a text set
// in code emits no textEdited, so a dialog that follows typing hears of steps here.
void SetUpDownBuddyInt(platform::CUpDownControl& upDown, QLineEdit& buddy, int lower, int upper,
                       std::function<void()> stepped = nullptr);
