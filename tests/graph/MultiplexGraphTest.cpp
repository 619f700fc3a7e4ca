// The state of the multiplex graphs: the bar graph's value axis and titles, the region
// graph's common energy axis, its value axis with zoom, the region pens, detaching, and
// the archive blocks of both (the value axis read back is replaced by the data's).
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "graph/AESMultiplexGraph.h"
#include "graph/AESMultiplexRegionGraph.h"
#include "graph/ViewOptions.h"
#include "platform/Archive.h"

#include "MultiplexResults.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float end, float ev)
{
    auto region = std::make_unique<CAESSurvey>(start, end, ev, 50.0f, 1);
    region->m_strName = QString::fromLatin1(name);
    return region;
}

} // namespace

TEST(MultiplexGraph, TheBarAxisStandsOnZeroAndReachesAMarginAboveTheLargestResult)
{
    auto multiplex = WithResults({120, 300, 60});
    CAESMultiplexGraph graph;
    EXPECT_TRUE(graph.SetMultiplex(multiplex.get()));
    EXPECT_EQ(graph.GetMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(graph.GetMaximum(), 330.0f);
    EXPECT_EQ(graph.GetXAxisTitle(), QStringLiteral("Region"));
    EXPECT_EQ(graph.GetYAxisTitle(), QStringLiteral("N(E)"));
    EXPECT_TRUE(graph.RegionHasData(2));
    EXPECT_FALSE(graph.RegionHasData(3));
    // Unchanged data leave the axis; a larger result widens it; it never shrinks.
    EXPECT_TRUE(graph.AutoScale(false));
    multiplex->GetRegion(0)->GetRawCurve(0)->Set(400.0f, 1);
    multiplex->ComputePeakToPeak();
    EXPECT_FALSE(graph.AutoScale(false));
    EXPECT_FLOAT_EQ(graph.GetMaximum(), 440.0f);
    // Nothing is drawn until the graph drawing comes; the view redraws in full.
    EXPECT_FALSE(graph.Draw(nullptr, platform::CRect(), platform::CRect(), 0));
    EXPECT_FALSE(graph.DrawIncremental(nullptr));

    // Concentrations in percent: "%" with no margin; differentiated data: "P-P".
    multiplex->m_bViewProcessed = true;
    multiplex->SetHistory(QStringLiteral("Differentiate 5\nAtomicConcentration\n"));
    graph.SetMultiplex(multiplex.get());
    EXPECT_EQ(graph.GetYAxisTitle(), QStringLiteral("%"));
    EXPECT_EQ(graph.GetMargin(), 0.0f);
    multiplex->SetHistory(QStringLiteral("Differentiate 5\n"));
    graph.SetMultiplex(multiplex.get());
    EXPECT_EQ(graph.GetYAxisTitle(), QStringLiteral("P-P"));

    graph.DetachAcquisition();
    EXPECT_EQ(graph.GetMultiplex(), nullptr);
    EXPECT_FALSE(graph.AutoScale(true));
}

TEST(MultiplexGraph, TheRegionGraphSpansEveryRegionAtTheSmallestStep)
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    multiplex->AddRegion(Region("Cu1", 875, 935, 0.1f));
    multiplex->AddRegion(Region("C", 250, 300, 0.5f));
    CAESMultiplexRegionGraph graph;
    graph.SetMultiplex(multiplex.get());
    EXPECT_EQ(graph.GetAxisStart(), 250.0f);
    EXPECT_EQ(graph.GetAxisEnd(), 935.0f);
    EXPECT_FLOAT_EQ(graph.GetAxisStep(), 0.1f);
    EXPECT_EQ(graph.GetAxisPoints(), 6851);
    EXPECT_EQ(graph.RegionPointToAxis(0, *multiplex->GetRegion(1)), 0); // C starts at point 0
    EXPECT_FLOAT_EQ(graph.AxisEnergy(6850), 935.0f);
    EXPECT_EQ(graph.GetYAxisTitle(), QStringLiteral("N(E)"));

    // A repeat count of 3 gives regions 0 to 5 the entries 0, 1, 2, 0, 1, 2.
    ViewOptions& options = GetViewOptions();
    const ViewOptions saved = options;
    options.m_nMultiplexLineStyleRepeat = 3;
    graph.ApplyViewSettings();
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(graph.RegionPen(r).m_crColor, options.m_multiplexRegionLines[r % 3].m_crColor) << r;
    EXPECT_EQ(graph.GetAxisStyle().m_crColor, options.m_surveyAxisLine.m_crColor);
    options = saved;
}

// Regions as a damaged document may hold them (energies that are no number, a zero step,
// an endless range) give an axis without points instead of an undefined conversion.
TEST(MultiplexGraph, RegionsWithoutAFiniteRangeGiveAnAxisWithoutPoints)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float start, end, ev;
    };
    for (const Case& c : {Case{nan, 300, 1}, Case{100, inf, 1}, Case{100, 300, 0}, Case{-3e38f, 3e38f, 1e-30f}}) {
        auto multiplex = std::make_unique<CAESMultiplex>();
        multiplex->AddRegion(Region("C", c.start, c.end, c.ev));
        CAESMultiplexRegionGraph graph;
        graph.SetMultiplex(multiplex.get());
        EXPECT_EQ(graph.GetAxisPoints(), 0) << c.start << " " << c.end << " " << c.ev;
    }
}

TEST(MultiplexGraph, TheRegionValueAxisTakesMarginsAndZoomsWithinTheWholeAxis)
{
    auto multiplex = WithResults({1000});
    // The curve runs from 0 to 1000: the margin below stops at 0.
    CAESMultiplexRegionGraph graph;
    graph.SetMultiplex(multiplex.get());
    EXPECT_EQ(graph.GetLow(), 0.0f);
    EXPECT_FLOAT_EQ(graph.GetHigh(), 1100.0f);
    graph.ResetMargins();
    // With the whole axis at 0..1000, 10 % cut from top and bottom leaves 100..900.
    graph.SetMultiplex(multiplex.get());
    multiplex->GetRegion(0)->GetRawCurve(0)->Set(1000.0f / 1.1f, 1);
    graph.SetMultiplex(multiplex.get());
    EXPECT_FLOAT_EQ(graph.GetHigh(), 1000.0f);
    EXPECT_TRUE(graph.AutoScaleRegions(false, platform::CRect(0, 10, 0, 10)));
    EXPECT_FLOAT_EQ(graph.GetLow(), 100.0f);
    EXPECT_FLOAT_EQ(graph.GetHigh(), 900.0f);

    float xScale = 0, yScale = 0, xOrigin = 0, yOrigin = 0;
    graph.GetTransform(platform::CRect(100, 0, 1100, 800), 0, 10, &xScale, &yScale, &xOrigin, &yOrigin);
    EXPECT_FLOAT_EQ(xScale, 100.0f);
    EXPECT_FLOAT_EQ(yScale, -1.0f);
    EXPECT_FLOAT_EQ(500.0f * yScale + yOrigin, 400.0f); // half way up the plot
}

TEST(MultiplexGraph, TheBlocksDifferByOneIntAndTheStoredAxisGivesWayToTheData)
{
    auto multiplex = WithResults({120, 300});
    CAESMultiplexGraph bars;
    CAESMultiplexRegionGraph regions;
    bars.SetMultiplex(multiplex.get());
    regions.SetMultiplex(multiplex.get());
    QByteArray barBytes, regionBytes;
    {
        platform::CArchive ar(&barBytes);
        bars.Serialize(ar);
    }
    {
        platform::CArchive ar(&regionBytes);
        regions.Serialize(ar);
    }
    EXPECT_EQ(barBytes.size(), regionBytes.size() + 4);

    CAESMultiplexGraph read;
    platform::CArchive ar(barBytes);
    read.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_FLOAT_EQ(read.GetMaximum(), 330.0f); // as stored
    auto other = WithResults({10});
    read.SetMultiplex(other.get());
    EXPECT_FLOAT_EQ(read.GetMaximum(), 11.0f); // from the data
}
