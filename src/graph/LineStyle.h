// The pen description of graph lines (type, width in 96-dpi pixels, colour) and the
// five words under which a line type is kept in the settings file.
#pragma once

#include <QString>

#include "platform/draw/DrawTypes.h"
#include "settings/SettingsSection.h"

class CSettingsTree;
namespace platform {
class CArchive;
}

// "Solid", "Dash", "Dot", "DashDot", "DashDotDot" give 0..4; any other word (another
// letter case, empty) gives 0.
int LineStyleFromName(const QString& name);
// The word of a style value; anything but 1..4 gives "Solid".
QString LineStyleName(int style);

// Four 32-bit members in the order of a LOGPEN: style, width, second width, colour.
class LineStyle {
public:
    LineStyle() = default; // Solid, 1, 1, blue
    LineStyle(int style, int width, platform::COLORREF color) : m_nStyle(style), m_nWidth(width), m_crColor(color) {}
    bool operator==(const LineStyle&) const = default;

    QString GetStyleName() const { return LineStyleName(m_nStyle); }
    // Sets the style from its word and returns the new value.
    int SetStyleFromName(const QString& name) { return m_nStyle = LineStyleFromName(name); }
    platform::LOGPEN ToLogPen() const;

    // The settings form: the colour (a decimal COLORREF), the width (pixels) and the
    // line type (its word) under three keys of a section, in that order. A missing or
    // unreadable value keeps the member as it is; an unknown word reads as Solid.
    void GetSettings(const CSettingsTree& tree, SettingsSection section, const QString& colorKey,
                     const QString& widthKey, const QString& typeKey);
    void PutSettings(CSettingsTree& tree, SettingsSection section, const QString& colorKey, const QString& widthKey,
                     const QString& typeKey) const;

    // The 16-byte archive form: style, width, second width, colour.
    void Write(platform::CArchive& ar) const;
    void Read(platform::CArchive& ar);

    int m_nStyle = platform::PS_SOLID;
    int m_nWidth = 1;       // pixels at 96 dots per inch
    int m_nSecondWidth = 1; // always 1; not used for drawing
    platform::COLORREF m_crColor = platform::RGB(0, 0, 255);
};
