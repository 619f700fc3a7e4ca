// The application's side of multi-point runs and of the end of a run: the mapping
// program's requests and reports, the automation run's completion and batch feedback.
#include "app/QuillonApp.h"

#include "acquisition/Multiplex.h"
#include "app/MainFrame.h"
#include "app/QuillonDoc.h"
#include "instrument/DialogRoutines.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

namespace {

MapLinkFactory& LinkFactory()
{
    static MapLinkFactory factory;
    return factory;
}

AutomationControlFactory& AutomationFactory()
{
    static AutomationControlFactory factory;
    return factory;
}

} // namespace

void SetMapLinkFactory(MapLinkFactory factory) { LinkFactory() = std::move(factory); }

std::unique_ptr<IMapLink> CreateMapLink()
{
    return LinkFactory() ? LinkFactory()() : nullptr;
}

void SetAutomationControlFactory(AutomationControlFactory factory) { AutomationFactory() = std::move(factory); }

std::unique_ptr<IAutomationControl> CreateAutomationControl()
{
    return AutomationFactory() ? AutomationFactory()() : nullptr;
}

bool CQuillonApp::SetRequestedPoints(int count, const QStringList& labels)
{
    ActivateMainWindow();
    m_nRequestedPoints = count;
    m_requestedPoints.clear();
    return CopyStringList(m_requestedPoints, labels);
}

void CQuillonApp::SetNotifyEnabled(bool enabled)
{
    if (enabled)
        ActivateMainWindow();
    m_bNotifyEnabled = enabled;
}

bool CQuillonApp::MoveBeamToPoint(int index)
{
    // Without the link no program answers.
    return m_pMapLink && m_pMapLink->MoveBeam(index);
}

void CQuillonApp::StartMapRegistration(bool survey)
{
    if (m_pMapLink)
        m_pMapLink->NotifyStart(survey);
}

void CQuillonApp::RegisterWithMap()
{
    if (m_pMapLink)
        m_pMapLink->NotifyRegister();
}

void CQuillonApp::ReportPointAcquired(CQuillonDoc* document)
{
    m_nRequestedPoints = 1;
    // The link saves the document and posts its name to the mapping program.
    if (m_pMapLink)
        m_pMapLink->OnPointAcquisitionSaved(document);
}

void CQuillonApp::CancelPointAcquisition(CQuillonDoc* document)
{
    m_nRequestedPoints = 1;
    // The link posts an empty file name to the mapping program.
    if (m_pMapLink)
        m_pMapLink->OnAcquisitionCancelled(document);
}

void CQuillonApp::ShowBatchFeedback(const QString& text)
{
    if (!m_bBatchFeedback)
        return;
    platform::CaptionMessageBox(m_pMainFrame.get(), text, platform::LoadStringResource(CQuillonDoc::IDS_BATCH_CONTROL_CAPTION),
                                platform::MB_OK | platform::MB_ICONINFORMATION);
}

bool CQuillonApp::NotifyAutomationComplete(CAcquisition* acquisition)
{
    return m_pAutomationControl && m_pAutomationControl->OnAcquisitionComplete(acquisition) != 0;
}

bool CQuillonApp::AutoCalibrateMultiplex(CAcquisition* acquisition)
{
    // Every multiplex is an AES one: it is checked, and its end is handled whatever the
    // check found.
    CMultiplex* multiplex = acquisition ? acquisition->AsMultiplex() : nullptr;
    if (!multiplex || multiplex->GetTechnique() != TECHNIQUE_AES)
        return false;
    multiplex->AutoCalibrate();
    return true;
}

void CQuillonApp::SetSequenceMultiplierVoltage(CQuillonDoc* document, float volts)
{
    if (document)
        document->m_fSequenceMultiplierVoltage = volts;
}

bool CQuillonApp::GetSequenceMultiplierVoltage(CQuillonDoc* document, float& volts) const
{
    return document && document->GetSequenceMultiplierVoltage(volts);
}
