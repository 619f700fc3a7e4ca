// The "Multiplier Properties" sheet driven by its controls' names: the state at opening,
// Auto EMS enabling, the range checks in the page's order, the refusals of Acquire Gain
// Curve; on the simulated instrument with the manual clock the gain curve and its knee,
// a cancelled run, the plot's tracking and click, and OK writing section 3. The plot's
// geometry as tables.
#include "ControllerTest.h"
#include "SheetFieldOrder.h"

#include "instrument/DlgMultiplier.h"
#include "instrument/GainCurvePlot.h"
#include "instrument/PageMultiplierAES.h"
#include "platform/NumberFormat.h"
#include "platform/board/SimulatedBoard.h"
#include "support/Controls.h"
#include "support/KeyInput.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using testsupport::Child;
using testsupport::Type;

namespace {

// ---- The plot's geometry ---------------------------------------------------------------

CGainCurve CurveOf(std::initializer_list<float> values)
{
    // Sets each value in the order given, each with a second argument of -1, so the expected
    // points in the plot tests follow directly from the list.
    CGainCurve curve;
    for (float v : values)
        curve.Set(v, -1);
    return curve;
}

TEST(GainCurvePlot, PlotRectangleLeavesRoomForTheLabels)
{
    // The 400 by 300 area shrinks by 30 on the left, 20 on the right, 15 at the top and 27 at the
    // bottom.
    const gaincurve::Rect plot = gaincurve::PlotRect({0, 0, 400, 300}, {20, 30, 12, 3});
    EXPECT_EQ(plot.left, 30);
    EXPECT_EQ(plot.top, 15);
    EXPECT_EQ(plot.right, 380);
    EXPECT_EQ(plot.bottom, 273);
}

// The grid step grows with the span: 100 V up to 400 V, 200 V at 600 V, and 500 V at 1200 V. Lines
// fall only on multiples of the step above the start, and at the maximum only when the maximum is
// itself a multiple.
TEST(GainCurvePlot, GridStepsFollowTheSpan)
{
    struct Case {
        double start, maximum;
        std::vector<std::pair<int, double>> lines; // x, label
    };
    // The plot is 600 pixels wide from x = 10. For 500 to 900 V that is 1.5 px per volt, so 600 V
    // lands at 10 + 100 × 1.5 = 160.
    const gaincurve::Rect plot{10, 0, 610, 100};
    // The start (500) never gets a line, and 1700 is no multiple of 500, so the last case ends at
    // 1500 (x = 10 + 1000 × 0.5 = 510). An empty or reversed span gives no lines.
    const Case cases[] = {
        {500, 900, {{160, 600}, {310, 700}, {460, 800}, {610, 900}}}, // 400 V: every 100 V
        {500, 1100, {{210, 700}, {410, 900}, {610, 1100}}},           // 600 V: every 200 V, three
        {500, 1700, {{260, 1000}, {510, 1500}}},                      // 1200 V: every 500 V, two
        {500, 550, {}},                                               // less than one step
        {500, 500, {}},
        {900, 500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum - c.start);
        std::vector<std::pair<int, double>> lines;
        // Keeps only each line's x and label, so whole vectors can be compared with the table.
        for (const gaincurve::GridLine& g : gaincurve::Grid(plot, c.start, c.maximum))
            lines.emplace_back(g.x, g.voltage);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(GainCurvePlot, PointsSpanThePlotAndAFlatCurveLiesOnTheBottom)
{
    using P = gaincurve::Point;
    // x runs from 10 to 110 and y from 20 (top) to 120 (bottom). Points are spread evenly by index
    // over the width, and rise with the value above the curve's minimum.
    const gaincurve::Rect plot{10, 20, 110, 120};
    struct Case {
        const char* name;
        CGainCurve curve;
        std::vector<P> points;
    };
    // In the "scaled" case the range is 1000 to 5000. So 3000 sits halfway (y = 70) and 2000 a
    // quarter up (y = 95). Four points sit at x = 10, 43.3, 76.7 and 110, which round to 10, 43,
    // 77 and 110. Equal values have no range and lie on the bottom; fewer than two values draw
    // nothing.
    const Case cases[] = {
        {"rising", CurveOf({0, 50, 100}), {{10, 120}, {60, 70}, {110, 20}}},
        {"scaled", CurveOf({1000, 3000, 2000, 5000}), {{10, 120}, {43, 70}, {77, 95}, {110, 20}}},
        {"all equal", CurveOf({5, 5, 5, 5}), {{10, 120}, {43, 120}, {77, 120}, {110, 120}}},
        {"one value", CurveOf({7}), {}},
        {"empty", CGainCurve(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gaincurve::CurvePoints(plot, c.curve), c.points);
    }
}

TEST(GainCurvePlot, DefaultVoltageLineAndPointerMapping)
{
    const gaincurve::Rect narrow{10, 0, 110, 50};
    // 1000 V is halfway through 500 to 1500, so the line sits halfway across the plot, at 10 + 50.
    EXPECT_EQ(gaincurve::DefaultVoltageX(narrow, 500, 1500, 1000), 60);
    EXPECT_EQ(gaincurve::DefaultVoltageX(narrow, 500, 1500, 500), 10);
    // A start equal to the maximum leaves no span; 0 stands for "no line".
    EXPECT_EQ(gaincurve::DefaultVoltageX(narrow, 500, 500, 500), 0); // no span: no line

    struct Case {
        gaincurve::Rect plot;
        int x;
        double start, maximum, step, volts;
    };
    // A width of 1000 pixels over 1000 to 2000 V gives one volt per pixel, so x = 503 reads as
    // 1503 V.
    const gaincurve::Rect plot{0, 0, 1000, 100};
    // The result is always strictly above the pointer's voltage: 1500 goes to 1510, not 1500. The
    // step is cut to whole volts (10.9 acts as 10). A step below 1 V, no span or no width all give
    // 0.
    const Case cases[] = {
        {plot, 503, 1000, 2000, 10, 1510},   // 1503 V: the next multiple of 10 above
        {plot, 500, 1000, 2000, 10, 1510},   // 1500 V: a multiple, one step on
        {plot, 0, 1000, 2000, 25, 1025},
        {plot, 503, 1000, 2000, 10.9, 1510}, // the step in whole volts
        {plot, 503, 1000, 2000, 0.5, 0},     // below 1 V: no mapping
        {plot, 503, 1000, 2000, 0, 0},
        {plot, 503, 1000, 1000, 10, 0},      // no span
        {{5, 0, 5, 10}, 5, 1000, 2000, 10, 0}, // no width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " step " << c.step);
        EXPECT_EQ(gaincurve::XToVoltage(c.plot, c.x, c.start, c.maximum, c.step), c.volts);
    }
}

// ---- The sheet -------------------------------------------------------------------------

QString RangeMessage(const char* name, const char* low, const char* high)
{
    // The bounds are passed as the exact strings the page shows, so "1399" and "0.5"-style limits
    // can be checked verbatim.
    return QStringLiteral("You have entered a value outside the range for %1. Please enter a value between %2 and %3.")
        .arg(QLatin1String(name), QLatin1String(low), QLatin1String(high));
}

// Looks through the top-level windows for the progress window by object name. It returns nullptr
// once that window has closed, which the tests use to prove that no run started or that a run
// finished.
QWidget* StatusWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("IDD_189"))
            return w;
    return nullptr;
}

// Asked before every gain curve run. Answering No ends the click with no curve.
const QString BEAM_CURRENT_QUESTION =
    QStringLiteral("Is the beam current at or below 10nA?\n(Higher beam current may damage the multiplier.)");

class MultiplierSheetTest : public ControllerTest {
protected:
    // The simulated board with a fixed seed lets the acquired curve, its length and its knee
    // repeat from run to run.
    void SetUp() override
    {
        ControllerTest::SetUp();
        platform::board::SimulatorConfig config;
        config.seed = 20240611;
        sim = std::make_shared<platform::board::SimulatedBoard>(config);
        platform::board::SetBackend(sim);
        // The controller is created only after the simulated backend is in place.
        control = std::make_unique<CSystemControl>();
    }
    void TearDown() override
    {
        // The sheet, built on *control, is destroyed before the controller.
        sheet.reset();
        control.reset();
        ControllerTest::TearDown();
    }
    void Open()
    {
        // Fills the page from the controller as the opener does. The fixed position lets later
        // checks prove that the sheet comes back to the same place after a run hides it.
        sheet = std::make_unique<CDlgMultiplier>(*control);
        control->FillMultiplierPage(*sheet->Page());
        sheet->move(100, 80);
        sheet->show();
    }
    CPageMultiplierAES& Page() { return *sheet->Page(); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(*sheet, name); }
    QString Text(const char* name) { return Edit(name)->text(); }
    // Takes any widget, so the frames and the plot area can be checked as well as the edits.
    bool Enabled(const char* name) { return Child<QWidget>(*sheet, name)->isEnabled(); }
    void Click(const char* name) { testsupport::Click(*sheet, name); }
    // About 10 nA on the sample.
    void GunAtTenNanoamps() { DriveGunOutputs(*control, 0.695, 3000, true); }

    testsupport::ScopedPrompts prompts;
    std::shared_ptr<platform::board::SimulatedBoard> sim;
    std::unique_ptr<CSystemControl> control;
    std::unique_ptr<CDlgMultiplier> sheet;
};

TEST_F(MultiplierSheetTest, OpensWithWholeValuesAndAutoEmsEnablesOnlyItsFrames)
{
    // Values are shown as whole numbers: 33.4 shows as "33".
    control->m_dMultiplierSetpointPercentAlign = 33.4;
    // 7.5 shows as "8" in IDC_1209, rounded rather than cut.
    control->m_dGainCurveVoltagePerStep = 7.5;
    Open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Multiplier Properties"));
    EXPECT_EQ(Child<QWidget>(*sheet, "IDD_178")->windowTitle(), QStringLiteral("AES"));
    const std::pair<const char*, const char*> texts[] = {
        {"IDC_1004", "33"},  {"IDC_1010", "80"},   {"IDC_1015", "50"}, {"IDC_1407", "50"},
        {"IDC_1105", "500"}, {"IDC_1201", "1400"}, {"IDC_1209", "8"},  {"IDC_1402", "25"},
        {"IDC_1917", "1000"}, {"IDC_1916", "1250"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(Text(name), QLatin1String(text)) << name;
    auto* autoEms = Child<QCheckBox>(*sheet, "IDC_1307");
    EXPECT_TRUE(autoEms->isChecked());
    EXPECT_FALSE(Child<QPushButton>(*sheet, "ID_APPLY_NOW")->isEnabled());

    const char* framed[] = {"IDC_SETPOINTS_FRAME", "IDC_GAIN_CURVE_FRAME", "IDC_1004", "IDC_1010", "IDC_1015",
                            "IDC_1407", "IDC_1105", "IDC_1201", "IDC_1209", "IDC_1402", "IDC_1917"};
    const char* free[] = {"IDC_1916", "IDC_2101", "IDC_1918"};
    // The box starts checked. The first click turns Auto EMS off and disables every framed
    // control; the second turns it back on. The plot, the default voltage and the acquire button
    // stay enabled both ways.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        autoEms->click();
        EXPECT_EQ(Page().m_bAutoEms, on);
        for (const char* name : framed)
            EXPECT_EQ(Enabled(name), on) << name;
        for (const char* name : free)
            EXPECT_TRUE(Enabled(name)) << name;
    }
    // Off at opening: the frames start disabled.
    control->m_bMultiplierAutoEms = false;
    Open();
    EXPECT_FALSE(Child<QCheckBox>(*sheet, "IDC_1307")->isChecked());
    EXPECT_FALSE(Enabled("IDC_1105"));
    EXPECT_TRUE(Enabled("IDC_1918"));
}

TEST_F(MultiplierSheetTest, OkChecksTheFieldsInThePagesOrder)
{
    // Each row gives the field, a value it refuses, the exact range message, and a value it then
    // accepts. The accepted values are left in place for the OK below.
    const std::vector<RefusedField> fields = {
        {"IDC_1004", "101", RangeMessage("VF Setpoint Align", "0", "100"), "100"},
        {"IDC_1010", "-1", RangeMessage("VF Setpoint Survey", "0", "100"), "0"},
        {"IDC_1015", "150", RangeMessage("VF Setpoint Profile", "0", "100"), "45"},
        {"IDC_1407", "100.5", RangeMessage("VF Setpoint Multiplex", "0", "100"), "55"},
        {"IDC_1105", "3001", RangeMessage("Starting Voltage", "0", "3000"), "600"},
        {"IDC_1201", "2600", RangeMessage("Maximum Voltage", "0", "2500"), "1300"},
        {"IDC_1209", "101", RangeMessage("Voltage/Step", "0", "100"), "10"},
        {"IDC_1402", "5", RangeMessage("Time/Step", "10", "500"), "50"},
        {"IDC_1917", "3500", RangeMessage("Analyzer Energy", "0", "3000"), "1030"},
        {"IDC_1916", "-5", RangeMessage("Default Voltage", "0", "3000"), "1150"},
    };
    Open();
    ExpectRefusedInOrder(*sheet, prompts, fields);
    // With every field now in range, OK closes the sheet with no prompt and the page holds the
    // typed values.
    prompts.Clear();
    Click("IDOK");
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(Page().m_fSetpointMultiplex, 55.0f);
    EXPECT_EQ(Page().m_fDefaultVoltage, 1150.0f);
}

TEST_F(MultiplierSheetTest, AcquireRefusesASubVoltStepAndAStartAtTheMaximum)
{
    struct Case {
        const char* start;
        const char* step;
        QString message;
    };
    // Acquiring is stricter than the page. The step must be at least 1 V where the page allows 0,
    // and the start must lie below the maximum (1400, so at most 1399). A step of -1 already fails
    // the page's 0 to 100 check, so that message comes first.
    const Case cases[] = {
        {"500", "0.5", RangeMessage("Voltage/Step", "1", "100")},
        {"500", "0", RangeMessage("Voltage/Step", "1", "100")},
        {"1400", "5", RangeMessage("Starting Voltage", "0", "1399")},
        {"1500", "5", RangeMessage("Starting Voltage", "0", "1399")},
        // The page's own checks come first.
        {"500", "-1", RangeMessage("Voltage/Step", "0", "100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.step);
        Open();
        Type(Edit("IDC_1105"), QLatin1String(c.start));
        Type(Edit("IDC_1209"), QLatin1String(c.step));
        prompts.Clear();
        Click("IDC_1918");
        // A single message means the run was refused before the beam-current question, so no curve
        // and no progress window.
        ASSERT_EQ(prompts.MessageCount(), 1u); // not the beam-current question
        EXPECT_EQ(prompts.LastMessage().text, c.message);
        EXPECT_EQ(Page().GainCurve(), nullptr);
        EXPECT_EQ(StatusWindow(), nullptr);
    }
}

TEST_F(MultiplierSheetTest, AcquiredCurveSetsTheKneeAsDefaultVoltageAndThePlotFollowsThePointer)
{
    // Drives the gun outputs to about 10 nA, so a Yes to the beam-current question matches the
    // state.
    GunAtTenNanoamps();
    Open();
    // Declined: nothing runs.
    prompts.QueueAnswer(platform::IDNO);
    Click("IDC_1918");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, BEAM_CURRENT_QUESTION);
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(Page().GainCurve(), nullptr);

    // During the run the sheet is hidden, and the progress window (the sheet's own) is on
    // the screen.
    bool sawProgress = false;
    // The click blocks until the run ends, so this timer fires inside the run's event loop while
    // the progress window is up.
    QTimer::singleShot(0, [&] {
        QWidget* status = StatusWindow();
        ASSERT_NE(status, nullptr);
        sawProgress = status->isVisible() && status->parentWidget() == sheet.get() &&
                      status->screen()->geometry().intersects(status->frameGeometry()) && !sheet->isVisible();
    });
    prompts.Clear();
    // Auto EMS off: the curve is acquired with the values in the disabled fields.
    Child<QCheckBox>(*sheet, "IDC_1307")->click();
    ASSERT_FALSE(Enabled("IDC_1105"));
    Click("IDC_1918");
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(StatusWindow(), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->pos(), QPoint(100, 80));
    const CGainCurve* curve = Page().GainCurve();
    ASSERT_NE(curve, nullptr);
    // (1400 - 500) / 5 V per step = 180 points.
    EXPECT_EQ(curve->GetCount(), 180);
    const double knee = Page().m_fDefaultVoltage;
    EXPECT_NEAR(knee, 1100, 40);
    EXPECT_EQ(Text("IDC_1916"), platform::QFormatC("%.0f", knee));
    // The knee's text is left selected in the default-voltage field.
    EXPECT_EQ(Edit("IDC_1916")->selectedText(), Text("IDC_1916"));
    EXPECT_EQ(sim->Snapshot().lines[7], 0); // the multiplier ends off

    // Drawn, the plot maps the pointer to voltages in steps of 5 V.
    QWidget* area = Child<QWidget>(*sheet, "IDC_2101");
    const QImage image = area->grab().toImage();
    // The plot area's background is white at its corner.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    const gaincurve::Rect plot = Page().PlotRectangle();
    ASSERT_GT(plot.Width(), 0);
    // The default voltage's red line crosses the plot.
    const int red = gaincurve::DefaultVoltageX(plot, 500, 1400, knee);
    EXPECT_EQ(image.pixelColor(red, (plot.top + plot.bottom) / 2), QColor(Qt::red));
    const int middle = plot.left + plot.Width() / 2;
    // The middle of 500 to 1400 V is 950, and the next multiple of 5 above it is 955.
    const double expected = gaincurve::XToVoltage(plot, middle, 500, 1400, 5);
    EXPECT_NEAR(expected, 955, 10);
    // A move inside the plot shows the tracking line and labels its voltage.
    QTest::mouseMove(area, QPoint(middle, plot.top + 5));
    EXPECT_TRUE(Page().IsTrackingLineShown());
    EXPECT_EQ(Child<QLabel>(*sheet, "IDC_2106")->text(), platform::QFormatC("Voltage: %.0f", expected));
    // A click takes the tracked voltage as the default and writes it to the field.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(middle, plot.top + 5));
    EXPECT_EQ(Page().m_fDefaultVoltage, static_cast<float>(expected));
    EXPECT_EQ(Text("IDC_1916"), platform::QFormatC("%.0f", expected));
    // Outside the plot the line and its text go.
    QTest::mouseMove(area, QPoint(plot.left - 2, plot.top + 5));
    EXPECT_FALSE(Page().IsTrackingLineShown());
    EXPECT_TRUE(Child<QLabel>(*sheet, "IDC_2106")->text().isEmpty());
}

TEST_F(MultiplierSheetTest, CancelledRunLeavesNoCurve)
{
    GunAtTenNanoamps();
    Open();
    // Cancels from inside the run, through the progress window's own Cancel button, as soon as the
    // run's event loop turns.
    QTimer::singleShot(0, [] {
        QWidget* status = StatusWindow();
        ASSERT_NE(status, nullptr);
        testsupport::Click(*status, "IDCANCEL");
    });
    Click("IDC_1918");
    EXPECT_EQ(Page().GainCurve(), nullptr);
    EXPECT_FALSE(Page().IsTrackingLineShown());
    // The cancelled run leaves the default voltage at the controller's 1250.
    EXPECT_EQ(Text("IDC_1916"), QStringLiteral("1250"));
    EXPECT_EQ(Page().m_fDefaultVoltage, 1250.0f);
    EXPECT_EQ(StatusWindow(), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->pos(), QPoint(100, 80));
    EXPECT_EQ(sim->Snapshot().lines[7], 0);
    // Both simulator lines are back at 0 after the cancel.
    EXPECT_EQ(sim->Snapshot().lines[6], 0);
}

// The sheet as the opener runs it: while the gain curve runs no pixel of it is on the
// screen and only the progress window takes input; after the run the same modal run goes
// on, and OK takes the knee found while Cancel leaves the controller as it was.
TEST_F(MultiplierSheetTest, DuringTheGainCurveTheOpenSheetIsOffTheScreenAndItsOkAndCancelWorkAfter)
{
    GunAtTenNanoamps();
    // Cancel runs first and OK second. The default voltage is reset each pass so each outcome is
    // judged against 1250.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        control->m_dMultiplierDefaultVoltage = 1250.0;
        struct {
            bool hidden = false, statusModal = false;
            QRect onScreen;
        } during;
        bool shownAfter = false;
        QString knee;
        {
            testsupport::ModalAnswerer<CDlgMultiplier> answer([&](CDlgMultiplier& open) {
                // Samples the state once inside the run's event loop: whether the sheet is hidden,
                // how much of its frame lies on the screen, and whether the progress window is the
                // active modal widget.
                QTimer::singleShot(0, [&] {
                    QWidget* status = StatusWindow();
                    during.hidden = !open.isVisible() && open.isHidden();
                    during.onScreen = open.isVisible() ? open.frameGeometry() & open.screen()->geometry() : QRect();
                    during.statusModal = status && QApplication::activeModalWidget() == status;
                });
                testsupport::Click(open, "IDC_1918");
                // Read right after the run, before OK or Cancel: the sheet must be visible and the
                // active modal widget again.
                shownAfter = open.isVisible() && QApplication::activeModalWidget() == &open;
                knee = Child<QLineEdit>(open, "IDC_1916")->text();
                testsupport::Click(open, ok ? "IDOK" : "IDCANCEL");
            });
            control->ShowMultiplierProperties();
            ASSERT_EQ(answer.answered, 1);
        }
        EXPECT_TRUE(during.hidden);
        EXPECT_TRUE(during.onScreen.isEmpty());
        EXPECT_TRUE(during.statusModal);
        EXPECT_TRUE(shownAfter);
        // The knee must differ from 1250, or OK and Cancel could not be told apart below.
        EXPECT_NE(knee, QStringLiteral("1250"));
        EXPECT_EQ(control->m_dMultiplierDefaultVoltage, ok ? knee.toDouble() : 1250.0);
        EXPECT_EQ(StatusWindow(), nullptr);
        // No modal widget remains after the opener returns.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MultiplierSheetTest, OkOfTheOpenerWritesSectionThree)
{
    {
        testsupport::ModalAnswerer<CDlgMultiplier> answer([](CDlgMultiplier& open) {
            Type(Child<QLineEdit>(open, "IDC_1010"), QStringLiteral("70"));
            Type(Child<QLineEdit>(open, "IDC_1402"), QStringLiteral("40"));
            Type(Child<QLineEdit>(open, "IDC_1916"), QStringLiteral("1180"));
            // The disabled fields' values are kept and taken.
            Child<QCheckBox>(open, "IDC_1307")->click();
            testsupport::Click(open, "IDOK");
        });
        control->ShowMultiplierProperties();
        ASSERT_EQ(answer.answered, 1);
    }
    EXPECT_FALSE(control->m_bMultiplierAutoEms);
    EXPECT_EQ(control->m_dMultiplierSetpointPercentSurvey, 70.0);
    EXPECT_EQ(control->m_dGainCurveTimePerStep, 40.0);
    EXPECT_EQ(control->m_dMultiplierDefaultVoltage, 1180.0);
    // Reads the settings back through a fresh tree, then restores the fixture's tree.
    CSettingsTree reread;
    SetSettingsTree(&reread);
    ASSERT_TRUE(reread.LoadSettings());
    const auto S3 = SECTION_SYSTEM_CONTROL_MULTIPLIER;
    EXPECT_FALSE(reread.GetSetting(S3, QStringLiteral("aes_multiplier_auto_ems"), true));
    EXPECT_EQ(reread.GetSetting(S3, QStringLiteral("aes_multiplier_setpoint_percent_survey"), 0.0), 70.0);
    EXPECT_EQ(reread.GetSetting(S3, QStringLiteral("aes_multiplier_gain_curve_time_per_step"), 0.0), 40.0);
    EXPECT_EQ(reread.GetSetting(S3, QStringLiteral("aes_multiplier_default_voltage"), 0.0), 1180.0);
    // The starting voltage was not edited, yet it is written with the rest of the section at its
    // value of 500.
    EXPECT_EQ(reread.GetSetting(S3, QStringLiteral("aes_multiplier_gain_curve_starting_voltage"), 0.0), 500.0);
    SetSettingsTree(&tree);

    // Cancel takes nothing and writes nothing.
    testsupport::ModalAnswerer<CDlgMultiplier> cancel([](CDlgMultiplier& open) {
        Type(Child<QLineEdit>(open, "IDC_1916"), QStringLiteral("900"));
        testsupport::Click(open, "IDCANCEL");
    });
    control->ShowMultiplierProperties();
    EXPECT_EQ(control->m_dMultiplierDefaultVoltage, 1180.0);
}

} // namespace
