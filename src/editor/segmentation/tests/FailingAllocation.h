#pragma once
// For a test program that links FailingAllocation.cpp, which replaces the global allocation functions: makes a
// chosen allocation fail with std::bad_alloc. Only allocations made while a FailingAllocation lives count, so that
// the test's own bookkeeping never fails.

class FailingAllocation {
public:
    // The allocation after allocationsBefore counted ones fails.
    explicit FailingAllocation(long allocationsBefore);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the chosen allocation came (and failed).
    static bool Happened();
    // The counted allocations still to come before the failure (-1 once it happened).
    static long AllocationsLeft();
};
