// A thumbnail held from stored JPEG bytes takes no memory for a picture its bytes only declare.

#include "AllocationMeter.h"
#include "ThumbnailImage.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A JPEG of 16 × 16 pixels whose frame header declares side × side.
std::vector<BYTE> JpegDeclaring(unsigned side)
{
    const CxImage picture(16, 16, 24, kImageTypeJpg);
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_TRUE(picture.Encode(buffer, size, kImageTypeJpg));
    std::vector<BYTE> jpeg(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    const BYTE frameMarker[] = {0xFF, 0xC0};
    const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(frameMarker), std::end(frameMarker));
    EXPECT_NE(jpeg.end(), frame);
    // Height and width, big-endian, after the segment's length and precision.
    for (const std::size_t at : {5u, 7u}) {
        frame[at] = static_cast<BYTE>(side >> 8);
        frame[at + 1] = static_cast<BYTE>(side);
    }
    return jpeg;
}

} // namespace

TEST(ThumbnailMemory, BytesDeclaringAHugePictureAreRefusedBeforeItsMemoryIsTaken)
{
    if (!mlt::test::CanRefuseAllocations())
        GTEST_SKIP() << "a sanitizer's allocator leaves the meter no way to refuse an allocation";
    // Beyond this an allocation fails, as it would on a machine without the memory: thrown from a thumbnail
    // worker, that failure would end the program.
    constexpr std::int64_t kCeiling = std::int64_t{256} << 20;
    for (const unsigned side : {12000u, 65500u}) {
        SCOPED_TRACE(side);
        const std::vector<BYTE> jpeg = JpegDeclaring(side);
        bool loaded = true;
        const mlt::test::HeapUse heap = mlt::test::MeasureHeap(
            [&] {
                CThumbnailImage image;
                loaded = image.LoadFromMemory(jpeg.data(), static_cast<int>(jpeg.size())) != FALSE;
            },
            kCeiling);
        EXPECT_FALSE(heap.refused);
        EXPECT_FALSE(loaded);
    }
}
