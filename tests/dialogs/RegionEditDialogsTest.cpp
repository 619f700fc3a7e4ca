// The multiplex and depth-profile edit dialogs, the cycle export dialog and the x-axis
// dialog driven through their controls, with their messages through the prompts seam;
// and the multiplex's and depth profile's Edit and Continue through the dialogs.
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/ContinueEditDialogs.h"
#include "dialogs/DlgAESDepthProfileEdit.h"
#include "dialogs/DlgAESMultiplexEdit.h"
#include "dialogs/DlgExportDepthProfileCycles.h"
#include "dialogs/DlgProfileExpandXAxis.h"
#include "platform/Prompts.h"
#include "platform/UpDownControl.h"
#include "support/Controls.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using testsupport::Child;
using testsupport::Click;

// Looks up the line edit named "IDC_" followed by the number, so Edit(dialog, 1001) finds
// "IDC_1001".
QLineEdit* Edit(const QWidget& dialog, int id)
{
    return Child<QLineEdit>(dialog, QStringLiteral("IDC_%1").arg(id).toLatin1().constData());
}
QString Text(const QWidget& dialog, int id) { return Edit(dialog, id)->text(); }
// Replaces the field's text as a user types it (textEdited follows each key).
void Type(const QWidget& dialog, int id, const QString& text)
{
    QLineEdit* edit = Edit(dialog, id);
    // Selecting all and pressing Delete clears the field through key events, so handlers tied to
    // edits, such as a shift disabling limits or the x-axis fields recomputing, see each change,
    // which setText would not trigger.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
bool Enabled(const QWidget& dialog, const char* name) { return Child<QWidget>(dialog, name)->isEnabled(); }
// The title of the IDC_1811 group names the selected region, or reads "Selected Region" when none
// is selected.
QString Caption(const QWidget& dialog) { return Child<QGroupBox>(dialog, "IDC_1811")->title(); }
QListWidget* List(const QWidget& dialog) { return Child<QListWidget>(dialog, "IDC_1615"); }

// A measured region of start..end at 1 eV holding spectra spectra of a rising line.
std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, int spectra)
{
    // The region spans start to end in 1 eV steps, so a crop of 100 to 200 down to 120 to 200
    // leaves 81 points.
    auto region = std::make_unique<CAESSurvey>(start, end, 1.0f, 50.0f, 1);
    region->m_strName = QLatin1String(name);
    for (int c = 0; c < spectra; ++c) {
        CSurvey::Curve* curve = region->AddCurve();
        for (int i = 0; i < region->m_nPoints; ++i)
            curve->Set(float(100 * (c + 1) + i), i);
    }
    region->m_bComplete = true;
    return region;
}

// A completed interval profile of the regions Cu and O, each with spectra spectra, and
// as many cycles.
std::unique_ptr<CAESDepthProfile> Profile(int spectra, int preSputterCycles)
{
    // The default regions are cleared and the count set to 0 before Cu and O are added.
    auto profile = std::make_unique<CAESDepthProfile>();
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    profile->AddRegion(Region("Cu", 100.0f, 110.0f, spectra));
    profile->AddRegion(Region("O", 500.0f, 505.0f, spectra));
    profile->m_nCycles = spectra;
    profile->m_nPreSputterCycles = preSputterCycles;
    profile->m_fSputterMinutes = 1.0f;
    // Total sputter time is spectra − preSputterCycles − 1 minutes at 1 minute per cycle, so
    // Profile(6, 1) gives 4.
    profile->m_fTotalSputterMinutes = float(spectra - preSputterCycles - 1);
    profile->BuildRawCurves(true);
    profile->m_bComplete = true;
    return profile;
}

struct RegionEditDialogsTest : ::testing::Test {
    // Both hook pairs are reset after each test, so no later test calls a lambda that holds a
    // finished test's locals.
    void TearDown() override
    {
        SetRegionEditDialogs(nullptr, nullptr);
        SetContinueEditDialogs(nullptr, nullptr);
    }
    testsupport::ScopedPrompts prompts;
};

} // namespace

TEST_F(RegionEditDialogsTest, MultiplexEditNarrowsARegionWithinItsMeasuredRange)
{
    // Limits must lie within the measured 100 to 200 eV: 120 to 200 and 100 to 150.5 pass, a lower
    // limit of 90 or an upper one of 210 is refused naming that limit, and 150 to 120 is refused
    // naming Upper Limit.
    const struct {
        const char* lower;
        const char* upper;
        const char* refused; // empty: accepted
    } cases[] = {
        {"120", "200", ""},
        {"100", "150.5", ""},
        {"90", "200", "Lower Limit"},
        {"120", "210", "Upper Limit"},
        // An upper limit below the lower one would crop to a curve of negative length.
        {"150", "120", "Upper Limit"},
    };
    const auto measured = Region("Cu", 100.0f, 200.0f, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + ".." + c.upper);
        prompts.Clear();
        CDlgAESMultiplexEdit dialog({measured.get()});
        dialog.AddRegion(*measured);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Multiplex"));
        EXPECT_EQ(Caption(dialog), QStringLiteral("Cu"));
        // Limits show with two decimals; the shift field IDC_1009 starts empty.
        EXPECT_EQ(Text(dialog, 1001), QStringLiteral("100.00"));
        EXPECT_EQ(Text(dialog, 1008), QStringLiteral("200.00"));
        EXPECT_TRUE(Text(dialog, 1009).isEmpty());
        EXPECT_TRUE(Enabled(dialog, "IDC_1001") && Enabled(dialog, "IDC_41"));
        Type(dialog, 1001, QLatin1String(c.lower));
        Type(dialog, 1008, QLatin1String(c.upper));
        Click(dialog, "IDOK");
        // An empty refused string marks a case expected to pass.
        if (*c.refused == '\0') {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(prompts.MessageCount(), 0u);
            EXPECT_FLOAT_EQ(dialog.FindRegion(QStringLiteral("Cu"))->GetStartEnergy(), std::stof(c.lower));
            EXPECT_FLOAT_EQ(dialog.FindRegion(QStringLiteral("Cu"))->GetEndEnergy(), std::stof(c.upper));
        } else {
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_EQ(prompts.MessageCount(), 1u);
            EXPECT_TRUE(prompts.LastMessage().text.contains(QLatin1String(c.refused)))
                << prompts.LastMessage().text.toStdString();
        }
    }
}

TEST_F(RegionEditDialogsTest, AnUnchangedOkKeepsLimitsWithMoreDecimalsThanShownAndAnEditedOneIsRead)
{
    // 100.004 and 199.996 show as "100.00" and "200.00", both outside the measured range.
    const auto measured = Region("Cu", 100.004f, 199.996f, 1);
    CDlgAESMultiplexEdit dialog({measured.get()});
    dialog.AddRegion(*measured);
    dialog.show();
    EXPECT_EQ(Text(dialog, 1001), QStringLiteral("100.00"));
    EXPECT_EQ(Text(dialog, 1008), QStringLiteral("200.00"));
    // Untouched fields keep the region's exact limits on OK rather than reading back the rounded
    // text, so 100.004 and 199.996 survive.
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(dialog.FindRegion(QStringLiteral("Cu"))->GetStartEnergy(), 100.004f);
    EXPECT_EQ(dialog.FindRegion(QStringLiteral("Cu"))->GetEndEnergy(), 199.996f);

    // A field typed again, even to the text it showed, is read as typed.
    CDlgAESMultiplexEdit typed({measured.get()});
    typed.AddRegion(*measured);
    typed.show();
    // The typed "200.0" reads as 200, above 199.996, so OK is refused.
    Type(typed, 1008, QStringLiteral("200.0"));
    Click(typed, "IDOK");
    EXPECT_TRUE(typed.isVisible());
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QLatin1String("Upper Limit")));
}

TEST_F(RegionEditDialogsTest, MultiplexEditKeepsARefusedRegionSelectedAndEachCopysShift)
{
    const auto cu = Region("Cu", 100.0f, 200.0f, 1);
    const auto o = Region("O", 480.0f, 530.0f, 1);
    CDlgAESMultiplexEdit dialog({cu.get(), o.get()});
    dialog.AddRegion(*cu);
    dialog.AddRegion(*o);
    dialog.show();
    ASSERT_EQ(List(dialog)->count(), 2);
    // A limit outside the region keeps its entry selected.
    Type(dialog, 1001, QStringLiteral("90"));
    // The switch to row 1 raises one message, and the selection snaps back to row 0 with Cu still
    // shown.
    List(dialog)->setCurrentRow(1);
    EXPECT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(List(dialog)->currentRow(), 0);
    EXPECT_EQ(Caption(dialog), QStringLiteral("Cu"));
    // After 110, the switch goes through and O shows its own start, 480.00.
    Type(dialog, 1001, QStringLiteral("110"));
    List(dialog)->setCurrentRow(1);
    EXPECT_EQ(Caption(dialog), QStringLiteral("O"));
    EXPECT_EQ(Text(dialog, 1001), QStringLiteral("480.00"));
    // A shift disables the limits of this copy only.
    Type(dialog, 1009, QStringLiteral("2.5"));
    // With a shift of 2.5, the four limit controls are disabled, while the shift field and
    // IDC_1814 stay enabled.
    for (const char* name : {"IDC_1001", "IDC_1008", "IDC_1812", "IDC_1813"})
        EXPECT_FALSE(Enabled(dialog, name)) << name;
    EXPECT_TRUE(Enabled(dialog, "IDC_1009") && Enabled(dialog, "IDC_1814"));
    // Each region keeps its own fields: Cu shows 110.00 and no shift, and O shows 2.50 with its
    // limits still disabled.
    List(dialog)->setCurrentRow(0);
    EXPECT_EQ(Text(dialog, 1001), QStringLiteral("110.00"));
    EXPECT_TRUE(Text(dialog, 1009).isEmpty());
    EXPECT_TRUE(Enabled(dialog, "IDC_1001"));
    List(dialog)->setCurrentRow(1);
    EXPECT_EQ(Text(dialog, 1009), QStringLiteral("2.50"));
    EXPECT_FALSE(Enabled(dialog, "IDC_1001"));
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    // OK writes each copy's own values: O's shift of 2.5, and Cu's new start of 110 with no shift.
    EXPECT_FLOAT_EQ(dialog.FindRegion(QStringLiteral("O"))->m_fShift, 2.5f);
    EXPECT_FLOAT_EQ(dialog.FindRegion(QStringLiteral("Cu"))->GetStartEnergy(), 110.0f);
    EXPECT_FLOAT_EQ(dialog.FindRegion(QStringLiteral("Cu"))->m_fShift, 0.0f);
}

TEST_F(RegionEditDialogsTest, RemovingTheOnlyRegionEmptiesTheListAndOkClosesAtOnce)
{
    const auto cu = Region("Cu", 100.0f, 200.0f, 1);
    CDlgAESMultiplexEdit dialog({cu.get()});
    dialog.AddRegion(*cu);
    dialog.show();
    // Removing the only region clears the list, the fields and the caption, and disables the group
    // and Remove; OK then has nothing to check.
    Click(dialog, "IDC_41");
    EXPECT_EQ(List(dialog)->count(), 0);
    EXPECT_EQ(dialog.FindRegion(QStringLiteral("Cu")), nullptr);
    EXPECT_EQ(Caption(dialog), QStringLiteral("Selected Region"));
    EXPECT_TRUE(Text(dialog, 1001).isEmpty());
    EXPECT_FALSE(Enabled(dialog, "IDC_1811"));
    EXPECT_FALSE(Enabled(dialog, "IDC_41"));
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

TEST_F(RegionEditDialogsTest, DepthProfileEditTakesWholeCyclesUpToTheProfilesCount)
{
    // Cycle counts are read as whole numbers up to the profile's 20: "2.7" becomes 2, blank fields
    // mean 0, and removing all 20 first cycles passes here; 21 of either kind, or a negative
    // count, is refused naming its field.
    const struct {
        const char* first;
        const char* last;
        int removeFirst; // -1: refused
        int removeLast;
        const char* refused;
    } cases[] = {
        {"20", "", 20, 0, ""},
        {"2.7", "3", 2, 3, ""},
        {"", "", 0, 0, ""},
        {"21", "", -1, 0, "Remove first cycles"},
        {"0", "21", -1, 0, "Remove last cycles"},
        {"-1", "0", -1, 0, "Remove first cycles"},
    };
    const auto cu = Region("Cu", 100.0f, 200.0f, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.last);
        prompts.Clear();
        // The 20 passed in is the count that both fields are limited to.
        CDlgAESDepthProfileEdit dialog({cu.get()}, 20);
        dialog.AddRegion(*cu);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Depth Profile"));
        EXPECT_TRUE(Text(dialog, 1101).isEmpty());
        EXPECT_TRUE(Text(dialog, 1106).isEmpty());
        Type(dialog, 1101, QLatin1String(c.first));
        Type(dialog, 1106, QLatin1String(c.last));
        Click(dialog, "IDOK");
        if (c.removeFirst >= 0) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.m_nRemoveFirst, c.removeFirst);
            EXPECT_EQ(dialog.m_nRemoveLast, c.removeLast);
        } else {
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_EQ(prompts.MessageCount(), 1u);
            EXPECT_TRUE(prompts.LastMessage().text.contains(QLatin1String(c.refused)))
                << prompts.LastMessage().text.toStdString();
        }
    }
}

TEST_F(RegionEditDialogsTest, CycleExportOpensWithEveryCycleAndChecksBothNumbers)
{
    // dialog(62, 1) shows cycle numbers from -1: the start may run from -1 to 59 and the end from
    // one past the start to 60, and each stored cycle is its field plus one, so -1 to 60 stores 0
    // to 61 and 2 to 4 stores 3 to 5.
    const QString startMessage = QStringLiteral("Enter a value between -1 and 59 for the starting cycle");
    const struct {
        const char* start;
        const char* end;
        int first; // -1: refused
        int last;
        QString message;
    } cases[] = {
        {"-1", "60", 0, 61, QString()},
        {"2", "4", 3, 5, QString()},
        {"59", "60", 60, 61, QString()},
        {"5", "5", -1, 0, QStringLiteral("Enter a value between 6 and 60 for the ending cycle")},
        {"3", "61", -1, 0, QStringLiteral("Enter a value between 4 and 60 for the ending cycle")},
        {"3", "x", -1, 0, QStringLiteral("Enter a value between 4 and 60 for the ending cycle")},
        {"-2", "10", -1, 0, startMessage},
        {"x", "10", -1, 0, startMessage},
        // A start no ending cycle can follow is refused with the range of its spin.
        {"60", "60", -1, 0, startMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        prompts.Clear();
        CDlgExportDepthProfileCycles dialog(62, 1);
        dialog.show();
        EXPECT_EQ(Text(dialog, 1219), QStringLiteral("-1"));
        EXPECT_EQ(Text(dialog, 1221), QStringLiteral("60"));
        Type(dialog, 1219, QLatin1String(c.start));
        Type(dialog, 1221, QLatin1String(c.end));
        Click(dialog, "IDOK");
        if (c.first >= 0) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.m_nFirstCycle, c.first);
            EXPECT_EQ(dialog.m_nLastCycle, c.last);
        } else {
            EXPECT_TRUE(dialog.isVisible());
            ASSERT_EQ(prompts.MessageCount(), 1u);
            EXPECT_EQ(prompts.LastMessage().text, c.message);
            // Only the icon bits, under the 0xF0 mask, are compared, so other flags in the type do
            // not matter.
            EXPECT_EQ(prompts.LastMessage().type & 0xF0u, unsigned(platform::MB_ICONINFORMATION));
            EXPECT_EQ(prompts.LastMessage().owner, &dialog);
        }
    }
    // The spins stay within the ranges of the numbers.
    CDlgExportDepthProfileCycles dialog(62, 1);
    dialog.show();
    // Down from -1 and up from 60 both stay put at the ends of their ranges, while up from -1
    // steps to 0.
    Child<platform::CUpDownControl>(dialog, "IDC_1220")->PressDown();
    EXPECT_EQ(Text(dialog, 1219), QStringLiteral("-1"));
    Child<platform::CUpDownControl>(dialog, "IDC_1222")->PressUp();
    EXPECT_EQ(Text(dialog, 1221), QStringLiteral("60"));
    Child<platform::CUpDownControl>(dialog, "IDC_1220")->PressUp();
    EXPECT_EQ(Text(dialog, 1219), QStringLiteral("0"));
}

TEST_F(RegionEditDialogsTest, XAxisFieldsFollowEachOtherAndResetGoesBackToOneToOne)
{
    // 1 pre-sputter cycle, 1 minute and 10 angstroms per cycle.
    CDlgProfileExpandXAxis dialog(62, 30, 1, 1.0f, 10.0f);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Expand Depth Profile X - Axis"));
    // Opening shows 62 cycles, 62 − 1 pre-sputter − 1 = 60 minutes, and 60 × 10 = 600 angstroms.
    EXPECT_EQ(Text(dialog, 1207), QStringLiteral("62"));
    EXPECT_EQ(Text(dialog, 1204), QStringLiteral("60"));
    EXPECT_EQ(Text(dialog, 1002), QStringLiteral("600"));
    // Typing one field recomputes the other two through the cycles: depth 50 gives 50 / 10 = 5
    // minutes and 5 + 2 = 7 cycles; time 5.4 gives 7 cycles and, from those, depth 50; the typed
    // field keeps its own text, so depth 54 stays while time shows 5 from the 7 cycles.
    const struct {
        int field;
        const char* typed;
        const char* cycles;
        const char* time;
        const char* depth;
    } cases[] = {
        {1002, "50", "7", "5", "50"},
        {1207, "7", "7", "5", "50"},
        {1204, "5.4", "7", "5.4", "50"},
        {1204, "12", "14", "12", "120"},
        {1002, "54", "7", "5", "54"},
        // Only digits go into the cycles.
        {1207, "-3a", "3", "1", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        Type(dialog, c.field, QLatin1String(c.typed));
        EXPECT_EQ(Text(dialog, 1207), QLatin1String(c.cycles));
        EXPECT_EQ(Text(dialog, 1204), QLatin1String(c.time));
        EXPECT_EQ(Text(dialog, 1002), QLatin1String(c.depth));
    }
    // A spin click recomputes as typing does.
    Child<platform::CUpDownControl>(dialog, "IDC_1912")->PressUp();
    EXPECT_EQ(Text(dialog, 1207), QStringLiteral("4"));
    EXPECT_EQ(Text(dialog, 1204), QStringLiteral("2"));
    EXPECT_EQ(Text(dialog, 1002), QStringLiteral("20"));
    // The reset shows the profile's own cycles and is remembered until the next change.
    Click(dialog, "IDC_1247");
    EXPECT_TRUE(dialog.m_bReset);
    EXPECT_EQ(Text(dialog, 1207), QStringLiteral("30"));
    EXPECT_EQ(Text(dialog, 1204), QStringLiteral("28"));
    EXPECT_EQ(Text(dialog, 1002), QStringLiteral("280"));
    // Typing clears the reset flag, and so does a spin click after a second reset.
    Type(dialog, 1002, QStringLiteral("100"));
    EXPECT_FALSE(dialog.m_bReset);
    Click(dialog, "IDC_1247");
    Child<platform::CUpDownControl>(dialog, "IDC_1912")->PressDown();
    EXPECT_FALSE(dialog.m_bReset);
    // The count must lie from 2 to 5000.
    Type(dialog, 1207, QStringLiteral("1"));
    // 1 cycle is refused with a message naming Cycles; 2 passes and is stored.
    Click(dialog, "IDOK");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QLatin1String("Cycles")));
    Type(dialog, 1207, QStringLiteral("2"));
    Click(dialog, "IDOK");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_nExpandedCycles, 2);
}

TEST_F(RegionEditDialogsTest, XAxisTimeOrDepthWithoutAnyPerCycleLeavesTheCycles)
{
    // With zero minutes or zero depth per cycle, there is nothing to convert the typed value by,
    // so the cycles stay at 12, the other field keeps its text, and OK stores 12.
    const struct {
        float minutes;
        float depth;
        int field;
    } cases[] = {{0.0f, 10.0f, 1204}, {1.0f, 0.0f, 1002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        CDlgProfileExpandXAxis dialog(12, 12, 1, c.minutes, c.depth);
        dialog.show();
        const QString others = Text(dialog, c.field == 1204 ? 1002 : 1204);
        Type(dialog, c.field, QStringLiteral("30"));
        EXPECT_EQ(Text(dialog, 1207), QStringLiteral("12"));
        EXPECT_EQ(Text(dialog, c.field == 1204 ? 1002 : 1204), others);
        Click(dialog, "IDOK");
        EXPECT_EQ(dialog.m_nExpandedCycles, 12);
    }
}

TEST_F(RegionEditDialogsTest, ContinueAndEditOfRegionAcquisitionsWantCompletedData)
{
    // opened counts every hooked dialog run; the continue hook always answers OK with 3 more.
    int opened = 0;
    SetContinueEditDialogs(
        [&](ContinueKind, float& value) {
            ++opened;
            value = 3.0f;
            return platform::IDOK;
        },
        nullptr);
    SetRegionEditDialogs(
        [&](RegionEdit&) {
            ++opened;
            return platform::IDCANCEL;
        },
        [&](RegionEdit&) {
            ++opened;
            return platform::IDCANCEL;
        });
    // Neither acquisition is complete yet, so EditContinue returns 2 and no dialog opens.
    CAESMultiplex multiplex; // 10 cycles to acquire, none acquired
    CAESDepthProfile profile; // 62 cycles to acquire
    float additional = 0.0f;
    EXPECT_EQ(multiplex.EditContinue(&additional), 2);
    EXPECT_EQ(profile.EditContinue(&additional), 2);
    // Without regions there is nothing to edit.
    profile.DeleteRegions();
    profile.m_nRegions = 0;
    // With no regions, EditAcquisition returns false without opening the region dialog.
    EXPECT_FALSE(profile.EditAcquisition());
    EXPECT_EQ(opened, 0);
    // Once complete, EditContinue returns 1 and the continue hook's 3 comes back through
    // additional; two dialogs have opened in all.
    multiplex.m_bComplete = true;
    profile.m_bComplete = true;
    EXPECT_EQ(multiplex.EditContinue(&additional), 1);
    EXPECT_EQ(additional, 3.0f);
    EXPECT_EQ(profile.EditContinue(&additional), 1);
    EXPECT_EQ(opened, 2);
}

TEST_F(RegionEditDialogsTest, MultiplexEditRemovesCropsAndShiftsItsRegions)
{
    // The real multiplex dialog runs here, answered by the lambda below.
    SetRegionEditDialogs(&CDlgAESMultiplexEdit::EditMultiplex, nullptr);
    CAESMultiplex multiplex;
    multiplex.DeleteRegions();
    multiplex.m_nRegions = 0;
    multiplex.AddRegion(Region("Cu", 100.0f, 200.0f, 1));
    multiplex.AddRegion(Region("O", 480.0f, 530.0f, 1));
    multiplex.AddRegion(Region("C", 250.0f, 290.0f, 1));
    multiplex.m_nCycles = 1;
    multiplex.m_bComplete = true;
    testsupport::ModalAnswerer<CDlgAESMultiplexEdit> answerer([](CDlgAESMultiplexEdit& dialog) {
        // Cu's start becomes 120; removing O at row 1 selects C next, and a shift of -5 moves C
        // from 250 to 290 down to 245 to 285.
        Type(dialog, 1001, QStringLiteral("120"));
        List(dialog)->setCurrentRow(1);
        Click(dialog, "IDC_41"); // O goes
        ASSERT_EQ(Caption(dialog), QStringLiteral("C"));
        Type(dialog, 1009, QStringLiteral("-5"));
        Click(dialog, "IDOK");
    });
    EXPECT_TRUE(multiplex.EditAcquisition());
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(multiplex.m_nRegions.load(), 2);
    EXPECT_EQ(multiplex.GetRegionNames(), (QStringList{QStringLiteral("Cu"), QStringLiteral("C")}));
    const CAESSurvey* cu = multiplex.FindRegion(QStringLiteral("Cu"));
    EXPECT_FLOAT_EQ(cu->GetStartEnergy(), 120.0f);
    // Cropping 100 to 200 down to 120 to 200 at 1 eV leaves 81 points.
    EXPECT_EQ(cu->m_nPoints, 81);
    const CAESSurvey* c = multiplex.FindRegion(QStringLiteral("C"));
    EXPECT_FLOAT_EQ(c->GetStartEnergy(), 245.0f);
    EXPECT_FLOAT_EQ(c->GetEndEnergy(), 285.0f);
}

TEST_F(RegionEditDialogsTest, DepthProfileEditRemovesCyclesAndNeverMoreThanTheSpectraAllow)
{
    // The real depth-profile dialog runs on a fresh Profile(6, 1) on each pass.
    SetRegionEditDialogs(nullptr, &CDlgAESDepthProfileEdit::EditDepthProfile);
    // Removing 2 first cycles takes the pre-sputter cycle with them, leaving 0 pre-sputter cycles;
    // removing 5 or 6 of the 6 would leave fewer than two, so nothing goes; in the last case the 2
    // first cycles go, leaving 4, and the 3 last are then skipped since only 1 would be left.
    const struct {
        const char* first;
        const char* last;
        int cycles;
        int preSputter;
    } cases[] = {
        {"2", "1", 3, 0},
        {"0", "2", 4, 1},
        // Fewer than two cycles would be left: nothing is removed.
        {"5", "0", 6, 1},
        {"6", "0", 6, 1},
        {"2", "3", 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.last);
        const auto made = Profile(6, 1);
        CAESDepthProfile& profile = *made;
        testsupport::ModalAnswerer<CDlgAESDepthProfileEdit> answerer([&](CDlgAESDepthProfileEdit& dialog) {
            Type(dialog, 1101, QLatin1String(c.first));
            Type(dialog, 1106, QLatin1String(c.last));
            Click(dialog, "IDOK");
        });
        EXPECT_TRUE(profile.EditAcquisition());
        EXPECT_EQ(profile.m_nCycles.load(), c.cycles);
        EXPECT_EQ(profile.m_nPreSputterCycles.load(), c.preSputter);
        // Every region loses the same cycles, so each keeps one raw curve per remaining cycle.
        for (const char* name : {"Cu", "O"})
            EXPECT_EQ(profile.FindRegion(QLatin1String(name))->GetRawCurveCount(), c.cycles) << name;
        // Sputter minutes follow the new counts, 3 − 0 − 1 = 2 in the first case, and never drop
        // below 0.
        EXPECT_FLOAT_EQ(profile.m_fTotalSputterMinutes.load(), float(std::max(c.cycles - c.preSputter - 1, 0)));
    }
    // A region removed in the dialog leaves the profile with the other one in use.
    const auto made = Profile(3, 0);
    CAESDepthProfile& profile = *made;
    testsupport::ModalAnswerer<CDlgAESDepthProfileEdit> answerer([](CDlgAESDepthProfileEdit& dialog) {
        // Remove with the opening selection takes Cu, leaving O, and the cycles stay at 3.
        Click(dialog, "IDC_41");
        Click(dialog, "IDOK");
    });
    EXPECT_TRUE(profile.EditAcquisition());
    EXPECT_EQ(profile.m_nRegions.load(), 1);
    EXPECT_EQ(profile.GetRegionNames(), QStringList{QStringLiteral("O")});
    EXPECT_EQ(profile.m_nCycles.load(), 3);
}
