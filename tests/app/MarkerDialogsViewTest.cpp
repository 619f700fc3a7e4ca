// The marker dialogs reached through the view on a survey acquired on the simulated
// instrument: a click in tracking mode offers the elements under it and adds the chosen
// element's markers, the floating list follows the mouse and goes with OK, and Edit >
// Markers edits the survey's markers and replays its history.
#include "DocumentFixture.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/ElementTable.h"
#include "app/CommandIds.h"
#include "app/DlgMarkerSelectFloating.h"
#include "app/QuillonView.h"
#include "app/UpdateHints.h"
#include "dialogs/DlgAESMarkerSelect.h"
#include "dialogs/DlgMarkerEdit.h"
#include "dialogs/ElementListBox.h"
#include "graph/SurveyGraph.h"
#include "platform/CommandRouting.h"
#include "platform/draw/DrawContext.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"
#include "support/PumpEvents.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

using namespace platform;

namespace doctest {
namespace {

// The copper lines of the survey's range and two made-up lines beside Cu1.
const QByteArray kTable = "Cu1\t920\t918\t905\t935\t-\t-\t1\t5\t0.22\t-\t-\t-\r\n"
                          "Zn1\t912\t912\t900\t920\t-\t-\t1\t5\t0.3\t-\t-\t-\r\n"
                          "Ag9\t925\t925\t915\t935\t-\t-\t1\t5\t0.9\t-\t-\t-\r\n"
                          "Cu2\t849\t847\t835\t860\t-\t-\t1\t5\t0.35\t-\t-\t-\r\n"
                          "Cu3\t776\t774\t765\t785\t-\t-\t1\t5\t0.3\t-\t-\t-\r\n"
                          "Cu4\t60\t58\t50\t70\t-\t-\t1\t5\t0.1\t-\t-\t-\r\n";

class MarkerDialogsViewTest : public DocumentTest {
protected:
    static constexpr float kStart = 760.0f;
    static constexpr float kEnd = 960.0f;

    void SetUp() override
    {
        DocumentTest::SetUp();
        CElementTable::GetFolderPath(folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::WriteFileBytes(folder + "elem_aes.tbl", kTable));
        StartOnSimulator(2024);
        document = Document(0);
        auto made = std::make_unique<CAESSurvey>();
        made->LoadDefaults();
        ASSERT_EQ(made->SetParameters(kStart, kEnd, 1.0f, 20.0f, 1), 1);
        survey = made.get();
        document->m_acquisitions[0] = std::move(made);
        document->UpdateAllViews(nullptr, HINT_ACQUISITION_RESET);
        view = ShowActiveView();
        ASSERT_NE(view, nullptr);
        document->StartAcquisition();
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
        ASSERT_TRUE(survey->m_bComplete);
        graph = dynamic_cast<CSurveyGraph*>(view->GetShownGraph());
        ASSERT_NE(graph, nullptr);
        prompts.Clear();
    }
    void TearDown() override
    {
        DocumentTest::TearDown();
        QDir(folder).removeRecursively();
    }
    // A pixel over the survey's point at energy, halfway up the plot.
    QPoint PixelAt(float energy) const
    {
        CPoint position;
        EXPECT_TRUE(graph->PointToPositionZoomed(int(energy - kStart), &position, &view->GetZoom(), 0));
        const CRect plot = graph->GetPlotRect();
        return QPoint((position.x * view->width() + LOGICAL_EXTENT - 1) / LOGICAL_EXTENT + 1,
                      (plot.top + plot.bottom) / 2 * view->height() / LOGICAL_EXTENT);
    }
    QString Markers() const
    {
        QStringList text;
        for (const auto& marker : survey->m_markerList)
            text << QStringLiteral("%1 %2 %3").arg(marker->m_label).arg(double(marker->m_fX1)).arg(marker->m_bActive);
        return text.join(", ");
    }

    QString folder;
    CQuillonDoc* document = nullptr;
    CAESSurvey* survey = nullptr;
    CQuillonView* view = nullptr;
    CSurveyGraph* graph = nullptr;
};

} // namespace

TEST_F(MarkerDialogsViewTest, AClickOnTheCopperPeakWhileTrackingAddsTheCopperMarkers)
{
    app->m_bMarkAllElements = true;
    app->m_bMarkerDialogWhileTracking = false;
    QString energy, selected;
    testsupport::ModalAnswerer<CDlgAESMarkerSelect> answerer([&](CDlgAESMarkerSelect& dialog) {
        energy = dialog.findChild<QLabel*>(QStringLiteral("IDC_1807"))->text();
        const std::vector<int> rows = dialog.List()->SelectedRows();
        if (!rows.empty())
            selected = dialog.List()->item(rows.front())->text();
        dialog.findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
    });
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    ASSERT_TRUE(view->IsTracking());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, PixelAt(920.0f));
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(energy, "920 eV");
    EXPECT_EQ(selected, "918\tCu1\t905\t935\t0.22\t\t\t");
    // The chosen line at the point, the other copper lines of the range inactive at their
    // peaks (the data are not differentiated); Cu4 lies outside.
    EXPECT_EQ(Markers(), "Cu3 776 0, Cu2 849 0, Cu1 920 1");
}

TEST_F(MarkerDialogsViewTest, TheFloatingListFollowsTheMouseAndOkTakesItAwaySoThatAClickMarksAgain)
{
    app->m_bMarkerDialogWhileTracking = true;
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    auto* floating = dynamic_cast<CDlgMarkerSelectFloating*>(view->GetMarkerDialog());
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->objectName(), "IDD_377");
    EXPECT_EQ(floating->parentWidget(), view);
    EXPECT_TRUE(floating->isVisible());

    const QPoint at = PixelAt(920.0f);
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    EXPECT_EQ(floating->pos(), at);
    EXPECT_EQ(floating->findChild<QLabel*>(QStringLiteral("IDC_1807"))->text(), "920.00eV");
    // Added by peak, listed by name; the nearest is selected.
    EXPECT_EQ(floating->List()->Lines(), QStringList({"Ag9\t925", "Cu1\t918", "Zn1\t912"}));
    EXPECT_EQ(floating->List()->SelectedRows(), std::vector<int>({1}));

    // The release goes to the list, which takes the mouse; no selection opens.
    testsupport::ModalAnswerer<CDlgAESMarkerSelect> answerer([](CDlgAESMarkerSelect& dialog) { dialog.reject(); });
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    EXPECT_EQ(QWidget::mouseGrabber(), floating);
    EXPECT_EQ(answerer.answered, 0);

    // OK takes it away, the grab with it.
    QPointer<CDlgMarkerSelectFloating> gone(floating);
    floating->findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
    EXPECT_EQ(view->GetMarkerDialog(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // It deletes itself once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(view->IsTracking());
    QCoreApplication::sendEvent(view, &release);
    EXPECT_EQ(answerer.answered, 1);

    // Switched off and on again, tracking brings a new list; off takes it away.
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    ASSERT_NE(view->GetMarkerDialog(), nullptr);
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    EXPECT_EQ(view->GetMarkerDialog(), nullptr);

    // Without its element table there is no list, and tracking goes on without it.
    QDir(folder).removeRecursively();
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    EXPECT_TRUE(view->IsTracking());
    EXPECT_EQ(view->GetMarkerDialog(), nullptr);
}

TEST_F(MarkerDialogsViewTest, TheFloatingListFollowsMovesOverItselfUntilAReleaseHandsItTheMouse)
{
    app->m_bMarkerDialogWhileTracking = true;
    view->OnCmdMsg(ID_EDIT_MARK_TRACK);
    auto* floating = dynamic_cast<CDlgMarkerSelectFloating*>(view->GetMarkerDialog());
    ASSERT_NE(floating, nullptr);
    // Its heads, left to right; its lines stay the name and the differentiated peak.
    std::vector<std::pair<int, QString>> heads;
    for (const QLabel* head : floating->findChild<QWidget*>(QStringLiteral("IDC_1196"))->findChildren<QLabel*>())
        heads.emplace_back(head->mapTo(floating, QPoint()).x(), head->text());
    std::sort(heads.begin(), heads.end());
    QStringList headTexts;
    for (const auto& head : heads)
        headTexts << head.second;
    EXPECT_EQ(headTexts, QStringList({"Dif. Peak", "Peak", "Name", "Lower", "Upper"}));

    // Moves reach the widget under the mouse as the window system hands them to the main
    // window; after the first one the mouse lies on the list's top-left corner.
    QWidget* window = view->window();
    ASSERT_NE(window->windowHandle(), nullptr);
    const auto moveTo = [&](const QPoint& inView) { QTest::mouseMove(window->windowHandle(), view->mapTo(window, inView)); };
    const auto energy = [&] { return floating->findChild<QLabel*>(QStringLiteral("IDC_1807"))->text(); };
    const QPoint start = PixelAt(900.0f);
    moveTo(start);
    ASSERT_EQ(floating->pos(), start);
    const QString first = energy();
    QPoint at = start;
    QString previous = first;
    for (const QPoint step : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(12, 0), QPoint(12, 5)}) {
        SCOPED_TRACE(step.x() * 100 + step.y());
        at += step;
        moveTo(at);
        EXPECT_EQ(floating->pos(), at);
        if (step.x() > 4) { // a few pixels right: a point or more further along
            EXPECT_NE(energy(), previous);
            previous = energy();
        }
    }
    EXPECT_NE(energy(), first);
    EXPECT_EQ(floating->List()->Lines().front().count(QLatin1Char('\t')), 1);

    // A release hands it the mouse; then it stays put, and so does the cursor.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, view->mapTo(window, at));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, view->mapTo(window, at));
    EXPECT_EQ(QWidget::mouseGrabber(), floating);
    const QString held = energy();
    const int cursor = view->GetCursorIndex();
    moveTo(at + QPoint(30, 20));
    EXPECT_EQ(floating->pos(), at);
    EXPECT_EQ(energy(), held);
    EXPECT_EQ(view->GetCursorIndex(), cursor);
    // The next release, over the list, ends the grab; the list keeps still under the mouse
    // so that a line can be picked.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, view->mapTo(window, at + QPoint(30, 20)));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, view->mapTo(window, at + QPoint(30, 20)));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    moveTo(at + QPoint(40, 30));
    EXPECT_EQ(floating->pos(), at);
    // Back over the view, it follows the mouse again.
    const QPoint back = at - QPoint(40, 10);
    moveTo(back);
    EXPECT_EQ(floating->pos(), back);
    moveTo(back + QPoint(6, 6));
    EXPECT_EQ(floating->pos(), back + QPoint(6, 6));
}

TEST_F(MarkerDialogsViewTest, EditMarkersFromTheMenuEditsTheSurveysMarkersAndReplaysTheHistory)
{
    ASSERT_EQ(survey->AddMarker("Cu1", 920.0f, true), 1);
    ASSERT_EQ(survey->AddMarker("Cu2", 849.0f, true), 1);
    ASSERT_TRUE(survey->ApplyProcessing("Differentiate 5", true));
    ASSERT_TRUE(survey->ApplyProcessing("AtomicConcentration", true));
    const float before = survey->m_markerList.Find("Cu1")->m_fValue;
    ASSERT_GT(before, 0.0f);
    ASSERT_LT(before, 100.0f);

    QStringList labels;
    testsupport::ModalAnswerer<CDlgMarkerEdit> answerer([&](CDlgMarkerEdit& dialog) {
        QTreeWidget* tree = dialog.Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            labels << tree->topLevelItem(i)->text(0);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == "Cu2")
                tree->setCurrentItem(tree->topLevelItem(i));
        dialog.findChild<QPushButton*>(QStringLiteral("IDC_41"))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
    });
    QMenu* menu = OpenMenu(*app->GetMainFrame(), QStringLiteral("Edit"));
    ASSERT_NE(menu, nullptr);
    QAction* markers = nullptr;
    for (QAction* action : menu->actions())
        if (CCommandRouter::CommandId(action) == ID_EDIT_MARKERS)
            markers = action;
    ASSERT_NE(markers, nullptr);
    ASSERT_TRUE(markers->isEnabled());
    markers->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(labels.size(), 2);
    EXPECT_EQ(Markers(), "Cu1 920 1");
    // The concentration was computed again over the one marker left.
    EXPECT_FLOAT_EQ(survey->m_markerList.Find("Cu1")->m_fValue, 100.0f);
}

} // namespace doctest
