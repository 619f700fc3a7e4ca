// Archive write and read of one million floats.
#include "platform/Archive.h"

#include <benchmark/benchmark.h>

static void BM_ArchiveWriteFloats(benchmark::State& state)
{
    // Each timed iteration writes n floats into a fresh buffer, so the buffer's allocation is part
    // of the time.
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QByteArray bytes;
        bytes.reserve(n * 4);
        platform::CArchive ar(&bytes);
        for (int i = 0; i < n; ++i)
            ar << static_cast<float>(i);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArchiveWriteFloats)->Arg(1000000);

static void BM_ArchiveReadFloats(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    QByteArray bytes;
    {
        platform::CArchive ar(&bytes);
        for (int i = 0; i < n; ++i)
            ar << static_cast<float>(i);
    }
    for (auto _ : state) {
        platform::CArchive ar(bytes);
        // The floats are summed and the sum passed to DoNotOptimize, so the reads cannot be
        // dropped as unused.
        float sum = 0;
        for (int i = 0; i < n; ++i) {
            float v;
            ar >> v;
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are floats, e.g. 1,000,000 per iteration.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArchiveReadFloats)->Arg(1000000);

BENCHMARK_MAIN();
