// Reads per second of the simulated instrument with the transfer time set to 0: the
// model must cost far less than the millisecond a real read takes, so that it never
// limits counting for a dwell.
#include "platform/board/SimulatedBoard.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace platform::board;

namespace {

// An instrument with the gun, analyzer and multiplier on, at a carbon peak, with the
// ion gun sputtering when asked (the spectrum then changes on every read).
std::unique_ptr<SimulatedBoard> RunningInstrument(bool sputtering)
{
    SimulatorConfig config;
    config.readTimeUs = 0;
    config.writeTimeUs = 0;
    config.traceCapacity = 1000;
    auto board = std::make_unique<SimulatedBoard>(config);
    const uint8_t mask = 0x01;
    const uint32_t data = 0;
    board->DACSetBoardRange(0, 0);
    board->DIO_Configure(0, 0, &mask, &data);
    board->DACDirect(0, 0, static_cast<uint16_t>(0.70 * 5 / 3 * 13107));     // filament 0.70 A
    board->DACDirect(0, 1, static_cast<uint16_t>(3000.0 / 808 * 13107));     // beam 3 kV
    board->DACDirect(0, 2, static_cast<uint16_t>(0.3 * 5 * 13107));          // Wehnelt 30 %
    board->DACDirect(0, 3, static_cast<uint16_t>(272.0 / 480 * 13107));      // analyzer at C
    board->DACDirect(0, 4, static_cast<uint16_t>(1000 * 0.00125 * 13107));   // multiplier 1 kV
    for (uint32_t line : {0u, 1u, 5u, 6u, 7u})
        board->DIO_Write1(0, line, 1);
    board->DIO_Write1(0, 2, sputtering ? 0 : 1);
    return board;
}

void BM_SimulatedRead(benchmark::State& state)
{
    const uint16_t index = static_cast<uint16_t>(state.range(0));
    auto board = RunningInstrument(state.range(1) != 0);
    uint16_t samples[32];
    for (auto _ : state) {
        uint32_t size = sizeof samples;
        board->GenericVendorRead(0, 0xBF, 0, index, &size, samples);
        benchmark::DoNotOptimize(samples);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulatedRead)->ArgNames({"index", "sputtering"})->Args({2, 0})->Args({2, 1})->Args({1, 0});

} // namespace

BENCHMARK_MAIN();
