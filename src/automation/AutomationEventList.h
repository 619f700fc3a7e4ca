// CAutomationEventList: the events of a schedule in run order, owned. Adding, inserting
// and renumbering keep the acquisition events numbered 1, 2, 3 ... and give each the
// sample values of the stage event before it.
#pragma once

#include "automation/AutomationEvent.h"

#include <memory>
#include <vector>

class CAutomationEventList {
public:
    CAutomationEventList() = default;
    ~CAutomationEventList() { DeleteAll(); }
    CAutomationEventList(const CAutomationEventList&) = delete;
    CAutomationEventList& operator=(const CAutomationEventList&) = delete;

    // Appends the event (taking it). An acquisition takes the number of acquisition
    // events now in the list as its index, and the nearest stage event before it applies
    // itself to its options (the search stops at the first stage event found).
    void AddEvent(CAutomationEvent* event);
    // Inserts the event (taking it) before the one at index, or at the end when there is
    // none; then renumbers.
    void InsertEvent(CAutomationEvent* event, int index);
    // Numbers the acquisition events in order and lets the last stage event before each
    // apply itself to it.
    void RenumberAcquisitions();
    // Takes the event out without deleting it; null when it is not in the list.
    CAutomationEvent* RemoveEvent(CAutomationEvent* event);
    void DeleteAll();

    int GetCount() const { return static_cast<int>(m_events.size()); }
    bool IsEmpty() const { return m_events.empty(); }
    CAutomationEvent* GetAt(int index) const;
    // The event's index, or -1.
    int Find(const CAutomationEvent* event) const;

private:
    std::vector<std::unique_ptr<CAutomationEvent>> m_events;
};
