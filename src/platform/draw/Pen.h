// A pen of the drawing layer: style, width in logical units of the context it is drawn
// on (0 or anything below one device pixel draws one pixel wide) and colour.
#pragma once

#include "platform/draw/DrawTypes.h"

namespace platform {

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    bool CreatePen(int style, int width, COLORREF color)
    {
        m_style = style;
        m_width = width < 0 ? 0 : width;
        m_color = color;
        m_created = true;
        return true;
    }
    bool CreatePenIndirect(const LOGPEN& pen)
    {
        return CreatePen(static_cast<int>(pen.lopnStyle), pen.lopnWidth.x, pen.lopnColor);
    }
    // A pen that was never created draws as the context's default pen.
    bool IsCreated() const { return m_created; }
    int GetStyle() const { return m_style; }
    int GetWidth() const { return m_width; }
    COLORREF GetColor() const { return m_color; }

private:
    int m_style = PS_SOLID;
    int m_width = 0;
    COLORREF m_color = 0;
    bool m_created = false;
};

} // namespace platform
