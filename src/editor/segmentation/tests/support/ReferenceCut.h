#pragma once
// Real photographs of the test data and the two cuts compared on them: ours and OpenCV's, which serves only as
// the reference.

#include "FloatColor.h"
#include "PixelGrid.h"
#include "xImage.h"

#include <opencv2/core.hpp>
#include <optional>
#include <string>

namespace mlt::test {

// A photograph of tests/data with a rectangle around its object (both corners inclusive).
struct TestPicture {
    const char* name; // constant, so that benchmarks can register at start-up
    int left;
    int top;
    int right;
    int bottom;
};

extern const TestPicture kTestPictures[3];

// The picture as OpenCV reads it (8-bit, blue-green-red).
cv::Mat LoadTestPicture(const std::string& name);

// The engine's colours: each channel divided by 256, as the segmentation driver prepares them.
PixelGrid<FloatColor> ToColorGrid(const cv::Mat& picture);

// A 12-megapixel photograph (4000 x 3000) made from a test photograph enlarged 12.5 times, with the noise of a
// camera's sensor, and a rectangle enlarged alike.
constexpr double kTwelveMegapixelFactor = 12.5;
cv::Mat TwelveMegapixelPhotograph(const cv::Mat& picture);
TestPicture Enlarged(const TestPicture& rect, double factor);

// Between OpenCV's pictures (rows from the top) and the image library's (rows from the bottom), 24-bit.
CxImage ToPicture(const cv::Mat& picture);
cv::Mat FromPicture(const CxImage& picture);

// 255 where the mask (rows from the top, above 0.5 for background) is foreground, 0 elsewhere.
cv::Mat ForegroundOf(const PixelGrid<float>& mask);

// 255 where the pixel is foreground, 0 elsewhere.
struct OurCut {
    cv::Mat foreground;
    int cuts;
};
std::optional<OurCut> CutOurs(const cv::Mat& picture, const TestPicture& rect);
cv::Mat CutOpenCv(const cv::Mat& picture, const TestPicture& rect, int iterations);

double IntersectionOverUnion(const cv::Mat& a, const cv::Mat& b);

} // namespace mlt::test
