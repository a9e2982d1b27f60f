// The face search on one 12-megapixel photograph with one face and with three, as the face-search thread runs
// it; and the jets of one face (64 points, 80 filters) by our correlation at the points against OpenCV's
// filter2D over the face with getGaborKernel kernels of the same sizes, read at the same points.

#include "CameraPictures.h"
#include "FaceGraphFit.h"
#include "FaceGraphModel.h"
#include "FacePhotographs.h"
#include "PictureFile.h"
#include "Unicode.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

// A camera-like 12-megapixel picture with the test portraits laid on it, written as a camera's JPEG file.
std::string WritePhotograph(const std::string& name, const std::vector<BenchPortrait>& portraits)
{
    std::string path = (std::filesystem::temp_directory_path() / ("mlt_bench_face_search_" + name + ".jpg")).string();
    WriteBenchFile(
        path, CameraJpegWithThumbnail(WithPortraits(CameraLikePicture(kPictureWidth, kPictureHeight), portraits)));
    return path;
}

void SearchFaces(benchmark::State& state, const std::string& name, const std::vector<BenchPortrait>& portraits)
{
    // The aim is for one core: the library's own operations (colour conversion, resizing, warping) run on one
    // thread too.
    cv::setNumThreads(1);
    LoadBenchFaceModel();
    const std::string path = WritePhotograph(name, portraits);
    const CString widePath = Utf8ToCString(path);
    CPictureFile file(TRUE);
    int complete = 0;
    for (auto _ : state) {
        file.SearchFaces(1, widePath, FALSE);
        complete = 0;
        for (int face = 0; face < file.GetFaceCount(); ++face)
            complete += file.GetFeatureSlots()[face].length > 0 ? 1 : 0;
    }
    std::filesystem::remove(path);
    state.counters["faces"] = complete;
    if (complete != static_cast<int>(portraits.size()))
        state.SkipWithError("the faces were not all found");
}

// A face-like test image and the 64 jet positions of the mean graph on it.
struct JetScene {
    DoubleMatrix face{128, 128};
    std::vector<FacePoint> points;
};

JetScene MakeJetScene()
{
    LoadBenchFaceModel();
    JetScene scene;
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 1);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x)
            scene.face(x, y) = noise(random);
    }
    scene.points = FaceGraphJetPositions(g_faceGraphTemplate->vertices, g_faceGraphTemplate->edges);
    for (FacePoint& p : scene.points) {
        p.x = std::floor(p.x + 0.5);
        p.y = std::floor(p.y + 0.5);
    }
    return scene;
}

void JetsOurs(benchmark::State& state)
{
    const JetScene scene = MakeJetScene();
    double sum = 0;
    for (auto _ : state) {
        for (const FacePoint& p : scene.points)
            sum += ExtractGaborJet(p.x, p.y, scene.face, *g_gaborFilterBank).magnitude[0];
    }
    benchmark::DoNotOptimize(sum);
    state.counters["points"] = static_cast<double>(scene.points.size());
}

void JetsOpenCv(benchmark::State& state)
{
    cv::setNumThreads(1);
    const JetScene scene = MakeJetScene();
    cv::Mat face(128, 128, CV_64F);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x)
            face.at<double>(y, x) = scene.face(x, y);
    }
    std::vector<cv::Mat> kernels;
    for (const GaborFilter& f : g_gaborFilterBank->filters)
        kernels.push_back(
            cv::getGaborKernel(cv::Size(f.size, f.size), f.radius, f.angle, f.wavelength, f.aspect, f.phase, CV_64F));
    cv::Mat response;
    double sum = 0;
    for (auto _ : state) {
        for (const cv::Mat& kernel : kernels) {
            cv::filter2D(face, response, CV_64F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            for (const FacePoint& p : scene.points)
                sum += response.at<double>(static_cast<int>(p.y), static_cast<int>(p.x));
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["points"] = static_cast<double>(scene.points.size());
}

bool Register()
{
    const std::vector<BenchPortrait> one{{"astronaut.png", 1600, 900, 900, false}};
    const std::vector<BenchPortrait> three{{"astronaut.png", 300, 800, 800, false},
        {"officer.png", 1600, 900, 700, false}, {"astronaut.png", 2800, 700, 760, true}};
    benchmark::RegisterBenchmark("BM_SearchFaces/one_face", SearchFaces, std::string("one_face"), one)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SearchFaces/three_faces", SearchFaces, std::string("three_faces"), three)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Jets/ours", JetsOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Jets/opencv", JetsOpenCv)->Unit(benchmark::kMillisecond);
    return true;
}

const bool g_registered = Register();

} // namespace
