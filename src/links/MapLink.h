// The link with the mapping program: a point request it makes, the beam moves and
// notices this program sends it, and the hand-back of the finished document.
#pragma once

#include "app/MapLinkInterface.h"

#include <QStringList>

#include <atomic>
#include <memory>

class CDdeServer;

class CMapLink : public IMapLink {
public:
    // Inactive; makes the server, which registers the program's service.
    CMapLink();
    ~CMapLink() override;
    CMapLink(const CMapLink&) = delete;
    CMapLink& operator=(const CMapLink&) = delete;

    bool IsActive() const override { return m_bActive; }
    // An inactive link answers true at once and sends nothing. An active one pokes the
    // point and then waits 500 ms whatever the poke's result, which it returns.
    bool MoveBeam(int index) override;
    // "StartStandalone" (standalone) or "Start", and "Register"; sent whether or not
    // the link is active.
    bool NotifyStart(bool standalone) override;
    bool NotifyRegister() override;
    // Active link: Save As until the document is saved or the user declines; the saved
    // path goes to the mapping program. The link becomes inactive. True at once when
    // inactive.
    bool OnPointAcquisitionSaved(CQuillonDoc* document) override;
    // The finished run's file is on its way back (Save As or its question is open): the
    // server refuses the mapping program's requests meanwhile.
    bool IsHandingBack() const { return m_bHandingBack; }
    // Active link: inactive, and an empty file name goes to the mapping program.
    bool OnAcquisitionCancelled(CQuillonDoc* document) override;

    // The server's calls: an accepted Acquire request (the link becomes active and the
    // application takes the count and labels), a Notify request and a new beam voltage
    // for the system gun properties.
    bool OnAcquireRequest(int count, const QStringList& labels);
    bool OnNotify(bool enable);
    bool SetBeamVoltage(float volts);

    CDdeServer& Server() { return *m_pServer; }

private:
    // The save loop and the post of the saved path (or of none).
    bool HandBack(CQuillonDoc* document);

    bool m_bActive = false;
    std::atomic<bool> m_bHandingBack{false};
    std::unique_ptr<CDdeServer> m_pServer;
};

// Makes the application create a CMapLink in its InitApplication.
void InstallMapLink();
