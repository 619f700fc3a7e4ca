// Drawing the survey graph on a 1000 x 700 picture: a whole graph of 10^5, 240 001 and
// 10^6 points, the curve alone against the reference of one polyline of as many points as
// the plot is pixels wide, and one point added in place during a sweep; beside it the
// multiplex region graph of one region of 240 001 points, whole and its curve alone, to
// compare with the survey of as many. Then the ratios of a full draw of 10^5 and 10^6
// points to that polyline, and of everything such a draw does besides the curve (titles,
// axes, labels, grid) to it.
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "graph/AESMultiplexRegionGraph.h"
#include "graph/AESSurveyGraph.h"
#include "graph/ViewOptions.h"

#include "../tests/graph/FakeSurvey.h"

#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace platform;

namespace {

const CRect kArea(300, 300, 32467, 32467);

QImage Picture()
{
    QImage image(1000, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A spectrum of n points over 30..1030 eV with peaks and noise.
struct CBenchSurvey : CFakeSurvey {
    explicit CBenchSurvey(int n) : CFakeSurvey(30.0f, 1000.0f / float(n - 1), n)
    {
        std::vector<float> values = Peaks(1000.0f, {{272.0f, 8000.0f}, {503.0f, 5000.0f}, {920.0f, 3000.0f}});
        unsigned seed = 1;
        for (float& v : values) {
            seed = seed * 1103515245u + 12345u;
            v += float((seed >> 16) % 200);
        }
        SetCurve(std::move(values));
    }
};

// A graph of n points drawn once on its picture, the context kept open; while sweeping,
// the sweep has stored its first two points.
struct CDrawnGraph {
    CDrawnGraph(int n, bool sweeping) : survey(n), image(Picture()), dc(&image)
    {
        survey.m_bSweeping = sweeping;
        graph.SetSurvey(&survey);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        Redraw(sweeping ? 1 : n - 1);
    }
    void Redraw(int lastStored)
    {
        survey.m_nLastStored = lastStored;
        graph.Draw(&dc, kArea, CRect(), CSurveyGraph::ALL_CURVES);
        if (survey.m_bSweeping)
            graph.DrawIncremental(&dc);
    }
    CBenchSurvey survey;
    CAESSurveyGraph graph;
    QImage image;
    CDC dc;
};

void BM_SurveyGraphFullDraw(benchmark::State& state)
{
    CBenchSurvey survey(int(state.range(0)));
    CAESSurveyGraph graph;
    graph.SetSurvey(&survey);
    QImage image = Picture();
    for (auto _ : state) {
        CDC dc(&image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        benchmark::DoNotOptimize(graph.Draw(&dc, kArea, CRect(), CSurveyGraph::ALL_CURVES));
    }
}
BENCHMARK(BM_SurveyGraphFullDraw)->Arg(100000)->Arg(240001)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Everything of a full drawing but the curve: the same graph with no point stored yet,
// so that titles, axes, labels, grid, the extremes' line and the mapping are measured
// on their own.
void BM_SurveyGraphFrameDraw(benchmark::State& state)
{
    CDrawnGraph drawn(int(state.range(0)), false);
    drawn.survey.m_nLastStored = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(drawn.graph.Draw(&drawn.dc, kArea, CRect(), CSurveyGraph::ALL_CURVES));
}
BENCHMARK(BM_SurveyGraphFrameDraw)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The curve alone, over the plot of a full drawing.
void BM_SurveyGraphCurve(benchmark::State& state)
{
    CDrawnGraph drawn(int(state.range(0)), false);
    const int n = drawn.survey.m_nPoints;
    const CRect plot = drawn.graph.GetPlotRect();
    for (auto _ : state)
        benchmark::DoNotOptimize(drawn.graph.DrawCurves(&drawn.dc, plot, 0, n - 1, 0, n - 1, 0, false));
}
BENCHMARK(BM_SurveyGraphCurve)->Arg(100000)->Arg(240001)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A multiplex of one region of n points over 100..2500 eV holding the benchmark's
// spectrum, drawn once on its picture with region pens of width pixels (2 by default;
// 1, the survey's width, for the comparison with it).
struct CDrawnRegionGraph {
    CDrawnRegionGraph(int n, int width) : image(Picture())
    {
        for (LineStyle& style : GetViewOptions().m_multiplexRegionLines)
            style.m_nWidth = width;
        graph.ApplyViewSettings();
        auto region = std::make_unique<CAESSurvey>(100.0f, 2500.0f, 2400.0f / float(n - 1), 50.0f, 1);
        region->m_strName = QStringLiteral("Ag");
        points = region->SweepPoints();
        const CBenchSurvey spectrum(points);
        CSurvey::Curve* curve = region->AddCurve();
        for (int i = 0; i < points; ++i)
            curve->Set(spectrum.Value(i), i);
        region->m_nLastStored = points - 1;
        multiplex.AddRegion(std::move(region));
        graph.SetMultiplex(&multiplex);
        Draw();
    }
    bool Draw()
    {
        CDC dc(&image);
        dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
        return graph.Draw(&dc, kArea, CRect(), 0);
    }
    CAESMultiplex multiplex;
    CAESMultiplexRegionGraph graph;
    QImage image;
    int points = 0;
};

void BM_MultiplexRegionGraphFullDraw(benchmark::State& state)
{
    CDrawnRegionGraph drawn(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(drawn.Draw());
    state.counters["points"] = double(drawn.points);
}
BENCHMARK(BM_MultiplexRegionGraphFullDraw)->Args({240001, 2})->Args({240001, 1})->Unit(benchmark::kMillisecond);

// The region's curve alone, over the plot of a full drawing.
void BM_MultiplexRegionGraphCurve(benchmark::State& state)
{
    CDrawnRegionGraph drawn(int(state.range(0)), int(state.range(1)));
    const CRect plot = drawn.graph.GetPlotRect();
    const int last = drawn.graph.GetAxisPoints() - 1;
    CDC dc(&drawn.image);
    dc.MapLogicalSquare(CRect(0, 0, 1000, 700));
    for (auto _ : state)
        benchmark::DoNotOptimize(drawn.graph.DrawRegionCurves(&dc, plot.left, plot.top, plot.right, plot.bottom, 0, last));
    state.counters["points"] = double(drawn.points);
}
BENCHMARK(BM_MultiplexRegionGraphCurve)->Args({240001, 2})->Args({240001, 1})->Unit(benchmark::kMicrosecond);

// The same spectrum sampled once a pixel column of the drawn graph's plot, in device
// pixels.
std::vector<QPoint> PlotWidthPolyline(const CDrawnGraph& drawn)
{
    const int n = drawn.survey.m_nPoints;
    const CRect plot = drawn.graph.GetPlotRect();
    const int left = MulDiv(plot.left, 1000, LOGICAL_EXTENT), right = MulDiv(plot.right, 1000, LOGICAL_EXTENT);
    const int top = MulDiv(plot.top, 700, LOGICAL_EXTENT), bottom = MulDiv(plot.bottom, 700, LOGICAL_EXTENT);
    const float minimum = drawn.graph.GetAxisMin(), span = drawn.graph.GetAxisMax() - minimum;
    std::vector<QPoint> points;
    for (int x = left; x < right; ++x) {
        const float v = drawn.survey.Value(int(double(x - left) / (right - left) * (n - 1)));
        points.emplace_back(x, bottom - int((v - minimum) / span * float(bottom - top)));
    }
    return points;
}

// The reference: one polyline of as many points as the plot is pixels wide, through
// the same spectrum sampled once a pixel column.
void BM_PolylineOfPlotWidth(benchmark::State& state)
{
    CDrawnGraph drawn(int(state.range(0)), false);
    const std::vector<QPoint> points = PlotWidthPolyline(drawn);
    QPainter* painter = drawn.dc.GetPainter();
    painter->setPen(QPen(Qt::blue, 0));
    for (auto _ : state)
        painter->drawPolyline(points.data(), int(points.size()));
    state.counters["points"] = double(points.size());
}
BENCHMARK(BM_PolylineOfPlotWidth)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One new point of a sweep drawn in place.
void BM_SurveyGraphIncrementalPoint(benchmark::State& state)
{
    CDrawnGraph drawn(int(state.range(0)), true);
    CFakeSurvey& survey = drawn.survey;
    drawn.graph.DrawIncremental(&drawn.dc);
    for (auto _ : state) {
        if (++survey.m_nLastStored >= survey.m_nPoints) {
            state.PauseTiming();
            drawn.Redraw(1);
            ++survey.m_nLastStored;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(drawn.graph.DrawIncremental(&drawn.dc));
    }
}
BENCHMARK(BM_SurveyGraphIncrementalPoint)->Arg(1001)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A full draw of n points against the polyline of plot width on the same picture; with
// no point stored, everything of the drawing but the curve.
void PrintDrawRatio(const char* name, int n, bool curve = true)
{
    CDrawnGraph drawn(n, false);
    const std::vector<QPoint> points = PlotWidthPolyline(drawn);
    if (!curve)
        drawn.survey.m_nLastStored = 0;
    QPainter* painter = drawn.dc.GetPainter();
    const double ratio = benchratio::MedianRatio(
        [&] { drawn.graph.Draw(&drawn.dc, kArea, CRect(), CSurveyGraph::ALL_CURVES); },
        [&] {
            painter->save();
            painter->setPen(QPen(Qt::blue, 0));
            painter->drawPolyline(points.data(), int(points.size()));
            painter->restore();
        },
        21);
    benchratio::Print(name, ratio, curve ? 2.0 : 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintDrawRatio("draw_1e5", 100000);
    PrintDrawRatio("draw_1e6", 1000000);
    PrintDrawRatio("draw_frame", 100000, false);
    return 0;
}
