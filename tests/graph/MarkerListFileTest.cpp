// Marker-list files: the exact bytes written, the list read back, and the files refused.
#include "graph/MarkerListFile.h"

#include "graph/GraphTypes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// VALUE_UNSET as a float, what a coordinate written as "-" reads back as.
const float kUnset = static_cast<float>(VALUE_UNSET);

// The header of a two-marker export: count line, blank line and column names, each ended by CR LF.
const QByteArray kHead = "NumberOfMarkers:\t2\r\n\r\nLabel\tComment\tValue\tTwoPoints\tActive\tX1\tY1\tX2\tY2\r\n";

// Loads the bytes into an in-memory text file and returns ImportMarkers' list, null when the file
// is refused.
std::unique_ptr<CMarkerList> Import(const QByteArray& bytes)
{
    platform::CTextFile file;
    file.SetContents(bytes);
    return ImportMarkers(file);
}

// Writes the list into an in-memory file and returns its bytes.
QByteArray Export(const CMarkerList& list)
{
    platform::CTextFile file;
    ExportMarkers(file, list);
    return file.Bytes();
}

} // namespace

TEST(MarkerListFile, RoundTripWithTheExactBytes)
{
    CMarkerList list;
    auto region = std::make_unique<CMarker>(QStringLiteral("Region\t1"), 100.5f, 0.0f, 200.25f, 0.0f, false);
    region->m_comment = QStringLiteral("first\tpart\r\nsecond");
    list.Add(std::move(region));
    auto copper = std::make_unique<CMarker>(QStringLiteral("Cu"), 920.0f, 0.0f, true);
    copper->m_fValue = 12.5f;
    list.Add(std::move(copper));

    // The newest marker is written first; tabs and line breaks in labels and comments become
    // spaces, CR and LF one each; an empty comment and unset X2, Y2 are written as "-", and every
    // line ends with a tab before CR LF.
    const QByteArray bytes = Export(list);
    EXPECT_EQ(bytes, kHead + "Cu\t-\t12.5\tNo\tYes\t920\t0\t-\t-\t\r\n"
                             "Region 1\tfirst part  second\t-1\tYes\tNo\t100.5\t0\t200.25\t0\t\r\n");

    // Through a real file, as the marker dialog saves and loads it.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.mls"));
    platform::CTextFile out;
    ExportMarkers(out, list);
    ASSERT_TRUE(out.SaveTo(path));
    platform::CTextFile in;
    ASSERT_TRUE(in.OpenRead(path));
    const std::unique_ptr<CMarkerList> loaded = ImportMarkers(in);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetCount(), 2);

    // The file's order reversed: its last line is the head.
    const CMarker* head = loaded->Iterate(true);
    EXPECT_EQ(head->m_label, QStringLiteral("Region 1"));
    EXPECT_EQ(head->m_comment, QStringLiteral("first part  second"));
    EXPECT_TRUE(head->m_bTwoPoints);
    EXPECT_FALSE(head->m_bActive);
    EXPECT_EQ(head->m_fX1, 100.5f);
    EXPECT_EQ(head->m_fX2, 200.25f);
    EXPECT_EQ(head->m_fY2, 0.0f);
    const CMarker* cu = loaded->Iterate(false);
    EXPECT_EQ(cu->m_label, QStringLiteral("Cu"));
    EXPECT_TRUE(cu->m_comment.isEmpty());
    EXPECT_EQ(cu->m_fValue, -1.0f); // the value column is not read back
    EXPECT_FALSE(cu->m_bTwoPoints);
    EXPECT_TRUE(cu->m_bActive);
    EXPECT_EQ(cu->m_fX1, 920.0f);
    EXPECT_EQ(cu->m_fX2, kUnset);
    EXPECT_EQ(cu->m_fY2, kUnset);

    // Exporting the loaded list reverses the order once more, and Cu's value is now the default
    // -1.
    EXPECT_EQ(Export(*loaded), kHead + "Region 1\tfirst part  second\t-1\tYes\tNo\t100.5\t0\t200.25\t0\t\r\n"
                                       "Cu\t-\t-1\tNo\tYes\t920\t0\t-\t-\t\r\n");
}

TEST(MarkerListFile, ReadsWhatOtherWritersProduce)
{
    // LF line ends, a count line without its label, a "-" comment, a repeated label and a
    // comment far longer than a line buffer.
    const QString longComment(600, u'x');
    // The header line holds "Label" alone, the second marker lacks its closing tab, 1e3 reads as
    // 1000, and both markers labelled Fe are kept.
    const QByteArray bytes = "3\n\nLabel\n"
                             "Fe\t-\t0\tNo\tNo\t703\t0\t-\t-\t\n"
                             "Fe\t" + longComment.toLatin1() + "\t0\tNo\tYes\t651.5\t2\t-\t-\n"
                             "R\tc\t0\tYes\tYes\t1e3\t0\t1100\t-4\t\n";
    const std::unique_ptr<CMarkerList> list = Import(bytes);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 3);
    const CMarker* r = list->Iterate(true);
    EXPECT_EQ(r->m_fX1, 1000.0f);
    EXPECT_EQ(r->m_fY2, -4.0f);
    const CMarker* second = list->Iterate(false);
    EXPECT_EQ(second->m_comment, longComment);
    EXPECT_EQ(second->m_fY1, 2.0f);
    const CMarker* first = list->Iterate(false);
    EXPECT_EQ(first->m_label, QStringLiteral("Fe"));
    EXPECT_TRUE(first->m_comment.isEmpty());
    EXPECT_FALSE(first->m_bActive);
}

TEST(MarkerListFile, RefusesIncompleteFiles)
{
    const QByteArray line = "Cu\t-\t0\tNo\tYes\t920\t0\t-\t-\t\r\n";
    const QByteArray header = "\r\nLabel\tComment\tValue\tTwoPoints\tActive\tX1\tY1\tX2\tY2\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case yields null: the count must be a positive number matched by marker lines, the
    // column header must follow it, each line needs Y1, a present but empty comment is refused
    // where "-" stands for none, and a two-point marker needs Y2.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"zero markers", "NumberOfMarkers:\t0\r\n" + header + line},
        {"negative count", "NumberOfMarkers:\t-2\r\n" + header + line},
        {"count not a number", "NumberOfMarkers:\tmany\r\n" + header + line},
        {"count line missing", header.mid(2) + line},
        {"header missing", QByteArray("NumberOfMarkers:\t1\r\n")},
        {"fewer lines than announced", "NumberOfMarkers:\t2\r\n" + header + line},
        {"Y1 missing", "NumberOfMarkers:\t1\r\n" + header + "Cu\t-\t0\tNo\tYes\t920\r\n"},
        {"empty comment field", "NumberOfMarkers:\t1\r\n" + header + "Cu\t\t0\tNo\tYes\t920\t0\r\n"},
        {"two points without Y2", "NumberOfMarkers:\t2\r\n" + header + line + "R\t-\t0\tYes\tYes\t1\t0\t2\t\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Import(c.bytes), nullptr) << c.what;
}
