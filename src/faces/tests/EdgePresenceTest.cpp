#include "EdgePresence.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <random>

namespace {

bool HoldsEdge(const cv::Mat& edges, const cv::Rect& r)
{
    return cv::countNonZero(edges(r)) > 0;
}

bool Holds(const CEdgePresence& presence, int x, int y)
{
    return presence.Holds(presence.Row(y), x);
}

} // namespace

// One edge pixel at a time, in and just outside a rectangle three tiles wide and two high: its border rows and
// columns, and the rows and columns where one tile ends and the next begins.
TEST(EdgePresence, OneEdgePixelIsFoundExactlyInsideTheRectangleAcrossItsTiles)
{
    const cv::Rect rectangle(5, 7, 600, 300);
    const int x = 11, y = 13;
    const cv::Point inside[]
        = {{0, 0}, {599, 299}, {599, 0}, {0, 299}, {254, 254}, {255, 255}, {254, 255}, {510, 100}, {509, 254}};
    const cv::Point outside[] = {{-1, 0}, {0, -1}, {600, 10}, {10, 300}, {-1, -1}, {600, 300}};
    cv::Mat edges(340, 640, CV_8UC1);
    for (const auto& [points, expected] : {std::pair{std::begin(inside), true}, {std::begin(outside), false}}) {
        const auto end = expected ? std::end(inside) : std::end(outside);
        for (auto p = points; p != end; ++p) {
            edges.setTo(0);
            edges.at<unsigned char>(y + rectangle.y + p->y, x + rectangle.x + p->x) = 255;
            CvMat header = cvMat(edges);
            CEdgePresence presence(&header);
            presence.SetRectangle(cvRect(rectangle.x, rectangle.y, rectangle.width, rectangle.height));
            EXPECT_EQ(Holds(presence, x, y), expected) << "edge at " << p->x << ", " << p->y;
        }
    }
}

// 65536 edge pixels, a count that 16 bits take for none, in one rectangle; and random sparse edges against the
// pixels themselves, for rectangles of one tile and of many.
TEST(EdgePresence, CountsThatWrapInSixteenBitsAndRandomEdgesAgreeWithThePixels)
{
    cv::Mat edges = cv::Mat::zeros(700, 700, CV_8UC1);
    edges(cv::Rect(100, 100, 256, 256)).setTo(255);
    CvMat header = cvMat(edges);
    {
        CEdgePresence presence(&header);
        presence.SetRectangle(cvRect(0, 0, 400, 400));
        EXPECT_TRUE(Holds(presence, 50, 50));
        presence.SetRectangle(cvRect(0, 356, 400, 300));
        EXPECT_FALSE(Holds(presence, 50, 0));
    }

    std::mt19937 random(7);
    edges.setTo(0);
    std::uniform_int_distribution<int> place(0, 699);
    for (int i = 0; i < 40; ++i)
        edges.at<unsigned char>(place(random), place(random)) = 255;
    CEdgePresence presence(&header);
    int found = 0;
    for (const cv::Rect& rectangle : {cv::Rect(3, 4, 30, 20), cv::Rect(40, 30, 300, 520)}) {
        presence.SetRectangle(cvRect(rectangle.x, rectangle.y, rectangle.width, rectangle.height));
        for (int y = 0; y + rectangle.y + rectangle.height <= edges.rows; y += 7) {
            for (int x = 0; x + rectangle.x + rectangle.width <= edges.cols; x += 5) {
                const bool expected = HoldsEdge(edges, rectangle + cv::Point(x, y));
                ASSERT_EQ(Holds(presence, x, y), expected) << rectangle << " at " << x << ", " << y;
                found += expected ? 1 : 0;
            }
        }
    }
    EXPECT_GT(found, 100);
}
