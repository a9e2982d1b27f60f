// Our detector against OpenCV's own cascade detector, loaded with the trained files our built-in cascades were
// converted from, on real photographs. The detections are printed side by side.

#include "FaceDetector.h"
#include "TestPictures.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

using namespace faces_test;

namespace {

cv::CascadeClassifier LoadOpenCvCascade(const char* file)
{
    cv::CascadeClassifier cascade(std::string(MLT_OPENCV_CASCADES) + "/" + file);
    EXPECT_FALSE(cascade.empty()) << file;
    return cascade;
}

// OpenCV's detections in a region of the grey picture, with the parameters our search uses there.
std::vector<cv::Rect> OpenCvDetect(
    cv::CascadeClassifier& cascade, const cv::Mat& grey, cv::Rect region, int minNeighbours, cv::Size minSize)
{
    std::vector<cv::Rect> found;
    cascade.detectMultiScale(grey(region), found, 1.1, minNeighbours, 0, minSize);
    for (cv::Rect& r : found)
        r += region.tl();
    return found;
}

std::string Describe(const cv::Rect& r)
{
    return r.empty() ? std::string("-") : cv::format("%d,%d %dx%d", r.x, r.y, r.width, r.height);
}

std::string Describe(const std::vector<cv::Rect>& rects)
{
    std::string text;
    for (const cv::Rect& r : rects)
        text += (text.empty() ? "" : "; ") + Describe(r);
    return text.empty() ? "-" : text;
}

double BestOverlap(const cv::Rect& ours, const std::vector<cv::Rect>& theirs)
{
    double best = 0;
    for (const cv::Rect& r : theirs)
        best = std::max(best, Overlap(ours, r));
    return best;
}

class OpenCvComparison : public ::testing::TestWithParam<const char*> {
protected:
    // One thread, as the benchmark runs it; this also keeps OpenCV's own worker threads out of the way of the
    // thread sanitizer.
    OpenCvComparison() { cv::setNumThreads(1); }

    cv::CascadeClassifier m_face = LoadOpenCvCascade("haarcascade_frontalface_default.xml");
    cv::CascadeClassifier m_eye = LoadOpenCvCascade("haarcascade_eye.xml");
    cv::CascadeClassifier m_mouth = LoadOpenCvCascade("haarcascade_smile.xml");
};

TEST_P(OpenCvComparison, FacesEyesAndMouthsAreFoundWhereOpenCvFindsThem)
{
    cv::Mat picture = LoadTestPicture(GetParam());
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    ImageBuffer image = BufferOf(picture);
    FaceDetectResult ours;
    ASSERT_EQ(DetectFaces(&image, &ours, 0, 0), 0);
    std::vector<cv::Rect> theirFaces = OpenCvDetect(m_face, grey, cv::Rect(0, 0, grey.cols, grey.rows), 2, {28, 28});

    std::printf("%-14s %-6s %-24s %s\n", "picture", "part", "ours", "OpenCV");
    std::printf("%-14s %-6s %-24s %s\n", GetParam(), "faces", std::to_string(ours.count).c_str(),
        std::to_string(theirFaces.size()).c_str());
    ASSERT_EQ(ours.count, static_cast<int>(theirFaces.size()));
    for (int i = 0; i < ours.count; ++i) {
        const cv::Rect face = RectOf(ours.faces[i]);
        const cv::Rect* theirs = nullptr;
        for (const cv::Rect& r : theirFaces)
            if (Overlap(face, r) > 0.8)
                theirs = &r;
        ASSERT_NE(theirs, nullptr) << "our face " << Describe(face) << " is not OpenCV's";
        // OpenCV's eye and mouth detectors in the same regions of the face as ours search.
        const int side = std::max(16, static_cast<int>(0.18 * face.width + 0.5));
        const std::vector<cv::Rect> theirEyes = OpenCvDetect(
            m_eye, grey, cv::Rect(face.x, face.y, face.width, static_cast<int>(0.55 * face.height)), 5, {side, side});
        const cv::Rect mouthRegion(
            face.x, face.y + static_cast<int>(0.35 * face.height), face.width, static_cast<int>(0.65 * face.height));
        const std::vector<cv::Rect> theirMouths = OpenCvDetect(m_mouth, grey, mouthRegion, 5,
            {static_cast<int>(std::max(15.0, 0.2 * face.width)), static_cast<int>(std::max(15.0, 0.2 * face.height))});
        const cv::Rect left = RectOf(ours.leftEyes[i]), right = RectOf(ours.rightEyes[i]);
        const cv::Rect mouth = RectOf(ours.mouths[i]);
        std::printf("%-14s %-6s %-24s %s\n", "", "face", Describe(face).c_str(), Describe(*theirs).c_str());
        std::printf("%-14s %-6s %-24s %s\n", "", "eyes", (Describe(left) + "; " + Describe(right)).c_str(),
            Describe(theirEyes).c_str());
        std::printf("%-14s %-6s %-24s %s\n", "", "mouth", Describe(mouth).c_str(), Describe(theirMouths).c_str());
        // Where OpenCV finds an eye ours must be there; ours may still find one where OpenCV's strict search
        // finds none (behind glasses), since ours falls back to weaker levels of the cascade.
        const int middle = face.x + face.width / 2;
        const auto onSide = [&](bool leftSide) {
            std::vector<cv::Rect> side;
            for (const cv::Rect& r : theirEyes)
                if ((r.x + r.width / 2 < middle) == leftSide)
                    side.push_back(r);
            return side;
        };
        for (const auto& [ourEye, theirSide] : {std::pair(left, onSide(true)), std::pair(right, onSide(false))})
            EXPECT_TRUE(theirSide.empty() || BestOverlap(ourEye, theirSide) > 0.6) << "eye " << Describe(ourEye);
        EXPECT_GT(BestOverlap(mouth, theirMouths), 0.6) << "mouth " << Describe(mouth);
    }
}

INSTANTIATE_TEST_SUITE_P(Photographs, OpenCvComparison, ::testing::Values("astronaut.png", "officer.png", "cat.png"),
    [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

} // namespace
