// Multiplexes in documents, on the simulated instrument: a run started by the document,
// a saved multiplex read back under either graph choice, a two-point run that
// interleaves its cycles, and the calibration request.
#include "DocumentFixture.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/ElementTable.h"
#include "app/CommandIds.h"
#include "app/QuillonView.h"
#include "graph/AESMultiplexGraph.h"
#include "graph/AESMultiplexRegionGraph.h"
#include "graph/ViewOptions.h"
#include "instrument/SystemControl.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

using namespace doctest;
using Log = std::vector<std::string>;

namespace {

// A new multiplex document with two small regions of 2 and 1 sweeps and two cycles.
CQuillonDoc& NewMultiplexDocument(DocApp& app)
{
    // The type is set on the application before OnFileNew, so the new document's current
    // acquisition should be a multiplex; the cast below checks this, and a null result is reported
    // without stopping the test.
    app.m_nAcquisitionType = ACQUISITION_TYPE_MULTIPLEX;
    auto& document = *static_cast<CQuillonDoc*>(app.OnFileNew());
    auto* multiplex = dynamic_cast<CAESMultiplex*>(document.GetCurrentAcquisition());
    EXPECT_NE(multiplex, nullptr);
    // Each region is a survey spanning 6 above its start, with the same 1 and 5 step arguments.
    // For example, C covers 266 to 272. The name is set after construction, and that name is what
    // GetRegionNames returns once the document is read back.
    auto region = [](const char* name, float start, int sweeps) {
        auto survey = std::make_unique<CAESSurvey>(start, start + 6.0f, 1.0f, 5.0f, sweeps);
        survey->m_strName = QString::fromLatin1(name);
        return survey;
    };
    multiplex->AddRegion(region("C", 266, 2));
    multiplex->AddRegion(region("Cu", 914, 1));
    // The cycle count and both regions are in place before ResetResults is called.
    multiplex->m_nCycles = 2;
    multiplex->ResetResults();
    return document;
}

// The dynamic_cast is taken to a reference, so a point holding another kind of acquisition throws
// std::bad_cast rather than yielding null.
CAESMultiplex& MultiplexOf(const CQuillonDoc& document, int point)
{
    return dynamic_cast<CAESMultiplex&>(*document.GetAcquisition(point));
}

// This collects the regions' m_nSweeps in region order. After a run of this document's two cycles,
// the counts read as the per-cycle sweeps times the cycles: C gives 2 × 2 = 4 and Cu gives 1 × 2 =
// 2.
std::vector<int> Sweeps(const CAESMultiplex& multiplex)
{
    std::vector<int> sweeps;
    for (int i = 0; i < multiplex.GetRegionCount(); ++i)
        sweeps.push_back(multiplex.GetRegion(i)->m_nSweeps);
    return sweeps;
}

} // namespace

TEST_F(DocumentTest, AMultiplexDocumentRunsAndReadsBackUnderEitherGraphChoice)
{
    StartOnSimulator(11);
    CQuillonDoc& document = NewMultiplexDocument(*app);
    ASSERT_EQ(document.m_nAcquisitionType, ACQUISITION_TYPE_MULTIPLEX);
    // The run only advances while events are pumped. The assert stops the test unless PumpUntil
    // succeeds in seeing the application no longer acquiring.
    document.OnCmdMsg(ID_ACQUISITION_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    CAESMultiplex& multiplex = MultiplexOf(document, 0);
    ASSERT_TRUE(multiplex.m_bComplete);
    // C's 2 sweeps and Cu's 1 sweep are each counted once per cycle over both cycles, giving {4,
    // 2}.
    EXPECT_EQ(Sweeps(multiplex), (std::vector<int>{4, 2}));
    EXPECT_EQ(prompts.FileRequests().size(), 0u); // its end goes through the calibration check
    // The start opened a window for each region beside the document's own.
    testsupport::PumpUntil([&] { return document.GetFrames().size() == 3; });
    // The wait above is left unchecked and the count is checked here instead. Three frames are the
    // document's own window plus one for each of the two regions.
    EXPECT_EQ(document.GetFrames().size(), 3u);
    // A note on the graph shown, which a save under its own kind keeps.
    multiplex.GetGraph(QString())->AddTextAnnotation(QStringLiteral("note"), 0);

    // Each case gives the graph option in force while storing, the option in force while loading,
    // and the note count expected after the load. The note survives exactly when the store ran
    // under the region-graph choice, since that is the kind of graph the note was added to. The
    // read choice does not change this.
    const struct {
        bool writeRegionGraph, readRegionGraph;
        size_t annotations;
    } cases[] = {{true, true, 1}, {false, false, 0}, {true, false, 1}, {false, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.writeRegionGraph) + " " + std::to_string(c.readRegionGraph));
        // The option is read at store time, so it must be set before StoreContents.
        GetViewOptions().m_bMultiplexSurveyGraph = c.writeRegionGraph;
        const QByteArray contents = document.StoreContents();
        // A save never replaces the graph shown.
        EXPECT_NE(dynamic_cast<CAESMultiplexRegionGraph*>(multiplex.GetGraph(QString())), nullptr);

        // A fresh document loads the bytes under the read choice. This keeps the original document
        // and its graph untouched for the later comparisons.
        GetViewOptions().m_bMultiplexSurveyGraph = c.readRegionGraph;
        CQuillonDoc reopened;
        QString reason;
        ASSERT_TRUE(reopened.LoadContents(contents, &reason)) << reason.toStdString();
        ASSERT_EQ(reopened.GetAcquisitionCount(), 1);
        const CAESMultiplex& read = MultiplexOf(reopened, 0);
        EXPECT_TRUE(read.m_bComplete);
        EXPECT_EQ(read.GetRegionNames(), (QStringList{QStringLiteral("C"), QStringLiteral("Cu")}));
        EXPECT_EQ(Sweeps(read), (std::vector<int>{4, 2}));
        EXPECT_EQ(read.m_nCycles.load(), 2);
        EXPECT_EQ(read.m_fMultiplierVoltage.load(), multiplex.m_fMultiplierVoltage.load());
        // The first value of each region's result must match the acquired one, showing the data
        // itself round-trips and not only the settings.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(read.GetResult(i)->GetAt(0), multiplex.GetResult(i)->GetAt(0));
        // GetGraph is reached through a const_cast because read is held as a const reference.
        EXPECT_EQ(const_cast<CAESMultiplex&>(read).GetGraph(QString())->GetAnnotations().GetCount(), c.annotations);
        // Written again under the same choice, it is the same file.
        GetViewOptions().m_bMultiplexSurveyGraph = c.writeRegionGraph;
        // The write choice is set back before storing again, because the read choice was the one
        // in force. Storing under the same choice must reproduce the original bytes exactly.
        EXPECT_EQ(reopened.StoreContents(), contents);
    }
    // The last case leaves the option false, so it is set back to true rather than carried past
    // this test.
    GetViewOptions().m_bMultiplexSurveyGraph = true;
}

TEST_F(DocumentTest, ATwoPointMultiplexRunInterleavesItsCyclesOverThePoints)
{
    StartOnSimulator(12);
    CQuillonDoc& document = NewMultiplexDocument(*app);
    // The point count is set after the document is created and before the start. The log is
    // cleared so that only the run's own moves and report are compared.
    app->m_nRequestedPoints = 2;
    app->log.clear();
    document.OnCmdMsg(ID_ACQUISITION_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));

    // Cycle 0 of points 0 and 1, then cycle 1 of both through StartNextPoint.
    EXPECT_EQ(app->log, (Log{"move 0", "move 1", "move 0", "move 1", "report"}));
    ASSERT_EQ(document.GetAcquisitionCount(), 2);
    for (int point = 0; point < 2; ++point) {
        SCOPED_TRACE(point);
        const CAESMultiplex& multiplex = MultiplexOf(document, point);
        EXPECT_TRUE(multiplex.m_bComplete);
        EXPECT_FALSE(multiplex.m_bAcquiring);
        EXPECT_EQ(Sweeps(multiplex), (std::vector<int>{4, 2}));
        // A finished point leaves its current cycle at -1.
        EXPECT_EQ(multiplex.m_nCurrentCycle.load(), -1);
        // The later point takes the first point's multiplier voltage.
        EXPECT_EQ(multiplex.m_fMultiplierVoltage.load(), MultiplexOf(document, 0).m_fMultiplierVoltage.load());
    }
    // Only the first point is marked as a hardware run; the second is not.
    EXPECT_TRUE(MultiplexOf(document, 0).m_bHardwareRun);
    EXPECT_FALSE(MultiplexOf(document, 1).m_bHardwareRun);
    // The end of the run put the instrument at rest.
    const platform::board::SimulatorState state = simulator->Snapshot();
    EXPECT_EQ(state.lines[CSystemControl::LINE_ANALYZER_ENABLE], 0);
    EXPECT_EQ(state.lines[CSystemControl::LINE_MULTIPLIER_ENABLE], 0);
}

TEST_F(DocumentTest, TheCalibrationRequestStartsACopperMultiplexAtOnce)
{
    StartOnSimulator(13);
    // All three settings must be in place before OnFileNew. The calibration flag is consumed by
    // it, as the next check shows.
    app->m_nAcquisitionType = ACQUISITION_TYPE_MULTIPLEX;
    app->m_nTechnique = TECHNIQUE_AES;
    app->m_bCalibrationRequest = true;
    auto& document = *static_cast<CQuillonDoc*>(app->OnFileNew());
    EXPECT_FALSE(app->m_bCalibrationRequest);
    auto& multiplex = MultiplexOf(document, 0);
    EXPECT_TRUE(multiplex.m_bCalibration);
    EXPECT_TRUE(app->m_bAcquiring); // started at once
    EXPECT_EQ(multiplex.m_nCycles.load(), 1);
    ASSERT_EQ(multiplex.GetRegionCount(), 2);
    // These are the two copper regions the calibration request is expected to build, in this
    // order, with the step, time and single-sweep settings checked below.
    const struct {
        const char* name;
        float start, end;
    } expected[] = {{"Cu1", 875.0f, 935.0f}, {"Cu4", 40.0f, 80.0f}};
    for (int i = 0; i < 2; ++i) {
        const CAESSurvey& region = *multiplex.GetRegion(i);
        EXPECT_EQ(region.m_strName, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(region.m_fStartEnergy, expected[i].start);
        EXPECT_EQ(region.m_fEndEnergy, expected[i].end);
        EXPECT_EQ(region.m_fEvPerStep, 0.1f);
        EXPECT_EQ(region.m_fTimePerStep, 50.0f);
        EXPECT_EQ(region.m_nSweeps.load(), 1);
    }
    // The calibration run was started by OnFileNew itself, so the test only waits for it to end.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    EXPECT_TRUE(multiplex.m_bComplete);
}

namespace {

// The item of the main window's menu, opened as the user opens it.
QAction* MenuItem(CMainFrame& frame, const char* title, const char* item)
{
    // Items are compared by their Plain text, so an item whose menu text differs only in what
    // Plain strips still matches. The first match is returned.
    if (QMenu* menu = OpenMenu(frame, QLatin1String(title))) {
        for (QAction* action : menu->actions()) {
            if (Plain(action->text()) == QLatin1String(item))
                return action;
        }
    }
    // A missing menu or item records a failure. A static unattached QAction is then returned so
    // that callers can still call trigger or isEnabled on the result.
    ADD_FAILURE() << "no " << title << " item " << item;
    static QAction none;
    return &none;
}

QAction* DataItem(CMainFrame& frame, const char* item) { return MenuItem(frame, "Data", item); }

} // namespace

// The Data menu acts on a multiplex as on a survey: Differentiate, Smooth and Atomic
// Concentration as the history allows, the concentrations from the element table file,
// and Revert after its question.
TEST_F(DocumentTest, TheDataMenuProcessesAMultiplex)
{
    // The element table is written into the folder CElementTable reports before the start. Its
    // rows are named C and Cu, the same names as the two regions added below.
    QString folder;
    CElementTable::GetFolderPath(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + QStringLiteral("elem_aes.tbl"),
                                            "# header\r\n"
                                            "C\t272\t272\t250\t290\t-\t-\t1\t1\t0.14\t-\t-\t-\r\n"
                                            "Cu\t920\t920\t900\t940\t-\t-\t1\t1\t0.22\t-\t-\t-\r\n"));
    StartOnSimulator(13, ACQUISITION_TYPE_MULTIPLEX);
    // These counts appear in the history as "Differentiate 7" and "Smooth 9".
    app->m_nDifferentiatePoints = 7;
    app->m_nSmoothPoints = 9;
    CQuillonDoc& document = *Document(0);
    auto& multiplex = dynamic_cast<CAESMultiplex&>(*document.GetCurrentAcquisition());
    for (const auto& [name, start] : {std::pair{"C", 266.0f}, {"Cu", 914.0f}}) {
        // Each region spans 12 above its start in steps of 0.5, with one sweep.
        auto region = std::make_unique<CAESSurvey>(start, start + 12.0f, 0.5f, 5.0f, 1);
        region->m_strName = QString::fromLatin1(name);
        multiplex.AddRegion(std::move(region));
    }
    multiplex.m_nCycles = 1;
    multiplex.ResetResults();
    CMainFrame& frame = *app->GetMainFrame();
    // With no data yet, Atomic Concentration is disabled.
    EXPECT_FALSE(DataItem(frame, "Atomic Concentration")->isEnabled()); // no data
    document.OnCmdMsg(ID_ACQUISITION_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    ASSERT_TRUE(multiplex.m_bComplete);
    // The prompts are cleared after the run, so the MessageCount check further down counts only
    // what the processing itself asked.
    prompts.Clear();

    // After a raw run, Atomic Concentration and Revert stay disabled while Differentiate is
    // offered.
    EXPECT_FALSE(DataItem(frame, "Atomic Concentration")->isEnabled());
    EXPECT_FALSE(DataItem(frame, "Revert to Raw Data")->isEnabled());
    ASSERT_TRUE(DataItem(frame, "Differentiate")->isEnabled());
    DataItem(frame, "Differentiate")->trigger();
    EXPECT_EQ(multiplex.GetHistory(), QStringLiteral("Differentiate 7\n"));
    EXPECT_EQ(multiplex.GetRegion(0)->GetHistory(), QStringLiteral("Differentiate\nScale 2\n"));
    // Differentiate is offered only once in the history.
    EXPECT_FALSE(DataItem(frame, "Differentiate")->isEnabled());
    DataItem(frame, "Smooth")->trigger();
    // Atomic Concentration becomes available only after both Differentiate and Smooth are in the
    // history.
    ASSERT_TRUE(DataItem(frame, "Atomic Concentration")->isEnabled());
    DataItem(frame, "Atomic Concentration")->trigger();
    EXPECT_EQ(multiplex.GetHistory(), QStringLiteral("Differentiate 7\nSmooth 9\nAtomicConcentration\n"));
    // The two processed values are expected to share 100 between them, within 1e-3.
    EXPECT_NEAR(multiplex.GetProcessedValue(0) + multiplex.GetProcessedValue(1), 100.0f, 1e-3f);
    EXPECT_FALSE(DataItem(frame, "Atomic Concentration")->isEnabled());
    EXPECT_FALSE(DataItem(frame, "Smooth")->isEnabled());
    EXPECT_EQ(prompts.MessageCount(), 0u);

    ASSERT_TRUE(DataItem(frame, "Revert to Raw Data")->isEnabled());
    // The answer is queued before the trigger, because Revert asks its question during the
    // command. IDYES lets the revert go ahead.
    prompts.QueueAnswer(platform::IDYES);
    DataItem(frame, "Revert to Raw Data")->trigger();
    EXPECT_FALSE(multiplex.IsProcessed());
    EXPECT_TRUE(multiplex.GetHistory().isEmpty());
    EXPECT_TRUE(multiplex.GetRegion(1)->GetHistory().isEmpty());
    EXPECT_TRUE(DataItem(frame, "Differentiate")->isEnabled());
    // The element table's folder is removed at the end.
    QDir(folder).removeRecursively();
}

// View > Multiplex Bar Graph and Multiplex Survey Graph switch the graph of the multiplex
// the view shows, remember the choice, redraw the view and check their own item.
TEST_F(DocumentTest, TheViewsGraphCommandsSwitchTheShownMultiplexsGraph)
{
    StartOnSimulator(17);
    CQuillonDoc& document = NewMultiplexDocument(*app);
    document.OnCmdMsg(ID_ACQUISITION_START);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    CAESMultiplex& multiplex = MultiplexOf(document, 0);
    ASSERT_TRUE(multiplex.m_bComplete);
    // The document's own window shows the whole multiplex; the run opened one for each
    // region beside it.
    CQuillonView* view = nullptr;
    // The view whose region is empty is the document's own window. The region windows opened by
    // the run are skipped.
    for (IDocumentView* each : document.GetViews()) {
        auto* candidate = dynamic_cast<CQuillonView*>(each);
        if (candidate && candidate->GetRegion().isEmpty())
            view = candidate;
    }
    ASSERT_NE(view, nullptr);
    CMainFrame& frame = *app->GetMainFrame();
    // The view's parents are walked up to its MDI subwindow, which is activated so that the View
    // menu commands act on this view.
    QWidget* child = view;
    while (child && !qobject_cast<QMdiSubWindow*>(child))
        child = child->parentWidget();
    ASSERT_NE(child, nullptr);
    frame.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child));
    ASSERT_EQ(frame.GetActiveDocView(), view);

    // Survey Graph is triggered first, so the test starts from the region graph whatever the
    // option held before.
    MenuItem(frame, "View", "Multiplex Survey Graph")->trigger();
    ASSERT_NE(dynamic_cast<CAESMultiplexRegionGraph*>(multiplex.GetGraph(QString())), nullptr);
    // copy() takes a deep copy, so the picture can still be compared after the view redraws.
    const QImage curves = view->Picture().copy();

    MenuItem(frame, "View", "Multiplex Bar Graph")->trigger();
    EXPECT_NE(dynamic_cast<CAESMultiplexGraph*>(multiplex.GetGraph(QString())), nullptr);
    // The choice is held both in the application's options and in GetViewOptions, and both must
    // agree.
    EXPECT_FALSE(app->m_viewOptions.m_bMultiplexSurveyGraph);
    EXPECT_FALSE(GetViewOptions().m_bMultiplexSurveyGraph);
    EXPECT_TRUE(MenuItem(frame, "View", "Multiplex Bar Graph")->isChecked());
    EXPECT_FALSE(MenuItem(frame, "View", "Multiplex Survey Graph")->isChecked());
    const QImage bars = view->Picture().copy();
    EXPECT_NE(bars, curves);

    MenuItem(frame, "View", "Multiplex Survey Graph")->trigger();
    EXPECT_NE(dynamic_cast<CAESMultiplexRegionGraph*>(multiplex.GetGraph(QString())), nullptr);
    EXPECT_TRUE(app->m_viewOptions.m_bMultiplexSurveyGraph);
    EXPECT_TRUE(MenuItem(frame, "View", "Multiplex Survey Graph")->isChecked());
    EXPECT_FALSE(MenuItem(frame, "View", "Multiplex Bar Graph")->isChecked());
    // Switching back must reproduce the first picture pixel for pixel.
    EXPECT_EQ(view->Picture(), curves);
}
