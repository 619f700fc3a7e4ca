// The "Hardware Properties" sheet driven by its controls' names: the state at opening,
// the exchange order and range messages, the current-limit check while typing, Apply
// with and without a scale change, the offer of a settings copy, the sections written
// and the ion gun's remote level; and the opener's apply after OK.
#include "ControllerTest.h"
#include "SheetFieldOrder.h"

#include "instrument/DlgHardware.h"
#include "instrument/PageHardwareAES.h"
#include "instrument/SystemPropertiesHost.h"
#include "support/Controls.h"
#include "support/KeyInput.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using platform::board::BoardOp;
using testsupport::Child;
using testsupport::Type;

namespace {

// The application's side: the copy's name, the applied-since-export flag and the exports.
struct FakeHost : ISystemPropertiesHost {
    QString name;
    bool modified = false;
    int exports = 0;
    bool lastCopy = false;
    QString SystemPropertiesFile() const override { return name; }
    bool SystemPropertiesModified() const override { return modified; }
    void SetSystemPropertiesModified(bool value) override { modified = value; }
    bool ExportProperties(bool copy) override
    {
        ++exports;
        lastCopy = copy;
        modified = false;
        return true;
    }
};

const QString BEAM_SCALE_WARNING = QStringLiteral(
    "Changing the beam voltage scale factor can damage your electron gun if not properly calibrated. Are you sure "
    "you want to modify this value?");
const QString SAVE_COPY = QStringLiteral("Your hardware settings have been modified. Save a copy?");

class HardwareSheetTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        SetSystemPropertiesHost(&host);
        control = Built();
        control->m_dFilamentOperatingCurrent = 0.7;
        control->m_dFilamentDegasCurrent = 0.72;
        control->m_dWehneltVoltage2kV = 40;
        control->m_dWehneltVoltage3kV = 60;
    }
    void TearDown() override
    {
        sheet.reset();
        SetSystemPropertiesHost(nullptr);
        control.reset();
        ControllerTest::TearDown();
    }
    // The sheet as the opener fills it.
    void Open()
    {
        sheet = std::make_unique<CDlgHardware>(*control);
        control->FillHardwarePage(*sheet->Page());
        sheet->show();
    }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(*sheet, name); }
    QString Text(const char* name) { return Edit(name)->text(); }
    bool ApplyEnabled() { return Child<QPushButton>(*sheet, "ID_APPLY_NOW")->isEnabled(); }
    void Click(const char* name) { testsupport::Click(*sheet, name); }
    // A key of a section of the settings file as it was written.
    template <typename T>
    T Written(SettingsSection section, const char* key, T fallback)
    {
        CSettingsTree reread;
        SetSettingsTree(&reread);
        reread.LoadSettings();
        const T value = reread.GetSetting(section, QLatin1String(key), fallback);
        SetSettingsTree(&tree);
        return value;
    }

    testsupport::ScopedPrompts prompts;
    FakeHost host;
    std::unique_ptr<CSystemControl> control;
    std::unique_ptr<CDlgHardware> sheet;
};

TEST_F(HardwareSheetTest, OpensWithTheControllersValuesAndTheTargetCurrentChoice)
{
    control->m_bEstimateTargetCurrent = true;
    host.name = QStringLiteral("site");
    Open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Hardware Properties"));
    const std::pair<const char*, const char*> texts[] = {
        {"IDC_1738", "0.7"}, {"IDC_1739", "0.72"}, {"IDC_1736", "0.8"},  {"IDC_1737", "15"}, {"IDC_1576", "0"},
        {"IDC_1735", "1"},   {"IDC_1731", "1"},    {"IDC_1732", "500"},  {"IDC_1733", "40"}, {"IDC_1740", "60"},
        {"IDC_1734", "20"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(Text(name), QLatin1String(text)) << name;
    EXPECT_TRUE(Child<QRadioButton>(*sheet, "IDC_1833")->isChecked());
    EXPECT_TRUE(Edit("IDC_1734")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(*sheet, "IDC_1835")->isEnabled());
    EXPECT_TRUE(Child<QCheckBox>(*sheet, "IDC_1811")->isChecked());
    EXPECT_EQ(Child<QLabel>(*sheet, "IDC_1415")->text(), QStringLiteral("site"));
    EXPECT_FALSE(ApplyEnabled());

    // "Use 7406" wins over "Estimate"; neither gives "Enter manually". Only "Estimate"
    // enables the ratio. The name carries " (modified)" after an apply since the export.
    struct Case {
        bool use7406, estimate;
        const char* radio;
        bool modified;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {true, true, "IDC_1834", true, "site", "site (modified)"},
        {false, false, "IDC_1832", true, "", ""},
        {false, true, "IDC_1833", false, "copy", "copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        control->m_bUse7406 = c.use7406;
        control->m_bEstimateTargetCurrent = c.estimate;
        host.modified = c.modified;
        host.name = QLatin1String(c.name);
        Open();
        EXPECT_TRUE(Child<QRadioButton>(*sheet, c.radio)->isChecked());
        const bool estimate = QLatin1String(c.radio) == QLatin1String("IDC_1833");
        EXPECT_EQ(Edit("IDC_1734")->isEnabled(), estimate);
        EXPECT_EQ(Child<QLabel>(*sheet, "IDC_1835")->isEnabled(), estimate);
        EXPECT_EQ(Child<QLabel>(*sheet, "IDC_1415")->text(), QLatin1String(c.shown));
        EXPECT_FALSE(ApplyEnabled());
    }

    // The radio buttons switch the ratio and mark the page.
    Child<QRadioButton>(*sheet, "IDC_1834")->click();
    EXPECT_FALSE(Edit("IDC_1734")->isEnabled());
    EXPECT_TRUE(ApplyEnabled());
    Child<QRadioButton>(*sheet, "IDC_1832")->click();
    EXPECT_FALSE(Edit("IDC_1734")->isEnabled());
}

TEST_F(HardwareSheetTest, FieldsAreCheckedInThePagesOrderWithTheirRangeMessages)
{
    // In the exchange order; the operating current is checked against the limit (0.8)
    // and the degas current against the operating current (0.7) + 0.05.
    std::vector<RefusedField> fields;
    const char* table[][4] = {
        {"IDC_1732", "2501", "Enter an integer between 0 and 2500.", "1000"},
        {"IDC_1731", "1.6", "Enter a number between 0.5 and 1.5.", "1.5"},
        {"IDC_1735", "0.9", "Enter a number between 0.95 and 1.05.", "1"},
        {"IDC_1576", "x", "Enter a number.", "0.25"},
        {"IDC_1738", "0.81", "Enter a number between 0 and 0.8.", "0.7"},
        {"IDC_1739", "0.76", "Enter a number between 0 and 0.75.", "0.74"},
        {"IDC_1737", "0.5", "Enter a number between 1 and 20.", "20"},
        {"IDC_1734", "41", "Enter a number between 1 and 40.", "40"},
        {"IDC_1733", "-1", "Enter a number between 0 and 100.", "0"},
        {"IDC_1740", "100.5", "Enter a number between 0 and 100.", "100"},
    };
    for (const auto& row : table)
        fields.push_back({row[0], row[1], QLatin1String(row[2]), row[3]});
    control->m_bEstimateTargetCurrent = true; // the ratio is open to typing
    Open();
    ExpectRefusedInOrder(*sheet, prompts, fields);
    EXPECT_EQ(control->m_dSweepDelay, 500.0); // nothing applied while refused
    // The bounds themselves are accepted; the changed page offers a copy (declined).
    prompts.Clear();
    prompts.QueueAnswer(platform::IDNO);
    Click("IDOK");
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, SAVE_COPY);
    EXPECT_EQ(control->m_dSweepDelay, 1000.0);
    EXPECT_EQ(control->m_dEmissionCurrentOffset, 0.25);
    EXPECT_EQ(control->m_dFilamentDegasCurrent, static_cast<double>(0.74f));
    EXPECT_EQ(control->m_dEmissionCurrentRatio, 40.0);
    EXPECT_EQ(control->m_dWehneltVoltage3kV, 100.0);
}

TEST_F(HardwareSheetTest, CurrentLimitIsCheckedAtEveryChange)
{
    Open();
    Type(Edit("IDC_1736"), QStringLiteral("3.5"));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("You have entered a value outside the range for Filament "
                                                         "Current Limit. Please enter a value between 0 and 3."));
    EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
    // "3" and "3." were taken and marked the page; the refused "3.5" did not store.
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_EQ(sheet->Page()->m_fCurrentLimit, 3.0f);

    // The operating current is compared with the new limit.
    prompts.Clear();
    Type(Edit("IDC_1736"), QStringLiteral("0.5"));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    Type(Edit("IDC_1738"), QStringLiteral("0.6"));
    Click("IDOK");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Enter a number between 0 and 0.5."));
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(HardwareSheetTest, ScaleChangeAsksFirstAndAChangedPageOffersACopy)
{
    control->m_bEstimateTargetCurrent = true;
    Open();
    // A changed scale factor, declined: nothing is applied, the sheet stays open.
    Type(Edit("IDC_1735"), QStringLiteral("1.02"));
    prompts.QueueAnswer(platform::IDNO);
    Click("ID_APPLY_NOW");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, BEAM_SCALE_WARNING);
    EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(control->m_dBeamVoltageGain, 1.0);
    EXPECT_TRUE(ApplyEnabled());
    EXPECT_FALSE(host.modified);

    // Confirmed: applied, then the copy is offered (declined here).
    prompts.Clear();
    prompts.QueueAnswer(platform::IDYES);
    prompts.QueueAnswer(platform::IDNO);
    Click("ID_APPLY_NOW");
    ASSERT_EQ(prompts.MessageCount(), 2u);
    EXPECT_EQ(prompts.Messages()[0].text, BEAM_SCALE_WARNING);
    EXPECT_EQ(prompts.Messages()[1].text, SAVE_COPY);
    EXPECT_EQ(prompts.Messages()[1].type, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(control->m_dBeamVoltageGain, static_cast<double>(1.02f));
    EXPECT_TRUE(sheet->Page()->m_bBeamVoltageScaleChanged);
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_TRUE(host.modified);
    EXPECT_EQ(host.exports, 0);
    EXPECT_TRUE(sheet->isVisible());

    // Only the ratio changed: no scale question (the confirmed factor is remembered),
    // the copy offered and made.
    prompts.Clear();
    Type(Edit("IDC_1734"), QStringLiteral("25"));
    EXPECT_TRUE(ApplyEnabled());
    prompts.QueueAnswer(platform::IDYES);
    Click("IDOK");
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, SAVE_COPY);
    EXPECT_EQ(host.exports, 1);
    EXPECT_TRUE(host.lastCopy);
    EXPECT_EQ(control->m_dEmissionCurrentRatio, 25.0);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);

    // Apply without a change: applied, no question, no offer.
    Open();
    prompts.Clear();
    Click("IDOK");
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_TRUE(host.modified);
}

TEST_F(HardwareSheetTest, ApplyWritesSectionsOneAndTwoAndTheIonGunLevel)
{
    Open();
    Type(Edit("IDC_1732"), QStringLiteral("750"));
    Type(Edit("IDC_1731"), QStringLiteral("1.25"));
    Type(Edit("IDC_1737"), QStringLiteral("12"));
    Type(Edit("IDC_1576"), QStringLiteral("-0.5"));
    Type(Edit("IDC_1740"), QStringLiteral("65"));
    Child<QRadioButton>(*sheet, "IDC_1834")->click();
    Child<QCheckBox>(*sheet, "IDC_1768")->click();
    Child<QCheckBox>(*sheet, "IDC_1811")->click(); // the ion gun turns on at logic high
    board->Trace().Clear();
    prompts.QueueAnswer(platform::IDNO); // no copy
    Click("ID_APPLY_NOW");

    EXPECT_EQ(control->m_dSweepDelay, 750.0);
    EXPECT_EQ(control->m_dAnalyzerGain, 1.25);
    EXPECT_EQ(control->m_dEmissionCurrentLimit, 12.0);
    EXPECT_EQ(control->m_dEmissionCurrentOffset, -0.5);
    EXPECT_TRUE(control->m_bUse7406);
    EXPECT_FALSE(control->m_bEstimateTargetCurrent);
    EXPECT_TRUE(control->m_bAutoBlankBeamAcquisition);
    EXPECT_FALSE(control->m_bIonGunRemoteOnLow);
    // The ion gun is off: the line goes to the new off level (low) at once.
    EXPECT_EQ(board->Trace().Calls(BoardOp::DIO_Write1),
              (std::vector<platform::board::BoardCall>{Call(BoardOp::DIO_Write1, 2, 0)}));

    const auto S1 = SECTION_SYSTEM_CONTROL;
    EXPECT_EQ(Written(S1, "aes_sweep_delay", 0.0), 750.0);
    EXPECT_EQ(Written(S1, "aes_analyzer_gain", 0.0), 1.25);
    EXPECT_EQ(Written(S1, "emission_current_limit", 0.0), 12.0);
    EXPECT_EQ(Written(S1, "emission_current_offset", 0.0), -0.5);
    EXPECT_EQ(Written(S1, "use_7406", false), true);
    EXPECT_EQ(Written(S1, "estimate_target_current", true), false);
    EXPECT_EQ(Written(S1, "auto_blank_beam_acquisition", false), true);
    EXPECT_EQ(Written(S1, "ion_gun_remote_on_low", true), false);
    EXPECT_EQ(Written(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_USER, "user_wehnelt_voltage_3kv", 0.0), 65.0);
    EXPECT_EQ(Written(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_USER, "user_wehnelt_voltage_2kv", 0.0), 40.0);

    // Opened again, the box shows the stored level; set back, the line follows.
    Open();
    EXPECT_FALSE(Child<QCheckBox>(*sheet, "IDC_1811")->isChecked());
    Child<QCheckBox>(*sheet, "IDC_1811")->click();
    board->Trace().Clear();
    prompts.QueueAnswer(platform::IDNO);
    Click("IDOK");
    EXPECT_TRUE(control->m_bIonGunRemoteOnLow);
    EXPECT_EQ(Written(S1, "ion_gun_remote_on_low", false), true);
    EXPECT_EQ(board->Trace().Calls(BoardOp::DIO_Write1),
              (std::vector<platform::board::BoardCall>{Call(BoardOp::DIO_Write1, 2, 1)}));
}

TEST_F(HardwareSheetTest, OpenerAppliesAgainAfterOkAndRewritesTheBeamForANewScale)
{
    control->FilamentOn();
    control->m_dBeamVoltageSetpoint = 50;
    control->BeamOn(true);
    {
        testsupport::ModalAnswerer<CDlgHardware> answer([&](CDlgHardware& open) {
            Type(Child<QLineEdit>(open, "IDC_1735"), QStringLiteral("1.04"));
            prompts.QueueAnswer(platform::IDYES); // the scale change
            prompts.QueueAnswer(platform::IDNO);  // no copy
            board->Trace().Clear();
            testsupport::Click(open, "IDOK");
        });
        control->ShowHardwareProperties();
        ASSERT_EQ(answer.answered, 1);
    }
    EXPECT_EQ(control->m_dBeamVoltageGain, static_cast<double>(1.04f));
    // The page's apply and the opener's each write the beam at the new scale.
    const uint32_t count = static_cast<uint32_t>(
        static_cast<float>(50 / static_cast<double>(1.04f) * 0.0012376237623762376) * 13107.0f);
    std::vector<platform::board::BoardCall> beam;
    for (const auto& c : board->Trace().Calls(BoardOp::DACDirect))
        if (c.target == CSystemControl::DAC_BEAM)
            beam.push_back(c);
    ASSERT_EQ(beam.size(), 2u);
    EXPECT_NEAR(beam[0].value, count, 1);
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 50.0);

    // Blanked, the new scale waits for the un-blanking: the set-point is kept.
    control->BlankBeam(true);
    testsupport::ModalAnswerer<CDlgHardware> blanked([&](CDlgHardware& open) {
        Type(Child<QLineEdit>(open, "IDC_1735"), QStringLiteral("1"));
        prompts.QueueAnswer(platform::IDYES);
        prompts.QueueAnswer(platform::IDNO);
        testsupport::Click(open, "IDOK");
    });
    control->ShowHardwareProperties();
    EXPECT_EQ(control->m_dBeamVoltageGain, 1.0);
    EXPECT_EQ(control->m_dBeamVoltageSetpoint, 50.0);
}

} // namespace
