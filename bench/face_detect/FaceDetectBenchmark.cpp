// The face search's cascade scan against OpenCV's cascade detector loaded with the trained file our face
// cascade was converted from: the same 640 x 480 grey picture, scale step 1.1, two neighbours, 28-pixel
// minimum, one thread.

#include "BuiltInCascades.h"
#include "HaarDetect.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr double kScaleFactor = 1.1;
constexpr int kMinNeighbours = 2;
constexpr int kMinSize = 28;
const cv::Size kPictureSize(640, 480);

cv::Mat LoadGrey(const std::string& name, int side)
{
    cv::Mat picture = cv::imread(std::string(MLT_FACES_TEST_DATA) + "/" + name, cv::IMREAD_GRAYSCALE);
    if (picture.empty())
        throw std::runtime_error("cannot read " + name);
    cv::resize(picture, picture, cv::Size(side, side), 0, 0, cv::INTER_AREA);
    return picture;
}

// The test photographs side by side, a mirrored row below, reflected out to 640 x 480: faces at two sizes
// and plenty of texture.
cv::Mat PortraitsPicture()
{
    cv::Mat row;
    cv::hconcat(
        std::vector<cv::Mat>{LoadGrey("astronaut.png", 210), LoadGrey("officer.png", 210), LoadGrey("cat.png", 210)},
        row);
    cv::Mat smaller, mirrored;
    cv::resize(row, smaller, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    cv::flip(smaller, mirrored, 1);
    cv::Mat bottom;
    cv::hconcat(smaller, mirrored, bottom);
    cv::Mat both;
    cv::vconcat(row, bottom(cv::Rect(0, 0, row.cols, bottom.rows)), both);
    cv::Mat picture;
    cv::copyMakeBorder(
        both, picture, 0, kPictureSize.height - both.rows, 0, kPictureSize.width - both.cols, cv::BORDER_REFLECT);
    return picture;
}

// Grain everywhere: edges in every window, so nothing is pruned before the cascade.
cv::Mat NoisePicture()
{
    cv::Mat picture(kPictureSize, CV_8UC1);
    cv::RNG(42).fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

void Ours(benchmark::State& state, const cv::Mat& grey)
{
    HaarCascadePtr cascade = BuildFaceCascade();
    CvMemStorage* storage = cvCreateMemStorage(0);
    CvMat image = cvMat(grey);
    int found = 0;
    for (auto _ : state) {
        cvClearMemStorage(storage);
        const CvSeq* faces = cvHaarDetectObjects(&image, &image, cascade.get(), storage, kScaleFactor, kMinNeighbours,
            CV_HAAR_DO_CANNY_PRUNING, kMinSize, kMinSize, 0);
        found = faces->total;
    }
    cvReleaseMemStorage(&storage);
    state.counters["faces"] = found;
}

void OpenCv(benchmark::State& state, const cv::Mat& grey)
{
    cv::setNumThreads(1);
    cv::CascadeClassifier cascade(std::string(MLT_OPENCV_CASCADES) + "/haarcascade_frontalface_default.xml");
    if (cascade.empty()) {
        state.SkipWithError("cannot load the cascade file");
        return;
    }
    std::vector<cv::Rect> faces;
    for (auto _ : state)
        cascade.detectMultiScale(grey, faces, kScaleFactor, kMinNeighbours, 0, cv::Size(kMinSize, kMinSize));
    state.counters["faces"] = static_cast<double>(faces.size());
}

bool RegisterPicture(const std::string& name, const cv::Mat& grey)
{
    benchmark::RegisterBenchmark(("BM_Detect/" + name + "/ours").c_str(), Ours, grey)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Detect/" + name + "/opencv").c_str(), OpenCv, grey)
        ->Unit(benchmark::kMillisecond);
    return true;
}

const bool g_registered = RegisterPicture("portraits", PortraitsPicture()) && RegisterPicture("noise", NoisePicture());

} // namespace
