/*
 * Tests number formatting that ignores the process locale, strict number parsing, an in-memory
 * text file, saving a file whole or not at all, the settings folder and the string table.
 * CTextFile keeps its bytes in memory. Write and SetContents fill it, ReadString and ReadLine move
 * a read position that Position and Seek expose, and SaveTo writes the bytes to disk. Two tests
 * change state the whole process shares, the C locale and a file-size limit, and put it back
 * before they end.
 */
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>

using namespace platform;

TEST(NumberFormat, CLocaleFormsWhateverTheProcessLocale)
{
    // A locale with a decimal comma, when the machine has one; the forms must not change.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // setlocale with nullptr returns storage that the next setlocale call may overwrite, so the
    // name is copied before the locale changes.
    std::string saved = previous ? previous : "C";
    // Tries one decimal-comma locale and then the other. If the machine has neither, the current
    // locale stays and every expectation below must still hold.
    std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
    // 0.1f shown with 9 significant digits exposes the float's rounding, "0.100000001". With the
    // default precision, 1e6 switches to exponent form but 100000 stays plain, as %g does with its
    // six digits.
    EXPECT_EQ(FormatG(0.1f, 9), "0.100000001");
    EXPECT_EQ(FormatG(0.8, 17), "0.80000000000000004");
    EXPECT_EQ(FormatG(1e6), "1e+06");
    EXPECT_EQ(FormatG(100000), "100000");
    EXPECT_EQ(FormatG(0.025), "0.025");
    EXPECT_EQ(FormatC("%0.2f eV", 12.345), "12.35 eV");
    EXPECT_EQ(QFormatC("%d-%s", 3, "x"), QStringLiteral("3-x"));
    // Leading blanks are skipped and reading stops at the first byte that cannot continue the
    // number, so "  2.5e1xyz" gives 25.
    EXPECT_DOUBLE_EQ(ParseDoubleC(std::string_view("  2.5e1xyz")), 25.0);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberFormat, Parsing)
{
    // Starts at 99 so the test can see the parser write 0 when nothing parses.
    size_t used = 99;
    EXPECT_EQ(ParseDoubleC(std::string_view("abc"), &used), 0.0);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(ParseDoubleC(std::string_view("-1.5x"), &used), -1.5);
    // For "-1.5x" the four bytes "-1.5" are used and the 'x' is not.
    EXPECT_EQ(used, 4u);
    double d = 0;
    EXPECT_TRUE(ParseDoubleStrict("750", d));
    EXPECT_EQ(d, 750.0);
    // The strict parsers accept only a string that is the number and nothing else: no blank before
    // or after, and not empty.
    EXPECT_FALSE(ParseDoubleStrict("750 ", d));
    EXPECT_FALSE(ParseDoubleStrict(" 750", d));
    EXPECT_FALSE(ParseDoubleStrict("", d));
    long long i = 0;
    EXPECT_TRUE(ParseIntegerStrict("-12", i));
    EXPECT_EQ(i, -12);
    EXPECT_FALSE(ParseIntegerStrict("12.5", i));
    // Twenty digits overflow long long, whose largest value is about 9.22e18, so the parse fails
    // instead of clamping.
    EXPECT_FALSE(ParseIntegerStrict("99999999999999999999", i));
}

TEST(TextFile, WritesLatin1WithCrLf)
{
    CTextFile out;
    // é (U+00E9) fits Latin-1 as byte 0xE9, € (U+20AC) does not and is written as '?', and each
    // "\n" becomes "\r\n".
    out.Write(QStringLiteral("A\u00e9\u20ac\nB\n"));
    EXPECT_EQ(out.Bytes(), QByteArray("A\xe9?\r\nB\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    ASSERT_TRUE(out.SaveTo(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A\xe9?\r\nB\r\n"));
}

TEST(TextFile, ReadsCrLfAndLfAndLongLines)
{
    CTextFile in;
    // Mixes CRLF and LF endings, a raw Latin-1 byte 0xE9 and a last line with no ending.
    in.SetContents(QByteArray("one\r\ntwo\n\xe9\r\nlonglonglong\nlast"));
    QString line;
    ASSERT_TRUE(in.ReadString(line)); EXPECT_EQ(line, "one");
    ASSERT_TRUE(in.ReadString(line)); EXPECT_EQ(line, "two");
    ASSERT_TRUE(in.ReadString(line)); EXPECT_EQ(line, QStringLiteral("\u00e9"));
    // Marks the start of the long line so that the line can be read again after the bounded read
    // refuses it.
    const qsizetype mark = in.Position();
    // "longlonglong" has 12 characters, more than the limit of 5. The Seek that follows returns to
    // the mark whatever position the refused read left.
    EXPECT_EQ(in.ReadLine(line, 5), CTextFile::ReadResult::LineTooLong);
    in.Seek(mark);
    ASSERT_TRUE(in.ReadString(line)); EXPECT_EQ(line, "longlonglong");
    ASSERT_TRUE(in.ReadString(line)); EXPECT_EQ(line, "last");
    // After "last", ReadLine reports EndOfFile rather than an empty line.
    EXPECT_EQ(in.ReadLine(line), CTextFile::ReadResult::EndOfFile);
}

TEST(TextFile, FailedSaveLeavesOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    CTextFile out;
    out.Write("new");
    QString error;
    // The target's folders do not exist, so the save fails and gives a reason. keep.txt, written
    // before, must still hold "old".
    EXPECT_FALSE(out.SaveTo(dir.filePath("missing/folder/x.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

// A write that stops after the first bytes, as on a full disk, fails the save whatever
// the file's size: a small file that fits the write buffer (the failure then comes only
// when the buffer is flushed) as well as a large one. The old file stays whole, no
// temporary file is left, and the reason names what went wrong.
TEST(TextFile, AWriteThatFailsAfterTheFirstBytesKeepsTheOldFile)
{
    // The 16-byte limit below is smaller than every size here, so each write stops early.
    for (const qsizetype size : {qsizetype(100), qsizetype(3000), qsizetype(300000)}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.ini");
        const QByteArray old("old contents\r\n");
        ASSERT_TRUE(SaveFileAtomically(path, old));
        const QByteArray bytes(size, 'n');
        testsupport::WithFileSizeLimit(16, [&] {
            QString error;
            EXPECT_FALSE(SaveFileAtomically(path, bytes, &error)) << size;
            EXPECT_FALSE(error.isEmpty()) << size;
        });
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old) << size;
        // The listing includes hidden files, so a temporary file left behind is caught even if its
        // name starts with a dot.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.ini"}) << size;
        // With the limit gone the same save goes through.
        EXPECT_TRUE(SaveFileAtomically(path, bytes)) << size;
    }
}

TEST(Paths, SettingsFolderUnderConfigHome)
{
    // The folder must lie under XDG_CONFIG_HOME, so this test depends on that variable being set,
    // and the folder must exist after the call.
    const QString folder = GetSettingsFolderPath();
    EXPECT_TRUE(folder.endsWith("/Zelkor Radirudizuv/Kivra"));
    EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_TRUE(QDir(folder).exists());
    // The temporary file is created in the settings folder with the "~ql" prefix, then removed so
    // that runs leave nothing behind.
    const QString temp = CreateTempFile(folder);
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith("~ql"));
    EXPECT_TRUE(QFile::remove(temp));
}

TEST(StringTable, TitleAndNoDuplicates)
{
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Kivra"));
    EXPECT_EQ(DuplicateStringResourceCount(), 0);
    EXPECT_TRUE(LoadStringResource(1).isEmpty() || HasStringResource(1));
}
