// The view's printing: the print and preview commands, the page count and what each page
// shows, and each page's mapping onto the printer's printable area.
#include "app/QuillonView.h"

#include "acquisition/Acquisition.h"
#include "app/CommandIds.h"
#include "app/PrintFormatterFullPage.h"
#include "app/QuillonApp.h"
#include "platform/Prompts.h"
#include "platform/draw/DrawContext.h"

#include <QPrinter>

using platform::CDC;
using platform::CPrintInfo;
using platform::CRect;

void CQuillonView::AddPrintCommands()
{
    AddCommand(ID_FILE_PRINT, [this]() { OnFilePrint(); });
    AddCommand(ID_FILE_PRINT_PREVIEW, [this]() { OnFilePrintPreview(); });
}

void CQuillonView::OnFilePrint()
{
    CQuillonApp* app = GetQuillonApp();
    if (!app)
        return;
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;
    StartPrintJob(app->GetPrinter(), info);
}

void CQuillonView::OnFilePrintPreview()
{
    CQuillonApp* app = GetQuillonApp();
    if (!app)
        return;
    CPrintInfo prepared;
    prepared.m_bPreview = true;
    if (!OnPreparePrinting(&prepared))
        return;
    // The preview asks for its pages again whenever it needs them (a change of its page
    // setup, say): each time the whole job runs on the printer it gives.
    platform::Prompts().PrintPreview(window(), app->GetPrinter(), [this, prepared](QPrinter* printer) {
        CPrintInfo info = prepared;
        StartPrintJob(*printer, info);
    });
}

void CQuillonView::StartPrintJob(QPrinter& printer, CPrintInfo& info)
{
    if (!platform::PrintOnPrinter(printer, *this, info) && !info.m_bPreview)
        platform::AppMessageBox(window(), QStringLiteral("The document could not be printed."),
                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
    // The graph recorded its plot on the page; the window's next picture records it anew.
    Invalidate();
}

bool CQuillonView::OnPreparePrinting(CPrintInfo* pInfo)
{
    pInfo->m_dialog.selectionOffered = true;
    pInfo->m_dialog.pageRangeOffered = false;
    if (!m_bPrintAllRegions)
        pInfo->m_dialog.selection = true;
    CQuillonApp* app = GetQuillonApp();
    if (!app)
        return false;
    // The job carries the document's title: the print dialog proposes it as the name of a
    // file printed to, and a PDF keeps it as its title.
    app->GetPrinter().setDocName(m_document.GetDocumentTitle());
    return platform::DoPreparePrinting(pInfo, app->GetPrinter(), window());
}

void CQuillonView::OnBeginPrinting(CDC*, CPrintInfo* pInfo)
{
    m_pPrintFormatter = std::make_unique<CPrintFormatterFullPage>();
    const QWidget* main = window();
    m_pPrintFormatter->SetMainWindowClientRect(CRect(0, 0, main->width(), main->height()));
    m_bPrintAllRegions = !pInfo->PrintSelection();
    CAcquisition* acquisition = GetShownAcquisition();
    if (m_bPrintAllRegions && acquisition && (acquisition->IsDepthProfile() || acquisition->IsMultiplex()))
        pInfo->SetMaxPage(static_cast<int>(acquisition->GetRegionNames().size()) + 1);
}

void CQuillonView::OnPrepareDC(CDC* pDC, CPrintInfo*)
{
    // The printable area, 0 .. 32767 both ways with y downward, as on the screen.
    pDC->MapLogicalSquare(CRect(0, 0, pDC->GetDeviceCaps(platform::HORZRES), pDC->GetDeviceCaps(platform::VERTRES)));
}

void CQuillonView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!acquisition || !m_pPrintFormatter)
        return;
    QString region = m_strRegion;
    if (m_bPrintAllRegions && (acquisition->IsDepthProfile() || acquisition->IsMultiplex())) {
        region.clear();
        if (pInfo->m_nCurPage >= 2) {
            const QStringList names = acquisition->GetRegionNames();
            const int index = pInfo->m_nCurPage - 2;
            if (index >= names.size())
                return;
            region = names.at(index);
        }
    }
    m_pPrintFormatter->PrintPage(pDC, pInfo, &m_document, acquisition, m_rectZoom, region, m_nCycle);
}

void CQuillonView::OnEndPrinting(CDC*, CPrintInfo*)
{
    m_pPrintFormatter.reset();
}
