// What a view asks of the document it shows: its acquisitions, its current point, its
// document-wide modes and the operations the view's commands hand on to it.
#pragma once

#include <QString>

class CAcquisition;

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
    // Stores the mode and sends HINT_ENDPOINT_MODE to every view.
    virtual void SetEndpointMode(bool on) = 0;

    // These act on the document's current acquisition.
    virtual void EditMarkers(const QString& region) = 0;
    virtual void EditData(const QString& region, int cycle) = 0;
    virtual void ShiftData(const QString& region, int cycle) = 0;
    virtual bool CanEditData(const QString& region, int cycle) const = 0;
    virtual bool CanShiftData(const QString& region) const = 0;
    virtual bool HasEndpointMarker(bool want, const QString& region) const = 0;
    virtual void RefreshAcquisitions() = 0;
    virtual void UpdateDocument(long hint, void* object) = 0;
};
