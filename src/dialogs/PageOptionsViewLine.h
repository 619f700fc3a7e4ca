// View Options, "Line Style": the 34 line styles of the graphs, chosen by name from a
// list and edited with a type combo, a width combo and a colour button, and the two
// counts of region styles used before they repeat.
#pragma once

#include "dialogs/OptionsPage.h"
#include "graph/LineStyle.h"

#include <array>

class CColorButton;
class CLineTypeComboBox;
class CLineWidthComboBox;
class QLineEdit;
class QListWidget;
struct ViewOptions;

class CPageOptionsViewLine : public COptionsPage {
    Q_OBJECT
public:
    static constexpr int ENTRY_COUNT = 34;
    static constexpr int REPEAT_MINIMUM = 1;
    static constexpr int REPEAT_MAXIMUM = 12;

    explicit CPageOptionsViewLine(QWidget* parent = nullptr);
    ~CPageOptionsViewLine() override;

    void UpdateControls() override;
    // The repeats must lie within 1..12; the selected name is remembered and the shown
    // values go into the current entry.
    bool UpdateValues() override;

    // The names of the list, in its order, and the options' line styles in that order.
    static const std::array<QString, ENTRY_COUNT>& EntryNames();
    static std::array<LineStyle*, ENTRY_COUNT> Entries(ViewOptions& options);

    std::array<LineStyle, ENTRY_COUNT> m_lineStyles;
    int m_nProfileRepeat = 3;   // "view_profile_line_style_repeat"
    int m_nMultiplexRepeat = 3; // "view_profile_region_line_style_repeat" of section "view_multiplex_graph"

    // The line item last selected, for every opening in this run of the program.
    static QString s_strLastLineItem;

private:
    void OnSelectionChanged();
    void OnColorChosen();
    // The current entry shown, and the shown values stored into it.
    void ShowCurrent();
    void StoreCurrent();

    int m_nCurrent = 0;
    QListWidget* m_list = nullptr;
    CLineTypeComboBox* m_type = nullptr;
    CLineWidthComboBox* m_width = nullptr;
    CColorButton* m_color = nullptr;
    QLineEdit* m_profileRepeat = nullptr;
    QLineEdit* m_multiplexRepeat = nullptr;
};
