// Print jobs of a view: the state of one job (which pages, the choice made in the print
// dialog, the page's drawing rectangle) and the run of its pages on a printer or any
// paged device, in the order the view's print steps expect them.
#pragma once

#include "platform/Prompts.h"
#include "platform/draw/Geometry.h"

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace platform {

class CDC;

struct CPrintInfo {
    bool m_bPreview = false;   // the pages go to a preview, not to paper
    PrintDialogRequest m_dialog; // the print dialog's flags, and the choice made in it
    int m_nMinPage = 1;
    int m_nMaxPage = 0;        // 0: not set; one page is printed
    int m_nCurPage = 1;        // the page being printed (1-based)
    CRect m_rectDraw;          // the page's printable area in logical units of its mapping

    // The user chose Selection (rather than all pages).
    bool PrintSelection() const { return m_dialog.selection; }
    void SetMaxPage(int page) { m_nMaxPage = page; }
    // The last page of the job.
    int LastPage() const { return m_nMaxPage > 0 ? m_nMaxPage : m_nMinPage; }
};

// What a printing window does in a job: prepare (the print dialog), begin, map and
// print each page, end.
class CPrintView {
public:
    virtual ~CPrintView() = default;
    // False ends the job before it starts (the dialog was cancelled).
    virtual bool OnPreparePrinting(CPrintInfo* pInfo) = 0;
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
    // The mapping of one page.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
};

// The framework's part of the preparation: for a preview the preselected choice stands;
// otherwise the print dialog runs on printer. False when the dialog was cancelled.
bool DoPreparePrinting(CPrintInfo* pInfo, QPrinter& printer, QWidget* owner);

// Runs the pages of a job through painter, already active on the first page's device:
// OnBeginPrinting once, then for each page its mapping, the page's drawing rectangle and
// OnPrint, with newPage called between pages, and OnEndPrinting at the end. False when
// a new page could not be started (the pages before it are printed).
bool RunPrintJob(QPainter& painter, const std::function<bool()>& newPage, CPrintView& view, CPrintInfo& info);
// The same on a printer (or a preview's printer); false when it could not start.
bool PrintOnPrinter(QPrinter& printer, CPrintView& view, CPrintInfo& info);

} // namespace platform
