#pragma once
// The allocator of the segmentation's picture-sized buffers (grids, the max-flow graph). A cut-out makes some
// hundred megabytes of fresh buffers, and the first touch of every small page of them costs more than the work
// done on it. A buffer of a large page or more is aligned to large pages, rounded up to whole ones, and the system
// is advised to back it with them, which it may or may not do; smaller buffers are allocated as usual. Allocation
// goes through the global allocation functions, so it fails with std::bad_alloc like any other.

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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

    // Elements made without a value are default-initialised, which leaves those of trivial types unwritten: the
    // owner of a buffer can then write its pages for the first time on several threads.
    template <class U>
    void construct(U* element) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(element)) U;
    }
    template <class U, class... Args>
    void construct(U* element, Args&&... args)
    {
        ::new (static_cast<void*>(element)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const LargeBufferAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A vector of picture-sized or colour-table-sized contents.
template <class T>
using LargeVector = std::vector<T, LargeBufferAllocator<T>>;
