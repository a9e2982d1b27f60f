/*
 * Keeps a running count of held heap bytes and its peak, fed either by a sanitizer's hooks or by
 * replacements of the C allocation functions. MeasureHeap resets the peak to the current count,
 * sets the ceiling, runs the work and reports the growth. The counters are shared by the whole
 * process, so allocations of other threads count too, and measurements must neither nest nor
 * overlap.
 */
#include "AllocationMeter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <limits>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MLT_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MLT_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<std::int64_t> g_heldBytes{0};
std::atomic<std::int64_t> g_peakBytes{0};
// Above which held bytes an allocation fails; raised while no work is measured.
std::atomic<std::int64_t> g_ceilingBytes{std::numeric_limits<std::int64_t>::max()};
std::atomic<bool> g_refused{false};

void Count(std::int64_t size)
{
    // fetch_add returns the count before the addition, so the size is added again to get this
    // thread's own new total.
    const std::int64_t held = g_heldBytes.fetch_add(size) + size;
    std::int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has stored one at least as high.
    while (held > peak && !g_peakBytes.compare_exchange_weak(peak, held))
        ;
}

} // namespace

#ifdef MLT_SANITIZER_ALLOCATOR

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, std::size_t), void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
}

namespace {

void OnAllocated(const volatile void*, std::size_t size)
{
    Count(static_cast<std::int64_t>(size));
}

void OnFreed(const volatile void* block)
{
    if (block != nullptr)
        g_heldBytes.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(block)));
}

// Initialising this flag is what installs the hooks.
[[maybe_unused]] const bool g_hooked = __sanitizer_install_malloc_and_free_hooks(OnAllocated, OnFreed) != 0;

} // namespace

#else

namespace {

bool Admits(std::size_t size)
{
    // Judged by the size asked for, while Counted adds the usable size, which can be somewhat
    // larger.
    if (g_heldBytes.load() + static_cast<std::int64_t>(size) <= g_ceilingBytes.load())
        return true;
    g_refused = true;
    return false;
}

void* Counted(void* block)
{
    // free gets only a pointer, so the usable size is counted: it can be asked again later and
    // gives the same number to subtract.
    if (block != nullptr)
        Count(static_cast<std::int64_t>(malloc_usable_size(block)));
    return block;
}

void Uncounted(void* block)
{
    if (block != nullptr)
        g_heldBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)));
}

} // namespace

extern "C" {

// The C library's own allocator, under the names it exports for programs that replace the standard ones.
// NOLINTBEGIN(bugprone-reserved-identifier)
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
// NOLINTEND(bugprone-reserved-identifier)

void* malloc(std::size_t size)
{
    return Admits(size) ? Counted(__libc_malloc(size)) : nullptr;
}

void* calloc(std::size_t count, std::size_t size)
{
    // A wrapped product is caught by dividing back: with 64-bit sizes, 2^33 × 2^32 wraps to 0, and
    // 0 / 2^32 is not 2^33.
    const std::size_t total = count * size;
    if ((size != 0 && total / size != count) || !Admits(total))
        return nullptr;
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size)
{
    // Read first, since the old block may be gone after the call. Only growth has to be admitted.
    const std::size_t before = block != nullptr ? malloc_usable_size(block) : 0;
    if (size > before && !Admits(size - before))
        return nullptr; // the block stays as it was
    void* moved = __libc_realloc(block, size);
    // Null for a non-zero size is a failure and the old block stays counted. Null for size 0 means
    // the block was freed, so its bytes are subtracted below and Counted adds nothing.
    if (moved == nullptr && size != 0)
        return nullptr;
    g_heldBytes.fetch_sub(static_cast<std::int64_t>(before));
    return Counted(moved);
}

void free(void* block)
{
    // The size must be read while the block still exists.
    Uncounted(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return Admits(size) ? Counted(__libc_memalign(alignment, size)) : nullptr;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    // Goes through memalign above, which does the counting, so it must not count again.
    return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    void* block = memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *result = block;
    return 0;
}

} // extern "C"

#endif

namespace mlt::test {

bool CanRefuseAllocations()
{
#ifdef MLT_SANITIZER_ALLOCATOR
    return false;
#else
    return true;
#endif
}

HeapUse MeasureHeap(const std::function<void()>& work, std::int64_t ceiling)
{
    const std::int64_t start = g_heldBytes.load();
    g_peakBytes.store(start);
    g_refused.store(false);
    // The ceiling is relative to what is held now: 1000 held and a ceiling of 5000 give 6000. The
    // comparison keeps the default, the largest value, from overflowing when start is added.
    g_ceilingBytes.store(ceiling > std::numeric_limits<std::int64_t>::max() - start ? ceiling : start + ceiling);
    work();
    g_ceilingBytes.store(std::numeric_limits<std::int64_t>::max());
    return HeapUse{g_peakBytes.load() - start, g_refused.load()};
}

} // namespace mlt::test
