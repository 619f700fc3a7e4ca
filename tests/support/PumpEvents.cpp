// Running a worker against the UI thread's event loop with a limit.
#include "support/PumpEvents.h"

#include "platform/UiBridge.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {

bool RunOnWorkerPumping(const std::function<void()>& work, int limitMs)
{
    // done is atomic because the worker sets it while the UI thread polls it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const bool inTime = PumpUntil([&] { return done.load(); }, limitMs);
    if (!inTime) {
        platform::BeginShutdown();
        // The worker holds references to this frame's locals, so it must end before this function
        // returns; aborting beats a join that never returns.
        if (!PumpUntil([&] { return done.load(); }, limitMs)) {
            std::fprintf(stderr, "A worker thread did not end within %d ms of being released; giving up.\n", limitMs);
            std::abort();
        }
    }
    worker.join();
    // This undoes the shut-down begun above.
    if (!inTime)
        platform::ResetShutdownForTests();
    return inTime;
}

} // namespace testsupport
