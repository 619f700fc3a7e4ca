// A colour button: a tool button showing its colour; a click opens the colour dialog
// (with its further colours) and a chosen colour becomes the button's.
#pragma once

#include "platform/draw/DrawTypes.h"

#include <QToolButton>

class CColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);
    ~CColorButton() override;

    platform::COLORREF GetColor() const { return m_color; }
    // Shows the colour; no signal.
    void SetColor(platform::COLORREF color);

signals:
    // A colour was chosen in the dialog.
    void ColorChosen();

private:
    void ChooseColor();

    platform::COLORREF m_color = 0;
};
