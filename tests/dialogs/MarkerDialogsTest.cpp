// The element-marker selection and the marker editor on a small element table in the
// test's settings folder, driven by their controls: the elements near an energy and the
// nearest one, the choice, Edit Element Table, the marker tree with its check boxes and
// Remove, and marker-list files loaded and saved, with messages through the prompts seam.
#include "acquisition/ElementTable.h"
#include "dialogs/DlgAESMarkerSelect.h"
#include "dialogs/DlgMarkerEdit.h"
#include "dialogs/ElementListBox.h"
#include "dialogs/ElementSelection.h"
#include "graph/MarkerListFile.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "settings/SettingsTree.h"
#include "support/Controls.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <tuple>

using testsupport::Child;
using testsupport::Click;
using testsupport::WriteFileBytes;

namespace {

// C1 and Ru1 lie 1 eV either side of 272 eV (C1 first in the file); Cl1 at the lower
// edge of a 20 eV window, K1 just above its upper edge.
const QByteArray kTable = "# Element\tPeak\tDiffPeak\tLowerEnergy\tUpperEnergy\tBackgroundE1\tBackgroundE2\t"
                          "EVPerStep\tSweeps\tSens3\tSens5\tSens10\tComment\r\n"
                          "Ca1\t250\t250\t240\t260\t-\t-\t1\t5\t0.4\t-\t-\t-\r\n"
                          "C1\t272\t271\t255\t290\t-\t-\t1\t5\t0.18\t0.14\t0.1\tCarbon KLL\r\n"
                          "Ru1\t274\t273\t260\t290\t-\t-\t1\t5\t0.3\t-\t-\t-\r\n"
                          "Cl1\t263\t262\t250\t275\t-\t-\t1\t5\t0.9\t-\t-\t-\r\n"
                          "K1\t283\t282.5\t270\t295\t-\t-\t1\t5\t0.8\t-\t-\t-\r\n"
                          "Cu1\t920\t1000\t900\t940\t-\t-\t1\t5\t0.22\t-\t-\t-\r\n";

// The tests append file names straight onto this path, as in Folder() + "elem_aes.tbl", so they
// rely on the folder path CElementTable reports ending in a separator.
QString Folder()
{
    QString folder;
    CElementTable::GetFolderPath(folder);
    return folder;
}

// Expected message texts are the string resources cut to their first 255 characters, so a longer
// resource is matched only on that prefix.
QString Message(unsigned id) { return platform::LoadStringResource(id).left(255); }

// A marker-list file of one-point markers (label, X1) or, with x2 set, two-point ones.
QByteArray MarkerFile(const std::vector<std::tuple<const char*, float, float>>& markers)
{
    // A one-marker list such as {"C", 272, 0} gives the count line "NumberOfMarkers:\t1", a blank
    // line, the column header and then "C\t-\t-1\tNo\tYes\t272\t0\t-\t-\t", each ending in CRLF;
    // the save test compares a written file with these exact bytes, trailing tab included.
    QByteArray bytes = "NumberOfMarkers:\t" + QByteArray::number(qsizetype(markers.size())) +
                       "\r\n\r\nLabel\tComment\tValue\tTwoPoints\tActive\tX1\tY1\tX2\tY2\r\n";
    for (const auto& [label, x1, x2] : markers) {
        // An x2 above zero makes a two-point marker with Y2 of 0; zero or less writes "-" for both
        // second-point columns. Every marker gets comment "-", value -1, Active Yes and Y1 0.
        bytes += QByteArray(label) + "\t-\t-1\t" + (x2 > 0 ? "Yes" : "No") + "\tYes\t" + QByteArray::number(x1) +
                 "\t0\t" + (x2 > 0 ? QByteArray::number(x2) + "\t0\t" : QByteArray("-\t-\t")) + "\r\n";
    }
    return bytes;
}

class MarkerDialogsTest : public ::testing::Test {
protected:
    // Each test starts from a freshly written element table and no settings file, whatever an
    // earlier run left behind; if the folder cannot be made or the table cannot be written, the
    // test stops before it drives any dialog.
    void SetUp() override
    {
        SetSettingsTree(&tree);
        QDir(Folder()).removeRecursively();
        QFile::remove(GetSettingsFilePath());
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_TRUE(WriteFileBytes(Folder() + "elem_aes.tbl", kTable));
    }
    void TearDown() override
    {
        // The Edit Element Table test installs a hook that captures its locals by reference, so
        // the hook is cleared here before those locals are gone, and later tests see no hook.
        SetElementSelectionDialog(nullptr);
        QDir(Folder()).removeRecursively();
        QFile::remove(GetSettingsFilePath());
        // The settings tree is uninstalled last because the fixture's tree member is destroyed
        // right after TearDown.
        SetSettingsTree(nullptr);
    }
    static QStringList Lines(const CDlgAESMarkerSelect& dialog) { return dialog.List()->Lines(); }
    // Gives the text of the first selected row, or an empty string when nothing is selected, so a
    // test can compare it with a whole entry of Lines.
    static QString Selected(const CDlgAESMarkerSelect& dialog)
    {
        const std::vector<int> rows = dialog.List()->SelectedRows();
        return rows.empty() ? QString() : dialog.List()->item(rows.front())->text();
    }
    // The editor as the survey sets it up for 240 .. 300 eV, on markers.
    static void SurveyEditor(CDlgMarkerEdit& dialog)
    {
        // The loaded-list test relies on this range: a marker at 239 eV is refused, while markers
        // at exactly 240 and 300 eV are taken, so both ends count as inside.
        dialog.m_fLowerEnergy = 240.0f;
        dialog.m_fUpperEnergy = 300.0f;
        dialog.show();
    }
    // Column 0 of each top-level item in tree order, which the tests show can run opposite to the
    // order the markers were added.
    static QStringList TreeLabels(const CDlgMarkerEdit& dialog)
    {
        QStringList labels;
        for (int i = 0; i < dialog.Tree()->topLevelItemCount(); ++i)
            labels << dialog.Tree()->topLevelItem(i)->text(0);
        return labels;
    }
    static QStringList Labels(const CMarkerList& list)
    {
        QStringList labels;
        for (const auto& marker : list)
            labels << marker->m_label;
        return labels;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& message : prompts.Messages())
            texts << message.text;
        return texts;
    }

    CSettingsTree tree;
    // Records messages and file requests, and answers file prompts with the paths queued by
    // QueueFile.
    testsupport::ScopedPrompts prompts;
    // Marker-list files live here, apart from the settings folder that SetUp and TearDown wipe.
    QTemporaryDir files;
};

} // namespace

TEST_F(MarkerDialogsTest, TheSelectionListsTheElementsInTheWindowAndSelectsTheNearestFirstFound)
{
    // The window is the energy plus or minus half the search range, 262 to 282 eV here, tested on
    // the DiffPeak column: Cl1 at 262 is in, while K1 at 282.5, Ca1 at 250 and Cu1 at 1000 are
    // out.
    CDlgAESMarkerSelect dialog;
    dialog.m_fEnergy = 272.0f;
    dialog.m_fSearchRange = 20.0f;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "IDD_163");
    EXPECT_EQ(Child<QLabel>(dialog, "IDC_1807")->text(), "272 eV");
    // Each line shows DiffPeak, name, lower and upper energy, the three sensitivities and the
    // comment, with "-" entries left empty; the lines sort as text, 262 then 271 then 273.
    EXPECT_EQ(Lines(dialog), QStringList({"262\tCl1\t250\t275\t0.9\t\t\t", "271\tC1\t255\t290\t0.18\t0.14\t0.1\tCarbon KLL",
                                          "273\tRu1\t260\t290\t0.3\t\t\t"}));
    // C1 and Ru1 are both 1 eV away: the first found keeps the selection.
    EXPECT_EQ(Selected(dialog), Lines(dialog).at(1));
    // OK takes the element name, the second field of the selected line.
    Click(dialog, "IDOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strElementName, "C1");
}

TEST_F(MarkerDialogsTest, LinesSortAsTextAndADoubleClickOrOkTakesTheNameAndNoSelectionLeavesItEmpty)
{
    CDlgAESMarkerSelect dialog;
    // 600 plus or minus 500 eV covers all six elements, from 250 to 1000 eV.
    dialog.m_fEnergy = 600.0f;
    dialog.m_fSearchRange = 1000.0f;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    // "1000..." goes before "250...", whatever the numbers.
    ASSERT_EQ(Lines(dialog).size(), 6);
    EXPECT_TRUE(Lines(dialog).front().startsWith("1000\tCu1\t"));
    EXPECT_TRUE(Lines(dialog).at(1).startsWith("250\tCa1\t"));
    // With no line selected, OK still accepts the dialog but leaves the name empty.
    dialog.List()->clearSelection();
    Click(dialog, "IDOK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strElementName, QString());

    CDlgAESMarkerSelect clicked;
    clicked.m_fEnergy = 600.0f;
    clicked.m_fSearchRange = 1000.0f;
    ASSERT_TRUE(clicked.OnInitDialog());
    clicked.show();
    // A double click selects its line first.
    clicked.List()->setCurrentRow(0);
    // The signal is emitted directly rather than through mouse events, so the row is made current
    // beforehand; the double click both accepts the dialog and takes Cu1 from the first line.
    emit clicked.List()->itemDoubleClicked(clicked.List()->item(0));
    EXPECT_EQ(clicked.result(), QDialog::Accepted);
    EXPECT_EQ(clicked.m_strElementName, "Cu1");
}

TEST_F(MarkerDialogsTest, ATableThatCannotBeLoadedEndsTheSelectionWithCancel)
{
    // Without the folder the table cannot be loaded, so SelectElement shows one message and
    // returns IDCANCEL before any dialog runs modally, which answered staying 0 confirms; the name
    // passed in stays as it was.
    QDir(Folder()).removeRecursively();
    testsupport::ModalAnswerer<CDlgAESMarkerSelect> answerer([](CDlgAESMarkerSelect&) {});
    QString element = "unchanged";
    EXPECT_EQ(CDlgAESMarkerSelect::SelectElement(272.0f, 20.0f, element), platform::IDCANCEL);
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_EQ(element, "unchanged");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    // The missing folder is named first, then why the table could not be opened.
    const QStringList lines = prompts.LastMessage().text.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "The folder " + QDir::cleanPath(Folder()) + " does not exist.");
    EXPECT_EQ(lines[1], "Could not create or open element table file elem_aes.tbl.");
}

TEST_F(MarkerDialogsTest, EditElementTableOpensTheTableDialogWithTheSelectedNameAndListsTheTableAgain)
{
    CDlgAESMarkerSelect dialog;
    dialog.m_fEnergy = 272.0f;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    // The lines sort as Cl1, C1, Ru1, so row 2 is Ru1, and its name is what the table dialog
    // receives.
    dialog.List()->setCurrentRow(2); // Ru1
    QStringList asked;
    SetElementSelectionDialog([&](QWidget*, const QString& initialName, std::vector<ElementRecord>&) {
        asked << initialName;
        // The table gains an element near 272 eV meanwhile.
        WriteFileBytes(Folder() + "elem_aes.tbl", kTable + "Zz1\t270\t270.5\t260\t280\t-\t-\t1\t5\t1\t-\t-\t-\r\n");
        return platform::IDOK;
    });
    // After the hook returns IDOK the table is read again: Zz1 at 270.5 eV sorts between 262 and
    // 271, and the selection goes anew to the nearest line, C1 at 1 eV away, rather than Zz1 at
    // 1.5 eV or the earlier choice Ru1; the dialog stays open.
    Click(dialog, "IDC_1556");
    EXPECT_EQ(asked, QStringList({"Ru1"}));
    ASSERT_EQ(Lines(dialog).size(), 4);
    EXPECT_EQ(Lines(dialog).at(1), "270.5\tZz1\t260\t280\t1\t\t\t");
    EXPECT_EQ(Selected(dialog), "271\tC1\t255\t290\t0.18\t0.14\t0.1\tCarbon KLL");
    EXPECT_TRUE(dialog.isVisible());

    // A table that no longer loads then ends the dialog with Cancel.
    SetElementSelectionDialog([&](QWidget*, const QString&, std::vector<ElementRecord>&) {
        QDir(Folder()).removeRecursively();
        return platform::IDCANCEL;
    });
    Click(dialog, "IDC_1556");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(MarkerDialogsTest, ALoadedListIsTakenOnlyWhenOfTheRightKindAndWithinTheSurveysRange)
{
    // Both kinds of refusal keep the list unchanged: message 152 for a two-point list or for a
    // marker outside 240 to 300 eV, even beside a valid one, and 151 for an empty or absent file
    // or one announcing no markers.
    const struct {
        const char* what;
        QByteArray file;       // empty: no file at all
        unsigned message;      // 0: accepted
        QStringList labels;    // the list afterwards
    } cases[] = {
        {"a two-point list inside the range", MarkerFile({{"Cu", 250.0f, 260.0f}}), 152, {"Old"}},
        {"a marker below the start", MarkerFile({{"C", 272.0f, 0.0f}, {"Ti", 239.0f, 0.0f}}), 152, {"Old"}},
        {"markers at start and end", MarkerFile({{"C", 240.0f, 0.0f}, {"Ti", 300.0f, 0.0f}}), 0, {"C", "Ti"}},
        {"an empty file", QByteArray(" "), 151, {"Old"}},
        {"a file announcing no markers", MarkerFile({}), 151, {"Old"}},
        {"no file", QByteArray(), 151, {"Old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = files.filePath("list.mls");
        // The path is reused on every pass, so the previous case's file is removed first to make
        // the no-file case real.
        QFile::remove(path);
        // The empty-file case writes " " trimmed to zero bytes, so it leaves a file of length
        // zero, while an empty QByteArray writes no file.
        if (!c.file.isEmpty())
            ASSERT_TRUE(WriteFileBytes(path, c.file.trimmed()));
        prompts.Clear();
        CDlgMarkerEdit dialog;
        // The marker "Old" at 250 eV shows whether a load replaced the list: a refused load leaves
        // {"Old"}, and an accepted one leaves only the file's markers.
        dialog.m_markers.Add(std::make_unique<CMarker>("Old", 250.0f, 0.0f, true));
        SurveyEditor(dialog);
        // The queued path is the answer to the open-file prompt that IDC_1536 raises.
        prompts.QueueFile(path);
        Click(dialog, "IDC_1536");
        ASSERT_EQ(prompts.FileRequests().size(), 1u);
        EXPECT_EQ(prompts.FileRequests().front().title, "Load Marker List");
        EXPECT_EQ(platform::FilterListFromWindowsFilter(prompts.FileRequests().front().filter),
                  QStringList({"Marker List Files (*.mls)"}));
        EXPECT_EQ(Texts(), c.message ? QStringList({Message(c.message)}) : QStringList());
        if (c.message)
            EXPECT_EQ(prompts.LastMessage().type, platform::MB_ICONINFORMATION);
        EXPECT_EQ(Labels(dialog.m_markers), c.labels);
        // The tree is checked too, since it must match the list after a load.
        EXPECT_EQ(TreeLabels(dialog), c.labels);
    }
}

TEST_F(MarkerDialogsTest, SavingWritesTheListAndAFailedSaveSays150)
{
    CDlgMarkerEdit dialog;
    dialog.m_markers.Add(std::make_unique<CMarker>("C", 272.0f, 0.0f, true));
    SurveyEditor(dialog);
    // QueueFile answers the save prompt, which the request's open flag marks as a save rather than
    // an open.
    const QString path = files.filePath("saved.mls");
    prompts.QueueFile(path);
    Click(dialog, "IDC_1535");
    ASSERT_EQ(prompts.FileRequests().size(), 1u);
    EXPECT_EQ(prompts.FileRequests().front().title, "Save Marker List");
    EXPECT_EQ(prompts.FileRequests().front().defaultSuffix, "mls");
    EXPECT_FALSE(prompts.FileRequests().front().open);
    EXPECT_EQ(testsupport::ReadFileBytes(path), MarkerFile({{"C", 272.0f, 0.0f}}));
    EXPECT_EQ(prompts.MessageCount(), 0u);

    // A path inside a folder that does not exist makes the write fail; Texts holds just message
    // 150 because the first save raised none.
    prompts.QueueFile(files.filePath("no such folder/saved.mls"));
    Click(dialog, "IDC_1535");
    EXPECT_EQ(Texts(), QStringList({Message(150)}));
}

TEST_F(MarkerDialogsTest, CheckBoxesBecomeTheActiveFlagsOnOkOnlyAndEachItemActsOnItsOwnMarker)
{
    // The survey is reused across both buttons, Cancel first: had OK run first, C would already be
    // inactive, and the Cancel pass could not show that Cancel discards the cleared box.
    CMarkerList survey;
    survey.Add(std::make_unique<CMarker>("O", 503.0f, 0.0f, true));
    survey.Add(std::make_unique<CMarker>("C", 272.0f, 0.0f, true));
    for (const char* button : {"IDCANCEL", "IDOK"}) {
        SCOPED_TRACE(button);
        bool listsShown = false;
        testsupport::ModalAnswerer<CDlgMarkerEdit> answerer([&](CDlgMarkerEdit& dialog) {
            listsShown = Child<QGroupBox>(dialog, "IDC_1537")->isVisible();
            // The dialog's copy holds the markers in reverse order.
            EXPECT_EQ(TreeLabels(dialog), QStringList({"O", "C"}));
            // Row 1 of the tree is C, so only C's box is cleared.
            dialog.Tree()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            Click(dialog, button);
        });
        CDlgMarkerEdit::EditMarkerList(survey, true, true, false, 30.0f, 1030.0f);
        // ModalAnswerer ran the lambda once, while the dialog ran modally.
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_TRUE(listsShown);
        EXPECT_EQ(Labels(survey), QStringList({"C", "O"}));
        // After Cancel, C stays active; after OK, the cleared box becomes C's inactive flag, and O
        // keeps its flag both times.
        EXPECT_EQ(survey.Find("C")->m_bActive, std::string(button) == "IDCANCEL");
        EXPECT_TRUE(survey.Find("O")->m_bActive);
    }

    // Two markers of one label (as a file may hold them) stay apart.
    CDlgMarkerEdit dialog;
    // AddUntested puts in both Cu markers, at 920 and 776 eV, under the same label.
    dialog.m_markers.AddUntested(std::make_unique<CMarker>("Cu", 920.0f, 0.0f, true));
    dialog.m_markers.AddUntested(std::make_unique<CMarker>("Cu", 776.0f, 0.0f, true));
    dialog.m_bShowMarkerLists = false;
    dialog.show();
    EXPECT_FALSE(Child<QGroupBox>(dialog, "IDC_1537")->isVisible());
    ASSERT_EQ(TreeLabels(dialog), QStringList({"Cu", "Cu"}));
    // The tree again lists them in reverse, so item 0 is the 776 eV marker and item 1 the 920 eV
    // one: removing item 0 leaves the 920 eV marker, and the box cleared on item 1 still reaches
    // that marker on OK, so items are tied to markers, not labels.
    dialog.Tree()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dialog.Tree()->setCurrentItem(dialog.Tree()->topLevelItem(0));
    Click(dialog, "IDC_41");
    ASSERT_EQ(dialog.m_markers.GetCount(), 1);
    EXPECT_EQ((*dialog.m_markers.begin())->m_fX1, 920.0f);
    Click(dialog, "IDOK");
    EXPECT_FALSE((*dialog.m_markers.begin())->m_bActive);

    // Remove All empties both.
    CDlgMarkerEdit all;
    all.m_markers.Add(std::make_unique<CMarker>("C", 272.0f, 0.0f, true));
    all.show();
    // Clearing both the current item and the selection leaves Remove with nothing to act on.
    all.Tree()->setCurrentItem(nullptr);
    all.Tree()->clearSelection();
    Click(all, "IDC_41"); // nothing selected: nothing happens
    EXPECT_EQ(all.m_markers.GetCount(), 1);
    // IDC_42 empties the marker list and the tree together.
    Click(all, "IDC_42");
    EXPECT_TRUE(all.m_markers.IsEmpty());
    EXPECT_EQ(all.Tree()->topLevelItemCount(), 0);
}
