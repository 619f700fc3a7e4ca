// What the application asks of the automation scheduler. The scheduler lives above the
// application (src/automation): the program's main installs how it is made, and
// InitApplication makes it in its place.
#pragma once

#include <functional>
#include <memory>

class CAcquisition;

class IAutomationControl {
public:
    virtual ~IAutomationControl() = default;
    // A schedule is running.
    virtual bool IsRunning() const = 0;
    // A document's acquisition has finished with data: the running acquisition event
    // takes it when it is the one it started; non-zero then.
    virtual int OnAcquisitionComplete(CAcquisition* acquisition) = 0;
    // Shows the automation window (made on first use).
    virtual void ShowAutomationDialog() = 0;
};

using AutomationControlFactory = std::function<std::unique_ptr<IAutomationControl>()>;
// Set before InitApplication; without a factory the program has no scheduler.
void SetAutomationControlFactory(AutomationControlFactory factory);
// A new scheduler from the factory, or null without one.
std::unique_ptr<IAutomationControl> CreateAutomationControl();
