// The heap watch through the sanitizers' allocation hooks. The hooks are installed once
// (the sanitizers keep only a few and cannot remove them) and count only while a watch
// lives; they run on every thread, so the counts are atomics.
#include "support/AllocationWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIVRA_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KIVRA_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef KIVRA_ALLOCATION_HOOKS
// The sanitizers' allocator interface (its header does not come with every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
int __sanitizer_get_ownership(const volatile void* p);
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace testsupport {

namespace {

std::atomic<bool> g_watching{false};
std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};
std::atomic<size_t> g_largest{0};

template <typename T>
void RaiseTo(std::atomic<T>& most, T value)
{
    T seen = most.load(std::memory_order_relaxed);
    while (value > seen && !most.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

#ifdef KIVRA_ALLOCATION_HOOKS
void OnMalloc(const volatile void*, size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    RaiseTo(g_largest, size);
    RaiseTo(g_peak, g_held.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed)
                        + static_cast<int64_t>(size));
}

void OnFree(const volatile void* pointer)
{
    if (!g_watching.load(std::memory_order_relaxed) || !pointer)
        return;
    if (__sanitizer_get_ownership(pointer))
        g_held.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(pointer)), std::memory_order_relaxed);
}

bool InstallHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
#else
bool InstallHooks() { return false; }
#endif

} // namespace

AllocationWatch::AllocationWatch()
{
    g_held = 0;
    g_peak = 0;
    g_largest = 0;
    g_watching = InstallHooks();
}

AllocationWatch::~AllocationWatch() { g_watching = false; }

bool AllocationWatch::Measured() { return InstallHooks(); }

size_t AllocationWatch::LargestBytes() const { return g_largest.load(); }

size_t AllocationWatch::PeakBytes() const { return static_cast<size_t>(std::max<int64_t>(g_peak.load(), 0)); }

} // namespace testsupport
