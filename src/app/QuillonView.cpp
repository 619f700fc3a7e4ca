// The view of a document: drawing, zoom, selectors, information bar, commands and hints.
#include "app/QuillonView.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/Acquisition.h"
#include "acquisition/DepthProfile.h"
#include "app/CommandIds.h"
#include "app/QuillonApp.h"
#include "app/QuillonCntrItem.h"
#include "app/UpdateHints.h"
#include "app/ViewDocument.h"
#include "app/ViewFrame.h"
#include "app/PrintFormatterFullPage.h"
#include "graph/Annotation.h"
#include "graph/Graph.h"
#include "graph/ViewOptions.h"
#include "platform/draw/DrawContext.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <mutex>

using platform::CCmdUI;
using platform::CDC;
using platform::CRect;

namespace {

const QString kAll = QStringLiteral("All");

// The context menu of the view: its commands and texts; 0 is a separator.
struct ContextMenuItem {
    unsigned id;
    const char16_t* text;
};
constexpr ContextMenuItem kContextMenu[] = {
    {ID_ACQUISITION_START, u"&Acquire"}, {ID_ACQUISITION_SETTINGS, u"&Settings..."}, {0, nullptr},
    {ID_EDIT_CUT, u"Cu&t"}, {ID_EDIT_COPY, u"&Copy"}, {ID_EDIT_PASTE, u"&Paste"},
};
// Where the keyboard opens the context menu, from the view's top-left corner.
constexpr int kContextMenuOffset = 5;

} // namespace

// The view starts on the document's current point; the information bar label is made with no
// parent, so the frame can place it and the destructor must delete it.
CQuillonView::CQuillonView(IViewDocument& document, IViewFrame* frame, QWidget* parent)
    : CImageBackedWidget(parent), m_document(document), m_frame(frame), m_nPoint(document.GetCurrentIndex())
{
    // The point is the document's from the start: a window may be activated before its
    // initial update, and its activation must not move the document's point.

    // The information bar sits at the left of the view's frame; the frame places it. Its
    // lines are not wrapped: each label stands with its value, and the bar takes the width
    // its longest line needs at its font.
    m_infoBar = new QLabel();
    m_infoBar->setObjectName(QStringLiteral("IDC_1825"));
    m_infoBar->setWordWrap(false);
    m_infoBar->setTextFormat(Qt::PlainText);
    m_infoBar->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Strong focus lets the view take the keyboard by click or Tab, so that Left, Right and Enter
    // reach keyPressEvent as its cursor and marker commands.
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button held move the tracking cursor.
    setMouseTracking(true);
    // The command and update handlers are added here, so the view answers the router from
    // construction on, before its initial update.
    AddCommands();
}

CQuillonView::~CQuillonView()
{
    // The marker dialog goes first, while the view it belongs to still exists.
    DestroyMarkerDialog();
    // The label has no parent, so nothing else deletes it; deleting a null pointer does nothing.
    delete m_infoBar.data();
}

// ---- Point, acquisition, graph ---------------------------------------------------------

int CQuillonView::GetPoint() const
{
    // The point stays inside the document's list, whatever the list became since.
    const int count = m_document.GetAcquisitionCount();
    // Clamps a stale point into the list: with 3 acquisitions, a stored 5 gives 2 and a stored -1
    // gives 0. An empty list also gives 0, which callers must guard against.
    if (count <= 0 || m_nPoint < 0)
        return 0;
    return m_nPoint < count ? m_nPoint : count - 1;
}

CAcquisition* CQuillonView::GetShownAcquisition() const
{
    // Needed because GetPoint gives 0 even for an empty list, and index 0 would not exist.
    if (m_document.GetAcquisitionCount() <= 0)
        return nullptr;
    return m_document.GetAcquisition(GetPoint());
}

CGraph* CQuillonView::GetShownGraph() const
{
    CAcquisition* acquisition = GetShownAcquisition();
    // An empty region asks the acquisition for its whole graph; the "All" choice is stored that
    // way.
    return acquisition ? acquisition->GetGraph(m_strRegion) : nullptr;
}

bool CQuillonView::IsActiveView() const
{
    // A view with no frame is never the active one.
    return m_frame && m_frame->GetActiveQuillonView() == this;
}

QStringList CQuillonView::GetRegionNames(CAcquisition* acquisition) const
{
    return acquisition ? acquisition->GetRegionNames() : QStringList();
}

bool CQuillonView::GetCycleInfo(CAcquisition* acquisition, CycleInfo* info) const
{
    // Only a depth profile has cycles; for anything else info is left untouched and false tells
    // the caller not to read it.
    const CDepthProfile* profile = acquisition ? acquisition->AsDepthProfile() : nullptr;
    if (!profile || !info)
        return false;
    // Count includes the pre-sputter cycles: with 5 cycles and 2 pre-sputter, the cycle selector
    // shows -2, -1, 0, 1, 2.
    info->count = profile->m_nCycles;
    info->preSputter = profile->m_nPreSputterCycles;
    info->acquiring = profile->m_nCurrentCycle;
    return true;
}

bool CQuillonView::EditXAxis(CAcquisition* acquisition)
{
    CDepthProfile* profile = acquisition ? acquisition->AsDepthProfile() : nullptr;
    // True only when the profile's dialog changed the axis, which is what makes the expand command
    // update the document.
    return profile && profile->EditXAxis();
}

// ---- Lifecycle -------------------------------------------------------------------------

void CQuillonView::OnInitialUpdate()
{
    // Takes the document's point again, since it may have moved between construction and the first
    // update.
    m_nPoint = m_document.GetCurrentIndex();
    ClearSelection();
    m_pSelectedItem = nullptr;
    // Forced, so an inactive view may still fill empty selectors when no view is active yet.
    RefillSelectors(true);
    UpdateDescription();
    Invalidate();
}

void CQuillonView::OnActivateView(bool activate)
{
    if (activate) {
        // Tracking and endpoint modes are shared by the document's views; a view that missed the
        // mode hints catches up on activation.
        m_bTracking = m_document.GetTrackingMode();
        m_bEndpointMode = m_document.GetEndpointMode();
        // The document's current point follows the active view, so that what the
        // document's operations act on is what the user sees.
        AlignPoint();
        // Set around the refill so that MayFillSelectors accepts this view even while the frame
        // does not yet report it as active.
        m_bActivating = true;
        RefillSelectors(true);
        m_bActivating = false;
    } else {
        // A view that loses activation takes its tracking line away, so no stale line is left in
        // an inactive view.
        EraseTrackingCursor();
    }
}

bool CQuillonView::CanAlignPoint() const
{
    if (!GetShownAcquisition())
        return false;
    // Already aligned: nothing needs to move, even during a run.
    if (m_document.GetCurrentIndex() == GetPoint())
        return true;
    // A run follows its point by the document's current point: it stays while any
    // point of the document acquires.
    for (int i = 0; i < m_document.GetAcquisitionCount(); ++i) {
        const CAcquisition* acquisition = m_document.GetAcquisition(i);
        // Moving the document's point during a run would move the point the run follows, so
        // alignment is refused while any point acquires.
        if (acquisition && acquisition->m_bAcquiring)
            return false;
    }
    return true;
}

bool CQuillonView::AlignPoint()
{
    if (!CanAlignPoint())
        return false;
    // SelectPoint is called only when the points differ, so aligning an already aligned view sends
    // no change.
    if (m_document.GetCurrentIndex() != GetPoint())
        m_document.SelectPoint(GetPoint());
    return true;
}

void CQuillonView::ClearSelection()
{
    m_pSelectedAnnotation = nullptr;
}

CAnnotation* CQuillonView::GetSelectedAnnotation() const
{
    // The stored pointer may refer to an annotation of a graph no longer shown (another region,
    // point or graph); it counts only while the shown graph's list still holds it.
    if (!m_pSelectedAnnotation)
        return nullptr;
    CGraph* graph = GetShownGraph();
    if (!graph)
        return nullptr;
    const CAnnotationList& list = graph->GetAnnotations();
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) == m_pSelectedAnnotation)
            return m_pSelectedAnnotation;
    return nullptr;
}

void CQuillonView::SetSelectedAnnotation(CAnnotation* annotation)
{
    m_pSelectedAnnotation = annotation;
    // A pointer not in the shown graph's list is dropped at once, so a stale annotation is never
    // kept selected.
    if (!GetSelectedAnnotation())
        m_pSelectedAnnotation = nullptr;
}

// ---- Drawing ---------------------------------------------------------------------------

CRect CQuillonView::ComputeGraphRect(CDC* pDC)
{
    const platform::CSize extent = pDC->GetWindowExt();
    // A sixtieth of the extent on each side, rounded: a 6000 x 4000 extent gives left 100 and top
    // 67 (66.66 + 0.5), so the graph rectangle is 100, 67, 5900, 3933.
    const int left = static_cast<int>(static_cast<float>(extent.cx) * 0.016666f + 0.5f);
    const int top = static_cast<int>(static_cast<float>(extent.cy) * 0.016666f + 0.5f);
    return CRect(left, top, extent.cx - left, extent.cy - top);
}

QString CQuillonView::RegionToDraw(CAcquisition* acquisition)
{
    // Outside a run the view draws the region the user chose.
    if (!acquisition->m_bAcquiring)
        return m_strRegion;
    // With each region in its own window the chosen region stays, but a depth profile's cycle
    // follows the cycle being acquired, so m_nCycle is changed as a side effect of drawing.
    if (GetViewOptions().m_bRegionsOwnWindow) {
        CycleInfo info;
        if (acquisition->IsDepthProfile() && GetCycleInfo(acquisition, &info))
            m_nCycle = info.acquiring;
        return m_strRegion;
    }
    // Otherwise a view on "All" (empty) keeps showing the whole acquisition, while a view on one
    // region follows whichever region the run is acquiring.
    return m_strRegion.isEmpty() ? QString() : acquisition->GetCurrentRegionName();
}

void CQuillonView::OnDraw(CDC* pDC)
{
    if (pDC->IsPrinting())
        return; // printing lays its pages out itself, with the pictures
    if (CAcquisition* acquisition = GetShownAcquisition()) {
        const CRect area = ComputeGraphRect(pDC);
        const QString region = RegionToDraw(acquisition);
        // The lock keeps the run's worker from changing the data while the graph draws it; it is
        // held only for the graph, not for the pictures below.
        std::lock_guard lock(acquisition->DataMutex());
        if (CGraph* graph = acquisition->GetGraph(region))
            graph->Draw(pDC, area, m_rectZoom, m_nCycle);
    }
    // The pictures over the graph, each in its rectangle of the window's pixels; their
    // trackers and the annotation's are drawn over the picture by PaintOverlay.
    for (CQuillonCntrItem* item : m_document.GetItems()) {
        CRect logical = item->GetRect();
        // Item rectangles are kept in window pixels; the scratch context's mapping, the one the
        // picture is drawn with, turns them into logical units.
        OnScratchDC([&](CDC* window) { window->DPtoLP(&logical); });
        item->Draw(pDC, logical);
    }
}

// ---- Zoom ------------------------------------------------------------------------------

bool CQuillonView::ZoomToRect(const CRect& band)
{
    CGraph* graph = GetShownGraph();
    if (!graph)
        return false;
    const CRect plot = graph->GetPlotRect();
    // A plot of zero width or height would divide by zero in the percentages below.
    if (plot.Width() == 0 || plot.Height() == 0)
        return false;

    // The band from device to logical units, with the mapping the picture is drawn with.
    CRect logical = band;
    // The band arrives in the window's pixels; the plot rectangle is logical, so both must be in
    // one system before clipping.
    OnScratchDC([&](CDC* pDC) { pDC->DPtoLP(&logical); });
    // A band dragged leftwards or upwards has its corners swapped; normalising gives left below
    // right and top below bottom before the clip.
    logical.NormalizeRect();
    logical.left = std::max(logical.left, plot.left);
    logical.top = std::max(logical.top, plot.top);
    logical.right = std::min(logical.right, plot.right);
    logical.bottom = std::min(logical.bottom, plot.bottom);
    // A band wholly outside the plot leaves an inverted rectangle after clipping, and no zoom is
    // made.
    if (logical.right < logical.left || logical.bottom < logical.top)
        return false;

    auto percent = [](int value, int size) {
        // Each edge becomes the rounded percentage of the plot cut off on that side: plot 100,100
        // to 1100,600 and band 300,200 to 800,500 give top 20, bottom 20, left 20, right 30.
        return static_cast<int>(static_cast<float>(value) * 100.0f / static_cast<float>(size) + 0.5f);
    };
    const int top = percent(logical.top - plot.top, plot.Height());
    const int bottom = percent(plot.bottom - logical.bottom, plot.Height());
    const int left = percent(logical.left - plot.left, plot.Width());
    const int right = percent(plot.right - logical.right, plot.Width());

    // Inside the zoom already in force, so repeated zooms nest.
    const CRect old = m_rectZoom;
    auto nest = [](int value, int low, int high, int own) {
        // The new percentage is scaled into what the old zoom still shows, then the old cut is
        // added: old top 20 and bottom 20 leave 60%, so a new top of 50 becomes 50 x 60 / 100 + 20
        // = 50. The result is truncated, not rounded.
        return static_cast<int>(static_cast<float>(value * (100 - low - high)) / 100.0f + static_cast<float>(own));
    };
    m_rectZoom.top = nest(top, old.top, old.bottom, old.top);
    m_rectZoom.bottom = nest(bottom, old.top, old.bottom, old.bottom);
    m_rectZoom.left = nest(left, old.left, old.right, old.left);
    m_rectZoom.right = nest(right, old.left, old.right, old.right);
    return true;
}

void CQuillonView::SetZoomArmed(bool armed)
{
    // While armed the cross cursor shows; FinishZoomBand and Escape disarm it.
    m_bZoomArmed = armed;
    if (armed)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void CQuillonView::FinishZoomBand(const CRect& band, bool moved)
{
    // The zoom is disarmed whether or not the band zooms; a click without a drag (moved false)
    // zooms nothing.
    SetZoomArmed(false);
    if (moved && ZoomToRect(band)) {
        m_bZoomed = true;
        Invalidate();
    }
}

void CQuillonView::Unzoom()
{
    // An all-zero rectangle means no edge is cut, the whole plot.
    m_rectZoom = CRect(0, 0, 0, 0);
    m_bZoomed = false;
    Invalidate();
}

void CQuillonView::EraseTrackingCursor()
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!acquisition)
        return;
    const QString region = m_strRegion;
    const int cycle = m_nCycle;
    // Region and cycle are copied so the erase uses the values the line was drawn with, even if
    // the callers change them right after.
    const auto end = [&](CDC* pDC) { acquisition->EndTrackCursor(pDC, region, cycle); };
    // A picture that is to be drawn again anyway has no line to take away, but the graph
    // must still forget its line, or it draws it back into the next picture.
    if (!DrawOnImage(end))
        OnScratchDC(end);
}

void CQuillonView::OnScratchDC(const std::function<void(CDC*)>& use) const
{
    // The window's mapping (device units are the window's pixels) over a one-pixel image
    // whose drawing is thrown away, at the window's resolution, so that text measures as
    // it is drawn.
    QImage scratch(1, 1, QImage::Format_ARGB32);
    // The scratch image takes the window's logical resolution, in dots per metre (96 dpi gives
    // 3780), so fonts measure as on screen.
    scratch.setDotsPerMeterX(int(std::lround(logicalDpiX() / 0.0254)));
    scratch.setDotsPerMeterY(int(std::lround(logicalDpiY() / 0.0254)));
    CDC dc(&scratch);
    // At least one pixel each way, so a view not yet laid out (size zero) still gets a usable
    // mapping.
    dc.MapLogicalSquare(CRect(0, 0, std::max(1, width()), std::max(1, height())));
    use(&dc);
}

// ---- Selectors -------------------------------------------------------------------------

void CQuillonView::KeepSelectionValid()
{
    CAcquisition* acquisition = GetShownAcquisition();
    // A region the shown acquisition no longer has (another point, an edit, a reset) falls back to
    // the whole acquisition.
    if (!m_strRegion.isEmpty() && (!acquisition || !GetRegionNames(acquisition).contains(m_strRegion))) {
        // A zoom into the region that went does not carry over to the whole acquisition.
        m_strRegion.clear();
        ClearSelection();
        Unzoom();
    }
    CycleInfo info;
    // A chosen cycle stays only on a depth profile and only within 0 to count - 1; otherwise the
    // view shows all cycles.
    if (m_nCycle != CYCLE_ALL
        && (!acquisition || !acquisition->IsDepthProfile() || !GetCycleInfo(acquisition, &info) || m_nCycle < 0
            || m_nCycle >= info.count))
        m_nCycle = CYCLE_ALL;
}

bool CQuillonView::MayFillSelectors(bool force) const
{
    // The selectors are shared by every view: a view fills them while it is the active
    // one (or becoming it); forced, also while no view is active. Another view's
    // choice is never overwritten.
    if (m_bActivating || IsActiveView())
        return true;
    // Forced filling is allowed only when no view is active, so one view never replaces the
    // choices of the active one.
    return force && (!m_frame || !m_frame->GetActiveQuillonView());
}

void CQuillonView::RefillSelectors(bool force)
{
    // Each fill validates the selection first, so the region is settled before the cycle combo
    // reads it.
    FillRegionCombo(force);
    FillCycleCombo(force);
}

void CQuillonView::FillRegionCombo(bool force)
{
    // Validation runs even when this view may not fill, so the view's own region and cycle stay
    // valid for its drawing.
    KeepSelectionValid();
    if (!MayFillSelectors(force))
        return;
    QComboBox* combo = m_frame ? m_frame->GetRegionCombo() : nullptr;
    if (!combo)
        return;
    // The combo is cleared for every acquisition, and refilled only for a depth profile or
    // multiplex; for other kinds it stays empty.
    combo->clear();
    CAcquisition* acquisition = GetShownAcquisition();
    if (acquisition && (acquisition->IsDepthProfile() || acquisition->IsMultiplex())) {
        combo->addItems(GetRegionNames(acquisition));
        combo->addItem(kAll);
        const int index = m_strRegion.isEmpty() ? -1 : combo->findText(m_strRegion);
        // The chosen region's entry, or the last entry, "All", when the choice is empty or not in
        // the list.
        combo->setCurrentIndex(index >= 0 ? index : combo->count() - 1);
    }
}

void CQuillonView::FillCycleCombo(bool force)
{
    KeepSelectionValid();
    if (!MayFillSelectors(force))
        return;
    QComboBox* combo = m_frame ? m_frame->GetCycleCombo() : nullptr;
    if (!combo)
        return;
    combo->clear();
    CAcquisition* acquisition = GetShownAcquisition();
    CycleInfo info;
    if (acquisition && acquisition->IsDepthProfile() && GetCycleInfo(acquisition, &info)) {
        // "All" is entry 0, so cycle i sits at entry i + 1: CYCLE_ALL selects 0, cycle 3 selects
        // entry 4.
        combo->addItem(kAll);
        for (int i = 0; i < info.count; ++i)
            combo->addItem(QString::number(i - info.preSputter));
        combo->setCurrentIndex(m_nCycle == CYCLE_ALL ? 0 : m_nCycle + 1);
    }
}

void CQuillonView::OnRegionChosen()
{
    QComboBox* combo = m_frame ? m_frame->GetRegionCombo() : nullptr;
    // Clearing a combo leaves no current entry (index -1); such a change is ignored.
    if (!combo || combo->currentIndex() < 0)
        return;
    SelectRegionByName(combo->currentText());
}

void CQuillonView::OnCycleChosen()
{
    QComboBox* combo = m_frame ? m_frame->GetCycleCombo() : nullptr;
    if (!combo || combo->currentIndex() < 0)
        return;
    SelectCycleByText(combo->currentText());
}

void CQuillonView::SelectRegionByName(const QString& name)
{
    EraseTrackingCursor();
    // The "All" entry is stored as an empty region, the whole acquisition.
    m_strRegion = name == kAll ? QString() : name;
    ClearSelection();
    KeepSelectionValid();
    // The zoom is given in percent of one graph's plot, so it does not carry over to another
    // region.
    Unzoom();
    UpdateDescription();
}

void CQuillonView::SelectCycleByText(const QString& text)
{
    if (text == kAll) {
        m_nCycle = CYCLE_ALL;
    } else {
        bool ok = false;
        // The entry shows the cycle less the pre-sputter cycles: with 2 pre-sputter cycles, "-1"
        // is stored as cycle 1.
        int cycle = text.toInt(&ok);
        // Text that is no number changes nothing, not even the description.
        if (!ok)
            return;
        CAcquisition* acquisition = GetShownAcquisition();
        CycleInfo info;
        if (acquisition && acquisition->IsDepthProfile() && GetCycleInfo(acquisition, &info))
            cycle += info.preSputter;
        m_nCycle = cycle;
        // A cycle out of range after the shift falls back to all cycles here.
        KeepSelectionValid();
    }
    UpdateDescription();
    Invalidate();
}

void CQuillonView::UpdateDescription()
{
    QString text;
    if (CAcquisition* acquisition = GetShownAcquisition())
        acquisition->GetInfoText(text, m_strRegion);
    if (m_infoBar)
        m_infoBar->setText(text);
}

// ---- Hints -----------------------------------------------------------------------------

void CQuillonView::OnUpdate(long hint, void* object)
{
    switch (hint) {
    case HINT_ACQUISITION_RESET:
        // A reset loses the old data, so an active zoom is dropped.
        if (m_bZoomed)
            Unzoom();
        // With several points the view follows the document's current point; with one it keeps its
        // own, which the next line clamps.
        if (m_document.GetAcquisitionCount() > 1)
            m_nPoint = m_document.GetCurrentIndex();
        m_nPoint = GetPoint();
        ClearSelection();
        KeepSelectionValid();
        UpdateDescription();
        Invalidate();
        break;
    case HINT_ACQUISITION_DATA: {
        CAcquisition* acquisition = GetShownAcquisition();
        if (!acquisition)
            break;
        // A finished run redraws fully and refreshes the cycle list, since the run may have added
        // cycles.
        if (!acquisition->m_bAcquiring) {
            FillCycleCombo(true);
            UpdateDescription();
            Invalidate();
            break;
        }
        QString region;
        if (GetViewOptions().m_bRegionsOwnWindow) {
            // With regions in their own windows, a view on another region than the one acquiring
            // has nothing new to draw and is skipped.
            if (!m_strRegion.isEmpty() && m_strRegion != acquisition->GetCurrentRegionName())
                break;
            region = m_strRegion;
        } else {
            region = m_strRegion.isEmpty() ? QString() : acquisition->GetCurrentRegionName();
        }
        // What the drawing needs, taken by one reference so that handing it on
        // allocates nothing (this runs for every point).
        struct {
            CAcquisition* acquisition;
            const QString& region;
            bool inPlace = false;
        } point{acquisition, region};
        // DrawOnImage gives false when no current picture is kept; then the whole view is drawn
        // again later.
        const bool current = DrawOnImage([&point](CDC* pDC) {
            std::lock_guard lock(point.acquisition->DataMutex());
            if (CGraph* graph = point.acquisition->GetGraph(point.region))
                point.inPlace = graph->DrawIncremental(pDC);
            else
                point.inPlace = true; // nothing to draw
        });
        const bool inPlace = point.inPlace;
        // No picture: a full repaint later. A picture the graph could not extend in place (inPlace
        // false): redrawn at once, so the run's progress shows.
        if (!current)
            Invalidate();
        else if (!inPlace)
            RedrawNow();
        break;
    }
    case HINT_SELECTORS_CHANGED:
        ClearSelection();
        RefillSelectors(false);
        UpdateDescription();
        Invalidate();
        break;
    case HINT_UPDATE_ITEM:
    case HINT_ANNOTATION_MOVED:
        Invalidate();
        break;
    case HINT_POINT_SELECTED:
    case HINT_ELEMENT_TABLE_CHANGED:
        break;
    case HINT_ACQUISITION_EDITED:
        ClearSelection();
        Unzoom();
        RefillSelectors(true);
        UpdateDescription();
        Invalidate();
        break;
    case HINT_TRACKING_MODE:
        // A non-null object means the mode is on, null that it is off.
        m_bTracking = object != nullptr;
        if (!m_bTracking) {
            EraseTrackingCursor();
            DestroyMarkerDialog(); // tracking ended from another view of the document
        }
        Invalidate();
        break;
    case HINT_ENDPOINT_MODE:
        // Same convention as tracking: the object pointer carries on or off.
        m_bEndpointMode = object != nullptr;
        if (!m_bEndpointMode)
            EraseTrackingCursor();
        Invalidate();
        break;
    case HINT_REFRESH_DESCRIPTION:
        UpdateDescription();
        break;
    // Any hint not listed repaints the view.
    default:
        Invalidate();
        break;
    }
}

// ---- Keys ------------------------------------------------------------------------------

void CQuillonView::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 opens the context menu at the view's corner, as the keyboard menu key does.
    if (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier)) {
        ShowContextMenu(mapToGlobal(QPoint(kContextMenuOffset, kContextMenuOffset)));
        return;
    }
    // The keys are the view's own, taken without Shift, Ctrl or Alt.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        unsigned id = 0;
        switch (event->key()) {
        case Qt::Key_Left:
            id = ID_CURSOR_LEFT;
            break;
        case Qt::Key_Right:
            id = ID_CURSOR_RIGHT;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            id = ID_MARKER_AT_CURSOR;
            break;
        default:
            break;
        }
        if (id != 0) {
            // The keys go through the command table, so their handlers are the same as for the
            // menu.
            OnCmdMsg(id);
            return;
        }
    }
    CImageBackedWidget::keyPressEvent(event);
}

void CQuillonView::keyReleaseEvent(QKeyEvent* event)
{
    // Escape, on release, disarms the zoom, and in endpoint mode the toggle turns that mode off.
    if (event->key() == Qt::Key_Escape) {
        SetZoomArmed(false);
        if (m_bEndpointMode)
            OnSelectEndpoints();
    }
    CImageBackedWidget::keyReleaseEvent(event);
}

void CQuillonView::contextMenuEvent(QContextMenuEvent* event)
{
    const bool byKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // The keyboard's menu opens at the view's corner; the mouse's at the click.
    ShowContextMenu(byKeyboard ? mapToGlobal(QPoint(kContextMenuOffset, kContextMenuOffset)) : event->globalPos());
    event->accept();
}

void CQuillonView::ShowContextMenu(const QPoint& globalPos)
{
    platform::CCommandRouter* router = m_frame ? m_frame->GetCommandRouter() : nullptr;
    // Without a router the menu items could not reach their handlers, so no menu appears.
    if (!router)
        return;
    // Owned by the top-level window, like the main menu, and gone once it closes.
    auto* menu = new QMenu(window());
    menu->setObjectName(QStringLiteral("IDR_108"));
    // A new menu is made for each opening and deleted once it closes, so menus do not pile up
    // under the window.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // An id of 0 stands for a separator; other entries take their enabled state and handlers from
    // the router.
    for (const ContextMenuItem& item : kContextMenu) {
        if (item.id == 0)
            menu->addSeparator();
        else
            router->AddToMenu(menu, item.id, QString::fromUtf16(item.text));
    }
    router->AttachMenu(menu);
    menu->popup(globalPos);
}

// ---- Commands --------------------------------------------------------------------------

void CQuillonView::OnSelectEndpoints()
{
    // Toggles; the document is told so that its other views get the mode too.
    m_bEndpointMode = !m_bEndpointMode;
    m_document.SetEndpointMode(m_bEndpointMode);
    if (!m_bEndpointMode)
        EraseTrackingCursor();
}

void CQuillonView::SetViewProcessed(bool processed)
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!acquisition)
        return;
    acquisition->SetViewProcessed(processed);
    // The document refreshes its acquisitions so that every view shows the raw or processed data
    // alike.
    m_document.RefreshAcquisitions();
    Invalidate();
}

void CQuillonView::SetDepthProfileXAxis(int axis)
{
    CAcquisition* acquisition = GetShownAcquisition();
    // The axis is an application option, so it is changed only for a shown depth profile but then
    // holds for all.
    if (acquisition && acquisition->IsDepthProfile())
        if (CQuillonApp* app = GetQuillonApp())
            app->SetDepthProfileXAxis(axis);
}

void CQuillonView::SetMultiplexGraph(bool surveyGraph)
{
    // A multiplex shown whole changes its graph, and the annotations with it.
    CAcquisition* acquisition = GetShownAcquisition();
    // The annotations belong to the graph that is being replaced, so the selection goes first.
    if (acquisition && acquisition->IsMultiplex())
        ClearSelection();
    if (CQuillonApp* app = GetQuillonApp()) {
        app->m_viewOptions.m_bMultiplexSurveyGraph = surveyGraph;
        // Stored both in the application and in the view options, so new views and this one agree.
        GetViewOptions().m_bMultiplexSurveyGraph = surveyGraph;
    }
    if (acquisition && acquisition->IsMultiplex()) {
        // Only an actual multiplex object switches its graph; the option is saved either way.
        if (auto* multiplex = dynamic_cast<CAESMultiplex*>(acquisition)) {
            if (surveyGraph)
                multiplex->UseRegionGraph();
            else
                multiplex->UseBarGraph();
        }
    }
    Invalidate();
}

void CQuillonView::AddCommands()
{
    // The commands handed on to the document act on its current point: the view makes
    // its own point the current one first (only when they differ), or does nothing.
    auto acquiring = [this]() {
        CAcquisition* acquisition = GetShownAcquisition();
        return acquisition && acquisition->m_bAcquiring;
    };
    auto depthProfile = [this]() {
        CAcquisition* acquisition = GetShownAcquisition();
        return acquisition && acquisition->IsDepthProfile();
    };

    AddCommand(ID_VIEW_ZOOM, [this]() { SetZoomArmed(true); });
    // Zoom needs a graph with a plot, and is refused while the point acquires, since its data
    // still change.
    AddUpdate(ID_VIEW_ZOOM, [this, acquiring](CCmdUI& ui) { ui.Enable(GetShownGraph() && !acquiring()); });
    AddCommand(ID_VIEW_RESTORE, [this]() { Unzoom(); });
    AddUpdate(ID_VIEW_RESTORE, [this](CCmdUI& ui) { ui.Enable(m_bZoomed); });

    AddCommand(ID_EDIT_MARK_TRACK, [this]() { OnMarkTrack(); });
    AddUpdate(ID_EDIT_MARK_TRACK, [this](CCmdUI& ui) {
        CAcquisition* acquisition = GetShownAcquisition();
        // Tracking is refused in endpoint mode and on a multiplex shown whole; the two modes
        // exclude each other.
        ui.Enable(acquisition && !m_bEndpointMode && !(acquisition->IsMultiplex() && m_strRegion.isEmpty()));
        ui.SetCheck(m_bTracking ? 1 : 0);
    });
    AddCommand(ID_EDIT_SELECT_ENDPOINTS, [this]() { OnSelectEndpoints(); });
    AddUpdate(ID_EDIT_SELECT_ENDPOINTS, [this](CCmdUI& ui) {
        CAcquisition* acquisition = GetShownAcquisition();
        // Endpoint mode is refused while tracking or while a zoom is armed, since both use the
        // mouse.
        ui.Enable(acquisition && !m_bTracking && !m_bZoomArmed && acquisition->CanEditSelection(true, m_strRegion));
        ui.SetCheck(m_bEndpointMode ? 1 : 0);
    });
    auto markerRule = [this](bool regionLevel) {
        CAcquisition* acquisition = GetShownAcquisition();
        if (!acquisition)
            return false;
        // Markers may be edited only where the point can be aligned, and only when markers exist
        // or a survey allows a selection.
        return CanAlignPoint()
            && (acquisition->HasEndpointMarker(regionLevel, m_strRegion)
                || (acquisition->IsSurvey() && acquisition->CanEditSelection(regionLevel, m_strRegion)));
    };
    AddCommand(ID_EDIT_REMOVE_ENDPOINTS, [this]() {
        // Both marker commands act through the document's current point, so they first align it
        // with the view's and stop if that fails.
        if (AlignPoint())
            m_document.EditMarkers(m_strRegion);
    });
    AddUpdate(ID_EDIT_REMOVE_ENDPOINTS, [markerRule](CCmdUI& ui) { ui.Enable(markerRule(true)); });
    AddCommand(ID_EDIT_MARKERS, [this]() {
        if (AlignPoint())
            m_document.EditMarkers(m_strRegion);
    });
    AddUpdate(ID_EDIT_MARKERS, [markerRule](CCmdUI& ui) { ui.Enable(markerRule(false)); });

    AddCommand(ID_CURSOR_LEFT, [this]() { MoveTrackingCursorLeft(); });
    AddCommand(ID_CURSOR_RIGHT, [this]() { MoveTrackingCursorRight(); });
    AddCommand(ID_MARKER_AT_CURSOR, [this]() { PlaceMarkerAtCursor(); });

    AddCommand(ID_EDIT_ANNOTATION, [this]() { OnInsertAnnotation(); });
    AddUpdate(ID_EDIT_ANNOTATION, [this](CCmdUI& ui) { ui.Enable(GetShownAcquisition() != nullptr); });

    AddCommand(ID_DATA_EDIT_RAW, [this]() {
        if (AlignPoint())
            m_document.EditData(m_strRegion, m_nCycle == CYCLE_ALL ? 0 : m_nCycle);
    });
    AddUpdate(ID_DATA_EDIT_RAW, [this](CCmdUI& ui) {
        // Enabled only while the document's point already equals the view's, so the command's
        // alignment never moves the point.
        ui.Enable(GetShownAcquisition() && m_document.GetCurrentIndex() == GetPoint()
                  && m_document.CanEditData(m_strRegion, m_nCycle));
    });
    AddCommand(ID_DATA_SHIFT, [this]() {
        if (AlignPoint())
            m_document.ShiftData(m_strRegion, m_nCycle);
    });
    AddUpdate(ID_DATA_SHIFT, [this](CCmdUI& ui) {
        ui.Enable(GetShownAcquisition() && m_document.GetCurrentIndex() == GetPoint()
                  && m_document.CanShiftData(m_strRegion));
    });

    AddCommand(ID_VIEW_RAW_DATA, [this]() { SetViewProcessed(false); });
    AddUpdate(ID_VIEW_RAW_DATA, [this](CCmdUI& ui) {
        CAcquisition* acquisition = GetShownAcquisition();
        ui.Enable(acquisition != nullptr);
        ui.SetCheck(acquisition && !acquisition->GetViewProcessed() ? 1 : 0);
    });
    AddCommand(ID_VIEW_TRANSFORMED_DATA, [this]() { SetViewProcessed(true); });
    AddUpdate(ID_VIEW_TRANSFORMED_DATA, [this](CCmdUI& ui) {
        CAcquisition* acquisition = GetShownAcquisition();
        const bool processed = acquisition && acquisition->IsProcessed();
        ui.Enable(processed);
        ui.SetCheck(processed && acquisition->GetViewProcessed() ? 1 : 0);
    });

    const unsigned axes[] = {ID_VIEW_CYCLES, ID_VIEW_TIME, ID_VIEW_DEPTH};
    // The loop index is the axis number stored in the options: cycles 0, time 1, depth 2.
    for (int axis = 0; axis < 3; ++axis) {
        AddCommand(axes[axis], [this, axis]() { SetDepthProfileXAxis(axis); });
        AddUpdate(axes[axis], [depthProfile, axis](CCmdUI& ui) {
            ui.Enable(depthProfile());
            CQuillonApp* app = GetQuillonApp();
            ui.SetCheck(app && app->m_viewOptions.m_nDepthProfileXAxis == axis ? 1 : 0);
        });
    }
    AddCommand(ID_VIEW_EXPAND_X_AXIS, [this, depthProfile]() {
        // The document is updated only when the dialog changed the axis.
        if (depthProfile() && EditXAxis(GetShownAcquisition()))
            m_document.UpdateDocument(HINT_REDRAW, nullptr);
    });
    AddUpdate(ID_VIEW_EXPAND_X_AXIS, [depthProfile](CCmdUI& ui) { ui.Enable(depthProfile()); });

    AddCommand(ID_VIEW_MULTIPLEX_BAR_GRAPH, [this]() { SetMultiplexGraph(false); });
    AddUpdate(ID_VIEW_MULTIPLEX_BAR_GRAPH, [](CCmdUI& ui) {
        CQuillonApp* app = GetQuillonApp();
        ui.Enable(true);
        ui.SetCheck(app && !app->m_viewOptions.m_bMultiplexSurveyGraph ? 1 : 0);
    });
    AddCommand(ID_VIEW_MULTIPLEX_SURVEY_GRAPH, [this]() { SetMultiplexGraph(true); });
    AddUpdate(ID_VIEW_MULTIPLEX_SURVEY_GRAPH, [](CCmdUI& ui) {
        CQuillonApp* app = GetQuillonApp();
        ui.Enable(true);
        ui.SetCheck(app && app->m_viewOptions.m_bMultiplexSurveyGraph ? 1 : 0);
    });

    AddCommand(ID_EDIT_CLEAR, [this]() { OnEditDelete(); });
    // Delete acts on a selected annotation or picture; with neither it is disabled.
    AddUpdate(ID_EDIT_CLEAR, [this](CCmdUI& ui) { ui.Enable(GetSelectedAnnotation() || GetSelectedItem()); });
    // Copy is the document's (its graph for other programs) unless a picture is
    // selected (OnCmdMsg); the view gives its enable rule.
    AddUpdate(ID_EDIT_COPY, [this, acquiring](CCmdUI& ui) { ui.Enable(GetShownAcquisition() && !acquiring()); });
    // Paste is offered whenever the clipboard holds anything: what holds no picture
    // is answered by message 102.
    AddCommand(ID_EDIT_PASTE, [this]() { OnEditPaste(); });
    AddUpdate(ID_EDIT_PASTE, [](CCmdUI& ui) {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        // Any clipboard format enables Paste.
        ui.Enable(mime && !mime->formats().isEmpty());
    });

    // A choice in a shared selector sends its command, which the router hands to the
    // active view only; that view takes the selected item.
    AddPrintCommands();
    // Both selectors' commands read the combo's current entry, so they must run after the combo
    // has changed.
    AddCommand(ID_REGION_COMBO, [this]() { OnRegionChosen(); });
    AddCommand(ID_CYCLE_COMBO, [this]() { OnCycleChosen(); });
}
