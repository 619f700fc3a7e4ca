// The owning list of markers every acquisition embeds: unique labels, new markers at
// the head, walks on positions shared by all marker lists, and its archive block.
#pragma once

#include "graph/Marker.h"

#include "platform/Archive.h"

#include <list>
#include <memory>

class CMarkerList : public platform::CObject {
    DECLARE_SERIAL_CLASS(CMarkerList)
public:
    using Storage = std::list<std::unique_ptr<CMarker>>;

    CMarkerList();
    ~CMarkerList() override;
    CMarkerList(const CMarkerList&) = delete;
    // Copy: see Copy.
    CMarkerList& operator=(const CMarkerList& source);

    // Adds the marker at the head and takes it, unless a marker of the list has the same
    // label (exact comparison): then false, and the marker is deleted.
    bool Add(std::unique_ptr<CMarker> marker);
    // Adds the marker at the head without the label test, in constant time: for a reader
    // that takes a file's markers as they are (their labels are not tested against each
    // other).
    void AddUntested(std::unique_ptr<CMarker> marker);
    // The first marker from the head with exactly this label, or nullptr.
    CMarker* Find(const QString& label) const;
    // Removes and deletes the first marker with this label; false when there is none.
    bool Remove(const QString& label);
    // Removes and deletes this very marker of the list (one of several with its label);
    // false when the list does not hold it.
    bool Remove(const CMarker* marker);
    void RemoveAll();
    // Replaces the markers by copies of the source's, each added in the source's order
    // from its head, so the result holds them in reverse order (a label seen before in
    // the walk is not copied). Copying a list onto itself does nothing.
    void Copy(const CMarkerList& source);

    // Walks from the head: first = true starts (or restarts) the walk, false continues
    // it; nullptr at the end. The position is shared by every marker list of the
    // process, so walks do not nest.
    CMarker* Iterate(bool first);
    // The same over the active markers, on a second shared position.
    CMarker* IterateActive(bool first);
    // The number of active markers (restarts the active walk).
    int GetActiveCount();

    // False for an empty list (outputs untouched); otherwise the smallest X1 (from the
    // unset value) and the largest X1 (from 0).
    bool GetX1Range(float* minimum, float* maximum) const;
    // The same over X1 and X2 of every marker, for lists of two-point markers.
    bool GetXRange(float* minimum, float* maximum) const;

    int GetCount() const { return static_cast<int>(m_markers.size()); }
    bool IsEmpty() const { return m_markers.empty(); }
    // A read-only walk from the head that leaves the shared positions alone.
    Storage::const_iterator begin() const { return m_markers.begin(); }
    Storage::const_iterator end() const { return m_markers.end(); }

    // Version 0, the marker count, then each marker as a tagged object. Loading appends
    // the stored markers at the tail, so they keep their stored order.
    void Serialize(platform::CArchive& ar) override;

private:
    struct Position {
        const CMarkerList* list = nullptr;
        Storage::const_iterator next;
    };
    CMarker* Advance(Position& position, bool first, bool activeOnly);
    bool EnergyRange(float* minimum, float* maximum, bool withX2) const;
    void Forget(Storage::const_iterator node);
    void ForgetAll();

    static Position s_iterate;
    static Position s_iterateActive;

    Storage m_markers;
};
