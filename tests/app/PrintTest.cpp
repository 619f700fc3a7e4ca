// Printing: a view's pages on the simulated instrument (a depth profile's summary and
// region pages, a survey's and an alignment's single page), the header the page setup
// asks for, the electron-gun lines, the print dialog's choice and the preview, the Page
// Setup and Print Setup commands, and the placing of embedded objects.
#include "DocumentFixture.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESSurvey.h"
#include "app/CommandIds.h"
#include "app/DlgPageSetup.h"
#include "app/EmbeddedItem.h"
#include "app/PrintFormatterFullPage.h"
#include "app/QuillonView.h"
#include "graph/Graph.h"
#include "platform/Printing.h"
#include "platform/draw/DrawContext.h"
#include "settings/SettingsTree.h"
#include "support/ModalAnswerer.h"
#include "support/RecordingPage.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace doctest;
using testsupport::RecordingPage;
using testsupport::RecordingPages;

namespace {

// The pages of a PDF file: its page objects counted.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString contents = QString::fromLatin1(file.readAll());
    return static_cast<int>(contents.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

// The view of a document's own window.
CQuillonView* ViewOf(const CQuillonDoc& document)
{
    if (document.GetFrames().empty())
        return nullptr;
    for (QWidget* widget : document.GetFrames().front()->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<CQuillonView*>(widget))
            return view;
    return nullptr;
}

// The view's print job on recording pages, with the choice given, as a preview runs it.
void PrintToPages(CQuillonView& view, bool selection, RecordingPages& pages)
{
    platform::CPrintInfo info;
    info.m_bPreview = true;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    info.m_dialog.selection = selection;
    platform::RunPrintJob(pages.Painter(), [&] { return pages.NewPage(); }, view, info);
    pages.End();
}

// One page laid out by formatter on pages' first page, its printable area the whole
// page; convert, when given, goes from device to logical units on the page.
void LayOutPage(RecordingPages& pages, CPrintFormatterFullPage& formatter, IViewDocument* document,
                CAcquisition* acquisition, const QString& region, int cycle, platform::CSize* convert = nullptr)
{
    {
        platform::CDC dc(&pages.Painter());
        dc.SetPrinting(true);
        dc.MapLogicalSquare(platform::CRect(0, 0, pages.PageSize().width(), pages.PageSize().height()));
        platform::CPrintInfo info;
        info.m_rectDraw = platform::CRect(0, 0, platform::LOGICAL_EXTENT, platform::LOGICAL_EXTENT);
        formatter.PrintPage(&dc, &info, document, acquisition, platform::CRect(0, 0, 0, 0), region, cycle);
        if (convert)
            dc.DPtoLP(convert);
    }
    pages.End();
}

// The page contents of a PDF file as its drawing operators, each content stream inflated.
QByteArray PdfPageContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    QByteArray contents;
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at)) {
        qsizetype begin = at + 6;
        if (pdf.mid(begin, 2) == "\r\n")
            begin += 2;
        else if (pdf.mid(begin, 1) == "\n")
            begin += 1;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        // A zlib stream (its first byte 0x78) is handed over with a size to start from, as
        // Qt's inflate asks; any other is taken as it stands.
        const QByteArray data = pdf.mid(begin, end - begin);
        const QByteArray inflated =
            data.startsWith('\x78') ? qUncompress(QByteArray("\x00\x01\x00\x00", 4) + data) : QByteArray();
        contents += inflated.isEmpty() ? data : inflated;
        at = end + 9;
    }
    return contents;
}

// The dash patterns the PDF's pages set ("[a b ...] phase d"), each as its lengths.
std::vector<std::vector<double>> PdfDashPatterns(const QByteArray& contents)
{
    std::vector<std::vector<double>> patterns;
    static const QRegularExpression dash(QStringLiteral("\\[([-0-9. ]*)\\]\\s*[-0-9.]+\\s+d\\b"));
    for (auto match = dash.globalMatch(QString::fromLatin1(contents)); match.hasNext();) {
        std::vector<double> lengths;
        for (const QString& length : match.next().captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            lengths.push_back(length.toDouble());
        if (!lengths.empty())
            patterns.push_back(lengths);
    }
    return patterns;
}

// Within two device pixels.
bool Near(double a, double b) { return std::abs(a - b) <= 2.0; }

class PrintTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }
    QString Pdf(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // A depth profile of four one-sweep regions over two cycles, acquired.
    CQuillonDoc& AcquiredProfileDocument()
    {
        app->m_nAcquisitionType = ACQUISITION_TYPE_DEPTH_PROFILE;
        auto& document = *static_cast<CQuillonDoc*>(app->OnFileNew());
        auto* profile = dynamic_cast<CAESDepthProfile*>(document.GetCurrentAcquisition());
        EXPECT_NE(profile, nullptr);
        profile->DeleteRegions();
        const struct {
            const char* name;
            float start;
        } regions[] = {{"C", 266}, {"O", 497}, {"Fe", 697}, {"Cu", 914}};
        for (const auto& r : regions) {
            auto survey = std::make_unique<CAESSurvey>(r.start, r.start + 4.0f, 1.0f, 5.0f, 1);
            survey->m_strName = QString::fromLatin1(r.name);
            profile->AddRegion(std::move(survey));
        }
        profile->m_nCycles = 2;
        profile->m_nPreSputterCycles = 0;
        profile->m_nSputterMode = SPUTTER_INTERVAL;
        profile->m_fSputterMinutes = 0.05f;
        profile->ResetRawCurves();
        document.OnCmdMsg(ID_ACQUISITION_START);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
        EXPECT_TRUE(profile->m_bComplete);
        return document;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(PrintTest, ADepthProfilePrintsItsSummaryAndEachRegionWithAllAndTheViewsRegionWithSelection)
{
    StartOnSimulator(44);
    CQuillonDoc& document = AcquiredProfileDocument();
    CQuillonView* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // While acquiring the view followed the running cycle; every cycle is printed here.
    view->SelectCycleByText(QStringLiteral("All"));

    // The first print dialog offers Selection, preselected, and no page range; All gives
    // the summary page and one page per region.
    prompts.QueuePrint(Pdf("all.pdf"), false);
    view->OnCmdMsg(ID_FILE_PRINT);
    ASSERT_EQ(prompts.PrintRequests().size(), 1u);
    EXPECT_TRUE(prompts.PrintRequests()[0].selectionOffered);
    EXPECT_FALSE(prompts.PrintRequests()[0].pageRangeOffered);
    EXPECT_TRUE(prompts.PrintRequests()[0].selection);
    EXPECT_EQ(PdfPageCount(Pdf("all.pdf")), 5);

    // The next dialog repeats All; its preview shows the five pages without a dialog.
    prompts.QueuePreview(Pdf("preview-all.pdf"));
    view->OnCmdMsg(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(prompts.PreviewCount(), 1);
    EXPECT_EQ(prompts.PrintRequests().size(), 1u);
    EXPECT_EQ(PdfPageCount(Pdf("preview-all.pdf")), 5);
    view->SelectRegionByName(QStringLiteral("O"));
    prompts.QueuePrint(Pdf("selection.pdf"), true);
    view->OnCmdMsg(ID_FILE_PRINT);
    ASSERT_EQ(prompts.PrintRequests().size(), 2u);
    EXPECT_FALSE(prompts.PrintRequests()[1].selection);
    EXPECT_EQ(PdfPageCount(Pdf("selection.pdf")), 1);
    // Selection is repeated next, by the preview and the dialog alike; a cancelled
    // dialog prints nothing.
    prompts.QueuePreview(Pdf("preview-selection.pdf"));
    view->OnCmdMsg(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(PdfPageCount(Pdf("preview-selection.pdf")), 1);
    prompts.QueuePrint(QString());
    view->OnCmdMsg(ID_FILE_PRINT);
    ASSERT_EQ(prompts.PrintRequests().size(), 3u);
    EXPECT_TRUE(prompts.PrintRequests()[2].selection);

    // The pages' texts: the summary, then the regions in their order, each headed by the
    // kind and its region line, each region with its graph.
    RecordingPages all;
    PrintToPages(*view, false, all);
    ASSERT_EQ(all.Pages().size(), 5u);
    EXPECT_NE(all.Pages()[0].Find(QStringLiteral("AES DepthProfile")), nullptr);
    EXPECT_NE(all.Pages()[0].FindPrefix(QStringLiteral("Sputter Time: ")), nullptr) << all.Pages()[0].Texts().join('|').toStdString();
    const char* names[] = {"C", "O", "Fe", "Cu"};
    for (int i = 0; i < 4; ++i) {
        const RecordingPage& page = all.Pages()[size_t(i) + 1];
        SCOPED_TRACE(names[i]);
        EXPECT_NE(page.Find(QStringLiteral("AES DepthProfile")), nullptr);
        EXPECT_NE(page.Find(QString::fromLatin1(names[i]) + QStringLiteral("   ")), nullptr)
            << page.Texts().join('|').toStdString();
        EXPECT_NE(page.FindPrefix(QStringLiteral("EV/Step: 1 eV,   Time/Step: 5 mSec,   Sweeps: ")), nullptr);
        EXPECT_GT(page.strokes, 10);
    }
    RecordingPages selection;
    PrintToPages(*view, true, selection);
    ASSERT_EQ(selection.Pages().size(), 1u);
    EXPECT_NE(selection.Pages()[0].Find(QStringLiteral("O   ")), nullptr);
    EXPECT_EQ(selection.Pages()[0].Find(QStringLiteral("C   ")), nullptr);
}

TEST_F(PrintTest, ARegionLineOfOneCycleCountsFromThePreSputterCyclesAndAMissingRegionPrintsItsHeadingAlone)
{
    CAESDepthProfile profile;
    profile.DeleteRegions();
    auto region = std::make_unique<CAESSurvey>(497.0f, 501.0f, 1.0f, 5.0f, 1);
    region->m_strName = QStringLiteral("O");
    profile.AddRegion(std::move(region));
    profile.m_nCycles = 4;
    profile.m_nPreSputterCycles = 1;
    profile.ResetRawCurves();
    CQuillonDoc document;
    const struct {
        const char* region;
        int cycle;
        const char* line;
        bool parameters;
    } cases[] = {
        {"O", 3, "O   Cycle: 2", true},
        {"O", CYCLE_ALL, "O   ", true},
        {"Zn", CYCLE_ALL, "Zn   ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RecordingPages pages;
        CPrintFormatterFullPage formatter;
        LayOutPage(pages, formatter, &document, &profile, QString::fromLatin1(c.region), c.cycle);
        const RecordingPage& page = pages.Pages()[0];
        EXPECT_NE(page.Find(QString::fromLatin1(c.line)), nullptr) << page.Texts().join('|').toStdString();
        EXPECT_EQ(page.FindPrefix(QStringLiteral("EV/Step: ")) != nullptr, c.parameters);
    }
}

// A page printed to a file: the job is named after the document (the dialog proposes that
// name for the file, and the PDF keeps it as its title), and the dotted grid prints with
// dots as long and as far apart as on the screen.
TEST_F(PrintTest, APrintedJobCarriesTheDocumentsTitleAndItsGridTheViewsDots)
{
    Start();
    CQuillonDoc& document = *Document(0);
    document.SetPathName(folder.filePath(QStringLiteral("Sample 1.qln")));
    ASSERT_EQ(app->m_viewOptions.m_alignmentGridLine.m_nStyle, platform::PS_DOT);
    CQuillonView* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    prompts.QueuePrint(Pdf("sample.pdf"));
    view->OnCmdMsg(ID_FILE_PRINT);
    ASSERT_EQ(prompts.PrintJobNames(), QStringList{QStringLiteral("Sample 1.qln")});

    QFile file(Pdf("sample.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QByteArray title("\xfe\xff", 2); // the title as UTF-16, big-endian
    for (QChar c : QStringLiteral("Sample 1.qln"))
        title += QByteArray(1, char(c.unicode() >> 8)) + QByteArray(1, char(c.unicode() & 0xff));
    EXPECT_TRUE(pdf.contains("/Title (" + title + ")"));

    // The screen's dots are 3 of its 96-dpi pixels long with gaps as long: on the page
    // (coordinates in the printer's pixels) they keep that length.
    const double screenPixel = app->GetPrinter().resolution() / 96.0;
    const std::vector<std::vector<double>> patterns = PdfDashPatterns(PdfPageContents(Pdf("sample.pdf")));
    bool dotted = false;
    for (const std::vector<double>& lengths : patterns)
        dotted = dotted || (lengths.size() == 2 && std::abs(lengths[0] - 3 * screenPixel) < 0.5 &&
                            std::abs(lengths[1] - 3 * screenPixel) < 0.5);
    EXPECT_TRUE(dotted);
    for (const std::vector<double>& lengths : patterns)
        for (double length : lengths)
            EXPECT_GE(length, screenPixel * 0.9); // no dash too short to see
}

TEST_F(PrintTest, TheHeaderFollowsThePageSetupAndStandsAtThePagesEdges)
{
    Start();
    CQuillonDoc& saved = *Document(0);
    CQuillonDoc& unsaved = *NewDocument(); // never saved: no path
    for (CQuillonDoc* document : {&saved, &unsaved}) {
        auto* alignment = dynamic_cast<CAESAlignment*>(document->GetCurrentAcquisition());
        ASSERT_NE(alignment, nullptr);
        alignment->m_gunProperties.m_fBeamVoltage = 3000.0f;
        ASSERT_NE(ViewOf(*document), nullptr);
    }
    saved.SetPathName(folder.filePath(QStringLiteral("Sample 1.aes")));
    const int64_t stamp = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toSecsSinceEpoch();
    const QString path = folder.filePath(QStringLiteral("Sample 1.aes"));

    const struct {
        const char* title; // null: never saved
        bool name, filePath, date, time;
        int64_t stamp;
        QString right;    // the text at the right of line 1; empty for none
        QString acquired; // the acquisition time's text; empty for none
    } cases[] = {
        {"Sample 1.aes", true, false, true, true, stamp, QStringLiteral("Sample 1"),
         QStringLiteral("Acquired:  Tuesday, March 05, 2024, 14:07:09")},
        {"Sample 1.aes", true, true, true, false, stamp, path, QStringLiteral("Acquired:  Tuesday, March 05, 2024")},
        {"Sample", true, false, false, true, stamp, QStringLiteral("Sample"), QStringLiteral("Acquired:  14:07:09")},
        {"Sample 1.aes", false, true, false, false, stamp, QString(), QString()},
        {nullptr, true, true, true, true, stamp, QString(), QStringLiteral("Acquired:  Tuesday, March 05, 2024, 14:07:09")},
        {"Sample 1.aes", true, false, true, true, 0, QStringLiteral("Sample 1"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title ? c.title : "(unsaved)") + " " + std::to_string(c.name) + std::to_string(c.filePath)
                     + std::to_string(c.date) + std::to_string(c.time));
        CQuillonDoc& document = c.title ? saved : unsaved;
        if (c.title)
            document.SetTitle(QString::fromLatin1(c.title));
        CQuillonView* view = ViewOf(document);
        auto* alignment = dynamic_cast<CAESAlignment*>(document.GetCurrentAcquisition());
        app->m_strPrintPageHeader = QStringLiteral("Surface Lab");
        app->m_bPrintShowFileName = c.name;
        app->m_bPrintShowFilePath = c.filePath;
        app->m_bPrintShowDate = c.date;
        app->m_bPrintShowTime = c.time;
        alignment->m_timeAcquired = c.stamp;

        RecordingPages pages;
        PrintToPages(*view, false, pages);
        ASSERT_EQ(pages.Pages().size(), 1u); // an alignment has one page, whatever the choice
        const RecordingPage& page = pages.Pages()[0];
        const double width = pages.PageSize().width();
        const double height = pages.PageSize().height();
        const double left = double(int(width) / 20), right = width - left, top = double(int(height) / 20);

        const testsupport::DrawnText* header = page.Find(QStringLiteral("Surface Lab"));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(Near(header->rect.left(), left)) << header->rect.left();
        EXPECT_TRUE(Near(header->rect.top(), top)) << header->rect.top();
        const testsupport::DrawnText* kind = page.Find(QStringLiteral("AES Alignment"));
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(Near(kind->rect.left(), left));
        EXPECT_GT(kind->rect.top(), header->rect.top());
        EXPECT_NE(page.Find(QStringLiteral("EV/Step: 1 eV,   Time/Step: 10 mSec,   Beam: 3000 V,   Input: ")), nullptr)
            << page.Texts().join('|').toStdString();

        // Every other text of the header is one of the two right-aligned ones.
        const QStringList expectedTexts{QStringLiteral("Surface Lab"), QStringLiteral("AES Alignment")};
        for (const testsupport::DrawnText& text : page.texts) {
            if (!Near(text.rect.right(), right) || text.rect.top() > kind->rect.bottom())
                continue;
            if (text.rect.top() < kind->rect.top() - 1)
                EXPECT_EQ(text.text, c.right);
            else
                EXPECT_EQ(text.text, c.acquired);
        }
        if (!c.right.isEmpty()) {
            const testsupport::DrawnText* name = page.Find(c.right);
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(Near(name->rect.right(), right)) << name->rect.right();
            EXPECT_TRUE(Near(name->rect.top(), top));
        }
        if (!c.acquired.isEmpty()) {
            const testsupport::DrawnText* acquired = page.Find(c.acquired);
            ASSERT_NE(acquired, nullptr) << page.Texts().join('|').toStdString();
            EXPECT_TRUE(Near(acquired->rect.right(), right));
            EXPECT_TRUE(Near(acquired->rect.top(), kind->rect.top()));
        }
        EXPECT_EQ(page.FindPrefix(QStringLiteral("Acquired:")) != nullptr, !c.acquired.isEmpty());
        if (c.right.isEmpty()) {
            EXPECT_EQ(page.Find(path), nullptr);
            EXPECT_EQ(page.Find(QStringLiteral("Sample 1")), nullptr);
        }
    }
}

TEST_F(PrintTest, GunLinesComeWithTheOptionACompleteRunAndABeamAndPushTheGraphDown)
{
    Start(ACQUISITION_TYPE_SURVEY);
    CQuillonDoc& document = *Document(0);
    CQuillonView* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    auto* survey = dynamic_cast<CAESSurvey*>(document.GetCurrentAcquisition());
    ASSERT_NE(survey, nullptr);
    survey->m_gunProperties.m_fTargetCurrent = 2.5f;
    survey->m_gunProperties.m_fEmissionCurrent = 10.0f;
    const QString values = QStringLiteral("Beam V.: 3000V   Target Cur.: 2.5nA   Emission: 10uA");

    const struct {
        bool portrait, option, complete;
        float beam;
        int lines; // 0 none, 1 the landscape form, 2 the portrait form
    } cases[] = {
        {true, true, true, 3000.0f, 2},  {false, true, true, 3000.0f, 1}, {true, false, true, 3000.0f, 0},
        {true, true, false, 3000.0f, 0}, {false, true, true, 0.0f, 0},
    };
    int graphTop[2][3] = {}; // by orientation, by line count
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.portrait) + std::to_string(c.option) + std::to_string(c.complete) + " "
                     + std::to_string(c.beam));
        app->m_bPrintShowGunProperties = c.option;
        survey->m_bComplete = c.complete;
        survey->m_gunProperties.m_fBeamVoltage = c.beam;
        RecordingPages pages(c.portrait);
        PrintToPages(*view, false, pages);
        ASSERT_EQ(pages.Pages().size(), 1u); // a survey has one page, whatever the choice
        const RecordingPage& page = pages.Pages()[0];
        EXPECT_NE(page.Find(QStringLiteral("AES Survey")), nullptr);
        const testsupport::DrawnText* parameters = page.FindPrefix(QStringLiteral("EV/Step: "));
        ASSERT_NE(parameters, nullptr);
        const testsupport::DrawnText* title = page.Find(QStringLiteral("Electron Gun"));
        const testsupport::DrawnText* line = page.Find(values);
        const testsupport::DrawnText* oneLine = page.Find(QStringLiteral("Electron Gun      ") + values);
        EXPECT_EQ(title != nullptr && line != nullptr, c.lines == 2);
        EXPECT_EQ(oneLine != nullptr, c.lines == 1);
        if (c.lines == 2) {
            EXPECT_GT(title->rect.top(), parameters->rect.top());
            EXPECT_GT(line->rect.top(), title->rect.top());
        }
        if (c.lines == 1) {
            EXPECT_GT(oneLine->rect.top(), parameters->rect.top());
        }
        graphTop[c.portrait ? 0 : 1][c.lines] = survey->GetGraph(QString())->GetPlotRect().top;
    }
    EXPECT_GT(graphTop[0][2], graphTop[0][0]);
    EXPECT_GT(graphTop[1][1], graphTop[1][0]);
}

TEST_F(PrintTest, PageSetupShowsThePrintOptionsAndOkSavesThemAtOnceWhileCancelWritesNothing)
{
    Start();
    app->SaveAppProperties();
    auto fileBytes = [] {
        QFile file(GetSettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();

    auto change = [](CDlgPageSetup& dialog) {
        auto* header = dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1006"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->text(), QStringLiteral("Dorvik"));
        const struct {
            const char* id;
            bool shown;
        } boxes[] = {{"IDC_1301", true}, {"IDC_1302", false}, {"IDC_1303", true}, {"IDC_1304", true}, {"IDC_1305", true}};
        for (const auto& b : boxes) {
            auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(b.id));
            ASSERT_NE(box, nullptr) << b.id;
            EXPECT_EQ(box->isChecked(), b.shown) << b.id;
            box->click();
        }
        header->setText(QStringLiteral("Lab 3"));
    };
    {
        testsupport::ModalAnswerer<CDlgPageSetup> cancel([&](CDlgPageSetup& dialog) {
            change(dialog);
            dialog.findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click();
        });
        app->OnCmdMsg(ID_FILE_PAGE_SETUP);
        EXPECT_EQ(cancel.answered, 1);
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(app->GetPrintHeader(), QStringLiteral("Dorvik"));
    EXPECT_TRUE(app->m_bPrintShowDate);

    {
        testsupport::ModalAnswerer<CDlgPageSetup> ok([&](CDlgPageSetup& dialog) {
            change(dialog);
            dialog.findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
        });
        app->OnCmdMsg(ID_FILE_PAGE_SETUP);
        EXPECT_EQ(ok.answered, 1);
    }
    EXPECT_EQ(app->GetPrintHeader(), QStringLiteral("Lab 3"));
    // Written to the settings file at once.
    const QByteArray after = fileBytes();
    for (const char* line : {"print_page_header=Lab 3", "print_page_show_time=0", "print_page_show_gun_properties=1",
                             "print_page_show_date=0", "print_page_show_file_path=0", "print_page_show_file_name=0"})
        EXPECT_TRUE(after.contains(line)) << line;
}

TEST_F(PrintTest, PrintSetupEditsTheOnePrinterOfTheRun)
{
    Start();
    EXPECT_EQ(app->GetPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    prompts.QueuePrintSetup(QPageLayout::Landscape);
    app->OnCmdMsg(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(prompts.PrintSetupCount(), 1);
    EXPECT_EQ(app->GetPrinter().pageLayout().orientation(), QPageLayout::Landscape);
    // A cancelled setup leaves the printer as it is.
    app->OnCmdMsg(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(app->GetPrinter().pageLayout().orientation(), QPageLayout::Landscape);
}

namespace {

// A stand-in embedded object: its screen rectangle, and where the page drew it.
class StandInItem : public IEmbeddedItem {
public:
    explicit StandInItem(platform::CRect rect) : m_rect(rect) {}
    platform::CRect GetRect() const override { return m_rect; }
    void Draw(platform::CDC*, const platform::CRect& rect) override { drawn.push_back(rect); }
    std::vector<platform::CRect> drawn;

private:
    platform::CRect m_rect;
};

class ItemDocument : public CQuillonDoc {
public:
    std::vector<IEmbeddedItem*> GetEmbeddedItems() const override { return items; }
    std::vector<IEmbeddedItem*> items;
};

} // namespace

TEST_F(PrintTest, AnEmbeddedObjectIsPlacedOnTheGraphAsInTheWindowAndScaledToThePrinter)
{
    CAESSurvey survey(100.0f, 200.0f, 1.0f, 5.0f, 1);
    ItemDocument document;
    // The main window 1000 x 800: its inner part starts 100 in and is 800 x 640 wide.
    StandInItem atLeft(platform::CRect(0, 0, 96, 48));
    StandInItem inside(platform::CRect(400, 320, 448, 416));
    document.items = {&atLeft, &inside};
    RecordingPages pages(true, 300);
    platform::CSize itemSize(300, 150); // 96 x 48 screen pixels at 300 dots per inch
    CPrintFormatterFullPage formatter;
    formatter.SetMainWindowClientRect(platform::CRect(0, 0, 1000, 800));
    LayOutPage(pages, formatter, &document, &survey, QString(), CYCLE_ALL, &itemSize);
    // The graph's area: from three label steps below the parameter line to the page's
    // bottom inset, between the side insets.
    const platform::CRect graph(platform::LOGICAL_EXTENT / 20, 0, platform::LOGICAL_EXTENT - platform::LOGICAL_EXTENT / 20,
                                platform::LOGICAL_EXTENT - platform::LOGICAL_EXTENT / 20);
    ASSERT_EQ(atLeft.drawn.size(), 1u);
    ASSERT_EQ(inside.drawn.size(), 1u);
    const platform::CRect first = atLeft.drawn[0];
    const platform::CRect second = inside.drawn[0];
    EXPECT_EQ(first.left, graph.left);
    EXPECT_GT(first.top, platform::LOGICAL_EXTENT / 20);
    EXPECT_EQ(first.Width(), itemSize.cx);
    EXPECT_EQ(first.Height(), itemSize.cy);
    // Half-way across and down the window's inner part is half-way across and down the graph.
    const int graphHeight = graph.bottom - first.top;
    EXPECT_EQ(second.left, graph.left + int(float(graph.Width()) * 0.5f + 0.5f));
    EXPECT_EQ(second.top, first.top + int(float(graphHeight) * 0.5f + 0.5f));
}
