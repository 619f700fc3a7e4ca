// The document's picture for other programs and Copy: a simulator survey, a multiplex
// whose first view shows one region zoomed, an empty document, and the clipboard's three
// formats (the private bytes are the saved "Contents" stream).
#include "DocumentFixture.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "app/CommandIds.h"
#include "app/QuillonSrvrItem.h"
#include "app/QuillonView.h"
#include "graph/Graph.h"
#include "platform/CompoundFile.h"
#include "platform/draw/DrawContext.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>

#include <mutex>

using namespace doctest;
using platform::CDC;
using platform::CRect;
using platform::CSize;

namespace {

// The first view of the document.
CQuillonView* FirstView(const CQuillonDoc& document)
{
    for (IDocumentView* view : document.GetViews())
        if (auto* shown = dynamic_cast<CQuillonView*>(view))
            return shown;
    return nullptr;
}

// What the picture must show: graph drawn over the logical square of an image of the
// server's size with the free sixtieth at the right and the bottom.
QImage Expected(CAcquisition& acquisition, const QString& region, const CRect& zoom, int cycle, const QImage& like)
{
    QImage image(like.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(like.dotsPerMeterX());
    image.setDotsPerMeterY(like.dotsPerMeterY());
    image.fill(Qt::white);
    CDC dc(&image);
    dc.MapLogicalSquare(CRect(0, 0, image.width(), image.height()));
    std::lock_guard lock(acquisition.DataMutex());
    acquisition.GetGraph(region)->Draw(&dc, CRect(0, 0, 32221, 32221), zoom, cycle);
    return image;
}

// Whether every pixel of the image right of column x and below row y is white.
bool WhiteFrom(const QImage& image, int x, int y)
{
    for (int row = 0; row < image.height(); ++row)
        for (int column = row >= y ? 0 : x; column < image.width(); ++column)
            if (image.pixel(column, row) != qRgb(255, 255, 255))
                return false;
    return true;
}

bool AllWhite(const QImage& image) { return WhiteFrom(image, 0, 0); }

class ServerItemTest : public DocumentTest {
protected:
    // A survey acquired on the simulator in the first document's window.
    CQuillonDoc& AcquiredSurvey()
    {
        StartOnSimulator(4711, ACQUISITION_TYPE_SURVEY);
        CQuillonDoc& document = *Document(0);
        auto* survey = dynamic_cast<CAESSurvey*>(document.GetCurrentAcquisition());
        EXPECT_NE(survey, nullptr);
        EXPECT_EQ(survey->SetParameters(240.0f, 300.0f, 1.0f, 20.0f, 1), 1);
        document.StartAcquisition();
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
        EXPECT_TRUE(survey->m_bComplete);
        return document;
    }
};

} // namespace

TEST_F(ServerItemTest, ASurveysPictureIsItsGraphOn150By100MillimetresAndCopyOffersThreeFormats)
{
    CQuillonDoc& document = AcquiredSurvey();
    std::unique_ptr<CQuillonSrvrItem> item = document.OnGetEmbeddedItem();
    CSize extent;
    ASSERT_TRUE(item->OnGetExtent(CQuillonSrvrItem::DVASPECT_CONTENT, extent));
    EXPECT_EQ(extent, CSize(15000, 10000));
    EXPECT_FALSE(item->OnGetExtent(4, extent));

    const QImage picture = item->RenderImage();
    ASSERT_EQ(picture.size(), QSize(1772, 1181));
    EXPECT_FALSE(AllWhite(picture));
    EXPECT_EQ(picture, Expected(*document.GetCurrentAcquisition(), QString(), CRect(0, 0, 0, 0), CYCLE_ALL, picture));
    // Nothing right of or below the free sixtieth (32221 of 32767).
    EXPECT_TRUE(WhiteFrom(picture, 1772 * 32221 / 32767 + 2, 1181 * 32221 / 32767 + 2));

    QGuiApplication::clipboard()->clear();
    app->GetMainFrame()->Router().OnCommand(ID_EDIT_COPY);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    for (const char* format : {"image/png", "image/svg+xml", "application/x-quillon-document"})
        EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(format))) << format;
    QImage png;
    ASSERT_TRUE(png.loadFromData(mime->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.size(), QSize(1772, 1181));
    const QByteArray svg = mime->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("width=\"150mm\"") && svg.contains("height=\"100mm\"")) << svg.left(400).toStdString();
    EXPECT_TRUE(svg.contains("<path") || svg.contains("<polyline"));

    // The private bytes are the saved file's "Contents" stream.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("copied.qln"));
    ASSERT_TRUE(document.OnSaveDocument(path));
    platform::CompoundStorage root;
    ASSERT_EQ(platform::CCompoundFile::Read(path, root), platform::CCompoundFile::ReadStatus::Ok);
    ASSERT_NE(root.FindStream(QStringLiteral("Contents")), nullptr);
    EXPECT_EQ(mime->data(QStringLiteral("application/x-quillon-document")), *root.FindStream(QStringLiteral("Contents")));
}

TEST_F(ServerItemTest, TheFirstViewsRegionAndZoomAreDrawnAndAnEmptyDocumentIsBlank)
{
    StartOnSimulator(11);
    app->m_nAcquisitionType = ACQUISITION_TYPE_MULTIPLEX;
    auto& document = *static_cast<CQuillonDoc*>(app->OnFileNew());
    auto* multiplex = dynamic_cast<CAESMultiplex*>(document.GetCurrentAcquisition());
    ASSERT_NE(multiplex, nullptr);
    for (auto [name, start] : {std::pair{"C", 266.0f}, std::pair{"Cu", 914.0f}}) {
        auto survey = std::make_unique<CAESSurvey>(start, start + 6.0f, 1.0f, 5.0f, 1);
        survey->m_strName = QString::fromLatin1(name);
        multiplex->AddRegion(std::move(survey));
    }
    multiplex->m_nCycles = 1;
    multiplex->ResetResults();
    document.OnCmdMsg(ID_ACQUISITION_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    ASSERT_TRUE(multiplex->m_bComplete);

    CQuillonView* view = FirstView(document);
    ASSERT_NE(view, nullptr);
    view->SelectRegionByName(QStringLiteral("Cu"));
    view->Picture(); // the region's graph laid out in the window
    // A band over the right half of the window zooms into the plot's right part.
    ASSERT_TRUE(view->ZoomToRect(CRect(view->width() / 2, 0, view->width(), view->height())));
    const CRect zoom = view->GetZoom();
    ASSERT_NE(zoom, CRect(0, 0, 0, 0));

    const QImage picture = document.OnGetEmbeddedItem()->RenderImage();
    EXPECT_EQ(picture, Expected(*multiplex, QStringLiteral("Cu"), zoom, view->GetCycle(), picture));
    EXPECT_NE(picture, Expected(*multiplex, QString(), CRect(0, 0, 0, 0), view->GetCycle(), picture));

    // A document without an acquisition: blank, and still 150 x 100 mm.
    document.m_acquisitions.clear();
    document.m_nCurrent = -1;
    std::unique_ptr<CQuillonSrvrItem> empty = document.OnGetEmbeddedItem();
    CSize extent;
    ASSERT_TRUE(empty->OnGetExtent(CQuillonSrvrItem::DVASPECT_CONTENT, extent));
    EXPECT_EQ(extent, CSize(15000, 10000));
    const QImage blank = empty->RenderImage();
    EXPECT_EQ(blank.size(), QSize(1772, 1181));
    EXPECT_TRUE(AllWhite(blank));
    view->OnUpdate(HINT_ACQUISITION_RESET, nullptr);
}
