// CData: the count and running extremes of Set and Average, the copy rule, range reads,
// the archive block and its refusal of damaged counts, and the sequential store.
#include "acquisition/Data.h"
#include "acquisition/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using platform::CArchive;
using platform::CArchiveException;

namespace {

// The maximum a curve reports when it has compared no value, -2^31 as a float. Tests check
// GetMaximum against it for fresh, cleared and empty-range results, while the minimum's
// counterpart is VALUE_UNSET.
constexpr float UNSET_MAX = -2147483648.0f;

// Stores one curve into a fresh byte array through a storing CArchive, so tests can compare exact
// bytes or concatenate blocks. The const_cast is needed only because Serialize is called on a
// non-const curve.
QByteArray Store(const CData<float>& curve)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    const_cast<CData<float>&>(curve).Serialize(ar);
    return bytes;
}

} // namespace

// A default curve has a 50-element array of zeros but a count of 0, so GetAt reads zeros while
// ValidValues is empty and both extremes are unset.
TEST(Data, FreshCurveHasFiftyZerosAndNoValidValues)
{
    CData<float> curve;
    EXPECT_EQ(curve.GetCount(), 0);
    EXPECT_EQ(curve.GetMinimum(), VALUE_UNSET);
    EXPECT_EQ(curve.GetMaximum(), UNSET_MAX);
    ASSERT_EQ(curve.GetSize(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(curve.GetAt(i), 0.0f);
    // The size constructor sets only the array length; the count stays 0.
    EXPECT_EQ(CData<float>(7).GetSize(), 7);
}

TEST(Data, SetKeepsCountAndExtremes)
{
    struct Step { float value; int index; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int count;
        float min, max;
        int size;
    };
    // Worked example for the gap case: Set(5, 10) on a fresh curve makes indexes 0..9 valid zeros,
    // so the count is 11, yet min and max are both 5 because those zeros are never compared. In
    // the replacing cases, {1, 9, 4} followed by Set(2, 1) overwrites the 9, and a rescan gives a
    // maximum of 4.
    const Case cases[] = {
        {"two values", {{7, 0}, {3, 1}}, 2, 3, 7, 50},
        {"gap counts zeros without comparing them", {{5, 10}}, 11, 5, 5, 50},
        {"index beyond the array appends at the count", {{1, 0}, {2, 1}, {3, 2}, {9, 60}}, 4, 1, 9, 50},
        {"replacing the maximum rescans", {{1, 0}, {9, 1}, {4, 2}, {2, 1}}, 3, 1, 4, 50},
        {"replacing the minimum rescans", {{1, 0}, {9, 1}, {4, 2}, {6, 0}}, 3, 4, 9, 50},
        {"a negative index appends", {{1, 0}, {8, -1}}, 2, 1, 8, 50},
    };
    // Each case starts from a fresh curve, and every Set must return the value it stored.
    for (const Case& c : cases) {
        CData<float> curve;
        for (const Step& s : c.steps)
            EXPECT_EQ(curve.Set(s.value, s.index), s.value);
        EXPECT_EQ(curve.GetCount(), c.count) << c.name;
        EXPECT_EQ(curve.GetMinimum(), c.min) << c.name;
        EXPECT_EQ(curve.GetMaximum(), c.max) << c.name;
        EXPECT_EQ(curve.GetSize(), c.size) << c.name;
    }
    // Index 60 is past the 50-element array, so the value lands at the count, index 3, not at 60.
    CData<float> curve;
    curve.Set(1, 0); curve.Set(2, 1); curve.Set(3, 2);
    curve.Set(9, 60);
    EXPECT_EQ(curve.GetAt(3), 9.0f);
}

TEST(Data, AppendingToAFullArrayGrowsIt)
{
    // An array of 2 filled by two Sets: the Set at index 2 equals the count and grows the array to
    // 3. The later Set at 2 replaces the 3 in place, and because 3 was the maximum, a rescan makes
    // it 4.
    CData<float> curve(2);
    curve.Set(1, 0);
    curve.Set(2, 1);
    curve.Set(3, 2);
    curve.Set(4, 2); // now inside the array
    EXPECT_EQ(curve.GetSize(), 3);
    EXPECT_EQ(ValidValues(curve), (std::vector<float>{1, 2, 4}));
    EXPECT_EQ(curve.GetMaximum(), 4.0f);
}

TEST(Data, AverageKeepsTheRunningMeanOfSweeps)
{
    CData<float> curve;
    // The second argument is the sweep number. Sweep 1 stores 10 outright, and sweep 2 gives the
    // running mean (1 × 10 + 20) / 2 = 15.
    curve.Average(10, 1, 0);
    EXPECT_EQ(curve.Average(20, 2, 0), 15.0f);
    EXPECT_EQ(curve.GetAt(0), 15.0f);

    // Three sweeps over four points: each point ends as the mean of its three values.
    const float sweeps[3][4] = {{1, 4, 9, 2}, {3, 8, 3, 2}, {5, 0, 6, 11}};
    CData<float> mean(4);
    mean.Set(99, 0); // a first sweep overwrites whatever was there
    for (int n = 1; n <= 3; ++n)
        for (int i = 0; i < 4; ++i)
            mean.Average(sweeps[n - 1][i], n, i);
    // Column means: (1+3+5)/3 = 3, (4+8+0)/3 = 4, (9+3+6)/3 = 6 and (2+2+11)/3 = 5.
    EXPECT_EQ(ValidValues(mean), (std::vector<float>{3, 4, 6, 5}));
    // The extremes follow the final means, not the overwritten 99 or the 9 of the first sweep.
    EXPECT_EQ(mean.GetMinimum(), 3.0f);
    EXPECT_EQ(mean.GetMaximum(), 6.0f);

    // The appending branch stores the value itself.
    CData<float> full(1);
    full.Set(2, 0);
    // The array of 1 is full and index 5 lies past it, so the value is appended at index 1
    // unaveraged, even though the sweep number is 3.
    EXPECT_EQ(full.Average(8, 3, 5), 8.0f);
    EXPECT_EQ(ValidValues(full), (std::vector<float>{2, 8}));
}

TEST(Data, GetAtChecksTheArrayNotTheCount)
{
    // GetAt bounds against the array size of 4, not the count of 1. Index 3 is inside the array
    // and reads its zero with ok true; indexes 4 and -1 give 0 with ok false.
    CData<float> curve(4);
    curve.Set(5, 0);
    bool ok = false;
    EXPECT_EQ(curve.GetAt(3, &ok), 0.0f);
    EXPECT_TRUE(ok);
    EXPECT_EQ(curve.GetAt(4, &ok), 0.0f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(curve.GetAt(-1, &ok), 0.0f);
    EXPECT_FALSE(ok);
}

TEST(Data, RangeReads)
{
    const CData<float> curve = MakeCurve({2, 7, -1, 7, 3});
    float min = 0, max = 0;
    // The range includes both ends, so indexes 1..3 give -1 and 7.
    curve.MinMaxInRange(1, 3, &min, &max);
    EXPECT_EQ(min, -1.0f);
    EXPECT_EQ(max, 7.0f);
    // A reversed range scans nothing and reports both extremes as unset.
    curve.MinMaxInRange(3, 1, &min, &max);
    EXPECT_EQ(min, VALUE_UNSET);
    EXPECT_EQ(max, UNSET_MAX);

    EXPECT_EQ(curve.ArgMax(0, 4, &max), 1); // the first of equal maxima
    EXPECT_EQ(max, 7.0f);
    // A one-index range returns that index.
    EXPECT_EQ(curve.ArgMax(2, 2, &max), 2);
    const CData<float> low = MakeCurve({UNSET_MAX, UNSET_MAX});
    EXPECT_EQ(low.ArgMax(0, 1, &max), 1); // nothing above -2^31: the last index
    EXPECT_EQ(max, UNSET_MAX);
}

TEST(Data, CopyKeepsArraySizeCountAndExtremes)
{
    CData<float> source(6);
    source.Set(5, 3); // indexes 0..2 are valid zeros that were never compared
    const CData<float> copy(source);
    // The copy takes over the source's whole array size of 6, not just its count of 4.
    EXPECT_EQ(copy.GetSize(), 6);
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(ValidValues(copy), (std::vector<float>{0, 0, 0, 5}));
    // Slots beyond the count are copied too.
    EXPECT_EQ(copy.GetAt(5), 0.0f);
    EXPECT_EQ(copy.GetMinimum(), 5.0f); // taken over, not recomputed
    EXPECT_EQ(copy.GetMaximum(), 5.0f);

    CData<float> target = MakeCurve({1, 2, 3, 4, 5, 6, 7, 8});
    // Assigning a shorter curve shrinks the array to 2 and takes over that curve's extremes.
    target = MakeCurve({9, -1});
    EXPECT_EQ(target.GetSize(), 2);
    EXPECT_EQ(ValidValues(target), (std::vector<float>{9, -1}));
    EXPECT_EQ(target.GetMinimum(), -1.0f);
    EXPECT_EQ(target.GetMaximum(), 9.0f);

    CData<float>& self = target;
    // Self-assignment through a reference must leave the values intact.
    target = self;
    EXPECT_EQ(ValidValues(target), (std::vector<float>{9, -1}));
}

TEST(Data, ClearLeavesNothing)
{
    CData<float> curve = MakeCurve({1, 2});
    curve.Clear();
    // Clear releases the array entirely, so its size drops to 0, not back to 50.
    EXPECT_EQ(curve.GetSize(), 0);
    EXPECT_EQ(curve.GetCount(), 0);
    EXPECT_EQ(curve.GetMinimum(), VALUE_UNSET);
    EXPECT_EQ(curve.GetMaximum(), UNSET_MAX);
    // On the emptied curve, Set at index 7 appends at the count, so the value sits at index 0.
    curve.Set(3, 7);
    EXPECT_EQ(ValidValues(curve), (std::vector<float>{3}));
}

TEST(Data, ArchiveBlockBytesAndRoundTrip)
{
    CData<float> curve(10);
    curve.Set(1.5f, 0);
    curve.Set(-2.0f, 1);
    const QByteArray bytes = Store(curve);
    EXPECT_EQ(bytes.toHex(), QByteArray("00000000" "02000000" "000000c0" "0000c03f" "0000c03f" "000000c0"));

    CData<float> back;
    CArchive in(bytes);
    back.Serialize(in);
    // No bytes left over shows that Serialize read exactly one block.
    EXPECT_EQ(in.BytesLeft(), 0u);
    // Loading sizes the array to the stored count, 2, not to the original 10.
    EXPECT_EQ(back.GetSize(), 2);
    EXPECT_EQ(ValidValues(back), (std::vector<float>{1.5f, -2.0f}));
    EXPECT_EQ(back.GetMinimum(), -2.0f);
    EXPECT_EQ(back.GetMaximum(), 1.5f);
}

TEST(Data, ArchiveBlocksOfManyCurvesFollowOneAnother)
{
    // Curves of growing length stored into one archive after a header come out as their
    // single blocks in a row, and read back in the same order.
    std::vector<CData<float>> curves;
    QByteArray expected("head");
    for (int n : {0, 1, 3, 1000, 7, 20000}) {
        // Each curve's array size equals its length, including a zero-length curve.
        CData<float>& curve = curves.emplace_back(n);
        for (int i = 0; i < n; ++i)
            curve.Set(float(i % 97) - 40.5f, i);
        expected += Store(curve);
    }
    QByteArray bytes("head");
    CArchive out(&bytes);
    for (CData<float>& curve : curves)
        curve.Serialize(out);
    ASSERT_EQ(bytes, expected);

    CArchive in(bytes);
    char head[4];
    // The four header bytes are read first, so the blocks follow in order.
    in.Read(head, sizeof head);
    for (const CData<float>& curve : curves) {
        CData<float> back;
        back.Serialize(in);
        EXPECT_EQ(ValidValues(back), ValidValues(curve));
        EXPECT_EQ(back.GetMinimum(), curve.GetMinimum());
        EXPECT_EQ(back.GetMaximum(), curve.GetMaximum());
    }
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(Data, ArchiveTakesStoredExtremesAsTheyAre)
{
    // An empty block is 16 bytes; its extremes come back as stored.
    const QByteArray empty = QByteArray::fromHex("00000000" "00000000" "0000c842" "00004843");
    // A default curve stores only 16 bytes despite its 50 zeros, because only valid values are
    // written.
    EXPECT_EQ(Store(CData<float>()).size(), 16);
    CData<float> curve;
    CArchive in(empty);
    curve.Serialize(in);
    EXPECT_EQ(curve.GetCount(), 0);
    EXPECT_EQ(curve.GetSize(), 0);
    // With no values present, the stored extremes are kept rather than recomputed.
    EXPECT_EQ(curve.GetMinimum(), 100.0f);
    EXPECT_EQ(curve.GetMaximum(), 200.0f);
}

TEST(Data, ArchiveRefusesDamagedCounts)
{
    struct Case { const char* name; const char* hex; };
    const Case cases[] = {
        {"negative count", "00000000" "ffffffff" "00000000" "00000000"},
        {"count past the end", "00000000" "03000000" "00000000" "00000000" "0000803f" "00000040"},
        {"huge count", "00000000" "ffffff7f" "00000000" "00000000"},
        {"header cut short", "00000000" "0100"},
    };
    for (const Case& c : cases) {
        // Starting from values makes it visible that a refused block leaves the curve untouched.
        CData<float> curve = MakeCurve({4, 5});
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        CArchive in(bytes);
        EXPECT_THROW(curve.Serialize(in), CArchiveException) << c.name;
        EXPECT_EQ(ValidValues(curve), (std::vector<float>{4, 5})) << c.name;
        EXPECT_EQ(curve.GetMinimum(), 4.0f) << c.name;
    }
    const QByteArray negative = QByteArray::fromHex("00000000" "ffffffff" "00000000" "00000000");
    CArchive in(negative);
    CData<float> curve;
    try {
        curve.Serialize(in);
        FAIL();
    } catch (const CArchiveException& e) {
        // A negative count is reported with the badCount cause.
        EXPECT_EQ(e.GetCause(), CArchiveException::badCount);
    }
}

TEST(Data, SequentialStoreMatchesOneSetPerValue)
{
    // Starting states: fresh, short, stale extremes (a gap of uncompared zeros), stored
    // extremes that match no value, and curves full of values equal to an extreme.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> small(-3, 3);
    for (int trial = 0; trial < 400; ++trial) {
        // Every fifth trial starts with an array of 3, so longer runs must grow it.
        CData<float> start(trial % 5 == 0 ? 3 : 20);
        // Kind 0 starts fresh, 1 leaves a gap of zeros via Set(5, 10), 2 loads a block with its
        // stored extremes, and 3 sets twelve values of 0 or 1.
        const int kind = trial % 4;
        if (kind == 1)
            start.Set(5, 10);
        if (kind == 2) {
            const QByteArray block = QByteArray::fromHex("00000000" "02000000" "0000c0c0" "0000c040" "0000803f" "00000000");
            CArchive in(block);
            start.Serialize(in);
        }
        if (kind == 3)
            for (int i = 0; i < 12; ++i)
                start.Set(float(small(random) > 0 ? 1 : 0), i);
        // Every seventh trial starts storing at index 2 instead of 0.
        const int first = trial % 7 == 0 ? 2 : 0;
        // Between 0 and 29 values, so trials that are multiples of 30 store nothing.
        std::vector<float> values(static_cast<size_t>(trial % 30));
        for (float& v : values)
            v = float(small(random));

        // The reference result: one Set per value at consecutive indexes.
        CData<float> bySet = start;
        for (size_t i = 0; i < values.size(); ++i)
            bySet.Set(values[i], first + static_cast<int>(i));
        CData<float> byStore = start;
        {
            // The store lives in its own block, so it is destroyed before byStore is compared. Odd
            // trials put the whole run in one call, even trials one value at a time.
            CData<float>::CSequentialStore store(byStore, first);
            if (trial % 2)
                store.Put(values.data(), static_cast<int>(values.size()));
            else
                for (float v : values)
                    store.Put(v);
        }
        ASSERT_EQ(byStore.GetSize(), bySet.GetSize()) << trial;
        ASSERT_EQ(byStore.GetCount(), bySet.GetCount()) << trial;
        ASSERT_EQ(byStore.GetMinimum(), bySet.GetMinimum()) << trial;
        ASSERT_EQ(byStore.GetMaximum(), bySet.GetMaximum()) << trial;
        // Every array slot must match, including those beyond the count.
        for (int i = 0; i < bySet.GetSize(); ++i)
            ASSERT_EQ(byStore.GetAt(i), bySet.GetAt(i)) << trial << " at " << i;
    }
}
