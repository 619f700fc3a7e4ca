// What the main window asks of an automation acquisition event: the automation run sends
// WM_AUTOMATION_START_ACQUISITION and WM_AUTOMATION_CANCEL_ACQUISITION with a pointer to
// this interface of the event as wParam, and the window carries the request out on the UI
// thread while the run waits.
#pragma once

#include "platform/Messages.h"

class IAutomationAcquisitionRequest {
public:
    // Opens the event's template document and starts its acquisition; the event's result.
    virtual platform::LRESULT StartTemplateAcquisition() = 0;
    // Cancels the event's acquisition; above 0 when the event was cancelled.
    virtual platform::LRESULT CancelTemplateAcquisition() = 0;

protected:
    ~IAutomationAcquisitionRequest() = default;
};
