// Marker lists: unique labels, ownership, copies, the shared walks, ranges and the
// archive block with its tagged markers.
#include "graph/MarkerList.h"

#include "graph/GraphTypes.h"

#include <gtest/gtest.h>

#include <memory>

using platform::CArchive;
using platform::CArchiveException;

namespace {

// VALUE_UNSET as a float, what unset coordinates hold.
const float kUnset = static_cast<float>(VALUE_UNSET);

// A one-point marker with Y1 at 0, active unless told otherwise.
std::unique_ptr<CMarker> OnePoint(const char* label, float x1, bool active = true)
{
    return std::make_unique<CMarker>(QString::fromLatin1(label), x1, 0.0f, active);
}

// A two-point marker with both Y values at 0.
std::unique_ptr<CMarker> TwoPoints(const char* label, float x1, float x2, bool active = true)
{
    return std::make_unique<CMarker>(QString::fromLatin1(label), x1, 0.0f, x2, 0.0f, active);
}

// Joins the labels head first through the shared walk, so it restarts any walk in progress on any
// list.
QString Labels(CMarkerList& list)
{
    QString out;
    for (CMarker* m = list.Iterate(true); m; m = list.Iterate(false))
        out += m->m_label + QLatin1Char(' ');
    return out.trimmed();
}

} // namespace

TEST(Marker, ConstructorsSetTheDocumentedDefaults)
{
    const CMarker plain;
    EXPECT_TRUE(plain.m_label.isEmpty());
    EXPECT_EQ(plain.m_fX1, kUnset);
    EXPECT_EQ(plain.m_fY1, kUnset);
    EXPECT_EQ(plain.m_fValue, -1.0f);
    EXPECT_EQ(plain.m_fX2, kUnset);
    EXPECT_FALSE(plain.m_bTwoPoints);
    EXPECT_TRUE(plain.m_bActive);

    // The one-point constructor leaves X2 and Y2 unset; the copy constructor carries comment and
    // value too.
    const CMarker one(QStringLiteral("Cu"), 920.0f, 0.0f, false);
    EXPECT_EQ(one.m_fX2, kUnset);
    EXPECT_EQ(one.m_fY2, kUnset);
    EXPECT_FALSE(one.m_bTwoPoints);
    EXPECT_FALSE(one.m_bActive);
    EXPECT_EQ(one.m_fValue, -1.0f);

    CMarker two(QStringLiteral("R1"), 100.0f, 0.0f, 200.0f, 0.0f, true);
    EXPECT_TRUE(two.m_bTwoPoints);
    EXPECT_EQ(two.m_fX2, 200.0f);
    two.m_comment = QStringLiteral("c");
    two.m_fValue = 12.5f;
    const CMarker copy(two);
    EXPECT_EQ(copy.m_comment, QStringLiteral("c"));
    EXPECT_EQ(copy.m_fValue, 12.5f);
}

TEST(MarkerList, AddFindRemoveAndCopy)
{
    CMarkerList list;
    // Add puts each new marker at the head, so the walk gives "a A B".
    EXPECT_TRUE(list.Add(OnePoint("B", 2.0f)));
    EXPECT_TRUE(list.Add(OnePoint("A", 1.0f)));
    EXPECT_FALSE(list.Add(OnePoint("A", 9.0f))); // repeated label refused (and the marker freed)
    EXPECT_TRUE(list.Add(OnePoint("a", 9.0f))); // labels compare case-sensitively
    EXPECT_EQ(Labels(list), QStringLiteral("a A B"));
    EXPECT_EQ(list.Find(QStringLiteral("A"))->m_fX1, 1.0f);
    EXPECT_EQ(list.Find(QStringLiteral("C")), nullptr);

    EXPECT_TRUE(list.Remove(QStringLiteral("a")));
    EXPECT_FALSE(list.Remove(QStringLiteral("a")));

    // Assignment drops "old" and rebuilds from list; copying a list onto itself leaves it
    // unchanged.
    CMarkerList copy;
    copy.Add(OnePoint("old", 0.0f));
    copy = list;
    EXPECT_EQ(Labels(copy), QStringLiteral("B A")); // reversed
    copy.Find(QStringLiteral("B"))->m_fX1 = 50.0f;
    EXPECT_EQ(list.Find(QStringLiteral("B"))->m_fX1, 2.0f); // the copy is deep
    copy.Copy(copy);
    EXPECT_EQ(Labels(copy), QStringLiteral("B A"));

    copy.RemoveAll();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.Iterate(true), nullptr);
}

TEST(MarkerList, WalksShareOnePositionPerKind)
{
    CMarkerList first;
    first.Add(OnePoint("C", 3.0f, false));
    first.Add(OnePoint("B", 2.0f));
    first.Add(OnePoint("A", 1.0f));
    CMarkerList second;
    second.Add(OnePoint("Y", 0.0f));
    second.Add(OnePoint("X", 0.0f));

    EXPECT_EQ(first.Iterate(true)->m_label, QStringLiteral("A"));
    // Starting a walk on another list restarts the shared position there.
    EXPECT_EQ(second.Iterate(true)->m_label, QStringLiteral("X"));
    // The continuation goes on in second's list although called on first: it gives Y, then null.
    EXPECT_EQ(first.Iterate(false)->m_label, QStringLiteral("Y"));
    EXPECT_EQ(first.Iterate(false), nullptr);

    // The active walk has a position of its own and skips inactive markers.
    EXPECT_EQ(first.Iterate(true)->m_label, QStringLiteral("A"));
    // Trace: the plain walk stands at A while the active walk goes A, B, skips inactive C and
    // ends; the plain walk then still continues to B.
    EXPECT_EQ(first.IterateActive(true)->m_label, QStringLiteral("A"));
    EXPECT_EQ(first.IterateActive(false)->m_label, QStringLiteral("B"));
    EXPECT_EQ(first.IterateActive(false), nullptr);
    EXPECT_EQ(first.Iterate(false)->m_label, QStringLiteral("B"));
    EXPECT_EQ(first.GetActiveCount(), 2);

    // Removing the marker a walk would return next, or the whole list, ends nothing badly.
    EXPECT_EQ(first.Iterate(true)->m_label, QStringLiteral("A"));
    // Removing B, which the walk would return next, moves it on to C; after RemoveAll the walk
    // returns null.
    first.Remove(QStringLiteral("B"));
    EXPECT_EQ(first.Iterate(false)->m_label, QStringLiteral("C"));
    EXPECT_EQ(first.Iterate(true)->m_label, QStringLiteral("A"));
    first.RemoveAll();
    EXPECT_EQ(first.Iterate(false), nullptr);
    {
        // A list destroyed mid-walk leaves the shared position at its end, so second's walk
        // returns null.
        CMarkerList gone;
        gone.Add(OnePoint("G", 0.0f));
        gone.Add(OnePoint("H", 0.0f));
        gone.Iterate(true);
    }
    EXPECT_EQ(second.Iterate(false), nullptr);
}

TEST(MarkerList, Ranges)
{
    CMarkerList list;
    float low = 7.0f, high = 8.0f;
    // On an empty list both ranges return false and leave the outputs untouched.
    EXPECT_FALSE(list.GetX1Range(&low, &high));
    EXPECT_FALSE(list.GetXRange(&low, &high));
    EXPECT_EQ(low, 7.0f);
    EXPECT_EQ(high, 8.0f);

    list.Add(TwoPoints("R1", 300.0f, 350.0f));
    list.Add(TwoPoints("R2", 100.0f, 120.0f));
    // GetX1Range covers first points only, 100 to 300; GetXRange adds the second points, reaching
    // 350.
    ASSERT_TRUE(list.GetX1Range(&low, &high));
    EXPECT_EQ(low, 100.0f);
    EXPECT_EQ(high, 300.0f);
    ASSERT_TRUE(list.GetXRange(&low, &high));
    EXPECT_EQ(low, 100.0f);
    EXPECT_EQ(high, 350.0f);
}

TEST(MarkerList, ArchiveHoldsTaggedMarkers)
{
    CMarkerList list;
    auto oxygen = TwoPoints("O", 500.0f, 510.0f, false);
    oxygen->m_comment = QStringLiteral("k");
    list.Add(std::move(oxygen));
    list.Add(OnePoint("Cu", 920.0f));

    QByteArray bytes;
    {
        CArchive ar(&bytes);
        list.Serialize(ar);
    }
    const QByteArray expected = QByteArray("00000000" "0200")
        // "Cu": a new class record "CMarker", schema 0, then its version 2 block.
        + "ffff" "0000" "0700" + QByteArray("CMarker").toHex()
        + "02000000" "fffeff02" "43007500" "00006644" "00000000" "000080bf" "fffeff00"
        + "0000004f" "0000004f" "00000000" "01000000"
        // "O": a reference to the class record (index 1), then its block.
        + "0180"
        + "02000000" "fffeff01" "4f00" "0000fa43" "00000000" "000080bf" "fffeff01" "6b00"
        + "0000ff43" "00000000" "01000000" "00000000";
    EXPECT_EQ(bytes.toHex(), expected);

    CMarkerList loaded;
    {
        CArchive ar(bytes);
        loaded.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    // Loading keeps the stored order, where assignment reverses it, and writing the loaded list
    // again gives the same bytes.
    EXPECT_EQ(Labels(loaded), QStringLiteral("Cu O")); // the stored order
    const CMarker* o = loaded.Find(QStringLiteral("O"));
    EXPECT_TRUE(o->m_bTwoPoints);
    EXPECT_FALSE(o->m_bActive);
    EXPECT_EQ(o->m_fX2, 510.0f);
    EXPECT_EQ(o->m_comment, QStringLiteral("k"));
    QByteArray again;
    {
        CArchive ar(&again);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(again, bytes);
}

TEST(MarkerList, DamagedArchiveThrowsAndKeepsWhatWasRead)
{
    CMarkerList list;
    list.Add(OnePoint("B", 2.0f));
    list.Add(OnePoint("A", 1.0f));
    QByteArray bytes;
    {
        CArchive ar(&bytes);
        list.Serialize(ar);
    }
    const QByteArray cases[] = {
        bytes.left(bytes.size() - 3),                           // cut inside the second marker
        QByteArray::fromHex("00000000" "ffff" "ffff0000"),      // a count past the end
        QByteArray::fromHex("00000000" "0100" "0000"),          // a null marker
    };
    // Each damaged block throws, and the list keeps at most the one marker read before the fault.
    for (const QByteArray& damaged : cases) {
        CMarkerList loaded;
        CArchive ar(damaged);
        EXPECT_THROW(loaded.Serialize(ar), CArchiveException) << damaged.toHex().constData();
        EXPECT_LE(loaded.GetCount(), 1);
    }
}

// Every block here carries the second coordinates, and each version consumes them all; version 0
// still leaves X2 and Y2 unset and two points false, version 1 adds the two-points flag, and
// version 2 adds the active flag.
TEST(Marker, OlderBlocksLoad)
{
    struct Case {
        int32_t version;
        bool twoPoints;      // stored in versions 1 and 2
        bool active;         // stored in version 2
        bool expectTwoPoints;
        bool expectActive;
    };
    const Case cases[] = {
        {0, true, false, false, true},
        {1, true, false, true, true},
        {2, true, false, true, false},
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        {
            CArchive ar(&bytes);
            ar << c.version << QStringLiteral("Ni") << 848.0f << 0.0f << 3.5f << QStringLiteral("n") << 860.0f << 1.0f;
            if (c.version >= 1)
                ar << int32_t(c.twoPoints);
            if (c.version >= 2)
                ar << int32_t(c.active);
        }
        CMarker marker;
        // Active is set true first, so versions 0 and 1, which store no active flag, show it is
        // left alone.
        marker.m_bActive = true;
        CArchive ar(bytes);
        marker.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
        EXPECT_EQ(marker.m_label, QStringLiteral("Ni"));
        EXPECT_EQ(marker.m_fValue, 3.5f);
        EXPECT_EQ(marker.m_comment, QStringLiteral("n"));
        EXPECT_EQ(marker.m_bTwoPoints, c.expectTwoPoints) << c.version;
        EXPECT_EQ(marker.m_bActive, c.expectActive) << c.version;
        EXPECT_EQ(marker.m_fX2, c.version == 0 ? kUnset : 860.0f) << c.version;
        EXPECT_EQ(marker.m_fY2, c.version == 0 ? kUnset : 1.0f) << c.version;
    }
}
