// The thumbnail of a 12-megapixel camera picture, as the catalogue's scanner makes it: ReadIppThumb against
// OpenCV decoding the whole picture and shrinking it to the same size.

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

// 4000 × 3000 is 12 million pixels, and exactly 25 times the thumbnail's 160 × 120 in both
// directions.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A picture with the detail of a photograph: broad gradients, fine texture and sensor noise, so that the
// compressed data is as dense as a camera's.
CxImage CameraLikePicture()
{
    CxImage picture(kWidth, kHeight, 24);
    // A fixed seed gives the same picture, and so the same compressed size, on each run.
    unsigned seed = 2024;
    for (int y = 0; y < kHeight; ++y) {
        BYTE* row = picture.GetBits(static_cast<DWORD>(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the noise lies between -8 and 7.
            const int noise = static_cast<int>(seed >> 28) - 8;
            const double texture = 30.0 * std::sin(x * 0.05) * std::cos(y * 0.07) + 20.0 * std::sin((x + y) * 0.31);
            const auto channel = [&](double base) {
                // Clamped after the noise is added: a sum of 257 becomes 255, where a bare cast
                // would wrap it to 1.
                return static_cast<BYTE>(std::clamp(static_cast<int>(base + texture) + noise, 0, 255));
            };
            BYTE* pixel = row + static_cast<std::ptrdiff_t>(x) * 3;
            pixel[0] = channel(60 + 120.0 * y / kHeight);
            pixel[1] = channel(90 + 80.0 * x / kWidth);
            pixel[2] = channel(200 - 100.0 * (x + y) / (kWidth + kHeight));
        }
    }
    return picture;
}

// Low byte first, as the "II" mark of the TIFF header below promises: 0x1234 is written as 34 12.
void AppendU16(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void AppendU32(std::vector<BYTE>& out, std::uint32_t value)
{
    AppendU16(out, value & 0xFFFF);
    AppendU16(out, value >> 16);
}

// The same file with an Exif block in front carrying a 160 × 120 thumbnail, as cameras write it.
std::vector<BYTE> WithExifThumbnail(const std::vector<BYTE>& jpeg, const std::vector<BYTE>& thumbnail)
{
    // The offsets count from this first byte. The header takes 8 bytes; an empty first directory
    // at 8 takes 6 and points to the second at 14. That one has a count of 2 bytes, two entries of
    // 12 and a closing 4, so the thumbnail starts at 44. Adding an entry moves both the 44 and
    // what follows it.
    std::vector<BYTE> tiff = {'I', 'I', 42, 0};
    AppendU32(tiff, 8);
    AppendU16(tiff, 0);
    AppendU32(tiff, 14);
    AppendU16(tiff, 2);
    // Tag 0x201 holds the thumbnail's offset and 0x202 its length, each as a single 32-bit value
    // (type 4, count 1).
    for (const auto& [tag, value] : {std::pair{0x201u, 44u}, {0x202u, static_cast<unsigned>(thumbnail.size())}}) {
        AppendU16(tiff, tag);
        AppendU16(tiff, 4);
        AppendU32(tiff, 1);
        AppendU32(tiff, value);
    }
    AppendU32(tiff, 0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());
    std::vector<BYTE> file = {0xFF, 0xD8, 0xFF, 0xE1};
    file.reserve(file.size() + 8 + tiff.size() + jpeg.size());
    // The segment's length counts its own two bytes and the six of the Exif mark, but not the
    // marker FF E1. It has to fit 16 bits, which limits the thumbnail to 65,483 bytes.
    const std::size_t length = 8 + tiff.size();
    file.push_back(static_cast<BYTE>(length >> 8));
    file.push_back(static_cast<BYTE>(length));
    file.insert(file.end(), {'E', 'x', 'i', 'f', 0, 0});
    file.insert(file.end(), tiff.begin(), tiff.end());
    // Skips the JPEG's own start marker, since FF D8 already opens the new file.
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

std::vector<BYTE> Encoded(const CxImage& picture)
{
    // Encode allocates the buffer, so the bytes are copied out and the buffer goes back through
    // CxImage's own FreeMemory.
    BYTE* buffer = nullptr;
    long size = 0;
    picture.Encode(buffer, size, kImageTypeJpg);
    std::vector<BYTE> bytes(buffer, buffer + size);
    CxImage::FreeMemory(buffer);
    return bytes;
}

// Writes two files that share the same compressed picture and differ only in the Exif block, and
// removes their folder at exit.
struct Fixture {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "mlt_bench_thumbnail";
    std::string plainPath;
    std::string cameraPath;

    Fixture()
    {
        std::filesystem::create_directories(folder);
        plainPath = (folder / "plain.jpg").string();
        cameraPath = (folder / "camera.jpg").string();
        const CxImage picture = CameraLikePicture();
        const std::vector<BYTE> plain = Encoded(picture);
        // A copy, because IppResize changes the picture in place.
        CxImage small = picture;
        small.IppResize(160, 120, kResampleSuperSampling);
        Write(plainPath, plain);
        Write(cameraPath, WithExifThumbnail(plain, Encoded(small)));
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
        // The stream is a temporary, so the file is flushed and closed by the end of the
        // statement.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// Built on the first call and shared by all benchmarks here. They call it before their timed
// loops, so making the files is not measured.
const Fixture& Files()
{
    static const Fixture fixture;
    return fixture;
}

void ReadThumbnail(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // A new object each round, so nothing decoded is carried over; its start-up is part of the
        // measured time.
        CxImage picture;
        picture.Startup(kImageTypeJpg, path.c_str(), 1);
        int length = 0;
        BYTE* bytes = picture.ReadIppThumb(&length);
        if (bytes == nullptr)
            state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(bytes);
    }
    // A rate divides the count by the elapsed time: 20 rounds in 2 seconds show as 10 pictures/s.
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
        // INTER_AREA averages the source pixels under each target pixel, here 25 × 25 = 625 of
        // them.
        cv::resize(picture, thumbnail, cv::Size(160, 120), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(thumbnail.data);
    }
    state.counters["pictures/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time, since OpenCV may spread work over threads that the main thread's processor time
// would leave out.
BENCHMARK(BM_OpenCv_Imread_Resize_12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads the same picture as the plain run, so a difference between the two comes from the embedded
// thumbnail.
void BM_ReadIppThumb_12MP_EmbeddedExifThumbnail(benchmark::State& state)
{
    ReadThumbnail(state, Files().cameraPath);
}
BENCHMARK(BM_ReadIppThumb_12MP_EmbeddedExifThumbnail)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
