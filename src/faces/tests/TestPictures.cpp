/*
 * Reads test photographs through OpenCV and converts between its types and the detector's.
 * BufferOf copies no pixels, so the picture must outlive the buffer.
 */
#include "TestPictures.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace faces_test {

cv::Mat LoadTestPicture(const std::string& name)
{
    cv::Mat picture = cv::imread(std::string(MLT_FACES_TEST_DATA) + "/" + name, cv::IMREAD_COLOR);
    EXPECT_FALSE(picture.empty()) << "cannot read " << name;
    return picture;
}

ImageBuffer BufferOf(cv::Mat& picture)
{
    return ImageBuffer{3, picture.cols, picture.rows, picture.data, static_cast<int>(picture.step)};
}

cv::Rect RectOf(const FaceBox& box)
{
    return cv::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

double Overlap(const cv::Rect& a, const cv::Rect& b)
{
    // Two 10 x 10 squares shifted by 5 columns share 50 of 150 pixels, which gives 0.33.
    const double united = a.area() + b.area() - (a & b).area();
    return united > 0 ? (a & b).area() / united : 0;
}

} // namespace faces_test
