// A survey document on the simulated instrument as a user has it in the main window: the
// view draws the run point by point and the finished spectrum with its peaks where they
// belong; the Acquisition, Data, File and Edit menus start, stop, continue, process,
// revert, export, import and copy it.
#include "DocumentFixture.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESSurvey.h"
#include "app/CommandIds.h"
#include "app/QuillonDocCommands.h"
#include "app/QuillonView.h"
#include "dialogs/DlgAESSurveyEdit.h"
#include "dialogs/DlgContinue.h"
#include "dialogs/DlgEditData.h"
#include "dialogs/DlgShiftData.h"
#include "instrument/GunControlPanel.h"
#include "instrument/PaneDlgElectronGunControl.h"
#include "graph/Graph.h"
#include "platform/StringTable.h"
#include "platform/draw/DrawContext.h"
#include "support/FileBytes.h"
#include "support/KeyInput.h"
#include "support/ModalAnswerer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace platform;
using Commands = CQuillonDocCommands;

namespace doctest {
namespace {

void Pump() { QCoreApplication::processEvents(); }

// The survey's curve as the view draws it: the bluish pixels.
bool IsCurvePixel(QRgb pixel) { return qBlue(pixel) > 150 && qRed(pixel) < 110 && qGreen(pixel) < 110; }

class SurveyDocumentTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        StartOnSimulator(4711, ACQUISITION_TYPE_SURVEY);
        app->m_nDifferentiatePoints = 7;
        app->m_nSmoothPoints = 9;
        app->SaveAppProperties(); // the acquisitions read the saved options
        document = Document(0);
        // A fixed size, so that the picture has room for one column per electronvolt.
        QMdiSubWindow* child = app->GetMainFrame()->findChild<QMdiArea*>()->activeSubWindow();
        ASSERT_NE(child, nullptr);
        child->showNormal();
        child->resize(860, 560);
        Pump();
        prompts.Clear();
    }
    void TearDown() override
    {
        // A run left going is stopped before the application goes.
        if (document && Survey() && Survey()->m_bAcquiring) {
            Survey()->m_nStopRequest = STOP_NOW;
            EXPECT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; })) << "the run did not stop";
        }
        DocumentTest::TearDown();
    }

    CAESSurvey* Survey(CQuillonDoc* of = nullptr) const
    {
        return dynamic_cast<CAESSurvey*>((of ? of : document)->GetCurrentAcquisition());
    }
    CQuillonView* View() const { return app->GetMainFrame()->GetActiveDocView(); }

    // The item of the main window's menu as the user sees it when the menu opens.
    QAction* MenuItem(const QString& menuTitle, const QString& item)
    {
        if (QMenu* menu = OpenMenu(*app->GetMainFrame(), menuTitle)) {
            for (QAction* action : menu->actions()) {
                if (Plain(action->text()) == item)
                    return action;
            }
        }
        ADD_FAILURE() << "no item " << item.toStdString() << " in menu " << menuTitle.toStdString();
        static QAction none;
        return &none;
    }
    bool Enabled(const char* menu, const char* item)
    {
        return MenuItem(QString::fromLatin1(menu), QString::fromLatin1(item))->isEnabled();
    }
    // Chooses an enabled item; false when it is greyed.
    bool Choose(const char* menu, const char* item)
    {
        QAction* action = MenuItem(QString::fromLatin1(menu), QString::fromLatin1(item));
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    bool RunEnds() { return testsupport::PumpUntil([&] { return !app->m_bAcquiring; }); }
    // Acquisition > Start on a survey of start..end at 1 eV, run to its end.
    void AcquireSurvey(float start, float end)
    {
        ASSERT_EQ(Survey()->SetParameters(start, end, 1.0f, 20.0f, 1), 1);
        ASSERT_TRUE(Choose("Acquisition", "Start"));
        ASSERT_TRUE(RunEnds());
        ASSERT_TRUE(Survey()->m_bComplete);
    }
    // The values of a survey's raw curve 0, or of the curve 0 it shows, under its lock.
    static std::vector<float> Values(const CAESSurvey& survey, bool raw = true)
    {
        std::lock_guard lock(survey.DataMutex());
        const CData<float>& curve = raw ? *survey.GetRawCurve(0) : *survey.GetCurve(0);
        return std::vector<float>(curve.GetData(), curve.GetData() + curve.GetCount());
    }

    CQuillonDoc* document = nullptr;
    QTemporaryDir folder;
};

// The picture's columns of the survey graph's plot, and where the curve is in them.
struct PlotColumns {
    PlotColumns(const QImage& image, const CRect& plot, float first, float last)
        : left(plot.left * image.width() / LOGICAL_EXTENT)
        , right(plot.right * image.width() / LOGICAL_EXTENT)
        , first(first)
        , last(last)
    {
        top.assign(image.width(), -1);
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (IsCurvePixel(image.pixel(x, y))) {
                    top[x] = y;
                    break;
                }
            }
        }
    }
    int ColumnOf(float energy) const { return left + int(std::lround((energy - first) / (last - first) * (right - left))); }
    // The highest row of the curve about energy (within 4 eV either side).
    int PeakRow(float energy) const
    {
        int row = 1 << 20;
        for (int x = ColumnOf(energy - 4); x <= ColumnOf(energy + 4); ++x)
            if (top[x] >= 0)
                row = std::min(row, top[x]);
        return row;
    }
    // The mean top row over 3 eV about energy.
    double MeanRow(float energy) const
    {
        double sum = 0;
        int n = 0;
        for (int x = ColumnOf(energy - 1.5f); x <= ColumnOf(energy + 1.5f); ++x)
            if (top[x] >= 0)
                sum += top[x], ++n;
        return n ? sum / n : -1;
    }
    // How many pixels the curve stands above the chord 25 eV to either side of energy.
    double Bump(float energy) const { return (MeanRow(energy - 25) + MeanRow(energy + 25)) / 2 - PeakRow(energy); }
    // The last column with curve in it.
    int RightmostInk() const
    {
        for (int x = int(top.size()) - 1; x >= 0; --x)
            if (top[x] >= 0)
                return x;
        return -1;
    }

    int left, right;
    float first, last;
    std::vector<int> top;
};

TEST_F(SurveyDocumentTest, TheViewDrawsTheRunPointByPointAndThePeaksAtTheirEnergies)
{
    CQuillonView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetShownAcquisition(), Survey());
    ASSERT_EQ(Survey()->SetParameters(240.0f, 960.0f, 1.0f, 20.0f, 1), 1);
    const int points = 721;
    ASSERT_TRUE(Choose("Acquisition", "Start"));
    CGraph* graph = view->GetShownGraph();
    ASSERT_NE(graph, nullptr);

    // While the run goes on, the picture holds the curve up to the point stored last and
    // no further; it grows with the run without waiting for its end.
    int earlier = -1;
    for (int part : {3, 2}) {
        ASSERT_TRUE(testsupport::PumpUntil([&] { return Survey()->m_nLastStored >= points / part; }));
        const int stored = Survey()->m_nLastStored;
        const QImage picture = view->Picture();
        const PlotColumns columns(picture, graph->GetPlotRect(), 240.0f, 960.0f);
        const int rightmost = columns.RightmostInk();
        EXPECT_GT(rightmost, columns.ColumnOf(240.0f + float(points / part) * 0.8f)) << part;
        EXPECT_LT(rightmost, columns.ColumnOf(240.0f + float(stored) + 20.0f)) << part;
        EXPECT_GT(rightmost, earlier);
        earlier = rightmost;
        EXPECT_TRUE(Survey()->m_bAcquiring);
    }
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(Survey()->m_bComplete);

    // The finished spectrum across the whole plot, the carbon, oxygen and copper lines
    // standing out of the background at their energies and a stretch without lines flat.
    const QImage picture = view->Picture();
    const PlotColumns columns(picture, graph->GetPlotRect(), 240.0f, 960.0f);
    EXPECT_GE(columns.RightmostInk(), columns.ColumnOf(955.0f));
    for (float line : {272.0f, 503.0f, 920.0f}) {
        SCOPED_TRACE(line);
        EXPECT_GT(columns.Bump(line), 12.0);
    }
    EXPECT_LT(columns.Bump(430.0f), 7.0);
    EXPECT_LT(columns.Bump(640.0f), 7.0);

    // View > Zoom and a band over the left half of the plot: 240..600 eV fill the plot.
    ASSERT_TRUE(Choose("View", "Zoom"));
    EXPECT_TRUE(view->IsZoomArmed());
    const CRect plot = graph->GetPlotRect();
    const int width = picture.width(), height = picture.height();
    view->FinishZoomBand(CRect(plot.left * width / LOGICAL_EXTENT, plot.top * height / LOGICAL_EXTENT,
                               (plot.left + plot.right) / 2 * width / LOGICAL_EXTENT, plot.bottom * height / LOGICAL_EXTENT),
                         true);
    EXPECT_TRUE(view->IsZoomed());
    const QImage zoomedPicture = view->Picture();
    const PlotColumns zoomed(zoomedPicture, graph->GetPlotRect(), 240.0f, 600.0f);
    EXPECT_GT(zoomed.Bump(272.0f), 12.0);
    EXPECT_GT(zoomed.Bump(503.0f), 12.0);
    EXPECT_LE(zoomed.RightmostInk(), zoomed.right + 1);
    ASSERT_TRUE(Choose("View", "Restore"));
    EXPECT_FALSE(view->IsZoomed());
    EXPECT_EQ(view->Picture(), picture);
}

// The simulated instrument that holds the sweep's worker at the analyzer's return to
// 0 V once the test's condition holds, until the test lets it go (or the tests' patience
// has passed, so that a test that never lets it go cannot hang).
class HoldingBoard final : public platform::board::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    uint32_t DACDirect(uint32_t deviceIndex, uint16_t channel, uint16_t counts) override
    {
        if (channel == CSystemControl::DAC_ANALYZER && counts == 0 && holdWhen && holdWhen()) {
            std::unique_lock lock(m_mutex);
            m_holding = true;
            m_condition.wait_for(lock, std::chrono::milliseconds(testsupport::kPatienceMs), [&] { return m_released; });
            m_holding = false;
        }
        return ForwardingBackend::DACDirect(deviceIndex, channel, counts);
    }
    bool Holding()
    {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_condition.notify_all();
    }

    std::function<bool()> holdWhen; // set before the run starts

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_holding = false;
    bool m_released = false;
};

// The parts of a widget its paint events covered.
class PaintRecorder final : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint && recording)
            painted.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    bool recording = false;
    std::vector<QRegion> painted;

private:
    QWidget* m_widget;
};

// What the screen shows of a widget: its part of the window's last flushed picture.
QImage OnScreen(QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    return widget->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(SurveyDocumentTest, EachPointRepaintsOnlyAroundItselfAndAWholeRepaintShowsTheSame)
{
    auto board = std::make_shared<HoldingBoard>(simulator);
    platform::board::SetBackend(board);
    CQuillonView* view = View();
    ASSERT_NE(view, nullptr);
    const int points = 301;
    ASSERT_EQ(Survey()->SetParameters(30.0f, 330.0f, 1.0f, 20.0f, 1), 1);
    CAESSurvey* survey = Survey();
    board->holdWhen = [survey] { return survey->m_nLastStored == points - 1; };
    PaintRecorder recorder(view);
    view->Picture();
    Pump();

    // The run to its last point, with everything the window had to show of it shown.
    recorder.recording = true;
    ASSERT_TRUE(Choose("Acquisition", "Start"));
    const bool held = testsupport::PumpUntil([&] { return board->Holding(); });
    Pump();
    recorder.recording = false;
    struct Release {
        HoldingBoard& board;
        ~Release() { board.Release(); }
    } release{*board};
    ASSERT_TRUE(held);
    ASSERT_TRUE(survey->m_bAcquiring);

    // Most points are drawn in place, and those repaint a narrow strip, not the window
    // (which is repainted whole only as the vertical range grows).
    const QRect whole = view->rect();
    int narrow = 0, wide = 0;
    for (const QRegion& region : recorder.painted) {
        const QRect bounds = region.boundingRect();
        if (bounds.width() <= whole.width() / 10)
            ++narrow;
        else
            ++wide;
    }
    EXPECT_GT(narrow, 3 * wide) << narrow << " narrow, " << wide << " wide";
    EXPECT_GT(narrow, points / 4);

    // The screen, painted strip by strip, shows the picture as a repaint of the whole
    // window does (over the part of the view that is not covered).
    const QRect shown = view->visibleRegion().boundingRect();
    ASSERT_GT(shown.width(), whole.width() / 2);
    const QImage pieced = OnScreen(view).copy(shown);
    EXPECT_EQ(pieced, view->Picture().convertToFormat(QImage::Format_RGB32).copy(shown));
    view->repaint();
    EXPECT_EQ(OnScreen(view).copy(shown), pieced);

    board->Release();
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(survey->m_bComplete);
}

TEST_F(SurveyDocumentTest, TheViewsContextMenuAcquires)
{
    CQuillonView* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Survey()->SetParameters(240.0f, 300.0f, 1.0f, 20.0f, 1), 1);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(60, 40), view->mapToGlobal(QPoint(60, 40)));
    QCoreApplication::sendEvent(view, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parentWidget(), app->GetMainFrame());
    QAction* acquire = menu->actions().value(0);
    ASSERT_NE(acquire, nullptr);
    EXPECT_EQ(acquire->text(), QStringLiteral("&Acquire"));
    ASSERT_TRUE(acquire->isEnabled());
    menu->close();
    acquire->trigger();
    EXPECT_TRUE(app->m_bAcquiring);
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(Survey()->m_bComplete);
}

// Acquisition > Continue... asks for the sweeps in its dialog and runs that many more;
// Acquisition > Edit... crops the survey to the limits typed into its dialog.
TEST_F(SurveyDocumentTest, ContinueAndEditRunTheirDialogs)
{
    AcquireSurvey(60.0f, 560.0f);
    EXPECT_EQ(Survey()->m_nSweeps.load(), 1);
    const std::vector<float> firstSweep = Values(*Survey());
    testsupport::ModalAnswerer<CDlgSurveyContinue> continueAnswer([](CDlgSurveyContinue& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1108"))->text(), QStringLiteral("1"));
        dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1108"))->setText(QStringLiteral("2"));
        dialog.findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
    });
    ASSERT_TRUE(Choose("Acquisition", "Continue..."));
    EXPECT_EQ(continueAnswer.answered, 1);
    EXPECT_TRUE(Survey()->m_bAcquiring);
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(Survey()->m_bComplete);
    EXPECT_EQ(Survey()->m_nSweeps.load(), 3);
    const std::vector<float> continued = Values(*Survey());
    EXPECT_NE(continued, firstSweep);

    testsupport::ModalAnswerer<CDlgAESSurveyEdit> editAnswer([](CDlgAESSurveyEdit& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1001"))->text(), QStringLiteral("60.00"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1008"))->text(), QStringLiteral("560.00"));
        dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1001"))->setText(QStringLiteral("100"));
        dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1008"))->setText(QStringLiteral("500"));
        dialog.findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
    });
    ASSERT_TRUE(Choose("Acquisition", "Edit..."));
    EXPECT_EQ(editAnswer.answered, 1);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_FLOAT_EQ(Survey()->GetStartEnergy(), 100.0f);
    EXPECT_FLOAT_EQ(Survey()->GetEndEnergy(), 500.0f);
    EXPECT_EQ(Survey()->m_nPoints, 401);
    // The values of 100..500 eV stay as they were.
    EXPECT_EQ(Values(*Survey()), std::vector<float>(continued.begin() + 40, continued.begin() + 441));
}

TEST_F(SurveyDocumentTest, StartStopAndContinueFromTheAcquisitionMenu)
{
    EXPECT_FALSE(Enabled("Acquisition", "Stop"));
    EXPECT_FALSE(Enabled("Acquisition", "Stop Now"));
    EXPECT_FALSE(Enabled("Acquisition", "Continue..."));
    ASSERT_EQ(Survey()->SetParameters(240.0f, 400.0f, 1.0f, 20.0f, 2), 1);
    ASSERT_TRUE(Choose("Acquisition", "Start"));
    EXPECT_TRUE(app->m_bAcquiring);
    EXPECT_TRUE(MenuItem(QStringLiteral("Acquisition"), QStringLiteral("Start"))->isChecked());
    EXPECT_FALSE(Enabled("Acquisition", "Start"));
    EXPECT_FALSE(Enabled("File", "Import Text..."));

    // Stop is a check mark that asks for the end of the sweep; chosen again it is taken
    // back.
    ASSERT_TRUE(Choose("Acquisition", "Stop"));
    EXPECT_EQ(Survey()->m_nStopRequest, STOP_AT_END);
    EXPECT_TRUE(MenuItem(QStringLiteral("Acquisition"), QStringLiteral("Stop"))->isChecked());
    ASSERT_TRUE(Choose("Acquisition", "Stop"));
    EXPECT_EQ(Survey()->m_nStopRequest, STOP_NONE);

    // Stop Now asks first; No lets the run go on, Yes ends it at once, without data.
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Choose("Acquisition", "Stop Now"));
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(Commands::IDS_STOP_NOW_QUESTION));
    EXPECT_TRUE(Survey()->m_bAcquiring);
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Choose("Acquisition", "Stop Now"));
    ASSERT_TRUE(RunEnds());
    EXPECT_FALSE(Survey()->m_bComplete);
    EXPECT_FALSE(Enabled("Acquisition", "Continue..."));

    // A new run with Stop chosen ends after its first of two sweeps, with data.
    prompts.Clear();
    ASSERT_TRUE(Choose("Acquisition", "Start"));
    EXPECT_EQ(prompts.MessageCount(), 0u); // nothing to lose
    ASSERT_TRUE(Choose("Acquisition", "Stop"));
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(Survey()->m_bComplete);
    EXPECT_FALSE(MenuItem(QStringLiteral("Acquisition"), QStringLiteral("Stop"))->isChecked());
    const std::vector<float> firstSweep = Values(*Survey());
    ASSERT_EQ(firstSweep.size(), 161u);

    // Continue by one sweep (the continue dialog's answer), which holds the board like
    // Start: a second document cannot start meanwhile.
    document->GetCommands()->m_editContinue = [](CAcquisition&, float* additional) {
        *additional = 1.0f;
        return 1;
    };
    ASSERT_TRUE(Choose("Acquisition", "Continue..."));
    EXPECT_TRUE(app->m_bAcquiring);
    EXPECT_TRUE(Survey()->m_bAcquiring);
    CQuillonDoc* second = NewDocument();
    ASSERT_NE(second, nullptr);
    Pump();
    ASSERT_EQ(View()->GetShownAcquisition(), Survey(second));
    EXPECT_FALSE(Enabled("Acquisition", "Start"));
    EXPECT_TRUE(Enabled("File", "Import Text...")); // its own points are not running
    second->GetCommands()->StartAcquisition();      // as the settings dialog's Acquire would
    EXPECT_FALSE(Survey(second)->m_bAcquiring);
    // The running document refuses an import, with its reason.
    prompts.Clear();
    document->GetCommands()->OnImport();
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(Commands::IDS_IMPORT_WHILE_ACQUIRING));
    EXPECT_TRUE(prompts.FileRequests().empty());
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(Survey()->m_bComplete);
    EXPECT_FALSE(Survey(second)->m_bComplete);
    // The continued curve is the mean of both sweeps: near the first, not the same.
    const std::vector<float> bothSweeps = Values(*Survey());
    ASSERT_EQ(bothSweeps.size(), firstSweep.size());
    EXPECT_NE(bothSweeps, firstSweep);
    for (size_t i = 0; i < firstSweep.size(); i += 40)
        EXPECT_NEAR(bothSweeps[i], firstSweep[i], 0.1 * firstSweep[i] + 20) << i;

    // Starting over asks before the data go.
    app->GetMainFrame()->findChild<QMdiArea*>()->activatePreviousSubWindow();
    Pump();
    ASSERT_EQ(View()->GetShownAcquisition(), Survey());
    prompts.Clear();
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Choose("Acquisition", "Start"));
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(Commands::IDS_ACQUIRE_DELETES_DATA));
    EXPECT_FALSE(app->m_bAcquiring);
    EXPECT_EQ(Values(*Survey()), bothSweeps);
}

TEST_F(SurveyDocumentTest, ProcessingExportImportAndCopyFromTheMenus)
{
    EXPECT_FALSE(Enabled("Data", "Revert to Raw Data"));
    AcquireSurvey(240.0f, 560.0f);
    const std::vector<float> raw = Values(*Survey());

    // Smooth, then differentiate: each leaves its line in the history and the view shows
    // the processed curve; a differentiated survey cannot be differentiated again.
    EXPECT_FALSE(Enabled("Data", "Atomic Concentration")); // not differentiated
    const QImage rawPicture = View()->Picture();
    ASSERT_TRUE(Choose("Data", "Smooth"));
    EXPECT_EQ(Survey()->GetHistory(), QStringLiteral("Smooth 9\n"));
    ASSERT_TRUE(Choose("Data", "Differentiate"));
    EXPECT_EQ(Survey()->GetHistory(), QStringLiteral("Smooth 9\nDifferentiate 7\n"));
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(Enabled("Data", "Differentiate"));
    EXPECT_FALSE(Enabled("Data", "Differentiate / Smooth"));
    EXPECT_NE(View()->Picture(), rawPicture);
    EXPECT_EQ(Values(*Survey()), raw); // the raw data stay
    EXPECT_NE(Values(*Survey(), false), raw);
    // With an element marked, the concentrations can be worked out.
    EXPECT_FALSE(Enabled("Data", "Atomic Concentration"));
    ASSERT_EQ(Survey()->AddMarker(QStringLiteral("C"), 272.0f, true), 1);
    EXPECT_TRUE(Enabled("Data", "Atomic Concentration"));

    // Revert asks; No keeps the processing, Yes goes back to the raw curve.
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Choose("Data", "Revert to Raw Data"));
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(Commands::IDS_REVERT_QUESTION));
    EXPECT_TRUE(Survey()->IsProcessed());
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(Choose("Data", "Revert to Raw Data"));
    EXPECT_FALSE(Survey()->IsProcessed());
    EXPECT_TRUE(Survey()->GetHistory().isEmpty());
    EXPECT_EQ(Values(*Survey(), false), raw);
    EXPECT_FALSE(Enabled("Data", "Revert to Raw Data"));
    ASSERT_TRUE(Choose("Data", "Differentiate / Smooth"));
    EXPECT_EQ(Survey()->GetHistory(), QStringLiteral("Differentiate 7\nSmooth 9\n"));
    ASSERT_TRUE(Choose("Data", "Revert to Raw Data")); // answered Yes: the default answer
    EXPECT_FALSE(Survey()->IsProcessed());

    // Export as text and as DIF; Copy as ASCII Text puts the text form on the clipboard.
    prompts.Clear();
    const QString path = folder.filePath(QStringLiteral("survey"));
    prompts.QueueFile(path, 1);
    ASSERT_TRUE(Choose("File", "Export as Text..."));
    const QByteArray text = testsupport::ReadFileBytes(path + QStringLiteral(".txt"));
    ASSERT_FALSE(text.isEmpty());
    prompts.QueueFile(path, 2);
    ASSERT_TRUE(Choose("File", "Export as Text..."));
    EXPECT_FALSE(testsupport::ReadFileBytes(path + QStringLiteral(".dif")).isEmpty());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Choose("Edit", "Copy as ASCII Text"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(text));

    // Imported into a new document, the text gives the same survey back.
    CQuillonDoc* second = NewDocument();
    ASSERT_NE(second, nullptr);
    Pump();
    ASSERT_EQ(View()->GetShownAcquisition(), Survey(second));
    prompts.Clear();
    prompts.QueueFile(path + QStringLiteral(".txt"));
    ASSERT_TRUE(Choose("File", "Import Text..."));
    EXPECT_EQ(prompts.MessageCount(), 0u); // nothing to overwrite, nothing wrong
    CAESSurvey* imported = Survey(second);
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(imported->m_bComplete);
    EXPECT_EQ(imported->GetStartEnergy(), 240.0f);
    EXPECT_EQ(imported->GetEndEnergy(), 560.0f);
    ASSERT_NE(imported->GetRawCurve(0), nullptr);
    const std::vector<float> back = Values(*imported);
    ASSERT_EQ(back.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        ASSERT_NEAR(back[i], raw[i], 0.5f + 1e-4f * std::fabs(raw[i])) << i;
    EXPECT_TRUE(second->IsModified());
    EXPECT_EQ(View()->GetShownAcquisition(), imported);
    const QImage picture = View()->Picture(); // drawn first: the plot is laid out as it draws
    const PlotColumns columns(picture, View()->GetShownGraph()->GetPlotRect(), 240.0f, 560.0f);
    EXPECT_GT(columns.Bump(272.0f), 12.0); // the view shows what came in

    // Importing over data asks first.
    prompts.QueueAnswer(IDNO);
    ASSERT_TRUE(Choose("File", "Import Text..."));
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(Commands::IDS_IMPORT_OVERWRITE));
    EXPECT_EQ(Survey(second), imported);
}

// A newcomer's gun is off: it is switched on from the main window's docking pane, as a
// user does, before the survey is acquired.
class GunPaneSurveyTest : public SurveyDocumentTest {
protected:
    void SetUp() override
    {
        SurveyDocumentTest::SetUp();
        CSystemControl& control = *app->m_pSystemControl;
        control.BeamOff();
        control.FilamentOff();
        control.WaitMilliseconds(30000);
        prompts.Clear();
    }
    template <class T = QWidget>
    T* PaneControl(unsigned id) const
    {
        T* widget = app->GetMainFrame()->GunControlPane()->findChild<T*>(QStringLiteral("IDC_%1").arg(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
};

TEST_F(GunPaneSurveyTest, TheGunSwitchedOnFromThePaneGivesTheCarbonOxygenAndCopperLines)
{
    CSystemControl& control = *app->m_pSystemControl;
    QDockWidget* pane = app->GetMainFrame()->GunControlPane();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->windowTitle(), "Electron Gun Control");

    // The first filament "On" of the run offers the warm-up; without it the filament
    // stays off until the next click.
    prompts.QueueAnswer(IDNO);
    PaneControl<QAbstractButton>(1736)->click();
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, LoadStringResource(4));
    EXPECT_FALSE(control.m_bFilamentOn);
    PaneControl<QAbstractButton>(1736)->click();
    ASSERT_TRUE(control.m_bFilamentOn);
    testsupport::Type(PaneControl<QLineEdit>(1718), QStringLiteral("0.780"));
    testsupport::Type(PaneControl<QLineEdit>(1714), QStringLiteral("3000"));
    PaneControl<QAbstractButton>(1735)->click();
    ASSERT_TRUE(control.m_bBeamOn);
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 3000.0);
    EXPECT_TRUE(PaneControl<QAbstractButton>(1735)->isChecked());
    // The filament warms; the pane's poll shows the emission.
    control.WaitMilliseconds(30000);
    QLineEdit* emission = PaneControl<QLineEdit>(1721);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !emission->text().isEmpty(); }));
    EXPECT_GT(emission->text().toDouble(), 5.0);
    EXPECT_EQ(prompts.MessageCount(), 1u);

    AcquireSurvey(240.0f, 960.0f);
    CQuillonView* view = View();
    const QImage picture = view->Picture();
    const PlotColumns columns(picture, view->GetShownGraph()->GetPlotRect(), 240.0f, 960.0f);
    for (float line : {272.0f, 503.0f, 920.0f}) {
        SCOPED_TRACE(line);
        EXPECT_GT(columns.Bump(line), 12.0);
    }
    EXPECT_LT(columns.Bump(430.0f), 7.0);
}

TEST_F(GunPaneSurveyTest, TheMainFrameLocksThePaneAndShowsItsStandby)
{
    CSystemControl& control = *app->m_pSystemControl;
    CMainFrame& frame = *app->GetMainFrame();
    control.m_dFilamentOperatingCurrent = 0.78;
    control.m_dFilamentStandbyCurrent = 0.6;
    frame.GunControlPane()->Dialog()->Panel().m_bWarmUpOffer = false;
    PaneControl<QAbstractButton>(1736)->click();
    testsupport::Type(PaneControl<QLineEdit>(1718), QStringLiteral("0.700"));
    PaneControl<QAbstractButton>(1735)->click();
    ASSERT_TRUE(PaneControl<QAbstractButton>(1735)->isChecked());

    frame.LockGunControlPane(true);
    for (unsigned id : {1735u, 1756u, 1736u, 1738u, 1714u, 1718u, 1302u, 1749u})
        EXPECT_FALSE(PaneControl(id)->isEnabled()) << id;
    EXPECT_FALSE(PaneControl<QAbstractButton>(1735)->isChecked());
    EXPECT_FALSE(PaneControl<QAbstractButton>(1736)->isChecked());
    // A conditioning that ends in standby, then its window goes.
    control.SetStandby(true);
    frame.SetGunPaneStandby(true);
    frame.LockGunControlPane(false);
    EXPECT_EQ(PaneControl<QLineEdit>(1718)->text(), "0.780");
    EXPECT_TRUE(PaneControl<QAbstractButton>(1302)->isChecked());
    EXPECT_TRUE(PaneControl(1302)->isEnabled());
    EXPECT_FALSE(PaneControl(1735)->isEnabled());
    // Leaving standby from the pane.
    PaneControl<QAbstractButton>(1302)->click();
    EXPECT_FALSE(control.m_bStandby);
    EXPECT_TRUE(PaneControl<QAbstractButton>(1735)->isChecked());
}

// Data > Edit Raw Data... and Shift... as a user has them: the edit dialog changes one
// raw value and the history is replayed on it; a recorded shift adds "Shift %g" to the
// history, a raw shift moves the curve. Answers come from the dialogs' own controls.
class EditDataCommandsTest : public SurveyDocumentTest {
protected:
    // Edit Raw Data... with value typed at point index, confirmed.
    void EditRawValue(int index, const QString& value)
    {
        testsupport::ModalAnswerer<CDlgEditData> answerer([&](CDlgEditData& dialog) {
            dialog.findChild<QListWidget*>(QStringLiteral("IDC_1614"))->setCurrentRow(index);
            testsupport::Type(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1000")), value);
            dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_1251"))->click();
            prompts.QueueAnswer(IDOK);
            dialog.findChild<QAbstractButton*>(QStringLiteral("IDOK"))->click();
        });
        ASSERT_TRUE(Choose("Data", "Edit Raw Data..."));
        EXPECT_EQ(answerer.answered, 1);
    }
    // Shift... by shift, of the raw data or recorded, confirmed.
    void ShiftBy(const QString& shift, bool raw)
    {
        testsupport::ModalAnswerer<CDlgShiftData> answerer([&](CDlgShiftData& dialog) {
            testsupport::Type(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1000")), shift);
            dialog.findChild<QRadioButton*>(QLatin1String(raw ? "IDC_1256" : "IDC_1255"))->click();
            prompts.QueueAnswer(IDOK);
            dialog.findChild<QAbstractButton*>(QStringLiteral("IDOK"))->click();
        });
        ASSERT_TRUE(Choose("Data", "Shift..."));
        EXPECT_EQ(answerer.answered, 1);
    }
    static std::vector<float> RawValues(const CAcquisition& acquisition)
    {
        std::lock_guard lock(acquisition.DataMutex());
        const CData<float>* curve = nullptr;
        if (const auto* survey = dynamic_cast<const CSurvey*>(&acquisition))
            curve = survey->GetRawCurve(0);
        else if (const auto* alignment = dynamic_cast<const CAlignment*>(&acquisition))
            curve = alignment->GetRawCurve(0);
        return curve ? std::vector<float>(curve->GetData(), curve->GetData() + curve->GetCount())
                     : std::vector<float>();
    }
    // The checks on a completed acquisition of the current document.
    void EditAndShift(CAcquisition& acquisition)
    {
        ASSERT_TRUE(Enabled("Data", "Edit Raw Data..."));
        ASSERT_TRUE(Enabled("Data", "Shift..."));
        const std::vector<float> acquired = RawValues(acquisition);
        ASSERT_GT(acquired.size(), 10u);

        // A processed view, then one raw value edited: the history is replayed on it.
        ASSERT_TRUE(Choose("Data", "Smooth"));
        const QString smoothed = acquisition.GetHistory();
        ASSERT_FALSE(smoothed.isEmpty());
        EditRawValue(5, QStringLiteral("123456"));
        std::vector<float> edited = acquired;
        edited[5] = 123456.0f;
        EXPECT_EQ(RawValues(acquisition), edited);
        EXPECT_EQ(acquisition.GetHistory(), smoothed);
        {
            std::lock_guard lock(acquisition.DataMutex());
            const CData<float>* shown = nullptr;
            if (auto* survey = dynamic_cast<CSurvey*>(&acquisition))
                shown = survey->GetCurve(0);
            else if (auto* alignment = dynamic_cast<CAlignment*>(&acquisition))
                shown = alignment->GetCurve(0);
            ASSERT_NE(shown, nullptr);
            EXPECT_GT(shown->GetAt(5), acquired[5] + 1000.0f); // the smoothed peak of the edit
        }

        // A recorded shift is one more line of the history; the raw data stay.
        ShiftBy(QStringLiteral("3"), false);
        EXPECT_EQ(acquisition.GetHistory(), smoothed + QStringLiteral("Shift 3\n"));
        EXPECT_EQ(RawValues(acquisition), edited);
        EXPECT_TRUE(app->m_bShiftDataRecorded);
        EXPECT_EQ(app->m_fShiftData, 3.0f);

        // A shift of the raw data moves the curve by whole points.
        ShiftBy(QStringLiteral("2"), true);
        const std::vector<float> moved = RawValues(acquisition);
        ASSERT_EQ(moved.size(), edited.size());
        EXPECT_EQ(moved[7], 123456.0f);
        EXPECT_EQ(moved[0], edited[0]);
        for (size_t i = 2; i < moved.size(); ++i)
            ASSERT_EQ(moved[i], edited[i - 2]) << i;
        EXPECT_FALSE(app->m_bShiftDataRecorded);
        EXPECT_EQ(app->m_fShiftData, 2.0f);
    }
};

TEST_F(EditDataCommandsTest, OnASurveyEditRawDataAndShiftChangeTheDataAndAreOffDuringAContinue)
{
    EXPECT_FALSE(Enabled("Data", "Edit Raw Data..."));
    EXPECT_FALSE(Enabled("Data", "Shift..."));
    AcquireSurvey(240.0f, 300.0f);
    EditAndShift(*Survey());

    // While a Continue fills the raw curve both are off.
    document->GetCommands()->m_editContinue = [](CAcquisition&, float* additional) {
        *additional = 1.0f;
        return 1;
    };
    ASSERT_TRUE(Choose("Acquisition", "Continue..."));
    ASSERT_TRUE(Survey()->m_bAcquiring);
    EXPECT_TRUE(Survey()->m_bComplete);
    EXPECT_FALSE(Enabled("Data", "Edit Raw Data..."));
    EXPECT_FALSE(Enabled("Data", "Shift..."));
    EXPECT_EQ(Survey()->EditData(QString(), 0), 2);
    float shift = 1.0f;
    bool record = true;
    EXPECT_EQ(Survey()->ShiftData(QString(), 0x7FFFFFFF, &shift, &record), 2);
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(Enabled("Data", "Edit Raw Data..."));
}

TEST_F(EditDataCommandsTest, OnAnAlignmentEditRawDataAndShiftChangeTheData)
{
    app->m_nAcquisitionType = ACQUISITION_TYPE_ALIGNMENT;
    CQuillonDoc* aligning = NewDocument();
    ASSERT_NE(aligning, nullptr);
    Pump();
    auto* alignment = dynamic_cast<CAESAlignment*>(aligning->GetCurrentAcquisition());
    ASSERT_NE(alignment, nullptr);
    ASSERT_EQ(View()->GetShownAcquisition(), alignment);
    ASSERT_TRUE(alignment->SetParameters(1950.0f, 1969.0f, 1.0f, 5.0f));
    ASSERT_TRUE(Choose("Acquisition", "Start"));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            std::lock_guard<std::recursive_mutex> lock(alignment->DataMutex());
            return alignment->GetPreviousSweep() && alignment->GetPreviousSweep()->GetCount() == 20;
        }));
    EXPECT_FALSE(Enabled("Data", "Edit Raw Data..."));
    ASSERT_TRUE(aligning->OnCmdMsg(ID_ACQUISITION_STOP_AT_END));
    ASSERT_TRUE(RunEnds());
    ASSERT_TRUE(alignment->m_bComplete);
    EditAndShift(*alignment);
}

} // namespace
} // namespace doctest
