// The schedule's event list.
#include "automation/AutomationEventList.h"

#include "automation/AutomationEventAcquisition.h"

// Takes ownership of the pointer through a unique_ptr, so the caller must not delete it
// afterwards; a null event is ignored and nothing else changes.
void CAutomationEventList::AddEvent(CAutomationEvent* event)
{
    if (!event)
        return;
    m_events.emplace_back(event);
    auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(event);
    if (!acquisition)
        return;
    // The count includes the event just appended, so with two acquisitions already in the list the
    // new one gets index 3.
    int count = 0;
    for (const auto& each : m_events)
        count += each->GetType() == AUTOMATION_EVENT_ACQUISITION ? 1 : 0;
    acquisition->m_nAcquisitionIndex = count;
    // The search starts at the new event itself, which is not a stage, so the first stage met
    // walking back is the closest one before it; with no stage, the options stay as they are.
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
        if ((*it)->IsStage()) {
            static_cast<const CAutomationEventStage&>(**it).ApplyToSaveOptions(acquisition->m_options);
            break;
        }
    }
}

void CAutomationEventList::InsertEvent(CAutomationEvent* event, int index)
{
    if (!event)
        return;
    if (index >= 0 && index < GetCount())
        m_events.emplace(m_events.begin() + index, event);
    else
        m_events.emplace_back(event);
    // Numbers can shift for every acquisition after the inserted place, so all of them are redone,
    // not just the new one.
    RenumberAcquisitions();
}

void CAutomationEventList::RenumberAcquisitions()
{
    // The last stage seen carries over to every later acquisition until another stage replaces it;
    // acquisitions before the first stage keep their own sample values.
    const CAutomationEventStage* stage = nullptr;
    int index = 0;
    for (const auto& event : m_events) {
        if (event->IsStage()) {
            stage = static_cast<const CAutomationEventStage*>(event.get());
        } else if (auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(event.get())) {
            acquisition->m_nAcquisitionIndex = ++index;
            if (stage)
                stage->ApplyToSaveOptions(acquisition->m_options);
        }
    }
}

CAutomationEvent* CAutomationEventList::RemoveEvent(CAutomationEvent* event)
{
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->get() == event) {
            // Ownership is released before the erase, so erasing the emptied unique_ptr does not
            // delete the event; the remaining acquisitions are not renumbered here.
            CAutomationEvent* taken = it->release();
            m_events.erase(it);
            return taken;
        }
    }
    return nullptr;
}

// Clearing the vector deletes every owned event.
void CAutomationEventList::DeleteAll() { m_events.clear(); }

CAutomationEvent* CAutomationEventList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_events[static_cast<size_t>(index)].get() : nullptr;
}

// Compares pointers only, so an equal copy from Clone is not found.
int CAutomationEventList::Find(const CAutomationEvent* event) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_events[static_cast<size_t>(i)].get() == event)
            return i;
    }
    return -1;
}
