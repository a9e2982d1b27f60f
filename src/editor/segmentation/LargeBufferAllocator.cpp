#include "LargeBufferAllocator.h"

#include <algorithm>

#include <sys/mman.h>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t BufferAlignment(std::size_t bytes, std::size_t alignment)
{
    return bytes >= kLargePage ? std::max(alignment, kLargePage) : alignment;
}

} // namespace

void* AllocateLargeBuffer(std::size_t bytes, std::size_t alignment)
{
    const std::size_t bufferAlignment = BufferAlignment(bytes, alignment);
    void* buffer = ::operator new (bytes, std::align_val_t{bufferAlignment});
    // Only advice: without large pages the buffer is as good as any other.
    if (bufferAlignment >= kLargePage)
        madvise(buffer, bytes, MADV_HUGEPAGE);
    return buffer;
}

void FreeLargeBuffer(void* buffer, std::size_t bytes, std::size_t alignment) noexcept
{
    ::operator delete (buffer, bytes, std::align_val_t{BufferAlignment(bytes, alignment)});
}
