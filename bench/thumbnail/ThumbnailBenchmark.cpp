// The thumbnail of a 12-megapixel camera picture, as the catalogue's scanner makes it: ReadIppThumb against
// OpenCV decoding the whole picture and shrinking it to the same size.

#include "CameraPictures.h"
#include "Unicode.h"
#include "xImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Fixture {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "mlt_bench_thumbnail";
    std::string plainPath;
    std::string cameraPath;

    Fixture()
    {
        std::filesystem::create_directories(folder);
        plainPath = (folder / "plain.jpg").string();
        cameraPath = (folder / "camera.jpg").string();
        const CxImage picture = CameraLikePicture(kWidth, kHeight);
        Write(plainPath, EncodedJpeg(picture));
        Write(cameraPath, CameraJpegWithThumbnail(picture));
    }

    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static void Write(const std::string& path, const std::vector<BYTE>& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

const Fixture& Files()
{
    static const Fixture fixture;
    return fixture;
}

void ReadThumbnail(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        CxImage picture;
        picture.Startup(kImageTypeJpg, path.c_str(), 1);
        int length = 0;
        BYTE* bytes = picture.ReadIppThumb(&length);
        if (bytes == nullptr)
            state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pictures/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadIppThumb_12MP_NoEmbeddedThumbnail(benchmark::State& state)
{
    ReadThumbnail(state, Files().plainPath);
}
BENCHMARK(BM_ReadIppThumb_12MP_NoEmbeddedThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCv_Imread_Resize_12MP(benchmark::State& state)
{
    const std::string& path = Files().plainPath;
    for (auto _ : state) {
        const cv::Mat picture = cv::imread(path, cv::IMREAD_COLOR);
        cv::Mat thumbnail;
        cv::resize(picture, thumbnail, cv::Size(160, 120), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(thumbnail.data);
    }
    state.counters["pictures/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenCv_Imread_Resize_12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadIppThumb_12MP_EmbeddedExifThumbnail(benchmark::State& state)
{
    ReadThumbnail(state, Files().cameraPath);
}
BENCHMARK(BM_ReadIppThumb_12MP_EmbeddedExifThumbnail)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
