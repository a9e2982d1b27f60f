#pragma once
// The allocator of the segmentation's picture-sized buffers (grids, the max-flow graph). A cut-out makes some
// hundred megabytes of fresh buffers, and the first touch of every small page of them costs more than the work
// done on it. A buffer of a large page or more is aligned to large pages and the system is advised to back it
// with them, which it may or may not do; smaller buffers are allocated as usual. Allocation goes through the
// global allocation functions, so it fails with std::bad_alloc like any other.

#include <cstddef>
#include <limits>
#include <new>

void* AllocateLargeBuffer(std::size_t bytes, std::size_t alignment);
void FreeLargeBuffer(void* buffer, std::size_t bytes, std::size_t alignment) noexcept;

template <class T>
class LargeBufferAllocator {
public:
    using value_type = T;

    LargeBufferAllocator() = default;
    template <class U>
    LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLargeBuffer(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* buffer, std::size_t count) noexcept { FreeLargeBuffer(buffer, count * sizeof(T), alignof(T)); }

    template <class U>
    bool operator==(const LargeBufferAllocator<U>&) const noexcept
    {
        return true;
    }
};
