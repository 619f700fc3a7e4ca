// Line styles and their words.
#include "graph/LineStyle.h"

#include "platform/Archive.h"
#include "settings/SettingsTree.h"

namespace {
// The table's order gives each word its style value: index 0 is "Solid" through index 4
// "DashDotDot", so the two conversions below index it directly.
const char16_t* const kStyleNames[] = {u"Solid", u"Dash", u"Dot", u"DashDot", u"DashDotDot"};
} // namespace

// Compares the name against each of the five words in turn, case-sensitively; the first match's
// index is the style, and a name that matches none falls back to PS_SOLID.
int LineStyleFromName(const QString& name)
{
    for (int i = 0; i < 5; ++i) {
        if (name == QStringView(kStyleNames[i]))
            return i;
    }
    return platform::PS_SOLID;
}

QString LineStyleName(int style)
{
    // Any value outside 1..4 is read as 0 so the table index stays inside its five entries; style
    // 7 or -1 both give "Solid".
    if (style < 1 || style > 4)
        style = 0;
    return QString::fromUtf16(kStyleNames[style]);
}

platform::LOGPEN LineStyle::ToLogPen() const
{
    platform::LOGPEN pen;
    // The second width goes into the y part of lopnWidth, next to the width.
    pen.lopnStyle = static_cast<uint32_t>(m_nStyle);
    pen.lopnWidth = {m_nWidth, m_nSecondWidth};
    pen.lopnColor = m_crColor;
    return pen;
}

void LineStyle::Write(platform::CArchive& ar) const
{
    // Read must take the four 32-bit values back in this same order.
    ar << int32_t(m_nStyle) << int32_t(m_nWidth) << int32_t(m_nSecondWidth) << uint32_t(m_crColor);
}

void LineStyle::Read(platform::CArchive& ar)
{
    int32_t style = 0, width = 0, second = 0;
    uint32_t color = 0;
    ar >> style >> width >> second >> color;
    m_nStyle = style;
    m_nWidth = width;
    m_nSecondWidth = second;
    m_crColor = color;
}

void LineStyle::GetSettings(const CSettingsTree& tree, SettingsSection section, const QString& colorKey,
                            const QString& widthKey, const QString& typeKey)
{
    // The current member is passed as the default, so a key absent from the section leaves the
    // colour and width as they were.
    m_crColor = tree.GetSetting(section, colorKey, uint32_t(m_crColor));
    m_nWidth = int(tree.GetSetting(section, widthKey, long(m_nWidth)));
    // The current style's word is the default, so a missing key keeps the style, while a word not
    // in the table turns it into Solid.
    SetStyleFromName(tree.GetSetting(section, typeKey, GetStyleName()));
}

void LineStyle::PutSettings(CSettingsTree& tree, SettingsSection section, const QString& colorKey,
                            const QString& widthKey, const QString& typeKey) const
{
    tree.SetSetting(section, colorKey, uint32_t(m_crColor));
    tree.SetSetting(section, widthKey, long(m_nWidth));
    // The second width is not kept in the settings, only in the archive form.
    tree.SetSetting(section, typeKey, GetStyleName());
}
