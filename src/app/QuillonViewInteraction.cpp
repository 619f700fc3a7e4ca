// The view's mouse and keys: the tracking cursor with the mouse and the arrow keys, element
// marking by a click or Enter, the zoom and endpoint bands, and the selection, moving,
// editing, insertion and deletion of text annotations. A drag is a press, moves and a
// release; its band or tracker is drawn over the picture, so that a redraw of the picture
// while it lasts (new data from a run) leaves no trace of it.
#include "app/QuillonView.h"

#include "acquisition/Acquisition.h"
#include "acquisition/Survey.h"
#include "app/KeyRepeatCounter.h"
#include "app/QuillonApp.h"
#include "app/UpdateHints.h"
#include "graph/AnnotationList.h"
#include "graph/Graph.h"
#include "graph/SurveyGraph.h"
#include "graph/TextAnnotation.h"
#include "platform/Prompts.h"
#include "platform/draw/DrawContext.h"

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
    if (!selected || !graph)
        return;
    m_pSelectedAnnotation = nullptr;
    graph->RemoveAnnotation(selected);
    m_document.UpdateDocument(HINT_REDRAW, nullptr);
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
    // Embedded objects come first; none can be placed in a document yet, so the press
    // goes on to the annotations.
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
        return;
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
    if (SetupAnnotationTracker(&tracker) && tracker.PtInRect(CPoint(point.x(), point.y())))
        setCursor(Qt::SizeAllCursor);
    else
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
    if (m_drag == Drag::ZOOM_BAND || m_drag == Drag::ENDPOINT_BAND) {
        CRect band = BandRect();
        band.NormalizeRect();
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(band.left, band.top, std::max(0, band.Width() - 1), std::max(0, band.Height() - 1)));
    }
    painter.restore();
}
