// One GrabCut run on a 320 x 240 working picture with a rectangle around its object, as the segmentation driver
// makes it (engine, rectangle, clustering, refinement), against OpenCV's cv::grabCut with the same rectangle and
// as many iterations as our run made cuts. And the driver's whole cut-out of a 12-megapixel photograph with a
// rectangle: scaling down, segmentation, mask back to full size and the washed preview.

#include "ForegroundSegmenter.h"
#include "GrabCut.h"
#include "ReferenceCut.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <stdexcept>
#include <string>

namespace {

void RunOurs(benchmark::State& state, const mlt::test::TestPicture& rect, const PixelGrid<FloatColor>& colors)
{
    for (auto _ : state) {
        CGrabCut engine(colors);
        engine.Initialize(rect.left, rect.top, rect.right, rect.bottom);
        if (!engine.FitMixtures() || !engine.Refine())
            state.SkipWithError("out of memory");
        benchmark::DoNotOptimize(engine.BackgroundMask()[0]);
    }
}

void RunOpenCv(benchmark::State& state, const mlt::test::TestPicture& rect, const cv::Mat& picture, int iterations)
{
    // The reference runs on one thread; ours spreads its larger passes and the max-flow of a large graph over
    // threads of its own.
    cv::setNumThreads(1);
    const cv::Rect box(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
    for (auto _ : state) {
        cv::Mat mask;
        cv::Mat backgroundModel;
        cv::Mat foregroundModel;
        cv::grabCut(picture, mask, box, backgroundModel, foregroundModel, iterations, cv::GC_INIT_WITH_RECT);
        benchmark::DoNotOptimize(mask.data);
    }
}

void RunCutOut(benchmark::State& state, const mlt::test::TestPicture& small)
{
    const mlt::test::TestPicture rect = mlt::test::Enlarged(small, mlt::test::kTwelveMegapixelFactor);
    CForegroundSegmenter segmenter;
    segmenter.Copy(mlt::test::ToPicture(mlt::test::TwelveMegapixelPhotograph(mlt::test::LoadTestPicture(small.name))));
    // Every cut writes the whole preview, so one output serves all of them.
    CxImage output(segmenter);
    for (auto _ : state) {
        if (segmenter.Segment(&output, rect.left, rect.top, rect.right, rect.bottom) != CutResult::Done)
            state.SkipWithError("cut refused");
    }
}

bool RegisterPictures()
{
    for (const mlt::test::TestPicture& rect : mlt::test::kTestPictures) {
        const cv::Mat picture = mlt::test::LoadTestPicture(rect.name);
        const auto ours = mlt::test::CutOurs(picture, rect);
        if (!ours)
            throw std::runtime_error("out of memory");
        const std::string name = std::string("BM_GrabCut/") + rect.name;
        benchmark::RegisterBenchmark((name + "/ours").c_str(), RunOurs, rect, mlt::test::ToColorGrid(picture))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/opencv").c_str(), RunOpenCv, rect, picture, ours->cuts)
            ->Unit(benchmark::kMillisecond);
        // The cut-out spreads its work over threads: its CPU time is the whole process's, which is what a machine
        // with fewer cores would feel, and its time the wall's.
        benchmark::RegisterBenchmark((std::string("BM_CutOut/") + rect.name).c_str(), RunCutOut, rect)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
    return true;
}

const bool g_registered = RegisterPictures();

} // namespace
