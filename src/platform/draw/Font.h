// A font of the drawing layer: a LOGFONT whose height is in logical units of the
// context it is drawn on. The context turns it into a device font of that height and
// the face's own proportions, so text is never stretched by an anisotropic mapping.
#pragma once

#include "platform/draw/DrawTypes.h"

namespace platform {

class CFont {
public:
    CFont() = default;

    bool CreateFontIndirect(const LOGFONT& font)
    {
        m_logFont = font;
        m_created = true;
        return true;
    }
    void DeleteObject()
    {
        m_logFont = LOGFONT();
        m_created = false;
    }
    // A font that was never created draws as the context's default font.
    bool IsCreated() const { return m_created; }
    const LOGFONT& GetLogFont() const { return m_logFont; }

private:
    LOGFONT m_logFont;
    bool m_created = false;
};

} // namespace platform
