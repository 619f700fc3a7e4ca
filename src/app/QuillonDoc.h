// CQuillonDoc: one document, one file: the acquisitions of its points, all of one kind,
// with a label per point and the current point; the views it tells of every change; its
// file, new documents, the save prompts and the completion step that every acquisition
// progress message reaches, with the multi-point sequence.
#pragma once

#include "app/QuillonCntrItem.h"
#include "app/UpdateHints.h"
#include "app/ViewDocument.h"
#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/Messages.h"
#include "platform/draw/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CAcquisition;
class CQuillonApp;
class CQuillonDocCommands;
class CQuillonSrvrItem;
class IDocumentView;
class QWidget;

namespace platform {
class CArchive;
class CDC;
class CTextFile;
struct CompoundStorage;
} // namespace platform

class CQuillonDoc : public platform::CDocument, public IViewDocument {
public:
    // The version written at the head of every document.
    static constexpr int32_t DOCUMENT_VERSION = 1;

    // Texts of the string table.
    static constexpr unsigned IDS_STOP_BEFORE_CLOSING = 118;
    static constexpr unsigned IDS_BATCH_CONTROL_CAPTION = 141;
    static constexpr unsigned IDS_MAP_NOT_RESPONDING = 149;
    static constexpr unsigned IDS_UNTITLED = 61443;
    static constexpr unsigned IDS_SAVE_FAILED = 62301;     // over a file, which is left as it was
    static constexpr unsigned IDS_SAVE_FAILED_NEW = 62315; // to a name with no file, where none is made
    static constexpr unsigned IDS_READ_FAILED = 62302;
    static constexpr unsigned IDS_READ_ENDS_EARLY = 62303;
    static constexpr unsigned IDS_READ_BAD_COUNT = 62304;
    static constexpr unsigned IDS_READ_UNKNOWN_CLASS = 62305;
    static constexpr unsigned IDS_READ_DAMAGED = 62306;
    static constexpr unsigned IDS_READ_KIND_NOT_BUILT = 62307;
    static constexpr unsigned IDS_OBJECTS_LEFT_OUT = 62308;
    static constexpr unsigned IDS_SAVE_OVER_OBJECTS = 62309;

    // With an application, the document's commands (Start, Stop, Settings, processing,
    // import and export, ...) are registered on it.
    CQuillonDoc();
    // Deletes the acquisitions (each stops and joins its worker first).
    ~CQuillonDoc() override;
    // The document as other programs get it: its picture and its own bytes (Copy).
    std::unique_ptr<CQuillonSrvrItem> OnGetEmbeddedItem();
    // The document's commands, or null for a document made without an application.
    CQuillonDocCommands* GetCommands() const { return m_pCommands.get(); }

    // ---- The acquisitions ------------------------------------------------------------
    // A new acquisition with its class's defaults: type ACQUISITION_TYPE_SURVEY or any
    // value without a class of its own builds a survey; null for a kind that is not built
    // yet. The technique is not used.
    static std::unique_ptr<CAcquisition> CreateAcquisition(int type, int technique);
    // Whether CreateAcquisition builds the kind of type.
    static bool CanCreateAcquisition(int type);
    // The type code under which an acquisition is stored.
    static int AcquisitionTypeOf(const CAcquisition& acquisition);

    int GetAcquisitionCount() const override { return int(m_acquisitions.size()); }
    // The acquisition at index, or null outside 0 .. count - 1.
    CAcquisition* GetAcquisition(int index) const override;
    // The acquisition of the current point, or null when there is none.
    CAcquisition* GetCurrentAcquisition() const;
    int GetCurrentIndex() const override { return m_nCurrent; }
    // Replaces labels by the point labels; false (labels untouched) when there are none.
    bool GetPointLabels(QStringList& labels) const;
    // Makes point n current: false (nothing changes) outside 0 .. count - 1; otherwise
    // HINT_POINT_SELECTED (with notify) and then HINT_SELECTORS_CHANGED to the views.
    bool SelectPoint(int n, bool notify);
    void SelectPoint(int index) override { SelectPoint(index, true); }

    // ---- Views ---------------------------------------------------------------------------
    void AddView(IDocumentView* view);
    void RemoveView(IDocumentView* view);
    const std::vector<IDocumentView*>& GetViews() const { return m_views; }
    // Every view but sender gets the hint.
    void UpdateAllViews(IDocumentView* sender, long hint, void* object = nullptr);
    // A change: the modified flag goes on and every view gets viewHint. (The pictures
    // pasted into the document draw from their own data, so itemHint reaches nothing.)
    void UpdateDocument(long viewHint, void* itemHint) override;
    void UpdateDocument(long viewHint) { UpdateDocument(viewHint, nullptr); }
    void UpdateViews(long hint, void* object) override { UpdateAllViews(nullptr, hint, object); }
    void MarkModified() override { SetModifiedFlag(true); }
    QString GetDocumentTitle() const override { return GetTitle(); }
    QString GetDocumentPathName() const override { return GetPathName(); }
    // Every acquisition takes the present view options and every view redraws (hint 0);
    // the modified flag is not touched.
    void RefreshAcquisitions() override;
    void OnElementTableChanged();
    // The view modes: views get HINT_TRACKING_MODE or HINT_ENDPOINT_MODE with a non-null
    // object exactly when the mode is on.
    void SetTrackingMode(bool on) override;
    void SetEndpointMode(bool on) override;
    bool GetTrackingMode() const override { return m_bTrackingMode; }
    bool GetEndpointMode() const override { return m_bEndpointSelection; }

    // ---- Pasted pictures ----------------------------------------------------------------
    std::vector<CQuillonCntrItem*> GetItems() const override;
    std::vector<IEmbeddedItem*> GetEmbeddedItems() const override;
    // The item is numbered for its storage, sized to its picture and marks the document
    // modified; nullptr when the picture cannot be taken, or when its pixels would take
    // the document's pictures past the budget (*pastBudget then true).
    CQuillonCntrItem* AddPictureItem(const QByteArray& data, bool* pastBudget = nullptr) override;
    qint64 GetPictureBytesLeft() const override;
    void DeleteItem(CQuillonCntrItem* item) override;
    // How many embedded objects the file last read held that cannot be shown or kept
    // here (other programs' objects, pictures that do not decode or are too large).
    int GetItemsLeftOut() const { return m_nItemsLeftOut; }
    // The pixels all pictures of one document may take together (raster pictures decoded,
    // SVG pictures as the images the screen draws them from): on reading, the pictures
    // past it are left out and counted; a paste past it is refused. Each picture's own
    // caps stand beside it.
    static constexpr qint64 DEFAULT_PICTURE_BUDGET = qint64(256) * 1024 * 1024;
    static qint64 GetPictureBudget() { return s_nPictureBudget; }
    // Sets the budget of every document from now on; the budget that was set before.
    static qint64 SetPictureBudget(qint64 bytes);

    // ---- Operations on the current acquisition ------------------------------------------
    bool CanEditData(const QString& region, int cycle) const override;
    bool CanShiftData(const QString& region) const override;
    bool HasEndpointMarker(bool want, const QString& region) const override;
    void EditData(const QString& region, int cycle) override;
    void EditMarkers(const QString& region) override;
    // The shift dialog of the acquisition, opened with the application's last shift and
    // its choice of recording; a shift that was made is remembered for the next one.
    void ShiftData(const QString& region, int cycle) override;
    bool SetEndpoints(platform::CDC* pDC, platform::CPoint first, platform::CPoint second,
                      const platform::CRect& zoom, const QString& region) override;
    bool MarkElementAt(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom,
                       const QString& region) override;
    // The multiplier voltage of the running multi-point run's first point; false unless
    // the application acquires a run of two or more points.
    bool GetSequenceMultiplierVoltage(float& voltage) const;
    // Recognises the kind of an acquisition text file by its first line and takes it as
    // the document's type (technique 0); false, the document unchanged, when no kind
    // matches. The file position is left where it was.
    bool DetectImportType(platform::CTextFile& file);

    // ---- The file ----------------------------------------------------------------------
    // The document archive. Storing writes the header, the acquisitions, the labels and
    // the item list. Loading reads into the document only when the whole archive was
    // read; a damaged archive throws CArchiveException and changes nothing. The reading
    // of the item list ends at the first object of another program (the rest of the list
    // cannot be told apart); those objects are counted as left out.
    void Serialize(platform::CArchive& ar);
    // The serialised document, and its reading: false (with the reason in *reason, and
    // the document unchanged) when the bytes do not hold a whole document. The pictures
    // of the items are taken from the storages of root; an item whose picture is missing
    // or cannot be shown is left out and counted.
    QByteArray StoreContents();
    bool LoadContents(const QByteArray& data, QString* reason = nullptr, const platform::CompoundStorage* root = nullptr);
    // Writes the document file (the "Contents" stream and the pictures' storages)
    // through a temporary file; false, the old file whole, with the reason in *error.
    // With KeepAndNumber no file is replaced: the first free name of path is taken and
    // *savedPath receives it.
    bool WriteDocumentFile(const QString& path, QString* error,
                           platform::ExistingFile existing = platform::ExistingFile::Replace,
                           QString* savedPath = nullptr);
    // The acquisition type a serialised document names, or -1 when it is too short.
    static int StoredAcquisitionType(const QByteArray& data);

    // A new document: the application's type and technique, one acquisition with the
    // settings' defaults, current point 0; then the settings dialog when the application
    // asks for it first (a dialog that is not accepted drops the document).
    bool OnNewDocument() override;
    // Reads a document file (compound or plain); a file that cannot be read or is damaged
    // gives a message and false.
    bool OnOpenDocument(const QString& path) override;
    // The same read without a message: false with the reason in *reason when the file
    // cannot be read or holds no whole document (the document is then unchanged).
    bool ReadDocumentFile(const QString& path, QString* reason = nullptr);
    // Writes the document file through a temporary file beside path (a failure gives a
    // message and leaves the old file whole); then, when the option asks, the current
    // acquisition's text export beside it (ExportOnSavePath), silently. Over the file
    // that was read with objects left out, a Yes/No question comes first (No saves
    // nothing).
    bool OnSaveDocument(const QString& path) override;
    // The export beside a document: a trailing ".qln" (any case) becomes ".txt", any
    // other name gets ".txt" appended, so the document itself is never written over.
    static QString ExportOnSavePath(const QString& documentPath);
    // Asked before the document closes: refused while its acquisition runs; while the
    // main window closes with several modified documents, one prompt serves them all.
    bool SaveModified() override;
    // The several-documents prompt (CDlgPromptSave) for this document.
    bool PromptSaveAll();
    // Save As: the file dialog, then the save.
    virtual bool SaveAs();

    // ---- Runs ---------------------------------------------------------------------------
    // The Start command.
    virtual void StartAcquisition();
    // The completion step of WM_ACQUISITION_PROGRESS (code = its lParam): redraws while
    // the current acquisition runs and, when its run has ended, finishes it, offers Save
    // As or starts the next point of a sequence. Runs on the UI thread inside the
    // worker's blocking send.
    bool OnAcquisitionFinished(platform::LPARAM code);
    // Moves a sequence to its next point and starts it; false when the mapping program
    // did not move the beam.
    bool AdvanceToNextPoint(bool passDone);

    // ---- State --------------------------------------------------------------------------
    int m_nCurrent = -1;       // the current point; 0 after a new document, a load or an import
    int m_nSequencePoint = -1; // the point being acquired in a sequence; -1 when none
    std::vector<std::unique_ptr<CAcquisition>> m_acquisitions; // one per point, all of m_nAcquisitionType
    QStringList m_pointLabels; // one per point
    float m_fSequenceMultiplierVoltage = 0.0f;
    bool m_bSequencePassDone = false; // every point of the sequence has been started once
    bool m_bStopAtEnd = false;        // Stop at End shown selected
    bool m_bTrackingMode = false;
    bool m_bEndpointSelection = false;
    int m_nAcquisitionType = 0;
    int m_nTechnique = 0;
    std::vector<std::unique_ptr<CQuillonCntrItem>> m_items; // the pasted pictures, in order
    uint32_t m_nNextItemNumber = 1; // the number of the next item's storage

protected:
    // The window that owns the document's messages and dialogs (the main window, or none).
    QWidget* OwnerWindow() const;

private:
    class CCommandHost;

    // The redraw of the completion step.
    void RedrawForProgress(CQuillonApp& app, platform::LPARAM code);
    bool FinishRun(CQuillonApp& app, CAcquisition& acquisition, bool prompt, platform::LPARAM code);
    bool AdvanceRun(CQuillonApp& app);
    void FinishAllAcquisitions();
    bool SaveDocumentFile(const QString& path);
    // The archive's reading with the multiplex's two graph choices.
    bool LoadArchive(const QByteArray& data, QString* reason);

    // The pictures of the items read, from their storages; items without one are left out.
    void AttachPictures(const platform::CompoundStorage* root);

    // The pixel bytes the document's pictures take now.
    qint64 PicturePixelBytes() const;

    static inline qint64 s_nPictureBudget = DEFAULT_PICTURE_BUDGET;
    std::vector<IDocumentView*> m_views;
    int m_nItemsLeftOut = 0;
    QString m_strItemsLeftOutPath; // the file they are in
    std::unique_ptr<CCommandHost> m_pCommandHost;
    std::unique_ptr<CQuillonDocCommands> m_pCommands;
};
