// The block extremes of a curve: any range's extremes equal a plain scan after every kind
// of change to the values, and a one-point spike or dip on a million points drawn from
// them shows at every zoom and follows the values when they change.
#include "acquisition/Data.h"
#include "graph/CurveSummary.h"
#include "graph/SurveyGraph.h"

#include "FakeSurvey.h"
#include "GraphPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace platform;

namespace {

// Topmost and Lowest look for this colour in a pixel column to find how high and how low the drawn
// curve reaches there.
const QRgb kBlue = qRgb(0, 0, 255);

// The extremes of values[first..last] by a plain scan from 3e38 and -3e38.
std::pair<float, float> Scan(const float* values, int first, int last)
{
    // Both start just inside the float range, so any finite value or infinity replaces them, while
    // a NaN never does because both comparisons with it are false; on a range with first past last
    // these starting values come back unchanged.
    float lo = 3.0e38f, hi = -3.0e38f;
    for (int i = first; i <= last; ++i) {
        lo = values[i] < lo ? values[i] : lo;
        hi = values[i] > hi ? values[i] : hi;
    }
    return {lo, hi};
}

// Ranges of every length class, the whole curve and single values among them.
void ExpectExtremesMatchScan(const CData<float>& data, std::mt19937& random, const char* step)
{
    const int count = data.GetCount();
    CurveSummary* summary = data.GetSummary();
    // The summary is brought up to the current count before any range is asked, so it covers
    // exactly the points stored so far.
    summary->Update(data.GetData(), count);
    // The whole curve and the first and last single values are always among the ranges checked.
    std::vector<std::pair<int, int>> ranges = {{0, count - 1}, {0, 0}, {count - 1, count - 1}};
    for (int k = 0; k < 300; ++k) {
        const int first = int(random() % unsigned(count));
        // Every third range is shorter than 40 points, the next shorter than 700, the next up to
        // the whole curve; for example k = 4 draws a span below 700.
        const int span = int(random() % unsigned(k % 3 == 0 ? 40 : k % 3 == 1 ? 700 : count));
        // A span that would run past the end is clipped to the last point.
        ranges.emplace_back(first, std::min(count - 1, first + span));
    }
    for (const auto& [first, last] : ranges) {
        float lo = 3.0e38f, hi = -3.0e38f;
        summary->Extremes(data.GetData(), data.GetSize(), first, last, &lo, &hi);
        const auto [scanLo, scanHi] = Scan(data.GetData(), first, last);
        // Exact equality holds because an extreme is one of the stored values picked out, never
        // computed.
        ASSERT_EQ(lo, scanLo) << step << " " << first << ".." << last;
        ASSERT_EQ(hi, scanHi) << step << " " << first << ".." << last;
    }
}

} // namespace

TEST(CurveSummaryTest, ExtremesOfAnyRangeEqualAScanAfterEveryChange)
{
    // A fixed seed keeps the values and ranges the same on each run, so a failing range can be
    // found again.
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 50.0f);
    CData<float> data;
    // Filled point by point, as a sweep stores it, with the extremes read in between.
    for (int i = 0; i < 20000; ++i) {
        data.Set(1000.0f + noise(random), i);
        // The extremes are also checked while the curve is still short, from two points upward.
        if (i == 1 || i == 15 || i == 16 || i == 17 || i == 255 || i == 4097)
            ExpectExtremesMatchScan(data, random, "growing");
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Change {
        const char* name;
        std::function<void(CData<float>&)> apply;
    };
    // The changes apply in order, each to the curve the previous one left, so "extremes replaced"
    // undoes the spike at 7777 and the dip at 123 set just before.
    const Change changes[] = {
        {"spike and dip", [](CData<float>& d) { d.Set(1.0e6f, 7777); d.Set(-1.0e6f, 123); }},
        {"extremes replaced", [](CData<float>& d) { d.Set(1000.0f, 7777); d.Set(1000.0f, 123); }},
        {"NaN and infinities", [&](CData<float>& d) { d.Set(nan, 50); d.Set(inf, 9000); d.Set(-inf, 9001); }},
        {"a block of NaN", [&](CData<float>& d) { for (int i = 4096; i < 4096 + 300; ++i) d.Set(nan, i); }},
        {"a second sweep's means", [&](CData<float>& d) {
             // Every third point of the 20000 is touched, scattering changes over all blocks.
             for (int i = 0; i < 20000; i += 3)
                 d.Average(2000.0f + noise(random), 2, i);
         }},
        {"a sequential store", [&](CData<float>& d) {
             std::vector<float> block(5000);
             for (float& v : block)
                 v = noise(random);
             // The 5000 values land on points 12345 to 17344, inside the curve.
             CData<float>::CSequentialStore store(d, 12345);
             store.Put(block.data(), int(block.size()));
         }},
        {"appended past the end", [&](CData<float>& d) { for (int i = 0; i < 37; ++i) d.Set(noise(random), -1); }},
        {"cleared and refilled", [&](CData<float>& d) {
             // The count falls from over 20000 to 3000, so no extremes from the longer curve may
             // remain.
             d.Clear();
             for (int i = 0; i < 3000; ++i)
                 d.Set(noise(random), i);
         }},
        {"copied", [&](CData<float>& d) {
             CData<float> other;
             for (int i = 0; i < 9000; ++i)
                 other.Set(5.0f * noise(random), i);
             // The curve takes on the other's 9000 points, with a spread five times wider.
             d = other;
         }},
    };
    for (const Change& change : changes) {
        change.apply(data);
        ExpectExtremesMatchScan(data, random, change.name);
    }
}

TEST(CurveSummaryTest, CurveReadBackFromAnArchiveIsSummarisedAnew)
{
    CData<float> stored;
    // The stored values run 0 to 976 and repeat, while the curve read over holds only -5.
    for (int i = 0; i < 5000; ++i)
        stored.Set(float(i % 977), i);
    CData<float> data;
    for (int i = 0; i < 6000; ++i)
        data.Set(-5.0f, i);
    std::mt19937 random(3);
    ExpectExtremesMatchScan(data, random, "before");
    QByteArray bytes;
    {
        // The writing archive ends at the brace before a reading archive is made over the same
        // bytes.
        platform::CArchive out(&bytes);
        stored.Serialize(out);
    }
    platform::CArchive in(bytes);
    // After the read the extremes must be the stored ones, 0 and 976, not the -5 summarised
    // before.
    data.Serialize(in);
    ExpectExtremesMatchScan(data, random, "read back");
}

class CurveSummaryDrawingTest : public graphtest::GraphPictureTest {};

TEST_F(CurveSummaryDrawingTest, OnePointSpikeOnAMillionPointsShowsAtEveryZoomAndFollowsTheValues)
{
    const int points = 1000000;
    CFakeSurvey survey(0.0f, 0.001f, points);
    std::vector<float> values(points, 100.0f);
    // Every value is 100 but for a spike of 1000 at one point and a dip of 0 at another.
    values[654321] = 1000.0f;
    values[200001] = 0.0f;
    survey.SetCurve(values);
    CSurveyGraph graph;
    graph.SetSurvey(&survey);
    // The survey's curve must offer a summary for the graph to draw from block extremes.
    ASSERT_NE(survey.ShownCurve(0).summary, nullptr);

    auto expectShown = [&](int spike, int dip, const CRect& zoom) {
        ASSERT_TRUE(Render(graph, zoom));
        int first = 0, last = 0;
        graph.GetZoomedPointRange(&first, &last, 0, points - 1, &zoom);
        CPoint high, low, at;
        // Point 0 serves only to get the y of the value 1000; the x is not used.
        graph.ValueToPosition(0, 1000.0f, &high, first, last);
        graph.ValueToPosition(0, 0.0f, &low, first, last);
        if (spike >= first && spike <= last) {
            // The value 0 serves only to get the x of the spike's point.
            graph.ValueToPosition(spike, 0.0f, &at, first, last);
            // The highest blue pixel in the spike's column must reach the height of 1000 within
            // one pixel.
            EXPECT_NEAR(Topmost(Device(at).x(), kBlue), Device(high).y(), 1) << zoom.left << " " << zoom.right;
        }
        if (dip >= first && dip <= last) {
            graph.ValueToPosition(dip, 0.0f, &at, first, last);
            EXPECT_NEAR(Lowest(Device(at).x(), kBlue), Device(low).y(), 1) << zoom.left << " " << zoom.right;
        }
    };
    // From the whole curve to a tenth of a percent of it around the spike.
    for (const CRect& zoom : {CRect(), CRect(10, 0, 10, 0), CRect(20, 0, 30, 0), CRect(45, 0, 30, 0),
                              CRect(60, 0, 30, 0), CRect(65, 0, 34, 0), CRect(0, 0, 99, 0),
                              CRect(19, 0, 79, 0)})
        expectShown(654321, 200001, zoom);

    // The spike moves and the dip fills: the blocks that held them are summarised anew.
    survey.SetValue(654321, 100.0f);
    survey.SetValue(200001, 100.0f);
    survey.SetValue(333333, 1000.0f);
    survey.SetValue(900000, 0.0f);
    for (const CRect& zoom : {CRect(), CRect(30, 0, 10, 0), CRect(33, 0, 66, 0)}) {
        expectShown(333333, 900000, zoom);
        int first = 0, last = 0;
        graph.GetZoomedPointRange(&first, &last, 0, points - 1, &zoom);
        CPoint old;
        // The old spike's point at value 100 gives the height the curve should now top out at
        // there.
        graph.ValueToPosition(654321, 100.0f, &old, first, last);
        if (654321 >= first && 654321 <= last)
            EXPECT_NEAR(Topmost(Device(old).x(), kBlue), Device(old).y(), 1) << zoom.left;
    }
}
