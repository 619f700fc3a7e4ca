// The depth profile's dialogs through the menus of the main window: View > Expand X
// Axis... stretches the graph's x axis and its reset brings it back, Acquisition >
// Edit... removes cycles, and File > Export as Text... to a DIF file writes the cycles
// chosen in the cycle dialog.
#include "DocumentFixture.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESSurvey.h"
#include "app/QuillonView.h"
#include "dialogs/DlgAESDepthProfileEdit.h"
#include "dialogs/DlgExportDepthProfileCycles.h"
#include "dialogs/DlgProfileExpandXAxis.h"
#include "graph/DepthProfileGraph.h"
#include "support/ModalAnswerer.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

using namespace doctest;

namespace {

// Builds a finished region with the given number of curves; curve c holds 100 * (c + 1) + 10 * i
// at point i, so the second curve's third point is 200 + 20 = 220, and no two curves hold the same
// values.
std::unique_ptr<CAESSurvey> Region(const char* name, float start, int spectra)
{
    auto region = std::make_unique<CAESSurvey>(start, start + 4.0f, 1.0f, 50.0f, 1);
    region->m_strName = QString::fromLatin1(name);
    for (int c = 0; c < spectra; ++c) {
        CSurvey::Curve* curve = region->AddCurve();
        for (int i = 0; i < region->m_nPoints; ++i)
            curve->Set(float(100 * (c + 1) + 10 * i), i);
    }
    region->m_bComplete = true;
    return region;
}

// Sets the text of a named line edit in the dialog being answered; on a missing name ASSERT_NE
// only returns from this helper, so the failure message carries the name and the caller goes on.
void SetText(QDialog& dialog, const char* name, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
}

// Clicks a named button of the dialog, such as IDOK, with the same failure handling as SetText.
void Press(QDialog& dialog, const char* name)
{
    auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

class ProfileDialogsMenuTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // Opens a depth-profile document and replaces the regions of its current acquisition, so
        // every count the tests read back is set here.
        Start(ACQUISITION_TYPE_DEPTH_PROFILE);
        document = Document(0);
        // The fixture stops here if the current acquisition is not a CAESDepthProfile.
        profile = dynamic_cast<CAESDepthProfile*>(document->GetCurrentAcquisition());
        ASSERT_NE(profile, nullptr);
        // Ten completed interval cycles of two regions, one minute of sputter apart.
        profile->DeleteRegions();
        profile->m_nRegions = 0;
        profile->AddRegion(Region("Cu", 918.0f, 10));
        profile->AddRegion(Region("O", 508.0f, 10));
        // Interval sputtering with ten cycles, one of them pre-sputter, one minute apart and 8
        // minutes in all; the tests read 10 and 8 back from the dialogs and expect 5 cycles and 4
        // minutes after editing.
        profile->m_nSputterMode = SPUTTER_INTERVAL;
        profile->m_nCycles = 10;
        profile->m_nPreSputterCycles = 1;
        profile->m_fSputterMinutes = 1.0f;
        profile->m_fTotalSputterMinutes = 8.0f;
        profile->m_fSputterRate = 10.0f;
        // Raw curves are built from the regions' curves before the graph is updated, so the graph
        // starts with ten axis cycles.
        profile->BuildRawCurves(true);
        profile->m_bComplete = true;
        profile->UpdateGraph();
        // The views are hinted and pending events run so the window shows the new profile; prompts
        // are cleared so the answers a test queues start from empty.
        document->UpdateDocument(0, nullptr);
        QCoreApplication::processEvents();
        prompts.Clear();
    }

    // Finds an item by the Plain form of its text in a menu opened on the main frame; a missing
    // menu or item records a failure and yields a static, unconnected action, so callers never get
    // null.
    QAction* MenuItem(const char* title, const char* item)
    {
        if (QMenu* menu = OpenMenu(*app->GetMainFrame(), QLatin1String(title))) {
            for (QAction* action : menu->actions())
                if (Plain(action->text()) == QLatin1String(item))
                    return action;
        }
        ADD_FAILURE() << "no " << title << " item " << item;
        static QAction none;
        return &none;
    }
    // A disabled item is not triggered and gives false, which the tests ASSERT on.
    bool Choose(const char* title, const char* item)
    {
        QAction* action = MenuItem(title, item);
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    CDepthProfileGraph* Graph() const { return dynamic_cast<CDepthProfileGraph*>(profile->GetGraph(QString())); }
    // The span of the x axis the view draws now.
    double DrawnSpan()
    {
        // Gives -1 when there is no active view or graph, which the ASSERT_GT on the first span
        // catches.
        CQuillonView* view = app->GetMainFrame()->GetActiveDocView();
        if (!view || !Graph())
            return -1.0;
        // Grabbing the view paints it, so the graph's drawn axis reflects the latest settings
        // before it is read.
        view->grab();
        return Graph()->GetDrawnAxis().span;
    }

    CQuillonDoc* document = nullptr;
    CAESDepthProfile* profile = nullptr;
};

} // namespace

TEST_F(ProfileDialogsMenuTest, ExpandXAxisStretchesTheGraphAndItsResetBringsItBack)
{
    ASSERT_NE(Graph(), nullptr);
    // Ten axis cycles before stretching; the dialog's IDC_1207 field shows the same 10.
    EXPECT_EQ(Graph()->GetAxisCycleCount(), 10);
    const double span = DrawnSpan();
    ASSERT_GT(span, 0.0);
    {
        testsupport::ModalAnswerer<CDlgProfileExpandXAxis> stretch([](CDlgProfileExpandXAxis& dialog) {
            auto* cycles = dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1207"));
            EXPECT_EQ(cycles->text(), QStringLiteral("10"));
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1204"))->text(), QStringLiteral("8"));
            // Asking for 20 cycles doubles the axis count, so the drawn span must grow.
            SetText(dialog, "IDC_1207", QStringLiteral("20"));
            Press(dialog, "IDOK");
        });
        ASSERT_TRUE(Choose("View", "Expand X Axis..."));
        EXPECT_EQ(stretch.answered, 1);
        EXPECT_EQ(Graph()->GetAxisCycleCount(), 20);
        EXPECT_GT(DrawnSpan(), span);
    }

    testsupport::ModalAnswerer<CDlgProfileExpandXAxis> reset([](CDlgProfileExpandXAxis& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1207"))->text(), QStringLiteral("20"));
        // IDC_1247 brings the count back to the profile's 10 before OK, and the span must then
        // equal the first one exactly.
        Press(dialog, "IDC_1247");
        Press(dialog, "IDOK");
    });
    ASSERT_TRUE(Choose("View", "Expand X Axis..."));
    EXPECT_EQ(reset.answered, 1);
    EXPECT_EQ(Graph()->GetAxisCycleCount(), 10);
    EXPECT_DOUBLE_EQ(DrawnSpan(), span);
}

TEST_F(ProfileDialogsMenuTest, EditRemovesCyclesAtBothEnds)
{
    testsupport::ModalAnswerer<CDlgAESDepthProfileEdit> answer([](CDlgAESDepthProfileEdit& dialog) {
        // Two and three cycles are cut, leaving 10 - 2 - 3 = 5; the pre-sputter cycle is among
        // those removed, so its count drops from 1 to 0, and each region keeps 5 raw curves.
        SetText(dialog, "IDC_1101", QStringLiteral("2"));
        SetText(dialog, "IDC_1106", QStringLiteral("3"));
        Press(dialog, "IDOK");
    });
    ASSERT_TRUE(Choose("Acquisition", "Edit..."));
    EXPECT_EQ(answer.answered, 1);
    EXPECT_EQ(profile->m_nCycles.load(), 5);
    EXPECT_EQ(profile->m_nPreSputterCycles.load(), 0);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(profile->GetRegion(r)->GetRawCurveCount(), 5) << r;
    // With five cycles gone the total sputter time goes from 8 to 4 minutes.
    EXPECT_FLOAT_EQ(profile->m_fTotalSputterMinutes.load(), 4.0f);
}

TEST_F(ProfileDialogsMenuTest, TheCycleDifExportWritesTheCyclesChosenInItsDialog)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::ModalAnswerer<CDlgExportDepthProfileCycles> answer([](CDlgExportDepthProfileCycles& dialog) {
        // The dialog opens on -1 to 8, the ten numbers of all cycles when the one pre-sputter
        // cycle is numbered -1.
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1219"))->text(), QStringLiteral("-1"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1221"))->text(), QStringLiteral("8"));
        SetText(dialog, "IDC_1219", QStringLiteral("2"));
        SetText(dialog, "IDC_1221", QStringLiteral("3"));
        Press(dialog, "IDOK");
    });
    // The save prompt is answered with run.dif in the temporary folder; each exported cycle gets
    // its own file with its index after the name.
    prompts.QueueFile(folder.filePath(QStringLiteral("run.dif")), 2);
    ASSERT_TRUE(Choose("File", "Export as Text..."));
    EXPECT_EQ(answer.answered, 1);
    // Cycle numbers 2 and 3 are the indexes 3 and 4.
    for (int cycle = 0; cycle < 10; ++cycle)
        EXPECT_EQ(QFile::exists(folder.filePath(QStringLiteral("run%1.dif").arg(cycle))), cycle == 3 || cycle == 4)
            << cycle;
}
