#pragma once
// Counts the bytes the process holds on the heap, to measure the peak of one piece of work. It replaces the C
// library's allocator entry points of the test program that links it (C++'s operator new goes through them too),
// so it cannot run beside a sanitizer's allocator: there it is not built in and IsAvailable is false.

#include <cstdint>
#include <functional>

namespace mlt::test {

bool IsAllocationMeterAvailable();

// The most bytes held at once while work ran, above what was held when it began.
std::int64_t PeakHeapGrowth(const std::function<void()>& work);

} // namespace mlt::test
