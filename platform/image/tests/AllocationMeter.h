#pragma once
// Counts the bytes the process holds on the heap, to measure the peak of one piece of work. Without a sanitizer
// it replaces the C library's allocator entry points of the program that links it (C++'s operator new goes
// through them too), and can then also refuse allocations, as when memory runs out; beside a sanitizer's
// allocator it follows that allocator's hooks instead, and refuses nothing.

#include <cstdint>
#include <functional>
#include <limits>

namespace mlt::test {

struct HeapUse {
    // The most bytes held at once while the work ran, above what was held when it began.
    std::int64_t peakBytes = 0;
    // An allocation was refused for taking the growth above the ceiling.
    bool refused = false;
};

// Whether MeasureHeap can refuse allocations.
bool CanRefuseAllocations();

// Runs the work and measures its heap. An allocation that would take the growth above the ceiling fails, where
// CanRefuseAllocations.
HeapUse MeasureHeap(const std::function<void()>& work, std::int64_t ceiling = std::numeric_limits<std::int64_t>::max());

} // namespace mlt::test
