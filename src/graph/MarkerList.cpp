// The marker list: ownership, unique labels, the shared walk positions and the block.
#include "graph/MarkerList.h"

#include "graph/GraphTypes.h"

#include <QSet>

#include <algorithm>

namespace {
constexpr int32_t kMarkerListVersion = 0;
// The smallest size of one stored marker, given to CheckCount with the stored count before any
// marker is read.
constexpr size_t kSmallestTaggedObject = 2; // a bare class reference
} // namespace

IMPLEMENT_SERIAL_CLASS(CMarkerList, 0)

CMarkerList::Position CMarkerList::s_iterate;
// These two positions belong to the class, not to any one list: a walk started on one list and
// continued on another still walks the first.
CMarkerList::Position CMarkerList::s_iterateActive;

CMarkerList::CMarkerList() = default;

// Clearing the positions that name this list makes a later Iterate(false) return nullptr instead
// of walking nodes this destructor frees.
CMarkerList::~CMarkerList() { ForgetAll(); }

CMarkerList& CMarkerList::operator=(const CMarkerList& source)
{
    // Copy empties the list first and reverses the source's order; assigning a list to itself
    // changes nothing.
    Copy(source);
    return *this;
}

// A shared position that points into this list must not outlive the node it names:
// it moves on past a removed node and ends when the whole list goes.
void CMarkerList::Forget(Storage::const_iterator node)
{
    // std::list erase invalidates only the erased node's iterator, so moving next one node on
    // keeps the walk valid; this must run before the erase.
    for (Position* p : {&s_iterate, &s_iterateActive}) {
        if (p->list == this && p->next == node)
            ++p->next;
    }
}

void CMarkerList::ForgetAll()
{
    for (Position* p : {&s_iterate, &s_iterateActive}) {
        if (p->list == this)
            *p = Position{};
    }
}

bool CMarkerList::Add(std::unique_ptr<CMarker> marker)
{
    // The marker is passed by value, so a refused marker is deleted when this function returns.
    if (!marker || Find(marker->m_label))
        return false;
    // New markers go to the head, so Find returns the newest marker with a label.
    m_markers.push_front(std::move(marker));
    return true;
}

void CMarkerList::AddUntested(std::unique_ptr<CMarker> marker)
{
    if (marker)
        m_markers.push_front(std::move(marker));
}

CMarker* CMarkerList::Find(const QString& label) const
{
    for (const auto& marker : m_markers) {
        if (marker->m_label == label)
            return marker.get();
    }
    return nullptr;
}

bool CMarkerList::Remove(const QString& label)
{
    const auto found = std::find_if(m_markers.cbegin(), m_markers.cend(),
                                    [&](const auto& marker) { return marker->m_label == label; });
    if (found == m_markers.cend())
        return false;
    // Forget must see the node before it is erased, or a shared position could be left on a freed
    // node.
    Forget(found);
    m_markers.erase(found);
    return true;
}

bool CMarkerList::Remove(const CMarker* marker)
{
    const auto found = std::find_if(m_markers.cbegin(), m_markers.cend(),
                                    [&](const auto& held) { return held.get() == marker; });
    if (found == m_markers.cend())
        return false;
    Forget(found);
    m_markers.erase(found);
    return true;
}

void CMarkerList::RemoveAll()
{
    ForgetAll();
    m_markers.clear();
}

void CMarkerList::Copy(const CMarkerList& source)
{
    if (&source == this)
        return;
    // Labels are compared within the source only: the target is emptied first. For a source A, B,
    // A (head to tail), the second A is skipped and the result holds B, A.
    RemoveAll();
    // The labels copied so far, so each marker's label test takes constant time and a
    // long list copies in linear time.
    QSet<QString> labels;
    labels.reserve(qsizetype(source.m_markers.size()));
    for (const auto& marker : source.m_markers) {
        if (labels.contains(marker->m_label))
            continue;
        labels.insert(marker->m_label);
        m_markers.push_front(std::make_unique<CMarker>(*marker));
    }
}

CMarker* CMarkerList::Advance(Position& position, bool first, bool activeOnly)
{
    if (first)
        position = Position{this, m_markers.cbegin()};
    // When no walk was started, or its list removed its markers or was destroyed, the position has
    // no list.
    if (!position.list)
        return nullptr;
    // The end test uses the position's list, not this one, so the walk continues where it started.
    while (position.next != position.list->m_markers.cend()) {
        // Next is moved on before the marker is returned, so the caller may remove the returned
        // marker without breaking the walk.
        CMarker* marker = (position.next++)->get();
        if (!activeOnly || marker->m_bActive)
            return marker;
    }
    return nullptr;
}

CMarker* CMarkerList::Iterate(bool first) { return Advance(s_iterate, first, false); }

CMarker* CMarkerList::IterateActive(bool first) { return Advance(s_iterateActive, first, true); }

int CMarkerList::GetActiveCount()
{
    int count = 0;
    // Counting runs the active walk to its end, so a walk in progress on the active position is
    // lost.
    for (CMarker* marker = IterateActive(true); marker; marker = IterateActive(false))
        ++count;
    return count;
}

bool CMarkerList::EnergyRange(float* minimum, float* maximum, bool withX2) const
{
    if (m_markers.empty())
        return false;
    // Low starts at the unset value and high at 0, so a list whose X values are all negative still
    // reports 0 as its maximum. With X2, a one-point marker's unset X2 (2^31) becomes the maximum.
    float low = static_cast<float>(VALUE_UNSET);
    float high = 0.0f;
    for (const auto& marker : m_markers) {
        low = std::min(low, marker->m_fX1);
        high = std::max(high, marker->m_fX1);
        if (withX2) {
            low = std::min(low, marker->m_fX2);
            high = std::max(high, marker->m_fX2);
        }
    }
    *minimum = low;
    *maximum = high;
    return true;
}

bool CMarkerList::GetX1Range(float* minimum, float* maximum) const { return EnergyRange(minimum, maximum, false); }

bool CMarkerList::GetXRange(float* minimum, float* maximum) const { return EnergyRange(minimum, maximum, true); }

void CMarkerList::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kMarkerListVersion;
        ar.WriteCount(static_cast<uint32_t>(m_markers.size()));
        // Markers are written head to tail, and loading appends at the tail, so a save and load
        // keeps their order.
        for (const auto& marker : m_markers)
            ar.WriteObject(marker.get());
        return;
    }
    int32_t version = 0;
    // The version is read but not tested.
    ar >> version; // every version so far has this form
    // Loading does not empty the list: stored markers are appended after any it already holds.
    const uint32_t count = ar.ReadCount();
    ar.CheckCount(count, kSmallestTaggedObject);
    for (uint32_t i = 0; i < count; ++i) {
        // Only CMarker objects are accepted. When none comes back, the markers read before it stay
        // in the list and the exception ends the load.
        std::unique_ptr<platform::CObject> object(ar.ReadObject({RUNTIME_CLASS(CMarker)}));
        if (!object)
            throw platform::CArchiveException(platform::CArchiveException::badClass, "a marker list holds no marker");
        // The class was checked by ReadObject, so the cast holds, and the list's unique_ptr takes
        // ownership from the released pointer.
        m_markers.emplace_back(static_cast<CMarker*>(object.release()));
    }
}
