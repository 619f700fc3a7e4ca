// The controller's settings sections: keys, defaults and order in the file, the re-read
// and write flags, start-up set-points, and taking the sections over from a copy.
#include "ControllerTest.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>

using testsupport::ReadFileBytes;

namespace {

// ASSERT_TRUE can only sit in a function returning void; when the write fails it records a fatal
// failure and returns from this helper alone, so the calling test carries on with whatever the
// file then holds.
void WriteBytes(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes)); }

// The exact bytes the controller writes from its defaults: CRLF line ends, true/false for flags,
// and doubles with enough digits to read back to the same value, so 0.8 comes out as
// 0.80000000000000004. Comparisons against it are byte for byte, so a change of key order, number
// format or line end shows up as a mismatch.
const QByteArray DEFAULT_FILE =
    "[system_control]\r\n"
    "aes_analyzer_gain=1\r\n"
    "aes_sweep_delay=500\r\n"
    "beam_voltage_gain=1\r\n"
    "filament_operating_current=0\r\n"
    "filament_degas_current=0\r\n"
    "filament_current_limit=0.80000000000000004\r\n"
    "auto_blank_beam_acquisition=false\r\n"
    "use_7406=false\r\n"
    "estimate_target_current=false\r\n"
    "emission_current_ratio=20\r\n"
    "ion_gun_remote_on_low=true\r\n"
    "emission_current_limit=15\r\n"
    "emission_current_offset=0\r\n"
    "[system_control_electron_gun_user]\r\n"
    "user_beam_voltage=2000\r\n"
    "user_filament_standby_current=0.75\r\n"
    "user_wehnelt_voltage_percent=30\r\n"
    "user_wehnelt_voltage_2kv=30\r\n"
    "user_wehnelt_voltage_3kv=30\r\n"
    "[system_control_multiplier]\r\n"
    "aes_multiplier_auto_ems=true\r\n"
    "aes_multiplier_setpoint_percent_align=30\r\n"
    "aes_multiplier_setpoint_percent_survey=80\r\n"
    "aes_multiplier_setpoint_percent_profile=50\r\n"
    "aes_multiplier_setpoint_percent_multiplex=50\r\n"
    "aes_multiplier_default_voltage=1250\r\n"
    "aes_multiplier_gain_curve_starting_voltage=500\r\n"
    "aes_multiplier_gain_curve_maximum_voltage=1400\r\n"
    "aes_multiplier_gain_curve_voltage_per_step=5\r\n"
    "aes_multiplier_gain_curve_time_per_step=25\r\n"
    "aes_multiplier_gain_curve_analyzer_energy=1000\r\n"
    "[system_control_multiplier_conditioning]\r\n"
    "multiplier_conditioning_start_voltage=0\r\n"
    "multiplier_conditioning_end_voltage=1200\r\n"
    "multiplier_conditioning_time_mins=20\r\n"
    "multiplier_conditioning_dynamic_mode=false\r\n"
    "multiplier_conditioning_dynamic_max_counts_percent=60\r\n"
    "multiplier_conditioning_dynamic_analyzer_voltage=1030\r\n"
    "[system_control_electon_gun_beam_conditioning]\r\n"
    "beam_conditioning_start_voltage=1000\r\n"
    "beam_conditioning_end_voltage=3000\r\n"
    "beam_conditioning_time_mins=60\r\n"
    "beam_conditioning_filament_current_on=true\r\n"
    "[system_control_electron_gun_filament_degas]\r\n"
    "filament_degas_time_mins=60\r\n"
    "[system_control_condition_all]\r\n"
    "condition_all_degas_filament=true\r\n"
    "condition_all_condition_beam=true\r\n"
    "condition_all_condition_multiplier=false\r\n"
    "condition_all_standby_on_complete=false\r\n"
    "condition_all_close_on_complete=false\r\n"
    "[system_control_electron_gun_filament_extended_conditioning]\r\n"
    "filament_extended_conditioning=false\r\n"
    "filament_extended_conditioning_time=120\r\n";

// Without a board: these tests look at the settings only.
class ControllerSettingsTest : public ControllerTest {
protected:
    // With the board absent, constructing a CSystemControl sends nothing to the board but still
    // loads the settings, so each test sees only the settings tree and the file.
    void SetUp() override
    {
        // The base SetUp runs first because board is a member of the base fixture and must be
        // ready before it is changed.
        ControllerTest::SetUp();
        board->SetPresent(false);
    }
};

} // namespace

TEST_F(ControllerSettingsTest, DefaultsWithoutAFileAndTheirWrittenForm)
{
    CSystemControl control;
    // Constructing the controller only reads: with no file it falls back to the defaults without
    // creating one.
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath())); // loading writes nothing
    EXPECT_EQ(control.m_dSweepDelay, 500.0);
    EXPECT_EQ(control.m_dAnalyzerGain, 1.0);
    EXPECT_EQ(control.m_dBeamVoltageGain, 1.0);
    EXPECT_EQ(control.m_dFilamentScaleFactor, 1.0);
    EXPECT_EQ(control.m_dFilamentCurrentLimit, 0.8);
    EXPECT_EQ(control.m_dEmissionCurrentLimit, 15.0);
    EXPECT_EQ(control.m_dEmissionCurrentRatio, 20.0);
    EXPECT_TRUE(control.m_bIonGunRemoteOnLow);
    EXPECT_EQ(control.m_dBeamVoltageSetpoint, 2000.0);
    EXPECT_EQ(control.m_dFilamentCurrentSetpoint, 0.0);
    EXPECT_EQ(control.m_dWehneltSetpoint, 30.0);
    EXPECT_EQ(control.m_dPresentBeamVoltage, 0.0);
    EXPECT_FALSE(control.m_bBeamOn);

    // Every key of the eight sections, in the order of its section, sections in the
    // order 1, 2, 3, 4, 6, 7, 9, 8.
    control.SaveAllSettings(true);
    // SaveAllSettings(true) puts all eight sections into the tree and writes the tree out.
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), DEFAULT_FILE);

    // And the file reads back to the same state.
    CSystemControl again;
    // again reads the file written just above; writing it out once more gives the same bytes, so
    // parsing and formatting round-trip, for example 0.80000000000000004 back to 0.8.
    again.SaveAllSettings(true);
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), DEFAULT_FILE);
}

TEST_F(ControllerSettingsTest, StoredValuesAndTheirFallbacks)
{
    // The file holds only some keys, in an order unlike DEFAULT_FILE's, and uses 1 rather than
    // true for a flag; every key it lacks falls back to its default.
    WriteBytes(GetSettingsFilePath(),
               "[system_control]\r\nfilament_operating_current=0.6\r\naes_sweep_delay=750\r\nuse_7406=1\r\n"
               "[system_control_electron_gun_user]\r\nuser_beam_voltage=2500\r\nuser_wehnelt_voltage_percent=55\r\n"
               "user_wehnelt_voltage_2kv=40\r\nuser_wehnelt_voltage_3kv=60\r\nuser_filament_standby_current=0.5\r\n"
               "[system_control_multiplier_conditioning]\r\nmultiplier_conditioning_time_mins=12.5\r\n"
               "multiplier_conditioning_dynamic_analyzer_voltage=900\r\n"
               "[system_control_electon_gun_beam_conditioning]\r\nbeam_conditioning_time_mins=45\r\n"
               "[system_control_electron_gun_filament_degas]\r\nfilament_degas_time_mins=45.5\r\n"
               "[system_control_condition_all]\r\ncondition_all_condition_multiplier=true\r\n"
               "[system_control_electron_gun_filament_extended_conditioning]\r\nfilament_extended_conditioning_time=90.5\r\n");
    CSystemControl control;
    EXPECT_EQ(control.m_dFilamentOperatingCurrent, 0.6);
    EXPECT_EQ(control.m_dFilamentDegasCurrent, 0.6); // defaults to the operating current
    EXPECT_EQ(control.m_dSweepDelay, 750.0);
    // The stored 1 reads as true, although the written form of a flag is true or false.
    EXPECT_TRUE(control.m_bUse7406);
    EXPECT_EQ(control.m_dFilamentStandbyCurrent, 0.5);
    // The stored 3 kV value is kept even though the start-up Wehnelt set-point uses the 2 kV one.
    EXPECT_EQ(control.m_dWehneltVoltage3kV, 60.0);
    // A start always begins at 2000 V with the 2 kV Wehnelt value.
    EXPECT_EQ(control.m_dBeamVoltageSetpoint, 2000.0);
    // 40 comes from user_wehnelt_voltage_2kv; the stored user_wehnelt_voltage_percent of 55 and
    // user_beam_voltage of 2500 play no part in the start-up set-points.
    EXPECT_EQ(control.m_dWehneltSetpoint, 40.0);
    // Whole-number keys: a fraction reads as the default.
    EXPECT_EQ(control.m_dMultiplierConditioningTimeMins, 20.0);
    EXPECT_EQ(control.m_dMultiplierConditioningDynamicAnalyzerVoltage, 900.0);
    EXPECT_EQ(control.m_dBeamConditioningTimeMins, 45.0);
    // 45.5 is not whole, so filament_degas_time_mins falls back to 60, while 45 and 900 above are
    // taken as stored.
    EXPECT_EQ(control.m_dFilamentDegasTimeMins, 60.0);
    // The extended conditioning time is not one of the whole-number keys: 90.5 is kept.
    EXPECT_EQ(control.m_dFilamentExtendedConditioningTime, 90.5);
    EXPECT_TRUE(control.m_bConditionAllConditionMultiplier);
    // condition_all_degas_filament is absent from the file and takes its default of true.
    EXPECT_TRUE(control.m_bConditionAllDegasFilament);
}

TEST_F(ControllerSettingsTest, ReReadAndWriteFlags)
{
    CSystemControl control;
    // The file is written after construction, so the tree still holds what the constructor read;
    // [print] stands for a section the controller does not own.
    WriteBytes(GetSettingsFilePath(), "[system_control]\r\naes_sweep_delay=800\r\n[print]\r\nmargin=10\r\n");

    control.LoadSystemSettings(false); // from the tree as it is: the file is not seen
    EXPECT_EQ(control.m_dSweepDelay, 500.0);
    // true reads the file into the tree first and then the section from the tree.
    control.LoadSystemSettings(true);
    EXPECT_EQ(control.m_dSweepDelay, 800.0);

    control.m_dMultiplierDefaultVoltage = 1300.0;
    control.SaveMultiplierSettings(false); // put, not written
    // With false the value only goes into the tree, so the file is byte for byte as written.
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), QByteArray("[system_control]\r\naes_sweep_delay=800\r\n[print]\r\nmargin=10\r\n"));
    control.m_dFilamentDegasTimeMins = 30.0;
    control.SaveFilamentDegasSettings(true); // writes the whole tree, the multiplier section too
    // The file keeps its existing sections as read, with no default keys added to
    // [system_control], then takes the sections put into the tree since, in the order they were
    // put: the whole multiplier section with 1300, then the degas section.
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()),
              QByteArray("[system_control]\r\naes_sweep_delay=800\r\n[print]\r\nmargin=10\r\n") +
                  DEFAULT_FILE.mid(DEFAULT_FILE.indexOf("[system_control_multiplier]"),
                                   DEFAULT_FILE.indexOf("[system_control_multiplier_conditioning]") -
                                       DEFAULT_FILE.indexOf("[system_control_multiplier]"))
                      .replace("aes_multiplier_default_voltage=1250", "aes_multiplier_default_voltage=1300") +
                  "[system_control_electron_gun_filament_degas]\r\nfilament_degas_time_mins=30\r\n");

    // LoadAllSettings re-reads once when asked, otherwise works on the tree.
    WriteBytes(GetSettingsFilePath(), "[system_control_multiplier]\r\naes_multiplier_default_voltage=1100\r\n");
    // false works on the tree, which still has 1300 and 800 although the file now says 1100.
    control.LoadAllSettings(false);
    EXPECT_EQ(control.m_dMultiplierDefaultVoltage, 1300.0);
    EXPECT_EQ(control.m_dSweepDelay, 800.0);
    control.LoadAllSettings(true);
    EXPECT_EQ(control.m_dMultiplierDefaultVoltage, 1100.0);
    // The re-read replaces the whole tree: the new file has no [system_control], so the sweep
    // delay falls back to 500.
    EXPECT_EQ(control.m_dSweepDelay, 500.0);
}

TEST_F(ControllerSettingsTest, ImportTakesOverOnlyTheControllersSections)
{
    // The settings file mixes a section the controller does not own with two of its own; the
    // conditioning end voltage of 900 is read at construction.
    WriteBytes(GetSettingsFilePath(), "[view_general]\r\nzoom=1\r\n[system_control]\r\naes_sweep_delay=500\r\n"
                                      "[system_control_multiplier_conditioning]\r\nmultiplier_conditioning_end_voltage=900\r\n");
    CSystemControl control;
    EXPECT_EQ(control.m_dMultiplierConditioningEndVoltage, 900.0);
    // Live set-points, changed since the start.
    control.m_dBeamVoltageSetpoint = 2500.0;
    control.m_dFilamentCurrentSetpoint = 0.55;
    control.m_dWehneltSetpoint = 45.0;

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("site.txt"));
    // The copy also carries a [view_general] with zoom=99, which an import must not take.
    WriteBytes(copy, "[system_control]\r\naes_sweep_delay=750\r\n[view_general]\r\nzoom=99\r\n");
    QString error;
    // On failure the error text is streamed so the reason shows in the output.
    ASSERT_TRUE(control.ImportControllerSettings(copy, &error)) << error.toStdString();
    EXPECT_EQ(control.m_dSweepDelay, 750.0);
    EXPECT_EQ(control.m_dMultiplierConditioningEndVoltage, 1200.0); // not in the copy: its default
    EXPECT_EQ(control.m_dBeamVoltageSetpoint, 2500.0);
    EXPECT_EQ(control.m_dFilamentCurrentSetpoint, 0.55);
    EXPECT_EQ(control.m_dWehneltSetpoint, 45.0);

    // The settings file keeps its other sections and takes the controller's.
    EXPECT_EQ(tree.GetSetting(SECTION_VIEW_GENERAL, QStringLiteral("zoom"), 0), 1);
    // A fresh tree loaded from disk shows what the import wrote, not just what the live tree
    // holds.
    CSettingsTree reread;
    // reread becomes the current tree while it loads; tree is put back before the test ends.
    SetSettingsTree(&reread);
    ASSERT_TRUE(reread.LoadSettings());
    EXPECT_EQ(reread.GetSetting(SECTION_VIEW_GENERAL, QStringLiteral("zoom"), 0), 1);
    EXPECT_EQ(reread.GetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("aes_sweep_delay"), 0.0), 750.0);
    EXPECT_EQ(reread.GetSetting(SECTION_SYSTEM_CONTROL_MULTIPLIER_CONDITIONING,
                                QStringLiteral("multiplier_conditioning_end_voltage"), 0.0),
              1200.0);
    // The written user section carries the live beam voltage set-point, 2500, not the 2000 a start
    // would give.
    EXPECT_EQ(reread.GetSetting(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_USER, QStringLiteral("user_beam_voltage"), 0.0),
              2500.0);
    SetSettingsTree(&tree);
}

TEST_F(ControllerSettingsTest, RefusedImportChangesNothing)
{
    CSystemControl control;
    // The file on disk is DEFAULT_FILE before any case, so each case can check it is left as it
    // was.
    control.SaveAllSettings(true);
    // A live value that differs from both the file and every copy, so any partial load would show.
    control.m_dSweepDelay = 650.0;
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Three refusals: a copy that does not exist, one that repeats a key within a section, and one
    // holding none of the eight sections DEFAULT_FILE lists.
    const Case cases[] = {
        {"missing.txt", QByteArray()},
        {"broken.txt", "[system_control]\r\naes_sweep_delay=750\r\naes_sweep_delay=800\r\n"},
        {"views.txt", "[view_general]\r\nzoom=99\r\n[system_control_electron_gun_filament_warmup]\r\nx=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // Empty bytes mean the file is never created, which gives missing.txt.
        if (!c.bytes.isEmpty())
            WriteBytes(path, c.bytes);
        QString error;
        EXPECT_FALSE(control.ImportControllerSettings(path, &error));
        // The error text must name the copy that was refused.
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.name))) << error.toStdString();
        EXPECT_EQ(control.m_dSweepDelay, 650.0);
        EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), DEFAULT_FILE);
        // The fallback 0 comes back because the tree never took the copy's [view_general].
        EXPECT_EQ(tree.GetSetting(SECTION_VIEW_GENERAL, QStringLiteral("zoom"), 0), 0);
    }
}

TEST_F(ControllerSettingsTest, ClosedWindowsAreForgotten)
{
    CSystemControl control;
    // The casts give three distinct pointer values; the test only compares and stores them as
    // window identities.
    auto* dialog = reinterpret_cast<CDlgElectronGunControl*>(&control);
    auto* other = reinterpret_cast<CDlgElectronGunControl*>(&tree);
    auto* window = reinterpret_cast<CDlgDiagnosticsDorv*>(&control);

    control.m_pDiagnosticsWindow = window;
    // A pointer that differs from the stored one, here null, leaves the stored window in place.
    control.OnDiagnosticsClosed(nullptr);
    EXPECT_EQ(control.m_pDiagnosticsWindow, window);
    control.OnDiagnosticsClosed(window);
    EXPECT_EQ(control.m_pDiagnosticsWindow, nullptr);
    // Forgetting the diagnostics window writes no settings.
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));

    control.m_pGunControlDialog = dialog;
    // Another window's close leaves the stored gun dialog in place.
    control.OnGunControlClosed(other);
    EXPECT_EQ(control.m_pGunControlDialog, dialog);
    control.m_dFilamentStandbyCurrent = 0.6;
    control.OnGunControlClosed(dialog);
    EXPECT_EQ(control.m_pGunControlDialog, nullptr);
    // Closing the gun dialog writes exactly one section, the electron-gun user section, with the
    // changed standby current written as 0.59999999999999998.
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()),
              QByteArray("[system_control_electron_gun_user]\r\nuser_beam_voltage=2000\r\n"
                         "user_filament_standby_current=0.59999999999999998\r\nuser_wehnelt_voltage_percent=30\r\n"
                         "user_wehnelt_voltage_2kv=30\r\nuser_wehnelt_voltage_3kv=30\r\n"));
}
