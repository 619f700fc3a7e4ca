// The view's mouse and keys: the tracking cursor with the mouse and the arrow keys, element
// marking by a click or Enter, the zoom and endpoint bands, and the selection, moving,
// editing, insertion and deletion of text annotations, and the pasted pictures: paste,
// selection, moving and resizing with their trackers, copy and delete. A drag is a press, moves and a
// release; its band or tracker is drawn over the picture, so that a redraw of the picture
// while it lasts (new data from a run) leaves no trace of it.
#include "app/QuillonView.h"

#include "acquisition/Acquisition.h"
#include "acquisition/Survey.h"
#include "app/CommandIds.h"
#include "app/KeyRepeatCounter.h"
#include "app/QuillonApp.h"
#include "app/QuillonCntrItem.h"
#include "app/QuillonDoc.h"
#include "app/UpdateHints.h"
#include "graph/AnnotationList.h"
#include "graph/Graph.h"
#include "graph/SurveyGraph.h"
#include "graph/TextAnnotation.h"
#include "platform/Prompts.h"
#include "platform/draw/DrawContext.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <mutex>

using platform::CDC;
using platform::CPoint;
using platform::CRect;

namespace {

FloatingMarkerDialogFactory& MarkerDialogFactory()
{
    static FloatingMarkerDialogFactory factory;
    return factory;
}

// The endpoint band covers the window's whole height, whatever the mouse's height.
constexpr int kFullHeight = 32000;

} // namespace

void CQuillonView::SetMarkerDialogFactory(FloatingMarkerDialogFactory factory)
{
    MarkerDialogFactory() = std::move(factory);
}

// ---- Units -----------------------------------------------------------------------------

CPoint CQuillonView::ToLogical(const QPoint& point) const
{
    CPoint logical(point.x(), point.y());
    OnScratchDC([&](CDC* pDC) { pDC->DPtoLP(&logical); });
    return logical;
}

CRect CQuillonView::ToDevice(const CRect& logical) const
{
    CRect device = logical;
    OnScratchDC([&](CDC* pDC) { pDC->LPtoDP(&device); });
    return device;
}

// ---- Tracking cursor -------------------------------------------------------------------

void CQuillonView::OnMarkTrack()
{
    m_bTracking = !m_bTracking;
    // The document hands the mode to every view, this one too.
    m_document.SetTrackingMode(m_bTracking);
    if (!m_bTracking) {
        DestroyMarkerDialog();
        return;
    }
    CAcquisition* acquisition = GetShownAcquisition();
    const CQuillonApp* app = GetQuillonApp();
    if (!m_pMarkerDialog && app && app->m_bMarkerDialogWhileTracking && acquisition && acquisition->IsSurvey()
        && MarkerDialogFactory()) {
        m_pMarkerDialog = MarkerDialogFactory()(*this);
        if (m_pMarkerDialog)
            m_pMarkerDialog->Show();
    }
}

void CQuillonView::DestroyMarkerDialog()
{
    // The dialog clears the pointer itself as its window goes; cleared here as well, so
    // that a dialog that does not still leaves no pointer behind.
    if (IFloatingMarkerDialog* dialog = m_pMarkerDialog) {
        dialog->DestroyWindow();
        m_pMarkerDialog = nullptr;
    }
}

float CQuillonView::TrackCursorTo(CPoint logical, int* index)
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!acquisition)
        return 0.0f;
    float energy = 0.0f;
    const auto track = [&](CDC* pDC) {
        energy = acquisition->TrackCursor(pDC, logical, m_rectZoom, index, m_strRegion, m_nCycle);
    };
    // A picture that is to be drawn again anyway gets the line from the graph's state
    // when it is drawn; only the graph has to learn where the line is now.
    if (!DrawOnImage(track))
        OnScratchDC(track);
    return energy;
}

bool CQuillonView::CursorPointPosition(int index, CPoint* position)
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!acquisition)
        return false;
    std::lock_guard lock(acquisition->DataMutex());
    auto* graph = dynamic_cast<CSurveyGraph*>(acquisition->GetGraph(QString()));
    return graph && graph->PointToPositionZoomed(index, position, &m_rectZoom, 0);
}

void CQuillonView::MoveTrackingCursorLeft()
{
    static KeyRepeatCounter left;
    MoveTrackingCursor(false, left.Press());
}

void CQuillonView::MoveTrackingCursorRight()
{
    static KeyRepeatCounter right;
    MoveTrackingCursor(true, right.Press());
}

void CQuillonView::MoveTrackingCursor(bool right, bool fast)
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!m_bTracking || !acquisition || !acquisition->IsSurvey())
        return;
    const int points = acquisition->AsSurvey()->SweepPoints();
    const int step = fast ? 10 : 1;
    m_nCursorIndex += right ? step : -step;
    if (m_nCursorIndex > points - 1)
        m_nCursorIndex = points - 1;
    if (m_nCursorIndex < 0)
        m_nCursorIndex = 0;
    // A point the graph cannot place (outside the zoom, or without a value yet) moves
    // the index without a read-out.
    CPoint position;
    if (!CursorPointPosition(m_nCursorIndex, &position))
        return;
    int index = 0;
    TrackCursorTo(position, &index);
}

// ---- Element marking -------------------------------------------------------------------

void CQuillonView::PlaceMarkerAtCursor()
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!m_bTracking || !acquisition || !acquisition->IsSurvey())
        return;
    // The dialog that follows must not drag the cursor to the mouse when it closes.
    m_bSkipMouseMove = true;
    if (!acquisition->CanEditSelection(false, m_strRegion))
        return;
    // Without a position of the cursor's point there is nothing to mark.
    CPoint position;
    if (!CursorPointPosition(m_nCursorIndex, &position) || !AlignPoint())
        return;
    OnScratchDC([&](CDC* pDC) { m_document.MarkElementAt(pDC, position, m_rectZoom, QString()); });
}

// ---- Annotations -----------------------------------------------------------------------

CAnnotation* CQuillonView::HitTestAnnotation(CPoint logical)
{
    CGraph* graph = GetShownGraph();
    if (!graph)
        return nullptr;
    CAnnotation* hit = nullptr;
    OnScratchDC([&](CDC* pDC) { hit = graph->GetAnnotations().HitTest(graph, pDC, logical); });
    return hit;
}

void CQuillonView::SelectAnnotation(CAnnotation* annotation)
{
    CAnnotation* before = GetSelectedAnnotation();
    SetSelectedAnnotation(annotation);
    if (GetSelectedAnnotation() != before)
        OnUpdate(HINT_ANNOTATION_MOVED, GetSelectedAnnotation());
}

bool CQuillonView::SetupAnnotationTracker(CRect* device)
{
    CAnnotation* annotation = GetSelectedAnnotation();
    CGraph* graph = GetShownGraph();
    if (!annotation || !graph)
        return false;
    CRect logical;
    OnScratchDC([&](CDC* pDC) { annotation->GetRect(graph, pDC, &logical); });
    *device = ToDevice(logical);
    device->NormalizeRect();
    return true;
}

void CQuillonView::OnInsertAnnotation()
{
    CAcquisition* acquisition = GetShownAcquisition();
    if (!acquisition)
        return;
    if (CAnnotation* selected = GetSelectedAnnotation()) {
        auto* text = dynamic_cast<CTextAnnotation*>(selected);
        if (text && text->Edit() == platform::IDOK)
            m_document.UpdateDocument(HINT_REDRAW, nullptr);
        return;
    }
    CTextAnnotation* added = acquisition->InsertAnnotation(m_strRegion);
    SetSelectedAnnotation(added);
    if (added)
        m_document.UpdateDocument(HINT_REDRAW, nullptr);
}

void CQuillonView::OnEditDelete()
{
    CAnnotation* selected = GetSelectedAnnotation();
    CGraph* graph = GetShownGraph();
    if (selected && graph) {
        m_pSelectedAnnotation = nullptr;
        graph->RemoveAnnotation(selected);
        m_document.UpdateDocument(HINT_REDRAW, nullptr);
        return;
    }
    CQuillonCntrItem* item = GetSelectedItem();
    if (!item)
        return;
    m_pSelectedItem = nullptr;
    m_document.DeleteItem(item);
    m_document.UpdateViews(HINT_REDRAW, nullptr);
}

// ---- Pasted pictures -------------------------------------------------------------------

namespace {

// The picture data of the clipboard: the first of the formats a picture is taken in,
// else an image the clipboard offers in another form, as PNG; empty without one.
QByteArray ClipboardPicture(const QMimeData* mime)
{
    if (!mime)
        return QByteArray();
    for (const char* type : {"image/png", "image/jpeg", "image/bmp", "image/x-bmp", "image/svg+xml"}) {
        const QString format = QString::fromLatin1(type);
        if (mime->hasFormat(format))
            return mime->data(format);
    }
    if (!mime->hasImage())
        return QByteArray();
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

constexpr unsigned IDS_FAILED_TO_CREATE = 102;
constexpr unsigned IDS_PICTURE_PAST_BUDGET = 63700;

} // namespace

void CQuillonView::OnEditPaste()
{
    const QByteArray picture = ClipboardPicture(QGuiApplication::clipboard()->mimeData());
    bool pastBudget = false;
    CQuillonCntrItem* item = picture.isEmpty() ? nullptr : m_document.AddPictureItem(picture, &pastBudget);
    if (pastBudget) {
        // The budget in megabytes of 2^20 bytes, as the document counts it.
        const QString megabytes = QString::number(double(CQuillonDoc::GetPictureBudget()) / (1024.0 * 1024.0), 'g', 4);
        platform::AppMessageBoxFormat(this, IDS_PICTURE_PAST_BUDGET, megabytes, QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    if (!item) {
        platform::AppMessageBox(this, IDS_FAILED_TO_CREATE, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    SetSelection(item);
    item->InvalidateItem();
}

bool CQuillonView::OnCmdMsg(unsigned id)
{
    if (id == ID_EDIT_COPY) {
        if (CQuillonCntrItem* item = GetSelectedItem()) {
            item->CopyToClipboard();
            return true;
        }
    }
    return CCommandTarget::OnCmdMsg(id);
}

CQuillonCntrItem* CQuillonView::HitTestItems(const QPoint& point) const
{
    CQuillonCntrItem* hit = nullptr;
    for (CQuillonCntrItem* item : m_document.GetItems()) {
        if (item->GetRect().PtInRect(CPoint(point.x(), point.y())))
            hit = item;
    }
    return hit;
}

CQuillonCntrItem* CQuillonView::GetSelectedItem() const
{
    if (!m_pSelectedItem)
        return nullptr;
    for (CQuillonCntrItem* item : m_document.GetItems()) {
        if (item == m_pSelectedItem)
            return item;
    }
    return nullptr;
}

void CQuillonView::SetSelection(CQuillonCntrItem* item)
{
    if (item == GetSelectedItem())
        return;
    m_pSelectedItem = item;
    update(); // the trackers
}

void CQuillonView::SetupItemTracker(CQuillonCntrItem* item, CItemTracker* tracker) const
{
    tracker->m_rect = item->GetRect();
    tracker->m_rect.NormalizeRect();
    tracker->m_bHandles = IsSelected(item);
}

CRect CQuillonView::CItemTracker::HandleRect(int handle) const
{
    const CRect& r = m_rect;
    const int midX = (r.left + r.right - HANDLE_SIZE) / 2;
    const int midY = (r.top + r.bottom - HANDLE_SIZE) / 2;
    int x = r.left, y = r.top;
    switch (handle) {
    case HANDLE_TOP_RIGHT: x = r.right - HANDLE_SIZE; break;
    case HANDLE_BOTTOM_RIGHT: x = r.right - HANDLE_SIZE; y = r.bottom - HANDLE_SIZE; break;
    case HANDLE_BOTTOM_LEFT: y = r.bottom - HANDLE_SIZE; break;
    case HANDLE_TOP: x = midX; break;
    case HANDLE_RIGHT: x = r.right - HANDLE_SIZE; y = midY; break;
    case HANDLE_BOTTOM: x = midX; y = r.bottom - HANDLE_SIZE; break;
    case HANDLE_LEFT: y = midY; break;
    default: break;
    }
    return CRect(x, y, x + HANDLE_SIZE, y + HANDLE_SIZE);
}

int CQuillonView::CItemTracker::HitTest(const QPoint& point) const
{
    const CPoint p(point.x(), point.y());
    if (!m_rect.PtInRect(p))
        return HANDLE_NONE;
    if (m_bHandles) {
        for (int handle = HANDLE_TOP_LEFT; handle <= HANDLE_LEFT; ++handle)
            if (HandleRect(handle).PtInRect(p))
                return handle;
    }
    return HANDLE_INSIDE;
}

CRect CQuillonView::TrackedItemRect() const
{
    const int dx = m_dragNow.x() - m_dragStart.x();
    const int dy = m_dragNow.y() - m_dragStart.y();
    CRect r = m_trackerStart;
    switch (m_nItemHandle) {
    case HANDLE_INSIDE: r.OffsetRect(dx, dy); return r;
    case HANDLE_TOP_LEFT: r.left += dx; r.top += dy; break;
    case HANDLE_TOP_RIGHT: r.right += dx; r.top += dy; break;
    case HANDLE_BOTTOM_RIGHT: r.right += dx; r.bottom += dy; break;
    case HANDLE_BOTTOM_LEFT: r.left += dx; r.bottom += dy; break;
    case HANDLE_TOP: r.top += dy; break;
    case HANDLE_RIGHT: r.right += dx; break;
    case HANDLE_BOTTOM: r.bottom += dy; break;
    case HANDLE_LEFT: r.left += dx; break;
    default: break;
    }
    // A side dragged past the other turns the rectangle over; it keeps a pixel at least.
    r.NormalizeRect();
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    return r;
}

void CQuillonView::EditAnnotationAt(const QPoint& point)
{
    auto* text = dynamic_cast<CTextAnnotation*>(HitTestAnnotation(ToLogical(point)));
    if (text && text->Edit() == platform::IDOK)
        m_document.UpdateDocument(HINT_REDRAW, nullptr);
}

// ---- The mouse -------------------------------------------------------------------------

void CQuillonView::OnLeftButtonDown(const QPoint& point)
{
    // The picture under the point becomes the selection (or none), then the annotation.
    SetSelection(HitTestItems(point));
    SelectAnnotation(HitTestAnnotation(ToLogical(point)));

    m_dragStart = m_dragNow = point;
    if (m_bZoomArmed) {
        // The zoom's cursor stays while the band is drawn; the release takes it away.
        m_bZoomArmed = false;
        m_drag = Drag::ZOOM_BAND;
    } else if (m_bEndpointMode) {
        EraseTrackingCursor();
        m_drag = Drag::ENDPOINT_BAND;
    } else if (!GetSelectedAnnotation()) {
        // A click beside every annotation: every view of the document drops its tracker.
        m_document.UpdateViews(HINT_ANNOTATION_MOVED, nullptr);
        // A picture under the point follows the mouse, or its handle resizes it.
        CQuillonCntrItem* item = GetSelectedItem();
        if (!item)
            return;
        CItemTracker tracker;
        SetupItemTracker(item, &tracker);
        m_nItemHandle = tracker.HitTest(point);
        if (m_nItemHandle == HANDLE_NONE)
            return;
        m_trackerStart = tracker.m_rect;
        m_drag = Drag::ITEM;
    } else {
        if (!SetupAnnotationTracker(&m_trackerStart))
            return;
        repaint(); // the selection shows before the drag
        m_drag = Drag::ANNOTATION;
    }
    update();
}

CRect CQuillonView::BandRect() const
{
    if (m_drag == Drag::ENDPOINT_BAND) {
        // The band's height is the window's whole height; only its x follows the mouse.
        return CRect(m_dragStart.x(), 0, m_dragNow.x(), std::min(height(), kFullHeight));
    }
    CRect band(m_dragStart.x(), m_dragStart.y(), m_dragNow.x(), m_dragNow.y());
    band.NormalizeRect();
    return band;
}

void CQuillonView::FinishDrag()
{
    const Drag drag = m_drag;
    const CRect band = BandRect();
    m_drag = Drag::NONE;
    update();
    const QPoint offset = m_dragNow - m_dragStart;
    switch (drag) {
    case Drag::ZOOM_BAND:
        FinishZoomBand(band, offset != QPoint());
        break;
    case Drag::ENDPOINT_BAND: {
        if (offset.x() == 0 || !AlignPoint())
            break;
        const CPoint first = ToLogical(QPoint(m_dragStart.x(), 0));
        const CPoint second = ToLogical(QPoint(m_dragNow.x(), std::min(height(), kFullHeight)));
        OnScratchDC([&](CDC* pDC) { m_document.SetEndpoints(pDC, first, second, m_rectZoom, m_strRegion); });
        break;
    }
    case Drag::ANNOTATION: {
        CAnnotation* annotation = GetSelectedAnnotation();
        CGraph* graph = GetShownGraph();
        if (offset == QPoint() || !annotation || !graph)
            break;
        CRect moved = m_trackerStart;
        moved.OffsetRect(offset.x(), offset.y());
        annotation->SetPosition(graph, ToLogical(QPoint(moved.left, moved.top)));
        m_document.MarkModified();
        m_document.UpdateViews(HINT_ANNOTATION_MOVED, annotation);
        break;
    }
    case Drag::ITEM: {
        CQuillonCntrItem* item = GetSelectedItem();
        const CRect moved = TrackedItemRect();
        if (item && moved != m_trackerStart)
            item->OnChangeItemPosition(moved);
        break;
    }
    case Drag::NONE:
        break;
    }
}

void CQuillonView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag != Drag::NONE) {
        CImageBackedWidget::mousePressEvent(event);
        return;
    }
    OnLeftButtonDown(event->position().toPoint());
    event->accept();
}

void CQuillonView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag != Drag::NONE) {
        CImageBackedWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    OnLeftButtonDown(point);
    if (m_drag != Drag::NONE) {
        // The press began a drag: the edit follows its release.
        m_bEditOnRelease = true;
        m_editPoint = point;
    } else {
        EditAnnotationAt(point);
    }
    event->accept();
}

void CQuillonView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_drag != Drag::NONE) {
        m_dragNow = point;
        update();
        return;
    }
    UpdateCursorShape(point);
    if (m_bSkipMouseMove) {
        m_bSkipMouseMove = false;
        return;
    }
    if (event->modifiers() & Qt::ControlModifier)
        return;
    if (!m_bTracking && !m_bEndpointMode)
        return;
    const float energy = TrackCursorTo(ToLogical(point), &m_nCursorIndex);
    if (m_pMarkerDialog) {
        m_pMarkerDialog->MoveTopLeft(mapToGlobal(point));
        m_pMarkerDialog->SetEnergy(energy);
    }
}

void CQuillonView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CImageBackedWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (m_drag != Drag::NONE) {
        // The release ends the drag and goes no further.
        m_dragNow = event->position().toPoint();
        FinishDrag();
        if (m_bEditOnRelease) {
            m_bEditOnRelease = false;
            EditAnnotationAt(m_editPoint);
        }
        return;
    }
    if (m_pMarkerDialog) {
        m_pMarkerDialog->OnViewButtonUp();
        return;
    }
    CAcquisition* acquisition = GetShownAcquisition();
    if (!m_bTracking || !acquisition || !acquisition->CanEditSelection(false, m_strRegion) || !AlignPoint())
        return;
    const CPoint logical = ToLogical(event->position().toPoint());
    OnScratchDC([&](CDC* pDC) { m_document.MarkElementAt(pDC, logical, m_rectZoom, QString()); });
}

void CQuillonView::UpdateCursorShape(const QPoint& point)
{
    if (m_bZoomArmed)
        return; // the zoom's cursor
    CRect tracker;
    if (SetupAnnotationTracker(&tracker) && tracker.PtInRect(CPoint(point.x(), point.y()))) {
        setCursor(Qt::SizeAllCursor);
        return;
    }
    if (CQuillonCntrItem* item = GetSelectedItem()) {
        CItemTracker itemTracker;
        SetupItemTracker(item, &itemTracker);
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                                 Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeAllCursor};
        const int handle = itemTracker.HitTest(point);
        if (handle != HANDLE_NONE) {
            setCursor(shapes[handle]);
            return;
        }
    }
    unsetCursor();
}

void CQuillonView::PaintOverlay(QPainter& painter)
{
    painter.save();
    CRect tracker;
    if (m_drag == Drag::ANNOTATION) {
        tracker = m_trackerStart;
        tracker.OffsetRect(m_dragNow.x() - m_dragStart.x(), m_dragNow.y() - m_dragStart.y());
    }
    if (m_drag == Drag::ANNOTATION || (m_drag == Drag::NONE && SetupAnnotationTracker(&tracker))) {
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(tracker.left, tracker.top, tracker.Width() - 1, tracker.Height() - 1));
    }
    // The selected picture's tracker: a solid frame with its handles inside.
    CItemTracker itemTracker;
    if (m_drag == Drag::ITEM) {
        itemTracker.m_rect = TrackedItemRect();
        itemTracker.m_bHandles = true;
    } else if (CQuillonCntrItem* item = GetSelectedItem()) {
        SetupItemTracker(item, &itemTracker);
    }
    if (itemTracker.m_bHandles) {
        const CRect& r = itemTracker.m_rect;
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(r.left, r.top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1)));
        for (int handle = HANDLE_TOP_LEFT; handle <= HANDLE_LEFT; ++handle) {
            const CRect h = itemTracker.HandleRect(handle);
            painter.fillRect(QRect(h.left, h.top, h.Width(), h.Height()), Qt::black);
        }
    }
    if (m_drag == Drag::ZOOM_BAND || m_drag == Drag::ENDPOINT_BAND) {
        CRect band = BandRect();
        band.NormalizeRect();
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(band.left, band.top, std::max(0, band.Width() - 1), std::max(0, band.Height() - 1)));
    }
    painter.restore();
}
