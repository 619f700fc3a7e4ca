// CQuillonSrvrItem: the document as other programs get it: its picture (the current
// acquisition's graph as the document's first view shows it, 150 x 100 mm), and its
// native data (the serialised document). Copy puts both on the clipboard.
#pragma once

#include "platform/draw/Geometry.h"

#include <QByteArray>
#include <QImage>

class CQuillonDoc;

namespace platform {
class CArchive;
class CDC;
} // namespace platform

class CQuillonSrvrItem {
public:
    // The picture's size in hundredths of a millimetre.
    static constexpr int EXTENT_CX = 15000;
    static constexpr int EXTENT_CY = 10000;
    // The aspect of an object's content (the picture as a whole).
    static constexpr int DVASPECT_CONTENT = 1;
    // The resolution of the raster picture on the clipboard.
    static constexpr int CLIPBOARD_DPI = 300;
    // The clipboard formats: the picture and the document's own bytes.
    static const char* const MIME_PNG;
    static const char* const MIME_SVG;
    static const char* const MIME_DOCUMENT;

    explicit CQuillonSrvrItem(CQuillonDoc& document) : m_document(document) {}

    CQuillonDoc& GetDocument() const { return m_document; }

    // The size of the content aspect, 150 x 100 mm in hundredths of a millimetre, even
    // for an empty document; false for any other aspect.
    bool OnGetExtent(int aspect, platform::CSize& size) const;
    // Draws the picture on pDC: the logical square stretched over the extent in pDC's
    // device units (returned in size), the graph in it with a free sixtieth at the right
    // and the bottom, and the document's first embedded item over it.
    bool OnDraw(platform::CDC* pDC, platform::CSize& size);
    // The native data: the whole document as its file's "Contents" stream holds it.
    void Serialize(platform::CArchive& ar);

    // The extent in pixels at a resolution (rounded as a device conversion rounds).
    static platform::CSize ExtentInPixels(int dpiX, int dpiY);
    // The picture as an image at dpi (white background).
    QImage RenderImage(int dpi = CLIPBOARD_DPI);
    // The picture as an SVG document of 150 x 100 mm.
    QByteArray RenderSvg();
    // The document's own bytes.
    QByteArray NativeData();
    // Puts the PNG, SVG and document formats on the clipboard.
    void CopyToClipboard();

private:
    CQuillonDoc& m_document;
};
