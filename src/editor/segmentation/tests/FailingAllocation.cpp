/*
 * Counts global allocations down while armed and throws std::bad_alloc at the chosen one. The
 * constructor sets the shared atomics, each operator new asks FailWhenChosen first, and the
 * destructor disarms.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic: the engine allocates on threads of its own too.
std::atomic<bool> g_armed{false};
std::atomic<long> g_allocationsBeforeFailure{-1};
std::atomic<bool> g_failed{false};

} // namespace

FailingAllocation::FailingAllocation(long allocationsBefore)
{
    g_allocationsBeforeFailure = allocationsBefore;
    g_failed = false;
    // Armed last, so that no other thread counts against an old number or has its failure cleared.
    g_armed = true;
}

FailingAllocation::~FailingAllocation()
{
    g_armed = false;
}

bool FailingAllocation::Happened()
{
    return g_failed;
}

long FailingAllocation::AllocationsLeft()
{
    return g_allocationsBeforeFailure;
}

namespace {

void FailWhenChosen()
{
    if (!g_armed)
        return;
    long left = g_allocationsBeforeFailure.load();
    // A failed exchange reloads left, so each count is taken once. With 2 set, two calls pass and
    // the third takes 0 to -1 and throws; at -1 later calls pass.
    while (left >= 0 && !g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {}
    if (left == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
}

} // namespace

void* operator new(std::size_t size)
{
    FailWhenChosen();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    FailWhenChosen();
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment: 20 bytes at 16 become 32.
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
