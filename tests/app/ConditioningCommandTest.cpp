// The System menu's Conditioning command: enabled only while the gun is off and no
// acquisition runs; the window it opens locks the gun pane; closing it copies the choices
// and values back and writes the conditioning sections.
#include "AppFixture.h"

#include "app/CommandIds.h"
#include "instrument/DlgConditionAll.h"
#include "instrument/PaneDlgElectronGunControl.h"
#include "platform/CommandRouting.h"
#include "platform/UpDownControl.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

QAction* ConditioningItem(const CMainFrame& frame)
{
    if (QMenu* menu = OpenMenu(frame, QStringLiteral("System"))) {
        for (QAction* action : menu->actions())
            if (platform::CCommandRouter::CommandId(action) == ID_SYSTEM_CONDITIONING)
                return action;
    }
    ADD_FAILURE() << "no Conditioning item in the System menu";
    return nullptr;
}

} // namespace

TEST_F(AppTest, ConditioningRunsWhileTheGunIsOffAndWritesItsSectionsWhenClosed)
{
    auto app = Started();
    CMainFrame& frame = *app->GetMainFrame();
    CSystemControl& control = *app->m_pSystemControl;
    QAction* item = ConditioningItem(frame);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Plain(item->text()), QStringLiteral("Conditioning..."));
    EXPECT_TRUE(item->isEnabled());

    // Disabled with the filament or the beam on, and while an acquisition runs.
    control.FilamentOn();
    EXPECT_FALSE(ConditioningItem(frame)->isEnabled());
    control.FilamentOff();
    control.BeamOn(false);
    EXPECT_FALSE(ConditioningItem(frame)->isEnabled());
    control.BeamOff();
    app->m_bAcquiring = true;
    EXPECT_FALSE(ConditioningItem(frame)->isEnabled());
    app->m_bAcquiring = false;
    ASSERT_TRUE(ConditioningItem(frame)->isEnabled());

    QWidget* paneBeamOn = frame.GunControlPane()->Dialog()->findChild<QWidget*>(QStringLiteral("IDC_1735"));
    ASSERT_NE(paneBeamOn, nullptr);
    EXPECT_TRUE(paneBeamOn->isEnabled());
    bool lockedWhileOpen = false;
    testsupport::ModalAnswerer<CDlgConditionAll> answerer([&](CDlgConditionAll& window) {
        lockedWhileOpen = !paneBeamOn->isEnabled();
        EXPECT_EQ(window.parentWidget(), &frame);
        window.findChild<platform::CUpDownControl*>(QStringLiteral("IDC_1783"))->PressUp();
        window.findChild<QCheckBox*>(QStringLiteral("IDC_1305"))->click();
        window.findChild<QCheckBox*>(QStringLiteral("IDC_1306"))->click();
        // The degas currents shown are the controller's and are not taken back.
        window.findChild<QPushButton*>(QStringLiteral("IDC_1242"))->click();
        window.findChild<QPushButton*>(QStringLiteral("IDCANCEL"))->click();
    });
    control.m_dFilamentDegasStartCurrent = 0.125;
    ConditioningItem(frame)->trigger();
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_TRUE(lockedWhileOpen);
    EXPECT_TRUE(paneBeamOn->isEnabled());

    EXPECT_EQ(control.m_dBeamConditioningTimeMins, 61.0);
    EXPECT_TRUE(control.m_bConditionAllStandbyOnComplete);
    EXPECT_TRUE(control.m_bConditionAllCloseOnComplete);
    EXPECT_EQ(control.m_dFilamentDegasStartCurrent, 0.125);
    EXPECT_EQ(prompts.MessageCount(), 0u);

    // The sections were put in the order 7, 6, 4, 9, 8 and written.
    const QByteArray settings = testsupport::ReadFileBytes(GetSettingsFilePath());
    const char* sections[] = {"[system_control_electron_gun_filament_degas]",
                              "[system_control_electon_gun_beam_conditioning]",
                              "[system_control_multiplier_conditioning]", "[system_control_condition_all]",
                              "[system_control_electron_gun_filament_extended_conditioning]"};
    qsizetype previous = -1;
    for (const char* section : sections) {
        const qsizetype at = settings.indexOf(section);
        EXPECT_GT(at, previous) << section;
        previous = at;
    }
    EXPECT_TRUE(settings.contains("beam_conditioning_time_mins=61"));
    EXPECT_TRUE(settings.contains("condition_all_standby_on_complete=true"));
}

TEST_F(AppTest, DefaultsAndStartStoreTheValuesOfTheStepsThatDoNotRunToo)
{
    auto app = Started();
    CMainFrame& frame = *app->GetMainFrame();
    CSystemControl& control = *app->m_pSystemControl;
    // Values of the steps Defaults leaves out, each before and as Defaults writes it.
    using C = CSystemControl;
    const struct {
        double C::*value;
        double before, defaulted;
    } values[] = {
        {&C::m_dMultiplierConditioningStartVoltage, 300, 0},
        {&C::m_dMultiplierConditioningEndVoltage, 900, 1200},
        {&C::m_dMultiplierConditioningTimeMins, 40, 20},
        {&C::m_dFilamentExtendedConditioningTime, 200, 120},
        {&C::m_dMultiplierConditioningDynamicMaxCountsPercent, 80, 60},
        {&C::m_dMultiplierConditioningDynamicAnalyzerVoltage, 500, 1030},
    };
    for (const auto& v : values)
        control.*v.value = v.before;
    bool degasRan = false;
    testsupport::ModalAnswerer<CDlgConditionAll> answerer([&](CDlgConditionAll& window) {
        const auto button = [&](const char* name) { return window.findChild<QPushButton*>(QLatin1String(name)); };
        button("IDC_1242")->click(); // Defaults: degas and beam, neither multiplier nor extended
        button("IDC_1241")->click(); // Start
        degasRan = control.m_bFilamentOn;
        button("IDC_1241")->click(); // Stop, Yes
        button("IDCANCEL")->click();
    });
    QAction* item = ConditioningItem(frame);
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(answerer.answered, 1);
    EXPECT_TRUE(degasRan);
    // The values Defaults wrote for the steps that did not run are kept and written.
    for (const auto& v : values)
        EXPECT_EQ(control.*v.value, v.defaulted) << v.before;
    const QByteArray settings = testsupport::ReadFileBytes(GetSettingsFilePath());
    for (const char* line : {"multiplier_conditioning_end_voltage=1200", "filament_extended_conditioning_time=120"})
        EXPECT_TRUE(settings.contains(line)) << line;
}
