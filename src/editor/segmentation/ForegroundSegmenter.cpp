#include "ForegroundSegmenter.h"

#include "IdlePageToucher.h"
#include "ParallelBands.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr float kBackgroundAbove = 0.5f;

int Trunc(float value)
{
    return static_cast<int>(value);
}

// Where a target column of a resampled mask takes its value: between source columns x0 and x1, dx of the way.
struct ColumnSample {
    int x0;
    int x1;
    float dx;
};

void InterpolateRow(const float* source, const std::vector<ColumnSample>& columns, std::vector<float>& row)
{
    for (std::size_t j = 0; j < columns.size(); ++j) {
        const ColumnSample& column = columns[j];
        row[j] = (1.0f - column.dx) * source[column.x0] + column.dx * source[column.x1];
    }
}

// Each colour byte divided by 256; grid row r is picture row height - 1 - r. The picture is taken as it is only
// because rows of pixels are read through GetBits; it is not changed.
PixelGrid<FloatColor> ColourGrid(CxImage& picture)
{
    const int width = static_cast<int>(picture.GetWidth());
    const int height = static_cast<int>(picture.GetHeight());
    const bool trueColour = picture.GetBpp() == 24;
    PixelGrid<FloatColor> colours(width, height);
    ForEachBand(static_cast<std::size_t>(height), BandCount(colours.Size()),
        [&](std::size_t, std::size_t begin, std::size_t end) {
            for (auto y = static_cast<int>(begin); y < static_cast<int>(end); ++y) {
                FloatColor* row = colours.Row(height - 1 - y);
                if (trueColour) {
                    const BYTE* pixel = picture.GetBits(static_cast<DWORD>(y));
                    for (int x = 0; x < width; ++x, pixel += 3)
                        row[x] = {pixel[2] / 256.0f, pixel[1] / 256.0f, pixel[0] / 256.0f};
                } else {
                    for (int x = 0; x < width; ++x) {
                        const RGBQUAD pixel = picture.GetPixelColor(x, y);
                        row[x] = {pixel.rgbRed / 256.0f, pixel.rgbGreen / 256.0f, pixel.rgbBlue / 256.0f};
                    }
                }
            }
        });
    return colours;
}

// Writes row r (from the top) of the source's pixels to the target at the same places, washed where the mask row
// (of the source's width) marks background. The source is not changed; it is taken as it is only because rows of
// pixels are read through GetBits. Rows of one picture can be washed on several threads at once.
void WashRow(CxImage& source, const float* background, int r, CxImage& target)
{
    const auto width = static_cast<int>(source.GetWidth());
    const auto y = static_cast<DWORD>(static_cast<int>(source.GetHeight()) - 1 - r);
    if (source.GetBpp() != 24 || target.GetBpp() != 24) {
        // Palette pictures: the washed colours go through the library's nearest palette colour.
        for (int x = 0; x < width; ++x) {
            RGBQUAD pixel = source.GetPixelColor(x, y);
            if (background[x] > kBackgroundAbove) {
                pixel.rgbBlue = CForegroundSegmenter::Wash(pixel.rgbBlue);
                pixel.rgbGreen = CForegroundSegmenter::Wash(pixel.rgbGreen);
                pixel.rgbRed = CForegroundSegmenter::Wash(pixel.rgbRed);
            }
            target.SetPixelColor(x, y, pixel);
        }
        return;
    }
    // A full-size preview has some ten million pixels, which lie in long runs on either side: each run is copied
    // or washed as a whole, the washing with the division by a constant that the compiler does on many bytes at
    // once.
    const BYTE* from = source.GetBits(y);
    BYTE* to = target.GetBits(y);
    for (int x = 0; x < width;) {
        const bool washed = background[x] > kBackgroundAbove;
        int end = x + 1;
        while (end < width && (background[end] > kBackgroundAbove) == washed)
            ++end;
        const auto bytes = static_cast<std::size_t>(3 * (end - x));
        if (washed) {
            for (std::size_t i = 0; i < bytes; ++i)
                to[i] = CForegroundSegmenter::Wash(from[i]);
        } else if (to != from) {
            std::memcpy(to, from, bytes);
        }
        from += bytes;
        to += bytes;
        x = end;
    }
}

// The source washed by the mask (rows from the top, of the source's size) into the target, row by row.
void WriteWashed(CxImage& source, const PixelGrid<float>& mask, CxImage& target)
{
    for (int r = 0; r < mask.Height(); ++r)
        WashRow(source, mask.Row(r), r, target);
}

// The share of foreground below which the centre of the picture is made foreground: a rectangle around a small
// object in a large picture may leave almost nothing.
bool HasLittleForeground(const PixelGrid<float>& mask)
{
    std::size_t foreground = 0;
    for (std::size_t p = 0; p < mask.Size(); ++p)
        foreground += mask[p] > kBackgroundAbove ? 0 : 1;
    return foreground * 10 < mask.Size();
}

// A diagonal line of 5 x 5 squares from 40 % of the way into the picture, down and to the right while x lies
// within the middle fifth, then one more cut.
std::optional<int> CutWithForegroundCentre(CGrabCut& engine, int width, int height)
{
    const int x0 = static_cast<int>(0.4 * width);
    const int y0 = static_cast<int>(0.4 * height);
    for (int k = 0; x0 + k < 0.6 * width; ++k) {
        const int x = x0 + k;
        const int y = y0 + k;
        engine.SetTrimap(x - 2, y - 2, x + 2, y + 2, TrimapForeground);
    }
    return engine.RefineOnce();
}

} // namespace

void ResampleMaskInto(
    const PixelGrid<float>& source, PixelGrid<float>& target, const std::function<void(int)>& rowWritten)
{
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    const int width = target.Width();
    const int height = target.Height();
    const float sx = static_cast<float>(sourceWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(sourceHeight) / static_cast<float>(height);

    // Every row takes its columns from the same places; a row of the source interpolated across serves all the
    // target rows that fall next to it.
    std::vector<ColumnSample> columns(static_cast<std::size_t>(width));
    for (int j = 0; j < width; ++j) {
        const float fx = static_cast<float>(j) * sx;
        const int x0 = std::min(Trunc(fx), sourceWidth - 1);
        columns[static_cast<std::size_t>(j)] = {x0, x0 == sourceWidth - 1 ? x0 : x0 + 1, fx - static_cast<float>(x0)};
    }
    // Bands of rows on threads of their own, each with its two interpolated rows, made before any is written.
    const std::size_t bands = BandCount(target.Size());
    std::vector<std::vector<float>> interpolated(2 * bands, std::vector<float>(columns.size()));
    ForEachBand(static_cast<std::size_t>(height), bands, [&](std::size_t band, std::size_t begin, std::size_t end) {
        std::vector<float>& upper = interpolated[2 * band];
        std::vector<float>& lower = interpolated[2 * band + 1];
        int upperRow = -1;
        for (auto i = static_cast<int>(begin); i < static_cast<int>(end); ++i) {
            const float fy = static_cast<float>(i) * sy;
            const int y0 = std::min(Trunc(fy), sourceHeight - 1);
            const float dy = fy - static_cast<float>(y0);
            const bool blendsBelow = y0 < sourceHeight - 1;
            if (y0 != upperRow) {
                if (upperRow >= 0 && y0 == upperRow + 1)
                    upper.swap(lower); // the row below the last is interpolated already
                else
                    InterpolateRow(source.Row(y0), columns, upper);
                if (blendsBelow)
                    InterpolateRow(source.Row(y0 + 1), columns, lower);
                upperRow = y0;
            }
            float* out = target.Row(i);
            if (blendsBelow) {
                for (std::size_t j = 0; j < columns.size(); ++j)
                    out[j] = upper[j] * (1.0f - dy) + lower[j] * dy;
            } else {
                std::copy(upper.begin(), upper.end(), out);
            }
            if (rowWritten)
                rowWritten(i);
        }
    });
}

PixelGrid<float> ResampledMask(const PixelGrid<float>& source, int width, int height)
{
    auto target = PixelGrid<float>::Unwritten(width, height);
    ResampleMaskInto(source, target);
    return target;
}

CForegroundSegmenter::CForegroundSegmenter() : CxImage(kImageTypeNone) {}

CForegroundSegmenter::~CForegroundSegmenter() = default;

float CForegroundSegmenter::WorkingScale(DWORD width, DWORD height)
{
    if (width < 200 || height < 200)
        return 1.0f;
    if (width < 600 || height < 600)
        return 0.5f;
    return 0.25f;
}

BYTE CForegroundSegmenter::Wash(BYTE value)
{
    return static_cast<BYTE>(204 + value / 5);
}

CutResult CForegroundSegmenter::Segment(CxImage* output, int left, int top, int right, int bottom)
{
    if (!IsValid() || !output || output->GetWidth() != GetWidth() || output->GetHeight() != GetHeight())
        return CutResult::InvalidPicture;
    const float scale = WorkingScale(GetWidth(), GetHeight());
    const int width = Trunc(static_cast<float>(GetWidth()) * scale);
    const int height = Trunc(static_cast<float>(GetHeight()) * scale);

    std::unique_ptr<CGrabCut> engine;
    PixelGrid<float> room;
    try {
        PixelGrid<float>& fullSize = FullSizeMask(room);
        // The picture itself is left as it is: the working picture is a resized copy.
        CxImage working;
        if (scale != 1.0f && !IppResize(width, height, kResampleLinear, &working))
            return CutResult::OutOfMemory;
        engine = std::make_unique<CGrabCut>(ColourGrid(scale != 1.0f ? working : *this));
        engine->SetStopFlag(m_stop);
        engine->Initialize(Trunc(static_cast<float>(left) * scale), Trunc(static_cast<float>(bottom) * scale),
            Trunc(static_cast<float>(right) * scale), Trunc(static_cast<float>(top) * scale));
        // A new full-size mask has its pages touched while the cut leaves a core idle, once the engine has
        // touched its own.
        std::optional<CIdlePageToucher> toucher;
        if (&fullSize == &room)
            toucher.emplace(&room[0], room.Size() * sizeof(float));
        if (!engine->FitMixtures() || !engine->Refine())
            return FailedCut();
        if (HasLittleForeground(engine->BackgroundMask()) && !CutWithForegroundCentre(*engine, width, height))
            return FailedCut();
        if (toucher)
            toucher->Finish();
        ResampleAndWash(engine->BackgroundMask(), fullSize, *output);
    } catch (const std::bad_alloc&) {
        return CutResult::OutOfMemory;
    }
    m_engine = std::move(engine);
    if (room.Size() != 0)
        m_mask = std::move(room);
    return CutResult::Done;
}

CutResult CForegroundSegmenter::Refine(CxImage* output, std::span<const POINT> points, bool background)
{
    if (!m_engine)
        return CutResult::NoEngine;
    if (!IsValid() || !output)
        return CutResult::InvalidPicture;
    if (points.empty())
        return CutResult::NoStrokes;
    if (output->IsValid() && (output->GetWidth() != GetWidth() || output->GetHeight() != GetHeight()))
        return CutResult::InvalidPicture;

    const float scale = WorkingScale(GetWidth(), GetHeight());
    const std::int32_t value = background ? TrimapBackground : TrimapForeground;
    // An output without a picture gets a copy of the picture, but only once the cut is made.
    CxImage copy;
    PixelGrid<float> room;
    try {
        if (!output->IsValid() && !copy.Copy(*this))
            return CutResult::OutOfMemory;
        for (const POINT& point : points) {
            const float x = static_cast<float>(point.x);
            const float y = static_cast<float>(point.y);
            m_engine->SetTrimap(Trunc(x * scale - 2 * scale), Trunc(y * scale - 2 * scale), Trunc((x + 2) * scale),
                Trunc((y + 2) * scale), value);
        }
        m_engine->SetStopFlag(m_stop);
        if (!m_engine->RefineOnce())
            return FailedCut();
        ResampleAndWash(m_engine->BackgroundMask(), FullSizeMask(room), copy.IsValid() ? copy : *output);
    } catch (const std::bad_alloc&) {
        return CutResult::OutOfMemory;
    }
    if (room.Size() != 0)
        m_mask = std::move(room);
    if (copy.IsValid())
        *output = std::move(copy);
    return CutResult::Done;
}

// The preview is written with the mask, each row washed as soon as it is resampled, in the same bands: a failure
// (of memory for the bands) comes before either is written, and the last thing a cut does cannot fail.
void CForegroundSegmenter::ResampleAndWash(const PixelGrid<float>& mask, PixelGrid<float>& fullSize, CxImage& preview)
{
    ResampleMaskInto(mask, fullSize, [&](int row) { WashRow(*this, fullSize.Row(row), row, preview); });
}

CutResult CForegroundSegmenter::FailedCut() const
{
    return m_stop && m_stop->load() ? CutResult::Stopped : CutResult::OutOfMemory;
}

// A full-size mask runs to some 50 MB, and every stroke resamples it: the mask is resampled in its own memory
// when it has the picture's size, and otherwise into a grid made in the room given, which the mask takes once the
// cut is made. Resampling allocates nothing once it writes, so a mask that fails to be resampled stays as it was.
// A new grid is left unwritten: the resampling writes it whole, and its bands touch its fresh pages first, side by
// side, instead of a fill on one thread while the others wait.
PixelGrid<float>& CForegroundSegmenter::FullSizeMask(PixelGrid<float>& room)
{
    const auto width = static_cast<int>(GetWidth());
    const auto height = static_cast<int>(GetHeight());
    if (m_mask.Width() == width && m_mask.Height() == height)
        return m_mask;
    room = PixelGrid<float>::Unwritten(width, height);
    return room;
}

void CForegroundSegmenter::ResampleMask(int width, int height)
{
    if (m_engine)
        m_mask = ResampledMask(m_engine->BackgroundMask(), width, height);
}

void CForegroundSegmenter::RescaleMask(int width, int height)
{
    if (m_mask.Size() != 0)
        m_mask = ResampledMask(m_mask, width, height);
}

bool CForegroundSegmenter::RenderWashed(CxImage* output, int width, int height)
{
    if (!m_engine || !output)
        return false;
    try {
        CxImage resized;
        if (!IppResize(width, height, kResampleLinear, &resized))
            return false;
        PixelGrid<float> mask = ResampledMask(m_engine->BackgroundMask(), width, height);
        if (!output->Copy(resized))
            return false;
        m_mask = std::move(mask);
        WriteWashed(resized, m_mask, *output);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CForegroundSegmenter::CopyScaledTo(CForegroundSegmenter& target, int width, int height)
{
    try {
        CxImage resized;
        if (!IppResize(width, height, kResampleLinear, &resized) || !target.Copy(resized))
            return false;
        target.m_mask = m_mask;
        target.RescaleMask(width, height);
        WriteWashed(resized, target.m_mask, target);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
