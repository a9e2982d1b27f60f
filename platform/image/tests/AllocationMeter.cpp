#include "AllocationMeter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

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

[[maybe_unused]] void* Counted(void* block)
{
    if (block != nullptr) {
        const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
        const std::int64_t held = g_heldBytes.fetch_add(size) + size;
        std::int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
        while (held > peak && !g_peakBytes.compare_exchange_weak(peak, held))
            ;
    }
    return block;
}

[[maybe_unused]] void Uncounted(void* block)
{
    if (block != nullptr)
        g_heldBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)));
}

} // namespace

#ifndef MLT_SANITIZER_ALLOCATOR

extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size)
{
    return Counted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size)
{
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size)
{
    const std::size_t before = block != nullptr ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size != 0)
        return nullptr; // the block stays as it was
    g_heldBytes.fetch_sub(static_cast<std::int64_t>(before));
    return Counted(moved);
}

void free(void* block)
{
    Uncounted(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    void* block = Counted(__libc_memalign(alignment, size));
    if (block == nullptr)
        return ENOMEM;
    *result = block;
    return 0;
}

} // extern "C"

#endif

namespace mlt::test {

bool IsAllocationMeterAvailable()
{
#ifdef MLT_SANITIZER_ALLOCATOR
    return false;
#else
    return true;
#endif
}

std::int64_t PeakHeapGrowth(const std::function<void()>& work)
{
    const std::int64_t start = g_heldBytes.load();
    g_peakBytes.store(start);
    work();
    return g_peakBytes.load() - start;
}

} // namespace mlt::test
