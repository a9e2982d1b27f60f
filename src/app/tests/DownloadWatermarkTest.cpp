// The mark downloaded pictures get comes from the program's own resources and shows over any picture.

#include "DownloadWatermark.h"

#include "DownloadedPictures.h"
#include "xImage.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadWatermark, TheProgramsMarkLoadsWithATransparentGroundAndOpaqueArt)
{
    ASSERT_TRUE(LoadDownloadWatermark());
    const CxImage& mark = g_downloadWatermarkImage;
    EXPECT_EQ(112u, mark.GetWidth());
    EXPECT_EQ(28u, mark.GetHeight());
    // Rows count from the bottom: the top-right corner is ground, the photograph's frame is art.
    EXPECT_EQ(0, mark.GetPixelColor(111, 27).rgbReserved);
    EXPECT_GT(mark.GetPixelColor(15, 27 - 5).rgbReserved, 100);
    g_downloadWatermarkImage.Destroy();
}

} // namespace
