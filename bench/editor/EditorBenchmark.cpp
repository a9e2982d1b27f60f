// The picture editor on a 4000 × 3000 photograph shown in a full-HD view: a brightness slider step until the
// preview is repainted (BM_AdjustPreview); the same adjustment committed at full size by the image library
// (BM_AdjustCommit/ours) and by cv::Mat::convertTo (/opencv); an undo step back to the previous picture
// (BM_Undo, going back and forth; BM_FirstUndo, the first step back after a change); the picture saved as JPEG quality
// 90 by the editor (BM_Save/ours) and by cv::imwrite (/opencv); the picture resized to half its size by the
// resize tool's commit (BM_Resize/ours) and by cv::resize with area averaging (/opencv); a 2000 × 1500 picture, a
// camera picture decoded at half size, shrunk to 1600 × 1200 as the export does, by a ratio that is not whole
// (/ours_fractional, /opencv_fractional).

#include "AppState.h"
#include "BenchWindowSystem.h"
#include "CameraPictures.h"
#include "DC.h"
#include "EditedPictureFile.h"
#include "PictureEditor.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 900;
constexpr int kBrightness = 20;
constexpr int kContrast = 10;
constexpr int kJpegQuality = 90;

constexpr int kHalfDecodedWidth = 2000;
constexpr int kHalfDecodedHeight = 1500;
constexpr int kExportWidth = 1600;
constexpr int kExportHeight = 1200;

const CxImage& Photograph()
{
    static const CxImage picture = [] {
        CxImage made = CameraLikePicture(kPictureWidth, kPictureHeight);
        made.SetType(kImageTypeJpg);
        return made;
    }();
    return picture;
}

const CxImage& HalfDecodedPhotograph()
{
    static const CxImage picture = CameraLikePicture(kHalfDecodedWidth, kHalfDecodedHeight);
    return picture;
}

// A picture as OpenCV holds it: rows from the top, blue, green, red.
cv::Mat AsMat(const CxImage& held)
{
    auto& picture = const_cast<CxImage&>(held);
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    cv::Mat mat(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        std::memcpy(
            mat.ptr(y), picture.GetBits(static_cast<DWORD>(height - 1 - y)), static_cast<std::size_t>(width) * 3);
    return mat;
}

cv::Mat PhotographAsMat()
{
    return AsMat(Photograph());
}

class CBenchHost : public IPictureEditorHost {
public:
    CRect EditorViewRect() override { return {0, 0, kViewWidth, kViewHeight}; }
    void RedrawEditorView() override {}
    void LockZoom(BOOL) override {}
    void EditedPictureSaved(const CString&) override {}
    void RunOutlineTimer(BOOL) override {}
    void OfferFacesForImport() override {}
};

// An editor over the photograph, with an off-screen view to paint into.
struct EditorBench {
    EditorBench()
    {
        StartBenchWindowSystem("bench_editor");
        entity.SetImage(&Photograph());
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, kViewWidth, kViewHeight);
        old = dc.SelectObject(&bitmap);
        g_zoomSliderPos = 10;
        editor.Paint(dc, host.EditorViewRect());
    }
    ~EditorBench() { dc.SelectObject(old); }

    mlt::test::CTempFolder folder;
    CBenchHost host;
    CMltImageEntity entity{FALSE};
    CPictureEditor editor{entity, host, folder.File(u"edit")};
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

void BM_AdjustPreview(benchmark::State& state)
{
    EditorBench bench;
    bench.editor.StartTool(kEditToolBrightnessContrast);
    int values[3] = {0, kContrast, 0};
    for (auto _ : state) {
        values[0] = values[0] == kBrightness ? kBrightness + 1 : kBrightness;
        bench.editor.PreviewBrightness(values);
        bench.editor.Paint(bench.dc, bench.host.EditorViewRect());
    }
    bench.editor.FinishTool(FALSE);
}

void BM_AdjustCommitOurs(benchmark::State& state)
{
    CxImage picture = Photograph();
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.Light(kBrightness, kContrast));
}

void BM_AdjustCommitOpenCv(benchmark::State& state)
{
    const cv::Mat picture = PhotographAsMat();
    cv::Mat adjusted;
    // The same per-pixel operation: (v - 128) * gain + 128 + brightness.
    const double gain = (100.0 + kContrast) / 100.0;
    for (auto _ : state) {
        picture.convertTo(adjusted, -1, gain, 128 - 128 * gain + kBrightness);
        benchmark::DoNotOptimize(adjusted.data);
    }
}

void BM_Undo(benchmark::State& state)
{
    EditorBench bench;
    // One change to step back over; each round steps back and forward again, and only the undo is timed.
    bench.editor.StartTool(kEditToolBrightnessContrast);
    int values[3] = {kBrightness, 0, 0};
    bench.editor.PreviewBrightness(values);
    bench.editor.FinishTool(TRUE);
    for (auto _ : state) {
        bench.editor.Undo();
        state.PauseTiming();
        bench.editor.Redo();
        state.ResumeTiming();
    }
}

void BM_FirstUndo(benchmark::State& state)
{
    EditorBench bench;
    // Each round starts a history afresh with one change, and only the undo is timed.
    int values[3] = {kBrightness, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        bench.editor.ClearEditHistory();
        bench.editor.StartTool(kEditToolBrightnessContrast);
        bench.editor.PreviewBrightness(values);
        bench.editor.FinishTool(TRUE);
        state.ResumeTiming();
        bench.editor.Undo();
    }
}

void BM_SaveOurs(benchmark::State& state)
{
    mlt::test::CTempFolder folder;
    const CString path = folder.File(u"saved.jpg");
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveEditedPicture(Photograph(), kImageTypeJpg, path, path));
}

void BM_SaveOpenCv(benchmark::State& state)
{
    mlt::test::CTempFolder folder;
    const std::string path = WideToUtf8(folder.File(u"saved.jpg"));
    const cv::Mat picture = PhotographAsMat();
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::imwrite(path, picture, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality}));
}

void BM_ResizeOurs(benchmark::State& state)
{
    // What the resize tool's commit runs on the picture, into a picture kept between rounds as OpenCV's is.
    auto& picture = const_cast<CxImage&>(Photograph());
    CxImage resized;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            picture.IppResize(kPictureWidth / 2, kPictureHeight / 2, kResampleSuperSampling, &resized));
}

void ResizeWithOpenCv(benchmark::State& state, const cv::Mat& picture, cv::Size size)
{
    cv::Mat resized;
    for (auto _ : state) {
        cv::resize(picture, resized, size, 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(resized.data);
    }
}

void BM_ResizeOpenCv(benchmark::State& state)
{
    ResizeWithOpenCv(state, PhotographAsMat(), cv::Size(kPictureWidth / 2, kPictureHeight / 2));
}

void BM_ResizeFractionalOurs(benchmark::State& state)
{
    auto& picture = const_cast<CxImage&>(HalfDecodedPhotograph());
    CxImage resized;
    for (auto _ : state)
        benchmark::DoNotOptimize(picture.IppResize(kExportWidth, kExportHeight, kResampleSuperSampling, &resized));
}

void BM_ResizeFractionalOpenCv(benchmark::State& state)
{
    ResizeWithOpenCv(state, AsMat(HalfDecodedPhotograph()), cv::Size(kExportWidth, kExportHeight));
}

} // namespace

BENCHMARK(BM_AdjustPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustCommitOurs)->Name("BM_AdjustCommit/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustCommitOpenCv)->Name("BM_AdjustCommit/opencv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOurs)->Name("BM_Save/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOpenCv)->Name("BM_Save/opencv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeOurs)->Name("BM_Resize/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeOpenCv)->Name("BM_Resize/opencv")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeFractionalOurs)->Name("BM_Resize/ours_fractional")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeFractionalOpenCv)->Name("BM_Resize/opencv_fractional")->Unit(benchmark::kMillisecond);
