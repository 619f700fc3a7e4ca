// A brush of the drawing layer: a solid colour, or the null brush that fills nothing.
#pragma once

#include "platform/draw/DrawTypes.h"

namespace platform {

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    bool CreateSolidBrush(COLORREF color)
    {
        m_style = BS_SOLID;
        m_color = color;
        return true;
    }
    static CBrush Null()
    {
        CBrush b;
        b.m_style = BS_NULL;
        return b;
    }
    int GetStyle() const { return m_style; }
    COLORREF GetColor() const { return m_color; }

private:
    int m_style = BS_SOLID;
    COLORREF m_color = RGB(255, 255, 255);
};

} // namespace platform
