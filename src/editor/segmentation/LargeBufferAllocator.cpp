#include "LargeBufferAllocator.h"

#include <algorithm>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t BufferAlignment(std::size_t bytes, std::size_t alignment)
{
    return bytes >= kLargePage ? std::max(alignment, kLargePage) : alignment;
}

// A buffer of a large page or more fills its last large page too: the part of a buffer beyond its last whole
// large page would be backed by small pages, and their first touches cost as much as those of the large pages
// before them.
std::size_t BufferBytes(std::size_t bytes)
{
    if (bytes < kLargePage)
        return bytes;
    if (bytes > std::numeric_limits<std::size_t>::max() - (kLargePage - 1))
        throw std::bad_alloc();
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

} // namespace

void* AllocateLargeBuffer(std::size_t bytes, std::size_t alignment)
{
    const std::size_t bufferAlignment = BufferAlignment(bytes, alignment);
    const std::size_t bufferBytes = BufferBytes(bytes);
    void* buffer = ::operator new (bufferBytes, std::align_val_t{bufferAlignment});
    // Only advice: without large pages the buffer is as good as any other.
    if (bufferAlignment >= kLargePage)
        madvise(buffer, bufferBytes, MADV_HUGEPAGE);
    return buffer;
}

void FreeLargeBuffer(void* buffer, std::size_t bytes, std::size_t alignment) noexcept
{
    ::operator delete (buffer, std::align_val_t{BufferAlignment(bytes, alignment)});
}
