// The process-wide acquisition options and their defaults.
#include "acquisition/AcquisitionOptions.h"

#include <atomic>

namespace {

class DefaultAcquisitionOptions final : public IAcquisitionOptions {
public:
    int GetDifferentiatePoints() const override { return 5; }
    int GetSmoothPoints() const override { return 5; }
};

const DefaultAcquisitionOptions g_defaults;
// Starts at the built-in defaults, so AcquisitionOptions never dereferences a null pointer.
std::atomic<const IAcquisitionOptions*> g_options{&g_defaults};

} // namespace

const IAcquisitionOptions& AcquisitionOptions() { return *g_options.load(); }

// A null argument restores the defaults rather than leaving the pointer empty.
void SetAcquisitionOptions(const IAcquisitionOptions* options) { g_options.store(options ? options : &g_defaults); }
