// The element list: sorted insertion, searches by prefix and by field, and the drawing
// of its lines in columns.
#include "dialogs/ElementListBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// Draws a line's tab-separated fields at the list's tab stops.
class ColumnDelegate final : public QStyledItemDelegate {
public:
    // The list is the delegate's parent, so the delegate is deleted with it and the reference
    // stays valid while it paints.
    explicit ColumnDelegate(CElementListBox& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style draws background, focus and selection with the text cleared; the fields are
        // then drawn here so the whole line is not drawn at once.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        const QString line = background.text;
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        painter->save();
        // The pen follows the selection state so text stays readable on the highlight.
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
        const QStringList fields = line.split(QLatin1Char('\t'));
        const std::vector<int>& stops = m_list.TabStops();
        // Field 0 starts at the left edge, field i at tab stop i - 1; fields beyond the
        // last stop are not drawn.
        for (size_t i = 0; i < size_t(fields.size()) && i <= stops.size(); ++i) {
            // With stops {40, 90} and the row's left at 0, field 0 runs from 2 to 38, field 1 from
            // 42 to 88, field 2 from 92 to the right edge, and a fourth field is not drawn.
            const int left = option.rect.left() + 2 + (i == 0 ? 0 : stops[i - 1]);
            const int right = i < stops.size() ? option.rect.left() + stops[i] - 2 : option.rect.right();
            // A stop left of the one before gives a zero-width cell instead of a negative one.
            const QRect cell(left, option.rect.top(), std::max(0, right - left), option.rect.height());
            // Text longer than its cell is cut off with an ellipsis at the right.
            painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(fields.at(qsizetype(i)), Qt::ElideRight, cell.width()));
        }
        painter->restore();
    }

private:
    CElementListBox& m_list;
};

} // namespace

CElementListBox::CElementListBox(QWidget* parent) : QListWidget(parent)
{
    // Qt's own sorting stays off; the order comes from AddSortedLine alone.
    setSortingEnabled(false);
    setItemDelegate(new ColumnDelegate(*this));
}

void CElementListBox::SetTabStops(std::vector<int> stops)
{
    m_tabStops = std::move(stops);
    // Repaints so the delegate draws with the new stops.
    viewport()->update();
}

QWidget* CElementListBox::CreateHeader(const QStringList& heads, QWidget* parent)
{
    auto* header = new QWidget(parent);
    int height = 0;
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const size_t column = size_t(i);
        // There is one column per stop plus the first, so heads beyond that are dropped.
        if (column > m_tabStops.size())
            break;
        auto* label = new QLabel(heads.at(i), header);
        // The frame width is added because the header sits outside the list's frame while the
        // fields are drawn inside it, which lines the heads up with their columns.
        const int left = 2 + frameWidth() + (column == 0 ? 0 : m_tabStops[column - 1]);
        label->adjustSize();
        label->move(left, 0);
        // The tallest label sets the height, so a two-line head is shown whole.
        height = std::max(height, label->height());
    }
    // The labels are placed by position without a layout, so the header needs this minimum height
    // to show them.
    header->setMinimumHeight(height);
    return header;
}

int CElementListBox::AddSortedLine(const QString& line)
{
    int row = 0;
    // Equal texts compare <= 0, so a new line goes after them: adding "Cu" to "al", "cu", "Fe"
    // inserts at row 2.
    while (row < count() && QString::compare(item(row)->text(), line, Qt::CaseInsensitive) <= 0)
        ++row;
    insertItem(row, line);
    return row;
}

int CElementListBox::FindLineStartingWith(const QString& prefix) const
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().startsWith(prefix, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

QString CElementListBox::FieldOf(const QString& line, int field)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    return field < fields.size() ? fields.at(field) : QString();
}

int CElementListBox::FindLineByField(int field, const QString& text) const
{
    for (int row = 0; row < count(); ++row) {
        const QString line = item(row)->text();
        // The tab count checks that the field exists, so "Cu\t\t8" matches an empty text in field
        // 1 while "Cu" does not.
        if (line.count(QLatin1Char('\t')) >= field && FieldOf(line, field) == text)
            return row;
    }
    return -1;
}

std::vector<int> CElementListBox::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

QStringList CElementListBox::Lines() const
{
    QStringList lines;
    for (int row = 0; row < count(); ++row)
        lines << item(row)->text();
    return lines;
}

void CElementListBox::AddLinesSelectingNearest(const std::vector<std::pair<QString, float>>& lines, float energy)
{
    QString nearestLine;
    // A line more than 32767 eV from energy is never taken; when none is taken the empty search
    // text selects the first line.
    float nearest = 32767.0f;
    for (const auto& [line, diffPeak] : lines) {
        AddSortedLine(line);
        const float distance = std::fabs(diffPeak - energy);
        if (distance < nearest) {
            nearest = distance;
            nearestLine = line;
        }
    }
    // The text is searched from the top, so among lines of the same text the top one is selected.
    const int row = FindLineStartingWith(nearestLine);
    if (row >= 0)
        setCurrentRow(row);
}

ElementMarkerControls AddElementMarkerControls(QWidget& parent, QBoxLayout& layout, const QStringList& heads,
                                               const std::vector<int>& tabStops)
{
    ElementMarkerControls controls;
    auto* energyRow = new QHBoxLayout;
    energyRow->addWidget(new QLabel(QStringLiteral("Energy:"), &parent));
    controls.energy = new QLabel(&parent);
    controls.energy->setObjectName(QStringLiteral("IDC_1807"));
    energyRow->addWidget(controls.energy);
    energyRow->addStretch();
    layout.addLayout(energyRow);

    auto* elementBox = new QGroupBox(QStringLiteral("&Element"), &parent);
    elementBox->setObjectName(QStringLiteral("IDC_1196"));
    auto* elementLayout = new QVBoxLayout(elementBox);
    controls.list = new CElementListBox(elementBox);
    controls.list->setObjectName(QStringLiteral("IDC_1806"));
    // One line at a time can be selected.
    controls.list->setSelectionMode(QAbstractItemView::SingleSelection);
    controls.list->SetTabStops(tabStops);
    // The header is built after SetTabStops because CreateHeader places the heads from the stops.
    elementLayout->addWidget(controls.list->CreateHeader(heads, elementBox));
    elementLayout->addWidget(controls.list);
    controls.editTable = new QPushButton(QStringLiteral("&Edit Element Table..."), elementBox);
    controls.editTable->setObjectName(QStringLiteral("IDC_1556"));
    // Without auto-default the button does not become the default when focused, so Enter goes to
    // the dialog's default button.
    controls.editTable->setAutoDefault(false);
    elementLayout->addWidget(controls.editTable, 0, Qt::AlignLeft);
    layout.addWidget(elementBox);
    return controls;
}
