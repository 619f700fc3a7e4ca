// One marker on a spectrum: an element's peak (one point) or the two energy limits of a
// region (two points), with a comment, the value computed for it and an active flag.
#pragma once

#include "platform/Archive.h"

#include <QString>

class CMarker : public platform::CObject {
    DECLARE_SERIAL_CLASS(CMarker)
public:
    // Every point unset, no comment, value -1, one point, active.
    CMarker();
    CMarker(const CMarker& other) = default;
    CMarker& operator=(const CMarker& other) = default;
    // A one-point marker (X2 and Y2 unset).
    CMarker(const QString& label, float x1, float y1, bool active);
    // A two-point marker.
    CMarker(const QString& label, float x1, float y1, float x2, float y2, bool active);

    // Block version 2: label, X1, Y1, value, comment, X2, Y2, two points, active. Older
    // blocks load too: version 0 as a one-point marker, version 0 and 1 as active.
    void Serialize(platform::CArchive& ar) override;

    QString m_label;      // the marker's name, unique within one list
    QString m_comment;
    float m_fX1;          // energy of the first point, eV
    float m_fY1;          // value at the first point
    float m_fValue;       // the computed value (atomic concentration, %); -1 for none
    float m_fX2;          // energy of the second point, eV; unset for one point
    float m_fY2;
    bool m_bTwoPoints;
    bool m_bActive;       // takes part in computations and in the active walk
};
