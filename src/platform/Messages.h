// Window-message ids and parameter types with which workers and peers reach windows.
#pragma once

#include <cstdint>

namespace platform {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// A command for the window's command routing; wParam the command id.
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_APP = 0x8000;

constexpr unsigned WM_ACQUISITION_PROGRESS = WM_APP + 1;
constexpr unsigned WM_SET_MESSAGE_TEXT = WM_APP + 2;
constexpr unsigned WM_SET_STATUS_TEXT = WM_APP + 3;
constexpr unsigned WM_SET_INSTRUMENT_STATUS_TEXT = WM_APP + 4;
constexpr unsigned WM_AUTOMATION_EVENT_DONE = WM_APP + 0x14;
constexpr unsigned WM_AUTOMATION_SCHEDULE_DONE = WM_APP + 0x15;
constexpr unsigned WM_AUTOMATION_STATUS = WM_APP + 0x16;
// The run thread has ended (after its last status text): the window may edit again.
constexpr unsigned WM_AUTOMATION_RUN_ENDED = WM_APP + 0x17;
constexpr unsigned WM_AUTOMATION_START_ACQUISITION = WM_APP + 0x20;
constexpr unsigned WM_AUTOMATION_ACQUISITION_SAVED = WM_APP + 0x21;
constexpr unsigned WM_AUTOMATION_CANCEL_ACQUISITION = WM_APP + 0x22;

// lParam of WM_ACQUISITION_PROGRESS.
constexpr LPARAM PROGRESS_STEP = 0;
constexpr LPARAM PROGRESS_SWEEP_DONE = 1;
constexpr LPARAM PROGRESS_STARTED = 2;

} // namespace platform
