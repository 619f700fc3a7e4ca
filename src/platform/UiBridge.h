// The bridge from worker threads to the UI thread: a blocking send that runs a
// window's handler on the UI thread while the sender waits, and a queued post.
// Once shut-down has begun, sends return 0 at once so that no worker hangs.
#pragma once

#include "platform/Messages.h"

#include <functional>

namespace platform {

// A window (or any UI object) that takes messages. Targets register themselves on
// construction and unregister on destruction, both on the UI thread, so a message
// that arrives after its target is gone is dropped.
class IMessageTarget {
public:
    IMessageTarget();
    virtual ~IMessageTarget();
    IMessageTarget(const IMessageTarget&) = delete;
    IMessageTarget& operator=(const IMessageTarget&) = delete;

    virtual LRESULT HandleMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
};

// Runs the target's handler on the UI thread and returns its result; called on the UI
// thread it calls the handler directly. Returns 0 when the target is gone or shut-down
// has begun.
LRESULT SendMessageToTarget(IMessageTarget* target, unsigned message, WPARAM wParam, LPARAM lParam);

// Queues the message for the UI thread and returns at once.
void PostMessageToTarget(IMessageTarget* target, unsigned message, WPARAM wParam, LPARAM lParam);

// Runs a function on the UI thread and waits for it (directly when already there).
// Returns false when it did not run because shut-down began.
bool RunOnUiThread(const std::function<void()>& function);

// Queues a function for the UI thread.
void PostToUiThread(std::function<void()> function);

bool IsUiThread();

// After this, every blocking send returns 0 at once, and those waiting are released.
void BeginShutdown();
bool IsShuttingDown();
// For tests: lets sends work again.
void ResetShutdownForTests();

// The program's main window as a message target (the main frame registers itself).
void SetMainWindowTarget(IMessageTarget* target);
IMessageTarget* MainWindowTarget();
// A blocking send to the main window; 0 without one.
LRESULT SendToMainWindow(unsigned message, WPARAM wParam, LPARAM lParam);
void PostToMainWindow(unsigned message, WPARAM wParam, LPARAM lParam);

} // namespace platform
