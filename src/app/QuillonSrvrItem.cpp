// The document's picture and native data for other programs, and Copy.
#include "app/QuillonSrvrItem.h"

#include "acquisition/Acquisition.h"
#include "app/EmbeddedItem.h"
#include "app/QuillonDoc.h"
#include "app/QuillonView.h"
#include "graph/Graph.h"
#include "platform/Archive.h"
#include "platform/draw/DrawContext.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSvgGenerator>

#include <cmath>
#include <mutex>

using platform::CDC;
using platform::CRect;
using platform::CSize;

namespace {

// Hundredths of a millimetre in an inch.
constexpr int HIMETRIC_PER_INCH = 2540;
// The SVG picture is drawn at a resolution that makes its pixels whole hundredths of a
// millimetre, so its size is exactly the extent.
constexpr int SVG_DPI = HIMETRIC_PER_INCH / 10;
// Where the first embedded item lies on the picture, in logical units.
const CRect FIRST_ITEM_RECT(10, 10, 1010, 1010);

} // namespace

const char* const CQuillonSrvrItem::MIME_PNG = "image/png";
const char* const CQuillonSrvrItem::MIME_SVG = "image/svg+xml";
const char* const CQuillonSrvrItem::MIME_DOCUMENT = "application/x-quillon-document";

bool CQuillonSrvrItem::OnGetExtent(int aspect, CSize& size) const
{
    if (aspect != DVASPECT_CONTENT)
        return false;
    size = CSize(EXTENT_CX, EXTENT_CY);
    return true;
}

CSize CQuillonSrvrItem::ExtentInPixels(int dpiX, int dpiY)
{
    return CSize(platform::MulDiv(EXTENT_CX, dpiX, HIMETRIC_PER_INCH), platform::MulDiv(EXTENT_CY, dpiY, HIMETRIC_PER_INCH));
}

bool CQuillonSrvrItem::OnDraw(CDC* pDC, CSize& size)
{
    CAcquisition* acquisition = m_document.GetCurrentAcquisition();
    if (!acquisition)
        return true;

    // Region, cycle and zoom of the document's first view; the whole acquisition without one.
    QString region;
    int cycle = -1;
    CRect zoom(0, 0, 0, 0);
    for (IDocumentView* view : m_document.GetViews()) {
        if (auto* shown = dynamic_cast<CQuillonView*>(view)) {
            region = shown->GetRegion();
            cycle = shown->GetCycle();
            zoom = shown->GetZoom();
            break;
        }
    }

    size = ExtentInPixels(pDC->GetDeviceCaps(platform::LOGPIXELSX), pDC->GetDeviceCaps(platform::LOGPIXELSY));
    pDC->MapLogicalSquare(CRect(0, 0, size.cx, size.cy));
    // A free sixtieth of the picture at the right and the bottom.
    const CSize window = pDC->GetWindowExt();
    const int marginX = static_cast<int>(static_cast<float>(window.cx) / 60.0f + 0.5f);
    const int marginY = static_cast<int>(static_cast<float>(window.cy) / 60.0f + 0.5f);
    const CRect graphRect(0, 0, window.cx - marginX, window.cy - marginY);
    {
        std::lock_guard lock(acquisition->DataMutex());
        if (CGraph* graph = acquisition->GetGraph(region))
            graph->Draw(pDC, graphRect, zoom, cycle);
    }
    // Only the first embedded item is part of the picture.
    const std::vector<IEmbeddedItem*> items = m_document.GetEmbeddedItems();
    if (!items.empty() && items.front())
        items.front()->Draw(pDC, FIRST_ITEM_RECT);
    return true;
}

void CQuillonSrvrItem::Serialize(platform::CArchive& ar)
{
    m_document.Serialize(ar);
}

QImage CQuillonSrvrItem::RenderImage(int dpi)
{
    const CSize size = ExtentInPixels(dpi, dpi);
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        CDC dc(&image);
        if (dc.IsValid()) {
            CSize drawn;
            OnDraw(&dc, drawn);
        }
    }
    return image;
}

QByteArray CQuillonSrvrItem::RenderSvg()
{
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    const CSize size = ExtentInPixels(SVG_DPI, SVG_DPI);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(SVG_DPI);
    generator.setSize(QSize(size.cx, size.cy));
    generator.setViewBox(QRect(0, 0, size.cx, size.cy));
    generator.setTitle(m_document.GetTitle());
    {
        CDC dc(&generator);
        if (dc.IsValid()) {
            dc.FillSolidRect(CRect(0, 0, size.cx, size.cy), platform::RGB(255, 255, 255));
            CSize drawn;
            OnDraw(&dc, drawn);
        }
    }
    return svg;
}

QByteArray CQuillonSrvrItem::NativeData()
{
    QByteArray data;
    platform::CArchive ar(&data);
    Serialize(ar);
    return data;
}

void CQuillonSrvrItem::CopyToClipboard()
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        RenderImage().save(&buffer, "PNG");
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(MIME_PNG), png);
    mime->setData(QString::fromLatin1(MIME_SVG), RenderSvg());
    mime->setData(QString::fromLatin1(MIME_DOCUMENT), NativeData());
    QGuiApplication::clipboard()->setMimeData(mime);
}
