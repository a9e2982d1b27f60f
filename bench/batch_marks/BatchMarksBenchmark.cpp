// The batch watermark on 100 twelve-megapixel camera JPEGs (a 400 x 200 mark at the bottom right, half weight,
// Exif kept), written into a folder with every core busy, against OpenCV reading and writing the same files at
// the same quality on the same cores: the mark should cost little beyond reading and writing (aim: at most 1.3).

#include "BatchStamp.h"
#include "BenchFolder.h"
#include "CameraPictures.h"
#include "FileSystem.h"
#include "JpegCodec.h"
#include "Unicode.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = 100;
constexpr int kSourceWidth = 4000;
constexpr int kSourceHeight = 3000;

// The camera pictures, written once for every case: one picture's file under a hundred names.
class CMarkSources {
public:
    // The picture is encoded once and the same bytes are written as IMG_1000.jpg to IMG_1099.jpg.
    // The target folder is only named here; ClearTarget creates it before each pass.
    CMarkSources() : m_folder("bench_batch_marks")
    {
        const std::filesystem::path root(m_folder.Path());
        std::filesystem::create_directories(root / "camera");
        m_target = (root / "marked").string();
        const std::vector<BYTE> jpeg = CameraJpegWithThumbnail(CameraLikePicture(kSourceWidth, kSourceHeight));
        for (int i = 0; i < kPictures; ++i) {
            const std::filesystem::path path = root / "camera" / ("IMG_" + std::to_string(1000 + i) + ".jpg");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
            m_paths.push_back(Utf8ToCString(path.string()));
        }
    }
    const std::vector<CString>& Paths() const { return m_paths; }
    const std::string& Target() const { return m_target; }
    void ClearTarget() const
    {
        // Emptying the folder makes each pass create its files rather than overwrite those of the
        // pass before. An error of the removal is dropped, but a folder that cannot be created
        // throws.
        std::error_code ignored;
        std::filesystem::remove_all(m_target, ignored);
        std::filesystem::create_directories(m_target);
    }

private:
    CBenchFolder m_folder;
    std::string m_target;
    std::vector<CString> m_paths;
};

const CMarkSources& Sources()
{
    // Built on the first call and shared by both cases. BM_BatchWatermark calls this ahead of its
    // loop, so writing the sources is not timed.
    static const CMarkSources sources;
    return sources;
}

CxImage Mark()
{
    CxImage mark(400, 200, 24);
    for (long y = 0; y < 200; ++y) {
        for (long x = 0; x < 400; ++x)
            mark.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(x / 2), 255, static_cast<BYTE>(y), 0});
    }
    return mark;
}

bool MarkOurs(const CMarkSources& sources)
{
    // Being static, the stamp is prepared in the first call only, which lies inside a timed pass;
    // later passes reuse it.
    static const CBatchWatermarkStamp stamp(PrepareBatchMark(Mark(), 100, FALSE, 0), 50, {kBatchBottomRight, 40, 40});
    const BatchRunResult result
        = RunBatchStamp(sources.Paths(), stamp, {FALSE, Utf8ToCString(sources.Target())}, nullptr);
    return result.written == kPictures;
}

bool CopyOpenCv(const CMarkSources& sources)
{
    std::atomic<int> next{0};
    std::atomic<int> written{0};
    const auto work = [&] {
        // Each worker takes the next free index, so no picture is done twice and a slow one holds
        // up only its own thread. A worker stops at its first index past the end: with 8 workers
        // the counter finishes at 108.
        for (int i = next++; i < kPictures; i = next++) {
            const std::filesystem::path path(WideToUtf8(sources.Paths()[static_cast<size_t>(i)]));
            const cv::Mat picture = cv::imread(path.string(), cv::IMREAD_COLOR);
            const std::string out = sources.Target() + "/" + path.filename().string();
            if (!picture.empty() && cv::imwrite(out, picture, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality}))
                ++written;
        }
    };
    {
        // The block ends before written is compared, because jthread joins in its destructor and
        // only then is the count final.
        std::vector<std::jthread> threads;
        // The calling thread works too, so the count starts at 1: 8 cores give 7 threads and the
        // caller. hardware_concurrency may return 0, which leaves the caller alone.
        for (unsigned i = 1; i < std::max(1U, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back(work);
        work();
    }
    return written == kPictures;
}

void BM_BatchWatermark(benchmark::State& state, bool (*run)(const CMarkSources&))
{
    const CMarkSources& sources = Sources();
    for (auto _ : state) {
        state.PauseTiming();
        sources.ClearTarget();
        state.ResumeTiming();
        if (!run(sources)) {
            state.SkipWithError("a picture was not written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
// Wall-clock time, since the main thread's processor time would miss the work of the other
// threads.
BENCHMARK_CAPTURE(BM_BatchWatermark, ours, &MarkOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_BatchWatermark, opencv_copy, &CopyOpenCv)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
