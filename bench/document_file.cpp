// Saving and opening a document file of 100 completed surveys of 2,000 points each: the
// serialised document into its compound file on disk, and back into a new document. Then
// the ratios on a 20 MB document: its save against writing the same bytes through a
// temporary file with fsync, and its open against reading its bytes into a fresh buffer.
#include "acquisition/AESSurvey.h"
#include "app/QuillonDoc.h"
#include "platform/TextFile.h"

#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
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

// The save and open ratios on a document of 100 surveys of 50,000 points (20 MB).
void PrintRatios()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratio.qln"));
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    const std::unique_ptr<CQuillonDoc> document = MakeDocument(100, 50000);
    if (!document->OnSaveDocument(path)) {
        std::fprintf(stderr, "save failed\n");
        return;
    }
    QFile saved(path);
    saved.open(QIODevice::ReadOnly);
    const QByteArray bytes = saved.readAll();
    saved.close();
    constexpr int ROUNDS = 15;
    benchratio::Print("save",
                      benchratio::MedianRatio([&] { document->OnSaveDocument(path); },
                                              [&] { platform::SaveFileAtomically(plain, bytes); }, ROUNDS),
                      1.5);
    benchratio::Print("open",
                      benchratio::MedianRatio(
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
                          ROUNDS),
                      1.5);
}

} // namespace

int main(int argc, char** argv)
{
    // The surveys' graphs want a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
