// Art frames as the frame tools read them (their coding's seam round the window restored to white), and the
// frames and backgrounds that the build puts beside the program: a frame put over a picture shows the picture
// through its window, cleanly to the window's edge, and nowhere else; every background is a picture.

#include "BackgroundImageItem.h"
#include "FrameWindow.h"
#include "ImageTypes.h"
#include "Rect.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// y counted from the top.
RGBQUAD At(const CxImage& picture, long x, long y)
{
    return picture.GetPixelColor(x, static_cast<long>(picture.GetHeight()) - 1 - y, false);
}

bool IsWhite(const RGBQUAD& colour)
{
    return colour.rgbRed == 255 && colour.rgbGreen == 255 && colour.rgbBlue == 255;
}

// A 40 × 40 frame: a white window from 10 to 30 edged by a one-pixel seam of near-white, in a light liner, with a
// near-white spot far from the window.
TEST(FrameWindow, TheSeamRoundTheWindowTurnsWhiteAndTheFrameStays)
{
    CxImage frame(40, 40, 24, kImageTypeJpg);
    for (long y = 0; y < 40; ++y)
        for (long x = 0; x < 40; ++x) {
            const bool window = x >= 10 && x < 30 && y >= 10 && y < 30;
            const bool seam = x >= 9 && x <= 30 && y >= 9 && y <= 30;
            frame.SetPixelColor(x, 39 - y,
                window     ? RGB(255, 255, 255)
                    : seam ? RGB(252, 250, 246)
                           : RGB(235, 228, 250));
        }
    frame.SetPixelColor(1, 39 - 1, RGB(246, 246, 246));
    RestoreFrameWindow(frame);
    EXPECT_TRUE(IsWhite(At(frame, 9, 20)));
    EXPECT_TRUE(IsWhite(At(frame, 30, 30)));
    EXPECT_EQ(235, At(frame, 8, 20).rgbRed) << "the liner is the frame's";
    EXPECT_EQ(246, At(frame, 1, 1).rgbRed) << "a light spot away from the window is the frame's";
}

std::vector<fs::path> ShippedPictures(const char* folder)
{
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(fs::path(MLT_SHIPPED_FOLDER) / folder))
        pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// A picture of one colour that no frame uses.
constexpr RGBQUAD kPicture{160, 140, 20, 0};

// What shows once a frame is put over the picture, pixel by pixel, the top row first.
enum class Shown : char { Frame, NearWhiteFrame, Picture };

struct Framed {
    long width = 0;
    long height = 0;
    std::vector<Shown> pixels;
    Shown At(long x, long y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// As the frame tools compose: the frame read by the chooser's reader, its window restored, put over the picture.
Framed FrameOverPicture(const fs::path& framePath)
{
    CBackgroundImageItem reader;
    EXPECT_TRUE(reader.Load(CString(framePath.c_str())));
    CxImage* frame = reader.GetImage();
    if (!frame)
        return {};
    RestoreFrameWindow(*frame);
    // Of the frame's own size, as the photo sticker tool's canvas is.
    const auto width = static_cast<long>(frame->GetWidth());
    const auto height = static_cast<long>(frame->GetHeight());
    CxImage composed(1, 1, 24, kImageTypeJpg);
    composed.SetPixelColor(0, 0, kPicture);
    EXPECT_TRUE(composed.Expand(0, 0, width - 1, height - 1, kPicture));
    EXPECT_TRUE(composed.FrameIn(*frame));
    Framed framed{width, height, {}};
    framed.pixels.reserve(static_cast<std::size_t>(width * height));
    for (long y = 0; y < height; ++y) {
        const BYTE* row = composed.GetBits(static_cast<DWORD>(height - 1 - y));
        for (long x = 0; x < width; ++x) {
            const BYTE* bgr = row + 3 * x;
            if (bgr[0] == kPicture.rgbBlue && bgr[1] == kPicture.rgbGreen && bgr[2] == kPicture.rgbRed)
                framed.pixels.push_back(Shown::Picture);
            else
                framed.pixels.push_back(
                    std::min({bgr[0], bgr[1], bgr[2]}) >= 240 ? Shown::NearWhiteFrame : Shown::Frame);
        }
    }
    return framed;
}

// The window: the area where the picture shows that holds the middle (joined side by side, found by runs of
// picture pixels along the rows), with its bounds.
struct Window {
    long size = 0;
    CRect bounds;
};

Window WindowOf(const Framed& framed)
{
    struct Run {
        long y, begin, end;
    };
    std::vector<Run> runs;
    std::vector<std::size_t> parent;
    const auto root = [&parent](std::size_t run) {
        while (parent[run] != run)
            run = parent[run] = parent[parent[run]];
        return run;
    };
    std::size_t previousRow = 0;
    for (long y = 0; y < framed.height; ++y) {
        const std::size_t thisRow = runs.size();
        for (long x = 0; x < framed.width;) {
            if (framed.At(x, y) != Shown::Picture) {
                ++x;
                continue;
            }
            const long begin = x;
            while (x < framed.width && framed.At(x, y) == Shown::Picture)
                ++x;
            runs.push_back({y, begin, x});
            parent.push_back(parent.size());
            for (std::size_t above = previousRow; above < thisRow; ++above)
                if (runs[above].begin < x && begin < runs[above].end)
                    parent[root(above)] = root(runs.size() - 1);
        }
        previousRow = thisRow;
    }
    const long middleX = framed.width / 2;
    const long middleY = framed.height / 2;
    const auto middle = std::find_if(runs.begin(), runs.end(),
        [&](const Run& run) { return run.y == middleY && run.begin <= middleX && middleX < run.end; });
    if (middle == runs.end())
        return {};
    const std::size_t window = root(static_cast<std::size_t>(middle - runs.begin()));
    long size = 0;
    long left = framed.width;
    long top = framed.height;
    long right = 0;
    long bottom = 0;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        if (root(run) != window)
            continue;
        size += runs[run].end - runs[run].begin;
        left = std::min(left, runs[run].begin);
        top = std::min(top, runs[run].y);
        right = std::max(right, runs[run].end);
        bottom = std::max(bottom, runs[run].y + 1);
    }
    return {
        size, CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom))};
}

// Picture pixels outside the window's bounds: holes in the frame.
long HolesBesideTheWindow(const Framed& framed, const CRect& bounds)
{
    long holes = 0;
    for (long y = 0; y < framed.height; ++y)
        for (long x = 0; x < framed.width; ++x)
            holes += framed.At(x, y) == Shown::Picture && !bounds.PtInRect(CPoint(x, y)) ? 1 : 0;
    return holes;
}

// Near-white pixels of the frame with none of the frame's own colours within two pixels: specks over the
// picture, not the window's edge.
long SpecksInTheWindow(const Framed& framed)
{
    long specks = 0;
    for (long y = 2; y + 2 < framed.height; ++y)
        for (long x = 2; x + 2 < framed.width; ++x) {
            if (framed.At(x, y) != Shown::NearWhiteFrame)
                continue;
            bool nearFrame = false;
            for (long dy = -2; dy <= 2 && !nearFrame; ++dy)
                for (long dx = -2; dx <= 2 && !nearFrame; ++dx)
                    nearFrame = framed.At(x + dx, y + dy) == Shown::Frame;
            specks += nearFrame ? 0 : 1;
        }
    return specks;
}

TEST(ShippedArt, FramesShowThePictureThroughTheirWindowOnly)
{
    const std::vector<fs::path> frames = ShippedPictures("PhotoFrame");
    ASSERT_FALSE(frames.empty());
    for (const fs::path& path : frames) {
        SCOPED_TRACE(path.filename().string());
        ASSERT_EQ(".jpg", path.extension().string()) << "the chooser lists JPEG frames only";
        const Framed framed = FrameOverPicture(path);
        ASSERT_FALSE(framed.pixels.empty());
        const long area = framed.width * framed.height;
        // The window round the middle, of a good size; the frame round the edges.
        const Window window = WindowOf(framed);
        EXPECT_GT(window.size, area * 35 / 100);
        EXPECT_LT(window.size, area * 85 / 100);
        for (const auto& [x, y] :
            {std::pair{2L, 2L}, {framed.width - 3, 2L}, {2L, framed.height - 3}, {framed.width - 3, framed.height - 3}})
            EXPECT_NE(Shown::Picture, framed.At(x, y)) << "the frame leaves its corner " << x << ", " << y << " open";
        // What lies over the window may close off bits of it, but nothing beside it shows the picture; nor does a
        // light veil lie over it.
        EXPECT_EQ(0, HolesBesideTheWindow(framed, window.bounds));
        EXPECT_LT(SpecksInTheWindow(framed), 20);
    }
}

TEST(ShippedArt, BackgroundsArePictures)
{
    const std::vector<fs::path> backgrounds = ShippedPictures("Backgrounds");
    ASSERT_FALSE(backgrounds.empty());
    for (const fs::path& path : backgrounds) {
        SCOPED_TRACE(path.filename().string());
        CxImage background;
        ASSERT_TRUE(background.Load(path.c_str(), kImageTypeNone));
        EXPECT_GE(background.GetWidth(), 1024U);
        EXPECT_GE(background.GetHeight(), 768U);
    }
}

} // namespace
