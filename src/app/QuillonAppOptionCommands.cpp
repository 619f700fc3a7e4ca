// The application's option commands: the options copied into their dialog and, on OK,
// back into the application and saved with the whole settings file.
#include "app/QuillonApp.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/DlgOptionsAcquisition.h"
#include "dialogs/DlgOptionsData.h"

void CQuillonApp::AddOptionCommands()
{
    AddCommand(ID_OPTIONS_ACQUISITION, [this] { OnOptionsAcquisition(); });
    AddCommand(ID_OPTIONS_DATA, [this] { OnOptionsData(); });
}

void CQuillonApp::OnOptionsAcquisition()
{
    CDlgOptionsAcquisition dialog(GetMainFrame());
    dialog.m_bPromptSave = m_bPromptSave;
    dialog.m_bLoadPreviousSettings = m_bLoadPreviousMuxProfileSettings;
    dialog.m_bExportOnSave = m_bExportOnSave;
    dialog.m_bExportSystemInformation = m_bExportSystemInformation;
    dialog.m_bExportGunProperties = m_bExportGunProperties;
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_bPromptSave = dialog.m_bPromptSave;
    m_bLoadPreviousMuxProfileSettings = dialog.m_bLoadPreviousSettings;
    m_bExportOnSave = dialog.m_bExportOnSave;
    m_bExportSystemInformation = dialog.m_bExportSystemInformation;
    m_bExportGunProperties = dialog.m_bExportGunProperties;
    SaveAppProperties();
}

void CQuillonApp::OnOptionsData()
{
    CDlgOptionsData dialog(GetMainFrame());
    dialog.m_nDifferentiatePoints = m_nDifferentiatePoints;
    dialog.m_nSmoothPoints = m_nSmoothPoints;
    dialog.m_nMarkerSearchRange = m_nMarkerSearchRange;
    dialog.m_nReserved = m_nDataOptionsReserved;
    dialog.m_bMarkerDialogWhileTracking = m_bMarkerDialogWhileTracking;
    dialog.m_bMarkAllPeaks = m_bMarkAllElements;
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_nDifferentiatePoints = dialog.m_nDifferentiatePoints;
    m_nSmoothPoints = dialog.m_nSmoothPoints;
    m_nMarkerSearchRange = dialog.m_nMarkerSearchRange;
    m_nDataOptionsReserved = dialog.m_nReserved;
    m_bMarkerDialogWhileTracking = dialog.m_bMarkerDialogWhileTracking;
    m_bMarkAllElements = dialog.m_bMarkAllPeaks;
    SaveAppProperties();
}
