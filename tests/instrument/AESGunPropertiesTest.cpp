// The gun properties record: its archive block at every version, the system instance's
// settings section, the refresh from the controller, and the gun properties sheet driven
// through its widgets.
#include "ControllerTest.h"

#include "instrument/AESGunProperties.h"
#include "instrument/DlgGun.h"
#include "instrument/PageGunAES.h"
#include "platform/Archive.h"
#include "platform/Prompts.h"
#include "support/FileBytes.h"
#include "support/KeyInput.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>

namespace {

using platform::CArchive;
using platform::CArchiveException;

// Turns a run of hex digit pairs into raw bytes, so expected archive blocks can be written out two
// digits per byte next to their field notes.
QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Builds a record field by field in the order of its parameters; the comment defaults to empty, so
// six-argument calls compare against a record with no comment.
CAESGunProperties Record(float beamVoltage, float targetCurrent, float emissionCurrent, float wehnelt,
                         float filamentCurrent, float sputterRate, const QString& comment = QString())
{
    CAESGunProperties p;
    p.m_fBeamVoltage = beamVoltage;
    p.m_fTargetCurrent = targetCurrent;
    p.m_fEmissionCurrent = emissionCurrent;
    p.m_fWehnelt = wehnelt;
    p.m_fFilamentCurrent = filamentCurrent;
    p.m_fIonSputterRate = sputterRate;
    p.m_strComment = comment;
    return p;
}

// A record with a distinct value in every field.
CAESGunProperties Sample() { return Record(3000.0f, 12.5f, 10.0f, 35.0f, 2.25f, 30.0f, QStringLiteral("Cu")); }

// Writes the record into a fresh byte array through an archive built on a pointer to that array,
// the storing form; the tests read back with an archive built on the bytes themselves.
QByteArray Stored(CAESGunProperties p)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    p.Serialize(ar);
    return bytes;
}

// Exact float equality is intended here: every value is copied or read back, never computed, so
// any difference means a field was lost or changed.
void ExpectSameRecord(const CAESGunProperties& a, const CAESGunProperties& b)
{
    EXPECT_EQ(a.m_fBeamVoltage, b.m_fBeamVoltage);
    EXPECT_EQ(a.m_fTargetCurrent, b.m_fTargetCurrent);
    EXPECT_EQ(a.m_fEmissionCurrent, b.m_fEmissionCurrent);
    EXPECT_EQ(a.m_fWehnelt, b.m_fWehnelt);
    EXPECT_EQ(a.m_fFilamentCurrent, b.m_fFilamentCurrent);
    EXPECT_EQ(a.m_fIonSputterRate, b.m_fIonSputterRate);
    EXPECT_EQ(a.m_strComment, b.m_strComment);
}

// A block of the given version as older files hold it: beam voltage 1000, target
// current 2, sputter rate 3, comment "old", emission current 4 (from version 4), Wehnelt
// 5 and filament 6 (from version 5); reserved values are written as 7 to show they are
// skipped.
QByteArray OldBlock(int32_t version)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    // Writes n reserved floats of 7, so a reader that takes them as values instead of skipping
    // them would show up as a 7 in a checked field.
    auto reserved = [&](int n) {
        for (int i = 0; i < n; ++i)
            ar << 7.0f;
    };
    // The version comes first, then beam voltage and target current, then five reserved floats:
    // the same leading layout the version 5 byte test pins down.
    ar << version << 1000.0f << 2.0f;
    reserved(5);
    ar << 3.0f << QStringLiteral("old");
    if (version >= 1)
        reserved(3);
    // The version 2 reserved slot is a 16-bit value, not a float, so it adds 2 bytes where the
    // other reserved slots add 4 each.
    if (version >= 2)
        ar << int16_t(7);
    if (version >= 3)
        reserved(2);
    if (version >= 4) {
        ar << 4.0f;
        reserved(8);
    }
    if (version >= 5)
        ar << 5.0f << 6.0f;
    return bytes;
}

} // namespace

// A default-built record has every number at zero and an empty comment, and reports its class name
// with schema 0.
TEST(AESGunPropertiesArchive, NewRecordIsEmpty)
{
    const CAESGunProperties p;
    ExpectSameRecord(p, Record(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_STREQ(p.GetRuntimeClass()->m_lpszClassName, "CAESGunProperties");
    EXPECT_EQ(p.GetRuntimeClass()->m_wSchema, 0);
}

TEST(AESGunPropertiesArchive, Version5BlockBytes)
{
    const QByteArray expected = Hex("05000000"                 // version 5
                                    "00803b45" "00004841"      // beam voltage 3000, target current 12.5
                                    "0000000000000000000000000000000000000000" // 5 reserved floats
                                    "0000f041"                 // sputter rate 30
                                    "fffeff02" "43007500"      // comment "Cu"
                                    "000000000000000000000000" // 3 reserved floats (version 1)
                                    "0000"                     // reserved short (version 2)
                                    "0000000000000000"         // 2 reserved floats (version 3)
                                    "00002041"                 // emission current 10 (version 4)
                                    "0000000000000000000000000000000000000000000000000000000000000000"
                                    "00000c42" "00001040");    // Wehnelt 35, filament 2.25 (version 5)
    // Comparing hex strings, not raw arrays, makes a failure print both blocks as readable digits.
    EXPECT_EQ(Stored(Sample()).toHex(), expected.toHex());

    // With no comment the block is 106 bytes.
    CAESGunProperties empty = Sample();
    empty.m_strComment.clear();
    // Without the comment the fields take 102 bytes (4 + 8 + 20 + 4 + 12 + 2 + 8 + 4 + 32 + 8),
    // leaving 4 bytes for the empty comment.
    EXPECT_EQ(Stored(empty).size(), 106);
}

TEST(AESGunPropertiesArchive, RoundTripRestoresEveryField)
{
    CAESGunProperties source = Sample();
    // A comment with non-ASCII letters and a line break checks that the string survives the
    // archive unchanged, not only plain ASCII.
    source.m_strComment = QStringLiteral("Sputtered 5 min, \u00C5ngstr\u00F6m\nsecond line");
    const QByteArray bytes = Stored(source);
    CArchive in(bytes);
    CAESGunProperties read;
    read.Serialize(in);
    ExpectSameRecord(read, source);
    // Nothing left over shows the reader takes exactly as many bytes as the writer wrote, with no
    // read past or short of the block.
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(AESGunPropertiesArchive, OlderVersionsKeepTheFieldsTheyLack)
{
    struct Case {
        int32_t version;
        int size;
        bool hasEmission, hasWehneltAndFilament;
    };
    // Sizes: 4 + 8 + 20 + 4 + 10 (comment "old"), then 12, 2, 8, 36 and 8 per version.
    const Case cases[] = {
        {0, 46, false, false}, {1, 58, false, false}, {2, 60, false, false}, {3, 68, false, false},
        {4, 104, true, false}, {5, 112, true, true},
        {9, 112, true, true}, // a newer block is read as version 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QByteArray bytes = OldBlock(c.version);
        ASSERT_EQ(bytes.size(), c.size);
        CArchive in(bytes);
        // The reading instance starts from the sample, not zeros, so a field the old version lacks
        // keeps 10, 35 or 2.25; for example a version 3 block of 68 bytes leaves the emission
        // current at 10.
        CAESGunProperties read = Sample(); // the reading instance's values: 10, 35, 2.25
        read.Serialize(in);
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(read.m_fBeamVoltage, 1000.0f);
        EXPECT_EQ(read.m_fTargetCurrent, 2.0f);
        EXPECT_EQ(read.m_fIonSputterRate, 3.0f);
        EXPECT_EQ(read.m_strComment, QStringLiteral("old"));
        // Emission current appears from version 4, Wehnelt and filament from version 5; earlier
        // versions must leave them untouched, not zero them.
        EXPECT_EQ(read.m_fEmissionCurrent, c.hasEmission ? 4.0f : 10.0f);
        EXPECT_EQ(read.m_fWehnelt, c.hasWehneltAndFilament ? 5.0f : 35.0f);
        EXPECT_EQ(read.m_fFilamentCurrent, c.hasWehneltAndFilament ? 6.0f : 2.25f);
    }
}

TEST(AESGunPropertiesArchive, BlockCutShortThrowsAndChangesNothing)
{
    const QByteArray whole = Stored(Sample());
    // Each length ends before the full block does. At 40 bytes the beam voltage and sputter rate
    // were already in the stream (they end at byte 36), yet the checks below show neither was
    // stored: the record changes only once the whole block has been read.
    for (int size : {0, 3, 20, 40, 105}) {
        SCOPED_TRACE(size);
        const QByteArray cut = whole.left(size);
        CArchive in(cut);
        CAESGunProperties read;
        read.m_fBeamVoltage = 1.0f;
        // A short block must raise the archive exception, not return quietly with partly read
        // fields.
        EXPECT_THROW(read.Serialize(in), CArchiveException);
        EXPECT_EQ(read.m_fBeamVoltage, 1.0f);
        EXPECT_EQ(read.m_fIonSputterRate, 0.0f);
    }
}

TEST(AESGunProperties, CopyTakesEveryFieldAndIgnoresItself)
{
    CAESGunProperties target;
    target.Copy(Sample());
    ExpectSameRecord(target, Sample());
    // Copying a record onto itself must leave every field as it was.
    target.Copy(target);
    ExpectSameRecord(target, Sample());
}

// ---- The system instance's settings section ------------------------------------------

using AESGunPropertiesSettings = ControllerTest;

// Without a settings file the system instance gets 3000 for the beam voltage and 30 for the
// sputter rate, zero elsewhere and an empty comment, and reading does not create the file.
TEST_F(AESGunPropertiesSettings, DefaultsWithoutASettingsFile)
{
    CAESGunProperties system;
    system.InitSystemProperties();
    ExpectSameRecord(system, Record(3000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 30.0f));
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));
}

TEST_F(AESGunPropertiesSettings, SaveWritesTheSevenKeysAndLoadRestoresThem)
{
    CAESGunProperties saved = Sample();
    saved.m_fTargetCurrent = 0.1f;
    // Save writes one section with seven keys and CRLF line ends; whole numbers lose their
    // decimals, while 0.1f is written with nine significant digits as 0.100000001 so the float
    // reads back exactly.
    ASSERT_TRUE(saved.SaveSystemProperties());
    EXPECT_EQ(testsupport::ReadFileBytes(GetSettingsFilePath()),
              QByteArray("[system_gun_properties]\r\n"
                         "system_properties_electron_beam_voltage=3000\r\n"
                         "system_properties_electron_beam_current=0.100000001\r\n"
                         "system_properties_electron_emission_current=10\r\n"
                         "system_properties_electron_wehnelt_voltage_percent=35\r\n"
                         "system_properties_electron_filament_percent=2.25\r\n"
                         "system_properties_ion_sputter_rate=30\r\n"
                         "system_properties_comment=Cu\r\n"));

    // A fresh tree and instance take every value back from the file, the Wehnelt and
    // the filament current each from its own key.
    CSettingsTree other;
    // Switching to a new, empty tree means the values can only come back from the file, not from a
    // tree still holding them in memory.
    SetSettingsTree(&other);
    CAESGunProperties loaded;
    loaded.InitSystemProperties();
    ExpectSameRecord(loaded, saved);
}

TEST_F(AESGunPropertiesSettings, MissingOrUnparsableKeysKeepTheValueBeforeTheRead)
{
    // The beam voltage value has trailing text and cannot be parsed; the Wehnelt value is padded
    // with spaces and is still accepted as 40; the sputter rate key is absent.
    ASSERT_TRUE(testsupport::WriteFileBytes(GetSettingsFilePath(),
                                            "[system_gun_properties]\r\n"
                                            "system_properties_electron_beam_voltage=2.5 kV\r\n"
                                            "system_properties_electron_wehnelt_voltage_percent= 40 \r\n"
                                            "system_properties_comment=gold foil\r\n"));
    CAESGunProperties system;
    system.InitSystemProperties();
    // The unparsable beam voltage keeps the default 3000 rather than becoming 0 or 2.5.
    EXPECT_EQ(system.m_fBeamVoltage, 3000.0f);
    EXPECT_EQ(system.m_fIonSputterRate, 30.0f);
    EXPECT_EQ(system.m_fWehnelt, 40.0f);
    EXPECT_EQ(system.m_strComment, QStringLiteral("gold foil"));

    // A later load re-reads the file; keys still missing keep the present values.
    system.m_fIonSputterRate = 12.0f;
    system.m_fWehnelt = 1.0f;
    // Reloading reads the file again: the Wehnelt goes back from 1 to the file's 40, while the
    // sputter rate, still missing from the file, keeps 12.
    system.LoadSystemProperties();
    EXPECT_EQ(system.m_fIonSputterRate, 12.0f);
    EXPECT_EQ(system.m_fWehnelt, 40.0f);
}

// ---- The refresh from the controller -------------------------------------------------

using AESGunPropertiesRefresh = ControllerTest;

TEST_F(AESGunPropertiesRefresh, TakesTheSetPointsAndEstimatesTheTargetCurrentOnlyWhenAsked)
{
    auto control = Built();
    control->m_dBeamVoltageSetpoint = 2500.0;
    control->m_dWehneltSetpoint = 42.0;
    control->m_dFilamentCurrentSetpoint = 2.5;
    control->m_dLastEmissionReading = 10.0;
    control->m_dEmissionCurrentRatio = 20.0;

    CAESGunProperties system = Sample();
    // With estimation off, the refresh takes the beam voltage, Wehnelt and filament set points,
    // and the target current keeps the sample's 12.5.
    control->m_bEstimateTargetCurrent = false;
    // The refresh returns the same instance it changed, so calls can be chained on it.
    CAESGunProperties& refreshed = system.RefreshFromControl(*control);
    EXPECT_EQ(&refreshed, &system);
    // The target current, sputter rate and comment stay.
    ExpectSameRecord(system, Record(2500.0f, 12.5f, 10.0f, 42.0f, 2.5f, 30.0f, QStringLiteral("Cu")));

    control->m_bEstimateTargetCurrent = true;
    CAESGunProperties acquisition;
    // With estimation on, the target current is derived from the last emission reading times the
    // emission ratio, 10 × 20 = 500, and the refreshed record is then copied whole into the
    // acquisition record.
    system.RefreshAndCopyTo(*control, acquisition);
    EXPECT_EQ(system.m_fTargetCurrent, 500.0f);
    ExpectSameRecord(acquisition, system);
    // The board belongs to the fixture; an empty call trace shows the refresh reads only values
    // held on the controller object.
    EXPECT_TRUE(board->Trace().Calls().empty()); // a refresh never touches the board
}

// ---- The gun properties sheet --------------------------------------------------------

namespace {

using testsupport::Type;

template <typename T>
T* Child(QWidget& parent, const char* name)
{
    // Looks the widget up by object name; a missing one records a failure naming it but still
    // returns null, so the caller's next use stops the test.
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QString RangeMessage(const char* name)
{
    // The range limits in the text are the largest float magnitudes, as printed in the refusal
    // message.
    return QStringLiteral("You have entered a value outside the range for %1. Please enter a value between "
                          "-3.40282e+38 and 3.40282e+38.")
        .arg(QLatin1String(name));
}

// Runs check on the gun properties sheet once it is open (modal), from the event loop.
void WhenSheetOpens(std::function<void(CDlgGun&)> check)
{
    // The sheet is modal, so Edit blocks inside the sheet's own event loop; a zero-delay timer set
    // up before Edit fires inside that loop, once the sheet is visible. It must therefore be
    // called before the call that opens the sheet.
    QTimer::singleShot(0, [check] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<CDlgGun*>(w); sheet && sheet->isVisible()) {
                check(*sheet);
                return;
            }
        }
        // If no visible sheet is found when the timer fires, the test fails here instead of
        // waiting forever for a dialog that never opened.
        ADD_FAILURE() << "no gun properties sheet open";
    });
}

struct GunSheetTest : ControllerTest {
    // Message boxes are recorded by the scripted prompts rather than shown, so the tests can read
    // their text, caption, type and owner.
    testsupport::ScopedPrompts prompts;
};

} // namespace

TEST_F(GunSheetTest, ShowsTheRecordWithSixDigitsAndTheNoteOnlyForOneAcquisition)
{
    CDlgGun sheet;
    CAESGunProperties p = Sample();
    // 1234.5678 has more digits than the six significant ones the page shows, so it is displayed
    // as 1234.57.
    p.m_fTargetCurrent = 1234.5678f;
    sheet.SetProperties(p);
    sheet.show();

    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Electron/Ion Gun Properties"));
    auto* tabs = Child<QTabWidget>(sheet, "IDC_TAB_CONTROL");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("AES"));
    EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_BEAM_VOLTAGE")->text(), QStringLiteral("3000"));
    EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_FILAMENT_CURRENT")->text(), QStringLiteral("2.25"));
    EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_WEHNELT_PERCENT")->text(), QStringLiteral("35"));
    EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_EMISSION_CURRENT")->text(), QStringLiteral("10"));
    EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_TARGET_CURRENT")->text(), QStringLiteral("1234.57"));
    EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_SPUTTER_RATE")->text(), QStringLiteral("30"));
    // Apply starts disabled before any field has been edited.
    EXPECT_FALSE(Child<QPushButton>(sheet, "ID_APPLY_NOW")->isEnabled());

    auto* note = Child<QLabel>(sheet, "IDC_ACQUISITION_NOTE");
    EXPECT_FALSE(note->isVisible());
    // The note is hidden until the sheet is marked as showing one acquisition's settings.
    sheet.SetAcquisitionOnly();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Note that these settings are recorded for this acquisition only.\n\n"
                                           "If data is re-acquired, the current global settings will take effect."));

    // Help does nothing; OK takes the page's values back (the comment is not on the page).
    Child<QPushButton>(sheet, "IDHELP")->click();
    EXPECT_TRUE(sheet.isVisible());
    Child<QPushButton>(sheet, "IDOK")->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    CAESGunProperties back;
    back.m_strComment = QStringLiteral("kept");
    sheet.GetProperties(back);
    // OK stores the rounded 1234.57 shown on the page, not the 1234.5678 that was set.
    EXPECT_EQ(back.m_fTargetCurrent, 1234.57f); // what the user saw
    EXPECT_EQ(back.m_fBeamVoltage, 3000.0f);
    EXPECT_EQ(back.m_fIonSputterRate, 30.0f);
    // GetProperties fills only the page's fields, so a comment already in the target record stays.
    EXPECT_EQ(back.m_strComment, QStringLiteral("kept"));
}

TEST_F(GunSheetTest, RefusedFieldsKeepTheSheetOpenAndStoreNothing)
{
    struct Case {
        const char* field;
        const char* typed;
        QString message;
        unsigned type;
    };
    const QString notANumber = QStringLiteral("Enter a number.");
    const unsigned exclamation = platform::MB_OK | platform::MB_ICONEXCLAMATION;
    const unsigned hand = platform::MB_OK | platform::MB_ICONHAND;
    // Text that is not a plain decimal number (empty, trailing units, inf, hex) gets the
    // exclamation prompt; a number beyond the float range such as 1e39 gets the range message with
    // the hand icon.
    const Case cases[] = {
        {"IDC_BEAM_VOLTAGE", "abc", notANumber, exclamation},
        {"IDC_FILAMENT_CURRENT", "2.5 A", notANumber, exclamation},
        {"IDC_WEHNELT_PERCENT", "", notANumber, exclamation},
        {"IDC_EMISSION_CURRENT", "inf", notANumber, exclamation},
        {"IDC_TARGET_CURRENT", "0x10", notANumber, exclamation},
        {"IDC_BEAM_VOLTAGE", "1e39", RangeMessage("Beam Voltage"), hand},
        {"IDC_TARGET_CURRENT", "-1e39", RangeMessage("Target (Beam) Current"), hand},
        {"IDC_SPUTTER_RATE", "5e40", RangeMessage("Sputter Rate"), hand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.Clear();
        CDlgGun sheet;
        sheet.SetProperties(Sample());
        sheet.show();
        // A valid change in an earlier field, then the refused one.
        const bool first = QLatin1String(c.field) == QLatin1String("IDC_BEAM_VOLTAGE");
        Type(Child<QLineEdit>(sheet, first ? "IDC_SPUTTER_RATE" : "IDC_BEAM_VOLTAGE"), QStringLiteral("2500"));
        auto* edit = Child<QLineEdit>(sheet, c.field);
        Type(edit, QString::fromLatin1(c.typed));
        Child<QPushButton>(sheet, "IDOK")->click();

        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, c.message);
        EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
        EXPECT_EQ(prompts.LastMessage().type, c.type);
        // The prompt is owned by a widget inside the sheet, not by some other window.
        EXPECT_TRUE(sheet.isAncestorOf(prompts.LastMessage().owner));
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        // After a refusal, focus returns to the refused edit with its whole text selected, ready
        // to be retyped.
        EXPECT_EQ(sheet.focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), QString::fromLatin1(c.typed));
        // Nothing was taken: not the refused field, not the one changed before it.
        CAESGunProperties back;
        back.m_strComment = QStringLiteral("Cu");
        sheet.GetProperties(back);
        // The values read back equal the sample, so OK stored no field at all once one field was
        // refused.
        ExpectSameRecord(back, Sample());
    }
}

TEST_F(GunSheetTest, EditRefreshesShowsAndOnOkSavesTheSection)
{
    auto control = Built();
    control->m_dBeamVoltageSetpoint = 2000.0;
    control->m_dWehneltSetpoint = 30.0;
    CAESGunProperties system;
    // InitSystemProperties runs before Edit so the record starts from the defaults (sputter rate
    // 30) before the controller refresh overwrites the set points.
    system.InitSystemProperties();

    WhenSheetOpens([](CDlgGun& sheet) {
        EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_BEAM_VOLTAGE")->text(), QStringLiteral("2000"));
        EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_WEHNELT_PERCENT")->text(), QStringLiteral("30"));
        EXPECT_EQ(Child<QLineEdit>(sheet, "IDC_SPUTTER_RATE")->text(), QStringLiteral("30"));
        Type(Child<QLineEdit>(sheet, "IDC_SPUTTER_RATE"), QStringLiteral("12.5"));
        Child<QPushButton>(sheet, "IDOK")->click();
    });
    // Edit refreshes from the controller, so the sheet opens showing 2000 and 30, then returns
    // true on OK with the typed sputter rate stored and the section saved.
    EXPECT_TRUE(system.Edit(*control));
    EXPECT_EQ(system.m_fIonSputterRate, 12.5f);
    EXPECT_EQ(system.m_fBeamVoltage, 2000.0f);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    CSettingsTree reread;
    // Importing the file into a fresh tree shows the save reached the file, not only the in-memory
    // settings.
    ASSERT_TRUE(reread.ImportSettings(GetSettingsFilePath()));
    EXPECT_EQ(reread.GetSetting(SECTION_SYSTEM_GUN_PROPERTIES, QStringLiteral("system_properties_ion_sputter_rate"),
                                QStringLiteral("<missing>")),
              QStringLiteral("12.5"));
    EXPECT_EQ(reread.GetSetting(SECTION_SYSTEM_GUN_PROPERTIES,
                                QStringLiteral("system_properties_electron_beam_voltage"), QStringLiteral("<missing>")),
              QStringLiteral("2000"));
}

TEST_F(GunSheetTest, CancelChangesNothingBeyondTheRefreshAndWritesNothing)
{
    auto control = Built();
    control->m_dBeamVoltageSetpoint = 2000.0;
    CAESGunProperties system;
    system.InitSystemProperties();

    WhenSheetOpens([](CDlgGun& sheet) {
        Type(Child<QLineEdit>(sheet, "IDC_SPUTTER_RATE"), QStringLiteral("12.5"));
        Child<QPushButton>(sheet, "IDCANCEL")->click();
    });
    // Cancel makes Edit return false: the typed sputter rate is dropped, yet the beam voltage
    // taken in the refresh before the sheet opened stays at 2000.
    EXPECT_FALSE(system.Edit(*control));
    EXPECT_EQ(system.m_fIonSputterRate, 30.0f);
    EXPECT_EQ(system.m_fBeamVoltage, 2000.0f);
    // No settings file exists afterwards, so cancel saved nothing, not even the refreshed values.
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));
}
