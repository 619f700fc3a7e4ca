// Running the events on the run thread, and the acquisition event's work on the UI
// thread: opening and starting its template, cancelling it, and saving it at its end.
#include "automation/AutomationControl.h"
#include "automation/AutomationEventAcquisition.h"
#include "automation/AutomationEventSputter.h"
#include "automation/AutomationEventStageIndex.h"
#include "automation/AutomationEventStageLS.h"

#include "acquisition/Acquisition.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "instrument/Sputter.h"
#include "instrument/SystemControl.h"
#include "platform/Clock.h"
#include "platform/DocTemplate.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/UiBridge.h"
#include "platform/WindowState.h"


#include <chrono>
#include <thread>

namespace {

// How long the run thread sleeps between looks at an acquisition's busy flag.
constexpr auto kBusyPoll = std::chrono::milliseconds(5);
constexpr int64_t kWaitMilliseconds = 500;
constexpr int kStageWaits = 120;

void Wait() { platform::Clock().BusyWaitMilliseconds(kWaitMilliseconds); }

// Whether the document is still one of the program's open documents.
bool IsDocumentOpen(const CQuillonDoc* document)
{
    const CQuillonApp* app = GetQuillonApp();
    if (!document || !app || !app->GetDocTemplate())
        return false;
    for (const platform::CDocument* open : app->GetDocTemplate()->GetDocuments()) {
        if (open == document)
            return true;
    }
    return false;
}

} // namespace

// ---- Stage kinds ------------------------------------------------------------------------

int CAutomationEventStageIndex::Execute(CAutomationControl& /*control*/)
{
    m_bDone = true;
    return 1;
}

int CAutomationEventStageLS::Execute(CAutomationControl& control)
{
    for (int i = 0; i < kStageWaits; ++i) {
        Wait();
        if (m_bCancel || control.IsQuitting()) {
            m_bCancel = false;
            return 0;
        }
    }
    m_bDone = true;
    return 1;
}

// ---- Sputter ----------------------------------------------------------------------------

int CAutomationEventSputter::Execute(CAutomationControl& control)
{
    CSputter sputter;
    if (const CQuillonApp* app = GetQuillonApp())
        sputter.SetControl(app->m_pSystemControl.get());
    if (!sputter.Start(nullptr, m_fMinutes)) {
        control.SetRunFailure(QStringLiteral("Automation stopped: another sputter is running."));
        return 0;
    }
    while (sputter.IsRunning()) {
        Wait();
        if (m_bCancel || control.IsQuitting()) {
            sputter.Stop(nullptr);
            m_bCancel = false;
            return 0;
        }
    }
    m_bDone = true;
    return 1;
}

// ---- Acquisition ------------------------------------------------------------------------

int CAutomationEventAcquisition::Execute(CAutomationControl& control)
{
    // The log's end of this event names only a file this execution wrote.
    m_strSavedFilePath.clear();
    m_bSaveFailed = false;
    m_pControl = &control;
    m_bBusy = true;
    const platform::LRESULT started = platform::SendToMainWindow(
        platform::WM_AUTOMATION_START_ACQUISITION,
        reinterpret_cast<platform::WPARAM>(static_cast<IAutomationAcquisitionRequest*>(this)), 0);
    if (started != 1) {
        // Nothing will end this event: it ends at once.
        m_bBusy = false;
        control.SetRunFailure(QStringLiteral("Automation stopped: the template %1 could not be opened and started.")
                                  .arg(m_strTemplatePath));
        return 0;
    }
    while (m_bBusy) {
        if (m_bCancel || control.IsQuitting()) {
            const platform::LRESULT answer = platform::SendToMainWindow(
                platform::WM_AUTOMATION_CANCEL_ACQUISITION,
                reinterpret_cast<platform::WPARAM>(static_cast<IAutomationAcquisitionRequest*>(this)), 0);
            if (answer > 0 || control.IsQuitting()) {
                m_bCancel = false;
                return 0;
            }
        }
        std::this_thread::sleep_for(kBusyPoll);
    }
    if (m_bSaveFailed)
        return 0;
    m_bDone = true;
    return 1;
}

platform::LRESULT CAutomationEventAcquisition::StartTemplateAcquisition()
{
    m_pDocument = nullptr;
    m_pAcquisition = nullptr;
    CQuillonApp* app = GetQuillonApp();
    // The board serves one run at a time, also while a document's Start waits for the
    // mapping program on its way to one.
    if (!app || app->IsAcquisitionUnderWay())
        return 0;
    m_pDocument = dynamic_cast<CQuillonDoc*>(app->OpenDocumentFile(m_strTemplatePath));
    if (!m_pDocument)
        return 0;
    m_pAcquisition = m_pDocument->GetCurrentAcquisition();
    if (!m_pAcquisition)
        return 0;
    const int result = m_pAcquisition->Start(m_pDocument, 0.0f, true, 0);
    // As the document's Start does: the run holds the board until its completion step.
    if (result == 1)
        app->m_bAcquiring = true;
    return result;
}

platform::LRESULT CAutomationEventAcquisition::CancelTemplateAcquisition()
{
    // The user may have closed a template whose acquisition ended without data.
    if (m_pAcquisition && IsDocumentOpen(m_pDocument))
        m_pAcquisition->m_nStopRequest = STOP_NOW;
    return 1;
}

int CAutomationEventAcquisition::OnAcquisitionDone(CAcquisition* acquisition, bool save)
{
    // Only the acquisition this event started ends it.
    if (!acquisition || acquisition != m_pAcquisition || !m_bBusy)
        return 0;
    bool saved = true;
    if (save)
        saved = SaveAcquisitionFile();
    if (saved)
        platform::PostToMainWindow(platform::WM_AUTOMATION_ACQUISITION_SAVED,
                                   reinterpret_cast<platform::WPARAM>(m_pDocument), 0);
    m_bSaveFailed = !saved;
    m_bBusy = false;
    return 1;
}

bool CAutomationEventAcquisition::SaveAcquisitionFile()
{
    if (!m_pDocument || !m_pControl)
        return false;
    const QString path = m_pControl->GetSaveFolder() + BuildSaveFileName() + QStringLiteral(".qln");
    // Written as File > Save writes a document (the compound file with its pictures), but
    // never over a file already there: an earlier run's or another event's document stays
    // and this one takes the first free name.
    QString error;
    QString saved;
    if (!m_pDocument->WriteDocumentFile(path, &error, platform::ExistingFile::KeepAndNumber, &saved)) {
        // The document stays open and modified, so nothing of it is lost.
        m_pDocument->SetModifiedFlag(true);
        const QString text =
            platform::LoadStringResource(CAutomationControl::IDS_ACQUISITION_NOT_SAVED).arg(path, error);
        platform::AppMessageBox(CAutomationControl::OwnerWindow(), text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    m_strSavedFilePath = saved;
    m_pDocument->SetPathName(m_strSavedFilePath);
    platform::CWindowState::AddRecentFile(m_strSavedFilePath);
    m_pDocument->SetModifiedFlag(false);
    return true;
}
