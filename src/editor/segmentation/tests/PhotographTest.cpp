// The segmenter on a 12-megapixel photograph: the cut at its working size agrees with OpenCV's on the same
// working picture.

#include "ForegroundSegmenter.h"
#include "ReferenceCut.h"

#include <gtest/gtest.h>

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

} // namespace
