#pragma once
// An allocator for large working arrays (picture grids, graphs of millions of arcs). A block of 2 MB or more is
// aligned to 2 MB and the system is asked to back it with huge pages where it offers them: touching such a block
// the first time then costs one page fault per 2 MB instead of one per 4 KB, which for arrays of some hundred
// megabytes is the larger part of their use. Smaller blocks are ordinary allocations with the type's alignment.
//
// Blocks come from the global allocation functions, so running out of memory throws std::bad_alloc as usual.

#include <cstddef>
#include <new>
#include <vector>

namespace mlt {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Asks for huge pages behind the 2 MB pages that lie wholly within the block; a system without them ignores it.
void AdviseHugePages(void* block, std::size_t bytes) noexcept;

template <class T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        void* block = ::operator new(bytes, Alignment(bytes));
        if (bytes >= kHugePageBytes)
            AdviseHugePages(block, bytes);
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        ::operator delete(block, bytes, Alignment(bytes));
    }

    friend bool operator==(const LargeAllocator&, const LargeAllocator&) = default;

private:
    static std::align_val_t Alignment(std::size_t bytes)
    {
        return std::align_val_t{bytes < kHugePageBytes ? alignof(T) : kHugePageBytes};
    }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace mlt
