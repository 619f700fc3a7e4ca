// Pictures pasted into a document: paste from the clipboard, moving and resizing with the
// mouse on the view, copy, save and reopen, delete, what cannot be pasted, the server's
// picture with two of them, the printed page, a file holding other programs' objects, the
// pictures' memory budget, and an SVG drawn from an image kept at its size.
#include "DocumentFixture.h"

#include "app/CommandIds.h"
#include "app/PrintFormatterFullPage.h"
#include "app/QuillonCntrItem.h"
#include "app/QuillonSrvrItem.h"
#include "app/QuillonView.h"
#include "platform/Archive.h"
#include "platform/CompoundFile.h"
#include "platform/Printing.h"
#include "platform/draw/DrawContext.h"
#include "support/FileBytes.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace doctest;
using platform::CArchive;
using platform::CompoundStorage;
using platform::CRect;

namespace {

// A picture of one colour in a format, at a resolution.
QByteArray Picture(QSize size, QColor colour, const char* format = "PNG", int dpi = 96)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// An SVG picture of size: one rectangle of a colour over the whole of it.
QByteArray Svg(QSize size, const char* colour)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'>"
                          "<rect width='%1' height='%2' fill='%3'/></svg>")
        .arg(size.width())
        .arg(size.height())
        .arg(QString::fromLatin1(colour))
        .toUtf8();
}

const QString SVG_TYPE = QStringLiteral("image/svg+xml");

// The budget of every document set for a test, and the real one again after it.
struct BudgetGuard {
    explicit BudgetGuard(qint64 bytes) : old(CQuillonDoc::SetPictureBudget(bytes)) {}
    ~BudgetGuard() { CQuillonDoc::SetPictureBudget(old); }
    qint64 old;
};

void SetClipboard(const QString& type, const QByteArray& data)
{
    auto* mime = new QMimeData;
    mime->setData(type, data);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// The rectangle of the pixels of a colour in an image (empty when there are none).
QRect PixelsOf(const QImage& image, QRgb colour)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

// Another program's object as the other platform's framework writes it into the item
// list: the same class tag, then a block of its own.
class ForeignItem : public platform::CObject {
public:
    static inline const platform::CRuntimeClass rc = {"CQuillonCntrItem", 0, nullptr};
    explicit ForeignItem(uint32_t number) : m_number(number) {}
    const platform::CRuntimeClass* GetRuntimeClass() const override { return &rc; }
    void Serialize(CArchive& ar) override
    {
        ar << m_number << int32_t(1) << int32_t(0) << int32_t(0) << int32_t(10) << int32_t(10) << int32_t(50)
           << int32_t(50);
    }

private:
    uint32_t m_number;
};

class ContainerItemTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        Start(ACQUISITION_TYPE_SURVEY);
        document = Document(0);
        view = ShowActiveView();
        ASSERT_NE(view, nullptr);
    }
    bool Command(unsigned id) { return app->GetMainFrame()->Router().OnCommand(id); }
    CQuillonCntrItem* Paste(const QByteArray& picture, const QString& type = QStringLiteral("image/png"))
    {
        SetClipboard(type, picture);
        const size_t before = document->GetItems().size();
        EXPECT_TRUE(Command(ID_EDIT_PASTE));
        return document->GetItems().size() == before + 1 ? document->GetItems().back() : nullptr;
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    }
    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    CQuillonDoc* document = nullptr;
    CQuillonView* view = nullptr;
};

} // namespace

TEST_F(ContainerItemTest, APastedPictureIsMovedResizedCopiedSavedReopenedAndDeleted)
{
    // 80 x 60 pixels at 192 dots per inch are 40 x 30 screen pixels.
    const QByteArray red = Picture(QSize(80, 60), Qt::red, "PNG", 192);
    document->SetModifiedFlag(false);
    CQuillonCntrItem* item = Paste(red);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_rect, CRect(10, 10, 50, 40));
    EXPECT_EQ(view->GetSelectedItem(), item);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(PixelsOf(view->Picture(), qRgb(255, 0, 0)), QRect(10, 10, 40, 30));

    // Moved by its inside, then resized by its bottom-right handle.
    document->SetModifiedFlag(false);
    Drag(QPoint(30, 25), QPoint(130, 85));
    EXPECT_EQ(item->m_rect, CRect(110, 70, 150, 100));
    EXPECT_TRUE(document->IsModified());
    Drag(QPoint(147, 97), QPoint(167, 117));
    EXPECT_EQ(item->m_rect, CRect(110, 70, 170, 120));
    EXPECT_EQ(PixelsOf(view->Picture(), qRgb(255, 0, 0)), QRect(110, 70, 60, 50));
    // A click beside it drops the selection; a click on it selects it again.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_EQ(view->GetSelectedItem(), nullptr);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
    EXPECT_EQ(view->GetSelectedItem(), item);
    EXPECT_EQ(item->m_rect, CRect(110, 70, 170, 120));

    // Copy with the picture selected gives the picture.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Command(ID_EDIT_COPY));
    QImage copied;
    ASSERT_TRUE(copied.loadFromData(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png"))));
    EXPECT_EQ(copied.size(), QSize(80, 60));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(CQuillonSrvrItem::MIME_DOCUMENT));

    const QString path = Path("pictures.qln");
    ASSERT_TRUE(document->OnSaveDocument(path));
    CompoundStorage root;
    ASSERT_EQ(platform::CCompoundFile::Read(path, root), platform::CCompoundFile::ReadStatus::Ok);
    ASSERT_NE(root.FindStorage(QStringLiteral("Embedding 1")), nullptr);
    EXPECT_EQ(*root.FindStorage(QStringLiteral("Embedding 1"))->FindStream(QStringLiteral("Picture")), red);

    CQuillonDoc reopened;
    QString reason;
    ASSERT_TRUE(reopened.ReadDocumentFile(path, &reason)) << reason.toStdString();
    ASSERT_EQ(reopened.GetItems().size(), 1u);
    EXPECT_EQ(reopened.GetItems()[0]->m_rect, CRect(110, 70, 170, 120));
    EXPECT_EQ(reopened.GetItems()[0]->GetPictureData(), red);
    EXPECT_EQ(reopened.GetItemsLeftOut(), 0);
    EXPECT_EQ(reopened.StoreContents(), document->StoreContents());

    // Delete removes the picture and, at the next save, its storage.
    ASSERT_TRUE(Command(ID_EDIT_CLEAR));
    EXPECT_TRUE(document->GetItems().empty());
    EXPECT_EQ(view->GetSelectedItem(), nullptr);
    EXPECT_EQ(PixelsOf(view->Picture(), qRgb(255, 0, 0)), QRect());
    EXPECT_FALSE(app->GetMainFrame()->Router().QueryState(ID_EDIT_CLEAR).IsEnabled());
    ASSERT_TRUE(document->OnSaveDocument(path));
    ASSERT_EQ(platform::CCompoundFile::Read(path, root), platform::CCompoundFile::ReadStatus::Ok);
    EXPECT_EQ(root.FindStorage(QStringLiteral("Embedding 1")), nullptr);
    // A new picture takes a number no picture of this document had.
    CQuillonCntrItem* next = Paste(red);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_nItemNumber, 2u);
}

TEST_F(ContainerItemTest, WhatHoldsNoPictureThatCanBeShownGivesMessage102AndNoItem)
{
    const QString message102 =
        QStringLiteral("Failed to create object.  Make sure the object is entered in the system registry.");
    const struct {
        const char* what;
        QString type;
        QByteArray data;
    } cases[] = {
        {"text only", QStringLiteral("text/plain"), QByteArray("Element\t100")},
        {"damaged PNG", QStringLiteral("image/png"), Picture(QSize(8, 8), Qt::red).left(40)},
        {"another format (PPM)", QStringLiteral("image/png"), Picture(QSize(8, 8), Qt::red, "PPM")},
        {"too wide", QStringLiteral("image/png"), Picture(QSize(CQuillonCntrItem::MAX_PICTURE_SIDE + 1, 1), Qt::red)},
    };
    document->SetModifiedFlag(false);
    for (const auto& c : cases) {
        prompts.Clear();
        SetClipboard(c.type, c.data);
        EXPECT_TRUE(Command(ID_EDIT_PASTE)) << c.what;
        EXPECT_TRUE(document->GetItems().empty()) << c.what;
        ASSERT_EQ(prompts.MessageCount(), 1u) << c.what;
        EXPECT_EQ(prompts.LastMessage().text, message102) << c.what;
    }
    EXPECT_FALSE(document->IsModified());
    // JPEG, BMP and SVG pictures are taken, an SVG at its own size.
    for (const char* format : {"JPEG", "BMP"})
        EXPECT_TRUE(document->AddPictureItem(Picture(QSize(12, 9), Qt::blue, format))) << format;
    CQuillonCntrItem* svg = document->AddPictureItem(
        "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'><rect width='30' height='20' fill='blue'/></svg>");
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->m_rect, CRect(10, 10, 40, 30));
}

TEST_F(ContainerItemTest, TheServerPictureShowsOnlyTheFirstPictureAndThePrintedPagePlacesIt)
{
    ASSERT_NE(Paste(Picture(QSize(40, 40), Qt::red)), nullptr);
    ASSERT_NE(Paste(Picture(QSize(40, 40), Qt::blue)), nullptr);
    const QImage server = document->OnGetEmbeddedItem()->RenderImage();
    // The first picture in (10, 10, 1010, 1010) of the logical square.
    const QRect red = PixelsOf(server, qRgb(255, 0, 0));
    EXPECT_TRUE(red.contains(QRect(2, 2, 50, 33))) << red.x() << "," << red.y() << " " << red.width() << "x" << red.height();
    EXPECT_TRUE(QRect(0, 0, 56, 38).contains(red));
    EXPECT_EQ(PixelsOf(server, qRgb(0, 0, 255)), QRect());

    // The printed page draws the second picture where the layout places it.
    document->DeleteItem(document->GetItems().front());
    CQuillonCntrItem* item = document->GetItems().front();
    item->m_rect = CRect(100, 80, 196, 128);
    class Placement : public IEmbeddedItem {
    public:
        explicit Placement(CQuillonCntrItem& item) : m_item(item) {}
        CRect GetRect() const override { return m_item.GetRect(); }
        void Draw(platform::CDC* pDC, const CRect& rect) override
        {
            device = rect;
            pDC->LPtoDP(&device);
            m_item.Draw(pDC, rect);
        }
        CRect device;

    private:
        CQuillonCntrItem& m_item;
    };
    struct PlacingDocument : CQuillonDoc {
        std::vector<IEmbeddedItem*> GetEmbeddedItems() const override { return {placement}; }
        IEmbeddedItem* placement = nullptr;
    };
    // The same page laid out for the document and for a stand-in that records the place.
    auto printPage = [&](IViewDocument* pageDocument) {
        QImage page(827, 1169, QImage::Format_RGB32);
        page.setDotsPerMeterX(int(std::lround(100 / 0.0254)));
        page.setDotsPerMeterY(int(std::lround(100 / 0.0254)));
        page.fill(Qt::white);
        QPainter painter(&page);
        platform::CDC dc(&painter);
        dc.SetPrinting(true);
        dc.MapLogicalSquare(CRect(0, 0, page.width(), page.height()));
        platform::CPrintInfo info;
        info.m_rectDraw = CRect(0, 0, platform::LOGICAL_EXTENT, platform::LOGICAL_EXTENT);
        CPrintFormatterFullPage formatter;
        formatter.SetMainWindowClientRect(CRect(0, 0, 1000, 800));
        formatter.PrintPage(&dc, &info, pageDocument, document->GetCurrentAcquisition(), CRect(0, 0, 0, 0), QString(),
                            CYCLE_ALL);
        return page;
    };
    const QImage printed = printPage(document);
    Placement placement(*item);
    PlacingDocument stand;
    stand.placement = &placement;
    printPage(&stand);
    const QRect blue = PixelsOf(printed, qRgb(0, 0, 255));
    const CRect& at = placement.device;
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_LE(std::abs(blue.left() - at.left), 1);
    EXPECT_LE(std::abs(blue.top() - at.top), 1);
    // 96 x 48 screen pixels at 100 dots per inch.
    EXPECT_LE(std::abs(blue.width() - 100), 2);
    EXPECT_LE(std::abs(blue.height() - 50), 2);
}

TEST_F(ContainerItemTest, AFileWithOtherProgramsObjectsOpensWithItsSurveyAndAsksBeforeItIsSavedOver)
{
    // The "Contents" of a survey whose item list holds two objects of another program,
    // and their two storages.
    QByteArray contents = document->StoreContents();
    ASSERT_EQ(contents.right(4), QByteArray(4, '\0'));
    contents.chop(4);
    {
        CArchive ar(&contents);
        ar << uint32_t(2);
        ForeignItem first(1), second(2);
        ar.WriteObject(&first);
        ar.WriteObject(&second);
    }
    CompoundStorage root;
    root.classId.FromString(QStringLiteral("{2D838AE0-0F8B-11CF-9E07-444553540000}"));
    root.SetStream(QStringLiteral("Contents"), contents);
    for (int n : {1, 2}) {
        CompoundStorage& embedding = root.AddStorage(QStringLiteral("Embedding %1").arg(n));
        embedding.SetStream(QStringLiteral("\001Ole"), QByteArray(20, '\1'));
        embedding.SetStream(QStringLiteral("CONTENTS"), QByteArray(64, '\7'));
    }
    const QString path = Path("foreign.qln");
    ASSERT_TRUE(platform::CCompoundFile::Write(path, root));
    const QByteArray fileBytes = testsupport::ReadFileBytes(path);

    prompts.Clear();
    auto* opened = static_cast<CQuillonDoc*>(app->OpenDocumentFile(path));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->GetAcquisitionCount(), 1);
    EXPECT_TRUE(opened->GetCurrentAcquisition()->IsSurvey());
    EXPECT_TRUE(opened->GetItems().empty());
    EXPECT_EQ(opened->GetItemsLeftOut(), 2);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("holds 2 embedded objects that cannot be shown")))
        << prompts.LastMessage().text.toStdString();

    // Saving over it asks first: No saves nothing, Yes saves without the objects.
    prompts.Clear();
    prompts.QueueAnswer(platform::IDNO);
    EXPECT_FALSE(opened->OnSaveDocument(path));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().type & 0xF, platform::MB_YESNO);
    EXPECT_EQ(testsupport::ReadFileBytes(path), fileBytes);
    // Another file is no question.
    EXPECT_TRUE(opened->OnSaveDocument(Path("copy.qln")));
    EXPECT_EQ(prompts.MessageCount(), 1u);
    prompts.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(opened->OnSaveDocument(path));
    CQuillonDoc reopened;
    ASSERT_TRUE(reopened.ReadDocumentFile(path));
    EXPECT_EQ(reopened.GetItemsLeftOut(), 0);
    EXPECT_EQ(reopened.GetAcquisitionCount(), 1);
    // Once saved over, the file no longer holds them: no second question.
    prompts.Clear();
    EXPECT_TRUE(opened->OnSaveDocument(path));
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(ContainerItemTest, APictureWhoseRectangleNumberOrStorageCannotBeUsedIsLeftOutWithTheMessage)
{
    const QByteArray png = Picture(QSize(20, 10), Qt::red);
    const struct {
        const char* what;
        CRect rect;
        uint32_t number;
        std::function<void(CompoundStorage&)> tamper;
    } cases[] = {
        {"inverted rectangle", CRect(50, 10, 10, 40), 1, nullptr},
        {"rectangle far off", CRect(0, 0, 2000000, 10), 1, nullptr},
        {"number 0", CRect(10, 10, 30, 20), 0, nullptr},
        {"no storage", CRect(10, 10, 30, 20), 1, [](CompoundStorage& root) { root.storages.clear(); }},
        {"picture that does not decode", CRect(10, 10, 30, 20), 1,
         [](CompoundStorage& root) { root.storages[0].SetStream(QStringLiteral("Picture"), QByteArray(300, 'x')); }},
        {"a second item of the same number", CRect(10, 10, 30, 20), 2,
         [](CompoundStorage& root) {
             // The second item's number (after its signature and part version) made 1.
             QByteArray contents = *root.FindStream(QStringLiteral("Contents"));
             const QByteArray signature("KvPictr\x01", 8);
             const qsizetype second = contents.indexOf(signature, contents.indexOf(signature) + 1);
             ASSERT_GT(second, 0);
             contents[second + 12] = 1;
             root.SetStream(QStringLiteral("Contents"), contents);
         }},
    };
    for (const auto& c : cases) {
        CQuillonDoc written;
        written.m_acquisitions.push_back(CQuillonDoc::CreateAcquisition(ACQUISITION_TYPE_SURVEY, 0));
        written.m_nCurrent = 0;
        ASSERT_NE(written.AddPictureItem(png), nullptr);
        const bool duplicate = std::string(c.what).find("same number") != std::string::npos;
        if (duplicate)
            ASSERT_NE(written.AddPictureItem(png), nullptr);
        CQuillonCntrItem* tampered = written.GetItems().back();
        tampered->m_rect = c.rect;
        tampered->m_nItemNumber = c.number;
        const QString path = Path("tampered.qln");
        QString error;
        ASSERT_TRUE(written.WriteDocumentFile(path, &error)) << error.toStdString();
        if (c.tamper) {
            CompoundStorage root;
            ASSERT_EQ(platform::CCompoundFile::Read(path, root), platform::CCompoundFile::ReadStatus::Ok);
            c.tamper(root);
            ASSERT_TRUE(platform::CCompoundFile::Write(path, root));
        }
        prompts.Clear();
        auto* opened = static_cast<CQuillonDoc*>(app->OpenDocumentFile(path));
        ASSERT_NE(opened, nullptr) << c.what;
        EXPECT_EQ(opened->GetItemsLeftOut(), 1) << c.what;
        EXPECT_EQ(opened->GetItems().size(), duplicate ? 1u : 0u) << c.what;
        EXPECT_EQ(opened->GetAcquisitionCount(), 1) << c.what;
        EXPECT_EQ(prompts.MessageCount(), 1u) << c.what;
        app->GetDocTemplate()->CloseDocument(opened);
    }
}

TEST_F(ContainerItemTest, PicturesPastTheDocumentsPixelBudgetAreLeftOutUndecodedWithTheMessageAndNotPasted)
{
    // A small budget stands for the real one: five pictures of 100 x 100 pixels (40,000
    // bytes each decoded) under a budget of 100,000 bytes.
    BudgetGuard guard(CQuillonDoc::DEFAULT_PICTURE_BUDGET);
    const QByteArray square = Picture(QSize(100, 100), Qt::green);
    CQuillonDoc written;
    written.m_acquisitions.push_back(CQuillonDoc::CreateAcquisition(ACQUISITION_TYPE_SURVEY, 0));
    written.m_nCurrent = 0;
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(written.AddPictureItem(square), nullptr);
    const QString path = Path("many.qln");
    QString error;
    ASSERT_TRUE(written.WriteDocumentFile(path, &error)) << error.toStdString();

    CQuillonDoc::SetPictureBudget(100000);
    prompts.Clear();
    auto* opened = static_cast<CQuillonDoc*>(app->OpenDocumentFile(path));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetAcquisitionCount(), 1);
    ASSERT_EQ(opened->GetItems().size(), 2u);
    EXPECT_EQ(opened->GetItems()[1]->m_nItemNumber, 2u);
    EXPECT_EQ(opened->GetItemsLeftOut(), 3);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("holds 3 embedded objects that cannot be shown")))
        << prompts.LastMessage().text.toStdString();

    // A paste past what is left is refused with a message that names the budget; a small
    // one still fits.
    CQuillonView* shown = ShowActiveView();
    ASSERT_NE(shown, nullptr);
    prompts.Clear();
    SetClipboard(QStringLiteral("image/png"), square);
    EXPECT_TRUE(Command(ID_EDIT_PASTE));
    EXPECT_EQ(opened->GetItems().size(), 2u);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              QStringLiteral("The picture was not pasted: the document's pictures would need more than 0.09537 MB of "
                             "memory."));
    bool pastBudget = false;
    EXPECT_NE(opened->AddPictureItem(Picture(QSize(10, 10), Qt::green), &pastBudget), nullptr);
    EXPECT_FALSE(pastBudget);
    app->GetDocTemplate()->CloseDocument(opened);
}

TEST_F(ContainerItemTest, AnSvgIsRenderedOnceAtItsSizeOverManyPaintsAndAgainWhenItsSizeChanges)
{
    CQuillonCntrItem* item = Paste(Svg(QSize(100, 60), "blue"), SVG_TYPE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_rect, CRect(10, 10, 110, 70));
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(PixelsOf(view->Picture(), blue), QRect(10, 10, 100, 60));
    // Redraws of the window, and a maximised window, draw the same image.
    for (int i = 0; i < 5; ++i)
        view->RedrawNow();
    QMdiSubWindow* child = app->GetMainFrame()->findChild<QMdiArea*>()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QCoreApplication::processEvents();
    view->RedrawNow();
    EXPECT_EQ(PixelsOf(view->Picture(), blue), QRect(10, 10, 100, 60));
    EXPECT_EQ(item->GetShownImageRenders(), 1);
    EXPECT_EQ(item->GetPixelBytes(), CQuillonCntrItem::SvgImageBytes(QSize(100, 60)));

    // Resized by its bottom-right handle: rendered again at the new size, once.
    Drag(QPoint(107, 67), QPoint(147, 97));
    ASSERT_EQ(item->m_rect, CRect(10, 10, 150, 100));
    for (int i = 0; i < 3; ++i)
        view->RedrawNow();
    EXPECT_EQ(PixelsOf(view->Picture(), blue), QRect(10, 10, 140, 90));
    EXPECT_EQ(item->GetShownImageRenders(), 2);
    EXPECT_EQ(item->GetPixelBytes(), CQuillonCntrItem::SvgImageBytes(QSize(140, 90)));
    // Moved, it keeps its image.
    Drag(QPoint(60, 50), QPoint(160, 150));
    ASSERT_EQ(item->m_rect, CRect(110, 110, 250, 200));
    view->RedrawNow();
    EXPECT_EQ(PixelsOf(view->Picture(), blue), QRect(110, 110, 140, 90));
    EXPECT_EQ(item->GetShownImageRenders(), 2);

    // A printed page draws it from the SVG at the printer's resolution and leaves the
    // screen's image alone; so does the document's vector picture for other programs.
    QImage page(800, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        platform::CDC dc(&painter);
        dc.SetPrinting(true);
        item->Draw(&dc, CRect(0, 0, 700, 450));
    }
    EXPECT_EQ(PixelsOf(page, blue), QRect(0, 0, 700, 450));
    EXPECT_FALSE(document->OnGetEmbeddedItem()->RenderSvg().isEmpty());
    view->RedrawNow();
    EXPECT_EQ(item->GetShownImageRenders(), 2);
    // The picture's bytes stay those pasted.
    EXPECT_EQ(item->GetPictureData(), Svg(QSize(100, 60), "blue"));
}

TEST_F(ContainerItemTest, AnSvgsImageAtItsShownSizeCountsTowardTheDocumentsPixelBudget)
{
    // At the real budget, an SVG of 10,000 x 10,000 pixels would need 400 MB to be shown.
    prompts.Clear();
    EXPECT_EQ(Paste(Svg(QSize(CQuillonCntrItem::MAX_PICTURE_SIDE, CQuillonCntrItem::MAX_PICTURE_SIDE), "blue"),
                    SVG_TYPE),
              nullptr);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              QStringLiteral(
                  "The picture was not pasted: the document's pictures would need more than 256 MB of memory."));

    // Under a budget of 100,000 bytes: two SVGs of 100 x 100 take 40,000 bytes each, a
    // third is refused.
    BudgetGuard guard(100000);
    const QByteArray square = Svg(QSize(100, 100), "blue");
    CQuillonCntrItem* first = Paste(square, SVG_TYPE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Paste(square, SVG_TYPE), nullptr);
    EXPECT_EQ(document->GetPictureBytesLeft(), 20000);
    prompts.Clear();
    EXPECT_EQ(Paste(square, SVG_TYPE), nullptr);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.startsWith(QStringLiteral("The picture was not pasted")));
    // A resize whose image would pass the budget is not taken; one within it is.
    EXPECT_FALSE(first->OnChangeItemPosition(CRect(10, 10, 170, 110)));
    EXPECT_EQ(first->m_rect, CRect(10, 10, 110, 110));
    EXPECT_TRUE(first->OnChangeItemPosition(CRect(10, 10, 160, 110)));
    EXPECT_EQ(document->GetPictureBytesLeft(), 0);

    // Read back, an SVG counts at the size its rectangle in the file shows it: three SVGs
    // of 10 x 10 shown at 100 x 100 are 40,000 bytes each, so the third is left out.
    CQuillonDoc written;
    written.m_acquisitions.push_back(CQuillonDoc::CreateAcquisition(ACQUISITION_TYPE_SURVEY, 0));
    written.m_nCurrent = 0;
    for (int i = 0; i < 3; ++i) {
        CQuillonCntrItem* small = written.AddPictureItem(Svg(QSize(10, 10), "blue"));
        ASSERT_NE(small, nullptr);
        small->m_rect = CRect(10, 10, 110, 110);
    }
    const QString path = Path("svgs.qln");
    QString error;
    ASSERT_TRUE(written.WriteDocumentFile(path, &error)) << error.toStdString();
    CQuillonDoc reopened;
    ASSERT_TRUE(reopened.ReadDocumentFile(path, &error)) << error.toStdString();
    EXPECT_EQ(reopened.GetItems().size(), 2u);
    EXPECT_EQ(reopened.GetItemsLeftOut(), 1);
    EXPECT_EQ(reopened.GetPictureBytesLeft(), 20000);
}
