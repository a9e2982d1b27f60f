// A 6000 × 4000 picture drawn into a 1920 × 1080 window by the picture entity (ours, its zoom cache warm) and
// by QPainter::drawImage with smooth scaling of the same part of the same picture (qpainter).

#include "AppState.h"
#include "DC.h"
#include "MltImageEntity.h"
#include "WindowSystem.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;
constexpr int kPanStep = 50;
// Slider positions: fit, 100 %, and the nearest to 300 % (310 %) for a picture larger than the window.
constexpr int kSliderFit = 10;
constexpr int kSliderNatural = 20;
constexpr int kSliderNearThreeTimes = 27;

void StartWindowSystem()
{
    static std::unique_ptr<CWindowSystem> system = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_entity_draw";
        static char* argv[] = {name, nullptr};
        return std::make_unique<CWindowSystem>(argc, argv);
    }();
}

// A picture with detail everywhere, so that scaling has work to do.
const CxImage& Picture()
{
    static const CxImage picture = [] {
        CxImage made(kPictureWidth, kPictureHeight, 24, kImageTypeJpg);
        for (int y = 0; y < kPictureHeight; ++y) {
            BYTE* row = made.GetBits(static_cast<DWORD>(y));
            for (int x = 0; x < kPictureWidth; ++x) {
                row[x * 3] = static_cast<BYTE>(x ^ y);
                row[x * 3 + 1] = static_cast<BYTE>(x * 3 + y);
                row[x * 3 + 2] = static_cast<BYTE>(y * 5 - x);
            }
        }
        return made;
    }();
    return picture;
}

QImage PictureAsQImage()
{
    auto& picture = const_cast<CxImage&>(Picture());
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPictureHeight; ++y) {
        const BYTE* row = picture.GetBits(static_cast<DWORD>(kPictureHeight - 1 - y));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPictureWidth; ++x)
            out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    return image;
}

const RECT kArea{0, 0, kWindowWidth, kWindowHeight};

void DrawOurs(benchmark::State& state, int sliderPos, bool pan)
{
    StartWindowSystem();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWindowWidth, kWindowHeight);
    CBitmap* old = dc.SelectObject(&bitmap);
    CMltImageEntity entity(TRUE);
    entity.SetImage(&Picture());
    g_zoomSliderPos = sliderPos;
    entity.DrawZoomed(dc, &kArea, FALSE, FALSE); // warms the zoom cache
    int direction = 1;
    for (auto _ : state) {
        if (pan) {
            entity.ScrollBy(direction * kPanStep, 0, FALSE);
            direction = -direction;
        }
        benchmark::DoNotOptimize(entity.DrawZoomed(dc, &kArea, FALSE, FALSE));
    }
    dc.SelectObject(old);
}

// The same part of the picture to the same place as the entity's drawing, smoothly scaled by QPainter.
void DrawQPainter(benchmark::State& state, int sliderPos, bool pan)
{
    StartWindowSystem();
    const QImage picture = PictureAsQImage();
    QImage window(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kWindowWidth, kWindowHeight);
    CBitmap* old = dc.SelectObject(&bitmap);
    CMltImageEntity entity(TRUE);
    entity.SetImage(&Picture());
    g_zoomSliderPos = sliderPos;
    entity.DrawZoomed(dc, &kArea, FALSE, FALSE);
    dc.SelectObject(old);
    const double zoom = entity.GetZoom();
    RECT drawn{};
    entity.GetDrawRect(&drawn);
    const QRect target(drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top);
    RECT shown = drawn;
    entity.WindowRectToImage(&shown);
    QRectF source(shown.left, shown.top, target.width() / zoom, target.height() / zoom);
    int direction = 1;
    for (auto _ : state) {
        if (pan) {
            source.translate(direction * kPanStep / zoom, 0);
            direction = -direction;
        }
        QPainter painter(&window);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(target), picture, source);
    }
}

} // namespace

BENCHMARK_CAPTURE(DrawOurs, fit, kSliderFit, false)->Name("BM_EntityDraw/fit/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawQPainter, fit, kSliderFit, false)
    ->Name("BM_EntityDraw/fit/qpainter")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawOurs, natural, kSliderNatural, false)
    ->Name("BM_EntityDraw/100/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawQPainter, natural, kSliderNatural, false)
    ->Name("BM_EntityDraw/100/qpainter")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawOurs, three, kSliderNearThreeTimes, false)
    ->Name("BM_EntityDraw/300/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawQPainter, three, kSliderNearThreeTimes, false)
    ->Name("BM_EntityDraw/300/qpainter")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawOurs, pan, kSliderNatural, true)->Name("BM_EntityDraw/pan/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawQPainter, pan, kSliderNatural, true)
    ->Name("BM_EntityDraw/pan/qpainter")
    ->Unit(benchmark::kMillisecond);
