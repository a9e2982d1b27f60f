// Our Canny edges against the library's, pixel for pixel, on photographs and on made-up pictures of every size
// from one pixel up: noise, smoothed noise and flat shapes.

#include "CannyEdges.h"
#include "TestPictures.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace faces_test;

namespace {

// The output starts out filled with 7, a value that is neither an edge nor a blank, so a pixel the
// function fails to write shows up as a difference. The CvMat headers only point at the pixels of
// the two pictures, so the result lands in the returned one.
cv::Mat EdgesOf(const cv::Mat& grey, int low, int high)
{
    cv::Mat edges(grey.size(), CV_8UC1, cv::Scalar(7));
    CvMat greyHeader = cvMat(grey), edgesHeader = cvMat(edges);
    FindCannyEdges(&greyHeader, &edgesHeader, low, high);
    return edges;
}

// Compares under two threshold pairs; a low threshold of 0 lets even the faintest gradients
// continue an edge. The comparison gives a mask of differing pixels, and not one may be set.
void ExpectLibraryEdges(const cv::Mat& grey, const std::string& what)
{
    for (const auto& [low, high] : {std::pair{0, 50}, std::pair{20, 90}}) {
        cv::Mat expected;
        cv::Canny(grey, expected, low, high, 3);
        const cv::Mat actual = EdgesOf(grey, low, high);
        EXPECT_EQ(cv::countNonZero(actual != expected), 0)
            << what << " " << grey.cols << " x " << grey.rows << ", thresholds " << low << " and " << high;
    }
}

TEST(CannyEdges, PhotographsGiveTheLibrarysEdges)
{
    for (const char* name : {"astronaut.png", "officer.png", "cat.png"}) {
        cv::Mat grey;
        cv::cvtColor(LoadTestPicture(name), grey, cv::COLOR_BGR2GRAY);
        ExpectLibraryEdges(grey, name);
        cv::Mat larger;
        cv::resize(grey, larger, cv::Size(613, 471), 0, 0, cv::INTER_CUBIC);
        ExpectLibraryEdges(larger, name);
        // A view into a larger picture, whose rows are further apart than its width.
        ExpectLibraryEdges(larger(cv::Rect(17, 9, 301, 222)), name);
    }
}

TEST(CannyEdges, MadeUpPicturesOfEverySizeGiveTheLibrarysEdges)
{
    // The fixed seed makes a failing picture number reproducible.
    cv::RNG random(7);
    for (int i = 0; i < 90; ++i) {
        // The first nine pictures take each size from 1 x 1 to 3 x 3, where nearly every pixel is
        // a border: number 5 is 3 wide and 2 high. After that the upper bounds are exclusive, so
        // sizes reach 159 x 119.
        const int cols = i < 9 ? 1 + i % 3 : random.uniform(1, 160);
        const int rows = i < 9 ? 1 + i / 3 : random.uniform(1, 120);
        cv::Mat grey(rows, cols, CV_8UC1);
        switch (i % 3) {
        case 0:
            random.fill(grey, cv::RNG::UNIFORM, 0, 256);
            break;
        case 1:
            random.fill(grey, cv::RNG::UNIFORM, 0, 256);
            cv::GaussianBlur(grey, grey, cv::Size(5, 5), random.uniform(0.5, 3.0));
            break;
        default:
            grey.setTo(random.uniform(0, 256));
            // Shapes may stick out over the border and are clipped there. The added 1 keeps the
            // rectangle from being empty in a picture one pixel wide or high.
            cv::rectangle(grey, cv::Rect(random.uniform(0, cols), random.uniform(0, rows), cols / 2 + 1, rows / 2 + 1),
                random.uniform(0, 256), cv::FILLED);
            cv::circle(grey, cv::Point(random.uniform(0, cols), random.uniform(0, rows)), random.uniform(1, 40),
                random.uniform(0, 256), cv::FILLED);
        }
        ExpectLibraryEdges(grey, "picture " + std::to_string(i));
    }
}

} // namespace
