// The plain values of the drawing layer: colours as 0x00BBGGRR, pen, text, mapping and
// raster-operation codes, and the font, pen and text-metric records in the layout the
// program's files and settings use.
#pragma once

#include <QString>

#include <cstdint>

#include "platform/draw/Geometry.h"

namespace platform {

using COLORREF = uint32_t; // 0x00BBGGRR

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFFu; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFFu; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFFu; }

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

// Brush styles.
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment: one horizontal and one vertical choice, or-ed.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
constexpr unsigned TA_HORIZONTAL_MASK = 6;
constexpr unsigned TA_VERTICAL_MASK = 24;

// Raster operations of lines and rectangles.
constexpr int R2_NOT = 6;      // inverts the pixels under the line; drawing twice restores them
constexpr int R2_NOP = 11;     // draws nothing
constexpr int R2_XORPEN = 7;   // pen colour exclusive-or the pixels
constexpr int R2_COPYPEN = 13; // the pen colour (the default)

// Mapping modes.
constexpr int MM_TEXT = 1;        // one logical unit is one device pixel
constexpr int MM_ANISOTROPIC = 8; // window extent onto viewport extent, each axis on its own

// Device capabilities.
constexpr int HORZSIZE = 4;    // width of the drawing surface in millimetres
constexpr int VERTSIZE = 6;    // its height
constexpr int HORZRES = 8;     // width of the drawing surface in device pixels
constexpr int VERTRES = 10;    // its height
constexpr int LOGPIXELSX = 88; // device pixels per inch across
constexpr int LOGPIXELSY = 90; // device pixels per inch down

// Font weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

constexpr int LF_FACESIZE = 32;

// A font description: 5 32-bit values, 8 bytes and 32 UTF-16 units of face name
// (92 bytes). The height is in logical units of the context the font is made for: a
// negative height is the character height (without internal leading), a positive one
// the cell height, 0 the default size. Escapement is the angle of the text line in
// tenths of a degree, counter-clockwise.
struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[LF_FACESIZE] = {};

    bool operator==(const LOGFONT&) const = default;
};
static_assert(sizeof(LOGFONT) == 92, "LOGFONT keeps its stored layout");

// Copies at most 31 characters of face into the record, terminated.
void SetFaceName(LOGFONT& font, const QString& face);
// The face name of the record, up to its terminator.
QString FaceName(const LOGFONT& font);

// A pen description: style, width (x; the y member is unused) and colour.
struct LOGPEN {
    uint32_t lopnStyle = PS_SOLID;
    CPoint lopnWidth;
    COLORREF lopnColor = 0;
};

// Text metrics of the selected font in logical units.
struct TEXTMETRIC {
    int tmHeight = 0;           // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;  // cell height minus character height
    int tmExternalLeading = 0;  // extra space between lines
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

// a x b / c rounded to the nearest integer (halves away from zero) without overflow
// of the product; -1 when c is 0 or the result does not fit in 32 bits. Inline: every
// point drawn goes through it.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * int64_t(b);
    const int64_t divisor = c < 0 ? -int64_t(c) : int64_t(c);
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

// MulDiv(a, b, c) for many a with b and c fixed, rounded alike, without a 64-bit
// division a call: the quotient is estimated through a reciprocal and corrected to the
// exact one.
class CFixedMulDiv {
public:
    CFixedMulDiv(int b, int c)
        : m_b(b), m_divisor(c < 0 ? -int64_t(c) : int64_t(c)), m_negativeC(c < 0),
          m_reciprocal(c == 0 ? 0.0 : 1.0 / double(c < 0 ? -int64_t(c) : int64_t(c)))
    {
    }
    int operator()(int a) const
    {
        if (m_divisor == 0)
            return -1;
        const int64_t product = int64_t(a) * int64_t(m_b);
        const bool negative = (product < 0) != m_negativeC;
        const int64_t numerator = (product < 0 ? -product : product) + m_divisor / 2;
        int64_t magnitude = int64_t(double(numerator) * m_reciprocal);
        while (magnitude > 0 && magnitude * m_divisor > numerator)
            --magnitude;
        while ((magnitude + 1) * m_divisor <= numerator)
            ++magnitude;
        const int64_t result = negative ? -magnitude : magnitude;
        if (result > INT32_MAX || result < INT32_MIN)
            return -1;
        return static_cast<int>(result);
    }

private:
    int m_b;
    int64_t m_divisor;
    bool m_negativeC;
    double m_reciprocal;
};

} // namespace platform
