// The ratios on a document of 100 surveys of 50,000 points (20 MB): its open against
// reading its bytes into a fresh buffer, and its save against writing the same bytes
// through a temporary file with fsync. Then saving and opening a document file of 100
// completed surveys of 2,000 points each: the serialised document into its compound file
// on disk, and back into a new document. The ratios are benchmarks too, so that
// --benchmark_filter=BM_OpenRatio runs the open ratio by itself.
#include "acquisition/AESSurvey.h"
#include "app/QuillonDoc.h"
#include "platform/TextFile.h"

#include "OffscreenBenchmarks.h"
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <malloc.h>
#include <memory>

namespace {

constexpr int SURVEYS = 100;
constexpr int POINTS = 2000;

// A document of surveys from 30 eV in 1 eV steps, each holding one raw curve of count
// rates.
std::unique_ptr<CQuillonDoc> MakeDocument(int surveys = SURVEYS, int points = POINTS)
{
    auto document = std::make_unique<CQuillonDoc>();
    for (int s = 0; s < surveys; ++s) {
        auto survey = std::make_unique<CAESSurvey>(30.0f, 30.0f + float(points - 1), 1.0f, 5.0f, 1);
        CSurvey::Curve* curve = survey->AddCurve();
        for (int i = 0; i < points; ++i)
            curve->Set(1000.0f + 200.0f * std::sin(0.01f * float(i + s)), i);
        survey->m_bComplete = true;
        document->m_acquisitions.push_back(std::move(survey));
        document->m_pointLabels.append(QString::number(s + 1));
    }
    document->m_nCurrent = 0;
    return document;
}

// The open and save ratios, each a benchmark of its own so that a filter can run one
// alone. The open ratio is the first benchmark of the program, so that it runs in the same
// state of the process whether it runs alone or with all the others: what they leave in
// the heap (its size, its free blocks, where the next 20 MB land) moves the open's time and
// the read's differently. Its rounds are short, so it takes more of them, and both sides
// are timed by the thread's processor time: they read a file in the page cache and wait on
// nothing, and the time they would wait for a processor on a loaded machine stays out.
constexpr int RATIO_SURVEYS = 100;
constexpr int RATIO_POINTS = 50000;
constexpr int RATIO_ROUNDS = 15;
constexpr int OPEN_ROUNDS = 41;

void BM_OpenRatio(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratio.qln"));
    if (!MakeDocument(RATIO_SURVEYS, RATIO_POINTS)->OnSaveDocument(path)) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        benchratio::Print("open",
                          benchratio::MedianRatio<benchratio::ThreadCpuClock>(
                              [&] {
                                  CQuillonDoc opened;
                                  opened.OnOpenDocument(path);
                                  benchmark::DoNotOptimize(opened.GetAcquisitionCount());
                              },
                              [&] {
                                  QFile file(path);
                                  file.open(QIODevice::ReadOnly);
                                  QByteArray read = file.readAll();
                                  benchmark::DoNotOptimize(read.data());
                              },
                              OPEN_ROUNDS),
                          1.5);
    }
}
BENCHMARK(BM_OpenRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveRatio(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratio.qln"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    const std::unique_ptr<CQuillonDoc> document = MakeDocument(RATIO_SURVEYS, RATIO_POINTS);
    QFile saved(path);
    if (!document->OnSaveDocument(path) || !saved.open(QIODevice::ReadOnly)) {
        state.SkipWithError("save failed");
        return;
    }
    const QByteArray bytes = saved.readAll();
    saved.close();
    for (auto _ : state) {
        benchratio::Print("save",
                          benchratio::MedianRatio([&] { document->OnSaveDocument(path); },
                                                  [&] { platform::SaveFileAtomically(plain, bytes); }, RATIO_ROUNDS),
                          1.5);
    }
}
BENCHMARK(BM_SaveRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qln"));
    const std::unique_ptr<CQuillonDoc> document = MakeDocument();
    for (auto _ : state) {
        if (!document->OnSaveDocument(path))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qln"));
    if (!MakeDocument()->OnSaveDocument(path)) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        CQuillonDoc document;
        if (!document.OnOpenDocument(path) || document.GetAcquisitionCount() != SURVEYS)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(document.GetAcquisition(SURVEYS - 1));
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Each round of a ratio fills some 20 MB on each side. With the allocator's own
    // settings, whether that memory is what the process already holds or fresh pages from
    // the system (about 5,000 page faults a side, costly on a loaded machine) depends on
    // what ran before in the process: the sliding threshold above which blocks are mapped
    // on their own, and the trimming of the heap's top, follow the sizes freed so far. The
    // open ratio came out near 3 alone, where neither side faulted, and near 1.5 after the
    // other benchmarks, where both did and the faults, alike on both sides, drowned the
    // difference. With blocks never mapped on their own and the heap never trimmed (for
    // every benchmark here), neither side of a ratio pays for fresh memory after the
    // untimed first run of each, which also opens the compound-file library and brings the
    // file into the page cache: the ratios compare the two sides' own work.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // The surveys' graphs want a GUI application; no window is shown.
    return RunBenchmarksOffscreen(argc, argv);
}
