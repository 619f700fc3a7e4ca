// The Line Style page of View Options.
#include "dialogs/PageOptionsViewLine.h"

#include "dialogs/ColorButton.h"
#include "dialogs/LineStyleComboBox.h"
#include "dialogs/UpDownBuddy.h"
#include "graph/ViewOptions.h"
#include "instrument/DialogRoutines.h"
#include "platform/UpDownControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

// This is static, so the last chosen line survives between openings of the page. It starts on the
// first entry's name.
QString CPageOptionsViewLine::s_strLastLineItem = QStringLiteral("Surveys: Data lines");

const std::array<QString, CPageOptionsViewLine::ENTRY_COUNT>& CPageOptionsViewLine::EntryNames()
{
    // The names are built once, in a fixed order: 3 survey lines, 3 alignment lines, then for
    // depth profiles and multiplexes REGION_LINE_STYLE_COUNT regions plus axis and grid each. The
    // total of 34 holds when that count is 14 (6 + 2 × 16). Region names read like "Depth
    // Profiles: Region 1".
    static const std::array<QString, ENTRY_COUNT> names = [] {
        std::array<QString, ENTRY_COUNT> n;
        int i = 0;
        for (const char* kind : {"Surveys", "Alignments"})
            for (const char* line : {"Data lines", "Graph axis", "Grid"})
                n[static_cast<size_t>(i++)] = QStringLiteral("%1: %2").arg(QLatin1String(kind), QLatin1String(line));
        for (const char* kind : {"Depth Profiles", "Multiplexes"}) {
            for (int region = 1; region <= REGION_LINE_STYLE_COUNT; ++region)
                n[static_cast<size_t>(i++)] = QStringLiteral("%1: Region %2").arg(QLatin1String(kind)).arg(region);
            for (const char* line : {"Graph axis", "Grid"})
                n[static_cast<size_t>(i++)] = QStringLiteral("%1: %2").arg(QLatin1String(kind), QLatin1String(line));
        }
        return n;
    }();
    return names;
}

// Returns pointers into options, index for index with EntryNames. These stay valid only while
// options lives.
std::array<LineStyle*, CPageOptionsViewLine::ENTRY_COUNT> CPageOptionsViewLine::Entries(ViewOptions& options)
{
    std::array<LineStyle*, ENTRY_COUNT> entries{};
    size_t i = 0;
    for (LineStyle* line : {&options.m_surveyDataLine, &options.m_surveyAxisLine, &options.m_surveyGridLine,
                            &options.m_alignmentDataLine, &options.m_alignmentAxisLine, &options.m_alignmentGridLine})
        entries[i++] = line;
    for (LineStyle& line : options.m_profileRegionLines)
        entries[i++] = &line;
    entries[i++] = &options.m_profileAxisLine;
    entries[i++] = &options.m_profileGridLine;
    for (LineStyle& line : options.m_multiplexRegionLines)
        entries[i++] = &line;
    entries[i++] = &options.m_multiplexAxisLine;
    entries[i++] = &options.m_multiplexGridLine;
    return entries;
}

CPageOptionsViewLine::CPageOptionsViewLine(QWidget* parent) : COptionsPage(218, QStringLiteral("Line Style"), parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* listColumn = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("&Line:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("IDC_1614"));
    for (const QString& name : EntryNames())
        m_list->addItem(name);
    listLabel->setBuddy(m_list);
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_list);
    layout->addLayout(listColumn);

    auto* grid = new QGridLayout;
    m_type = new CLineTypeComboBox(this);
    m_type->setObjectName(QStringLiteral("IDC_1233"));
    // The type combo's item data are pen styles, so an entry's m_nStyle can be selected by value
    // in ShowCurrent.
    for (int style : {platform::PS_SOLID, platform::PS_DOT, platform::PS_DASH, platform::PS_DASHDOT,
                      platform::PS_DASHDOTDOT})
        m_type->AddItemData(style);
    m_width = new CLineWidthComboBox(this);
    m_width->setObjectName(QStringLiteral("IDC_1236"));
    // Widths 1..5 are the only values the combo offers.
    for (int width = 1; width <= 5; ++width)
        m_width->AddItemData(width);
    m_color = new CColorButton(this);
    m_color->setObjectName(QStringLiteral("IDC_1822"));
    // A chosen colour only recolours the combos' previews here. The entry itself takes the colour
    // in StoreCurrent.
    connect(m_color, &CColorButton::ColorChosen, this, &CPageOptionsViewLine::OnColorChosen);
    int row = 0;
    // Puts the label in column 0 and spans the field over columns 1 and 2. The shared row counter
    // lets addRepeat continue below these rows.
    auto addRow = [&](const QString& label, QWidget* field) {
        auto* text = new QLabel(label, this);
        text->setBuddy(field);
        grid->addWidget(text, row, 0);
        grid->addWidget(field, row, 1, 1, 2);
        ++row;
    };
    addRow(QStringLiteral("&Type:"), m_type);
    addRow(QStringLiteral("&Width:"), m_width);
    addRow(QStringLiteral("&Color:"), m_color);
    auto addRepeat = [&](const QString& label, const char* editId, const char* upDownId) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editId));
        auto* upDown = new platform::CUpDownControl(this);
        upDown->setObjectName(QLatin1String(upDownId));
        SetUpDownBuddyInt(*upDown, *edit, REPEAT_MINIMUM, REPEAT_MAXIMUM);
        auto* text = new QLabel(label, this);
        text->setBuddy(edit);
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(upDown, row, 2);
        ++row;
        return edit;
    };
    m_profileRepeat = addRepeat(QStringLiteral("Depth Profile Repeat:"), "IDC_1239", "IDC_1240");
    m_multiplexRepeat = addRepeat(QStringLiteral("Multiplex Repeat:"), "IDC_1241", "IDC_1242");
    // The stretch after the last row keeps the rows packed at the top.
    grid->setRowStretch(row, 1);
    layout->addLayout(grid);

    // This is connected after the list is filled, so no selection handling runs during
    // construction.
    connect(m_list, &QListWidget::currentRowChanged, this, &CPageOptionsViewLine::OnSelectionChanged);
}

CPageOptionsViewLine::~CPageOptionsViewLine() = default;

void CPageOptionsViewLine::UpdateControls()
{
    const auto& names = EntryNames();
    const auto found = std::find(names.begin(), names.end(), s_strLastLineItem);
    // A remembered name not found in the list falls back to row 0, "Surveys: Data lines".
    m_nCurrent = found == names.end() ? 0 : static_cast<int>(found - names.begin());
    {
        // Without the blocker, OnSelectionChanged would store the controls' stale values into the
        // old m_nCurrent entry before the new entry is shown.
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(m_nCurrent);
    }
    // The selection signal was blocked above, so the entry is shown here directly.
    ShowCurrent();
    m_profileRepeat->setText(QString::number(m_nProfileRepeat));
    m_multiplexRepeat->setText(QString::number(m_nMultiplexRepeat));
}

bool CPageOptionsViewLine::UpdateValues()
{
    // Region r takes style r modulo the count, so a count below 1 must not reach the graphs.
    int profileRepeat = m_nProfileRepeat;
    int multiplexRepeat = m_nMultiplexRepeat;
    // Both counts are validated before either member is set. The || stops at the first refusal, so
    // the second field is then not checked.
    if (!ValidateEditRange(m_profileRepeat, profileRepeat, REPEAT_MINIMUM, REPEAT_MAXIMUM,
                           QStringLiteral("Depth Profile Repeat")) ||
        !ValidateEditRange(m_multiplexRepeat, multiplexRepeat, REPEAT_MINIMUM, REPEAT_MAXIMUM,
                           QStringLiteral("Multiplex Repeat")))
        return false;
    m_nProfileRepeat = profileRepeat;
    m_nMultiplexRepeat = multiplexRepeat;
    // The selected name is kept for the next opening, where UpdateControls looks it up.
    if (const QListWidgetItem* item = m_list->currentItem())
        s_strLastLineItem = item->text();
    // Only the shown entry needs storing here, because the others were stored when the user moved
    // away from them.
    StoreCurrent();
    return true;
}

void CPageOptionsViewLine::ShowCurrent()
{
    // m_nCurrent indexes m_lineStyles in EntryNames order.
    const LineStyle& entry = m_lineStyles[static_cast<size_t>(m_nCurrent)];
    m_type->SelectItemData(entry.m_nStyle);
    m_width->SelectItemData(entry.m_nWidth);
    m_color->SetColor(entry.m_crColor);
    m_type->SetColour(entry.m_crColor);
    m_width->SetColour(entry.m_crColor);
}

void CPageOptionsViewLine::StoreCurrent()
{
    LineStyle& entry = m_lineStyles[static_cast<size_t>(m_nCurrent)];
    // A negative selection leaves the entry's style as it was.
    if (m_type->SelectedItemData() >= 0)
        entry.m_nStyle = m_type->SelectedItemData();
    if (m_width->SelectedItemData() >= 0)
        entry.m_nWidth = entry.m_nSecondWidth = m_width->SelectedItemData();
    entry.m_crColor = m_color->GetColor();
}

void CPageOptionsViewLine::OnSelectionChanged()
{
    const int row = m_list->currentRow();
    // A row of -1 means no current item. It is ignored so that m_nCurrent stays a valid index.
    if (row < 0)
        return;
    // The old entry must take the shown values before m_nCurrent moves; otherwise the user's edits
    // to it would be lost.
    StoreCurrent();
    m_nCurrent = row;
    ShowCurrent();
}

void CPageOptionsViewLine::OnColorChosen()
{
    // Keeps the type and width previews in the colour just chosen, before the entry stores it.
    m_type->SetColour(m_color->GetColor());
    m_width->SetColour(m_color->GetColor());
}
