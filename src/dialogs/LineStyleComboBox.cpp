// The line-sample combos: their items and the samples drawn for them.
#include "dialogs/LineStyleComboBox.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int SAMPLE_WIDTH = 80;
constexpr int SAMPLE_INSET = 5;

// Any number not listed, solid among them, draws a solid line.
Qt::PenStyle PenStyleOf(int style)
{
    switch (style) {
    case platform::PS_DASH: return Qt::DashLine;
    case platform::PS_DOT: return Qt::DotLine;
    case platform::PS_DASHDOT: return Qt::DashDotLine;
    case platform::PS_DASHDOTDOT: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

} // namespace

QColor ColorFromColorRef(platform::COLORREF colour)
{
    // The three channels are copied, and the colour is opaque.
    return QColor(static_cast<int>(platform::GetRValue(colour)), static_cast<int>(platform::GetGValue(colour)),
                  static_cast<int>(platform::GetBValue(colour)));
}

platform::COLORREF ColorRefFromColor(const QColor& colour)
{
    return platform::RGB(static_cast<unsigned>(colour.red()), static_cast<unsigned>(colour.green()),
                         static_cast<unsigned>(colour.blue()));
}

CLineStyleComboBoxBase::CLineStyleComboBoxBase(QWidget* parent) : QComboBox(parent)
{
    // The icon size equals the sample pixmap's size, so the samples are not scaled.
    setIconSize(QSize(SAMPLE_WIDTH, ITEM_HEIGHT));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

CLineStyleComboBoxBase::~CLineStyleComboBoxBase() = default;

QIcon CLineStyleComboBoxBase::Sample(int number) const
{
    QPixmap pixmap(SAMPLE_WIDTH, ITEM_HEIGHT);
    // The transparent fill lets the combo's background show around the line.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(SamplePen(number, ColorFromColorRef(m_crColor)));
    // With a height of 15 this is 15 - 7 = 8, the middle row.
    const int y = ITEM_HEIGHT - ITEM_HEIGHT / 2;
    // The line runs from x 5 to 75, leaving 5 pixels at each end.
    painter.drawLine(SAMPLE_INSET, y, SAMPLE_WIDTH - SAMPLE_INSET, y);
    return QIcon(pixmap);
}

void CLineStyleComboBoxBase::AddItemData(int number)
{
    // The item has no text, only its sample icon, and stores number as its data.
    addItem(Sample(number), QString(), number);
}

bool CLineStyleComboBoxBase::SelectItemData(int number)
{
    const int index = findData(number);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

int CLineStyleComboBoxBase::SelectedItemData() const
{
    // Without a selection the answer is -1 rather than the data of an invalid index.
    return currentIndex() < 0 ? -1 : currentData().toInt();
}

void CLineStyleComboBoxBase::SetColour(platform::COLORREF colour)
{
    m_crColor = colour;
    RedrawItems();
}

void CLineStyleComboBoxBase::RedrawItems()
{
    for (int i = 0; i < count(); ++i)
        setItemIcon(i, Sample(itemData(i).toInt()));
    update();
}

QPen CLineTypeComboBox::SamplePen(int number, const QColor& colour) const
{
    return QPen(colour, 1, PenStyleOf(number));
}

QPen CLineWidthComboBox::SamplePen(int number, const QColor& colour) const
{
    // The pen width is the item's number in pixels; Qt draws a width of 0 as a one-pixel cosmetic
    // line.
    return QPen(colour, number, Qt::SolidLine);
}
