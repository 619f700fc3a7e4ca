// The survey's element marking and marker editing, through the marker dialogs.
#include "acquisition/AESSurvey.h"

#include "acquisition/MarkerDialogs.h"
#include "platform/Prompts.h"

#include <mutex>

int CAESSurvey::MarkElementAt(platform::CDC*, platform::CPoint point, const platform::CRect& zoom,
                              const QString& region)
{
    int index = 0;
    if (!region.isEmpty() || !m_pGraph->PositionToPointZoomed(&point, &index, &zoom))
        return 2;
    const float energy = IndexToEnergy(index);
    QString element;
    if (RunMarkerSelectDialog(energy, element) != platform::IDOK || element.isEmpty())
        return 2;
    AddElementMarkers(element, energy);
    return 1;
}

void CAESSurvey::EditMarkers(const QString& region)
{
    // The dialog works on a copy; the caller's list changes only on OK.
    CMarkerList copy;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        copy = m_markerList;
    }
    const bool whole = region.isEmpty();
    if (RunMarkerEditDialog(copy, whole, whole, false, m_fStartEnergy, m_fEndEnergy) != platform::IDOK)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_markerList = copy;
    }
    ReplayHistory(true);
}
