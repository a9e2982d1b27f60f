// The full-screen viewer on an offscreen screen of 1920 × 1080 with 4000 × 3000 camera-like JPEG files: the show
// opened until its first picture is painted (BM_ViewerOpen), and a step to the next picture that the worker has
// read ahead, until painted (BM_ViewerNext).

#include "SlideShowWnd.h"

#include "BenchWindowSystem.h"
#include "BenchmarkRun.h"
#include "CameraPictures.h"
#include "ResourceModule.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WinApp.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kPictureCount = 3;

// The offscreen platform's screen of a full-HD monitor.
void StartWindowSystem(const CString& folder)
{
    [[maybe_unused]] static const bool started = [&folder] {
        UseBenchScreen(WideToUtf8(folder), kScreenWidth, kScreenHeight);
        StartBenchWindowSystem("bench_viewer");
        AfxSetResourceHandle(&ProgramResourceModule());
        return true;
    }();
}

// The play timer never ticks: the benchmark steps by itself.
class CStillPlayTimer : public ISlideShowTimer {
public:
    void Start(CWnd&, UINT) override {}
    void Stop(CWnd&) override {}
};

struct ViewerBench {
    ViewerBench()
    {
        StartWindowSystem(folder.Path());
        const std::vector<BYTE> jpeg = EncodedJpeg(CameraLikePicture(kPictureWidth, kPictureHeight));
        for (int i = 0; i < kPictureCount; ++i) {
            CString name;
            name.Format(u"photo-%d.jpg", i);
            const CString path = folder.File(name);
            std::ofstream(WideToUtf8(path), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
            pictures.push_back(SlideShowPicture{i + 1, path});
        }
        viewer.SetPlayTimer(std::make_unique<CStillPlayTimer>());
    }

    bool ScreenIsFullHd() const
    {
        return GetSystemMetrics(SM_CXSCREEN) == kScreenWidth && GetSystemMetrics(SM_CYSCREEN) == kScreenHeight;
    }

    // The show opened and shown, its first picture painted.
    bool OpenAndPaint(int start)
    {
        if (!viewer.Open(pictures, start))
            return false;
        viewer.ShowWindow(SW_SHOW);
        viewer.UpdateWindow();
        return true;
    }

    // Until the worker holds the picture.
    void WaitUntilReadAhead(const CString& path) const
    {
        while (!viewer.GetPrefetch().Find(path))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    mlt::test::CTempFolder folder;
    std::vector<SlideShowPicture> pictures;
    CSlideShowWnd viewer;
};

ViewerBench& Bench()
{
    static ViewerBench& bench = CBenchmarkRun::Keep(std::make_unique<ViewerBench>());
    return bench;
}

void BM_ViewerOpen(benchmark::State& state)
{
    ViewerBench& bench = Bench();
    if (!bench.ScreenIsFullHd()) {
        state.SkipWithError("the offscreen screen is not 1920 x 1080");
        return;
    }
    for (auto _ : state) {
        if (!bench.OpenAndPaint(0)) {
            state.SkipWithError("the show did not open");
            return;
        }
        state.PauseTiming();
        // The neighbours read ahead first, so that the next opening has the processor to itself.
        bench.WaitUntilReadAhead(bench.pictures[1].path);
        bench.viewer.DestroyWindow();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewerOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewerNext(benchmark::State& state)
{
    ViewerBench& bench = Bench();
    if (!bench.ScreenIsFullHd()) {
        state.SkipWithError("the offscreen screen is not 1920 x 1080");
        return;
    }
    // From the last picture the forward steps go round the list for ever.
    if (!bench.OpenAndPaint(kPictureCount - 1)) {
        state.SkipWithError("the show did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const int next = (bench.viewer.GetPosition() + 1) % kPictureCount;
        bench.WaitUntilReadAhead(bench.pictures[static_cast<size_t>(next)].path);
        state.ResumeTiming();
        bench.viewer.ShowNext();
        bench.viewer.UpdateWindow();
    }
    bench.viewer.DestroyWindow();
}
BENCHMARK(BM_ViewerNext)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
