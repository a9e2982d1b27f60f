/*
 * Tests the allocator of thumbnail blocks: blocks must not overlap, emptied chunks must be reused
 * or unmapped, threads may use it together, and misuse must show under AddressSanitizer. The first
 * test fills its blocks through FilledBlocks and reads them back through ExpectFilled once they
 * all exist, so a later block laid over an earlier one is noticed. The chunk tests compare
 * readings of ThumbnailChunkBytes and ask the kernel through IsMapped. The allocator is reached
 * through free functions, so tests in one process share its chunks and must not count on a fresh
 * start.
 */
#include "ThumbnailBlocks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The size of a 160 × 120 thumbnail with its bitmap header: some 35 share a chunk.
constexpr std::size_t kThumbnailBytes = 160 * 120 * 3 + 40;

std::vector<ThumbnailBlock> FilledBlocks(const std::vector<std::size_t>& sizes)
{
    std::vector<ThumbnailBlock> blocks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        blocks.push_back(AllocateThumbnailBlock(sizes[i]));
        // The fill is the low byte of the index. The caller passes 150 + 8 + 40 = 198 sizes, so no
        // two blocks carry the same value.
        std::memset(blocks.back().get(), static_cast<int>(i & 0xFF), sizes[i]);
    }
    return blocks;
}

void ExpectFilled(const std::vector<ThumbnailBlock>& blocks, const std::vector<std::size_t>& sizes)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const unsigned char* block = blocks[i].get();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << "block " << i;
        // A step of 997 samples a block cheaply: 58 reads for a thumbnail of 57640 bytes.
        for (std::size_t at = 0; at < sizes[i]; at += 997)
            ASSERT_EQ(block[at], i & 0xFF) << "block " << i << " byte " << at;
        // The last byte is read separately, since the step may jump over it. A size of zero would
        // wrap here, so sizes must be at least 1.
        ASSERT_EQ(block[sizes[i] - 1], i & 0xFF) << "block " << i;
    }
}

// Asks the kernel about the page around the address without touching it, so a released address may
// be passed. mincore fails with ENOMEM for a page that is not mapped.
bool IsMapped(const void* address)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    // Cleared first, so that the errno a caller reads after a false answer comes from this mincore
    // call.
    errno = 0;
    return mincore(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) & ~(page - 1)), page, &resident)
        == 0;
}

TEST(ThumbnailBlocks, BlocksOfManySizesKeepTheirOwnBytes)
{
    // Thumbnails across several chunks, odd sizes, blocks at a chunk's limit and blocks too large to share one.
    std::vector<std::size_t> sizes(150, kThumbnailBytes);
    for (const std::size_t size : {1u, 3u, 17u, 4095u, 65537u, 512u * 1024u, 512u * 1024u + 1u, 3u * 1024u * 1024u})
        sizes.push_back(size);
    // From 1000 to 309841 bytes in odd steps, so that block ends fall on changing offsets and the
    // alignment check has something to find.
    for (std::size_t i = 0; i < 40; ++i)
        sizes.push_back(1000 + i * 7919);
    const std::vector<ThumbnailBlock> blocks = FilledBlocks(sizes);
    ExpectFilled(blocks, sizes);
}

TEST(ThumbnailBlocks, EmptiedChunksServeTheNextThumbnailsAndTheRestGoBack)
{
    // Some sixty megabytes: far more chunks than are kept.
    constexpr int kThumbnails = 1000;
    std::vector<ThumbnailBlock> blocks;
    blocks.reserve(kThumbnails);
    for (int i = 0; i < kThumbnails; ++i)
        blocks.push_back(AllocateThumbnailBlock(kThumbnailBytes));
    const ThumbnailBlock kept = AllocateThumbnailBlock(kThumbnailBytes);
    // Past the chunks kept, and in none of the kept block's.
    const unsigned char* middle = blocks[kThumbnails / 2].get();
    const std::size_t mappedWhenFull = ThumbnailChunkBytes();

    // Resetting keeps the vector's thousand entries as null blocks; the loop further down fills
    // the first hundred again.
    for (ThumbnailBlock& block : blocks)
        block.reset();

    const std::size_t mappedAfterRelease = ThumbnailChunkBytes();
    EXPECT_LT(mappedAfterRelease, mappedWhenFull / 2);
    EXPECT_FALSE(IsMapped(middle));
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_TRUE(IsMapped(kept.get()));

    // What was kept takes the next hundred thumbnails without mapping more.
    for (int i = 0; i < 100; ++i)
        blocks[static_cast<std::size_t>(i)] = AllocateThumbnailBlock(kThumbnailBytes);
    EXPECT_EQ(ThumbnailChunkBytes(), mappedAfterRelease);
}

TEST(ThumbnailBlocks, TheChunkInUseStartsOverWhenItEmpties)
{
    // Forty thumbnails overflow a chunk: the chunk in use then holds no block but theirs.
    std::vector<ThumbnailBlock> filler;
    filler.reserve(40);
    for (int i = 0; i < 40; ++i)
        filler.push_back(AllocateThumbnailBlock(kThumbnailBytes));
    filler.clear();
    ThumbnailBlock block = AllocateThumbnailBlock(kThumbnailBytes);
    const unsigned char* address = block.get();
    // Released before the next call: assigning directly would allocate the new block while the old
    // one still occupied the chunk.
    block.reset();

    block = AllocateThumbnailBlock(kThumbnailBytes);

    EXPECT_EQ(block.get(), address);
}

TEST(ThumbnailBlocks, ThreadsAllocateAndReleaseAtOnce)
{
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    // Sized before the threads start. A thread adds to its own element and no other, so no lock is
    // needed, and the counts are read after the joins.
    std::vector<int> faults(kThreads, 0);
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([thread, &faults] {
            for (int round = 0; round < 20; ++round) {
                std::vector<ThumbnailBlock> blocks;
                for (int i = 0; i < 30; ++i) {
                    blocks.push_back(AllocateThumbnailBlock(kThumbnailBytes / 8));
                    // Blocks of 57640 / 8 = 7205 bytes carry their thread's number, so memory
                    // handed to two threads at once shows the wrong one.
                    std::memset(blocks.back().get(), thread, kThumbnailBytes / 8);
                }
                for (const ThumbnailBlock& block : blocks)
                    faults[static_cast<std::size_t>(thread)] += block[kThumbnailBytes / 8 - 1] != thread;
                // Release every other block first, so that chunks empty while others carve from them.
                for (std::size_t i = 0; i < blocks.size(); i += 2)
                    blocks[i].reset();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(kThreads, 0));
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ThumbnailBlocksDeathTest, AnOverrunOrAUseAfterReleaseIsCaughtUnderAddressSanitizer)
{
    const auto overrun = [] {
        const ThumbnailBlock block = AllocateThumbnailBlock(kThumbnailBytes);
        const ThumbnailBlock next = AllocateThumbnailBlock(kThumbnailBytes);
        block[kThumbnailBytes] = 1;
    };
    // EXPECT_DEATH runs the write in a child process, so this process goes on. AddressSanitizer
    // reports use-after-poison for memory a program has poisoned itself, unlike the report for
    // freed heap memory.
    EXPECT_DEATH(overrun(), "use-after-poison");
    const auto useAfterRelease = [] {
        // Another live block keeps the chunk from starting over.
        const ThumbnailBlock kept = AllocateThumbnailBlock(kThumbnailBytes);
        ThumbnailBlock block = AllocateThumbnailBlock(kThumbnailBytes);
        // The raw pointer is taken before the reset, which leaves block null.
        unsigned char* const pixels = block.get();
        block.reset();
        pixels[0] = 1;
    };
    EXPECT_DEATH(useAfterRelease(), "use-after-poison");
}
#endif

} // namespace
