#pragma once
// The real photographs of tests/data and the detector's view of a picture held by OpenCV.

#include "FaceDetector.h"

#include <opencv2/core/mat.hpp>

#include <string>

namespace faces_test {

// A picture of tests/data, blue-green-red; fails the test when it cannot be read.
cv::Mat LoadTestPicture(const std::string& name);

// The picture's pixels as the detector reads them; the picture keeps them.
ImageBuffer BufferOf(cv::Mat& picture);

// Rebuilds a face box (right and bottom one past) as a rectangle.
cv::Rect RectOf(const FaceBox& box);

// Intersection over union of two rectangles, 0 when either is empty.
double Overlap(const cv::Rect& a, const cv::Rect& b);

} // namespace faces_test
