// What a view asks of the document it shows: its acquisitions, its current point, its
// document-wide modes and the operations the view's commands hand on to it.
#pragma once

#include "platform/draw/Geometry.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <vector>

class CAcquisition;
class CQuillonCntrItem;
class IEmbeddedItem;

namespace platform {
class CDC;
}

// The cycle that stands for every cycle of a depth profile.
constexpr int CYCLE_ALL = 2147483647;

class IViewDocument {
public:
    virtual ~IViewDocument() = default;

    virtual int GetAcquisitionCount() const = 0;
    // The acquisition at index, or null outside the list.
    virtual CAcquisition* GetAcquisition(int index) const = 0;
    virtual int GetCurrentIndex() const = 0;
    // Makes index the current point (the document tells its views).
    virtual void SelectPoint(int index) = 0;

    virtual bool GetTrackingMode() const = 0;
    virtual bool GetEndpointMode() const = 0;
    // Store the mode and send HINT_TRACKING_MODE or HINT_ENDPOINT_MODE to every view.
    virtual void SetTrackingMode(bool on) = 0;
    virtual void SetEndpointMode(bool on) = 0;

    // These act on the document's current acquisition.
    virtual void EditMarkers(const QString& region) = 0;
    virtual void EditData(const QString& region, int cycle) = 0;
    virtual void ShiftData(const QString& region, int cycle) = 0;
    virtual bool CanEditData(const QString& region, int cycle) const = 0;
    virtual bool CanShiftData(const QString& region) const = 0;
    virtual bool HasEndpointMarker(bool want, const QString& region) const = 0;
    virtual void RefreshAcquisitions() = 0;
    // The element markers at a logical point of the view's picture, and a region's two
    // endpoints from two points; true (and the views updated) when markers were set.
    virtual bool MarkElementAt(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom,
                               const QString& region) = 0;
    virtual bool SetEndpoints(platform::CDC* pDC, platform::CPoint first, platform::CPoint second,
                              const platform::CRect& zoom, const QString& region) = 0;
    // A change: the modified flag goes on and every view gets the hint.
    virtual void UpdateDocument(long hint, void* object) = 0;
    // Every view gets the hint with its object; the modified flag is not touched.
    virtual void UpdateViews(long hint, void* object) = 0;
    virtual void MarkModified() = 0;

    // The document's title and path name (empty until it is saved), as its pages print them.
    virtual QString GetDocumentTitle() const { return QString(); }
    virtual QString GetDocumentPathName() const { return QString(); }
    // The objects embedded in the document, in their order; none unless the document holds some.
    virtual std::vector<IEmbeddedItem*> GetEmbeddedItems() const { return {}; }
    // The pictures pasted into the document, in their order.
    virtual std::vector<CQuillonCntrItem*> GetItems() const { return {}; }
    // A new item of the document holding the picture data; null (and nothing changed)
    // when the data hold no picture that can be shown, or one whose pixels would take the
    // document's pictures past their memory budget (*pastBudget then true).
    virtual CQuillonCntrItem* AddPictureItem(const QByteArray& data, bool* pastBudget = nullptr)
    {
        (void)data;
        if (pastBudget)
            *pastBudget = false;
        return nullptr;
    }
    // The bytes the document's pictures may still take before their memory budget is spent.
    virtual qint64 GetPictureBytesLeft() const { return std::numeric_limits<qint64>::max(); }
    // Removes the item (and its picture) from the document.
    virtual void DeleteItem(CQuillonCntrItem* item) { (void)item; }
};
