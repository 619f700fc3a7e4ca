// An object embedded in a document, as the view and the printed page place it: its
// rectangle on the screen view and its own drawing.
#pragma once

#include "platform/draw/Geometry.h"

namespace platform {
class CDC;
}

class IEmbeddedItem {
public:
    virtual ~IEmbeddedItem() = default;
    // The item's rectangle in device pixels of the screen view.
    virtual platform::CRect GetRect() const = 0;
    // Draws the item into rect (logical units of pDC).
    virtual void Draw(platform::CDC* pDC, const platform::CRect& rect) = 0;
};
