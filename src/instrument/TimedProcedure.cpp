// The timed procedures' clock and stop question.
#include "instrument/TimedProcedure.h"

#include "platform/Clock.h"
#include "platform/Prompts.h"

// The current calendar time from the platform clock.
std::time_t ProcedureClockNow() { return platform::Clock().CalendarTime(); }

// Plain difference of two calendar times, so a clock set back gives a negative count.
int64_t WholeSecondsSince(std::time_t start) { return static_cast<int64_t>(ProcedureClockNow() - start); }

bool ConfirmProcedureStop(QWidget* owner, const QString& text, const QString& caption)
{
    // Only a Yes answer gives true; any other result counts as not stopping.
    return platform::CaptionMessageBox(owner, text, caption,
                                       platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2) ==
           platform::IDYES;
}
