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
        },
        60000));
    ASSERT_TRUE(alignment->m_bAcquiring);
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_STOP_AT_END));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }, 60000));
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

// The device columns of the picture's plot in which a pixel passes the test.
std::vector<int> Columns(const QImage& picture, const platform::CRect& plot, bool (*test)(QRgb))
{
    const int left = plot.left * picture.width() / platform::LOGICAL_EXTENT;
    const int right = plot.right * picture.width() / platform::LOGICAL_EXTENT;
    const int top = plot.top * picture.height() / platform::LOGICAL_EXTENT;
    const int bottom = plot.bottom * picture.height() / platform::LOGICAL_EXTENT;
    std::vector<int> columns;
    for (int x = left; x <= right; ++x) {
        for (int y = top; y <= bottom; ++y) {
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

    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_START));
    CGraph* graph = view->GetShownGraph();
    ASSERT_EQ(graph, alignment->GetGraph(QString()));
    auto previousCount = [&] {
        std::lock_guard<std::recursive_mutex> lock(alignment->DataMutex());
        return alignment->GetPreviousSweep() ? alignment->GetPreviousSweep()->GetCount() : 0;
    };
    // In the second sweep: the grey previous sweep over the whole window, the newest one
    // in front of it up to the point stored last, growing with the run.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return previousCount() == 101 && alignment->m_nLastStored < 10; }, 60000));
    int earlier = 0;
    for (int upTo : {30, 70}) {
        SCOPED_TRACE(upTo);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return alignment->m_nLastStored >= upTo; }, 60000));
        const QImage picture = view->Picture();
        const platform::CRect plot = graph->GetPlotRect();
        const std::vector<int> grey = Columns(picture, plot, IsGrey);
        const std::vector<int> curve = Columns(picture, plot, IsCurvePixel);
        ASSERT_FALSE(grey.empty());
        ASSERT_FALSE(curve.empty());
        const int width = plot.Width() * picture.width() / platform::LOGICAL_EXTENT;
        EXPECT_GT(grey.back() - grey.front(), width * 9 / 10);
        EXPECT_LT(curve.back() - curve.front(), width * (upTo + 25) / 100);
        EXPECT_GT(curve.back(), earlier);
        earlier = curve.back();
    }
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_STOP_AT_END));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }, 60000));
    ASSERT_TRUE(alignment->m_bComplete);

    // Finished: no grey, and at 2 kV the elastic peak stands on the green centre line.
    const QImage picture = view->Picture();
    const platform::CRect plot = graph->GetPlotRect();
    EXPECT_TRUE(Columns(picture, plot, IsGrey).empty());
    const std::vector<int> centre = Columns(picture, plot, IsCentre);
    ASSERT_FALSE(centre.empty());
    // The peak's top is centred on the line.
    std::vector<std::pair<int, int>> tops; // column, topmost curve pixel
    for (int x : Columns(picture, plot, IsCurvePixel)) {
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
