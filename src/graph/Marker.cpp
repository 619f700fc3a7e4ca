// The marker and its archive block.
#include "graph/Marker.h"

#include "graph/GraphTypes.h"

namespace {
constexpr int32_t kMarkerVersion = 2;
constexpr float kUnset = static_cast<float>(VALUE_UNSET);
// A marker with no computed value yet holds -1.
constexpr float kNoValue = -1.0f;
} // namespace

IMPLEMENT_SERIAL_CLASS(CMarker, 0)

CMarker::CMarker()
    : m_fX1(kUnset), m_fY1(kUnset), m_fValue(kNoValue), m_fX2(kUnset), m_fY2(kUnset), m_bTwoPoints(false),
      m_bActive(true)
{
}

CMarker::CMarker(const QString& label, float x1, float y1, bool active)
    : m_label(label), m_fX1(x1), m_fY1(y1), m_fValue(kNoValue), m_fX2(kUnset), m_fY2(kUnset), m_bTwoPoints(false),
      m_bActive(active)
{
}

CMarker::CMarker(const QString& label, float x1, float y1, float x2, float y2, bool active)
    : m_label(label), m_fX1(x1), m_fY1(y1), m_fValue(kNoValue), m_fX2(x2), m_fY2(y2), m_bTwoPoints(true),
      m_bActive(active)
{
}

void CMarker::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        // The block is always written as version 2, with the two flags stored as 32-bit 0 or 1.
        ar << kMarkerVersion << m_label << m_fX1 << m_fY1 << m_fValue << m_comment << m_fX2 << m_fY2
           << int32_t(m_bTwoPoints ? 1 : 0) << int32_t(m_bActive ? 1 : 0);
        return;
    }
    int32_t version = 0;
    // X2 and Y2 are read in every version, even version 0.
    ar >> version >> m_label >> m_fX1 >> m_fY1 >> m_fValue >> m_comment >> m_fX2 >> m_fY2;
    if (version >= 1) {
        int32_t twoPoints = 0;
        ar >> twoPoints;
        m_bTwoPoints = twoPoints != 0;
    } else {
        // For a version-0 block, the X2 and Y2 just read are replaced by the unset value.
        m_bTwoPoints = false;
        m_fX2 = kUnset;
        m_fY2 = kUnset;
    }
    // Before version 2 the active flag is not read, so it keeps its current value (true after the
    // default constructor).
    if (version >= 2) {
        int32_t active = 0;
        ar >> active;
        m_bActive = active != 0;
    }
}
