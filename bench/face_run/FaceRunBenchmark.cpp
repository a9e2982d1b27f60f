// The face search of a folder of 200 camera-sized photographs through the catalogue's face-search thread, as
// the face command starts it: each picture decoded, searched and its faces stored by the thread's own catalogue
// object. Each photograph carries one or three of the faces' test portraits at a place of its own.

#include "BenchCatalogue.h"
#include "CameraPictures.h"
#include "FacePhotographs.h"
#include "FaceSearchThread.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "Unicode.h"
#include "WorkQueues.h"

#include <opencv2/core.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPictures = 200;
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr char kPhotographFolder[] = "/face_run/";
constexpr char16_t kCompleteMark[] = u"complete";

// The two arrangements of the portraits, moved a little for each picture.
const std::vector<BenchPortrait> kOneFace{{"astronaut.png", 1600, 900, 900, false}};
const std::vector<BenchPortrait> kThreeFaces{{"astronaut.png", 300, 800, 800, false},
    {"officer.png", 1600, 900, 700, false}, {"astronaut.png", 2800, 700, 760, true}};

const std::vector<BenchPortrait>& ArrangementOf(int picture)
{
    return picture % 2 == 0 ? kOneFace : kThreeFaces;
}

std::vector<BenchPortrait> PortraitsOf(int picture)
{
    std::vector<BenchPortrait> portraits = ArrangementOf(picture);
    for (BenchPortrait& p : portraits) {
        p.x += picture % 10 * 20;
        p.y += picture / 10 % 10 * 15;
    }
    return portraits;
}

int ExpectedFaces()
{
    int faces = 0;
    for (int picture = 0; picture < kPictures; ++picture)
        faces += static_cast<int>(ArrangementOf(picture).size());
    return faces;
}

// The name that QueueFolder gives the picture.
CString PhotographName(int picture)
{
    CString name;
    name.Format(u"IMG_%04d.JPG", picture);
    return name;
}

// The folder of the photographs, with a separator at its end; written on the first run and kept.
CString PhotographFolder()
{
    const CString folder = Utf8ToCString(std::string(MLT_BENCH_DATA_DIR) + kPhotographFolder);
    const CString mark = folder + kCompleteMark;
    if (IsRegularFile(mark))
        return folder;
    CreateFolderTree(folder);
    const CxImage background = CameraLikePicture(kPictureWidth, kPictureHeight);
    for (int picture = 0; picture < kPictures; ++picture)
        WriteBenchFile(WideToUtf8(folder + PhotographName(picture)),
            CameraJpegWithThumbnail(WithPortraits(background, PortraitsOf(picture))));
    WriteBenchFile(WideToUtf8(mark), {});
    return folder;
}

double CpuSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// The processor time of every thread of the process but the calling one.
class COtherThreadsCpuTime {
public:
    COtherThreadsCpuTime()
        : m_process(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID)),
          m_self(CpuSeconds(CLOCK_THREAD_CPUTIME_ID))
    {}

    double Seconds() const
    {
        return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - m_process - (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m_self);
    }

private:
    double m_process;
    double m_self;
};

void FaceSearchRun(benchmark::State& state)
{
    // One thread searches, and the library's own operations (colour conversion, resizing) run on it too, so that
    // the figure is for one core.
    cv::setNumThreads(1);
    LoadBenchFaceModel();
    const CString folder = PhotographFolder();
    double seconds = 0;
    double cpuSeconds = 0;
    int faces = 0;
    for (auto _ : state) {
        CBenchCatalogue catalogue("mlt_bench_face_run");
        QueueFolder(folder, kPictures, [](int) { return CString(u"2021-06-12"); });
        if (!ImportQueued()) {
            state.SkipWithError("cannot import the photographs");
            return;
        }
        g_thumbnailJobQueue.RemoveAll();
        g_mainCatalog->QueueFolderForFaceSearch(folder, 0);

        const auto start = std::chrono::steady_clock::now();
        const COtherThreadsCpuTime searchCpu;
        CFaceSearchThread thread;
        if (thread.Start() != 1) {
            state.SkipWithError("the face search did not start");
            return;
        }
        while (thread.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(run);
        seconds += run;
        cpuSeconds += searchCpu.Seconds();

        faces = g_mainCatalog->TableInt(u"select count(*) from PIC_PER_RELATION");
        if (g_mainCatalog->TableInt(u"select count(*) from PICTURE_INFO where PIC_SEAR_FAC = 1") != kPictures) {
            state.SkipWithError("not every photograph was searched");
            return;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pictures_per_second_per_thread"] = runs * kPictures / seconds;
    // The search thread's own processor time: on a busy machine the figure above falls with the load, this one
    // much less.
    state.counters["pictures_per_cpu_second"] = runs * kPictures / cpuSeconds;
    state.counters["faces_per_second"] = runs * faces / seconds;
    state.counters["faces"] = faces;
    // The detector may take a patch of a portrait's background for one more face; a portrait it misses is a fault.
    if (faces < ExpectedFaces()) {
        const std::string error
            = "found " + std::to_string(faces) + " faces on " + std::to_string(ExpectedFaces()) + " portraits";
        state.SkipWithError(error.c_str());
    }
}

BENCHMARK(FaceSearchRun)->Name("BM_FaceSearchRun")->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
