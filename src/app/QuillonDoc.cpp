// The document's acquisitions, points and views, its archive and file, new documents
// and the save prompts.
#include "app/QuillonDoc.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESAlignment.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/TextFileKind.h"
#include "app/CommandIds.h"
#include "app/DlgPromptSave.h"
#include "app/DocumentFile.h"
#include "app/DocumentView.h"
#include "app/MainFrame.h"
#include "app/QuillonDocCommands.h"
#include "app/QuillonApp.h"
#include "app/QuillonSrvrItem.h"
#include "platform/Archive.h"
#include "platform/CompoundFile.h"
#include "platform/DocTemplate.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"
#include "graph/ViewOptions.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// The fewest bytes an acquisition block can take: its base block opens with five
// integers. A count of acquisitions is checked against it before any is built.
constexpr size_t MIN_ACQUISITION_BYTES = 5 * sizeof(int32_t);
// The fewest bytes of a framework string (its length byte) and of a tagged object (its
// 16-bit tag).
constexpr size_t MIN_STRING_BYTES = 1;
constexpr size_t MIN_OBJECT_BYTES = 2;

// The classes an item of the document's item list may be.
const std::vector<const platform::CRuntimeClass*>& ItemClasses()
{
    // This list, holding the picture item class alone, is what ReadObject is given when the item
    // list is loaded.
    static const std::vector<const platform::CRuntimeClass*> classes{RUNTIME_CLASS(CQuillonCntrItem)};
    return classes;
}

// The storage of an item's picture in the document file, and its stream.
QString ItemStorageName(uint32_t number)
{
    // Writing and reading both build the storage name here, so they agree: item 3 is kept in
    // "Embedding 3".
    return QStringLiteral("Embedding %1").arg(number);
}
const QString& PictureStreamName()
{
    static const QString name = QStringLiteral("Picture");
    return name;
}

// Whether two paths name the same file.
bool SameFile(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a path with no file yet, such as a first save. In that case
    // the absolute paths are compared, without links resolved.
    const QFileInfo first(a), second(b);
    const QString canonicalA = first.canonicalFilePath(), canonicalB = second.canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return first.absoluteFilePath() == second.absoluteFilePath();
}

// A document of a kind of acquisition that the program does not build yet: its blocks
// cannot be read as another kind's.
class KindNotBuilt : public std::runtime_error {
public:
    // The stored type is kept so that the failure message can name the kind that is not built.
    explicit KindNotBuilt(int type) : std::runtime_error("kind of acquisition not built"), m_type(type) {}
    int Type() const { return m_type; }

private:
    int m_type;
};

// Whether the bytes open as a document archive does: its version, 0 (the first files)
// up to the version written now.
bool StartsLikeDocumentArchive(const QByteArray& contents)
{
    // Fewer than four bytes cannot hold a version.
    if (contents.size() < qsizetype(sizeof(int32_t)))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(contents.constData());
    // The version is assembled little-endian and compared unsigned, so a stored negative value
    // becomes a large number and fails the test.
    const uint32_t version = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return version <= uint32_t(CQuillonDoc::DOCUMENT_VERSION);
}

QString ReadFailureReason(platform::CArchiveException::Cause cause)
{
    // Each archive failure cause becomes a message for the user. A bad class and a bad index share
    // one message, and any cause not listed reads as damage.
    switch (cause) {
    case platform::CArchiveException::endOfFile:
        return platform::LoadStringResource(CQuillonDoc::IDS_READ_ENDS_EARLY);
    case platform::CArchiveException::badCount:
        return platform::LoadStringResource(CQuillonDoc::IDS_READ_BAD_COUNT);
    case platform::CArchiveException::badClass:
    case platform::CArchiveException::badIndex:
        return platform::LoadStringResource(CQuillonDoc::IDS_READ_UNKNOWN_CLASS);
    default:
        return platform::LoadStringResource(CQuillonDoc::IDS_READ_DAMAGED);
    }
}

} // namespace

// What the document's commands see of it.
class CQuillonDoc::CCommandHost : public CQuillonDocCommands::IHost {
public:
    // Lets the commands object reach the document's private state. It holds a reference, so it
    // lives only as long as the document that owns it through m_pCommandHost.
    explicit CCommandHost(CQuillonDoc& document) : m_document(document) {}

    // The commands get the vector itself, so they can add, remove or replace acquisitions in
    // place.
    std::vector<std::unique_ptr<CAcquisition>>& AcquisitionArray() override { return m_document.m_acquisitions; }
    CAcquisition* GetCurrentAcquisition() override { return m_document.GetCurrentAcquisition(); }
    // The index is set directly, with no range check and no view update, unlike SelectPoint. The
    // views learn of it only through a later UpdateDocument or UpdateAllViews.
    void SetCurrentPoint(int index) override { m_document.m_nCurrent = index; }
    QStringList& PointLabels() override { return m_document.m_pointLabels; }
    void SetSequencePoint(int index) override { m_document.m_nSequencePoint = index; }
    void SetSequencePassDone(bool done) override { m_document.m_bSequencePassDone = done; }
    // Returned by reference, so a command can both read the flag and set it.
    bool& StopAtEnd() override { return m_document.m_bStopAtEnd; }
    int AcquisitionType() const override { return m_document.m_nAcquisitionType; }
    int Technique() const override { return m_document.m_nTechnique; }
    std::unique_ptr<CAcquisition> CreateAcquisition(int type, int technique) override
    {
        return CQuillonDoc::CreateAcquisition(type, technique);
    }
    bool DetectImportType(platform::CTextFile& file) override { return m_document.DetectImportType(file); }
    void SetAcquisitionKind(int type, int technique) override
    {
        m_document.m_nAcquisitionType = type;
        m_document.m_nTechnique = technique;
    }
    // UpdateDocument also sets the modified flag; UpdateAllViews only redraws.
    void UpdateDocument(Hint viewHint) override { m_document.UpdateDocument(ViewHint(viewHint)); }
    void UpdateAllViews(Hint viewHint) override { m_document.UpdateAllViews(nullptr, ViewHint(viewHint)); }
    void SetModifiedFlag() override { m_document.SetModifiedFlag(true); }
    CQuillonDoc* NotifyTarget() override { return &m_document; }
    QWidget* OwnerWindow() override { return m_document.OwnerWindow(); }

private:
    // Command hints become view hints. Hint::None ends at the return after the switch and gives
    // HINT_REDRAW.
    static long ViewHint(Hint hint)
    {
        switch (hint) {
        case Hint::SelectorsChanged:
            return HINT_SELECTORS_CHANGED;
        case Hint::AcquisitionReset:
            return HINT_ACQUISITION_RESET;
        case Hint::AcquisitionEdited:
            return HINT_ACQUISITION_EDITED;
        case Hint::None:
            break;
        }
        return HINT_REDRAW;
    }

    CQuillonDoc& m_document;
};

CQuillonDoc::CQuillonDoc()
{
    // Save As is registered before the application is looked up, so a document made with no
    // application still has it, but none of the other commands.
    AddCommand(ID_FILE_SAVE_AS, [this] { SaveAs(); });
    CQuillonApp* app = GetQuillonApp();
    if (!app)
        return;
    m_pCommandHost = std::make_unique<CCommandHost>(*this);
    m_pCommands = std::make_unique<CQuillonDocCommands>(*m_pCommandHost, *app);
    // The application answers false when it has no mapping link.
    m_pCommands->m_moveBeamToPoint = [app](int index) { return app->MoveBeamToPoint(index); };
    // Copy: the document's picture and its own bytes, as other programs embed it.
    m_pCommands->m_copyGraph = [this] { OnGetEmbeddedItem()->CopyToClipboard(); };
    // The application is told whether the current acquisition is a survey; with no current
    // acquisition it is told false.
    m_pCommands->m_startMapRegistration = [this, app] {
        const CAcquisition* acquisition = GetCurrentAcquisition();
        app->StartMapRegistration(acquisition && acquisition->IsSurvey());
    };
    m_pCommands->Register(*this);
}

std::unique_ptr<CQuillonSrvrItem> CQuillonDoc::OnGetEmbeddedItem()
{
    // A new server item is made on each call and owned by the caller. The Copy command makes one,
    // copies from it, and drops it.
    return std::make_unique<CQuillonSrvrItem>(*this);
}

CQuillonDoc::~CQuillonDoc()
{
    // Each acquisition stops and joins its worker as it goes.
    m_acquisitions.clear();
}

// ---- The acquisitions ------------------------------------------------------------------

std::unique_ptr<CAcquisition> CQuillonDoc::CreateAcquisition(int type, int /*technique*/)
{
    // The technique is not used. Every type not listed, including any unknown value, gives a
    // survey.
    switch (type) {
    case ACQUISITION_TYPE_ALIGNMENT:
        return std::make_unique<CAESAlignment>();
    case ACQUISITION_TYPE_MULTIPLEX:
        return std::make_unique<CAESMultiplex>();
    case ACQUISITION_TYPE_DEPTH_PROFILE:
        return std::make_unique<CAESDepthProfile>();
    default:
        return std::make_unique<CAESSurvey>();
    }
}

bool CQuillonDoc::CanCreateAcquisition(int type)
{
    // The type counts as built when an acquisition of it can be made; the one made is dropped at
    // once.
    return CreateAcquisition(type, TECHNIQUE_AES) != nullptr;
}

// The checks run in this order, alignment, then depth profile, then multiplex, so that order
// decides the kind of an acquisition that answers to more than one. Anything else is recorded as a
// survey.
int CQuillonDoc::AcquisitionTypeOf(const CAcquisition& acquisition)
{
    if (acquisition.IsAlignment())
        return ACQUISITION_TYPE_ALIGNMENT;
    if (acquisition.IsDepthProfile())
        return ACQUISITION_TYPE_DEPTH_PROFILE;
    if (acquisition.IsMultiplex())
        return ACQUISITION_TYPE_MULTIPLEX;
    return ACQUISITION_TYPE_SURVEY;
}

CAcquisition* CQuillonDoc::GetAcquisition(int index) const
{
    // An index out of range gives null. This includes -1, the current index after a file with no
    // acquisitions is loaded.
    if (index < 0 || index >= GetAcquisitionCount())
        return nullptr;
    return m_acquisitions[size_t(index)].get();
}

CAcquisition* CQuillonDoc::GetCurrentAcquisition() const
{
    return GetAcquisition(m_nCurrent);
}

bool CQuillonDoc::GetPointLabels(QStringList& labels) const
{
    // The labels are copied into the caller's list, and CopyStringList's result is returned.
    return CopyStringList(labels, m_pointLabels);
}

bool CQuillonDoc::SelectPoint(int n, bool notify)
{
    // An index that names no acquisition leaves the selection as it was and returns false.
    if (n < 0 || n >= GetAcquisitionCount())
        return false;
    m_nCurrent = n;
    // HINT_POINT_SELECTED is sent only when asked for, and always before HINT_SELECTORS_CHANGED,
    // which every successful selection sends.
    if (notify)
        UpdateAllViews(nullptr, HINT_POINT_SELECTED);
    UpdateAllViews(nullptr, HINT_SELECTORS_CHANGED);
    return true;
}

// ---- Views -------------------------------------------------------------------------------

void CQuillonDoc::AddView(IDocumentView* view)
{
    // Null and a view already listed are ignored, so each view gets each update once.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CQuillonDoc::RemoveView(IDocumentView* view)
{
    // Every occurrence is removed; a view not in the list leaves it unchanged.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CQuillonDoc::UpdateAllViews(IDocumentView* sender, long hint, void* object)
{
    // A view may add or remove views while it updates, so the list is copied first.
    const std::vector<IDocumentView*> views = m_views;
    for (IDocumentView* view : views) {
        // The sender is skipped. A view removed by an earlier view's update during this pass is
        // skipped too, and a view added during the pass is not in the copy, so it waits for the
        // next update.
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(hint, object);
    }
}

void CQuillonDoc::UpdateDocument(long viewHint, void* /*itemHint*/)
{
    // The flag is set before the views redraw, so a view that shows the modified state sees it
    // already set.
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, viewHint);
}

void CQuillonDoc::RefreshAcquisitions()
{
    // Every acquisition takes the view settings again, and then a single redraw covers them all.
    for (const auto& acquisition : m_acquisitions)
        acquisition->ApplyViewSettings();
    UpdateAllViews(nullptr, HINT_REDRAW);
}

void CQuillonDoc::OnElementTableChanged()
{
    UpdateAllViews(nullptr, HINT_ELEMENT_TABLE_CHANGED);
}

void CQuillonDoc::SetTrackingMode(bool on)
{
    m_bTrackingMode = on;
    // The hint's object is the document when the mode turns on and null when it turns off, so a
    // view can tell the two apart from the object alone.
    UpdateAllViews(nullptr, HINT_TRACKING_MODE, on ? this : nullptr);
}

void CQuillonDoc::SetEndpointMode(bool on)
{
    // The same convention as tracking mode: the document when on, null when off.
    m_bEndpointSelection = on;
    UpdateAllViews(nullptr, HINT_ENDPOINT_MODE, on ? this : nullptr);
}

// ---- Pasted pictures ---------------------------------------------------------------------

std::vector<CQuillonCntrItem*> CQuillonDoc::GetItems() const
{
    // Raw pointers: the document keeps ownership, and a pointer lasts until DeleteItem or a load
    // replaces the list.
    std::vector<CQuillonCntrItem*> items;
    for (const auto& item : m_items)
        items.push_back(item.get());
    return items;
}

std::vector<IEmbeddedItem*> CQuillonDoc::GetEmbeddedItems() const
{
    std::vector<IEmbeddedItem*> items;
    for (const auto& item : m_items)
        items.push_back(item.get());
    return items;
}

qint64 CQuillonDoc::SetPictureBudget(qint64 bytes)
{
    // The budget is static, shared by every document. A negative value is kept as 0, and the
    // previous budget is returned so the caller can put it back.
    return std::exchange(s_nPictureBudget, std::max<qint64>(bytes, 0));
}

qint64 CQuillonDoc::PicturePixelBytes() const
{
    // Each item counts its decoded pixels; an SVG counts as the image of its rectangle's size.
    qint64 bytes = 0;
    for (const auto& item : m_items)
        bytes += item->GetPixelBytes();
    return bytes;
}

qint64 CQuillonDoc::GetPictureBytesLeft() const
{
    // Never below 0. When the pictures already take more than the budget, for example after the
    // budget was lowered, no bytes are left.
    return std::max<qint64>(s_nPictureBudget - PicturePixelBytes(), 0);
}

CQuillonCntrItem* CQuillonDoc::AddPictureItem(const QByteArray& data, bool* pastBudget)
{
    auto item = std::make_unique<CQuillonCntrItem>(this);
    // The item is decoded against the bytes left to all the document's pictures. Nothing is added
    // to the document unless the result is TAKEN.
    const CQuillonCntrItem::PictureResult result = item->SetPicture(data, GetPictureBytesLeft());
    if (pastBudget)
        *pastBudget = result == CQuillonCntrItem::PictureResult::PAST_BUDGET;
    if (result != CQuillonCntrItem::PictureResult::TAKEN)
        return nullptr;
    // A number is taken only on success, so refused pastes use none. The counter lies past every
    // number loaded, so numbers stay distinct.
    item->m_nItemNumber = m_nNextItemNumber++;
    CQuillonCntrItem* added = item.get();
    m_items.push_back(std::move(item));
    // The item is sized after it joins the list, so its view updates reach the document with the
    // item in place. For example, a picture 200 by 100 turns the default rectangle 10,10,50,50
    // into 10,10,210,110.
    added->UpdateSizeFromPicture();
    SetModifiedFlag(true);
    return added;
}

void CQuillonDoc::DeleteItem(CQuillonCntrItem* item)
{
    // The item is found by pointer; one this document does not hold is ignored.
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [item](const std::unique_ptr<CQuillonCntrItem>& own) { return own.get() == item; });
    if (found == m_items.end())
        return;
    // Erasing destroys the item, so the caller's pointer is no longer valid afterwards.
    m_items.erase(found);
    SetModifiedFlag(true);
}

// ---- Operations on the current acquisition ------------------------------------------

bool CQuillonDoc::CanEditData(const QString& region, int cycle) const
{
    // Not while a Continue fills the raw curves: the dialog's copy would overwrite them.
    const CAcquisition* acquisition = GetCurrentAcquisition();
    // Editing needs a finished acquisition that is not acquiring. A depth profile also needs a
    // region and a single cycle, a multiplex a region, and any other kind nothing more.
    if (!acquisition || !acquisition->m_bComplete || acquisition->m_bAcquiring)
        return false;
    if (acquisition->IsDepthProfile())
        return !region.isEmpty() && cycle != CYCLE_ALL;
    if (acquisition->IsMultiplex())
        return !region.isEmpty();
    return true;
}

bool CQuillonDoc::CanShiftData(const QString& region) const
{
    const CAcquisition* acquisition = GetCurrentAcquisition();
    // Shifting is refused as well once atomic concentrations exist. A multiplex or a depth profile
    // needs a region.
    if (!acquisition || !acquisition->m_bComplete || acquisition->m_bAcquiring || acquisition->HasAtomicConcentration())
        return false;
    if (acquisition->IsMultiplex() || acquisition->IsDepthProfile())
        return !region.isEmpty();
    return true;
}

bool CQuillonDoc::HasEndpointMarker(bool want, const QString& region) const
{
    const CAcquisition* acquisition = GetCurrentAcquisition();
    return acquisition && acquisition->HasEndpointMarker(want, region);
}

void CQuillonDoc::EditData(const QString& region, int cycle)
{
    CAcquisition* acquisition = GetCurrentAcquisition();
    // CYCLE_ALL is passed on as 0. Only a result of 1 counts as a change that redraws and sets the
    // modified flag.
    if (acquisition && acquisition->EditData(region, cycle == CYCLE_ALL ? 0 : cycle) == 1)
        UpdateDocument(HINT_REDRAW);
}

void CQuillonDoc::EditMarkers(const QString& region)
{
    CAcquisition* acquisition = GetCurrentAcquisition();
    if (!acquisition)
        return;
    acquisition->EditMarkers(region);
    // Marker edits always redraw and set the modified flag, whatever the dialog did.
    UpdateDocument(HINT_REDRAW);
}

void CQuillonDoc::ShiftData(const QString& region, int cycle)
{
    CAcquisition* acquisition = GetCurrentAcquisition();
    CQuillonApp* app = GetQuillonApp();
    if (!acquisition || !app)
        return;
    // The last shift and record choice live on the application, so the next shift starts from
    // them. They are written back only when ShiftData returns 1.
    float shift = app->m_fShiftData;
    bool record = app->m_bShiftDataRecorded;
    if (acquisition->ShiftData(region, cycle, &shift, &record) != 1)
        return;
    app->m_fShiftData = shift;
    app->m_bShiftDataRecorded = record;
    UpdateDocument(HINT_REDRAW);
}

bool CQuillonDoc::SetEndpoints(platform::CDC* pDC, platform::CPoint first, platform::CPoint second,
                               const platform::CRect& zoom, const QString& region)
{
    CAcquisition* acquisition = GetCurrentAcquisition();
    // Only a result of 1 counts as endpoints set; any other value changes nothing here.
    if (!acquisition || acquisition->SetEndpoints(pDC, first, second, zoom, region) != 1)
        return false;
    UpdateDocument(HINT_REDRAW);
    return true;
}

bool CQuillonDoc::MarkElementAt(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom,
                                const QString& region)
{
    CAcquisition* acquisition = GetCurrentAcquisition();
    // Only a result of 1 marks the document; any other value returns false without a redraw.
    if (!acquisition || acquisition->MarkElementAt(pDC, point, zoom, region) != 1)
        return false;
    UpdateDocument(HINT_REDRAW);
    return true;
}

bool CQuillonDoc::GetSequenceMultiplierVoltage(float& voltage) const
{
    const CQuillonApp* app = GetQuillonApp();
    // A voltage is given only while the application acquires a run of at least two requested
    // points. ReportPointAcquired and CancelPointAcquisition put the count back to 1.
    if (!app || !app->m_bAcquiring || app->m_nRequestedPoints < 2)
        return false;
    voltage = m_fSequenceMultiplierVoltage;
    return true;
}

bool CQuillonDoc::DetectImportType(platform::CTextFile& file)
{
    const int type = DetectTextFileType(file);
    // A negative type means the text was not recognised, and the document's kind is left as it
    // was.
    if (type < 0)
        return false;
    m_nAcquisitionType = type;
    m_nTechnique = 0;
    return true;
}

// ---- The file ----------------------------------------------------------------------------

void CQuillonDoc::Serialize(platform::CArchive& ar)
{
    using platform::CArchiveException;
    if (ar.IsStoring()) {
        // The header is written in this order: version, type, technique, current index, count.
        // After it come the acquisition blocks, the label count and labels, then the item count
        // and each item as a tagged object. Loading reads the same order.
        ar << DOCUMENT_VERSION << int32_t(m_nAcquisitionType) << int32_t(m_nTechnique) << int32_t(m_nCurrent)
           << int32_t(m_acquisitions.size());
        for (const auto& acquisition : m_acquisitions)
            acquisition->Serialize(ar);
        ar.WriteCount(uint32_t(m_pointLabels.size()));
        for (const QString& label : m_pointLabels)
            ar.WriteString(label);
        ar << uint32_t(m_items.size());
        for (const auto& item : m_items)
            ar.WriteObject(item.get());
        return;
    }

    // Everything is read aside first, so a damaged file leaves the document as it was.
    int32_t version = 0, type = 0, technique = 0, current = 0, count = 0;
    ar >> version >> type >> technique >> current >> count;
    // The kind is checked before the count, so a kind that is not built gets its own message
    // rather than a read failure.
    if (!CanCreateAcquisition(type))
        throw KindNotBuilt(type);
    if (count < 0)
        throw CArchiveException(CArchiveException::badCount, "negative acquisition count");
    // For example, a count of 1,000,000 needs at least 20,000,000 bytes left, or the read stops
    // here.
    ar.CheckCount(uint64_t(count), MIN_ACQUISITION_BYTES);
    std::vector<std::unique_ptr<CAcquisition>> acquisitions;
    acquisitions.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // Every acquisition is built as the header's type; one file holds a single kind.
        std::unique_ptr<CAcquisition> acquisition = CreateAcquisition(type, technique);
        acquisition->Serialize(ar);
        acquisitions.push_back(std::move(acquisition));
    }
    QStringList labels;
    // Labels were added in version 1.
    if (version >= 1) {
        const uint32_t labelCount = ar.ReadCount();
        // Each label takes at least its one length byte.
        ar.CheckCount(labelCount, MIN_STRING_BYTES);
        for (uint32_t i = 0; i < labelCount; ++i)
            labels.append(ar.ReadString());
    } else {
        // Files of version 0 have no labels: the points are numbered from 1.
        for (int32_t i = 1; i <= count; ++i)
            labels.append(QString::number(i));
    }
    uint32_t itemCount = 0;
    ar >> itemCount;
    // Each item takes at least its two-byte tag.
    ar.CheckCount(itemCount, MIN_OBJECT_BYTES);
    std::vector<std::unique_ptr<CQuillonCntrItem>> items;
    int foreign = 0;
    for (uint32_t i = 0; i < itemCount; ++i) {
        std::unique_ptr<platform::CObject> object;
        try {
            object.reset(ar.ReadObject(ItemClasses()));
        } catch (const CQuillonCntrItem::CForeignItem&) {
            // Another program's object: neither it nor anything after it can be read.
            foreign = int(itemCount - i);
            break;
        }
        // An object that is not a picture item, such as a null one, stays in `object` and is
        // destroyed. release hands the picture item to `items`.
        if (auto* item = dynamic_cast<CQuillonCntrItem*>(object.get())) {
            object.release();
            items.emplace_back(item);
        }
    }

    // Members change only from here on, after every read that can throw, so a failed load leaves
    // the document whole.
    m_nAcquisitionType = type;
    m_nTechnique = technique;
    m_acquisitions.swap(acquisitions);
    m_pointLabels = labels;
    // The first acquisition becomes current, or -1 when the file has none.
    m_nCurrent = m_acquisitions.empty() ? -1 : 0;
    m_items.swap(items);
    m_nNextItemNumber = 1;
    for (const auto& item : m_items) {
        item->m_pDocument = this;
        // The next number lies past the largest read. Items 2 and 7 give 8, so a new paste cannot
        // reuse a storage name.
        m_nNextItemNumber = std::max(m_nNextItemNumber, item->m_nItemNumber + 1);
    }
    // The foreign count starts the total; AttachPictures adds the items it drops.
    m_nItemsLeftOut = foreign;
}

QByteArray CQuillonDoc::StoreContents()
{
    QByteArray contents;
    // The archive writes into the byte array, so the whole contents are built in memory.
    platform::CArchive ar(&contents);
    Serialize(ar);
    return contents;
}

bool CQuillonDoc::LoadContents(const QByteArray& data, QString* reason, const platform::CompoundStorage* root)
{
    const bool read = LoadArchive(data, reason);
    // Pictures are attached only after a successful read. With a null root no storage is found,
    // and every item is left out.
    if (read)
        AttachPictures(root);
    return read;
}

void CQuillonDoc::AttachPictures(const platform::CompoundStorage* root)
{
    // Every number names one storage: a second item of the same number is left out. The
    // pictures are decoded in the list's order while their pixels fit the budget left; a
    // picture past it is not decoded, so a file of many large pictures cannot take the
    // memory.
    std::vector<uint32_t> taken;
    std::vector<std::unique_ptr<CQuillonCntrItem>> shown;
    // The budget starts full, since the items read replace the document's old ones entirely.
    qint64 budgetLeft = s_nPictureBudget;
    for (std::unique_ptr<CQuillonCntrItem>& item : m_items) {
        const uint32_t number = item->m_nItemNumber;
        // The number is recorded before its picture is looked up, so a second item with the number
        // is dropped even when the first one's picture fails.
        if (!item->IsReadable() || std::find(taken.begin(), taken.end(), number) != taken.end())
            continue;
        taken.push_back(number);
        // A missing storage or stream leaves the item out.
        const platform::CompoundStorage* storage = root ? root->FindStorage(ItemStorageName(number)) : nullptr;
        const QByteArray* picture = storage ? storage->FindStream(PictureStreamName()) : nullptr;
        // An SVG counts at the size its rectangle shows it.
        platform::CRect place = item->m_rect;
        place.NormalizeRect();
        if (picture && item->SetPicture(*picture, budgetLeft, QSize(place.Width(), place.Height())) ==
                           CQuillonCntrItem::PictureResult::TAKEN) {
            // For example, with 100 MB of budget and a first picture of 40 MB decoded, the later
            // pictures share 60 MB.
            budgetLeft -= item->GetPixelBytes();
            shown.push_back(std::move(item));
        }
    }
    // Every item not moved to `shown` is counted. The moved-from slots still count in
    // m_items.size().
    m_nItemsLeftOut += int(m_items.size() - shown.size());
    // Items not taken are destroyed with the old list.
    m_items = std::move(shown);
}

bool CQuillonDoc::LoadArchive(const QByteArray& data, QString* reason)
{
    // 1: read whole, 0: read with bytes left over, -1: not read (the reason given).
    auto attempt = [&](int graphKind, QString* why) {
        // The graph kind holds only for this attempt and is put back to -1 whether Serialize
        // returns or throws a std::exception.
        CAESMultiplex::SetReadGraphKind(graphKind);
        platform::CArchive ar(data);
        int result = -1;
        try {
            // Each attempt reads from the start of the data. Serialize changes the document only
            // after a full read, so a failed attempt leaves the last successful one in place.
            Serialize(ar);
            // A list cut at another program's object leaves its bytes unread.
            result = ar.BytesLeft() == 0 || m_nItemsLeftOut > 0 ? 1 : 0;
        } catch (const KindNotBuilt& e) {
            if (why)
                *why = platform::LoadStringResource(IDS_READ_KIND_NOT_BUILT)
                           .arg(QString::fromLatin1(AcquisitionTypeName(e.Type())));
        } catch (const platform::CArchiveException& e) {
            if (why)
                *why = ReadFailureReason(e.GetCause());
        } catch (const std::exception&) {
            // A block that could not be built (such as an allocation refused) is damage too.
            if (why)
                *why = ReadFailureReason(platform::CArchiveException::generic);
        }
        CAESMultiplex::SetReadGraphKind(-1);
        return result;
    };
    // The first attempt uses the default kind, and its failure reason is the one reported.
    const int first = attempt(-1, reason);
    // A whole read, or any file not a multiplex, ends here. A survey that read with bytes left
    // over still counts as read.
    if (first == 1 || StoredAcquisitionType(data) != ACQUISITION_TYPE_MULTIPLEX)
        return first >= 0;
    // A multiplex's file does not record which of its two graph blocks it holds: one
    // written under the other choice of "view_multiplex_survey_graph" reads with the other.
    const int otherKind = GetViewOptions().m_bMultiplexSurveyGraph ? 0 : 1;
    const int second = attempt(otherKind, nullptr);
    if (second == 1)
        return true;
    if (first == 0)
        return attempt(-1, nullptr) >= 0;
    // The first attempt failed, so a partial second read is taken. When both attempts fail, the
    // first one's reason stands.
    return second == 0;
}

int CQuillonDoc::StoredAcquisitionType(const QByteArray& data)
{
    // Only the version and the type are read. A file too short for them gives -1.
    platform::CArchive ar(data);
    int32_t version = 0, type = -1;
    try {
        ar >> version >> type;
    } catch (const platform::CArchiveException&) {
        return -1;
    }
    return type;
}

bool CQuillonDoc::OnNewDocument()
{
    // When the base fails, no document is made.
    if (!CDocument::OnNewDocument())
        return false;
    CQuillonApp* app = GetQuillonApp();
    // The kind comes from the application's settings; with no application, a survey with AES.
    m_nAcquisitionType = app ? app->m_nAcquisitionType : ACQUISITION_TYPE_SURVEY;
    m_nTechnique = app ? app->m_nTechnique : TECHNIQUE_AES;
    // A calibration request is answered by a calibration multiplex, started at once.
    if (app && app->TakeCalibrationRequest() && m_nTechnique == TECHNIQUE_AES) {
        m_nAcquisitionType = ACQUISITION_TYPE_MULTIPLEX;
        m_acquisitions.clear();
        m_acquisitions.push_back(std::make_unique<CAESMultiplex>(true));
        m_nCurrent = 0;
        // The run starts at once through the Start command, without defaults loaded or the
        // settings dialog.
        StartAcquisition();
        return true;
    }

    std::unique_ptr<CAcquisition> acquisition = CreateAcquisition(m_nAcquisitionType, m_nTechnique);
    // A kind that is not built yet gives a survey, so New always makes a document.
    if (!acquisition)
        acquisition = CreateAcquisition(ACQUISITION_TYPE_SURVEY, m_nTechnique);
    // The file records the kind that was built, so it reads back as the same kind.
    m_nAcquisitionType = AcquisitionTypeOf(*acquisition);
    m_acquisitions.clear();
    m_acquisitions.push_back(std::move(acquisition));
    m_nCurrent = 0;
    // Defaults are loaded into the single acquisition the new document holds.
    m_acquisitions.front()->LoadDefaults();

    if (app && app->m_bSettingsOnNew) {
        // The Settings command clears the flag when its dialog is accepted.
        OnCmdMsg(ID_ACQUISITION_SETTINGS);
        // The flag still set means the dialog was not accepted. It is cleared so the next New does
        // not ask again, and false makes New produce no document.
        if (app->m_bSettingsOnNew) {
            app->m_bSettingsOnNew = false;
            return false;
        }
    }
    return true;
}

bool CQuillonDoc::ReadDocumentFile(const QString& path, QString* why)
{
    QByteArray contents;
    QString reason;
    platform::CompoundStorage root;
    const CDocumentFile::ReadStatus status = CDocumentFile::Read(path, contents, &reason, &root);
    bool read = false;
    // Only a compound or plain file is parsed; any other status leaves the read failed.
    if (status == CDocumentFile::ReadStatus::Compound || status == CDocumentFile::ReadStatus::Plain)
        read = LoadContents(contents, &reason, &root);
    if (read)
        m_strItemsLeftOutPath = m_nItemsLeftOut > 0 ? path : QString();
    else if (status == CDocumentFile::ReadStatus::Damaged)
        reason = platform::LoadStringResource(IDS_READ_DAMAGED);
    // A plain file that does not open with a document's version (an empty file, a text,
    // random bytes) is no document: what its bytes happened to say is no help.
    if (!read && status == CDocumentFile::ReadStatus::Plain && !StartsLikeDocumentArchive(contents))
        reason = platform::LoadStringResource(IDS_READ_DAMAGED);
    // The caller's reason is written only on failure.
    if (!read && why)
        *why = reason;
    return read;
}

bool CQuillonDoc::OnOpenDocument(const QString& path)
{
    QString reason;
    if (!ReadDocumentFile(path, &reason)) {
        // The message carries the path and the reason.
        const QString text = platform::LoadStringResource(IDS_READ_FAILED).arg(path, reason);
        platform::AppMessageBox(OwnerWindow(), text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    // A freshly read document starts unmodified.
    SetModifiedFlag(false);
    if (m_nItemsLeftOut > 0) {
        // The read succeeded, but some objects were dropped: the user is told how many.
        const QString text = platform::LoadStringResource(IDS_OBJECTS_LEFT_OUT).arg(path).arg(m_nItemsLeftOut);
        platform::AppMessageBox(OwnerWindow(), text, platform::MB_OK | platform::MB_ICONINFORMATION);
    }
    return true;
}

bool CQuillonDoc::WriteDocumentFile(const QString& path, QString* error, platform::ExistingFile existing,
                                    QString* savedPath)
{
    CDocumentFile::Storages storages;
    for (const auto& item : m_items) {
        // One storage per item, named by its number, holding the picture's bytes as pasted.
        platform::CompoundStorage& storage = storages.emplace_back();
        storage.name = ItemStorageName(item->m_nItemNumber);
        storage.SetStream(PictureStreamName(), item->GetPictureData());
    }
    // The item list in the contents names the same numbers as these storages, so reading finds
    // each picture again.
    return CDocumentFile::Write(path, StoreContents(), std::move(storages), error, existing, savedPath);
}

bool CQuillonDoc::SaveDocumentFile(const QString& path)
{
    // The objects left out when the file was read would go from it for good.
    if (m_nItemsLeftOut > 0 && SameFile(path, m_strItemsLeftOutPath)) {
        const QString text = platform::LoadStringResource(IDS_SAVE_OVER_OBJECTS).arg(path).arg(m_nItemsLeftOut);
        // Any answer but Yes cancels the save, and the file stays as it was.
        if (platform::AppMessageBox(OwnerWindow(), text, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
            return false;
    }
    // The failure's message says what became of the name: a file there is left whole, and
    // where there was none, none is made.
    const bool fileThere = QFileInfo(path).isFile();
    QString error;
    if (WriteDocumentFile(path, &error)) {
        // Once the file that lost objects is saved over, the warning no longer applies. A save to
        // another path keeps it.
        if (SameFile(path, m_strItemsLeftOutPath)) {
            m_nItemsLeftOut = 0;
            m_strItemsLeftOutPath.clear();
        }
        return true;
    }
    const QString text = platform::LoadStringResource(fileThere ? IDS_SAVE_FAILED : IDS_SAVE_FAILED_NEW).arg(path, error);
    platform::AppMessageBox(OwnerWindow(), text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
}

QString CQuillonDoc::ExportOnSavePath(const QString& documentPath)
{
    static const QString documentExtension = QStringLiteral(".qln");
    static const QString textExtension = QStringLiteral(".txt");
    // "run.QLN" gives "run.txt"; "run.dat" gives "run.dat.txt".
    if (documentPath.endsWith(documentExtension, Qt::CaseInsensitive))
        return documentPath.left(documentPath.size() - documentExtension.size()) + textExtension;
    return documentPath + textExtension;
}

bool CQuillonDoc::OnSaveDocument(const QString& path)
{
    if (!SaveDocumentFile(path))
        return false;
    // The flag is cleared before the export, so a failed export leaves the document unmodified.
    SetModifiedFlag(false);

    const CQuillonApp* app = GetQuillonApp();
    CAcquisition* acquisition = GetCurrentAcquisition();
    if (app && app->m_bExportOnSave && acquisition) {
        // The export is a convenience beside the document: when it cannot be made or
        // written, the saved document stands and nothing is said.
        platform::CTextFile file;
        const QString exportPath = ExportOnSavePath(path);
        file.SetPath(exportPath);
        // Only the current acquisition is exported, and only when it produced text.
        if (acquisition->ExportText(file))
            file.SaveTo(exportPath);
    }
    return true;
}

bool CQuillonDoc::SaveModified()
{
    const CAcquisition* acquisition = GetCurrentAcquisition();
    // A running acquisition keeps the document open whatever else applies.
    if (acquisition && acquisition->m_bAcquiring) {
        platform::AppMessageBox(OwnerWindow(), IDS_STOP_BEFORE_CLOSING, platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    CQuillonApp* app = GetQuillonApp();
    if (app && app->m_bClosingAll && IsModified()) {
        // No to All closes every later modified document without saving.
        if (app->m_bNoToAll)
            return true;
        if (app->m_bYesToAll) {
            // Yes to All saves. A failed save ends the close-all run and keeps this document open.
            if (DoFileSave())
                return true;
            app->EndClosingAll();
            return false;
        }
        if (platform::CDocTemplate* docTemplate = GetDocTemplate()) {
            int modified = 0;
            for (const platform::CDocument* document : docTemplate->GetDocuments()) {
                // This document is counted too, since it is modified. From two modified documents
                // on, the prompt with the to-all choices is shown; with one, the standard prompt.
                if (document->IsModified() && ++modified == 2)
                    return PromptSaveAll();
            }
        }
    }
    return CDocument::SaveModified();
}

bool CQuillonDoc::PromptSaveAll()
{
    // A document with nothing to save asks nothing.
    if (!IsModified())
        return true;
    CQuillonApp* app = GetQuillonApp();
    // An empty title shows the untitled name.
    const QString title = GetTitle().isEmpty() ? platform::LoadStringResource(IDS_UNTITLED) : GetTitle();
    CDlgPromptSave dialog(title, OwnerWindow());
    const int result = dialog.DoModal();
    auto setFlags = [app](bool yesToAll, bool noToAll) {
        if (app) {
            app->m_bYesToAll = yesToAll;
            app->m_bNoToAll = noToAll;
        }
    };
    switch (result) {
    case CDlgPromptSave::ID_NO:
        // No clears both to-all flags, and this document closes unsaved.
        setFlags(false, false);
        return true;
    case CDlgPromptSave::ID_CANCEL:
        // Cancel ends the close-all run, and the document stays open.
        if (app)
            app->EndClosingAll();
        return false;
    case CDlgPromptSave::ID_YES_TO_ALL:
        setFlags(true, false);
        // The flag is set before saving, so the next documents are saved without being asked.
        return DoFileSave();
    case CDlgPromptSave::ID_NO_TO_ALL:
        setFlags(false, true);
        return true;
    // Yes and any result not listed save this document alone.
    default: // Yes
        setFlags(false, false);
        return DoFileSave();
    }
}

bool CQuillonDoc::SaveAs()
{
    return DoSave(QString());
}

QWidget* CQuillonDoc::OwnerWindow() const
{
    const CQuillonApp* app = GetQuillonApp();
    // With no application there is no owner window, and the message boxes get null.
    return app ? app->GetMainFrame() : nullptr;
}

void CQuillonDoc::StartAcquisition()
{
    // The run is started through the same command route as the user's Start command.
    OnCmdMsg(ID_ACQUISITION_START);
}
