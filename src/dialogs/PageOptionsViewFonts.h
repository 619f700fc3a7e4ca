// View Options, "Fonts": the two fonts of every graph's axes, edited in the font dialog,
// and the marker and alignment font switches.
#pragma once

#include "dialogs/OptionsPage.h"
#include "platform/draw/DrawTypes.h"

class QCheckBox;
class QFont;
class QListWidget;

class CPageOptionsViewFonts : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageOptionsViewFonts(QWidget* parent = nullptr);
    ~CPageOptionsViewFonts() override;

    void UpdateControls() override;
    bool UpdateValues() override;

    // Opens the font dialog on the font of the selected name (Edit and a double click).
    void OnEditFont();

    // The font's height is in tenths of a point. The font dialog shows it at the
    // screen's vertical dots per inch, and a chosen font is kept at its point size.
    static QFont FontFromLogFont(const platform::LOGFONT& logFont, int dotsPerInch);
    static platform::LOGFONT LogFontFromFont(const QFont& font, int dotsPerInch);
    // The screen's vertical dots per inch (96 without a screen).
    static int ScreenDotsPerInch();

    platform::LOGFONT m_axisTitleFont;  // "view_graph_axis_title_font_*"
    platform::LOGFONT m_axisLabelFont;  // "view_graph_axis_label_font_*"
    bool m_bVerticalMarkers = false;    // "view_vertical_markers"
    bool m_bAlignmentLargeFonts = false; // "view_alignment_large_fonts"

private:
    QListWidget* m_list = nullptr;
    QCheckBox* m_vertical = nullptr;
    QCheckBox* m_largeFonts = nullptr;
};
