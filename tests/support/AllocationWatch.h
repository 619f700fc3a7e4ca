// Watches the heap while it lives: the largest single allocation made and the most bytes
// held at once above what was held when it started. Built with AddressSanitizer or
// ThreadSanitizer it sees every allocation through the sanitizer's hooks; without one it
// measures nothing (Measured() is false).
#pragma once

#include <cstddef>

namespace testsupport {

class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool Measured();
    size_t LargestBytes() const;
    // The most bytes held at once above the start (frees of older blocks count against it).
    size_t PeakBytes() const;
};

} // namespace testsupport
