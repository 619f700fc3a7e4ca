// Saving and opening a document file of 100 completed surveys of 2,000 points each: the
// serialised document into its compound file on disk, and back into a new document.
#include "acquisition/AESSurvey.h"
#include "app/QuillonDoc.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

constexpr int SURVEYS = 100;
constexpr int POINTS = 2000;

// A document of surveys of 30 .. 2029 eV, each holding one raw curve of count rates.
std::unique_ptr<CQuillonDoc> MakeDocument()
{
    auto document = std::make_unique<CQuillonDoc>();
    for (int s = 0; s < SURVEYS; ++s) {
        auto survey = std::make_unique<CAESSurvey>(30.0f, 30.0f + POINTS - 1, 1.0f, 5.0f, 1);
        CSurvey::Curve* curve = survey->AddCurve();
        for (int i = 0; i < POINTS; ++i)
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
    return 0;
}
