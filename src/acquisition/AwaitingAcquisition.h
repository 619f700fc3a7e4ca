// The main window's record of the acquisition awaiting the picoammeter program's
// reading, with the peer window and the request its reply must answer. The acquisition
// registers itself before it sends the request; the main window hands every data
// message of its window to OnCopyData.
#pragma once

#include "platform/WindowData.h"

#include <cstdint>
#include <mutex>

class CAcquisition;

class CAwaitingAcquisition {
public:
    // The acquisition now awaits the reply of window peer to the request requestId.
    void Await(CAcquisition* acquisition, const platform::WindowHandle& peer, uint64_t requestId);
    // Forgets the acquisition when it is the one awaiting; true when it was (its reply
    // has not been taken), false otherwise.
    bool Forget(CAcquisition* acquisition);
    CAcquisition* Awaiting() const;

    // The main window's handler of a data message. When an acquisition awaits a reply
    // and the message is that reply (from the peer, answering the request) with at least
    // 8 bytes holding a finite double, the double (amperes) goes to the acquisition's
    // SetTargetCurrent and the acquisition is forgotten; any other message is dropped.
    // Always 1 (handled).
    platform::LRESULT OnCopyData(const platform::CopyDataMessage& message);

private:
    mutable std::mutex m_mutex;
    CAcquisition* m_pAcquisition = nullptr;
    platform::WindowHandle m_peer;
    uint64_t m_requestId = 0;
};

// The record of the process (there is one main window).
CAwaitingAcquisition& AwaitingAcquisition();
