/*
 * Checks that large vector blocks begin on a huge page boundary, that values survive moves between
 * small and large blocks, and that an overflowing size throws.
 */
#include "LargeAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace {

TEST(LargeAllocator, LargeBlocksStartOnHugePagesAndKeepTheirValues)
{
    struct Case {
        const char* name;
        std::size_t count;
        bool onHugePage;
    };
    // With a four-byte int, the second case is four bytes short of a huge page and the third
    // exactly fills one.
    const Case cases[] = {
        {"small", 1000, false},
        {"just below 2 MB", mlt::kHugePageBytes / sizeof(int) - 1, false},
        {"2 MB", mlt::kHugePageBytes / sizeof(int), true},
        {"odd size of several huge pages", 3 * mlt::kHugePageBytes / sizeof(int) + 7, true},
    };
    for (const Case& c : cases) {
        mlt::LargeVector<int> values(c.count);
        std::iota(values.begin(), values.end(), 0);
        // Small blocks are not checked, since one may land on such a boundary by chance.
        if (c.onHugePage) {
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(values.data()) % mlt::kHugePageBytes) << c.name;
        }
        // Growing moves the values between the two kinds of block.
        values.resize(2 * c.count + 1);
        EXPECT_EQ(static_cast<int>(c.count - 1), values[c.count - 1]) << c.name;
        values.resize(1);
        values.shrink_to_fit();
        EXPECT_EQ(0, values[0]) << c.name;
    }
}

TEST(LargeAllocator, ImpossibleSizesThrow)
{
    mlt::LargeAllocator<double> allocator;
    // About 2^62 doubles of eight bytes need some 2^65 bytes, which a 64-bit size would wrap.
    EXPECT_THROW(static_cast<void>(allocator.allocate(static_cast<std::size_t>(-1) / 4)), std::bad_array_new_length);
}

} // namespace
