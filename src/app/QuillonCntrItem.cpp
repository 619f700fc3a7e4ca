// A pasted picture: its decoding, size, drawing, moves and block in the document file.
//
// The item's block in the document's item list ("Contents"), after its class tag
// "CQuillonCntrItem" (schema 0), all integers little-endian:
//   8 bytes     "KvPictr\x01": the signature of this program's items. In its place the
//               other platform's framework writes its own item part, which cannot be
//               read here; a block without the signature ends the reading of the list.
//   uint32      the item part's version, 1
//   uint32      N, the item's number (1 or more, no two alike in a file): its picture's
//               data, as pasted, are the stream "Picture" of the storage "Embedding N"
//   int32       0, the item's version (read and ignored)
//   4 x int32   the rectangle: left, top, right, bottom, in the view's screen pixels
#include "app/QuillonCntrItem.h"

#include "app/UpdateHints.h"
#include "app/ViewDocument.h"
#include "platform/draw/DrawContext.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>

using platform::CRect;

IMPLEMENT_SERIAL_CLASS(CQuillonCntrItem, 0)

namespace {

constexpr char SIGNATURE[8] = {'K', 'v', 'P', 'i', 'c', 't', 'r', '\x01'};
constexpr uint32_t PART_VERSION = 1;

// The raster formats taken, with the clipboard type of each.
struct RasterFormat {
    const char* name; // as the image reader names it
    const char* mime;
};
constexpr RasterFormat RASTER_FORMATS[] = {{"png", "image/png"}, {"jpeg", "image/jpeg"}, {"bmp", "image/bmp"}};

// The resolution an image has when its file states none.
int DefaultDotsPerMeter()
{
    static const int dpm = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    return dpm;
}

// Pixels at a resolution in screen pixels (96 dots per inch when none is stated).
int ToScreenPixels(int pixels, int dotsPerMeter)
{
    if (dotsPerMeter <= 0 || dotsPerMeter == DefaultDotsPerMeter())
        return pixels;
    const double inches = pixels / (dotsPerMeter * 0.0254);
    return int(std::lround(inches * CQuillonCntrItem::SCREEN_DPI));
}

// The bytes a picture of size takes decoded in format (32 bits a pixel when the reader
// names none), its lines padded to whole 32-bit words as QImage keeps them.
qint64 PixelBytesOf(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 line = (qint64(size.width()) * std::max(bits, 1) + 31) / 32 * 4;
    return line * size.height();
}

bool SideFits(int side) { return side >= 1 && side <= CQuillonCntrItem::MAX_PICTURE_SIDE; }

bool CoordinateFits(int32_t value)
{
    return value >= -CQuillonCntrItem::MAX_COORDINATE && value <= CQuillonCntrItem::MAX_COORDINATE;
}

} // namespace

CQuillonCntrItem::CQuillonCntrItem() = default;

CQuillonCntrItem::CQuillonCntrItem(IViewDocument* document) : m_pDocument(document) {}

CQuillonCntrItem::~CQuillonCntrItem() = default;

// ---- The picture -------------------------------------------------------------------------

// The format an SVG's image is kept in.
constexpr QImage::Format SVG_IMAGE_FORMAT = QImage::Format_ARGB32_Premultiplied;

qint64 CQuillonCntrItem::SvgImageBytes(QSize size)
{
    return size.isEmpty() ? 0 : PixelBytesOf(size, SVG_IMAGE_FORMAT);
}

qint64 CQuillonCntrItem::GetPixelBytes() const
{
    if (!m_pSvg)
        return m_image.sizeInBytes();
    CRect rect = m_rect;
    rect.NormalizeRect();
    return SvgImageBytes(QSize(rect.Width(), rect.Height()));
}

CQuillonCntrItem::PictureResult CQuillonCntrItem::SetPicture(const QByteArray& data, qint64 pixelBytes,
                                                             QSize shownSize)
{
    using enum PictureResult;
    if (data.isEmpty() || data.size() > MAX_PICTURE_BYTES)
        return NOT_SHOWN;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.canRead() ? reader.format() : QByteArray();
    for (const RasterFormat& raster : RASTER_FORMATS) {
        if (format != raster.name)
            continue;
        // The size is known before the pixels are: a picture too large is not decoded.
        const QSize size = reader.size();
        if (!size.isValid() || !SideFits(size.width()) || !SideFits(size.height()))
            return NOT_SHOWN;
        if (PixelBytesOf(size, reader.imageFormat()) > pixelBytes)
            return PAST_BUDGET;
        QImage image;
        if (!reader.read(&image) || image.isNull())
            return NOT_SHOWN;
        if (image.sizeInBytes() > pixelBytes)
            return PAST_BUDGET;
        const QSize screen(ToScreenPixels(image.width(), image.dotsPerMeterX()),
                           ToScreenPixels(image.height(), image.dotsPerMeterY()));
        if (!SideFits(screen.width()) || !SideFits(screen.height()))
            return NOT_SHOWN;
        m_pSvg.reset();
        m_shownImage = QImage();
        m_image = std::move(image);
        m_pictureSize = screen;
        m_mimeType = raster.mime;
        m_pictureData = data;
        return TAKEN;
    }
    if (!format.isEmpty() && format != "svg")
        return NOT_SHOWN;
    auto svg = std::make_unique<QSvgRenderer>(data);
    const QSize size = svg->defaultSize();
    if (!svg->isValid() || !SideFits(size.width()) || !SideFits(size.height()))
        return NOT_SHOWN;
    // The screen draws it from an image at the size it is shown, which counts as its pixels.
    if (SvgImageBytes(shownSize.isEmpty() ? size : shownSize) > pixelBytes)
        return PAST_BUDGET;
    m_image = QImage();
    m_shownImage = QImage();
    m_pSvg = std::move(svg);
    m_pictureSize = size;
    m_mimeType = "image/svg+xml";
    m_pictureData = data;
    return TAKEN;
}

QImage CQuillonCntrItem::RenderPicture() const
{
    return m_pSvg ? RenderSvg(m_pictureSize) : m_image;
}

QImage CQuillonCntrItem::RenderSvg(QSize size) const
{
    QImage image(size, SVG_IMAGE_FORMAT);
    if (image.isNull())
        return image; // no memory for it
    image.fill(Qt::transparent);
    QPainter painter(&image);
    m_pSvg->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

void CQuillonCntrItem::CopyToClipboard() const
{
    if (!HasPicture())
        return;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        RenderPicture().save(&buffer, "PNG");
    }
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), png);
    if (m_mimeType != "image/png")
        mime->setData(QString::fromLatin1(m_mimeType), m_pictureData);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// ---- Place and drawing ---------------------------------------------------------------

void CQuillonCntrItem::Draw(platform::CDC* pDC, const CRect& rect)
{
    QPainter* painter = pDC->GetPainter();
    if (!painter || !HasPicture())
        return;
    CRect device = rect;
    pDC->LPtoDP(&device);
    device.NormalizeRect();
    if (device.Width() <= 0 || device.Height() <= 0)
        return;
    const QRectF target(device.left, device.top, device.Width(), device.Height());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_pSvg) {
        painter->drawImage(target, m_image);
    } else if (const QImage* shown = ShownImage(pDC)) {
        painter->drawImage(target, *shown);
    } else {
        m_pSvg->render(painter, target);
    }
    painter->restore();
}

const QImage* CQuillonCntrItem::ShownImage(platform::CDC* pDC)
{
    // Pixels are drawn from the image of the rectangle's size, scaled as a raster picture
    // is. A printed page and a vector form (a copy for another program) are drawn from the
    // SVG itself, once each: the print keeps the printer's resolution and the copy its
    // shapes.
    const QPaintEngine* engine = pDC->GetPainter()->paintEngine();
    if (pDC->IsPrinting() || !engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    CRect rect = m_rect;
    rect.NormalizeRect();
    const QSize size(rect.Width(), rect.Height());
    if (size.isEmpty())
        return nullptr;
    if (m_shownImage.size() != size) {
        m_shownImage = QImage(); // the old size's pixels go before the new ones are taken
        m_shownImage = RenderSvg(size);
        if (m_shownImage.isNull())
            return nullptr; // no memory for it: drawn from the SVG
        ++m_nShownImageRenders;
    }
    return &m_shownImage;
}

void CQuillonCntrItem::UpdateSizeFromPicture()
{
    if (!HasPicture())
        return;
    const QSize size = m_pictureSize;
    if (size.width() == m_rect.Width() && size.height() == m_rect.Height())
        return;
    InvalidateItem();
    m_rect.right = m_rect.left + size.width();
    m_rect.bottom = m_rect.top + size.height();
    InvalidateItem();
    if (m_pDocument)
        m_pDocument->MarkModified();
}

bool CQuillonCntrItem::OnChangeItemPosition(const CRect& rect)
{
    // An SVG is shown from an image of its rectangle's size: a size whose image would take
    // the document's pictures past their budget is not taken.
    if (m_pSvg && m_pDocument) {
        CRect next = rect;
        next.NormalizeRect();
        const qint64 more = SvgImageBytes(QSize(next.Width(), next.Height())) - GetPixelBytes();
        if (more > 0 && more > m_pDocument->GetPictureBytesLeft())
            return false;
    }
    InvalidateItem();
    m_rect = rect;
    InvalidateItem();
    if (m_pDocument)
        m_pDocument->MarkModified();
    return true;
}

void CQuillonCntrItem::InvalidateItem()
{
    if (m_pDocument)
        m_pDocument->UpdateViews(HINT_UPDATE_ITEM, this);
}

// ---- The file ------------------------------------------------------------------------

void CQuillonCntrItem::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(SIGNATURE, sizeof SIGNATURE);
        ar << PART_VERSION << m_nItemNumber;
        ar << int32_t(0) << int32_t(m_rect.left) << int32_t(m_rect.top) << int32_t(m_rect.right)
           << int32_t(m_rect.bottom);
        return;
    }
    char signature[sizeof SIGNATURE] = {};
    if (ar.BytesLeft() < sizeof signature)
        throw CForeignItem();
    ar.Read(signature, sizeof signature);
    if (std::memcmp(signature, SIGNATURE, sizeof signature) != 0)
        throw CForeignItem();
    uint32_t partVersion = 0, number = 0;
    int32_t version = 0, left = 0, top = 0, right = 0, bottom = 0;
    ar >> partVersion >> number >> version >> left >> top >> right >> bottom;
    // A later item part, a number out of range or a rectangle that is empty, inverted or
    // far off cannot be placed: the item reads whole and is left out.
    m_bReadable = partVersion == PART_VERSION && number >= 1 && number <= MAX_ITEM_NUMBER && CoordinateFits(left) &&
                  CoordinateFits(top) && CoordinateFits(right) && CoordinateFits(bottom) && left < right &&
                  top < bottom;
    m_nItemNumber = number;
    m_rect = CRect(left, top, right, bottom);
}
