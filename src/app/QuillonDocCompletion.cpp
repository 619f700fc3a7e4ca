// The document's completion step, run for every WM_ACQUISITION_PROGRESS inside the
// worker's blocking send: redraws while the run goes on, and at its end finishes it,
// reports it, offers Save As or moves a multi-point sequence to its next point.
#include "app/QuillonDoc.h"

#include "acquisition/Acquisition.h"
#include "app/QuillonApp.h"
#include "platform/Prompts.h"

bool CQuillonDoc::OnAcquisitionFinished(platform::LPARAM code)
{
    CQuillonApp* app = GetQuillonApp();
    CAcquisition* acquisition = GetCurrentAcquisition();
    if (!app || !acquisition)
        return false;

    // 1. A run in progress: redraw.
    if (acquisition->m_bAcquiring) {
        RedrawForProgress(*app, code);
        return true;
    }

    // Save As is offered only to a user at the program: not while the mapping program or
    // batch control drives it, and only when the option asks for it.
    bool prompt = !app->IsMapLinkActive() && !app->m_bBatchFeedback && app->m_bPromptSave;

    // 2. A run that set up the hardware: every survey and alignment, a single or
    // continued multiplex or depth profile, the first point of their sequences.
    if (acquisition->m_bHardwareRun) {
        prompt = prompt && !acquisition->IsAlignment();
        const int lastPoint = GetAcquisitionCount() - 1;
        if (acquisition->m_nPointsRemaining == 0 &&
            (m_nSequencePoint == -1 || m_nSequencePoint == lastPoint || !acquisition->m_bComplete))
            return FinishRun(*app, *acquisition, prompt, code);
        return AdvanceRun(*app);
    }

    // 3. A later point of a multiplex or depth-profile sequence.
    if (m_nSequencePoint == acquisition->m_nPointsRemaining) {
        // The last point of a pass.
        m_nSequencePoint = -1;
        m_bSequencePassDone = true;
        // The run ends when its cycles are done or it was stopped now.
        const bool complete = acquisition->m_bComplete;
        if (complete || acquisition->m_nStopRequest == STOP_NOW) {
            app->m_bAcquiring = false;
            m_bStopAtEnd = false;
            FinishAllAcquisitions();
            if (complete) {
                app->ReportPointAcquired(this);
                if (prompt)
                    SaveAs();
            } else {
                app->CancelPointAcquisition(this);
            }
            UpdateAllViews(nullptr, HINT_ACQUISITION_DATA);
            return true;
        }
        // Cycles are left: the next pass over the points.
    }
    return AdvanceRun(*app);
}

void CQuillonDoc::RedrawForProgress(CQuillonApp& app, platform::LPARAM code)
{
    if (app.m_bNotifyEnabled && code == platform::PROGRESS_SWEEP_DONE)
        app.RegisterWithMap();
    else if (code == platform::PROGRESS_STARTED)
        UpdateAllViews(nullptr, HINT_REFRESH_DESCRIPTION);
    UpdateAllViews(nullptr, HINT_ACQUISITION_DATA);
}

bool CQuillonDoc::FinishRun(CQuillonApp& app, CAcquisition& acquisition, bool prompt, platform::LPARAM code)
{
    app.m_bAcquiring = false;
    if (acquisition.m_bComplete) {
        app.ReportPointAcquired(this);
        app.ShowBatchFeedback(QStringLiteral("Acquisition Complete"));
        if (!app.NotifyAutomationComplete(&acquisition) && !app.AutoCalibrateMultiplex(&acquisition) && prompt)
            SaveAs();
    } else {
        app.CancelPointAcquisition(this);
    }
    m_bStopAtEnd = false;
    RedrawForProgress(app, code);
    return true;
}

bool CQuillonDoc::AdvanceRun(CQuillonApp& app)
{
    if (AdvanceToNextPoint(m_bSequencePassDone))
        return true;
    app.m_bAcquiring = false;
    app.CancelPointAcquisition(this);
    return false;
}

void CQuillonDoc::FinishAllAcquisitions()
{
    for (const auto& acquisition : m_acquisitions)
        acquisition->FinishAcquisition();
}

bool CQuillonDoc::AdvanceToNextPoint(bool passDone)
{
    CQuillonApp* app = GetQuillonApp();
    // There is no point after the last one (from -1 the next pass starts at point 0).
    if (!app || m_nSequencePoint + 1 >= GetAcquisitionCount())
        return false;

    // A Stop at End given during one point carries to the next.
    const CAcquisition* ended = GetCurrentAcquisition();
    const int keptStopRequest = ended ? ended->m_nStopRequest.load() : STOP_NONE;

    ++m_nSequencePoint;
    m_nCurrent = m_nSequencePoint;
    if (app->m_bNotifyEnabled)
        app->RegisterWithMap();
    if (!app->MoveBeamToPoint(m_nSequencePoint)) {
        platform::AppMessageBox(OwnerWindow(), IDS_MAP_NOT_RESPONDING, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    UpdateAllViews(nullptr, HINT_ACQUISITION_RESET);

    CAcquisition* next = GetCurrentAcquisition();
    // A point that does not start sends no more progress, so the sequence ends here.
    if (passDone)
        return next->StartNextPoint(this) == 1;
    if (next->Start(this, 0.0f, false, app->m_nRequestedPoints - 1) != 1)
        return false;
    next->m_nStopRequest = keptStopRequest;
    return true;
}
