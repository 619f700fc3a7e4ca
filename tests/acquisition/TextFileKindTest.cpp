// The kind of an acquisition text file told by its first line, in the order survey,
// depth profile, multiplex, and the file position left as it was.
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/TextFileKind.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

using platform::CTextFile;

namespace {

// One row of the table: a name printed when the row fails, the bytes the file holds, and the kind
// DetectTextFileType must return, where -1 means that no kind is recognised.
struct KindCase {
    const char* name;
    QByteArray contents;
    int type;
};

} // namespace

TEST(TextFileKind, FirstLineTellsTheKindInOrder)
{
    // "Element " is 8 characters, so with 600 'x' the line is 608 characters before its CRLF. That
    // is over the 511 the survey probe takes, so the last case expects -1 although the line starts
    // with the survey word.
    const QByteArray longSurvey = "Element " + QByteArray(600, 'x') + "\r\n";
    const KindCase cases[] = {
        {"survey header", "Element ; Region 1 of 1; Depth Cycle 1 of 1; Time Per Step 50; Sweeps 10; AES;\r\n30\t1\r\n",
         ACQUISITION_TYPE_SURVEY},
        {"named survey, LF only", "Element Cu; Region 2 of 3; Depth Cycle 1 of 4; AES;\n", ACQUISITION_TYPE_SURVEY},
        {"survey of another technique", "Element Cu; Region 1 of 1; Depth Cycle 1 of 1; XPS;\r\n", -1},
        {"survey with SIMS", "Element Cu; SIMS;\r\n", -1},
        {"depth profile", "Depth Cycles 5; Regions 2; AES;\r\n", ACQUISITION_TYPE_DEPTH_PROFILE},
        {"depth profile with SIMS", "Depth Cycles 5; SIMS;\r\n", -1},
        {"multiplex", "Cycles 3; Regions 2; AES;\r\n", ACQUISITION_TYPE_MULTIPLEX},
        {"multiplex of another technique", "Cycles 3; XPS;\r\n", -1},
        {"kind word only on the second line", "Header\r\nElement Cu;\r\n", -1},
        {"words are case-sensitive", "element cu; depth; cycles;\r\n", -1},
        {"empty file", "", -1},
        {"survey line over 511 characters", longSurvey, -1},
    };
    // Each case gets a fresh file, so reading starts at position 0. The second check shows that
    // detection reads the first line and then returns the position to 0, whatever kind it finds.
    for (const KindCase& c : cases) {
        CTextFile file;
        file.SetContents(c.contents);
        EXPECT_EQ(DetectTextFileType(file), c.type) << c.name;
        EXPECT_EQ(file.Position(), 0) << c.name;
    }
}

TEST(TextFileKind, ProbesReadFromThePositionAndRestoreIt)
{
    CTextFile file;
    file.SetContents("Cycles 3; AES;\r\nElement Cu; AES;\r\n");
    // The first line is a multiplex line, so the survey probe fails and the multiplex probe
    // succeeds. Neither probe moves the position, which is why ReadString still reads that first
    // line.
    EXPECT_FALSE(IsSurveyTextFile(file));
    EXPECT_TRUE(IsMultiplexTextFile(file));
    QString line;
    ASSERT_TRUE(file.ReadString(line));
    // After ReadString the position is at the start of "Element Cu; AES;", so the next probes
    // judge that second line and must leave the position there.
    const qsizetype second = file.Position();
    EXPECT_TRUE(IsSurveyTextFile(file));
    EXPECT_FALSE(IsDepthProfileTextFile(file));
    EXPECT_EQ(file.Position(), second);

    // The depth-profile and multiplex probes take first lines of up to 1023 characters.
    file.SetContents("Depth Cycles 2; " + QByteArray(1000, 'x') + "\r\n");
    // "Depth Cycles 2; " is 16 characters, and 16 + 1000 = 1016 stays within 1023, so the line is
    // accepted.
    EXPECT_TRUE(IsDepthProfileTextFile(file));
    file.SetContents("Cycles 2; " + QByteArray(1100, 'x') + "\r\n");
    // "Cycles 2; " is 10 characters, and 10 + 1100 = 1110 exceeds 1023, so the line is rejected
    // although it starts with the multiplex word.
    EXPECT_FALSE(IsMultiplexTextFile(file));
}
