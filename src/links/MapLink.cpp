// The link with the mapping program: its active request, the beam moves and notices, and
// the save loop that hands the finished document back.
#include "links/MapLink.h"

#include "app/MainFrame.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "instrument/AESGunProperties.h"
#include "instrument/SystemControl.h"
#include "links/DdeServer.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

namespace {

constexpr unsigned IDS_SAVE_FOR_MAP = 125;
constexpr unsigned IDS_PATH_TOO_LONG_FOR_MAP = 62900;

QWidget* MainWindow()
{
    const CQuillonApp* app = GetQuillonApp();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

void InstallMapLink()
{
    SetMapLinkFactory([] { return std::make_unique<CMapLink>(); });
}

CMapLink::CMapLink() : m_pServer(std::make_unique<CDdeServer>(*this)) {}

CMapLink::~CMapLink() = default;

bool CMapLink::MoveBeam(int index)
{
    if (!m_bActive)
        return true;
    const bool moved = m_pServer->MoveBeam(index);
    // The beam settles before the point is acquired, whatever the poke's outcome. A busy
    // wait: nothing else runs meanwhile.
    CQuillonApp* app = GetQuillonApp();
    if (app && app->m_pSystemControl)
        app->m_pSystemControl->WaitMilliseconds(maplink::BEAM_SETTLE_MS);
    else
        platform::Clock().BusyWaitMilliseconds(maplink::BEAM_SETTLE_MS);
    return moved;
}

bool CMapLink::NotifyStart(bool standalone)
{
    return m_pServer->SendRegistration(standalone ? REGISTRATION_START_STANDALONE : REGISTRATION_START);
}

bool CMapLink::NotifyRegister() { return m_pServer->SendRegistration(REGISTRATION_REGISTER); }

bool CMapLink::OnPointAcquisitionSaved(CQuillonDoc* document)
{
    if (!m_bActive)
        return true;
    // The run has ended, but its file is not posted until the user has saved it. Save As
    // and its question run the window's events, and every advise loop on "Acquire" is
    // answered with the name posted, so a request taken meanwhile would be answered with
    // this run's file: until the answer is posted (or the user declined, or it failed),
    // the mapping program's requests are refused as while the run went on.
    m_bActive = false;
    m_bHandingBack = true;
    const bool handedBack = HandBack(document);
    m_bHandingBack = false;
    return handedBack;
}

bool CMapLink::HandBack(CQuillonDoc* document)
{
    if (!document)
        return false;
    document->SaveAs();
    while (document->IsModified()) {
        if (platform::CaptionMessageBox(MainWindow(), IDS_SAVE_FOR_MAP, platform::ApplicationTitle(),
                                        platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false; // declined: nothing is sent
        document->SaveAs();
    }
    const QString path = document->GetPathName();
    // The name travels in a block of fixed size with its terminator; one that does not
    // fit is never cut, since a cut path names another file.
    if ((path.size() + 1) * 2 > maplink::FILENAME_BLOCK_BYTES) {
        platform::AppMessageBoxFormat(MainWindow(), IDS_PATH_TOO_LONG_FOR_MAP, path, QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
        m_pServer->PostAcquisitionFile(QString());
        return false;
    }
    return m_pServer->PostAcquisitionFile(path);
}

bool CMapLink::OnAcquisitionCancelled(CQuillonDoc* /*document*/)
{
    if (m_bActive) {
        m_bActive = false;
        m_pServer->PostAcquisitionFile(QString());
    }
    return true;
}

bool CMapLink::OnAcquireRequest(int count, const QStringList& labels)
{
    m_bActive = true;
    if (CQuillonApp* app = GetQuillonApp())
        app->SetRequestedPoints(count, labels);
    return true;
}

bool CMapLink::OnNotify(bool enable)
{
    if (CQuillonApp* app = GetQuillonApp())
        app->SetNotifyEnabled(enable);
    return true;
}

bool CMapLink::SetBeamVoltage(float volts)
{
    CQuillonApp* app = GetQuillonApp();
    if (!app || !app->m_pGunProperties)
        return true;
    if (app->m_pSystemControl)
        app->m_pGunProperties->RefreshFromControl(*app->m_pSystemControl);
    app->m_pGunProperties->m_fBeamVoltage = volts;
    app->m_pGunProperties->SaveSystemProperties();
    return true;
}
