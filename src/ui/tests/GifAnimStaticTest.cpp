// The animated GIF static: frames from a "GIF" resource, drawn one per 200 ms tick, with pause and stop.

#include "GifAnimStatic.h"
#include "GifWriter.h"
#include "GuiTestSupport.h"
#include "ResourceModule.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Resource ids local to these tests. LoadGif finds them through g_module, and an id absent from
// g_binaries is the failing case.
constexpr UINT kColoursGif = 7001;
constexpr UINT kLongGif = 7002;
constexpr UINT kStillGif = 7003;
constexpr int kSide = 24;

// Frame i is filled with palette colour i of the four; the long one has 45 frames.
const std::vector<std::uint32_t> kPalette = {0xE53935, 0x43A047, 0x1E88E5, 0xFDD835};
const COLORREF kFrameColours[]
    = {RGB(0xE5, 0x39, 0x35), RGB(0x43, 0xA0, 0x47), RGB(0x1E, 0x88, 0xE5), RGB(0xFD, 0xD8, 0x35)};

// Frames beyond the fourth repeat the colours, so frame 5 looks like frame 1. The result holds
// binary data, so its size() counts and not a terminator.
std::string Animation(int frames)
{
    std::vector<mlt::skin::GifFrame> all(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // All 576 pixels get the frame's index. The bar then overwrites column 0, 6, 12 or 18 with
        // index 0, so in frame 0 it blends into the fill.
        all[static_cast<size_t>(i)].indices.assign(kSide * kSide, static_cast<std::uint8_t>(i % 4));
        // A dark bar whose place tells the frame apart in the pictures.
        for (int y = 0; y < kSide; ++y)
            all[static_cast<size_t>(i)].indices[static_cast<size_t>(y * kSide + (i % 4) * 6)] = 0;
    }
    return mlt::skin::WriteGif(kSide, kSide, kPalette, all);
}

std::span<const unsigned char> Bytes(const std::string& text)
{
    // A view into the string, not a copy: the string must outlive every resource built on it,
    // which the globals below do and a temporary would not.
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Globals of one source file are initialised in the order written, so kPalette must stand above
// these strings, and they above g_binaries, which views their data.
const std::string g_colours = Animation(4);
const std::string g_long = Animation(45);
const std::string g_still = Animation(1);
// An array cannot have zero elements, so one is declared and the span over it gets length 0.
const StringResource kNoStrings[1] = {};
const CStringTable g_strings{std::span<const StringResource>(kNoStrings, 0)};
const std::array<BinaryResource, 3> g_binaries = {BinaryResource{ResourceKind::Gif, kColoursGif, Bytes(g_colours), {}},
    BinaryResource{ResourceKind::Gif, kLongGif, Bytes(g_long), {}},
    BinaryResource{ResourceKind::Gif, kStillGif, Bytes(g_still), {}}};
const CResourceModule g_module{g_strings, g_binaries, {}};

class GifAnimStatic : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
        ASSERT_TRUE(m_static.Create(u"", WS_CHILD | WS_VISIBLE, CRect(8, 8, 8 + kSide, 8 + kSide), &m_parent));
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    // The colour at the middle of the control.
    COLORREF Shown() const { return CaptureWindow(m_static).GetPixel(kSide - 3, kSide / 2); }
    // Waits until the control shows the colour.
    bool ComesTo(COLORREF colour)
    {
        // Each try captures the control afresh and samples x 21, y 12, right of the last bar at x
        // 18, so a bar never disturbs the comparison.
        return mlt::test::PumpUntil([&] { return Shown() == colour; });
    }

    // Declared before the windows, so it is constructed first and destroyed last.
    mlt::test::CResourceScope m_resources{&g_module};
    CWnd m_parent;
    CGifAnimStatic m_static;
};

} // namespace

TEST_F(GifAnimStatic, PlaysEveryFrameInTurnAndStartsOverAfterTheLast)
{
    ASSERT_TRUE(m_static.LoadGif(kColoursGif));
    EXPECT_EQ(4, m_static.GetFrameCount());
    m_static.Play();
    EXPECT_TRUE(m_static.IsPlaying());
    // The second round can only pass if frame 3 is followed by frame 0 again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(ComesTo(kFrameColours[i])) << "frame " << i << ", round " << round;
            if (round == 0)
                mlt::test::SaveScreenshot(m_parent, ("gif_static_frame_" + std::to_string(i)).c_str());
        }
    }
}

TEST_F(GifAnimStatic, PauseHoldsTheFrameAndResumeGoesOnWithTheNext)
{
    ASSERT_TRUE(m_static.LoadGif(kColoursGif));
    m_static.Play();
    ASSERT_TRUE(ComesTo(kFrameColours[1]));
    m_static.Pause();
    // Three 200 ms ticks fit into this wait, so a running animation would have moved on.
    mlt::test::PumpFor(650);
    EXPECT_EQ(kFrameColours[1], Shown());
    m_static.Resume();
    // The result can be ignored: after a timeout the colour is still that of frame 1 and the next
    // check fails.
    mlt::test::PumpUntil([&] { return Shown() != kFrameColours[1]; });
    EXPECT_EQ(kFrameColours[2], Shown());

    m_static.Stop();
    EXPECT_FALSE(m_static.IsPlaying());
    // Whichever picture Stop leaves is taken as the reference; only its staying unchanged over two
    // ticks matters.
    const COLORREF stopped = Shown();
    mlt::test::PumpFor(450);
    EXPECT_EQ(stopped, CaptureWindow(m_static).GetPixel(kSide - 3, kSide / 2)) << "no tick after Stop";
}

TEST_F(GifAnimStatic, TakesTheFirstFortyFramesAndRedrawsAStillPicture)
{
    ASSERT_TRUE(m_static.LoadGif(kLongGif));
    EXPECT_EQ(CGifAnimStatic::kMaxFrames, m_static.GetFrameCount());

    // Loading over the 45-frame GIF must replace its frames, not add to them, hence a count of 1.
    ASSERT_TRUE(m_static.LoadGif(kStillGif));
    EXPECT_EQ(1, m_static.GetFrameCount());
    m_static.Play();
    EXPECT_TRUE(ComesTo(kFrameColours[0]));
}

TEST_F(GifAnimStatic, WithoutAGifPlayOnlyRaisesThePlayingFlag)
{
    EXPECT_FALSE(m_static.LoadGif(4242));
    EXPECT_EQ(0, m_static.GetFrameCount());
    m_static.Play();
    EXPECT_TRUE(m_static.IsPlaying());
    // Two ticks go by with no frame to draw, and the control must survive them.
    mlt::test::PumpFor(450);
    EXPECT_NE(kFrameColours[0], Shown());
}
