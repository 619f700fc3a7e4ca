// The application's option commands: the options copied into their dialog and, on OK,
// back into the application and saved with the whole settings file.
#include "app/QuillonApp.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/DlgOptionsAcquisition.h"
#include "dialogs/DlgOptionsData.h"
#include "dialogs/DlgOptionsView.h"
#include "dialogs/PageOptionsViewAnnotations.h"
#include "dialogs/PageOptionsViewFonts.h"
#include "dialogs/PageOptionsViewGeneral.h"
#include "dialogs/PageOptionsViewGraph.h"
#include "dialogs/PageOptionsViewLine.h"

// Each option command opens its own dialog with copies of the application's values; nothing in the
// application changes unless the dialog is accepted.
void CQuillonApp::AddOptionCommands()
{
    AddCommand(ID_OPTIONS_ACQUISITION, [this] { OnOptionsAcquisition(); });
    AddCommand(ID_OPTIONS_DATA, [this] { OnOptionsData(); });
    AddCommand(ID_OPTIONS_VIEW, [this] { OnOptionsView(); });
}

void CQuillonApp::OnOptionsAcquisition()
{
    CDlgOptionsAcquisition dialog(GetMainFrame());
    // The dialog starts from the current members, so Cancel (the early return below) leaves every
    // member and the settings file as they were.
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
    // SaveAppProperties writes every option in the settings walk, not just these five, and then
    // publishes the new values.
    SaveAppProperties();
}

void CQuillonApp::OnOptionsData()
{
    CDlgOptionsData dialog(GetMainFrame());
    // The reserved value is copied out and back in unchanged by this code, so accepting the dialog
    // keeps whatever the settings file held.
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

void CQuillonApp::OnOptionsView()
{
    CDlgOptionsView sheet(GetMainFrame());
    // A reference into the application's own view options: the write-back below edits them in
    // place.
    ViewOptions& view = m_viewOptions;
    CPageOptionsViewGeneral& general = sheet.General();
    general.m_bRegionsOwnWindow = view.m_bRegionsOwnWindow;
    general.m_bDisplayPreviousSurveyData = view.m_bDisplayPreviousSurveyData;
    CPageOptionsViewFonts& fonts = sheet.Fonts();
    fonts.m_axisTitleFont = view.m_axisTitleFont;
    fonts.m_axisLabelFont = view.m_axisLabelFont;
    fonts.m_bVerticalMarkers = view.m_bVerticalMarkers;
    fonts.m_bAlignmentLargeFonts = view.m_bAlignmentLargeFonts;
    CPageOptionsViewGraph& graph = sheet.Graph();
    graph.m_bShowGrid = view.m_bShowGrid;
    graph.m_bShowTickMarks = view.m_bShowTickMarks;
    // The page shows depth units as an index where 0 means angstroms. For example,
    // m_bProfileDepthAngstroms true gives 0; a page value of 1 on OK turns it false.
    graph.m_nDepthUnits = view.m_bProfileDepthAngstroms ? 0 : 1;
    graph.m_bZeroBaseline = view.m_bProfileZeroBaseline;
    graph.m_nRegionOrder = view.m_nMultiplexRegionOrder;
    CPageOptionsViewLine& line = sheet.Line();
    // Entries gives pointers to the view's line styles. The same list is used to fill the page and
    // to write back, so the page's m_lineStyles must hold at least entries.size() styles.
    const auto entries = CPageOptionsViewLine::Entries(view);
    for (size_t i = 0; i < entries.size(); ++i)
        line.m_lineStyles[i] = *entries[i];
    line.m_nProfileRepeat = view.m_nProfileLineStyleRepeat;
    line.m_nMultiplexRepeat = view.m_nMultiplexLineStyleRepeat;
    CPageOptionsViewAnnotations& annotations = sheet.Annotations();
    annotations.m_nTabCharacters = view.m_nAnnotationTabCharacters;
    annotations.m_bCreateAcTables = view.m_bCreateAcTables;
    annotations.m_bDisplayAcOnMarkers = view.m_bDisplayAcOnMarkers;
    annotations.m_bCreateAcTableMultiplex = view.m_bCreateAcTableMultiplex;
    annotations.m_strTableHeading = view.m_strAcTableHeading;
    annotations.m_nDecimalPlaces = view.m_nAcDecimalPlaces;
    // Cancel returns before any write-back, so edits made on any page are dropped.
    if (sheet.exec() != QDialog::Accepted)
        return;

    view.m_bRegionsOwnWindow = general.m_bRegionsOwnWindow;
    view.m_bDisplayPreviousSurveyData = general.m_bDisplayPreviousSurveyData;
    view.m_axisTitleFont = fonts.m_axisTitleFont;
    view.m_axisLabelFont = fonts.m_axisLabelFont;
    view.m_bVerticalMarkers = fonts.m_bVerticalMarkers;
    view.m_bAlignmentLargeFonts = fonts.m_bAlignmentLargeFonts;
    view.m_bShowGrid = graph.m_bShowGrid;
    view.m_bShowTickMarks = graph.m_bShowTickMarks;
    view.m_bProfileDepthAngstroms = graph.m_nDepthUnits == 0;
    view.m_bProfileZeroBaseline = graph.m_bZeroBaseline;
    // A negative region order from the page becomes REGION_ORDER_ENERGY; other values are stored
    // as they are and checked only when written as text.
    view.m_nMultiplexRegionOrder = graph.m_nRegionOrder < 0 ? REGION_ORDER_ENERGY : graph.m_nRegionOrder;
    for (size_t i = 0; i < entries.size(); ++i)
        *entries[i] = line.m_lineStyles[i];
    view.m_nProfileLineStyleRepeat = line.m_nProfileRepeat;
    view.m_nMultiplexLineStyleRepeat = line.m_nMultiplexRepeat;
    view.m_nAnnotationTabCharacters = annotations.m_nTabCharacters;
    view.m_bCreateAcTables = annotations.m_bCreateAcTables;
    view.m_bDisplayAcOnMarkers = annotations.m_bDisplayAcOnMarkers;
    view.m_bCreateAcTableMultiplex = annotations.m_bCreateAcTableMultiplex;
    view.m_strAcTableHeading = annotations.m_strTableHeading;
    view.m_nAcDecimalPlaces = annotations.m_nDecimalPlaces;
    SaveAppProperties();
    // The refresh comes after SaveAppProperties, which has already published m_viewOptions, so
    // open documents redraw with the new options.
    RefreshAllDocuments();
}
