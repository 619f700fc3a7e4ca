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
    // Takes data as the item's picture; false (the item unchanged) when it is no PNG,
    // JPEG, BMP or SVG picture that decodes, or passes the size caps, or when its decoded
    // pixels would take more than pixelBytes (a picture that would is not decoded).
    bool SetPicture(const QByteArray& data, qint64 pixelBytes = std::numeric_limits<qint64>::max());
    bool HasPicture() const { return !m_pictureData.isEmpty(); }
    // The bytes the picture's decoded pixels take (an SVG keeps none).
    qint64 GetPixelBytes() const { return m_image.sizeInBytes(); }
    const QByteArray& GetPictureData() const { return m_pictureData; }
    // The picture's own size in screen pixels: its pixels at its resolution (96 dots
    // per inch when it states none), an SVG at its default size.
    QSize GetPictureSize() const { return m_pictureSize; }
    // The picture drawn at its own size.
    QImage RenderPicture() const;
    // Puts the picture on the clipboard: as PNG, and in its own format as pasted.
    void CopyToClipboard() const;

    // ---- Place and drawing ------------------------------------------------------------
    platform::CRect GetRect() const override { return m_rect; }
    // Draws the picture scaled into rect (logical units of pDC).
    void Draw(platform::CDC* pDC, const platform::CRect& rect) override;
    // The size follows the picture's: the top-left corner stays, and the views and the
    // modified flag learn of a change.
    void UpdateSizeFromPicture();
    // A move or resize: the old place and the new one redrawn, the document modified.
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
    QByteArray m_pictureData;
    QImage m_image;                        // a raster picture, decoded
    std::unique_ptr<QSvgRenderer> m_pSvg;  // an SVG picture
    QByteArray m_mimeType;                 // the picture's format as pasted
    QSize m_pictureSize;
    bool m_bReadable = true;
};
