/*
 * Rounds a block inward to 2 MB boundaries and advises the kernel on that range alone.
 */
#include "LargeAllocator.h"

#include <cstdint>
#include <sys/mman.h>

namespace mlt {

void AdviseHugePages(void* block, std::size_t bytes) noexcept
{
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // A block from 1 MB to 5 MB gives 2 MB to 4 MB.
    const std::uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePageBytes - 1);
    if (first < end)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

} // namespace mlt
