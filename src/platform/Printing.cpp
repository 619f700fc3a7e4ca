// Print jobs: the print dialog's part and the run of a job's pages.
#include "platform/Printing.h"

#include "platform/draw/DrawContext.h"

#include <QPainter>
#include <QPrinter>

namespace platform {

bool DoPreparePrinting(CPrintInfo* pInfo, QPrinter& printer, QWidget* owner)
{
    // When Selection is not offered, the choice is cleared so that PrintSelection cannot report
    // it.
    if (!pInfo->m_dialog.selectionOffered)
        pInfo->m_dialog.selection = false;
    if (pInfo->m_bPreview)
        return true;
    pInfo->m_dialog.owner = owner;
    return Prompts().PrintDialog(printer, pInfo->m_dialog);
}

bool RunPrintJob(QPainter& painter, const std::function<bool()>& newPage, CPrintView& view, CPrintInfo& info)
{
    {
        // Each phase gets its own CDC over the same painter; the begin phase's CDC is gone before
        // the first page.
        CDC dc(&painter);
        dc.SetPrinting(true);
        view.OnBeginPrinting(&dc, &info);
    }
    bool whole = true;
    // With m_nMaxPage 0, only m_nMinPage is printed; with 1 and 3, pages 1 to 3 print, with
    // newPage called before pages 2 and 3.
    const int last = info.LastPage();
    for (info.m_nCurPage = info.m_nMinPage; info.m_nCurPage <= last; ++info.m_nCurPage) {
        // When a new page cannot be started, the loop stops, but OnEndPrinting below still runs.
        if (info.m_nCurPage > info.m_nMinPage && !newPage()) {
            whole = false;
            break;
        }
        CDC dc(&painter);
        dc.SetPrinting(true);
        view.OnPrepareDC(&dc, &info);
        // The device's size in pixels is turned into logical units through the mapping OnPrepareDC
        // has just set.
        CRect draw(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        dc.DPtoLP(&draw);
        info.m_rectDraw = draw;
        view.OnPrint(&dc, &info);
    }
    {
        CDC dc(&painter);
        dc.SetPrinting(true);
        view.OnEndPrinting(&dc, &info);
    }
    return whole;
}

bool PrintOnPrinter(QPrinter& printer, CPrintView& view, CPrintInfo& info)
{
    QPainter painter;
    // When the painter cannot start on the printer, the view is never called.
    if (!painter.begin(&printer))
        return false;
    const bool whole = RunPrintJob(painter, [&] { return printer.newPage(); }, view, info);
    painter.end();
    return whole;
}

} // namespace platform
