// An alignment document on the simulated instrument: a start opens one, the Start
// command sweeps it until it is stopped, and it has no text or DIF export.
#include "DocumentFixture.h"

#include "acquisition/AESAlignment.h"
#include "app/CommandIds.h"
#include "app/QuillonDocCommands.h"
#include "app/QuillonView.h"
#include "graph/Graph.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/draw/DrawContext.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <QDir>

#include <algorithm>
#include <iterator>
#include <QTemporaryDir>

namespace doctest {

TEST_F(DocumentTest, AStartOpensAnAlignmentThatSweepsUntilStoppedAndHasNoExport)
{
    StartOnSimulator(4711);
    CQuillonDoc& document = *Document(0);
    auto* alignment = dynamic_cast<CAESAlignment*>(document.GetCurrentAcquisition());
    ASSERT_NE(alignment, nullptr);
    EXPECT_EQ(document.m_nAcquisitionType, ACQUISITION_TYPE_ALIGNMENT);
    EXPECT_EQ(alignment->m_nPoints.load(), 101);

    ASSERT_TRUE(alignment->SetParameters(1950.0f, 1969.0f, 1.0f, 5.0f));
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_START));
    ASSERT_TRUE(alignment->m_bAcquiring);
    // A whole sweep, then Stop at End: the run completes with the sweep it is in.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            std::lock_guard<std::recursive_mutex> lock(alignment->DataMutex());
            return alignment->GetPreviousSweep() && alignment->GetPreviousSweep()->GetCount() == 20;
        }));
    ASSERT_TRUE(alignment->m_bAcquiring);
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_STOP_AT_END));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    EXPECT_TRUE(alignment->m_bComplete);
    EXPECT_EQ(alignment->GetRawCurveCount(), 1);
    EXPECT_EQ(alignment->GetRawCurve(0)->GetCount(), 20);
    EXPECT_GT(alignment->m_fMultiplierVoltage.load(), 0.0f);

    // Export as text or DIF: message 114 and no file.
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("alignment"));
    for (const int filter : {1, 2}) {
        SCOPED_TRACE(filter);
        prompts.Clear();
        prompts.QueueFile(path, filter);
        ASSERT_TRUE(document.OnCmdMsg(ID_FILE_EXPORT));
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(CQuillonDocCommands::IDS_EXPORT_NOT_SUPPORTED));
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

namespace {

const QRgb kGrey = qRgb(192, 192, 192);
const QRgb kCentre = qRgb(0, 128, 0);

bool IsCurvePixel(QRgb pixel) { return qBlue(pixel) > 150 && qRed(pixel) < 110 && qGreen(pixel) < 110; }

// The graph's plot in the view's picture, mapped to pixels as the view's drawing maps it
// (the edges included: values at the bottom of the value axis lie on the axis line).
QRect PlotPixels(CQuillonView& view, const platform::CRect& plot)
{
    platform::CRect pixels = plot;
    EXPECT_TRUE(view.DrawOnImage([&](platform::CDC* pDC) { pDC->LPtoDP(&pixels); }));
    pixels.NormalizeRect();
    return QRect(QPoint(pixels.left, pixels.top), QPoint(pixels.right, pixels.bottom));
}

// The columns of the picture's plot in which a pixel passes the test.
std::vector<int> Columns(const QImage& picture, const QRect& plot, bool (*test)(QRgb))
{
    std::vector<int> columns;
    for (int x = plot.left(); x <= plot.right(); ++x) {
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            if (test(picture.pixel(x, y))) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

bool IsGrey(QRgb pixel) { return pixel == kGrey; }
bool IsCentre(QRgb pixel) { return pixel == kCentre; }

} // namespace

TEST_F(DocumentTest, TheViewDrawsTheSweepInFrontOfThePreviousOneAndTheElasticPeakOnTheCentreLine)
{
    StartOnSimulator(4711);
    app->m_bAuto2kVBeamAlignments = true;
    app->SaveAppProperties(); // the alignment reads the saved options
    CQuillonDoc& document = *Document(0);
    auto* alignment = dynamic_cast<CAESAlignment*>(document.GetCurrentAcquisition());
    ASSERT_NE(alignment, nullptr);
    QMdiSubWindow* child = app->GetMainFrame()->findChild<QMdiArea*>()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    child->showNormal();
    child->resize(860, 560);
    QCoreApplication::processEvents();
    CQuillonView* view = app->GetMainFrame()->GetActiveDocView();
    ASSERT_NE(view, nullptr);

    // The sweep is held at its next read once the point looked at is stored in the
    // second sweep, so that the picture shows the run up to that point and no further.
    // (The hold is asked on the sweep's thread, which alone touches secondSweep.)
    bool secondSweep = false;
    auto holdAt = [&](int point) {
        simulator->HoldReadsWhile([&, point] {
            std::lock_guard<std::recursive_mutex> lock(alignment->DataMutex());
            const CAlignment::Curve* previous = alignment->GetPreviousSweep();
            if (previous && previous->GetCount() == 101 && alignment->m_nLastStored < point)
                secondSweep = true;
            return secondSweep && alignment->m_nLastStored >= point;
        });
    };
    struct Release {
        platform::board::SimulatedBoard& board;
        ~Release() { board.HoldReadsWhile({}); }
    } release{*simulator};
    holdAt(30);
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_START));
    CGraph* graph = view->GetShownGraph();
    ASSERT_EQ(graph, alignment->GetGraph(QString()));

    // In the second sweep: the grey previous sweep over the whole window (along the axis
    // where it counted nothing, above the primary energy), the newest one in front of it
    // up to the point stored last, growing with the run.
    int earlier = 0;
    for (int upTo : {30, 70}) {
        SCOPED_TRACE(upTo);
        holdAt(upTo);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return simulator->IsReadHeld(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(alignment->m_nLastStored, upTo);
        const QImage picture = view->Picture();
        const QRect plot = PlotPixels(*view, graph->GetPlotRect());
        const std::vector<int> grey = Columns(picture, plot, IsGrey);
        const std::vector<int> curve = Columns(picture, plot, IsCurvePixel);
        ASSERT_FALSE(grey.empty());
        ASSERT_FALSE(curve.empty());
        EXPECT_LE(curve.front(), plot.left() + 1);
        EXPECT_NEAR(curve.back(), plot.left() + (plot.width() - 1) * upTo / 100, 2);
        EXPECT_GT(curve.back(), earlier);
        earlier = curve.back();
        // Every column from the plot's left to its right shows the one or the other (the
        // thin line ends one pixel short of the plot's right edge).
        std::vector<int> either;
        std::set_union(grey.begin(), grey.end(), curve.begin(), curve.end(), std::back_inserter(either));
        EXPECT_EQ(either.front(), plot.left());
        EXPECT_GE(either.back(), plot.right() - 1);
        EXPECT_EQ(int(either.size()), either.back() - either.front() + 1);
        // The newest one hides the previous one only where they meet: on its left the
        // grey still shows in most columns.
        EXPECT_GT(std::count_if(grey.begin(), grey.end(), [&](int x) { return x < curve.back(); }),
                  (curve.back() - plot.left()) / 2);
    }
    simulator->HoldReadsWhile({});
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_STOP_AT_END));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    ASSERT_TRUE(alignment->m_bComplete);

    // Finished: no grey, and at 2 kV the elastic peak stands on the green centre line.
    const QImage picture = view->Picture();
    const platform::CRect plot = graph->GetPlotRect();
    const QRect plotPixels = PlotPixels(*view, plot);
    EXPECT_TRUE(Columns(picture, plotPixels, IsGrey).empty());
    const std::vector<int> centre = Columns(picture, plotPixels, IsCentre);
    ASSERT_FALSE(centre.empty());
    // The peak's top is centred on the line.
    std::vector<std::pair<int, int>> tops; // column, topmost curve pixel
    for (int x : Columns(picture, plotPixels, IsCurvePixel)) {
        for (int y = 0; y < picture.height(); ++y) {
            if (IsCurvePixel(picture.pixel(x, y))) {
                tops.emplace_back(x, y);
                break;
            }
        }
    }
    ASSERT_FALSE(tops.empty());
    const int peakTop = std::min_element(tops.begin(), tops.end(), [](auto a, auto b) { return a.second < b.second; })->second;
    int leftmost = picture.width(), rightmost = 0;
    for (const auto& [x, y] : tops) {
        if (y <= peakTop + 3) {
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_NEAR((leftmost + rightmost) / 2, centre.front(), 12); // within two points of 2000 eV

    // The cursor read-out at the plot's middle: energy and count in the status pane and
    // one inverted column there.
    // (Just right of the middle, so that the truncated index is the middle point's.)
    const platform::CPoint middle((plot.left + plot.right) / 2 + 2, (plot.top + plot.bottom) / 2);
    int index = -5;
    float energy = 0.0f;
    ASSERT_TRUE(view->DrawOnImage([&](platform::CDC* pDC) {
        energy = alignment->TrackCursor(pDC, middle, platform::CRect(), &index, QString(), 0);
    }));
    EXPECT_EQ(index, 50);
    EXPECT_EQ(energy, 2000.0f);
    EXPECT_EQ(app->GetMainFrame()->StatusText(),
              platform::QFormatC("%0.2f eV   %g", 2000.0, double(alignment->GetCurve(0)->GetAt(50))));
    const QImage withCursor = view->Picture();
    std::vector<int> changed;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (withCursor.pixel(x, y) != picture.pixel(x, y)) {
                changed.push_back(x);
                break;
            }
        }
    }
    ASSERT_EQ(changed.size(), 1u) << changed.size() << " " << (changed.empty() ? 0 : changed.front()) << " " << (changed.empty() ? 0 : changed.back());
    EXPECT_NEAR(changed.front(), centre.front(), 2);
    ASSERT_TRUE(view->DrawOnImage([&](platform::CDC* pDC) { alignment->EndTrackCursor(pDC, QString(), 0); }));
    EXPECT_TRUE(view->Picture() == picture);
}

} // namespace doctest
