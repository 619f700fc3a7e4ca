// The view of a document: one point (acquisition) of it, whole or one region, every
// cycle or one, drawn on an off-screen image; its zoom, its region and cycle selectors on
// the main toolbar, its information bar, its commands and its reaction to update hints.
#pragma once

#include "app/DocumentView.h"
#include "app/FloatingMarkerDialog.h"
#include "app/ViewDocument.h"
#include "platform/CommandRouting.h"
#include "platform/Printing.h"
#include "platform/draw/Geometry.h"
#include "platform/draw/ImageBackedWidget.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CAcquisition;
class CAnnotation;
class CQuillonCntrItem;
class CGraph;
class CPrintFormatterFullPage;
class IViewFrame;
class QComboBox;
class QMouseEvent;


class CQuillonView : public platform::CImageBackedWidget,
                     public platform::CCommandTarget,
                     public IDocumentView,
                     public platform::CPrintView {
public:
    // The cycles of a depth profile, as the cycle selector needs them.
    struct CycleInfo {
        int count = 0;
        int preSputter = 0;
        int acquiring = 0; // the cycle being acquired
    };

    CQuillonView(IViewDocument& document, IViewFrame* frame, QWidget* parent = nullptr);
    ~CQuillonView() override;

    // Takes the document's current point, fills the selectors and the information bar.
    void OnInitialUpdate();
    // Activation copies the document's modes and refills the selectors; deactivation
    // erases the tracking cursor.
    void OnActivateView(bool activate);
    // The reaction to one update hint of the document.
    void OnUpdate(long hint, void* object) override;

    // The acquisition shown (the document's acquisition at the view's point), or null.
    CAcquisition* GetShownAcquisition() const;
    // The graph of the region shown, or null.
    CGraph* GetShownGraph() const;
    int GetPoint() const;
    const QString& GetRegion() const { return m_strRegion; }
    int GetCycle() const { return m_nCycle; }
    const platform::CRect& GetZoom() const { return m_rectZoom; }
    bool IsZoomed() const { return m_bZoomed; }
    bool IsZoomArmed() const { return m_bZoomArmed; }
    bool IsTracking() const { return m_bTracking; }
    bool IsEndpointMode() const { return m_bEndpointMode; }
    bool IsActiveView() const;

    // The graph rectangle inside a context's window extent.
    static platform::CRect ComputeGraphRect(platform::CDC* pDC);
    // Zooms into a band given in device units (the window's pixels); false (nothing
    // changed) when the band has no part inside the plot or the plot has no extent.
    bool ZoomToRect(const platform::CRect& band);
    // A finished zoom band: the armed zoom is consumed; a band that moved zooms.
    void FinishZoomBand(const platform::CRect& band, bool moved);
    void Unzoom();

    void RefillSelectors(bool force);
    void FillRegionCombo(bool force);
    void FillCycleCombo(bool force);
    void SelectRegionByName(const QString& name);
    // A cycle chosen by its selector text ("All" or the cycle's number).
    void SelectCycleByText(const QString& text);
    void UpdateDescription();
    QLabel* InfoBar() const { return m_infoBar; }

    // The selected annotation when it still belongs to the graph shown, else null.
    CAnnotation* GetSelectedAnnotation() const;
    void SetSelectedAnnotation(CAnnotation* annotation);
    void EraseTrackingCursor();
    void OnSelectEndpoints();

    // ---- Mouse and keys (QuillonViewInteraction.cpp) ------------------------------------
    // Mark/Track: tracking toggled for the whole document; the floating marker dialog
    // comes with it (when the option asks for it and a survey is shown) and goes with it.
    void OnMarkTrack();
    // The arrow keys: the tracking cursor one point (ten when fast) along the survey.
    void MoveTrackingCursorLeft();
    void MoveTrackingCursorRight();
    void MoveTrackingCursor(bool right, bool fast);
    // Enter: the element markers at the tracking cursor's point.
    void PlaceMarkerAtCursor();
    // Annotation...: a new annotation, or the selected one edited.
    void OnInsertAnnotation();
    // Delete: the selected annotation removed from its graph, or else the selected
    // picture from the document.
    void OnEditDelete();
    // Paste: a picture of the clipboard becomes a new item of the document, selected;
    // without one, message 102, and past the pictures' memory budget its own message;
    // nothing changes.
    void OnEditPaste();
    // Copy with a selected picture puts the picture on the clipboard; otherwise the
    // command goes on to the document (its graph).
    bool OnCmdMsg(unsigned id) override;
    int GetCursorIndex() const { return m_nCursorIndex; }

    // The annotation of the shown graph under a logical point, or null.
    CAnnotation* HitTestAnnotation(platform::CPoint logical);
    // A change of selection repaints the view.
    void SelectAnnotation(CAnnotation* annotation);
    // The selected annotation's tracker rectangle in the window's pixels; false without one.
    bool SetupAnnotationTracker(platform::CRect* device);

    // ---- Pasted pictures (QuillonViewInteraction.cpp) -----------------------------------
    // The tracker of an item: its rectangle in the window's pixels and whether it shows
    // the resize handles (inside its corners and sides) of a selected item.
    struct CItemTracker {
        platform::CRect m_rect;
        bool m_bHandles = false;
        // The handle under point (HANDLE_* below), HANDLE_INSIDE inside the rectangle
        // away from the handles, or HANDLE_NONE.
        int HitTest(const QPoint& point) const;
        // The rectangle of a handle.
        platform::CRect HandleRect(int handle) const;
    };
    enum { HANDLE_NONE = -1, HANDLE_TOP_LEFT = 0, HANDLE_TOP_RIGHT, HANDLE_BOTTOM_RIGHT, HANDLE_BOTTOM_LEFT,
           HANDLE_TOP, HANDLE_RIGHT, HANDLE_BOTTOM, HANDLE_LEFT, HANDLE_INSIDE };
    static constexpr int HANDLE_SIZE = 7;
    // The last item of the document, in list order, whose rectangle holds the point.
    CQuillonCntrItem* HitTestItems(const QPoint& point) const;
    // Selects the item (null: none); a change repaints the trackers.
    void SetSelection(CQuillonCntrItem* item);
    // The selected item while the document still holds it, else null.
    CQuillonCntrItem* GetSelectedItem() const;
    bool IsSelected(const CQuillonCntrItem* item) const { return item && item == GetSelectedItem(); }
    void SetupItemTracker(CQuillonCntrItem* item, CItemTracker* tracker) const;

    // The floating marker dialog of tracking mode, or null; its dialog clears it when its
    // window goes.
    IFloatingMarkerDialog* GetMarkerDialog() const { return m_pMarkerDialog; }
    void ClearMarkerDialog() { m_pMarkerDialog = nullptr; }
    // How views make their floating marker dialogs; without a factory there is none.
    static void SetMarkerDialogFactory(FloatingMarkerDialogFactory factory);

    // ---- Printing (QuillonViewPrint.cpp) ------------------------------------------------
    // Print: the print dialog on the application's printer, then the job. Print
    // Preview: the same job in the preview, with the last choice and no dialog.
    void OnFilePrint();
    void OnFilePrintPreview();
    // The print steps: the dialog's flags (Selection offered, no page range, Selection
    // preselected unless the last job printed all regions); the layout made and the page
    // count set; each page's mapping onto the printable area and its page; the layout
    // deleted.
    bool OnPreparePrinting(platform::CPrintInfo* pInfo) override;
    void OnBeginPrinting(platform::CDC* pDC, platform::CPrintInfo* pInfo) override;
    void OnPrepareDC(platform::CDC* pDC, platform::CPrintInfo* pInfo) override;
    void OnPrint(platform::CDC* pDC, platform::CPrintInfo* pInfo) override;
    void OnEndPrinting(platform::CDC* pDC, platform::CPrintInfo* pInfo) override;
    bool GetPrintAllRegions() const { return m_bPrintAllRegions; }

protected:
    // The region names of the kinds that have them, and a depth profile's cycles: its
    // cycle count, pre-sputter cycles and the cycle being acquired.
    virtual QStringList GetRegionNames(CAcquisition* acquisition) const;
    virtual bool GetCycleInfo(CAcquisition* acquisition, CycleInfo* info) const;

    // The depth profile's axis editor (CDepthProfile::EditXAxis); true when it changed
    // the axis.
    virtual bool EditXAxis(CAcquisition* acquisition);

    void OnDraw(platform::CDC* pDC) override;
    // Shift+F10 shows the context menu; Left, Right and Enter send the view's key
    // commands; Escape (on release) disarms the zoom and ends endpoint mode.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The right button at its point, the context-menu key near the top-left corner.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The left button: the press picks an annotation and starts a band or a tracker, the
    // release ends it (or marks an element while tracking); the moves drag it or move
    // the tracking cursor.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The band or tracker of a drag, and the selected annotation's tracker.
    void PaintOverlay(QPainter& painter) override;

private:
    void AddCommands();
    void AddPrintCommands();
    // The prepared job on printer; a job that cannot start is reported.
    void StartPrintJob(QPrinter& printer, platform::CPrintInfo& info);
    // The zoom cursor is shown exactly while a zoom is armed.
    void SetZoomArmed(bool armed);
    // The context menu at a screen point, its commands routed like the main menu's.
    void ShowContextMenu(const QPoint& globalPos);
    // Runs use on a context with the window's mapping whose drawing goes nowhere.
    void OnScratchDC(const std::function<void(platform::CDC*)>& use) const;
    // The name of the region to draw, with the rule that views follow a running
    // acquisition; moves the cycle to the acquiring one where views follow it.
    QString RegionToDraw(CAcquisition* acquisition);
    // Region and cycle fall back to "All" when the acquisition shown has no such region
    // or cycle; done for every view, whether or not it fills the selectors.
    void KeepSelectionValid();
    void ClearSelection();
    // Whether the document's current point is the view's or may become it, and making it so.
    bool CanAlignPoint() const;
    bool AlignPoint();
    void SetViewProcessed(bool processed);
    void SetDepthProfileXAxis(int axis);
    void SetMultiplexGraph(bool surveyGraph);
    void OnRegionChosen();
    void OnCycleChosen();
    bool MayFillSelectors(bool force) const;

    // What a left-button drag moves; the action runs on release when it moved.
    enum class Drag { NONE, ZOOM_BAND, ENDPOINT_BAND, ANNOTATION, ITEM };
    // The press of a click or double click.
    void OnLeftButtonDown(const QPoint& point);
    void FinishDrag();
    // The double click's edit of the annotation under point.
    void EditAnnotationAt(const QPoint& point);
    // The rectangle a band covers now, in the window's pixels.
    platform::CRect BandRect() const;
    // The rectangle the item's tracker has now in a drag of its handle.
    platform::CRect TrackedItemRect() const;
    // A window pixel in logical units, and a logical rectangle in window pixels.
    platform::CPoint ToLogical(const QPoint& point) const;
    platform::CRect ToDevice(const platform::CRect& logical) const;
    // The survey's own graph position of a point index; false when the graph gives none.
    bool CursorPointPosition(int index, platform::CPoint* position);
    // Moves the tracking cursor to a logical point; the energy there.
    float TrackCursorTo(platform::CPoint logical, int* index);
    // The cursor shape for the mouse at point: the zoom's, the sizing one over the
    // selected annotation's tracker, or the default.
    void UpdateCursorShape(const QPoint& point);
    void DestroyMarkerDialog();

    IViewDocument& m_document;
    IViewFrame* m_frame;
    QPointer<QLabel> m_infoBar;
    CAnnotation* m_pSelectedAnnotation = nullptr;
    CQuillonCntrItem* m_pSelectedItem = nullptr; // not owned: the document owns its items
    bool m_bZoomArmed = false;
    bool m_bZoomed = false;
    platform::CRect m_rectZoom{0, 0, 0, 0};
    int m_nPoint = 0;
    QString m_strRegion;
    int m_nCycle = CYCLE_ALL;
    bool m_bTracking = false;
    bool m_bEndpointMode = false;
    int m_nCursorIndex = 0;
    bool m_bSkipMouseMove = false;
    IFloatingMarkerDialog* m_pMarkerDialog = nullptr; // not owned: it deletes itself
    bool m_bActivating = false;

    Drag m_drag = Drag::NONE;
    QPoint m_dragStart;
    QPoint m_dragNow;
    platform::CRect m_trackerStart; // the annotation's or item's tracker when its drag began
    int m_nItemHandle = HANDLE_NONE; // what of the item's tracker the drag holds
    bool m_bEditOnRelease = false;  // a double click's edit waits for the drag's end
    QPoint m_editPoint;

    std::unique_ptr<CPrintFormatterFullPage> m_pPrintFormatter; // the layout of a job in progress
    bool m_bPrintAllRegions = false; // the last job printed all regions (not the selection)
};
