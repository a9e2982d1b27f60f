#include "KeptBlock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool KeptBlocksOverlap(const CKeptBlock& a, std::size_t aSize, const CKeptBlock& b, std::size_t bSize)
{
    return a.Data() < b.Data() + bSize && b.Data() < a.Data() + aSize;
}

} // namespace

// Two blocks of one kind held at once on one thread (a scan inside a scan) must never share memory, and a block
// larger than the thread's spare must not be handed the smaller one.
TEST(KeptBlock, BlocksHeldAtOnceAndLargerOnesGetMemoryOfTheirOwn)
{
    const std::size_t small = 1000;
    const std::size_t large = 5000;
    {
        const CKeptBlock spare(KeptBlockKind::EdgeMarks, small);
        std::fill_n(spare.Data(), small, std::byte{1});
    }
    const CKeptBlock first(KeptBlockKind::EdgeMarks, small);
    const CKeptBlock second(KeptBlockKind::EdgeMarks, small);
    EXPECT_FALSE(KeptBlocksOverlap(first, small, second, small));
    const CKeptBlock larger(KeptBlockKind::EdgeMarks, large);
    std::fill_n(larger.Data(), large, std::byte{2});
    EXPECT_FALSE(KeptBlocksOverlap(first, small, larger, large));
    EXPECT_FALSE(KeptBlocksOverlap(second, small, larger, large));
}

// A block given back is the next one of its kind on that thread: its pages are not fetched again.
TEST(KeptBlock, TheNextBlockOfAKindReusesTheLastOnesMemory)
{
    const std::byte* kept = nullptr;
    {
        const CKeptBlock block(KeptBlockKind::EdgeFollowing, 4096);
        kept = block.Data();
    }
    const CKeptBlock again(KeptBlockKind::EdgeFollowing, 1024);
    EXPECT_EQ(again.Data(), kept);
}
