// The automation run: the run thread that executes the schedule's events one after the
// other, the status texts, Stop Now, the end of an automation acquisition and the window.
#include "automation/AutomationControl.h"

#include "app/MainFrame.h"
#include "app/QuillonApp.h"
#include "automation/DlgAutomation.h"
#include "platform/Messages.h"
#include "platform/UiBridge.h"

bool CAutomationControl::StartRun()
{
    if (m_bRun)
        return false;
    // The last run's thread may still be sending its last texts: it ends first.
    m_runThread.WaitAll();
    StartLog();
    m_bStopRequested = false;
    m_bRun = true;
    m_bThreadActive = true;
    m_runThread.Start([this] { AutomationRunThread(); });
    return true;
}

void CAutomationControl::StopNow()
{
    m_bStopRequested = true;
    if (CAutomationEvent* event = m_pCurrentEvent.load())
        event->m_bCancel = true;
}

void CAutomationControl::SetStatusText(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        m_strStatusText = text;
    }
    QString sent = text;
    platform::SendToMainWindow(platform::WM_SET_STATUS_TEXT, reinterpret_cast<platform::WPARAM>(&sent), 0);
    SendToDialog(platform::WM_AUTOMATION_STATUS, reinterpret_cast<platform::WPARAM>(&sent));
}

QString CAutomationControl::GetStatusText() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_strStatusText;
}

void CAutomationControl::SetRunFailure(const QString& reason)
{
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        m_strRunFailure = reason;
    }
    SetStatusText(reason);
}

QString CAutomationControl::TakeRunFailure()
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    QString reason = m_strRunFailure;
    m_strRunFailure.clear();
    return reason;
}

platform::LRESULT CAutomationControl::SendToDialog(unsigned message, platform::WPARAM wParam, platform::LRESULT without)
{
    platform::IMessageTarget* target = m_pDialogTarget.load();
    if (!target)
        return without;
    return platform::SendMessageToTarget(target, message, wParam, 0);
}

int CAutomationControl::OnAcquisitionComplete(CAcquisition* acquisition)
{
    CAutomationEvent* event = m_pCurrentEvent.load();
    return event ? event->OnAcquisitionDone(acquisition, true) : 0;
}

void CAutomationControl::ClearDialog(CDlgAutomation* dialog)
{
    if (m_pDialog == dialog) {
        m_pDialogTarget = nullptr;
        m_pDialog = nullptr;
    }
}

void CAutomationControl::ShowAutomationDialog()
{
    if (m_pDialog) {
        m_pDialog->showNormal();
        m_pDialog->raise();
        m_pDialog->activateWindow();
        return;
    }
    m_pDialog = new CDlgAutomation(this, OwnerWindow());
    m_pDialogTarget = m_pDialog;
}

void CAutomationControl::AutomationRunThread()
{
    bool completed = true;
    for (int i = 0; i < m_schedule.GetCount(); ++i) {
        CAutomationEvent* event = m_schedule.GetAt(i);
        // A Stop Now between two events ends the run before the next one.
        if (m_bStopRequested || m_bQuit) {
            completed = false;
            break;
        }
        QString listText;
        event->GetListText(listText);
        SetStatusText(QStringLiteral("Automation Run (") + listText + QLatin1Char(')'));
        // The cancel flag is cleared before the event becomes current, so a Stop Now from
        // that moment on is kept for it.
        event->m_bCancel = false;
        m_pCurrentEvent = event;
        if (m_bStopRequested)
            event->m_bCancel = true;
        LogEventStart(event);
        if (event->Execute(*this) == 0) {
            LogEventEnd(event, false);
            m_pCurrentEvent = nullptr;
            completed = false;
            break;
        }
        m_pCurrentEvent = nullptr;
        LogEventEnd(event, true);
        // Without a window the run goes on; a window's 0 (a pause) ends it.
        if (SendToDialog(platform::WM_AUTOMATION_EVENT_DONE, reinterpret_cast<platform::WPARAM>(event), 1) == 0) {
            completed = false;
            break;
        }
    }
    if (completed) {
        LogScheduleCompleted();
        SendToDialog(platform::WM_AUTOMATION_SCHEDULE_DONE, 0);
    }
    m_bRun = false;
    SetStatusText(QString());
    SendToDialog(platform::WM_AUTOMATION_RUN_ENDED, 0);
    m_bThreadActive = false;
}
