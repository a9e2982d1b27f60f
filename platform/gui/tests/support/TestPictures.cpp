/*
 * Copies the encoder's output into a vector and gives the buffer back through CxImage::FreeMemory,
 * so callers own plain bytes.
 */
#include "TestPictures.h"

#include <gtest/gtest.h>

namespace mlt::test {

std::vector<BYTE> JpegOf(const CxImage& picture)
{
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_TRUE(picture.Encode(buffer, size, kImageTypeJpg));
    std::vector<BYTE> bytes(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    return bytes;
}

} // namespace mlt::test
