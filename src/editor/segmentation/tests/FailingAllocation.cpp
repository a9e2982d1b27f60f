#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

bool g_armed = false;
long g_allocationsBeforeFailure = -1;
bool g_failed = false;

} // namespace

FailingAllocation::FailingAllocation(long allocationsBefore)
{
    g_allocationsBeforeFailure = allocationsBefore;
    g_failed = false;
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

void* operator new(std::size_t size)
{
    if (g_armed && g_allocationsBeforeFailure >= 0 && g_allocationsBeforeFailure-- == 0) {
        g_failed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
