// CQuillonCntrItem: a picture pasted into a document (PNG, JPEG, BMP or SVG): its
// rectangle in the view's screen pixels, its picture data as pasted, its number (the
// document file keeps the picture in the storage "Embedding N"), and its block in the
// document's item list.
#pragma once

#include "app/EmbeddedItem.h"
#include "platform/Archive.h"
#include "platform/draw/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

class IViewDocument;
class QSvgRenderer;

class CQuillonCntrItem : public platform::CObject, public IEmbeddedItem {
    DECLARE_SERIAL_CLASS(CQuillonCntrItem)
public:
    // Thrown by loading when the block after the class tag is not this program's item
    // part (an object of another program written by the other platform's framework):
    // its length is unknown, so nothing after it can be read.
    class CForeignItem : public std::runtime_error {
    public:
        CForeignItem() : std::runtime_error("an embedded object of another program") {}
    };

    // The largest picture taken: its data, and its size in pixels either way.
    static constexpr qsizetype MAX_PICTURE_BYTES = 32 * 1024 * 1024;
    static constexpr int MAX_PICTURE_SIDE = 10000;
    // The largest item number and the farthest a rectangle's side may lie, read back.
    static constexpr uint32_t MAX_ITEM_NUMBER = 1000000;
    static constexpr int MAX_COORDINATE = 1000000;
    // The screen resolution the rectangle's pixels have, and that of a picture that
    // states none.
    static constexpr int SCREEN_DPI = 96;

    CQuillonCntrItem();
    explicit CQuillonCntrItem(IViewDocument* document);
    ~CQuillonCntrItem() override;

    // ---- The picture ---------------------------------------------------------------------
    // What SetPicture made of the data.
    enum class PictureResult {
        TAKEN,       // the item holds the picture
        NOT_SHOWN,   // no PNG, JPEG, BMP or SVG picture that decodes, or past the size caps
        PAST_BUDGET, // its pixels would take more than the bytes allowed; not decoded
    };
    // Takes data as the item's picture; the item is unchanged unless it is TAKEN. A raster
    // picture's pixels are its decoded image; an SVG's are the image it is drawn from on
    // the screen, at the size it is shown: shownSize in screen pixels, or its own size
    // when that is empty (a paste, which sizes the item to its picture).
    PictureResult SetPicture(const QByteArray& data, qint64 pixelBytes = std::numeric_limits<qint64>::max(),
                             QSize shownSize = QSize());
    bool HasPicture() const { return !m_pictureData.isEmpty(); }
    // The bytes the picture's pixels take: a raster picture decoded, an SVG as the image
    // of its rectangle's size that the screen shows.
    qint64 GetPixelBytes() const;
    // The bytes an SVG's image of size takes.
    static qint64 SvgImageBytes(QSize size);
    const QByteArray& GetPictureData() const { return m_pictureData; }
    // The picture's own size in screen pixels: its pixels at its resolution (96 dots
    // per inch when it states none), an SVG at its default size.
    QSize GetPictureSize() const { return m_pictureSize; }
    // How many times the SVG's screen image has been rendered (0 for a raster picture).
    int GetShownImageRenders() const { return m_nShownImageRenders; }
    // The picture drawn at its own size.
    QImage RenderPicture() const;
    // Puts the picture on the clipboard: as PNG, and in its own format as pasted.
    void CopyToClipboard() const;

    // ---- Place and drawing ------------------------------------------------------------
    platform::CRect GetRect() const override { return m_rect; }
    // Draws the picture scaled into rect (logical units of pDC). An SVG is drawn from an
    // image rendered once at its rectangle's size and again only when that size changes;
    // printing and vector forms render it straight into pDC.
    void Draw(platform::CDC* pDC, const platform::CRect& rect) override;
    // The size follows the picture's: the top-left corner stays, and the views and the
    // modified flag learn of a change.
    void UpdateSizeFromPicture();
    // A move or resize: the old place and the new one redrawn, the document modified;
    // false (nothing changed) for an SVG whose image at the new size would take the
    // document's pictures past their budget.
    bool OnChangeItemPosition(const platform::CRect& rect);
    // Every view of the document redraws the item's place (HINT_UPDATE_ITEM).
    void InvalidateItem();

    // ---- The file ------------------------------------------------------------------------
    // The item's block (the form is written down in QuillonCntrItem.cpp). Loading throws
    // CForeignItem for another program's object; a block whose values cannot be used
    // reads whole and leaves IsReadable() false.
    void Serialize(platform::CArchive& ar) override;
    bool IsReadable() const { return m_bReadable; }

    IViewDocument* m_pDocument = nullptr; // not owned; set when the document takes the item
    uint32_t m_nItemNumber = 0;            // N of its storage "Embedding N"; 0 until numbered
    platform::CRect m_rect{10, 10, 50, 50};

private:
    // The SVG drawn on an image of size (a null image when there is no memory for it).
    QImage RenderSvg(QSize size) const;
    // The SVG's image at its rectangle's size, rendered when that size changed, when pDC
    // draws pixels for the screen; nullptr where the SVG is drawn straight into pDC.
    const QImage* ShownImage(platform::CDC* pDC);

    QByteArray m_pictureData;
    QImage m_image;                        // a raster picture, decoded
    std::unique_ptr<QSvgRenderer> m_pSvg;  // an SVG picture
    QImage m_shownImage;                   // the SVG rendered at its rectangle's size
    int m_nShownImageRenders = 0;
    QByteArray m_mimeType;                 // the picture's format as pasted
    QSize m_pictureSize;
    bool m_bReadable = true;
};
