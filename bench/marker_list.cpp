// Marker-list export and import of 10^4 and 10^5 markers, the file's text written into
// memory and read back from it, and the copy of a list: the time per marker stays the
// same (linear).
#include "graph/MarkerListFile.h"

#include "platform/TextFile.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A marker-list file of n markers with unique labels, one in three of two points, one in
// two with a comment.
QByteArray MakeFile(int n)
{
    platform::CTextFile file;
    QString text = QStringLiteral("NumberOfMarkers:\t%1\n\nLabel\tComment\tValue\tTwoPoints\tActive\tX1\tY1\tX2\tY2\n").arg(n);
    for (int i = 0; i < n; ++i) {
        const double x = 30.0 + 0.5 * i;
        text += QStringLiteral("M%1\t%2\t0\t%3\t%4\t%5\t%6\t")
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral("peak %1").arg(i) : QStringLiteral("-"))
                    .arg(i % 3 == 0 ? QStringLiteral("Yes") : QStringLiteral("No"))
                    .arg(i % 5 != 0 ? QStringLiteral("Yes") : QStringLiteral("No"))
                    .arg(x)
                    .arg(1000 + i % 97);
        text += i % 3 == 0 ? QStringLiteral("%1\t%2\t\n").arg(x + 2.0).arg(500) : QStringLiteral("-\t-\t\n");
    }
    file.Write(text);
    return file.Bytes();
}

// The list of n markers as the file of MakeFile imports; nullptr, the state told, when
// it cannot be made.
std::unique_ptr<CMarkerList> MakeList(benchmark::State& state, int n)
{
    platform::CTextFile source;
    source.SetContents(MakeFile(n));
    auto list = ImportMarkers(source);
    if (!list || list->GetCount() != n) {
        state.SkipWithError("the list could not be made");
        return nullptr;
    }
    return list;
}

} // namespace

static void BM_MarkerListExport(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto list = MakeList(state, n);
    if (!list)
        return;
    for (auto _ : state) {
        platform::CTextFile file;
        ExportMarkers(file, *list);
        benchmark::DoNotOptimize(file.Bytes().size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MarkerListExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_MarkerListImport(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QByteArray bytes = MakeFile(n);
    for (auto _ : state) {
        platform::CTextFile file;
        file.SetContents(bytes);
        const auto imported = ImportMarkers(file);
        if (!imported || imported->GetCount() != n)
            state.SkipWithError("the import did not give every marker");
        benchmark::DoNotOptimize(imported.get());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MarkerListImport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_MarkerListCopy(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto list = MakeList(state, n);
    if (!list)
        return;
    for (auto _ : state) {
        CMarkerList copy;
        copy.Copy(*list);
        if (copy.GetCount() != n)
            state.SkipWithError("the copy did not take every marker");
        benchmark::DoNotOptimize(copy.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MarkerListCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
