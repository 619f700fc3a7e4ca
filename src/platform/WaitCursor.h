// The wait cursor: it belongs to the UI thread, so a worker's change is queued for it.
#pragma once

namespace platform {

// Shows (true) or takes away (false) the wait cursor; does nothing without a GUI
// application.
void ShowWaitCursor(bool show);

// A wait cursor for the time the object lives.
class CWaitCursor {
public:
    CWaitCursor() { ShowWaitCursor(true); }
    ~CWaitCursor() { ShowWaitCursor(false); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace platform
