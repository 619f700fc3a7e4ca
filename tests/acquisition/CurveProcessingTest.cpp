// The curve operations: worked examples of their ends and limits, the smoothing weights
// against the quadratic least-squares weights, and the refusals of curves too short.
#include "acquisition/CurveProcessing.h"
#include "acquisition/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

std::vector<float> RandomValues(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-50.0f, 1000.0f);
    std::vector<float> values(static_cast<size_t>(n));
    for (float& v : values)
        v = value(random);
    return values;
}

std::vector<float> Smoothed(const std::vector<float>& values, int points)
{
    CData<float> out(static_cast<int>(values.size()));
    EXPECT_EQ(SmoothCurve(MakeCurve(values), out, points), 1);
    return ValidValues(out);
}

// Quadratic least-squares smoothing weight of offset d over 2c + 1 points.
double SavitzkyGolayWeight(int c, int d)
{
    return 3.0 * (3.0 * c * c + 3.0 * c - 1.0 - 5.0 * d * d) / ((4.0 * c * c - 1.0) * (2.0 * c + 3.0));
}

// The smoothed value at output index i of values with half-width c and the end values
// repeated once beyond each end, in double precision.
double ExpectedSmooth(const std::vector<float>& values, int i, int c)
{
    const int n = static_cast<int>(values.size());
    auto y = [&](int k) { return double(values[static_cast<size_t>(std::clamp(k, 0, n - 1))]); };
    double s = 0;
    for (int d = -c; d <= c; ++d)
        s += (c == 1 ? (d == 0 ? 0.5 : 0.25) : SavitzkyGolayWeight(c, d)) * y(i + d);
    return s;
}

} // namespace

TEST(CurveProcessing, SmoothFivePointsOfAPeak)
{
    const std::vector<float> out = Smoothed({0, 0, 10, 0, 0}, 5);
    const std::vector<float> expected = {0, 120.0f / 35, 170.0f / 35, 120.0f / 35, 0};
    ASSERT_EQ(out.size(), expected.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST(CurveProcessing, SmoothPointsAreClampedAndEvenActsAsOneLess)
{
    const std::vector<float> values = RandomValues(40, 1);
    const std::vector<float> three = Smoothed(values, 3);
    EXPECT_EQ(Smoothed(values, 4), three);
    EXPECT_EQ(Smoothed(values, 2), three);
    EXPECT_EQ(Smoothed(values, -7), three);
    EXPECT_EQ(Smoothed(values, 40), Smoothed(values, 25));
    EXPECT_EQ(Smoothed(values, 10), Smoothed(values, 9));
    // Three points are the 1-2-1 weights everywhere.
    for (int i = 0; i < 40; ++i)
        EXPECT_NEAR(three[static_cast<size_t>(i)], ExpectedSmooth(values, i, 1), 1e-3) << i;
}

TEST(CurveProcessing, SmoothWindowNarrowsTowardsBothEnds)
{
    // 25 points over 30 values: positions 1..11 use the half-width j, 12..19 use 12 and
    // 20..30 use 31 - j.
    const std::vector<float> values = RandomValues(30, 2);
    const std::vector<float> out = Smoothed(values, 25);
    for (int j = 1; j <= 30; ++j) {
        const int c = j <= 11 ? j : j <= 19 ? 12 : 31 - j;
        EXPECT_NEAR(out[static_cast<size_t>(j - 1)], ExpectedSmooth(values, j - 1, c), 2e-3) << j;
    }
    // A curve shorter than the window: every position takes what fits.
    const std::vector<float> shortValues = {1, 5, 2, 8};
    const std::vector<float> shortOut = Smoothed(shortValues, 25);
    const int halfWidths[] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(shortOut[static_cast<size_t>(i)], ExpectedSmooth(shortValues, i, halfWidths[i]), 1e-5) << i;
}

TEST(CurveProcessing, SmoothInteriorHasTheQuadraticLeastSquaresWeights)
{
    // The response to one unit value in the middle of a long curve is the weight row.
    for (int points = 5; points <= 25; ++points) {
        const int c = (points - 1) / 2;
        std::vector<float> impulse(61, 0.0f);
        impulse[30] = 1.0f;
        const std::vector<float> out = Smoothed(impulse, points);
        for (int d = -c - 1; d <= c + 1; ++d) {
            const double expected = std::abs(d) > c ? 0.0 : SavitzkyGolayWeight(c, d);
            EXPECT_NEAR(out[static_cast<size_t>(30 + d)], expected, 1e-7) << points << " points, offset " << d;
        }
        // And on values that are not an impulse, every interior index agrees.
        const std::vector<float> values = RandomValues(80, 100 + points);
        const std::vector<float> smooth = Smoothed(values, points);
        for (int i = c; i < 80 - c; ++i)
            ASSERT_NEAR(smooth[static_cast<size_t>(i)], ExpectedSmooth(values, i, c), 2e-3) << points << " at " << i;
    }
}

TEST(CurveProcessing, SmoothInPlaceMatchesASeparateOutput)
{
    const std::vector<float> values = RandomValues(1000, 3);
    CData<float> curve = MakeCurve(values);
    EXPECT_EQ(SmoothCurve(curve, curve, 11), 1);
    EXPECT_EQ(ValidValues(curve), Smoothed(values, 11));
    CData<float> small; // fifty elements: the rest are appended
    EXPECT_EQ(SmoothCurve(MakeCurve(values), small, 11), 1);
    EXPECT_EQ(ValidValues(small), ValidValues(curve));
    CData<float> check = curve;
    check.RecalcMinMax();
    EXPECT_EQ(curve.GetMinimum(), check.GetMinimum());
    EXPECT_EQ(curve.GetMaximum(), check.GetMaximum());
}

TEST(CurveProcessing, DifferentiateAStraightLine)
{
    for (int points : {3, 7, 25}) {
        std::vector<float> line;
        for (int i = 0; i < 40; ++i)
            line.push_back(2.0f * i);
        CData<float> curve = MakeCurve(line);
        CData<float> out(40);
        ASSERT_EQ(DifferentiateCurve(curve, out, points), 1);
        ASSERT_EQ(out.GetCount(), 40);
        // The padding repeats each end value, so the two end slopes are half.
        EXPECT_FLOAT_EQ(out.GetAt(0), 1.0f) << points;
        EXPECT_FLOAT_EQ(out.GetAt(39), 1.0f) << points;
        const int h = (points - 1) / 2;
        for (int i = h; i < 40 - h; ++i) // for 3 points: every index but the two ends
            EXPECT_FLOAT_EQ(out.GetAt(i), 2.0f) << points << " at " << i;
        EXPECT_EQ(DifferentiateCurve(curve, curve, points), 1);
        EXPECT_EQ(ValidValues(curve), ValidValues(out));
    }
}

TEST(CurveProcessing, DifferentiateIsTheLeastSquaresSlope)
{
    // A parabola's least-squares slope over a symmetric window is its exact derivative.
    std::vector<float> parabola;
    for (int i = 0; i < 60; ++i)
        parabola.push_back(0.5f * float(i * i) - 3.0f * float(i));
    CData<float> out(60);
    ASSERT_EQ(DifferentiateCurve(MakeCurve(parabola), out, 9), 1);
    for (int i = 4; i < 56; ++i)
        EXPECT_NEAR(out.GetAt(i), float(i) - 3.0f, 1e-4) << i;
    // At position 2 the window is 2 wide: (1 x (y3 - y1) + 2 x (y4 - y0)) / 10 on the
    // padded values.
    const float y[] = {parabola[0], parabola[0], parabola[1], parabola[2], parabola[3]};
    EXPECT_FLOAT_EQ(out.GetAt(1), ((y[3] - y[1]) + 2 * (y[4] - y[0])) / 10);
}

TEST(CurveProcessing, TooFewValuesLeaveTheOutputUntouched)
{
    const CData<float> empty;
    const CData<float> one = MakeCurve({4});
    for (const CData<float>* input : {&empty, &one}) {
        CData<float> out = MakeCurve({7, 8, 9});
        EXPECT_EQ(SmoothCurve(*input, out, 5), 0);
        EXPECT_EQ(DifferentiateCurve(*input, out, 5), 0);
        EXPECT_EQ(ValidValues(out), (std::vector<float>{7, 8, 9}));
        EXPECT_EQ(out.GetMinimum(), 7.0f);
    }
    CData<float> single = MakeCurve({4});
    EXPECT_EQ(SmoothCurve(single, single, 3), 0);
    EXPECT_EQ(ValidValues(single), (std::vector<float>{4}));
    CData<float> out = MakeCurve({7});
    EXPECT_EQ(ScaleCurve(empty, out, 2.0f), 0);
    EXPECT_EQ(ShiftCurve(empty, out, 1), 0);
    EXPECT_EQ(ValidValues(out), (std::vector<float>{7}));
    CData<float> nothing;
    EXPECT_EQ(ResampleCurve(nothing, 0, 3, false), 0);
    EXPECT_EQ(nothing.GetSize(), 50);
    float min = 1, max = 2;
    EXPECT_EQ(CurveMinMax(empty, &min, &max, 0, 3), 0);
    EXPECT_EQ(min, 1.0f);
    EXPECT_EQ(max, 2.0f);
}

TEST(CurveProcessing, ScaleCurve)
{
    CData<float> curve = MakeCurve({1, -2, 3});
    CData<float> out;
    EXPECT_EQ(ScaleCurve(curve, out, 1.0f), 1); // a copy
    EXPECT_EQ(ValidValues(out), ValidValues(curve));
    EXPECT_EQ(out.GetSize(), 50);
    EXPECT_EQ(ScaleCurve(curve, curve, -2.5f), 1);
    EXPECT_EQ(ValidValues(curve), (std::vector<float>{-2.5f, 5.0f, -7.5f}));
    EXPECT_EQ(curve.GetMinimum(), -7.5f);
    EXPECT_EQ(curve.GetMaximum(), 5.0f);
}

TEST(CurveProcessing, ShiftCurve)
{
    struct Case { int points; std::vector<float> expected; };
    const Case cases[] = {
        {2, {1, 1, 1, 2, 3}},
        {-2, {3, 4, 5, 5, 5}},
        {0, {1, 2, 3, 4, 5}},
        {3, {1, 1, 1, 1, 2}},
        {-4, {5, 5, 5, 5, 5}},
        // A shift of the count or more leaves only the end value.
        {5, {1, 1, 1, 1, 1}},
        {9, {1, 1, 1, 1, 1}},
        {-5, {5, 5, 5, 5, 5}},
        {-1000000, {5, 5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        const CData<float> curve = MakeCurve({1, 2, 3, 4, 5});
        CData<float> out(5);
        EXPECT_EQ(ShiftCurve(curve, out, c.points), 1);
        EXPECT_EQ(ValidValues(out), c.expected) << c.points;
        EXPECT_EQ(out.GetSize(), 5) << c.points;
        CData<float> inPlace = curve;
        EXPECT_EQ(ShiftCurve(inPlace, inPlace, c.points), 1);
        EXPECT_EQ(ValidValues(inPlace), c.expected) << c.points;
        EXPECT_EQ(inPlace.GetMinimum(), *std::min_element(c.expected.begin(), c.expected.end())) << c.points;
        EXPECT_EQ(inPlace.GetMaximum(), *std::max_element(c.expected.begin(), c.expected.end())) << c.points;
    }
}

TEST(CurveProcessing, ResampleCurve)
{
    struct Case { std::vector<float> values; int first, last; bool padWithMinimum; std::vector<float> expected; };
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, -2, 6, false, {1, 1, 1, 2, 3, 4, 5, 5, 5}},
        {{5, 4, 3, 2, 1}, -1, 6, false, {5, 5, 4, 3, 2, 1, 1, 1}},
        {{5, 3, 4, 6, 7}, -1, 6, true, {3, 5, 3, 4, 6, 7, 3, 3}},
        {{1, 2, 3, 4, 5}, 1, 3, false, {2, 3, 4}},
        // last before first: the length is |last - first + 1| from first on.
        {{1, 2, 3, 4, 5}, 3, 0, false, {4, 5}},
    };
    for (const Case& c : cases) {
        CData<float> curve = MakeCurve(c.values);
        EXPECT_EQ(ResampleCurve(curve, c.first, c.last, c.padWithMinimum), 1);
        EXPECT_EQ(ValidValues(curve), c.expected) << c.first << ".." << c.last;
        EXPECT_EQ(curve.GetSize(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(curve.GetMinimum(), *std::min_element(c.expected.begin(), c.expected.end()));
        EXPECT_EQ(curve.GetMaximum(), *std::max_element(c.expected.begin(), c.expected.end()));
    }
}

TEST(CurveProcessing, CurveMinMax)
{
    const CData<float> negative = MakeCurve({-3, -1, -2});
    float min = 0, max = 0;
    EXPECT_EQ(CurveMinMax(negative, &min, &max, 0, 2), 1);
    EXPECT_EQ(min, -3.0f);
    EXPECT_EQ(max, 0.0f); // the maximum starts at 0

    const CData<float> curve = MakeCurve({4, 9, 2, 7, 1});
    EXPECT_EQ(CurveMinMax(curve, &min, &max, 3, 1), 1); // either order
    EXPECT_EQ(min, 2.0f);
    EXPECT_EQ(max, 9.0f);
    EXPECT_EQ(CurveMinMax(curve, &min, &max, 3, 40), 1); // limited to the array
    EXPECT_EQ(min, 1.0f);
    EXPECT_EQ(max, 7.0f);
}

TEST(CurveProcessing, SmoothDepthProfileCurves)
{
    const std::vector<float> values = {10, 40, 20, 30, 25, 60};
    // With a range far wider than the steps, g is almost 0: nearly the three-point mean.
    {
        CData<float> curve = MakeCurve(values);
        CData<float>* curves[] = {&curve};
        EXPECT_EQ(SmoothDepthProfileCurves(curves, 0.0f, 1e9f), 1);
        const std::vector<float> out = ValidValues(curve);
        EXPECT_EQ(out.front(), 10.0f);
        EXPECT_EQ(out.back(), 60.0f);
        for (size_t j = 1; j + 1 < values.size(); ++j) // from the old values, not the new
            EXPECT_NEAR(out[j], (values[j - 1] + values[j] + values[j + 1]) / 3, 1e-4) << j;
    }
    // The exact rule with g = |b[j] - larger neighbour| / (hi - lo).
    {
        CData<float> curve = MakeCurve(values);
        CData<float>* curves[] = {&curve};
        SmoothDepthProfileCurves(curves, 0.0f, 100.0f);
        for (size_t j = 1; j + 1 < values.size(); ++j) {
            const float b = values[j], l = values[j - 1], r = values[j + 1];
            const float g = std::fabs(b - std::max(l, r)) / 100.0f;
            EXPECT_FLOAT_EQ(curve.GetAt(int(j)), ((g + 1) * b + (1 - g) * l + (1 - g) * r) / (3 - g)) << j;
        }
    }
    // A range narrower than the steps holds g at 1, which keeps every value (3 - g never
    // reaches zero).
    {
        CData<float> curve = MakeCurve(values);
        CData<float>* curves[] = {&curve};
        SmoothDepthProfileCurves(curves, 0.0f, 1.0f);
        EXPECT_EQ(ValidValues(curve), values);
        SmoothDepthProfileCurves(curves, 1.0f, 0.0f); // a reversed range gives g = 0
        EXPECT_NEAR(curve.GetAt(1), 70.0f / 3, 1e-4);
    }
}

TEST(CurveProcessing, SmoothDepthProfileStopsAtAShortCurveOrAnEmptyRange)
{
    const std::vector<float> five = {1, 9, 1, 9, 1};
    CData<float> a = MakeCurve(five);
    CData<float> b = MakeCurve({1, 9, 1, 9});
    CData<float> c = MakeCurve(five);
    CData<float>* curves[] = {&a, &b, &c};
    EXPECT_EQ(SmoothDepthProfileCurves(curves, 5.0f, 5.0f), 1); // hi = lo: nothing
    EXPECT_EQ(ValidValues(a), five);
    SmoothDepthProfileCurves(curves, 0.0f, 1000.0f);
    EXPECT_NE(ValidValues(a), five); // smoothed
    EXPECT_EQ(ValidValues(b), (std::vector<float>{1, 9, 1, 9}));
    EXPECT_EQ(ValidValues(c), five); // after the short curve: left alone

    std::vector<std::unique_ptr<CData<float>>> owned;
    owned.push_back(std::make_unique<CData<float>>(MakeCurve({1, 9, 1, 9})));
    owned.push_back(std::make_unique<CData<float>>(MakeCurve(five)));
    SmoothDepthProfileCurves(owned, 0.0f, 1000.0f); // a first curve of 4 values stops all
    EXPECT_EQ(ValidValues(*owned[1]), five);
}
