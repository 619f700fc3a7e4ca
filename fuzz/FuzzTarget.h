// What every fuzz target shares: the entry point each target defines (called by libFuzzer
// in the fuzz build and by the seed driver in the test build) and the process it runs in.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzzing {

// Made on the first call: a Qt application on this thread (the UI thread of the readers),
// prompts that answer every box with its safe button and every dialog with a cancel,
// and a settings folder of the run's own.
void PrepareEnvironment();

QByteArray Bytes(const uint8_t* data, size_t size);

// Ends the run with what when a promise of the reader does not hold, so that the fuzzer
// keeps the input that broke it.
void Require(bool condition, const char* what);

} // namespace fuzzing
