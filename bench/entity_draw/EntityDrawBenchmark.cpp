// A 6000 × 4000 picture drawn into a 1920 × 1080 window by the picture entity (ours, its zoom cache warm) and
// by QPainter::drawImage with smooth scaling of the same part of the same picture (qpainter).

#include "AppState.h"
#include "BenchWindowSystem.h"
#include "DC.h"
#include "MltImageEntity.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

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

// The picture entity with its picture drawn once into a window-sized bitmap at the slider's zoom, which warms
// its zoom cache.
class CZoomedEntity {
public:
    explicit CZoomedEntity(int sliderPos)
    {
        StartBenchWindowSystem("bench_entity_draw");
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.CreateCompatibleBitmap(&m_dc, kWindowWidth, kWindowHeight);
        m_oldBitmap = m_dc.SelectObject(&m_bitmap);
        m_entity.SetImage(&Picture());
        g_zoomSliderPos = sliderPos;
        Draw();
    }
    CZoomedEntity(const CZoomedEntity&) = delete;
    CZoomedEntity& operator=(const CZoomedEntity&) = delete;
    ~CZoomedEntity() { m_dc.SelectObject(m_oldBitmap); }

    CMltImageEntity& Entity() { return m_entity; }
    int Draw() { return m_entity.DrawZoomed(m_dc, &kArea, FALSE, FALSE); }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CMltImageEntity m_entity{TRUE};
};

void DrawOurs(benchmark::State& state, int sliderPos, bool pan)
{
    CZoomedEntity zoomed(sliderPos);
    int direction = 1;
    for (auto _ : state) {
        if (pan) {
            zoomed.Entity().ScrollBy(direction * kPanStep, 0, FALSE);
            direction = -direction;
        }
        benchmark::DoNotOptimize(zoomed.Draw());
    }
}

// The same part of the picture to the same place as the entity's drawing, smoothly scaled by QPainter.
void DrawQPainter(benchmark::State& state, int sliderPos, bool pan)
{
    const QImage picture = PictureAsQImage();
    QImage window(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
    CZoomedEntity zoomed(sliderPos);
    CMltImageEntity& entity = zoomed.Entity();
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

// Ours and QPainter side by side for each case, so that they are compared in the same run.
bool RegisterCases()
{
    const struct {
        const char* name;
        int sliderPos;
        bool pan;
    } cases[] = {
        {"fit", kSliderFit, false},
        {"100", kSliderNatural, false},
        {"300", kSliderNearThreeTimes, false},
        {"pan", kSliderNatural, true},
    };
    for (const auto& drawing : cases) {
        const std::string prefix = std::string("BM_EntityDraw/") + drawing.name;
        benchmark::RegisterBenchmark((prefix + "/ours").c_str(), DrawOurs, drawing.sliderPos, drawing.pan)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "/qpainter").c_str(), DrawQPainter, drawing.sliderPos, drawing.pan)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}

const bool g_casesRegistered = RegisterCases();

} // namespace
