// 100 twelve-megapixel camera JPEGs written as JPEGs of 1600 pixels on the long side at quality 85, every core
// busy: the export worker (our decoder's reduced decode, area resize, metadata kept) against OpenCV's reduced read
// (IMREAD_REDUCED_COLOR_2), INTER_AREA resize and write on the same files (aim: at most 0.8 of OpenCV's time),
// and vipsthumbnail, one process per core.

#include "BenchCatalogue.h"
#include "CameraPictures.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "PictureExport.h"
#include "Unicode.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Registers three benchmark cases that differ only in the function pointer given to BM_Export.
// Each function gets the same shared set of source files, has to fill the target folder with all
// the pictures, and returns false if any is missing or a child process fails. The folder is
// emptied before each round with the clock stopped, so no case gains from the output of an earlier
// one.
extern char** environ;

namespace {

constexpr int kPictures = 100;
constexpr int kSourceWidth = 4000;
constexpr int kSourceHeight = 3000;
constexpr int kLongSide = 1600;
constexpr int kQuality = 85;

unsigned Cores()
{
    // hardware_concurrency may return 0 when the count is unknown. At least 1 keeps the stride in
    // ExportVips from being 0, which would loop forever.
    return std::max(1U, std::thread::hardware_concurrency());
}

// The camera pictures, written once for all the cases: one picture's file under a hundred names.
class CExportSources {
public:
    CExportSources() : m_catalogue("bench_export")
    {
        m_sourceFolder = PathJoin(m_catalogue.Folder(), u"camera");
        m_target = PathJoin(m_catalogue.Folder(), u"export");
        CreateFolder(m_sourceFolder);
        const std::vector<BYTE> jpeg = CameraJpegWithThumbnail(CameraLikePicture(kSourceWidth, kSourceHeight));
        for (int i = 0; i < kPictures; ++i) {
            CString name;
            name.Format(u"IMG_%04d.jpg", i);
            // The names run from IMG_0000.jpg to IMG_0099.jpg; they must differ because the
            // exports land in one folder under names taken from them.
            m_paths.push_back(PathJoin(m_sourceFolder, name));
            std::ofstream(ToFsPath(m_paths.back()), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        }
    }
    const std::vector<CString>& Paths() const { return m_paths; }
    const CString& Target() const { return m_target; }
    // An empty target folder.
    void ClearTarget() const
    {
        std::error_code ignored;
        std::filesystem::remove_all(ToFsPath(m_target), ignored);
        CreateFolder(m_target);
    }

private:
    CBenchCatalogue m_catalogue;
    CString m_sourceFolder;
    CString m_target;
    std::vector<CString> m_paths;
};

const CExportSources& Sources()
{
    // Built on the first call, which BM_Export makes before its timed loop, and then shared by the
    // later cases.
    static const CExportSources sources;
    return sources;
}

// Runs the program with the arguments (no shell); the child's id, 0 when it could not start.
pid_t StartProgram(const std::vector<std::string>& arguments)
{
    // The pointers refer to the caller's strings, which must outlive the spawn call. The list must
    // not be empty, since argv[0] names the program to look up in PATH.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    return ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : 0;
}

bool ExportOurs(const CExportSources& sources)
{
    ExportSettings settings;
    settings.path = sources.Target();
    settings.sizeMode = 0;
    settings.width = kLongSide;
    // Multiplied before dividing, so the integer result is exact: 1600 * 3000 / 4000 = 1200.
    settings.height = kLongSide * kSourceHeight / kSourceWidth;
    return CPictureExport(*g_mainCatalog, settings, kQuality).ExportPictures(sources.Paths()).written
        == kPictures;
}

bool ExportOpenCv(const CExportSources& sources)
{
    std::atomic<int> next{0};
    std::atomic<int> written{0};
    const std::string target = WideToUtf8(sources.Target());
    const auto work = [&] {
        // Each worker claims the next unclaimed index, so no picture is done twice and a slow one
        // holds up only its own thread.
        for (int i = next++; i < kPictures; i = next++) {
            const std::string path = WideToUtf8(sources.Paths()[static_cast<size_t>(i)]);
            // The reduced read halves each side, 4000 x 3000 to 2000 x 1500, which still leaves
            // the resize shrinking to 1600 x 1200.
            const cv::Mat reduced = cv::imread(path, cv::IMREAD_REDUCED_COLOR_2);
            cv::Mat resized;
            cv::resize(
                reduced, resized, cv::Size(kLongSide, kLongSide * kSourceHeight / kSourceWidth), 0, 0, cv::INTER_AREA);
            const std::string out = target + "/" + std::filesystem::path(path).filename().string();
            if (cv::imwrite(out, resized, {cv::IMWRITE_JPEG_QUALITY, kQuality}))
                ++written;
        }
    };
    {
        // The calling thread works too, so 8 cores start 7 threads. Leaving this block joins them,
        // which must happen before written is read.
        std::vector<std::jthread> threads;
        for (unsigned i = 1; i < Cores(); ++i)
            threads.emplace_back(work);
        work();
    }
    return written == kPictures;
}

bool ExportVips(const CExportSources& sources)
{
    // No more processes than pictures, so none starts without a file.
    const unsigned processes = std::min<unsigned>(Cores(), kPictures);
    // vipsthumbnail puts the source's base name in place of %s and reads the brackets as options
    // for saving.
    const std::string output = WideToUtf8(sources.Target()) + "/%s.jpg[Q=" + std::to_string(kQuality) + "]";
    std::vector<pid_t> children;
    for (unsigned p = 0; p < processes; ++p) {
        std::vector<std::string> arguments{"vipsthumbnail", "--size", std::to_string(kLongSide), "-o", output};
        // Deals the files out in turn: with 8 processes, process 0 takes 0, 8, up to 96.
        for (size_t i = p; i < sources.Paths().size(); i += processes)
            arguments.push_back(WideToUtf8(sources.Paths()[i]));
        if (const pid_t child = StartProgram(arguments))
            children.push_back(child);
    }
    // A child that did not start makes the counts differ, but those that did are still waited for.
    bool done = children.size() == processes;
    for (const pid_t child : children) {
        int status = 0;
        // done comes last in the condition so that waitpid runs for every child even after one has
        // failed.
        done = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && done;
    }
    return done;
}

void BM_Export(benchmark::State& state, bool (*exportAll)(const CExportSources&))
{
    const CExportSources& sources = Sources();
    for (auto _ : state) {
        state.PauseTiming();
        sources.ClearTarget();
        state.ResumeTiming();
        if (!exportAll(sources)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
// Real time is measured because much of the work runs in other threads or processes, which the
// calling thread's processor time leaves out.
BENCHMARK_CAPTURE(BM_Export, ours, &ExportOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, opencv, &ExportOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, vipsthumbnail, &ExportVips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
