// The colour button and its colour dialog.
#include "dialogs/ColorButton.h"

#include "dialogs/LineStyleComboBox.h"

#include <QColorDialog>
#include <QPixmap>

CColorButton::CColorButton(QWidget* parent) : QToolButton(parent)
{
    setIconSize(QSize(40, 14));
    connect(this, &QToolButton::clicked, this, &CColorButton::ChooseColor);
    // Draws the swatch at once from the initial colour 0, so the button never shows without one.
    SetColor(m_color);
}

CColorButton::~CColorButton() = default;

void CColorButton::SetColor(platform::COLORREF color)
{
    m_color = color;
    // The swatch takes the icon size, 40 by 14.
    QPixmap swatch(iconSize());
    swatch.fill(ColorFromColorRef(color));
    setIcon(QIcon(swatch));
}

void CColorButton::ChooseColor()
{
    QColorDialog dialog(ColorFromColorRef(m_color), this);
    // A cancelled dialog changes nothing and emits no signal.
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetColor(ColorRefFromColor(dialog.selectedColor()));
    emit ColorChosen();
}
