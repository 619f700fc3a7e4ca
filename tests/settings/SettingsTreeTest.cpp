// The settings tree: text forms of every value type, the file's exact bytes, the
// reader's rules and rejections, the load and save discipline, export and import.
#include "settings/SettingsIniFile.h"
#include "settings/SettingsTree.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using testsupport::ReadFileBytes;

namespace {

// An ASSERT inside a void helper only returns from the helper on failure; the calling test goes on
// with whatever is on disk.
void WriteBytes(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes)); }

// The first name a rejected settings file is kept under: the settings file path with ".bad" added.
QString BadPath() { return GetSettingsFilePath() + QStringLiteral(".bad"); }
// The name of the n-th rejected file kept: "kivra.ini.bad", then "kivra.ini.bad.1", ...
QString BadPath(int n) { return n == 0 ? BadPath() : BadPath() + QStringLiteral(".%1").arg(n); }

// Fixture for tests that touch the real settings file; before and after each test it deletes the
// file and everything at each name a rejected copy may be kept under.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Removes both a folder and a file at each kept name, because one test blocks those names with
    // folders. The loop runs up to MAX_KEPT_REJECTED_FILES inclusive, so it covers every name that
    // test creates.
    static void Clean()
    {
        QFile::remove(GetSettingsFilePath());
        for (int n = 0; n <= CSettingsTree::MAX_KEPT_REJECTED_FILES; ++n) {
            QDir(BadPath(n)).removeRecursively();
            QFile::remove(BadPath(n));
        }
    }
    // gtest builds a new fixture object for every test, so each test starts with an empty tree.
    CSettingsTree tree;
};

// The text a key holds in the tree.
QString Stored(const CSettingsTree& t, SettingsSection s, const QString& key)
{
    // The marker default lets a check tell a missing key apart from a key holding empty text.
    return t.GetSetting(s, key, QStringLiteral("<missing>"));
}

} // namespace

// Section ids map to the names written in the file. Ids outside the table give nullptr, and across
// all SETTINGS_SECTION_COUNT ids no two names are the same and none is empty.
TEST(SettingsSection, NamesAreTheFileNames)
{
    EXPECT_STREQ(SettingsSectionName(SECTION_VERSION), L"version");
    EXPECT_STREQ(SettingsSectionName(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_BEAM_CONDITIONING),
                 L"system_control_electon_gun_beam_conditioning");
    EXPECT_STREQ(SettingsSectionName(SECTION_SYSTEM_CONTROL_ELECTRON_GUN_FILAMENT_EXTENDED_CONDITIONING),
                 L"system_control_electron_gun_filament_extended_conditioning");
    EXPECT_STREQ(SettingsSectionName(SECTION_VIEW_DEPTH_PROFILE_GRAPH), L"view_depth_profile_graph");
    EXPECT_STREQ(SettingsSectionName(SECTION_MISC), L"misc");
    // An id past the end of the table and a negative id are both refused.
    EXPECT_EQ(SettingsSectionName(static_cast<SettingsSection>(30)), nullptr);
    EXPECT_EQ(SettingsSectionName(static_cast<SettingsSection>(-1)), nullptr);
    QStringList names;
    for (int i = 0; i < SETTINGS_SECTION_COUNT; ++i)
        names << SettingsSectionQName(static_cast<SettingsSection>(i));
    // removeDuplicates returns how many entries it dropped, so zero means every section name is
    // unique.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_FALSE(names.contains(QString()));
}

// Each value type is stored as text. As the expected texts show, a float gets up to nine
// significant digits and a double up to seventeen, so 0.1f becomes "0.100000001" and 0.8 becomes
// "0.80000000000000004". Values that are exact, such as 2.5 or 1000, stay short. Unsigned values
// are written in decimal: the colour 0x00FF8040 is 255*65536 + 128*256 + 64 = 16744512.
TEST(SettingsTree, WrittenTextForms)
{
    struct Case {
        const char* what;
        std::function<void(CSettingsTree&)> put;
        const char* text;
    };
    const SettingsSection s = SECTION_MISC;
    const QString k = QStringLiteral("k");
    // The last case checks that a char string literal is stored as its text and not as a flag; in
    // C++ a pointer converts to bool.
    const Case cases[] = {
        {"int negative", [&](CSettingsTree& t) { t.SetSetting(s, k, -5); }, "-5"},
        {"int", [&](CSettingsTree& t) { t.SetSetting(s, k, 60); }, "60"},
        {"long max", [&](CSettingsTree& t) { t.SetSetting(s, k, 2147483647L); }, "2147483647"},
        {"long min", [&](CSettingsTree& t) { t.SetSetting(s, k, -2147483647L - 1); }, "-2147483648"},
        {"unsigned max", [&](CSettingsTree& t) { t.SetSetting(s, k, uint32_t{4294967295u}); }, "4294967295"},
        {"colour", [&](CSettingsTree& t) { t.SetSetting(s, k, uint32_t{0x00FF8040}); }, "16744512"},
        {"byte", [&](CSettingsTree& t) { t.SetSetting(s, k, static_cast<unsigned char>(255)); }, "255"},
        {"true", [&](CSettingsTree& t) { t.SetSetting(s, k, true); }, "true"},
        {"false", [&](CSettingsTree& t) { t.SetSetting(s, k, false); }, "false"},
        {"float 0.1", [&](CSettingsTree& t) { t.SetSetting(s, k, 0.1f); }, "0.100000001"},
        {"float 2.5", [&](CSettingsTree& t) { t.SetSetting(s, k, 2.5f); }, "2.5"},
        {"float 1e9", [&](CSettingsTree& t) { t.SetSetting(s, k, 1e9f); }, "1e+09"},
        {"float 0.0001", [&](CSettingsTree& t) { t.SetSetting(s, k, 0.0001f); }, "9.99999975e-05"},
        {"double 1000", [&](CSettingsTree& t) { t.SetSetting(s, k, 1000.0); }, "1000"},
        {"double 0.8", [&](CSettingsTree& t) { t.SetSetting(s, k, 0.8); }, "0.80000000000000004"},
        {"double 1e-5", [&](CSettingsTree& t) { t.SetSetting(s, k, 0.00001); }, "1.0000000000000001e-05"},
        {"double -2.5", [&](CSettingsTree& t) { t.SetSetting(s, k, -2.5); }, "-2.5"},
        {"text QString", [&](CSettingsTree& t) { t.SetSetting(s, k, QStringLiteral(" a=b ")); }, " a=b "},
        {"text char16_t", [&](CSettingsTree& t) { t.SetSetting(s, k, u"elem_aes.tbl"); }, "elem_aes.tbl"},
        {"text char (not a flag)", [&](CSettingsTree& t) { t.SetSetting(s, k, "Solid"); }, "Solid"},
    };
    // A new tree for each case, so no earlier case's key can be read.
    for (const Case& c : cases) {
        CSettingsTree t;
        c.put(t);
        EXPECT_EQ(Stored(t, s, k), QString::fromLatin1(c.text)) << c.what;
    }
}

// Text is stored, then read through each typed getter. The getter gives the default passed in
// whenever the whole text does not fit the type's spelling or range.
TEST(SettingsTree, TypedReads)
{
    const SettingsSection s = SECTION_DATA;
    const QString k = QStringLiteral("v");
    struct Case {
        const char* text;
        std::function<void(const CSettingsTree&)> check;
    };
    // Integers allow surrounding spaces and a leading sign, but not fractions, exponents or hex.
    // 2147483648 is out of range for int and for long alike. Unsigned reads refuse any sign, so
    // "+1" and "-1" both give 7. Bools accept only "1", "true", "0" and "false" exactly, so
    // "TRUE", "yes" and "2" give the default. Floats accept ".5", "5." and exponents, but refuse
    // values out of range, inf, nan, hex floats, "1e" and ".".
    const Case cases[] = {
        {"60", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), 60); }},
        {" 60 ", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), 60); }},
        {"+7", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), 7); }},
        {"-7", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), -7); }},
        {"12.5", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), -1); }},
        {"1e2", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), -1); }},
        {"0x10", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), -1); }},
        {"", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), -1); }},
        {"+-5", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), -1); }},
        {"2147483648", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), -1); }},
        {"-2147483648", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1), std::numeric_limits<int32_t>::min()); }},
        {"2147483648", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, -1L), -1L); }},
        {"-12", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0L), -12L); }},
        {"4294967295", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, uint32_t{7}), 4294967295u); }},
        {"4294967296", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, uint32_t{7}), 7u); }},
        {"-1", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, uint32_t{7}), 7u); }},
        {"+1", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, uint32_t{7}), 7u); }},
        {"255", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, static_cast<unsigned char>(9)), 255); }},
        {"300", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, static_cast<unsigned char>(9)), 9); }},
        {"-1", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, static_cast<unsigned char>(9)), 9); }},
        {"1", [&](const CSettingsTree& t) { EXPECT_TRUE(t.GetSetting(s, k, false)); }},
        {"true", [&](const CSettingsTree& t) { EXPECT_TRUE(t.GetSetting(s, k, false)); }},
        {"0", [&](const CSettingsTree& t) { EXPECT_FALSE(t.GetSetting(s, k, true)); }},
        {"false", [&](const CSettingsTree& t) { EXPECT_FALSE(t.GetSetting(s, k, true)); }},
        {"TRUE", [&](const CSettingsTree& t) { EXPECT_FALSE(t.GetSetting(s, k, false)); }},
        {"yes", [&](const CSettingsTree& t) { EXPECT_TRUE(t.GetSetting(s, k, true)); }},
        {"2", [&](const CSettingsTree& t) { EXPECT_FALSE(t.GetSetting(s, k, false)); }},
        {"0.100000001", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0.0f), 0.1f); }},
        {".5", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0.0f), 0.5f); }},
        {"5.", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0.0f), 5.0f); }},
        {"-2.5E+2", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0.0f), -250.0f); }},
        {"1e99", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0f), 3.0f); }},
        {"inf", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0f), 3.0f); }},
        {"0.80000000000000004", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0.0), 0.8); }},
        {"1.0000000000000001e-05", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0.0), 0.00001); }},
        {" 750 ", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 0.0), 750.0); }},
        {"12abc", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0), 3.0); }},
        {"1e999", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0), 3.0); }},
        {"nan", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0), 3.0); }},
        {"0x1p3", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0), 3.0); }},
        {"1e", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0), 3.0); }},
        {".", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, 3.0), 3.0); }},
        {" a b ", [&](const CSettingsTree& t) { EXPECT_EQ(t.GetSetting(s, k, u"d"), QStringLiteral(" a b ")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSettingsTree t;
        // Each case is put in as text, so the getter sees exactly the case's characters.
        t.SetSetting(s, k, QString::fromLatin1(c.text));
        c.check(t);
    }
}

// Reading a missing key gives the default and adds no node to the tree. A section id outside the
// table is ignored on both write and read.
TEST(SettingsTree, MissingKeysGiveDefaultsAndChangeNothing)
{
    CSettingsTree t;
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("never"), 42), 42);
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("never"), 0.5), 0.5);
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("never"), "dflt"), QStringLiteral("dflt"));
    // Still empty after three reads, which shows that reads never create sections or keys.
    EXPECT_TRUE(t.Tree().empty());
    t.SetSetting(SECTION_MISC, QStringLiteral("other"), 1);
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("never"), true), true);
    // One top-level node, the misc section made by the write. The read of "never" added nothing to
    // it.
    EXPECT_EQ(t.Tree().size(), 1u);
    EXPECT_FALSE(t.HasSection(SECTION_PRINT));
    EXPECT_TRUE(t.HasSection(SECTION_MISC));
    // An id outside the table reads its default and writes nothing.
    t.SetSetting(static_cast<SettingsSection>(30), QStringLiteral("x"), 1);
    EXPECT_EQ(t.GetSetting(static_cast<SettingsSection>(30), QStringLiteral("x"), 5), 5);
    EXPECT_EQ(t.Tree().size(), 1u);
}

// Values written as text and read back compare equal with ==, down to 1/3 and 4.9e-324, so no
// precision is lost on the round trip.
TEST(SettingsTree, RoundTripsExactly)
{
    CSettingsTree t;
    t.SetSetting(SECTION_MISC, QStringLiteral("d"), 0.8);
    t.SetSetting(SECTION_MISC, QStringLiteral("f"), 0.1f);
    t.SetSetting(SECTION_MISC, QStringLiteral("third"), 1.0 / 3.0);
    t.SetSetting(SECTION_MISC, QStringLiteral("tiny"), 4.9e-324);
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("d"), 0.0), 0.8);
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("f"), 0.0f), 0.1f);
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("third"), 0.0), 1.0 / 3.0);
    EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("tiny"), 0.0), 4.9e-324);
}

// Sections are written in the order they were first written to, and keys in their first-write
// order. Rewriting a key keeps its place: aes_sweep_delay stays first with its new value 750.
// Lines end in CR LF, with no blank line between sections.
TEST_F(SettingsFileTest, FileBytesOfASmallTree)
{
    tree.SetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("aes_sweep_delay"), 500.0);
    tree.SetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("aes_analyzer_gain"), 1.0);
    tree.SetSetting(SECTION_MISC, QStringLiteral("flag"), true);
    tree.SetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("aes_sweep_delay"), 750.0); // replaced in place
    tree.SetSetting(SECTION_VIEW_GRAPH, QStringLiteral("ratio"), 0.1f);
    ASSERT_TRUE(tree.SaveSettings());
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()),
              QByteArray("[system_control]\r\naes_sweep_delay=750\r\naes_analyzer_gain=1\r\n"
                         "[misc]\r\nflag=true\r\n[view_graph]\r\nratio=0.100000001\r\n"));
    // The file lives under the expected folder names, and the save has created the settings
    // folder.
    EXPECT_TRUE(GetSettingsFilePath().endsWith(QStringLiteral("/Zelkor Radirudizuv/Kivra/kivra.ini")));
    EXPECT_TRUE(QFileInfo(GetSettingsFolder()).isDir());
}

TEST_F(SettingsFileTest, TextIsWrittenOneLineOneByteACharacter)
{
    // Line breaks of every kind in the value become single spaces, so the value stays on one line.
    // Each character is written as one byte: é fits and is kept, while € does not and becomes '?'.
    // The substitution is lossy, and a reload gives the changed text.
    tree.SetSetting(SECTION_DATA, QStringLiteral("comment"), QStringLiteral("one\r\ntwo\nthree\rfour \u00e9\u20ac"));
    tree.SetSetting(SECTION_DATA, QStringLiteral("after"), 1);
    ASSERT_TRUE(tree.SaveSettings());
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()),
              QByteArray("[data]\r\ncomment=one two three four \xe9?\r\nafter=1\r\n"));
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_EQ(tree.GetSetting(SECTION_DATA, QStringLiteral("comment"), u""),
              QStringLiteral("one two three four \u00e9?"));
    EXPECT_EQ(tree.GetSetting(SECTION_DATA, QStringLiteral("after"), 0), 1);
}

// The reader takes root keys before any section, ';' and '#' comments, blank lines, spaces around
// section names, keys and values, a tab before a bracket, a bare LF line end and a last line with
// no line end.
TEST_F(SettingsFileTest, ReaderAcceptsCommentsBlanksAndSpaces)
{
    WriteBytes(GetSettingsFilePath(), "top = 1\r\n; comment\r\n# comment\r\n\r\n  [ data ]  \r\n key = some value \r\n"
                                      "[empty]\r\n\t[misc]\nx=\n[also_empty]");
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_FALSE(tree.LastLoadError().IsSet());
    EXPECT_EQ(tree.GetSetting(SECTION_DATA, QStringLiteral("key"), u""), QStringLiteral("some value"));
    // "x=" holds empty text, which is returned instead of the default "d".
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("x"), u"d"), QString());
    QStringList order;
    for (const auto& node : tree.Tree())
        order << QString::fromStdWString(node.first);
    // The root key "top" is a node of its own ahead of the sections. The sections that held no
    // keys ("empty" and "also_empty") leave no node.
    EXPECT_EQ(order, QStringList({"top", "data", "misc"}));
    // Keys under the root are written first, then the sections in order.
    ASSERT_TRUE(tree.SaveSettings());
    // The save writes a normal form: no comments, spaces or empty sections, and CR LF on every
    // line.
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), QByteArray("top=1\r\n[data]\r\nkey=some value\r\n[misc]\r\nx=\r\n"));
}

// For each malformed file, the load fails and empties the tree, dropping keys set before the load
// too. The error keeps the line and the reason, and the message is handed out once. The file stays
// where it is until the first save, which copies it to the first kept name before writing the
// tree.
TEST_F(SettingsFileTest, RejectedFileIsReportedOnceAndMovedAsideBeforeTheFirstSave)
{
    struct Case {
        QByteArray bytes;
        int line;
        const char* reason;
    };
    // Lines count from 1. "k = 2" is a duplicate of "k" because keys are trimmed.
    const Case cases[] = {
        {"[system_control\r\n", 1, "unmatched '['"},
        {"[misc]\r\nk=1\r\n[misc]\r\n", 3, "duplicate section name"},
        {"[misc]\r\nk=1\r\nno value here\r\n", 3, "'=' character not found in line"},
        {"[misc]\r\n=v\r\n", 2, "key expected"},
        {"[misc]\r\nk=1\r\nk = 2\r\n", 3, "duplicate key name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Clean();
        WriteBytes(GetSettingsFilePath(), c.bytes);
        CSettingsTree t;
        t.SetSetting(SECTION_PRINT, QStringLiteral("old"), 1);
        EXPECT_FALSE(t.LoadSettings());
        // The key set before the load is gone too, so the program runs purely on defaults rather
        // than a mix.
        EXPECT_TRUE(t.Tree().empty()); // runs on defaults
        EXPECT_EQ(t.GetSetting(SECTION_MISC, QStringLiteral("k"), 9), 9);
        EXPECT_EQ(t.LastLoadError().kind, SettingsFileError::Kind::Rejected);
        EXPECT_EQ(t.LastLoadError().line, c.line);
        EXPECT_EQ(t.LastLoadError().reason, QString::fromLatin1(c.reason));
        EXPECT_FALSE(t.LoadSettings()); // every re-read rejects it again ...
        // Taking the message clears it, so after a further rejecting load the next take gives
        // empty text.
        const QString message = t.TakeLoadErrorMessage();
        EXPECT_TRUE(message.contains(GetSettingsFilePath())) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("line %1").arg(c.line))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
        // The message names the kept-aside path ahead of the save that will create it.
        EXPECT_TRUE(message.contains(BadPath())) << message.toStdString();
        EXPECT_FALSE(t.LoadSettings());
        EXPECT_TRUE(t.TakeLoadErrorMessage().isEmpty()); // ... but it is told only once
        EXPECT_TRUE(QFile::exists(GetSettingsFilePath())); // untouched until the first save

        t.SetSetting(SECTION_MISC, QStringLiteral("new"), 2);
        ASSERT_TRUE(t.SaveSettings());
        // After the save, the rejected bytes are at the kept name and the settings file holds only
        // what was set since the load.
        EXPECT_EQ(ReadFileBytes(BadPath()), c.bytes);
        EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), QByteArray("[misc]\r\nnew=2\r\n"));
        // Once the rejected file is replaced, a load succeeds and clears the recorded error.
        EXPECT_TRUE(t.LoadSettings());
        EXPECT_FALSE(t.LastLoadError().IsSet());
        // Later saves leave the kept copy alone.
        ASSERT_TRUE(t.SaveSettings());
        EXPECT_EQ(ReadFileBytes(BadPath()), c.bytes);
    }
}

// Each rejected file is kept under a name of its own, which the message gives.
TEST_F(SettingsFileTest, EveryRejectedFileIsKeptUnderTheNameTheMessageGives)
{
    // Three files rejected in turn must land at ".bad", ".bad.1" and ".bad.2". Each earlier copy
    // still holds its name, so the next one takes the next number.
    for (int n = 0; n < 3; ++n) {
        const QByteArray broken = "[misc]\r\nbroken " + QByteArray::number(n) + "\r\n";
        WriteBytes(GetSettingsFilePath(), broken);
        CSettingsTree t;
        EXPECT_FALSE(t.LoadSettings());
        const QString message = t.TakeLoadErrorMessage();
        // Appending " when" makes the check exact; BadPath(0) alone would also match inside
        // BadPath(1).
        EXPECT_TRUE(message.contains(BadPath(n) + QStringLiteral(" when"))) << message.toStdString();
        ASSERT_TRUE(t.SaveSettings());
        EXPECT_EQ(ReadFileBytes(BadPath(n)), broken);
    }
    // Copies kept earlier are not overwritten by later ones.
    EXPECT_EQ(ReadFileBytes(BadPath(0)), QByteArray("[misc]\r\nbroken 0\r\n"));
    EXPECT_EQ(ReadFileBytes(BadPath(1)), QByteArray("[misc]\r\nbroken 1\r\n"));
}

TEST_F(SettingsFileTest, RejectedFileThatCannotBeMovedAsideIsNotOverwritten)
{
    WriteBytes(GetSettingsFilePath(), "[misc]\r\nbroken\r\n");
    // Every name a rejected file may be kept under is taken.
    for (int n = 0; n < CSettingsTree::MAX_KEPT_REJECTED_FILES; ++n)
        ASSERT_TRUE(QDir().mkpath(BadPath(n) + QStringLiteral("/in-the-way")));
    // All kept names are taken by folders, so the rejected file has nowhere to go.
    EXPECT_FALSE(tree.LoadSettings());
    tree.SetSetting(SECTION_MISC, QStringLiteral("k"), 1);
    // The save fails rather than write the tree over a rejected file that could not be kept aside.
    EXPECT_FALSE(tree.SaveSettings());
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), QByteArray("[misc]\r\nbroken\r\n"));
}

// A write of the small settings file that fails after its first bytes (the file-size
// limit, as on a full disk) leaves the old file whole, and the reporter is told the path
// and the reason once, until a save goes through again.
TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFileAndIsToldOnce)
{
    tree.SetSetting(SECTION_MISC, QStringLiteral("k"), 1);
    // A first good save, so there is an old file to keep.
    ASSERT_TRUE(tree.SaveSettings());
    const QByteArray old = ReadFileBytes(GetSettingsFilePath());
    std::vector<QString> told;
    // The reporter collects each message, so the number of reports can be checked.
    tree.SetSaveFailureReporter([&](const QString& message) { told.push_back(message); });
    tree.SetSetting(SECTION_MISC, QStringLiteral("k"), 2);
    // With a 4-byte file-size limit the write fails after its first bytes. Two failing saves in a
    // row must give one report.
    testsupport::WithFileSizeLimit(4, [&] {
        EXPECT_FALSE(tree.SaveSettings());
        EXPECT_FALSE(tree.SaveSettings());
    });
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), old);
    // Hidden files are listed too, so no temporary file from the failed writes may remain beside
    // the settings file.
    EXPECT_EQ(QDir(QFileInfo(GetSettingsFilePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kivra.ini")});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("The settings could not be written to %1: ").arg(GetSettingsFilePath())))
        << told[0].toStdString();
    // A save that goes through re-arms the reporter, so the next failure is reported again.
    ASSERT_TRUE(tree.SaveSettings());
    testsupport::WithFileSizeLimit(4, [&] { EXPECT_FALSE(tree.SaveSettings()); });
    EXPECT_EQ(told.size(), 2u);
}

// A temporary settings file left by a program killed during its save goes with the next
// save, also with one that finds the file up to date and writes nothing.
TEST_F(SettingsFileTest, ASaveRemovesTheTemporaryFilesOfAKilledSave)
{
    const QString folder = QFileInfo(GetSettingsFilePath()).absolutePath();
    const QString stale = GetSettingsFilePath() + QStringLiteral(".0badcafe.tmp");
    // First pass: the tree differs from the file, so the save writes. Second pass: the tree was
    // saved just before the leftover appears, so SaveSettingsIfChanged finds nothing to write, yet
    // must still remove the leftover.
    for (const bool changed : {true, false}) {
        tree.SetSetting(SECTION_MISC, QStringLiteral("k"), changed ? 1 : 2);
        if (!changed) {
            ASSERT_TRUE(tree.SaveSettings());
        }
        WriteBytes(stale, QByteArray(30000, 'x'));
        ASSERT_TRUE(tree.SaveSettingsIfChanged()) << changed;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kivra.ini")}) << changed;
    }
}

// A save that would write what the file holds already leaves the file alone; any change
// of the tree, a file changed or removed by someone else, or a rejected file to be kept
// aside still gets the whole tree written.
TEST_F(SettingsFileTest, SaveIfChangedWritesOnlyWhatDiffersFromTheFile)
{
    const QString path = GetSettingsFilePath();
    tree.SetSetting(SECTION_MISC, QStringLiteral("k"), 1);
    tree.SetSetting(SECTION_PRINT, QStringLiteral("margin"), 10);
    // No file exists yet, which counts as a change.
    ASSERT_TRUE(tree.SaveSettingsIfChanged()); // no file yet
    const QByteArray written("[misc]\r\nk=1\r\n[print]\r\nmargin=10\r\n");
    EXPECT_EQ(ReadFileBytes(path), written);

    // The stamp is taken so a later unchanged stamp shows the file was not rewritten.
    const testsupport::FileStamp stamp = testsupport::StampOf(path);
    // Putting the same value again is not a change.
    tree.SetSetting(SECTION_MISC, QStringLiteral("k"), 1); // the same value again
    ASSERT_TRUE(tree.SaveSettingsIfChanged());
    EXPECT_EQ(testsupport::StampOf(path), stamp);
    // Nothing written means no write to fail.
    testsupport::WithFileSizeLimit(4, [&] { EXPECT_TRUE(tree.SaveSettingsIfChanged()); });
    EXPECT_EQ(testsupport::StampOf(path), stamp);

    tree.SetSetting(SECTION_MISC, QStringLiteral("k"), 2);
    ASSERT_TRUE(tree.SaveSettingsIfChanged());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("[misc]\r\nk=2\r\n[print]\r\nmargin=10\r\n"));
    // A real change rewrites the file, so its stamp moves.
    EXPECT_NE(testsupport::StampOf(path), stamp);

    // Another writer shortened the file. The comparison is with the bytes on disk, not only with
    // the tree, so the whole tree is written back.
    WriteBytes(path, "[misc]\r\nk=2\r\n");
    ASSERT_TRUE(tree.SaveSettingsIfChanged());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("[misc]\r\nk=2\r\n[print]\r\nmargin=10\r\n"));
    // A removed file is also written again in full.
    QFile::remove(path);
    ASSERT_TRUE(tree.SaveSettingsIfChanged());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("[misc]\r\nk=2\r\n[print]\r\nmargin=10\r\n"));

    // A rejected file is still moved aside before the tree is written.
    WriteBytes(path, "[misc]\r\nbroken\r\n");
    // The rejected load empties the tree, so the save after it writes only k=3; margin is gone.
    EXPECT_FALSE(tree.LoadSettings());
    tree.SetSetting(SECTION_MISC, QStringLiteral("k"), 3);
    ASSERT_TRUE(tree.SaveSettingsIfChanged());
    EXPECT_EQ(ReadFileBytes(BadPath()), QByteArray("[misc]\r\nbroken\r\n"));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("[misc]\r\nk=3\r\n"));
}

// Every re-read gives the file's contents, whether the file, the tree or neither changed
// since the last read.
TEST_F(SettingsFileTest, AReReadGivesTheFileWhateverChangedSince)
{
    const QString path = GetSettingsFilePath();
    WriteBytes(path, "[misc]\r\na=1\r\n");
    ASSERT_TRUE(tree.LoadSettings());
    // A second load with nothing changed still succeeds and keeps the values.
    ASSERT_TRUE(tree.LoadSettings()); // nothing changed
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("a"), 0), 1);

    tree.SetSetting(SECTION_MISC, QStringLiteral("a"), 1); // the same text: still as read
    tree.SetSetting(SECTION_MISC, QStringLiteral("b"), 2); // a key put, not saved
    // The re-read drops the key that was put but not saved.
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("b"), 0), 0);
    tree.SetSetting(SECTION_MISC, QStringLiteral("a"), 5); // a value changed, not saved
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("a"), 0), 1);

    // The new file has the same size as the old one, and the re-read still picks up its content.
    WriteBytes(path, "[misc]\r\na=7\r\n"); // the file changed, same size
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("a"), 0), 7);

    const QString copy = path + QStringLiteral(".copy");
    WriteBytes(copy, "[print]\r\nmargin=3\r\n");
    // The import replaces the tree with the copy's content. The load after it returns to the
    // settings file, so misc is back and print is gone.
    ASSERT_TRUE(tree.ImportSettings(copy));
    QFile::remove(copy);
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("a"), 0), 7);
    EXPECT_FALSE(tree.HasSection(SECTION_PRINT));

    WriteBytes(path, "[misc]\r\nbroken\r\n");
    // A rejected re-read empties the tree. A later valid file is read normally again.
    EXPECT_FALSE(tree.LoadSettings());
    EXPECT_TRUE(tree.Tree().empty());
    WriteBytes(path, "[misc]\r\na=7\r\n");
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("a"), 0), 7);
}

TEST_F(SettingsFileTest, ReReadAndWriteDiscipline)
{
    // A missing file gives an empty tree; the first save creates it.
    tree.SetSetting(SECTION_PRINT, QStringLiteral("stale"), 1);
    // A missing file is not an error: the load drops the stale key, and no file is created by it.
    EXPECT_TRUE(tree.LoadSettings());
    EXPECT_TRUE(tree.Tree().empty());
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));

    // Another component's keys written to the file survive a writer's whole-tree save.
    WriteBytes(GetSettingsFilePath(), "[print]\r\nmargin=10\r\n[misc]\r\na=1\r\n");
    ASSERT_TRUE(tree.LoadSettings());
    tree.SetSetting(SECTION_MISC, QStringLiteral("a"), 2);
    // A section new to the file is written after the sections already there.
    tree.SetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("aes_sweep_delay"), 750.0);
    ASSERT_TRUE(tree.SaveSettings());
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()),
              QByteArray("[print]\r\nmargin=10\r\n[misc]\r\na=2\r\n[system_control]\r\naes_sweep_delay=750\r\n"));

    // A re-read replaces the whole tree.
    WriteBytes(GetSettingsFilePath(), "[data]\r\nb=3\r\n");
    ASSERT_TRUE(tree.LoadSettings());
    // The new file has no misc section, so 'a' is gone.
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("a"), 0), 0);
    EXPECT_EQ(tree.GetSetting(SECTION_DATA, QStringLiteral("b"), 0), 3);

    // The file deleted while the program runs: reads give defaults, a write stores only
    // what was put since.
    QFile::remove(GetSettingsFilePath());
    ASSERT_TRUE(tree.LoadSettings());
    EXPECT_EQ(tree.GetSetting(SECTION_DATA, QStringLiteral("b"), 0), 0);
    tree.SetSetting(SECTION_MISC, QStringLiteral("c"), false);
    ASSERT_TRUE(tree.SaveSettings());
    EXPECT_EQ(ReadFileBytes(GetSettingsFilePath()), QByteArray("[misc]\r\nc=false\r\n"));
}

// Export writes the tree in the file's form to any path and leaves the settings file alone. A
// failure puts a message into error and leaves an earlier export as it was.
TEST_F(SettingsFileTest, ExportWritesTheFileFormAndReportsFailures)
{
    QTemporaryDir dir;
    tree.SetSetting(SECTION_SYSTEM_CONTROL, QStringLiteral("aes_sweep_delay"), 750.0);
    const QString copy = dir.filePath(QStringLiteral("Kivra Settings.txt"));
    QString error;
    ASSERT_TRUE(tree.ExportSettings(copy, &error));
    EXPECT_EQ(ReadFileBytes(copy), QByteArray("[system_control]\r\naes_sweep_delay=750\r\n"));
    EXPECT_FALSE(QFile::exists(GetSettingsFilePath()));

    const QString unwritable = dir.filePath(QStringLiteral("no such folder/copy.txt"));
    EXPECT_FALSE(tree.ExportSettings(unwritable, &error));
    // The message names the file that could not be written.
    EXPECT_TRUE(error.contains(QStringLiteral("copy.txt"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(tree.ExportSettings(dir.path(), &error)); // a folder stands at the path
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFileBytes(copy), QByteArray("[system_control]\r\naes_sweep_delay=750\r\n"));
}

// An import must fail, with a message naming the file and the reason, when the file is missing, is
// rejected by the reader, or holds none of the required sections. Each failure leaves the tree as
// it was.
TEST_F(SettingsFileTest, ImportReplacesTheTreeOnlyWithAnAcceptableCopy)
{
    QTemporaryDir dir;
    tree.SetSetting(SECTION_MISC, QStringLiteral("mine"), 1);
    const auto unchanged = [&] { return tree.GetSetting(SECTION_MISC, QStringLiteral("mine"), 0) == 1; };
    // good.txt below has only the second of these sections and is accepted, so one required
    // section present is enough.
    const std::initializer_list<SettingsSection> hardware = {SECTION_SYSTEM_CONTROL, SECTION_SYSTEM_CONTROL_MULTIPLIER};
    struct Case {
        const char* name;
        QByteArray bytes; // empty: no file at all
        const char* words;
    };
    const Case cases[] = {
        {"missing.txt", QByteArray(), "does not exist"},
        {"broken.txt", "[system_control]\r\naes_sweep_delay\r\n", "line 2: '=' character not found in line"},
        {"views.txt", "[view_general]\r\nzoom=1\r\n", "holds no hardware settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // The case with empty bytes writes nothing, so its path does not exist.
        if (!c.bytes.isEmpty())
            WriteBytes(path, c.bytes);
        QString error;
        EXPECT_FALSE(tree.ImportSettings(path, &error, hardware));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.name))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.words))) << error.toStdString();
        EXPECT_TRUE(unchanged());
    }
    QString error;
    EXPECT_FALSE(tree.ImportSettings(dir.path(), &error)); // a folder: cannot be read as a file
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(tree.LastLoadError().IsSet()); // an import's failure is not the settings file's

    const QString good = dir.filePath(QStringLiteral("good.txt"));
    WriteBytes(good, "[view_general]\r\nzoom=1\r\n[system_control_multiplier]\r\naes_multiplier_default_voltage=1300\r\n");
    ASSERT_TRUE(tree.ImportSettings(good, &error, hardware));
    // An accepted import replaces the whole tree, so "mine" is gone.
    EXPECT_EQ(tree.GetSetting(SECTION_MISC, QStringLiteral("mine"), 0), 0);
    EXPECT_EQ(tree.GetSetting(SECTION_SYSTEM_CONTROL_MULTIPLIER, QStringLiteral("aes_multiplier_default_voltage"), 0.0),
              1300.0);
    // Without a required section any valid copy is taken.
    WriteBytes(good, "[view_general]\r\nzoom=2\r\n");
    // Called with no required sections.
    ASSERT_TRUE(tree.ImportSettings(good));
    EXPECT_EQ(tree.GetSetting(SECTION_VIEW_GENERAL, QStringLiteral("zoom"), 0), 2);
}

TEST(SettingsTree, ProcessTreeAccessor)
{
    CSettingsTree mine;
    CSettingsTree& before = GetSettingsTree();
    // Overrides the process-wide tree. Passing nullptr makes GetSettingsTree return the tree it
    // gave before the override.
    SetSettingsTree(&mine);
    EXPECT_EQ(&GetSettingsTree(), &mine);
    SetSettingsTree(nullptr);
    EXPECT_EQ(&GetSettingsTree(), &before);
    EXPECT_NE(&GetSettingsTree(), &mine);
}
