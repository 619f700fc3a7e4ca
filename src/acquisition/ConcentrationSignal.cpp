// The element table's sensitivity factors and the regions' peak-to-peak heights that
// atomic concentrations divide.
#include "acquisition/ConcentrationSignal.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/CurveProcessing.h"
#include "acquisition/ElementLines.h"
#include "platform/Prompts.h"

#include <cmath>
#include <mutex>

namespace {

// The message resources RegionSensitivity shows, with the element name filled in.
constexpr unsigned IDS_ELEMENT_NOT_IN_TABLE = 115;
constexpr unsigned IDS_SENSITIVITY_FACTOR_MISSING = 119;

} // namespace

float RegionSensitivity(const IElementLines& table, const QString& name)
{
    const ElementLine* line = table.FindByName(name);
    if (!line) {
        platform::AppMessageBoxFormat(nullptr, IDS_ELEMENT_NOT_IN_TABLE, name, QString(),
                                      platform::MB_OK | platform::MB_ICONINFORMATION);
        return 0.0f;
    }
    // A factor of exactly 0 counts as missing, so the result is 0 both when the name is absent and
    // when it has no factor.
    if (line->sens3 == 0.0f) {
        platform::AppMessageBoxFormat(nullptr, IDS_SENSITIVITY_FACTOR_MISSING, name, QString(),
                                      platform::MB_OK | platform::MB_ICONINFORMATION);
        return 0.0f;
    }
    return line->sens3;
}

float RegionPeakToPeak(const CAESSurvey& region, int spectrum)
{
    // The curve and the marker list are read under the region's data lock.
    std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
    const CSurvey::Curve* curve = region.GetCurve(spectrum);
    // A region without this spectrum, or with an empty one, gives 0.
    if (!curve || curve->GetCount() == 0)
        return 0.0f;
    // The extremes start as the whole curve's and are narrowed only when the first marker spans a
    // window.
    float minimum = curve->GetMinimum();
    float maximum = curve->GetMaximum();
    // A two-point first marker takes the extremes within its window.
    const auto first = region.m_markerList.begin();
    if (first != region.m_markerList.end() && (*first)->m_bTwoPoints)
        CurveMinMax(*curve, &minimum, &maximum, region.EnergyToIndex((*first)->m_fX1),
                    region.EnergyToIndex((*first)->m_fX2));
    return std::fabs(maximum - minimum);
}
