// The view's mouse and keys on a survey and a multiplex acquired on the simulated
// instrument, driven with mouse and key events as a user does: the tracking cursor with
// the mouse and the arrow keys, marking by Enter and by a click, the floating marker
// dialog, the zoom band, the text annotations and the endpoint band of a region.
#include "DocumentFixture.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "app/CommandIds.h"
#include "app/QuillonView.h"
#include "app/UpdateHints.h"
#include "dialogs/DlgEditTextAnnotation.h"
#include "graph/AnnotationList.h"
#include "graph/Graph.h"
#include "graph/SurveyGraph.h"
#include "graph/TextAnnotation.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/draw/DrawContext.h"
#include "support/ModalAnswerer.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <vector>

using namespace platform;

namespace doctest {
namespace {

void Pump() { QCoreApplication::processEvents(); }

// A survey that records where the user asked for element markers.
class MarkingSurvey : public CAESSurvey {
public:
    int MarkElementAt(CDC*, CPoint point, const CRect& zoom, const QString& region) override
    {
        marks.push_back(point);
        zooms.push_back(zoom);
        regions.push_back(region);
        return 2;
    }
    std::vector<CPoint> marks;
    std::vector<CRect> zooms;
    QStringList regions;
};

// The floating marker dialog as the view sees it, recording what it is told.
class FakeMarkerDialog : public IFloatingMarkerDialog {
public:
    FakeMarkerDialog(CQuillonView& view, QStringList& log) : m_view(view), m_log(log) {}
    void Show() override { m_log << "show"; }
    void MoveTopLeft(const QPoint& screenPoint) override
    {
        m_log << QString("move %1,%2").arg(screenPoint.x()).arg(screenPoint.y());
    }
    void SetEnergy(float energy) override { m_log << QFormatC("energy %0.2f", double(energy)); }
    void OnViewButtonUp() override { m_log << "button up"; }
    void DestroyWindow() override
    {
        m_log << "destroy";
        m_view.ClearMarkerDialog();
        delete this;
    }

private:
    CQuillonView& m_view;
    QStringList& m_log;
};

// A mouse move without a button, with the keys given held.
void MoveMouse(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(widget, &move);
}

// Columns of the plot in which the picture differs from one without the cursor in nine
// rows out of ten or more: the cursor line, which inverts what it crosses.
std::vector<int> ChangedColumns(const QImage& image, const QImage& before, const CRect& plot)
{
    const int left = plot.left * image.width() / LOGICAL_EXTENT + 2;
    const int right = plot.right * image.width() / LOGICAL_EXTENT - 2;
    const int top = plot.top * image.height() / LOGICAL_EXTENT + 2;
    const int bottom = plot.bottom * image.height() / LOGICAL_EXTENT - 2;
    std::vector<int> columns;
    for (int x = left; x <= right; ++x) {
        int changed = 0;
        for (int y = top; y <= bottom; ++y)
            changed += image.pixel(x, y) != before.pixel(x, y);
        if (changed * 10 >= (bottom - top + 1) * 9)
            columns.push_back(x);
    }
    return columns;
}

// The smallest rectangle that holds every pixel in which the window differs from its
// picture: what is drawn over the picture.
QRect OverPicture(CQuillonView* view)
{
    const QImage picture = view->Picture().convertToFormat(QImage::Format_RGB32);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect over;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != shown.pixel(x, y))
                over |= QRect(x, y, 1, 1);
    return over;
}

class ViewInteractionTest : public DocumentTest {
protected:
    static constexpr float kStart = 240.0f;
    static constexpr float kEnd = 300.0f;
    static constexpr int kPoints = 61;

    void SetUp() override
    {
        DocumentTest::SetUp();
        StartOnSimulator(4711);
        document = Document(0);
        auto survey = std::make_unique<MarkingSurvey>();
        survey->LoadDefaults();
        ASSERT_EQ(survey->SetParameters(kStart, kEnd, 1.0f, 20.0f, 1), 1);
        marking = survey.get();
        document->m_acquisitions[0] = std::move(survey);
        document->UpdateAllViews(nullptr, HINT_ACQUISITION_RESET);
        QMdiSubWindow* child = app->GetMainFrame()->findChild<QMdiArea*>()->activeSubWindow();
        ASSERT_NE(child, nullptr);
        child->showNormal();
        child->resize(760, 520);
        Pump();
        view = app->GetMainFrame()->GetActiveDocView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetShownAcquisition(), marking);
        document->StartAcquisition();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
        ASSERT_TRUE(marking->m_bComplete);
        clean = view->Picture().copy();
        graph = dynamic_cast<CSurveyGraph*>(view->GetShownGraph());
        ASSERT_NE(graph, nullptr);
        prompts.Clear();
    }
    void TearDown() override
    {
        if (document)
            document->RemoveView(&other);
        CQuillonView::SetMarkerDialogFactory(nullptr);
        CTextAnnotation::SetEditDialog(nullptr);
        DocumentTest::TearDown();
    }

    // The window pixel of a logical point, and back.
    QPoint Pixel(CPoint logical) const
    {
        return QPoint(logical.x * view->width() / LOGICAL_EXTENT, logical.y * view->height() / LOGICAL_EXTENT);
    }
    CPoint Logical(QPoint pixel) const
    {
        CPoint point(pixel.x(), pixel.y());
        CDC dc(&scratch);
        dc.MapLogicalSquare(CRect(0, 0, view->width(), view->height()));
        dc.DPtoLP(&point);
        return point;
    }
    // A pixel over point index of the survey (a little right of it, as the mouse's
    // point is read as the point at or left of it), halfway up the plot.
    QPoint PixelOfPoint(int index) const
    {
        CPoint position;
        EXPECT_TRUE(graph->PointToPositionZoomed(index, &position, &view->GetZoom(), 0));
        const CRect plot = graph->GetPlotRect();
        const int x = (position.x * view->width() + LOGICAL_EXTENT - 1) / LOGICAL_EXTENT + 2;
        return QPoint(x, Pixel(CPoint(position.x, (plot.top + plot.bottom) / 2)).y());
    }
    // The window column of point index.
    int ColumnOfPoint(int index) const
    {
        CPoint position;
        EXPECT_TRUE(graph->PointToPositionZoomed(index, &position, &view->GetZoom(), 0));
        return Pixel(position).x();
    }
    QString StatusOf(int index) const
    {
        std::lock_guard lock(marking->DataMutex());
        return QFormatC("%0.2f eV   %g", double(kStart + float(index)), double(marking->GetCurve(0)->GetAt(index)));
    }
    QString Status() const { return app->GetMainFrame()->StatusText(); }
    // The cursor lines of the picture, against the picture as the run left it.
    std::vector<int> CursorColumns() { return ChangedColumns(view->Picture(), clean, graph->GetPlotRect()); }
    void Key(Qt::Key key, int advanceMs)
    {
        clock.AdvanceMilliseconds(advanceMs);
        QTest::keyClick(view, key);
    }
    // Tracking on and the keyboard cursor at the first point, both keys' last presses long
    // past on this test's clock.
    void TrackFromFirstPoint()
    {
        view->OnCmdMsg(ID_EDIT_MARK_TRACK);
        Key(Qt::Key_Right, 0);
        Key(Qt::Key_Left, 0);
        for (int i = 0; i < 11; ++i)
            Key(Qt::Key_Left, 1000);
        clock.AdvanceMilliseconds(1000);
        ASSERT_EQ(view->GetCursorIndex(), 0);
    }

    CQuillonDoc* document = nullptr;
    MarkingSurvey* marking = nullptr;
    CQuillonView* view = nullptr;
    CSurveyGraph* graph = nullptr;
    RecordingView other; // a second view of the document
    QImage clean;
    mutable QImage scratch{1, 1, QImage::Format_ARGB32};
};

TEST_F(ViewInteractionTest, TheTrackingCursorFollowsTheMouseAndSurvivesAFullRedraw)
{
    // Without tracking the mouse moves nothing.
    const QString status = Status();
    MoveMouse(view, PixelOfPoint(31));
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(CursorColumns().size(), 0u);

    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    EXPECT_TRUE(view->IsTracking());
    EXPECT_TRUE(document->m_bTrackingMode);
    MoveMouse(view, PixelOfPoint(31));
    EXPECT_EQ(view->GetCursorIndex(), 31);
    EXPECT_EQ(Status(), StatusOf(31));
    std::vector<int> columns = CursorColumns();
    ASSERT_EQ(columns.size(), 1u);
    const int line = columns.back();
    EXPECT_NEAR(line, ColumnOfPoint(31), 1);

    MoveMouse(view, PixelOfPoint(12));
    EXPECT_EQ(Status(), StatusOf(12));
    columns = CursorColumns();
    ASSERT_EQ(columns.size(), 1u); // the old line is gone
    EXPECT_NEAR(columns.back(), ColumnOfPoint(12), 1);

    // A full redraw puts the one line back where it was.
    view->Invalidate();
    EXPECT_EQ(CursorColumns(), columns);

    // With Ctrl held the cursor stays.
    MoveMouse(view, PixelOfPoint(50), Qt::ControlModifier);
    EXPECT_EQ(view->GetCursorIndex(), 12);
    EXPECT_EQ(CursorColumns(), columns);

    // Tracking off: the line and the read-out go.
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    EXPECT_FALSE(view->IsTracking());
    EXPECT_EQ(CursorColumns().size(), 0u);
    EXPECT_EQ(Status(), QString());
}

TEST_F(ViewInteractionTest, ArrowKeysMoveOnePointAndTenAfterThirteenQuickRepeats)
{
    TrackFromFirstPoint();
    struct Case {
        Qt::Key key;
        int presses;
        int gapMs;               // before the first press; 10 ms between the others
        std::vector<int> moves;  // of each press; empty: running into an end
    };
    std::vector<int> run(13, 1); // presses 1 to 13 after a pause, then fast ones
    run.insert(run.end(), {10, 10});
    const Case cases[] = {
        {Qt::Key_Right, 15, 1000, run},
        {Qt::Key_Right, 1, 199, {10}},   // still quick
        {Qt::Key_Right, 2, 200, {1, 1}}, // a gap of 200 ms starts counting again
        {Qt::Key_Left, 2, 10, {-1, -1}}, // Left keeps a count of its own
        {Qt::Key_Right, 14, 10, {}},     // Right's run goes on, up to the last point
        {Qt::Key_Left, 30, 10, {}},      // and Left's down to the first
    };
    for (const Case& c : cases) {
        std::vector<int> moves;
        for (int i = 0; i < c.presses; ++i) {
            const int before = view->GetCursorIndex();
            Key(c.key, i == 0 ? c.gapMs : 10);
            moves.push_back(view->GetCursorIndex() - before);
            ASSERT_GE(view->GetCursorIndex(), 0);
            ASSERT_LE(view->GetCursorIndex(), kPoints - 1);
        }
        if (!c.moves.empty())
            EXPECT_EQ(moves, c.moves) << c.key << " " << c.presses << " " << c.gapMs;
        else
            EXPECT_EQ(view->GetCursorIndex(), c.key == Qt::Key_Right ? kPoints - 1 : 0);
    }
    // The last two runs ran into the ends and stopped there.
    EXPECT_EQ(view->GetCursorIndex(), 0);
    EXPECT_EQ(Status(), StatusOf(0));
    Key(Qt::Key_Right, 1000);
    EXPECT_EQ(view->GetCursorIndex(), 1);
    EXPECT_EQ(Status(), StatusOf(1));
    ASSERT_EQ(CursorColumns().size(), 1u);
    EXPECT_NEAR(CursorColumns().back(), ColumnOfPoint(1), 1);
}

TEST_F(ViewInteractionTest, EnterAndAClickMarkTheElementUnderTheCursor)
{
    // Outside tracking neither marks.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, PixelOfPoint(20));
    EXPECT_TRUE(marking->marks.empty());

    TrackFromFirstPoint();
    Key(Qt::Key_Right, 1000);
    Key(Qt::Key_Right, 1000);
    ASSERT_EQ(view->GetCursorIndex(), 2);
    QTest::keyClick(view, Qt::Key_Return);
    CPoint expected;
    ASSERT_TRUE(graph->PointToPositionZoomed(2, &expected, &view->GetZoom(), 0));
    ASSERT_EQ(marking->marks.size(), 1u);
    EXPECT_EQ(marking->marks[0], expected);
    EXPECT_EQ(marking->regions[0], QString());
    // The next move is skipped, the one after it tracks.
    MoveMouse(view, PixelOfPoint(40));
    EXPECT_EQ(view->GetCursorIndex(), 2);
    MoveMouse(view, PixelOfPoint(40));
    EXPECT_EQ(view->GetCursorIndex(), 40);

    // The release of a click marks the point under the mouse; no move is skipped.
    const QPoint click = PixelOfPoint(25);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, click);
    ASSERT_EQ(marking->marks.size(), 2u);
    EXPECT_EQ(marking->marks[1], Logical(click));
    MoveMouse(view, PixelOfPoint(33));
    EXPECT_EQ(view->GetCursorIndex(), 33);

    // Zoomed into the right half, the cursor's point 0 has no place: Enter marks nothing
    // and Left moves the index without a read-out.
    Key(Qt::Key_Left, 1000);
    ASSERT_EQ(view->GetCursorIndex(), 32);
    const CRect plot = graph->GetPlotRect();
    view->FinishZoomBand(CRect(Pixel(CPoint((plot.left + plot.right) / 2, plot.top)).x(), 0, view->width(),
                               view->height()),
                         true);
    ASSERT_TRUE(view->IsZoomed());
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Left, 1000);
    EXPECT_EQ(view->GetCursorIndex(), 27);
    const QString status = Status();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(marking->marks.size(), 2u);
    EXPECT_EQ(Status(), status);
}

TEST_F(ViewInteractionTest, TheFloatingMarkerDialogFollowsTheMouseWhileTracking)
{
    QStringList log;
    int made = 0;
    CQuillonView::SetMarkerDialogFactory([&](CQuillonView& of) -> IFloatingMarkerDialog* {
        ++made;
        return new FakeMarkerDialog(of, log);
    });
    // Without the option there is none.
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    EXPECT_EQ(view->GetMarkerDialog(), nullptr);
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);

    app->m_bMarkerDialogWhileTracking = true;
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    ASSERT_NE(view->GetMarkerDialog(), nullptr);
    EXPECT_EQ(made, 1);
    const QPoint at = PixelOfPoint(32);
    MoveMouse(view, at);
    const QPoint screen = view->mapToGlobal(at);
    EXPECT_EQ(log, QStringList({"show", QString("move %1,%2").arg(screen.x()).arg(screen.y()), "energy 272.00"}));
    // The release goes to the dialog, and no marker is asked for.
    log.clear();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(log, QStringList({"button up"}));
    EXPECT_TRUE(marking->marks.empty());

    // Tracking off takes it away.
    log.clear();
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    EXPECT_EQ(log, QStringList({"destroy"}));
    EXPECT_EQ(view->GetMarkerDialog(), nullptr);

    // Tracking switched off from another view of the document takes it away too.
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    ASSERT_NE(view->GetMarkerDialog(), nullptr);
    log.clear();
    document->SetTrackingMode(false);
    EXPECT_EQ(log, QStringList({"destroy"}));
    EXPECT_EQ(view->GetMarkerDialog(), nullptr);
    EXPECT_FALSE(view->IsTracking());

    // A dialog that cannot load its element table does not come into being.
    CQuillonView::SetMarkerDialogFactory([](CQuillonView&) -> IFloatingMarkerDialog* { return nullptr; });
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    EXPECT_TRUE(view->IsTracking());
    EXPECT_EQ(view->GetMarkerDialog(), nullptr);
    MoveMouse(view, at);
    EXPECT_EQ(view->GetCursorIndex(), 32);
}

TEST_F(ViewInteractionTest, AZoomBandDrawnWithTheMouseZoomsAndAClickOnlyDisarms)
{
    const CRect plot = graph->GetPlotRect();
    const QImage whole = view->Picture();
    ASSERT_TRUE(view->OnCmdMsg(ID_VIEW_ZOOM));
    // A click without a move disarms the zoom and leaves the range.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_FALSE(view->IsZoomArmed());
    EXPECT_FALSE(view->IsZoomed());

    // A band over the left half of the plot, dragged from its bottom right.
    view->OnCmdMsg(ID_VIEW_ZOOM);
    const QPoint from = Pixel(CPoint((plot.left + plot.right) / 2, plot.bottom));
    const QPoint to = Pixel(CPoint(plot.left, plot.top));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    // The band shows on the window and leaves the picture alone.
    EXPECT_EQ(view->Picture(), whole);
    const QRect band = QRect(to, from).normalized();
    const QRect over = OverPicture(view);
    EXPECT_TRUE(band.adjusted(-1, -1, 1, 1).contains(over));
    EXPECT_GE(over.width(), band.width() - 4);
    EXPECT_GE(over.height(), band.height() - 4);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(view->IsZoomed());
    EXPECT_NEAR(view->GetZoom().right, 50, 1);
    EXPECT_LE(view->GetZoom().left, 1);
    EXPECT_LE(view->GetZoom().top + view->GetZoom().bottom, 2);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewInteractionTest, AnnotationsAreInsertedSelectedMovedEditedAndDeleted)
{
    document->AddView(&other);
    QStringList edits;
    QString answer = QStringLiteral("Cu LMM");
    int result = IDCANCEL;
    CTextAnnotation::SetEditDialog([&](CTextAnnotation& copy) {
        edits << copy.GetText();
        copy.SetText(answer);
        return result;
    });
    CAnnotationList& list = graph->GetAnnotations();
    document->SetModifiedFlag(false); // saved after its run

    // Annotation... cancelled inserts nothing.
    ASSERT_TRUE(view->OnCmdMsg(ID_EDIT_ANNOTATION));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(document->IsModified());
    result = IDOK;
    view->OnCmdMsg(ID_EDIT_ANNOTATION);
    ASSERT_EQ(list.GetCount(), 1);
    auto* annotation = dynamic_cast<CTextAnnotation*>(list.GetAt(0));
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->GetText(), QStringLiteral("Cu LMM"));
    EXPECT_EQ(view->GetSelectedAnnotation(), annotation);
    EXPECT_TRUE(document->IsModified());
    document->SetModifiedFlag(false);
    view->Picture();

    // A click beside it deselects it and every view hears of it.
    CRect tracker;
    ASSERT_TRUE(view->SetupAnnotationTracker(&tracker));
    const QPoint inside((tracker.left + tracker.right) / 2, (tracker.top + tracker.bottom) / 2);
    EXPECT_EQ(OverPicture(view), tracker.ToQRect());
    other.hints.clear();
    other.objects.clear();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(tracker.right + 80, tracker.bottom + 80));
    EXPECT_EQ(view->GetSelectedAnnotation(), nullptr);
    EXPECT_EQ(other.hints, std::vector<long>({HINT_ANNOTATION_MOVED}));
    EXPECT_EQ(other.objects, std::vector<bool>({false}));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(OverPicture(view).isNull());

    // A click on it selects it; over it the mouse shows the sizing cursor.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(view->GetSelectedAnnotation(), annotation);
    EXPECT_FALSE(document->IsModified());
    MoveMouse(view, inside);
    EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);
    MoveMouse(view, QPoint(tracker.right + 80, tracker.bottom + 80));
    EXPECT_NE(view->cursor().shape(), Qt::SizeAllCursor);

    // A drag moves it by the mouse's way; the tracker is drawn over the picture only.
    const CPoint before = annotation->GetLogicalPosition(graph);
    other.hints.clear();
    other.objects.clear();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseMove(view, inside + QPoint(60, 40));
    EXPECT_EQ(OverPicture(view), tracker.ToQRect().translated(60, 40));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, inside + QPoint(60, 40));
    const CPoint after = annotation->GetLogicalPosition(graph);
    const CPoint way = Logical(QPoint(60, 40));
    EXPECT_NEAR(after.x - before.x, way.x, 2 * LOGICAL_EXTENT / view->width());
    EXPECT_NEAR(after.y - before.y, way.y, 2 * LOGICAL_EXTENT / view->height());
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(other.hints, std::vector<long>({HINT_ANNOTATION_MOVED}));
    EXPECT_EQ(other.objects, std::vector<bool>({true}));

    // A double click on it opens its edit dialog.
    ASSERT_TRUE(view->SetupAnnotationTracker(&tracker));
    const QPoint moved((tracker.left + tracker.right) / 2, (tracker.top + tracker.bottom) / 2);
    answer = QStringLiteral("Cu LMM 920 eV");
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, moved);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, moved);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, moved);
    EXPECT_EQ(edits, QStringList({"", "", "Cu LMM"}));
    EXPECT_EQ(annotation->GetText(), QStringLiteral("Cu LMM 920 eV"));
    // Annotation... with one selected edits it.
    result = IDCANCEL;
    view->OnCmdMsg(ID_EDIT_ANNOTATION);
    EXPECT_EQ(edits.size(), 4);
    EXPECT_EQ(list.GetCount(), 1);

    // Delete removes it.
    document->SetModifiedFlag(false);
    ASSERT_TRUE(view->OnCmdMsg(ID_EDIT_CLEAR));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(view->GetSelectedAnnotation(), nullptr);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentTest, TheEndpointBandSetsTheMultiplexRegionsEndpointsFromItsXExtent)
{
    StartOnSimulator(11);
    app->m_nAcquisitionType = ACQUISITION_TYPE_MULTIPLEX;
    auto& document = *static_cast<CQuillonDoc*>(app->OnFileNew());
    auto* multiplex = dynamic_cast<CAESMultiplex*>(document.GetCurrentAcquisition());
    ASSERT_NE(multiplex, nullptr);
    auto copper = std::make_unique<CAESSurvey>(900.0f, 940.0f, 1.0f, 5.0f, 1);
    copper->m_strName = QStringLiteral("Cu");
    CAESSurvey* region = copper.get();
    multiplex->AddRegion(std::move(copper));
    multiplex->m_nCycles = 1;
    multiplex->ResetResults();
    document.OnCmdMsg(ID_ACQUISITION_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    ASSERT_TRUE(multiplex->m_bComplete);

    CQuillonView* view = app->GetMainFrame()->GetActiveDocView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetShownAcquisition(), multiplex);
    QMdiSubWindow* child = app->GetMainFrame()->findChild<QMdiArea*>()->activeSubWindow();
    child->showNormal();
    child->resize(760, 520);
    Pump();
    view->SelectRegionByName(QStringLiteral("Cu"));
    view->Picture();
    auto* graph = dynamic_cast<CSurveyGraph*>(view->GetShownGraph());
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(view->OnCmdMsg(ID_EDIT_SELECT_ENDPOINTS));
    ASSERT_TRUE(view->IsEndpointMode());

    // The pixel over a point of the region, a little right of it.
    auto over = [&](int index, int y) {
        CPoint position;
        EXPECT_TRUE(graph->PointToPositionZoomed(index, &position, &view->GetZoom(), 0));
        return QPoint((position.x * view->width() + LOGICAL_EXTENT - 1) / LOGICAL_EXTENT + 2, y);
    };
    struct Case {
        int from, to;       // points of the band's ends
        int fromY, toY;     // the mouse's heights
        float low, high;    // the endpoints set, eV
    };
    const int h = view->height();
    document.SetModifiedFlag(false);
    for (const Case& c : {Case{10, 30, h / 2, h / 2, 910, 930}, Case{5, 25, 3, h - 3, 905, 925},
                          Case{35, 12, h - 10, 40, 935, 912}}) {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, over(c.from, c.fromY));
        QTest::mouseMove(view, over(c.to, c.toY));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, over(c.to, c.toY));
        const CMarker* marker = region->m_markerList.Find(QStringLiteral("Cu"));
        ASSERT_NE(marker, nullptr);
        EXPECT_TRUE(marker->m_bTwoPoints);
        EXPECT_FLOAT_EQ(marker->m_fX1, c.low) << c.from;
        EXPECT_FLOAT_EQ(marker->m_fX2, c.high) << c.to;
        EXPECT_EQ(region->m_markerList.GetCount(), 1);
    }
    EXPECT_TRUE(view->IsEndpointMode());
    EXPECT_TRUE(document.IsModified());
}

// The program's own annotation dialog, as installed at start-up: Edit > Annotation...
// adds the typed text, and a double click on it opens the dialog on that text again.
TEST_F(ViewInteractionTest, EditAnnotationFromTheMenuAndADoubleClickOpensTheAnnotationDialog)
{
    CAnnotationList& list = graph->GetAnnotations();
    QStringList shown;
    testsupport::ModalAnswerer<CDlgEditTextAnnotation> answerer([&](CDlgEditTextAnnotation& dialog) {
        auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("IDC_1005"));
        ASSERT_NE(text, nullptr);
        shown << text->toPlainText();
        if (!shown.back().isEmpty()) {
            dialog.reject();
            return;
        }
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Cu"));
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(text, QStringLiteral("LMM"));
        QTest::keyClick(text, Qt::Key_Return);
    });

    QMenu* edit = OpenMenu(*app->GetMainFrame(), QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    QAction* annotate = nullptr;
    for (QAction* action : edit->actions())
        if (platform::CCommandRouter::CommandId(action) == ID_EDIT_ANNOTATION)
            annotate = action;
    ASSERT_NE(annotate, nullptr);
    ASSERT_TRUE(annotate->isEnabled());
    annotate->trigger();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return answerer.answered == 1 && !QApplication::activeModalWidget(); }));
    ASSERT_EQ(list.GetCount(), 1);
    auto* annotation = dynamic_cast<CTextAnnotation*>(list.GetAt(0));
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->GetText(), QStringLiteral("Cu\r\nLMM"));

    view->Picture();
    CRect tracker;
    ASSERT_TRUE(view->SetupAnnotationTracker(&tracker));
    const QPoint inside((tracker.left + tracker.right) / 2, (tracker.top + tracker.bottom) / 2);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return answerer.answered == 2 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(shown, QStringList({"", "Cu\nLMM"}));
    EXPECT_EQ(annotation->GetText(), QStringLiteral("Cu\r\nLMM"));
}

} // namespace
} // namespace doctest
