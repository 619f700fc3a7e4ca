// The display options graphs draw with, at their defaults until the application sets them.
#include "graph/ViewOptions.h"

#include "platform/NumberFormat.h"

namespace {
// One colour per region index. Profile and multiplex region lines share these colours and differ
// only in width.
constexpr platform::COLORREF kRegionColors[REGION_LINE_STYLE_COUNT] = {
    0x0000FF, 0x008000, 0xFF0000, 0xFF00FF, 0x808000, 0x800000,
    0x000080, 0x00FF00, 0x8000FF, 0x0080FF, 0x004080, 0xFF80FF,
};

platform::LOGFONT ArialFont(int weight)
{
    platform::LOGFONT font;
    // 80 is tenths of a point, that is 8 pt; the other LOGFONT fields keep their value-initialised
    // defaults.
    font.lfHeight = 80;
    font.lfWeight = weight;
    platform::SetFaceName(font, QStringLiteral("Arial"));
    return font;
}
} // namespace

ViewOptions::ViewOptions() : m_axisTitleFont(ArialFont(platform::FW_BOLD)), m_axisLabelFont(ArialFont(platform::FW_NORMAL))
{
    for (int i = 0; i < REGION_LINE_STYLE_COUNT; ++i) {
        m_profileRegionLines[i] = LineStyle(platform::PS_SOLID, 1, kRegionColors[i]);
        m_multiplexRegionLines[i] = LineStyle(platform::PS_SOLID, 2, kRegionColors[i]);
    }
}

QString ViewOptions::ConcentrationText(float percent) const
{
    // Exactly 2 chooses two places and any other setting, 0 or 3 included, chooses one: 12.345
    // shows as "12.35 %" or "12.3 %".
    return platform::QFormatC(m_nAcDecimalPlaces == 2 ? "%.2f %%" : "%.1f %%", double(percent));
}

ViewOptions& GetViewOptions()
{
    static ViewOptions options;
    return options;
}
