#include "ThumbnailBlocks.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace {

constexpr std::size_t kChunkSize = std::size_t{2} << 20;
// Larger blocks would leave too much of a chunk's end unused.
constexpr std::size_t kLargestSharedBlock = kChunkSize / 4;
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// Emptied chunks kept for the next thumbnails, their pages still mapped: a folder switch releases the old
// folder's thumbnails just before the new folder's arrive.
constexpr std::size_t kSpareChunks = 8;

struct Chunk;

// Precedes every block: the chunk it was carved from, or none for a block of the heap, and the block's size.
//
// Under AddressSanitizer a chunk's memory is poisoned but for its live blocks, prefixes included, so that an
// overrun into the next block's prefix or a use after release is caught as on the heap.
struct alignas(kAlignment) BlockPrefix {
    Chunk* chunk;
    std::size_t size;
};

// The head of a chunk; its blocks follow.
struct alignas(kAlignment) Chunk {
    std::size_t used;
    std::size_t liveBlocks;
    Chunk* nextSpare;
};

constexpr std::size_t RoundUp(std::size_t size)
{
    return (size + kAlignment - 1) & ~(kAlignment - 1);
}

// A mapping of one chunk, aligned on its size so that a huge page can back it. The pages are mapped in one call:
// faulting them one at a time is the cost these chunks exist to avoid. Kernels without huge pages or without the
// request to map at once fault the pages as they come.
Chunk* MapChunk()
{
    void* mapped = mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kChunkSize - 1) & ~(kChunkSize - 1);
    const std::size_t head = aligned - start;
    if (head > 0)
        munmap(mapped, head);
    if (const std::size_t tail = kChunkSize - head; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + kChunkSize), tail);
    auto* const chunk = reinterpret_cast<void*>(aligned);
    madvise(chunk, kChunkSize, MADV_HUGEPAGE);
    madvise(chunk, kChunkSize, MADV_POPULATE_WRITE);
    auto* const chunkHead = new (chunk) Chunk{sizeof(Chunk), 0, nullptr};
    ASAN_POISON_MEMORY_REGION(chunkHead + 1, kChunkSize - sizeof(Chunk));
    return chunkHead;
}

class CChunkStore {
public:
    unsigned char* Carve(std::size_t size)
    {
        const std::size_t needed = sizeof(BlockPrefix) + RoundUp(size);
        const std::lock_guard hold(m_lock);
        if (!m_current || m_current->used + needed > kChunkSize) {
            if (m_current && m_current->liveBlocks == 0) {
                m_current->used = sizeof(Chunk);
            } else {
                m_current = TakeChunk();
            }
        }
        auto* const prefix
            = reinterpret_cast<BlockPrefix*>(reinterpret_cast<unsigned char*>(m_current) + m_current->used);
        m_current->used += needed;
        ++m_current->liveBlocks;
        ASAN_UNPOISON_MEMORY_REGION(prefix, sizeof(BlockPrefix) + size);
        *prefix = BlockPrefix{m_current, size};
        ASAN_POISON_MEMORY_REGION(prefix, sizeof(BlockPrefix));
        return reinterpret_cast<unsigned char*>(prefix + 1);
    }

    void Release(Chunk* chunk)
    {
        const std::lock_guard hold(m_lock);
        if (--chunk->liveBlocks > 0)
            return;
        // The chunk in use starts over instead, its pages already mapped.
        if (chunk == m_current) {
            chunk->used = sizeof(Chunk);
        } else if (m_spareCount < kSpareChunks) {
            chunk->nextSpare = m_spares;
            m_spares = chunk;
            ++m_spareCount;
        } else {
            // Memory mapped later at these addresses must not look poisoned.
            ASAN_UNPOISON_MEMORY_REGION(chunk, kChunkSize);
            munmap(chunk, kChunkSize);
            --m_chunks;
        }
    }

    std::size_t MappedBytes()
    {
        const std::lock_guard hold(m_lock);
        return m_chunks * kChunkSize;
    }

private:
    Chunk* TakeChunk()
    {
        if (Chunk* const spare = m_spares) {
            m_spares = spare->nextSpare;
            --m_spareCount;
            spare->used = sizeof(Chunk);
            return spare;
        }
        Chunk* const chunk = MapChunk();
        ++m_chunks;
        return chunk;
    }

    std::mutex m_lock;
    // Blocks are carved from this chunk until it is full; earlier chunks only wait for their blocks' release.
    Chunk* m_current = nullptr;
    Chunk* m_spares = nullptr;
    std::size_t m_spareCount = 0;
    // Every chunk mapped: in use, waiting for its blocks, or spare.
    std::size_t m_chunks = 0;
};

// Thumbnails held by objects of static lifetime are released after every other static object is gone.
static_assert(std::is_trivially_destructible_v<CChunkStore>);

CChunkStore& ChunkStore()
{
    static CChunkStore store;
    return store;
}

} // namespace

ThumbnailBlock AllocateThumbnailBlock(std::size_t size)
{
    if (size <= kLargestSharedBlock)
        return ThumbnailBlock(ChunkStore().Carve(size));
    auto* const prefix = static_cast<BlockPrefix*>(::operator new(sizeof(BlockPrefix) + size));
    *prefix = BlockPrefix{nullptr, size};
    return ThumbnailBlock(reinterpret_cast<unsigned char*>(prefix + 1));
}

void ThumbnailBlockRelease::operator()(unsigned char* block) const noexcept
{
    auto* const prefix = reinterpret_cast<BlockPrefix*>(block) - 1;
    ASAN_UNPOISON_MEMORY_REGION(prefix, sizeof(BlockPrefix));
    const BlockPrefix read = *prefix;
    if (!read.chunk) {
        ::operator delete(prefix);
        return;
    }
    ASAN_POISON_MEMORY_REGION(prefix, sizeof(BlockPrefix) + read.size);
    ChunkStore().Release(read.chunk);
}

std::size_t ThumbnailChunkBytes()
{
    return ChunkStore().MappedBytes();
}
