/*
 * Turns pictures in memory into JPEG bytes for the tests and hands out one picture server that the
 * whole test program shares.
 */
#include "FaceTestPictures.h"

#include "PortraitCanvas.h"

#include <gtest/gtest.h>

namespace mlt::test {

std::string JpegBytes(const CxImage& picture)
{
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_TRUE(picture.Encode(buffer, size, kImageTypeJpg));
    std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    // The string holds its own copy by now, so the encoder's buffer can go.
    CxImage::FreeMemory(buffer);
    return bytes;
}

std::string AstronautJpeg()
{
    return JpegBytes(faces_test::PortraitCanvas(416, 416, {{"astronaut.png", 0, 0, 416}}));
}

CServiceDouble& FreshPictureServer()
{
    static CServiceDouble server;
    server.Reset();
    return server;
}

} // namespace mlt::test
