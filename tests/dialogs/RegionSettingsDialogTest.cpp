// The multiplex and depth-profile settings dialogs driven through their fields, list and
// buttons: the region list with the scripted element selection, the ranges in their
// order, the multiplex read-outs, the depth profile's modes and what each hands back.
#include "SettingsDialogSupport.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/SettingsDialogs.h"
#include "dialogs/DlgAESDepthProfileSettings.h"
#include "dialogs/DlgAESMultiplexSettings.h"
#include "dialogs/ElementSelection.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace settingstest;

namespace {

// Exercises the multiplex and depth-profile settings dialogs under GoogleTest by driving their
// child widgets and reading back fields, list rows and results. The element picker is replaced in
// SetUp with a lambda that counts calls, hands back nextElements and answers OK or Cancel as
// selectionAnswer says. Widgets are found by object name through helpers such as List, Caption and
// RegionControlsOn. Each fixture installs the picker hook before it builds its dialog, and
// destroys the dialog before the hook is cleared. Region lists are walked with GetNextRegion(true)
// to restart and GetNextRegion(false) to advance until it returns nullptr.
ElementRecord Element(const char* name, const char* lower, const char* upper, const char* evPerStep, const char* sweeps)
{
    ElementRecord record;
    record.name = QLatin1String(name);
    record.lowerEnergy = QLatin1String(lower);
    record.upperEnergy = QLatin1String(upper);
    record.evPerStep = QLatin1String(evPerStep);
    record.sweeps = QLatin1String(sweeps);
    return record;
}

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float evPerStep, float ms, int sweeps)
{
    auto region = std::make_unique<CAESSurvey>(start, end, evPerStep, ms, sweeps);
    region->m_strName = QLatin1String(name);
    return region;
}

// Base fixture shared by both dialog fixtures: it adds the scripted element picker and the
// widget-reading helpers on top of SettingsDialogFixture.
struct RegionSettingsTest : SettingsDialogFixture {
    void SetUp() override
    {
        SettingsDialogFixture::SetUp();
        // The lambda captures this, so it reads nextElements and selectionAnswer at the moment a
        // dialog opens the picker. It fills chosen even when it answers Cancel, which lets the
        // tests check that Cancel adds nothing despite the filled list.
        SetElementSelectionDialog([this](QWidget*, const QString&, std::vector<ElementRecord>& chosen) {
            ++selections;
            chosen = nextElements;
            return selectionAnswer ? platform::IDOK : platform::IDCANCEL;
        });
    }
    void TearDown() override
    {
        // Clears the hook before the fixture goes away, so no later dialog calls a lambda that
        // still points at this destroyed fixture.
        SetElementSelectionDialog({});
        SettingsDialogFixture::TearDown();
    }
    static QListWidget* List(const QWidget& dialog) { return Child<QListWidget>(dialog, "IDC_1615"); }
    static QStringList Entries(const QWidget& dialog)
    {
        QStringList entries;
        // Reads the row texts in display order, which is the order the tests expect regions to be
        // listed.
        for (int i = 0; i < List(dialog)->count(); ++i)
            entries << List(dialog)->item(i)->text();
        return entries;
    }
    static QString Caption(const QWidget& dialog) { return Child<QGroupBox>(dialog, "IDC_1811")->title(); }
    static bool RegionControlsOn(const QWidget& dialog)
    {
        // True only when the group box, lower-limit edit, Remove (IDC_41) and Remove All (IDC_52)
        // are all enabled; one disabled control makes it false.
        return Child<QWidget>(dialog, "IDC_1811")->isEnabled() && Edit(dialog, 1001)->isEnabled() &&
               Child<QWidget>(dialog, "IDC_41")->isEnabled() && Child<QWidget>(dialog, "IDC_52")->isEnabled();
    }
    static std::vector<QString> Names(CDlgAESMultiplexSettings& dialog)
    {
        std::vector<QString> names;
        // GetNextRegion(true) restarts the walk and GetNextRegion(false) advances; the loop ends
        // at the first nullptr.
        for (CAESSurvey* r = dialog.GetNextRegion(true); r; r = dialog.GetNextRegion(false))
            names.push_back(r->m_strName);
        return names;
    }

    // Elements the picker returns on its next call; tests set this before clicking Add.
    std::vector<ElementRecord> nextElements;
    bool selectionAnswer = true;
    // Counts picker openings, so a test can check that Add opened nothing while fields are
    // refused.
    int selections = 0;
};

// Two regions of 600 points at 50 ms: A with 2 sweeps (1 minute a cycle), B with 1.
struct MultiplexSettingsTest : RegionSettingsTest {
    void SetUp() override
    {
        RegionSettingsTest::SetUp();
        a = Region("A", 0, 599, 1, 50, 2);
        b = Region("B", 0, 599, 1, 50, 1);
        dialog = std::make_unique<CDlgAESMultiplexSettings>();
        // Both regions get 10 cycles. Each cycle takes 1 + 0.5 = 1.5 minutes, which is where the
        // read-outs in the tests below come from.
        dialog->AddRegion(*a, 10);
        dialog->AddRegion(*b, 10);
    }
    void TearDown() override
    {
        // Destroys the dialog while the base fixture's picker hook and prompts are still
        // installed.
        dialog.reset();
        RegionSettingsTest::TearDown();
    }
    std::unique_ptr<CAESSurvey> a, b;
    std::unique_ptr<CDlgAESMultiplexSettings> dialog;
};

} // namespace

TEST_F(MultiplexSettingsTest, OpensOnTheFirstRegionWithTheTotalTimeOfTheCycles)
{
    dialog->show();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("IDD_193"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Multiplex Settings"));
    EXPECT_EQ(Entries(*dialog), (QStringList{"A", "B"}));
    EXPECT_EQ(List(*dialog)->currentRow(), 0);
    EXPECT_EQ(Caption(*dialog), QStringLiteral("A"));
    EXPECT_TRUE(RegionControlsOn(*dialog));
    EXPECT_EQ(Text(*dialog, 1001), QStringLiteral("0.00"));
    EXPECT_EQ(Text(*dialog, 1008), QStringLiteral("599.00"));
    EXPECT_EQ(Text(*dialog, 1911), QStringLiteral("1.00"));
    EXPECT_EQ(Text(*dialog, 1103), QStringLiteral("50"));
    EXPECT_EQ(Text(*dialog, 1108), QStringLiteral("2"));
    EXPECT_EQ(Text(*dialog, 1207), QStringLiteral("10"));
    // A is 600 points x 50 ms x 2 sweeps = 60 s = 1 minute, and B is 0.5 minutes, so 10 cycles
    // give 15.0.
    EXPECT_EQ(Text(*dialog, 1405), QStringLiteral("15.0")); // 10 x (1 + 0.5) minutes
    EXPECT_EQ(selections, 0);
}

TEST_F(MultiplexSettingsTest, ReadOutsFollowWhatTheUserTypesOnly)
{
    dialog->show();
    // Typing a total of 30 minutes over a 1.5-minute cycle gives 30 / 1.5 = 20 cycles.
    Type(*dialog, 1405, QStringLiteral("30"));
    EXPECT_EQ(Text(*dialog, 1207), QStringLiteral("20"));
    // With 4 sweeps, A takes 2 minutes, the cycle takes 2.5 minutes, and 20 cycles x 2.5 = 50.0.
    Type(*dialog, 1108, QStringLiteral("4")); // A now 2 minutes a cycle
    EXPECT_EQ(Text(*dialog, 1405), QStringLiteral("50.0"));
    Type(*dialog, 1207, QStringLiteral("3"));
    // 3 cycles x 2.5 minutes = 7.5.
    EXPECT_EQ(Text(*dialog, 1405), QStringLiteral("7.5"));
    // setText changes the cycles field without a user edit, so the total stays at 7.5. Only typed
    // edits update the read-outs.
    Edit(*dialog, 1207)->setText(QStringLiteral("100")); // written, not typed
    EXPECT_EQ(Text(*dialog, 1405), QStringLiteral("7.5"));
    // Switching regions takes the current region's fields with it: B is current now and
    // A counts with its new sweeps.
    List(*dialog)->setCurrentRow(1);
    EXPECT_EQ(Caption(*dialog), QStringLiteral("B"));
    // B's estimate is taken from its raw settings, and A's minutes come from the region object. A
    // now holds the 4 sweeps that were applied when the list switched away from it.
    const float cycle = EstimateSurveyMinutes(0, 599, 1, 50, 1) + dialog->GetNextRegion(true)->GetAcquisitionMinutes();
    EXPECT_EQ(Text(*dialog, 1405), QString::asprintf("%.1f", 3 * cycle));
}

TEST_F(MultiplexSettingsTest, WithoutRegionsTheSelectionOpensAtOnceAndCancelLeavesTheRegionControlsOff)
{
    CDlgAESMultiplexSettings empty;
    // Makes the dialog open the element picker as soon as it is shown. processEvents below lets
    // that opening run before anything is checked.
    empty.m_bStartWithAdd = true;
    selectionAnswer = false;
    empty.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(Entries(empty).isEmpty());
    EXPECT_FALSE(Child<QWidget>(empty, "IDC_1811")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(empty, "IDC_41")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(empty, "IDC_52")->isEnabled());
    EXPECT_EQ(Caption(empty), QStringLiteral("Selected Region"));
    // With no regions, the total shows this default, written with two decimals rather than the one
    // decimal the populated dialog uses.
    EXPECT_EQ(Text(empty, 1405), QStringLiteral("60.00"));
    // No regions, no cycle time: a typed total leaves the cycles as they are.
    Type(empty, 1405, QStringLiteral("20"));
    EXPECT_EQ(Text(empty, 1207), QStringLiteral("10"));
    Click(empty, "IDC_1707");
    // Apply succeeds with an empty list, and the region walk then returns nullptr right away.
    EXPECT_EQ(empty.result(), SETTINGS_RESULT_APPLY);
    EXPECT_EQ(empty.GetNextRegion(true), nullptr);
}

TEST_F(MultiplexSettingsTest, AddedElementsBecomeRegionsAndTheFirstIsSelected)
{
    dialog->show();
    // Time per step is not taken from the element records, so new regions take the value typed
    // into this field. Cu1 below shows 20 rather than a value from its record.
    Type(*dialog, 1103, QStringLiteral("20")); // the time per step new regions take
    // "A" is held already and is left out; "Cu1" and "C" are added.
    nextElements = {Element("Cu1", "875", "935", "0.1", "3"), Element("A", "1", "2", "1", "1"),
                    Element("C", "250", "300", "0.5", "2")};
    Click(*dialog, "IDC_20");
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(Entries(*dialog), (QStringList{"A", "B", "Cu1", "C"}));
    // The first newly added entry (Cu1, at row 2) becomes current, not the last one added.
    EXPECT_EQ(List(*dialog)->currentRow(), 2);
    EXPECT_EQ(Caption(*dialog), QStringLiteral("Cu1"));
    EXPECT_EQ(Text(*dialog, 1001), QStringLiteral("875.00"));
    EXPECT_EQ(Text(*dialog, 1008), QStringLiteral("935.00"));
    EXPECT_EQ(Text(*dialog, 1911), QStringLiteral("0.10"));
    EXPECT_EQ(Text(*dialog, 1103), QStringLiteral("20"));
    EXPECT_EQ(Text(*dialog, 1108), QStringLiteral("3"));

    // Removing the last entry selects the new last one.
    List(*dialog)->setCurrentRow(3);
    EXPECT_EQ(Caption(*dialog), QStringLiteral("C"));
    // IDC_41 removes the current row. Removing the last row moves the selection to the new last
    // row.
    Click(*dialog, "IDC_41");
    EXPECT_EQ(Entries(*dialog), (QStringList{"A", "B", "Cu1"}));
    EXPECT_EQ(List(*dialog)->currentRow(), 2);
    EXPECT_EQ(Caption(*dialog), QStringLiteral("Cu1"));

    Click(*dialog, "IDC_1707");
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_APPLY);
    EXPECT_EQ(Names(*dialog), (std::vector<QString>{"A", "B", "Cu1"}));
    CAESSurvey* first = dialog->GetNextRegion(true);
    // Add applied A's typed time per step to A before the picker opened, so A holds 20.
    EXPECT_EQ(first->m_fTimePerStep, 20.0f); // A was applied with the time typed
    CAESSurvey* cu = dialog->GetNextRegion(false);
    // The second step skips B and lands on Cu1.
    cu = dialog->GetNextRegion(false);
    EXPECT_EQ(cu->m_fStartEnergy, 875.0f);
    // (935 - 875) / 0.1 + 1 = 601 points.
    EXPECT_EQ(cu->m_nPoints, 601);
    EXPECT_EQ(dialog->GetNextRegion(false), nullptr);
}

TEST_F(MultiplexSettingsTest, ARefusedRegionSwitchKeepsTheCurrentRegion)
{
    dialog->show();
    Type(*dialog, 1008, QStringLiteral("3000"));
    // The 3000 typed into the upper-limit field is out of range, so the row change is refused, one
    // range message is shown and row 0 stays current.
    List(*dialog)->setCurrentRow(1);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, RangeMessage("Upper Limit", "1", "2400"));
    EXPECT_EQ(List(*dialog)->currentRow(), 0);
    EXPECT_EQ(Caption(*dialog), QStringLiteral("A"));
    // Add applies the current fields first and opens nothing while they are refused.
    Click(*dialog, "IDC_20");
    EXPECT_EQ(selections, 0);
    // An upper limit below the lower one is refused as well.
    Type(*dialog, 1001, QStringLiteral("300"));
    Type(*dialog, 1008, QStringLiteral("200"));
    List(*dialog)->setCurrentRow(1);
    // The message's lower bound follows the region's lower limit: with a lower limit of 300, the
    // allowed range becomes 300 to 2400.
    EXPECT_EQ(prompts.LastMessage().text, RangeMessage("Upper Limit", "300", "2400"));
    EXPECT_EQ(Caption(*dialog), QStringLiteral("A"));
    // Remove All empties the list and turns the region controls off.
    Click(*dialog, "IDC_52");
    EXPECT_TRUE(Entries(*dialog).isEmpty());
    EXPECT_FALSE(RegionControlsOn(*dialog));
    // With no region left, the lower-limit field is emptied.
    EXPECT_EQ(Text(*dialog, 1001), QString());
}

TEST_F(MultiplexSettingsTest, ApplyTestsTheRangesInOrderAndStopsAtTheFirst)
{
    // Each entry gives a field, a value and the range message expected on Apply. An empty QString
    // means no message is expected. Entries are listed in the order the dialog tests its fields.
    ExpectRanges(prompts,
                 {
                     {1001, "-1", RangeMessage("Lower Limit", "0", "2399")},
                     {1001, "2400", RangeMessage("Lower Limit", "0", "2399")},
                     {1008, "0.5", RangeMessage("Upper Limit", "1", "2400")},
                     {1008, "2401", RangeMessage("Upper Limit", "1", "2400")},
                     {1911, "0.02", RangeMessage("EVPerStep", "0.025", "100")},
                     {1103, "0.05", RangeMessage("Time/Step", "0.1", "655.3")},
                     {1103, "656", RangeMessage("Time/Step", "0.1", "655.3")},
                     {1108, "0", RangeMessage("Sweeps", "1", "1000")},
                     {1108, "1001", RangeMessage("Sweeps", "1", "1000")},
                     {1207, "0", RangeMessage("Cycles", "1", "5000")},
                     {1207, "5001", RangeMessage("Cycles", "1", "5000")},
                     {1207, "5000", QString()},
                 },
                 [this] {
                     // Each dialog made here holds only region A, with 10 cycles.
                     auto d = std::make_unique<CDlgAESMultiplexSettings>();
                     d->AddRegion(*a, 10);
                     return d;
                 });
}

TEST_F(MultiplexSettingsTest, TheBoxShowsTheOptionAndApplySetsBoth)
{
    dialog->m_bAutoDiffSmooth = true;
    // The box starts from the host option and not from the dialog member. Here the member is true
    // but the box opens unchecked.
    host.options[SettingsOption::AutoDiffSmoothMultiplexes] = false;
    dialog->show();
    auto* box = Child<QCheckBox>(*dialog, "IDC_1301");
    EXPECT_FALSE(box->isChecked());
    box->click();
    Click(*dialog, "IDC_1707");
    EXPECT_TRUE(dialog->m_bAutoDiffSmooth);
    EXPECT_TRUE(host.options[SettingsOption::AutoDiffSmoothMultiplexes]);
    // Apply copies the box into both the member and the host option, then saves the host options
    // once.
    EXPECT_EQ(host.saves, 1);
}

TEST_F(MultiplexSettingsTest, AnAcquiredRegionComesInAtItsSweepsPerCycleAndDataAskBeforeAcquire)
{
    auto acquired = Region("Cu", 900, 950, 1, 50, 12);
    acquired->m_bComplete = true;
    CDlgAESMultiplexSettings d;
    // A completed dialog holding acquired data disables Apply (IDC_1707) and enables IDC_1823.
    d.m_bComplete = true;
    d.AddRegion(*acquired, 4);
    d.show();
    // The acquired region's 12 sweeps are spread over 4 cycles, so it shows 12 / 4 = 3 sweeps per
    // cycle.
    EXPECT_EQ(Text(d, 1108), QStringLiteral("3"));
    EXPECT_EQ(Text(d, 1207), QStringLiteral("4"));
    EXPECT_FALSE(Child<QPushButton>(d, "IDC_1707")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(d, "IDC_1823")->isEnabled());
    // Answering No to the delete-data question leaves the dialog open and unchanged.
    prompts.QueueAnswer(platform::IDNO);
    Click(d, "IDC_1708");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Acquiring will delete all previous data. Acquire new data?"));
    EXPECT_TRUE(d.isVisible());
    prompts.QueueAnswer(platform::IDYES);
    Click(d, "IDC_1708");
    EXPECT_EQ(d.result(), SETTINGS_RESULT_ACQUIRE);
    EXPECT_EQ(d.m_nCycles, 4);
    // After acquiring, the region holds the per-cycle sweep count, 3, and not the original 12.
    EXPECT_EQ(d.GetNextRegion(true)->m_nSweeps.load(), 3);
}

namespace {

struct DepthProfileSettingsTest : RegionSettingsTest {
    void SetUp() override
    {
        RegionSettingsTest::SetUp();
        region = Region("O", 480, 520, 1, 50, 1);
        dialog = std::make_unique<CDlgAESDepthProfileSettings>();
        // A single region, O, from 480 to 520 eV at 1 eV per step, 50 ms and 1 sweep.
        dialog->AddRegion(*region);
    }
    void TearDown() override
    {
        dialog.reset();
        RegionSettingsTest::TearDown();
    }
    std::unique_ptr<CAESSurvey> region;
    std::unique_ptr<CDlgAESDepthProfileSettings> dialog;
};

} // namespace

TEST_F(DepthProfileSettingsTest, OpensInItsModeWithTheHiddenBoxAndTheModeButtonsSwitchTheFields)
{
    dialog->m_nCycles = 20;
    dialog->m_fMinutesPerCycle = 0.5f;
    // These values are not consistent with each other (20 x 0.5 is not 9.5). The dialog shows each
    // one as set, without recomputing.
    dialog->m_fTotalMinutes = 9.5f;
    dialog->show();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("IDD_144"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Depth Profile Settings"));
    EXPECT_EQ(Caption(*dialog), QStringLiteral("O"));
    EXPECT_EQ(Text(*dialog, 1207), QStringLiteral("20"));
    EXPECT_EQ(Text(*dialog, 1312), QStringLiteral("0.50"));
    EXPECT_EQ(Text(*dialog, 1405), QStringLiteral("9.50"));
    auto* box = Child<QCheckBox>(*dialog, "IDC_1301");
    EXPECT_EQ(box->text(), QStringLiteral("Load Electron Gun Defaults"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(*dialog, "IDC_1617")->isChecked());
    EXPECT_TRUE(Edit(*dialog, 1207)->isEnabled());
    EXPECT_TRUE(Edit(*dialog, 1312)->isEnabled());
    // Alternating mode is the default: cycles and minutes per cycle are editable, and the total
    // time is disabled.
    EXPECT_FALSE(Edit(*dialog, 1405)->isEnabled());
    // No read-outs: typing a time per step changes no other field.
    Type(*dialog, 1103, QStringLiteral("20"));
    EXPECT_EQ(Text(*dialog, 1405), QStringLiteral("9.50"));

    // IDC_1618 selects continuous mode, which enables only the total time. IDC_1617 switches back
    // to alternating.
    Child<QRadioButton>(*dialog, "IDC_1618")->click();
    EXPECT_EQ(dialog->m_nSputterMode, CDlgAESDepthProfileSettings::MODE_CONTINUOUS);
    EXPECT_FALSE(Edit(*dialog, 1207)->isEnabled());
    EXPECT_FALSE(Edit(*dialog, 1312)->isEnabled());
    EXPECT_TRUE(Edit(*dialog, 1405)->isEnabled());
    Child<QRadioButton>(*dialog, "IDC_1617")->click();
    EXPECT_EQ(dialog->m_nSputterMode, CDlgAESDepthProfileSettings::MODE_ALTERNATING);
    EXPECT_FALSE(Edit(*dialog, 1405)->isEnabled());

    Click(*dialog, "IDC_1707");
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_APPLY);
    EXPECT_EQ(dialog->GetNextRegion(true)->m_fTimePerStep, 20.0f);
    // The region's time per step and GetRegionTimePerStep both report the value that was typed.
    EXPECT_EQ(dialog->GetRegionTimePerStep(), 20.0f);
    EXPECT_FALSE(dialog->m_bAutoDiffSmooth);
    // No host option is tied to the hidden box, so Apply saves nothing.
    EXPECT_EQ(host.saves, 0); // no option of its own
}

TEST_F(DepthProfileSettingsTest, ApplyTestsTheRangesOfItsModeInOrder)
{
    // Returns a dialog factory for the given sputter mode, so each range run starts from a fresh
    // dialog in that mode.
    auto open = [this](int mode) {
        return [this, mode] {
            auto d = std::make_unique<CDlgAESDepthProfileSettings>();
            d->AddRegion(*region);
            d->m_nSputterMode = mode;
            return d;
        };
    };
    ExpectRanges(prompts,
                 {
                     {1001, "2400", RangeMessage("Lower Limit", "0", "2399")},
                     {1008, "2401", RangeMessage("Upper Limit", "1", "2400")},
                     {1911, "101", RangeMessage("EVPerStep", "0.025", "100")},
                     {1103, "0.05", RangeMessage("Time/Step", "0.1", "655.3")},
                     {1108, "1001", RangeMessage("Sweeps", "1", "1000")},
                     {1207, "1", RangeMessage("Cycles", "2", "5000")},
                     {1207, "5001", RangeMessage("Cycles", "2", "5000")},
                     {1312, "0.005", RangeMessage("Mins. Per Cycle", "0.01", "60")},
                     {1312, "61", RangeMessage("Mins. Per Cycle", "0.01", "60")},
                     {1405, "0", QString()}, // the total time is not tested in alternating mode
                 },
                 open(CDlgAESDepthProfileSettings::MODE_ALTERNATING));
    // In continuous mode the total time is tested and the cycles are not.
    ExpectRanges(prompts,
                 {
                     {1405, "0.05", RangeMessage("Time", "0.1", "5000")},
                     {1405, "5001", RangeMessage("Time", "0.1", "5000")},
                     {1207, "1", QString()},
                 },
                 open(CDlgAESDepthProfileSettings::MODE_CONTINUOUS));
}

TEST_F(DepthProfileSettingsTest, AddingTwoElementsSelectsTheFirstAndCancelAddsNothing)
{
    dialog->show();
    selectionAnswer = false;
    nextElements = {Element("Cu", "900", "940", "0.5", "2")};
    // The picker answers Cancel, so the Cu element it filled in is not added.
    Click(*dialog, "IDC_20");
    EXPECT_EQ(Entries(*dialog), (QStringList{"O"}));
    selectionAnswer = true;
    nextElements = {Element("Cu", "900", "940", "0.5", "2"), Element("C", "250", "290", "1", "1")};
    Click(*dialog, "IDC_20");
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(Entries(*dialog), (QStringList{"O", "Cu", "C"}));
    // Of the two elements added, the first one (Cu) becomes current and its fields are loaded into
    // the edits.
    EXPECT_EQ(Caption(*dialog), QStringLiteral("Cu"));
    EXPECT_EQ(Text(*dialog, 1911), QStringLiteral("0.50"));
    Click(*dialog, "IDC_1708");
    EXPECT_EQ(dialog->result(), SETTINGS_RESULT_ACQUIRE);
    int count = 0;
    for (CAESSurvey* r = dialog->GetNextRegion(true); r; r = dialog->GetNextRegion(false))
        ++count;
    // O plus the two added elements make 3 regions handed back on Acquire.
    EXPECT_EQ(count, 3);
}
