// The document view offscreen: the spectrum drawn at its energies, nested zooms, update
// hints, selectors of two documents, enable rules, the context menu, point-by-point
// drawing and the endpoint band of a region.
#include "acquisition/Acquisition.h"
#include "app/CommandIds.h"
#include "app/QuillonView.h"
#include "app/UpdateHints.h"
#include "app/ViewDocument.h"
#include "app/ViewFrame.h"
#include "graph/Graph.h"
#include "graph/TextAnnotation.h"
#include "platform/CommandRouting.h"
#include "platform/draw/DrawContext.h"

#include "support/ImageProbe.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

using platform::CCmdUI;
using platform::CDC;
using platform::CPoint;
using platform::CRect;

namespace {

// Energies run 0 to 1000 eV over 501 points, 2 eV apart: point i sits at 2i eV, so the 300 eV peak
// is point 150.
constexpr float kFirstEnergy = 0.0f;
constexpr float kLastEnergy = 1000.0f;
constexpr int kPoints = 501;

// Counts with two peaks (300 eV tall, 700 eV lower) over a flat background.
std::vector<float> Spectrum(float firstPeak, float secondPeak)
{
    std::vector<float> counts(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const float e = kFirstEnergy + (kLastEnergy - kFirstEnergy) * float(i) / float(kPoints - 1);
        // Gaussians 8 eV wide: near 300 eV the count is about 100 + 1000 = 1100 and near 700 eV
        // about 100 + 600 = 700, so the first peak is the tallest column of the left half and the
        // second of the right.
        counts[i] = 100.0f + 1000.0f * std::exp(-std::pow((e - firstPeak) / 8.0f, 2.0f))
            + 600.0f * std::exp(-std::pow((e - secondPeak) / 8.0f, 2.0f));
    }
    return counts;
}

// A survey-like acquisition with synthetic counts and a graph that draws them as a curve
// across its plot, honouring the zoom's left and right margins.
class FakeAcquisition;

// Draws the owner's counts as a polyline and counts full and incremental draws, so tests can tell
// which redraw path the view took.
class FakeGraph : public CGraph {
public:
    explicit FakeGraph(FakeAcquisition& owner) : m_owner(owner) {}
    bool Draw(CDC* pDC, CRect area, CRect zoom, int cycle) override;
    bool DrawIncremental(CDC* pDC) override;

    // Counters and the last arguments of Draw, read by the tests.
    int draws = 0;
    int incrementalDraws = 0;
    int lastCycle = 0;
    CRect lastZoom;
    // When set, DrawIncremental declines and the view has to fall back to a full draw.
    bool refuseIncremental = false;

private:
    CPoint PointAt(int index) const;
    FakeAcquisition& m_owner;
    // Zoom of the last full draw, reused by PointAt for incremental segments.
    CRect m_zoom;
    // Points already drawn; DrawIncremental continues from here.
    int m_drawnCount = 0;
};

// Serves one graph for the whole acquisition and for each listed region, plus a settable info text
// and cursor flag.
class FakeAcquisition : public CAcquisition {
public:
    enum Kind { SURVEY, MULTIPLEX, DEPTH_PROFILE };
    explicit FakeAcquisition(std::vector<float> counts, Kind kind = SURVEY)
        : m_counts(std::move(counts)), m_graph(*this)
    {
        // Only the kind tests look at these pointers.
        if (kind == MULTIPLEX)
            RegisterFamily(reinterpret_cast<CMultiplex*>(this));
        else if (kind == DEPTH_PROFILE)
            RegisterFamily(reinterpret_cast<CDepthProfile*>(this));
        else
            RegisterFamily(reinterpret_cast<CSurvey*>(this));
    }
    CGraph* GetGraph(const QString& region) override
    {
        // An empty name means the whole acquisition; a name not in regions gets null.
        return region.isEmpty() || regions.contains(region) ? &m_graph : nullptr;
    }
    // The info bar reads info, a bar, then the region: survey| for the whole acquisition and
    // survey|O for region O.
    void GetInfoText(QString& text, const QString& region) override { text = info + u'|' + region; }
    QString GetCurrentRegionName() const override { return currentRegion; }
    // The tracking cursor's line as the graph remembers it.
    int EndTrackCursor(CDC*, const QString&, int) override
    {
        // Clearing the flag lets tests see that the view ended the cursor line.
        cursorShown = false;
        return 1;
    }

    std::vector<float> m_counts;
    int acquired = kPoints; // points with data
    // Constructed from *this; the graph only keeps the reference.
    FakeGraph m_graph;
    QStringList regions;
    QString info = QStringLiteral("survey");
    QString currentRegion;
    bool cursorShown = false;
};

// Zoom left and right are percentages cut from each side of the range. With zoom (0, 0, 50, 0),
// first is 0 and last is 50 * 500 / 100 = 250, so point 250 lands on the plot's right edge; span
// is at least 1, so a zoom cutting all 100 percent divides by 1.
CPoint FakeGraph::PointAt(int index) const
{
    const int first = m_zoom.left * (kPoints - 1) / 100;
    const int last = (100 - m_zoom.right) * (kPoints - 1) / 100;
    const int span = std::max(1, last - first);
    const int x = m_rectPlot.left + (index - first) * m_rectPlot.Width() / span;
    // Dividing by 1200 puts the 1100 peak at 11/12 of the plot height, below its top.
    const float value = m_owner.m_counts[index] / 1200.0f;
    const int y = m_rectPlot.bottom - static_cast<int>(value * float(m_rectPlot.Height()));
    return {x, y};
}

// Keeps the plot and zoom for PointAt, then draws from the zoom's first point up to the last
// acquired one; with one acquired point only MoveTo runs and no line appears.
bool FakeGraph::Draw(CDC* pDC, CRect area, CRect zoom, int cycle)
{
    ++draws;
    lastZoom = zoom;
    lastCycle = cycle;
    m_rectPlot = area;
    m_zoom = zoom;
    const int first = zoom.left * (kPoints - 1) / 100;
    const int last = std::min(m_owner.acquired - 1, (100 - zoom.right) * (kPoints - 1) / 100);
    for (int i = first; i <= last; ++i) {
        const CPoint p = PointAt(i);
        i == first ? (void)pDC->MoveTo(p) : (void)pDC->LineTo(p);
    }
    // Later incremental draws start from here.
    m_drawnCount = m_owner.acquired;
    return true;
}

// Adds the segments from the last drawn point to the newest: with m_drawnCount 100 and acquired
// 200 it draws segment 99 to 100 through 198 to 199. Returning false leaves the view to redraw the
// whole picture.
bool FakeGraph::DrawIncremental(CDC* pDC)
{
    ++incrementalDraws;
    if (refuseIncremental)
        return false;
    // max(1, ...) keeps i - 1 from going below 0.
    for (int i = std::max(1, m_drawnCount); i < m_owner.acquired; ++i) {
        pDC->MoveTo(PointAt(i - 1));
        pDC->LineTo(PointAt(i));
    }
    m_drawnCount = m_owner.acquired;
    return true;
}

// Holds the acquisitions, views and modes, and logs what views ask of it into calls and endpoints
// for the tests to compare.
class FakeDocument : public IViewDocument {
public:
    int GetAcquisitionCount() const override { return static_cast<int>(acquisitions.size()); }
    CAcquisition* GetAcquisition(int index) const override
    {
        return index >= 0 && index < GetAcquisitionCount() ? acquisitions[index].get() : nullptr;
    }
    int GetCurrentIndex() const override { return current; }
    void SelectPoint(int index) override
    {
        // Selecting a point goes through UpdateDocument, so it also marks the document modified.
        current = index;
        UpdateDocument(HINT_POINT_SELECTED, nullptr);
    }
    bool GetTrackingMode() const override { return tracking; }
    bool GetEndpointMode() const override { return endpoint; }
    void SetEndpointMode(bool on) override
    {
        endpoint = on;
        // Every view hears the mode change; the object is the document when on and null when off.
        UpdateViews(HINT_ENDPOINT_MODE, on ? this : nullptr);
    }
    void SetTrackingMode(bool on) override
    {
        tracking = on;
        UpdateViews(HINT_TRACKING_MODE, on ? this : nullptr);
    }
    bool MarkElementAt(CDC*, CPoint point, const CRect& zoom, const QString& region) override
    {
        // Logged as mark x,y region; nothing is marked and false is returned.
        calls.push_back(QString("mark %1,%2 %3").arg(point.x).arg(point.y).arg(region));
        (void)zoom;
        return false;
    }
    bool SetEndpoints(CDC*, CPoint first, CPoint second, const CRect& zoom, const QString& region) override
    {
        endpoints.push_back({first, second, zoom, region});
        return true;
    }
    // The entry holds the region and the current point, so an empty region gives two spaces, as in
    // markers  @1.
    void EditMarkers(const QString& region) override { calls.push_back("markers " + region + " @" + QString::number(current)); }
    void EditData(const QString& region, int cycle) override
    {
        // Same shape with the cycle: edit  0 @0 is an empty region, cycle 0 and current point 0.
        calls.push_back("edit " + region + " " + QString::number(cycle) + " @" + QString::number(current));
    }
    void ShiftData(const QString&, int) override {}
    bool CanEditData(const QString&, int) const override { return true; }
    bool CanShiftData(const QString&) const override { return false; }
    bool HasEndpointMarker(bool, const QString&) const override { return true; }
    void RefreshAcquisitions() override {}
    // Unlike UpdateViews, a document update also sets modified.
    void UpdateDocument(long hint, void* object) override
    {
        modified = true;
        UpdateViews(hint, object);
    }
    void UpdateViews(long hint, void* object) override
    {
        // Each registered view gets OnUpdate in the order it was opened, active or not.
        for (CQuillonView* view : views)
            view->OnUpdate(hint, object);
    }
    void MarkModified() override { modified = true; }

    // One SetEndpoints call: the band's two corners in logical units, the zoom and the region.
    struct Endpoints {
        CPoint first, second;
        CRect zoom;
        QString region;
    };
    std::vector<Endpoints> endpoints;
    bool modified = false;

    std::vector<std::unique_ptr<FakeAcquisition>> acquisitions;
    std::vector<CQuillonView*> views;
    int current = 0;
    bool tracking = false;
    bool endpoint = false;
    QStringList calls;
};

// One region selector and one cycle selector shared by every view; active names the view that
// commands from them reach.
class FakeFrame : public IViewFrame {
public:
    QComboBox* GetRegionCombo() const override { return regionCombo.get(); }
    QComboBox* GetCycleCombo() const override { return cycleCombo.get(); }
    CQuillonView* GetActiveQuillonView() const override { return active; }
    platform::CCommandRouter* GetCommandRouter() override { return router; }

    std::unique_ptr<QComboBox> regionCombo = std::make_unique<QComboBox>();
    std::unique_ptr<QComboBox> cycleCombo = std::make_unique<QComboBox>();
    CQuillonView* active = nullptr;
    platform::CCommandRouter* router = nullptr;

    // The user picks an item: the selector's command goes to the active view.
    void Choose(QComboBox* combo, int index)
    {
        // Only the active view gets the selector's command; with none active the combo changes
        // alone.
        combo->setCurrentIndex(index);
        if (active)
            active->OnCmdMsg(combo == regionCombo.get() ? ID_REGION_COMBO : ID_CYCLE_COMBO);
    }

    QStringList Items(QComboBox* combo) const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
};

// A view that knows the regions of the fake acquisitions, and depth-profile cycles.
class TestView : public CQuillonView {
public:
    using CQuillonView::CQuillonView;
    // Zero makes GetCycleInfo fail, as for an acquisition without cycles.
    int cycles = 0;
    int preSputter = 0;

protected:
    QStringList GetRegionNames(CAcquisition* acquisition) const override
    {
        // The static_cast takes every acquisition the view is given to be a FakeAcquisition.
        return static_cast<FakeAcquisition*>(acquisition)->regions;
    }
    bool GetCycleInfo(CAcquisition*, CycleInfo* info) const override
    {
        if (cycles == 0)
            return false;
        info->count = cycles;
        info->preSputter = preSputter;
        return true;
    }
};

constexpr int kWidth = 600;
constexpr int kHeight = 400;

// The column whose ink rises highest inside [from, to).
int HighestColumn(const QImage& image, int from, int to)
{
    // Stays -1 when the range has no ink.
    int best = -1;
    int bestTop = image.height();
    // Each column is scanned top down to its first ink pixel; the strict < keeps the leftmost of
    // equally high columns.
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (testsupport::IsInk(image.pixel(x, y))) {
                if (y < bestTop) {
                    bestTop = y;
                    best = x;
                }
                break;
            }
    return best;
}

// The pixel column of an energy when the plot shows firstShown..lastShown.
int ColumnOf(float energy, float firstShown, float lastShown)
{
    // The plot rectangle in logical units of 0 to 32767. For 300 eV over 0 to 1000: 546 + 0.3 *
    // 31675 = 10048.5 logical, times 600 / 32767 is just under 184 and truncates to 183.
    const CRect plot(546, 546, 32221, 32221);
    const float logical = plot.left + (energy - firstShown) / (lastShown - firstShown) * plot.Width();
    return static_cast<int>(logical * kWidth / 32767.0f);
}

CRect DeviceOfLogical(int left, int top, int right, int bottom)
{
    // Integer scaling truncates: the plot's middle, 16383, maps to 16383 * 600 / 32767 = 299.
    return CRect(left * kWidth / 32767, top * kHeight / 32767, right * kWidth / 32767, bottom * kHeight / 32767);
}

class QuillonViewTest : public ::testing::Test {
protected:
    // unique_ptr keeps each acquisition at one address, so the returned reference survives later
    // pushes.
    FakeAcquisition& AddAcquisition(float firstPeak = 300.0f, float secondPeak = 700.0f,
                                    FakeAcquisition::Kind kind = FakeAcquisition::SURVEY)
    {
        document.acquisitions.push_back(std::make_unique<FakeAcquisition>(Spectrum(firstPeak, secondPeak), kind));
        return *document.acquisitions.back();
    }
    // The view is registered so the document's UpdateViews reaches it, and sized to kWidth by
    // kHeight, which ColumnOf and the pixel checks assume, before its initial update.
    std::unique_ptr<TestView> OpenView(FakeDocument& doc, FakeFrame* frameOf)
    {
        auto view = std::make_unique<TestView>(doc, frameOf);
        doc.views.push_back(view.get());
        view->resize(kWidth, kHeight);
        view->OnInitialUpdate();
        return view;
    }
    static CCmdUI State(CQuillonView& view, unsigned id)
    {
        // The view's update handler fills the CCmdUI, which then tells whether the command is
        // enabled.
        CCmdUI ui(id);
        view.OnUpdateCmdMsg(ui);
        return ui;
    }

    FakeDocument document;
    FakeFrame frame;
};

} // namespace

TEST_F(QuillonViewTest, DrawsTheSpectrumWithItsPeaksAtTheirEnergies)
{
    FakeAcquisition& acquisition = AddAcquisition();
    auto view = OpenView(document, &frame);
    const QImage& picture = view->Picture();
    // The graph gets the plot rectangle ColumnOf assumes.
    EXPECT_EQ(acquisition.m_graph.GetPlotRect(), CRect(546, 546, 32221, 32221));
    EXPECT_NEAR(HighestColumn(picture, 0, kWidth / 2), ColumnOf(300, 0, 1000), 2);
    EXPECT_NEAR(HighestColumn(picture, kWidth / 2, kWidth), ColumnOf(700, 0, 1000), 2);
    // With no cycle information the view passes CYCLE_ALL to the graph.
    EXPECT_EQ(acquisition.m_graph.lastCycle, CYCLE_ALL);
    EXPECT_EQ(view->InfoBar()->text(), QStringLiteral("survey|"));
}

TEST_F(QuillonViewTest, NothingIsDrawnAndZoomIsDisabledWithoutAnAcquisitionOrGraph)
{
    auto view = OpenView(document, &frame);
    // With no acquisition the picture has no ink and every listed command is disabled.
    EXPECT_EQ(testsupport::InkCount(view->Picture()), 0);
    for (unsigned id : {ID_VIEW_ZOOM, ID_EDIT_MARK_TRACK, ID_EDIT_COPY, ID_DATA_EDIT_RAW, ID_EDIT_MARKERS, ID_EDIT_ANNOTATION})
        EXPECT_FALSE(State(*view, id).IsEnabled()) << id;
    EXPECT_FALSE(view->ZoomToRect(CRect(0, 0, kWidth, kHeight)));
}

TEST_F(QuillonViewTest, TwoZoomsNestAndRestoreShowsTheWholeRange)
{
    FakeAcquisition& acquisition = AddAcquisition();
    auto view = OpenView(document, &frame);
    view->Picture();
    const CRect plot = acquisition.m_graph.GetPlotRect();
    // 16383, the plot's horizontal middle in logical units.
    const int middle = (plot.left + plot.right) / 2;

    ASSERT_TRUE(State(*view, ID_VIEW_ZOOM).IsEnabled());
    EXPECT_FALSE(State(*view, ID_VIEW_RESTORE).IsEnabled());
    view->OnCmdMsg(ID_VIEW_ZOOM);
    EXPECT_TRUE(view->IsZoomArmed());
    // The left half of the plot (the band starts outside and is cut to the plot).
    view->FinishZoomBand(DeviceOfLogical(0, plot.top, middle, plot.bottom), true);
    EXPECT_FALSE(view->IsZoomArmed());
    EXPECT_TRUE(view->IsZoomed());
    // Zoom (0, 0, 50, 0) cuts 50 percent off the right, leaving 0 to 500 eV.
    EXPECT_EQ(view->GetZoom(), CRect(0, 0, 50, 0));
    // 0..500 eV now fill the plot: the 300 eV peak sits at three fifths of it.
    EXPECT_NEAR(HighestColumn(view->Picture(), 0, kWidth), ColumnOf(300, 0, 500), 3);
    // Restore is offered only once zoomed.
    EXPECT_TRUE(State(*view, ID_VIEW_RESTORE).IsEnabled());

    // The right half of what is shown: the second quarter of the whole range.
    view->FinishZoomBand(DeviceOfLogical(middle, plot.top, 32767, plot.bottom), true);
    // Nested: the right half of 0 to 50 percent is 25 to 50, so 25 is cut on the left, the right
    // cut stays 50, and 250 to 500 eV are shown.
    EXPECT_EQ(view->GetZoom(), CRect(25, 0, 50, 0));
    view->Picture();
    // The graph receives the nested zoom at its next draw.
    EXPECT_EQ(acquisition.m_graph.lastZoom, CRect(25, 0, 50, 0));

    view->OnCmdMsg(ID_VIEW_RESTORE);
    EXPECT_FALSE(view->IsZoomed());
    EXPECT_EQ(view->GetZoom(), CRect(0, 0, 0, 0));
    EXPECT_NEAR(HighestColumn(view->Picture(), 0, kWidth / 2), ColumnOf(300, 0, 1000), 2);
}

TEST_F(QuillonViewTest, ABandOutsideThePlotOrThatDidNotMoveLeavesTheZoom)
{
    AddAcquisition();
    auto view = OpenView(document, &frame);
    view->Picture();
    view->OnCmdMsg(ID_VIEW_ZOOM);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    view->FinishZoomBand(CRect(0, 0, 4, 4), true); // the margin left of and above the plot
    EXPECT_FALSE(view->IsZoomed());
    EXPECT_FALSE(view->IsZoomArmed());
    // A band that leaves no zoom still disarms and restores the arrow cursor.
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(State(*view, ID_VIEW_RESTORE).IsEnabled());
    // With the last argument false, a band inside the plot still leaves the whole range shown.
    view->FinishZoomBand(CRect(100, 100, 300, 300), false);
    EXPECT_EQ(view->GetZoom(), CRect(0, 0, 0, 0));

    // Escape disarms an armed zoom.
    view->OnCmdMsg(ID_VIEW_ZOOM);
    // Escape is handled on key release.
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &escape);
    EXPECT_FALSE(view->IsZoomArmed());
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(QuillonViewTest, HintsRedrawAsEachOneSays)
{
    FakeAcquisition& first = AddAcquisition();
    FakeAcquisition& second = AddAcquisition(200.0f, 800.0f);
    auto view = OpenView(document, &frame);
    view->Picture();
    // A band over the left half zooms the view without arming it first.
    view->FinishZoomBand(CRect(0, 0, kWidth / 2, kHeight), true);
    ASSERT_TRUE(view->IsZoomed());

    struct Case {
        long hint;
        bool redraws;
    };
    // 42 is no named hint and still redraws; the point, element table and description hints do
    // not.
    for (const Case& c : {Case{HINT_REDRAW, true}, Case{42, true}, Case{HINT_POINT_SELECTED, false},
                          Case{HINT_ELEMENT_TABLE_CHANGED, false}, Case{HINT_REFRESH_DESCRIPTION, false},
                          Case{HINT_SELECTORS_CHANGED, true}, Case{HINT_TRACKING_MODE, true}}) {
        // Draws are counted on the first graph across each hint and Picture call.
        const int before = first.m_graph.draws;
        view->OnUpdate(c.hint, nullptr);
        view->Picture();
        EXPECT_EQ(first.m_graph.draws > before, c.redraws) << c.hint;
    }
    // None of these hints drops the zoom.
    EXPECT_TRUE(view->IsZoomed());

    first.info = QStringLiteral("changed");
    // The description hint refreshes the info bar text without a redraw.
    view->OnUpdate(HINT_REFRESH_DESCRIPTION, nullptr);
    EXPECT_EQ(view->InfoBar()->text(), QStringLiteral("changed|"));

    // A new current point: the view follows it, unzoomed, and draws the other spectrum.
    document.current = 1;
    // The point hint alone does not move the view; the reset hint makes it follow the document's
    // current point and drops the zoom.
    view->OnUpdate(HINT_POINT_SELECTED, nullptr);
    EXPECT_EQ(view->GetPoint(), 0);
    view->OnUpdate(HINT_ACQUISITION_RESET, nullptr);
    EXPECT_EQ(view->GetPoint(), 1);
    EXPECT_FALSE(view->IsZoomed());
    const int secondDraws = second.m_graph.draws;
    EXPECT_NEAR(HighestColumn(view->Picture(), 0, kWidth / 2), ColumnOf(200, 0, 1000), 2);
    // Exactly one full draw of the second graph.
    EXPECT_EQ(second.m_graph.draws, secondDraws + 1);

    // The list shrinks under the view: the point stays inside it.
    document.acquisitions.pop_back();
    // GetPoint is back inside the shorter list though no hint was sent.
    EXPECT_EQ(view->GetPoint(), 0);
    EXPECT_EQ(view->GetShownAcquisition(), &first);

    view->FinishZoomBand(CRect(0, 0, kWidth / 2, kHeight), true);
    // An edited acquisition drops the zoom too.
    view->OnUpdate(HINT_ACQUISITION_EDITED, nullptr);
    EXPECT_FALSE(view->IsZoomed());
}

TEST_F(QuillonViewTest, TheSelectedAnnotationIsClearedWithEveryChangeOfRegionPointOrGraph)
{
    FakeAcquisition& acquisition = AddAcquisition(300.0f, 700.0f, FakeAcquisition::MULTIPLEX);
    acquisition.regions = {QStringLiteral("Cu")};
    auto view = OpenView(document, &frame);
    CTextAnnotation* annotation = acquisition.m_graph.AddTextAnnotation(QStringLiteral("peak"), 1);
    view->SetSelectedAnnotation(annotation);
    EXPECT_EQ(view->GetSelectedAnnotation(), annotation);
    EXPECT_TRUE(State(*view, ID_EDIT_CLEAR).IsEnabled());

    // Removed from the graph behind the view's back: no longer usable.
    acquisition.m_graph.RemoveAnnotation(annotation);
    // No hint was sent; the view reports no selection once the graph no longer holds it.
    EXPECT_EQ(view->GetSelectedAnnotation(), nullptr);
    EXPECT_FALSE(State(*view, ID_EDIT_CLEAR).IsEnabled());

    CTextAnnotation* other = acquisition.m_graph.AddTextAnnotation(QStringLiteral("other"), 2);
    view->SetSelectedAnnotation(other);
    // Choosing a region, a reset and switching the multiplex graph each clear the selection, which
    // is set again before each step.
    view->SelectRegionByName(QStringLiteral("Cu"));
    EXPECT_EQ(view->GetSelectedAnnotation(), nullptr);
    view->SetSelectedAnnotation(other);
    view->OnUpdate(HINT_ACQUISITION_RESET, nullptr);
    EXPECT_EQ(view->GetSelectedAnnotation(), nullptr);
    // The multiplex changes over to its other graph.
    view->SetSelectedAnnotation(other);
    ASSERT_EQ(view->GetSelectedAnnotation(), other);
    view->OnCmdMsg(ID_VIEW_MULTIPLEX_BAR_GRAPH);
    EXPECT_EQ(view->GetSelectedAnnotation(), nullptr);
}

TEST_F(QuillonViewTest, OnlyTheActiveViewFillsTheSharedSelectors)
{
    FakeAcquisition& multiplex = AddAcquisition(300.0f, 700.0f, FakeAcquisition::MULTIPLEX);
    multiplex.regions = {QStringLiteral("C"), QStringLiteral("O"), QStringLiteral("Fe")};
    FakeDocument other;
    other.acquisitions.push_back(std::make_unique<FakeAcquisition>(Spectrum(300, 700), FakeAcquisition::MULTIPLEX));
    other.acquisitions.back()->regions = {QStringLiteral("Si")};

    // Both views share frame; only first is activated, so only it fills the selectors.
    auto first = OpenView(document, &frame);
    auto second = OpenView(other, &frame);
    frame.active = first.get();
    first->OnActivateView(true);
    // Region names in order, then All, which is selected.
    EXPECT_EQ(frame.Items(frame.regionCombo.get()), QStringList({"C", "O", "Fe", "All"}));
    EXPECT_EQ(frame.regionCombo->currentText(), QStringLiteral("All"));

    // The user picks O: the first view shows it, the other view keeps the whole acquisition.
    frame.Choose(frame.regionCombo.get(), 1);
    EXPECT_EQ(first->GetRegion(), QStringLiteral("O"));
    // The view of the other document keeps its empty region.
    EXPECT_EQ(second->GetRegion(), QString());
    EXPECT_EQ(first->InfoBar()->text(), QStringLiteral("survey|O"));

    // A new window on the other document, not active yet, leaves them alone too.
    auto third = OpenView(other, &frame);
    EXPECT_EQ(frame.Items(frame.regionCombo.get()), QStringList({"C", "O", "Fe", "All"}));
    EXPECT_EQ(first->GetRegion(), QStringLiteral("O"));

    // A hint to the inactive view's document leaves the shared selectors alone.
    other.UpdateDocument(HINT_SELECTORS_CHANGED, nullptr);
    EXPECT_EQ(frame.Items(frame.regionCombo.get()), QStringList({"C", "O", "Fe", "All"}));
    EXPECT_EQ(frame.regionCombo->currentText(), QStringLiteral("O"));

    // The inactive view's region goes away: it falls back to "All" on its own.
    frame.active = second.get();
    second->OnActivateView(true);
    EXPECT_EQ(frame.Items(frame.regionCombo.get()), QStringList({"Si", "All"}));
    // Index 0 is Si.
    frame.Choose(frame.regionCombo.get(), 0);
    EXPECT_EQ(second->GetRegion(), QStringLiteral("Si"));
    EXPECT_EQ(first->GetRegion(), QStringLiteral("O"));
    first->Picture();
    first->FinishZoomBand(CRect(0, 0, kWidth / 2, kHeight), true);
    ASSERT_TRUE(first->IsZoomed());
    // O leaves first's acquisition: first falls back to the empty region and drops its zoom, while
    // the combo keeps the active view's Si.
    multiplex.regions = {QStringLiteral("C")};
    document.UpdateDocument(HINT_SELECTORS_CHANGED, nullptr);
    EXPECT_EQ(first->GetRegion(), QString());
    EXPECT_FALSE(first->IsZoomed()); // the zoom was into the region that went
    EXPECT_EQ(frame.regionCombo->currentText(), QStringLiteral("Si"));

    // Mark/Track of a multiplex needs a region.
    EXPECT_TRUE(State(*second, ID_EDIT_MARK_TRACK).IsEnabled());
    EXPECT_FALSE(State(*first, ID_EDIT_MARK_TRACK).IsEnabled());
}

TEST_F(QuillonViewTest, TheCycleSelectorNumbersCyclesFromThePreSputterCount)
{
    FakeAcquisition& profile = AddAcquisition(300.0f, 700.0f, FakeAcquisition::DEPTH_PROFILE);
    // Made by hand so frame.active is set before the initial update, which then fills the
    // selectors.
    auto view = std::make_unique<TestView>(document, &frame);
    document.views.push_back(view.get());
    view->cycles = 62;
    view->preSputter = 1;
    frame.active = view.get();
    view->OnInitialUpdate();
    // 62 cycles with one pre-sputter cycle are numbered -1 to 60, after All.
    QStringList expected{"All"};
    for (int n = -1; n <= 60; ++n)
        expected << QString::number(n);
    EXPECT_EQ(frame.Items(frame.cycleCombo.get()), expected);
    EXPECT_TRUE(frame.Items(frame.regionCombo.get()).endsWith("All"));

    // Number 0 is cycle index 1: the number plus the pre-sputter count.
    frame.Choose(frame.cycleCombo.get(), frame.cycleCombo->findText("0"));
    EXPECT_EQ(view->GetCycle(), 1);
    view->Picture();
    EXPECT_EQ(profile.m_graph.lastCycle, 1);
    // Refilling keeps the shown cycle's entry selected.
    view->RefillSelectors(true);
    EXPECT_EQ(frame.cycleCombo->currentText(), QStringLiteral("0"));

    // Fewer cycles than the one shown: back to every cycle.
    view->cycles = 1;
    view->OnUpdate(HINT_SELECTORS_CHANGED, nullptr);
    EXPECT_EQ(view->GetCycle(), CYCLE_ALL);
    EXPECT_EQ(frame.cycleCombo->currentText(), QStringLiteral("All"));
    EXPECT_TRUE(State(*view, ID_VIEW_CYCLES).IsEnabled());
}

TEST_F(QuillonViewTest, ASurveyLeavesBothSelectorsEmpty)
{
    AddAcquisition();
    // The leftover item is cleared though this view was never made active.
    frame.regionCombo->addItem("stale");
    auto view = OpenView(document, &frame);
    EXPECT_EQ(frame.regionCombo->count(), 0);
    EXPECT_EQ(frame.cycleCombo->count(), 0);
    EXPECT_FALSE(State(*view, ID_VIEW_CYCLES).IsEnabled());
}

TEST_F(QuillonViewTest, CommandsActOnThePointTheViewShows)
{
    AddAcquisition();
    AddAcquisition(200.0f, 800.0f);
    // Each view takes the document's current point at its initial update: second shows 1, first 0.
    document.current = 1;
    auto second = OpenView(document, &frame);
    document.current = 0;
    auto first = OpenView(document, &frame);

    // Activating the view of point 1 makes it the document's current point.
    frame.active = second.get();
    second->OnActivateView(true);
    EXPECT_EQ(document.current, 1);
    EXPECT_EQ(first->GetPoint(), 0);

    // A command of the other view aligns the document's point first.
    first->OnCmdMsg(ID_DATA_EDIT_RAW);
    // Point 0 is made current before the edit, hence @0, while second keeps showing 1.
    EXPECT_EQ(document.calls, QStringList({"edit  0 @0"}));
    EXPECT_EQ(second->GetPoint(), 1);
    // While a point acquires the document's point stays with the run: a view of another
    // point neither moves it nor hands it its commands.
    document.current = 1;
    // Point 1 is acquiring.
    document.acquisitions[1]->m_bAcquiring = true;
    frame.active = first.get();
    first->OnActivateView(true);
    EXPECT_EQ(document.current, 1);
    EXPECT_FALSE(State(*first, ID_EDIT_MARKERS).IsEnabled());
    // first's command is dropped; second's goes to point 1, the current one.
    first->OnCmdMsg(ID_EDIT_MARKERS);
    second->OnCmdMsg(ID_EDIT_MARKERS);
    EXPECT_EQ(document.calls, QStringList({"edit  0 @0", "markers  @1"}));

    // A new window is activated before its initial update: it shows the current point
    // and leaves it where it is.
    document.acquisitions[1]->m_bAcquiring = false;
    // This view never gets its initial update.
    TestView third(document, &frame);
    frame.active = &third;
    third.OnActivateView(true);
    EXPECT_EQ(document.current, 1);
    EXPECT_EQ(third.GetPoint(), 1);
}

TEST_F(QuillonViewTest, EscapeInEndpointModeSwitchesItOffInEveryView)
{
    FakeAcquisition& acquisition = AddAcquisition();
    auto first = OpenView(document, &frame);
    auto second = OpenView(document, &frame);
    // The command turns the document's mode on, and its broadcast puts second in it too.
    first->OnCmdMsg(ID_EDIT_SELECT_ENDPOINTS);
    // A cursor line, while neither picture has been drawn yet.
    acquisition.cursorShown = true;
    EXPECT_TRUE(document.endpoint);
    EXPECT_TRUE(second->IsEndpointMode());
    // Mark/Track is off while endpoints are being picked.
    EXPECT_FALSE(State(*first, ID_EDIT_MARK_TRACK).IsEnabled());
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(first.get(), &escape);
    EXPECT_FALSE(document.endpoint);
    EXPECT_FALSE(first->IsEndpointMode());
    EXPECT_FALSE(second->IsEndpointMode());
    EXPECT_FALSE(acquisition.cursorShown); // or the next picture draws it back
}

TEST_F(QuillonViewTest, RedrawsPointByPointWhileAcquiring)
{
    FakeAcquisition& acquisition = AddAcquisition();
    // One acquired point: the first draw only moves to it.
    acquisition.acquired = 1;
    acquisition.m_bAcquiring = true;
    auto view = OpenView(document, &frame);
    view->Picture();
    const int fullDraws = acquisition.m_graph.draws;
    EXPECT_FALSE(State(*view, ID_VIEW_ZOOM).IsEnabled());

    int lastRight = -1;
    // Each data hint while acquiring draws only the new points, so the ink's right edge moves
    // right and no full draw happens: four hints, four incremental draws.
    for (int points : {100, 200, 400, kPoints}) {
        acquisition.acquired = points;
        document.UpdateDocument(HINT_ACQUISITION_DATA, nullptr);
        const QRect ink = testsupport::InkBounds(view->Picture());
        EXPECT_GT(ink.right(), lastRight) << points;
        lastRight = ink.right();
    }
    EXPECT_EQ(acquisition.m_graph.draws, fullDraws);
    EXPECT_EQ(acquisition.m_graph.incrementalDraws, 4);
    // After all points the 700 eV peak sits where a full draw would put it.
    EXPECT_NEAR(HighestColumn(view->Picture(), kWidth / 2, kWidth), ColumnOf(700, 0, 1000), 2);

    // The graph cannot add the data in place: the whole picture is drawn again at once.
    acquisition.m_graph.refuseIncremental = true;
    document.UpdateDocument(HINT_ACQUISITION_DATA, nullptr);
    // The full redraw happens within the hint, without a Picture call.
    EXPECT_EQ(acquisition.m_graph.draws, fullDraws + 1);

    // Done: the data hint refreshes the whole window.
    acquisition.m_bAcquiring = false;
    document.UpdateDocument(HINT_ACQUISITION_DATA, nullptr);
    view->Picture();
    // Not acquiring, the hint leads to one full draw at the next picture, and zoom is offered
    // again.
    EXPECT_EQ(acquisition.m_graph.draws, fullDraws + 2);
    EXPECT_TRUE(State(*view, ID_VIEW_ZOOM).IsEnabled());
}

TEST_F(QuillonViewTest, TheContextMenuOffersItsCommandsAndCopyIsTheDocuments)
{
    FakeAcquisition& acquisition = AddAcquisition();
    auto view = OpenView(document, &frame);
    // The document's command target handles copy; the router knows the active view and document.
    platform::CCommandTarget documentCommands;
    int copies = 0;
    documentCommands.AddCommand(ID_EDIT_COPY, [&] { ++copies; });
    platform::CCommandRouter router;
    router.SetActiveView(view.get());
    router.SetActiveDocument(&documentCommands);
    frame.router = &router;

    auto openedMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // A mouse context event at (100, 80) opens the menu there.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(100, 80), view->mapToGlobal(QPoint(100, 80)));
    QCoreApplication::sendEvent(view.get(), &click);
    QMenu* menu = openedMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), view->mapToGlobal(QPoint(100, 80)));
    QStringList texts;
    QAction* copy = nullptr;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (platform::CCommandRouter::CommandId(action) == ID_EDIT_COPY)
            copy = action;
    }
    // The empty text is the separator.
    EXPECT_EQ(texts, QStringList({"&Acquire", "&Settings...", "", "Cu&t", "&Copy", "&Paste"}));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(menu->actions().first()->isEnabled()); // no one here acquires
    // Copy follows the view's rule and runs the document's copy.
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(copies, 1);
    menu->close();
    acquisition.m_bAcquiring = true;
    // While acquiring, the router refuses copy and the handler does not run.
    EXPECT_FALSE(router.OnCommand(ID_EDIT_COPY));
    EXPECT_EQ(copies, 1);

    // Shift+F10 opens it near the view's top-left corner.
    QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view.get(), &shiftF10);
    menu = openedMenu();
    ASSERT_NE(menu, nullptr);
    // The keyboard menu lands at (5, 5) in view coordinates.
    EXPECT_EQ(menu->pos(), view->mapToGlobal(QPoint(5, 5)));
    menu->close();
}

TEST_F(QuillonViewTest, TheArrowKeysAndEnterSendTheViewsKeyCommands)
{
    AddAcquisition();
    auto view = OpenView(document, &frame);
    std::vector<unsigned> sent;
    for (unsigned id : {ID_CURSOR_LEFT, ID_CURSOR_RIGHT, ID_MARKER_AT_CURSOR})
        view->AddCommand(id, [&sent, id] { sent.push_back(id); });
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        unsigned id; // 0: no command
    };
    // Keypad arrows and Enter count like the main ones; Shift+Left and Up send nothing.
    for (const Case& c : {Case{Qt::Key_Left, Qt::NoModifier, ID_CURSOR_LEFT},
                          Case{Qt::Key_Right, Qt::KeypadModifier, ID_CURSOR_RIGHT},
                          Case{Qt::Key_Return, Qt::NoModifier, ID_MARKER_AT_CURSOR},
                          Case{Qt::Key_Enter, Qt::KeypadModifier, ID_MARKER_AT_CURSOR},
                          Case{Qt::Key_Left, Qt::ShiftModifier, 0}, Case{Qt::Key_Up, Qt::NoModifier, 0}}) {
        sent.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(view.get(), &press);
        EXPECT_EQ(sent, c.id ? std::vector<unsigned>{c.id} : std::vector<unsigned>{}) << c.key;
    }
}

TEST_F(QuillonViewTest, TheEndpointBandOfARegionTakesItsXExtentOverTheWholeHeight)
{
    FakeAcquisition& multiplex = AddAcquisition(300.0f, 700.0f, FakeAcquisition::MULTIPLEX);
    multiplex.regions = {QStringLiteral("Cu")};
    auto view = OpenView(document, &frame);
    view->SelectRegionByName(QStringLiteral("Cu"));
    view->OnSelectEndpoints();
    ASSERT_TRUE(view->IsEndpointMode());
    // Reference picture in endpoint mode with no band.
    const QImage picture = view->Picture().convertToFormat(QImage::Format_RGB32);

    // Device x to logical x; one pixel is about 55 logical units, within the tolerance of 60.
    auto logicalX = [](int x) { return x * 32767 / kWidth; };
    struct Case {
        QPoint press, release;
    };
    // Dragged down, up and to the left: the band's height is never the mouse's.
    for (const Case& c : {Case{{100, 50}, {300, 380}}, Case{{420, 390}, {520, 10}}, Case{{250, 200}, {150, 200}}}) {
        document.endpoints.clear();
        multiplex.cursorShown = true;
        // Pressing hides the cursor line.
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, c.press);
        EXPECT_FALSE(multiplex.cursorShown); // the band takes the cursor away
        QTest::mouseMove(view.get(), c.release);
        // The band is drawn over the picture, from the top of the window to its bottom;
        // a redraw of the picture meanwhile (new data) leaves no trace of it.
        view->RedrawNow();
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Bounding box of the pixels that differ from the picture: the band.
        QRect over;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (shown.pixel(x, y) != picture.pixel(x, y))
                    over |= QRect(x, y, 1, 1);
        EXPECT_EQ(over.top(), 0);
        EXPECT_EQ(over.bottom(), kHeight - 1);
        EXPECT_NEAR(over.left(), std::min(c.press.x(), c.release.x()), 1);
        EXPECT_NEAR(over.right(), std::max(c.press.x(), c.release.x()), 1);
        // The band is drawn on top; the picture itself is unchanged.
        EXPECT_EQ(view->Picture().convertToFormat(QImage::Format_RGB32), picture);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, c.release);
        // Release sets one pair of endpoints in logical units.
        ASSERT_EQ(document.endpoints.size(), 1u);
        const FakeDocument::Endpoints& set = document.endpoints[0];
        EXPECT_NEAR(set.first.x, logicalX(c.press.x()), 60);
        EXPECT_NEAR(set.second.x, logicalX(c.release.x()), 60);
        // The band's y spans 0 to about 32767 whatever the mouse's y.
        EXPECT_EQ(set.first.y, 0);
        EXPECT_NEAR(set.second.y, 32767, 60);
        EXPECT_EQ(set.region, QStringLiteral("Cu"));
    }
    // A click without a move sets nothing; the mode stays on for the next band.
    document.endpoints.clear();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    EXPECT_TRUE(document.endpoints.empty());
    EXPECT_TRUE(view->IsEndpointMode());
    // No band remains on screen.
    EXPECT_TRUE(view->grab().toImage().convertToFormat(QImage::Format_RGB32) == picture);
}
