// The segmenter on a 12-megapixel photograph: the cut at its working size agrees with OpenCV's on the same
// working picture, and the masks of every test photograph stay exactly what they were when the speed work on the
// cut began.

#include "ForegroundSegmenter.h"
#include "ReferenceCut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>

namespace {

TEST(ForegroundSegmenterOnPhotographs, TwelveMegapixelsAgreeWithTheReference)
{
    const mlt::test::TestPicture& small = mlt::test::kTestPictures[0];
    const cv::Mat photograph = mlt::test::TwelveMegapixelPhotograph(mlt::test::LoadTestPicture(small.name));
    const mlt::test::TestPicture rect = mlt::test::Enlarged(small, mlt::test::kTwelveMegapixelFactor);
    CForegroundSegmenter segmenter;
    ASSERT_TRUE(segmenter.Copy(mlt::test::ToPicture(photograph)));
    CxImage output(segmenter);

    ASSERT_EQ(CutResult::Done, segmenter.Segment(&output, rect.left, rect.top, rect.right, rect.bottom));
    ASSERT_EQ(4000, segmenter.Mask().Width());
    ASSERT_EQ(3000, segmenter.Mask().Height());
    const cv::Mat ours = mlt::test::ForegroundOf(segmenter.Engine()->BackgroundMask());
    ASSERT_EQ(1000, ours.cols);
    ASSERT_EQ(750, ours.rows);

    CxImage working;
    ASSERT_TRUE(segmenter.IppResize(1000, 750, kResampleLinear, &working));
    const float scale = CForegroundSegmenter::WorkingScale(segmenter.GetWidth(), segmenter.GetHeight());
    const cv::Mat reference
        = mlt::test::CutOpenCv(mlt::test::FromPicture(working), mlt::test::Enlarged(rect, scale), 6);
    const double overlap = mlt::test::IntersectionOverUnion(ours, reference);
    std::cout << "intersection over union at the working size: " << overlap << "\n";
    EXPECT_GE(overlap, 0.85);
}

// 64-bit FNV-1a over the mask's floats as stored.
std::uint64_t Fingerprint(const PixelGrid<float>& mask)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t p = 0; p < mask.Size(); ++p) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &mask[p], sizeof bits);
        for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
            hash ^= bits & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The cut is an exact computation over floats; making it faster must not move a single pixel of the working
// mask nor a single value of the full-size one.
TEST(ForegroundSegmenterOnPhotographs, TwelveMegapixelMasksStayBitForBitTheSame)
{
    struct Expected {
        std::uint64_t working;
        std::uint64_t fullSize;
    };
    const Expected expected[] = {
        {0xb69ba8adcf9a4368ull, 0x122c28c166430658ull}, // coffee
        {0xf49e1f85522f4b95ull, 0x4bc86c38e4b74adfull}, // astronaut
        {0x513be26b97afc255ull, 0xd72929b42803b57eull}, // rocket
    };
    ASSERT_EQ(std::size(expected), std::size(mlt::test::kTestPictures));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const mlt::test::TestPicture& small = mlt::test::kTestPictures[i];
        SCOPED_TRACE(small.name);
        const mlt::test::TestPicture rect = mlt::test::Enlarged(small, mlt::test::kTwelveMegapixelFactor);
        CForegroundSegmenter segmenter;
        ASSERT_TRUE(segmenter.Copy(
            mlt::test::ToPicture(mlt::test::TwelveMegapixelPhotograph(mlt::test::LoadTestPicture(small.name)))));
        CxImage output(segmenter);
        ASSERT_EQ(CutResult::Done, segmenter.Segment(&output, rect.left, rect.top, rect.right, rect.bottom));
        EXPECT_EQ(expected[i].working, Fingerprint(segmenter.Engine()->BackgroundMask()));
        EXPECT_EQ(expected[i].fullSize, Fingerprint(segmenter.Mask()));
    }
}

} // namespace
