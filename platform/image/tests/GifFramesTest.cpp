/*
 * Checks how the GIF decoder builds the picture of a chosen frame from that frame and those before
 * it. AnimatedGif writes a 4 × 4 file from a few FrameSpecs, Frame decodes it at one index, and
 * the tests look at colours and alpha. PixelAt counts rows from the top but GetPixelColor from the
 * bottom, so the same y means different rows in the two.
 */
#include "GifTestFile.h"
#include "TestPictures.h"

using namespace mlt::test;

namespace {

struct FrameSpec {
    int left, top, width, height;
    int colourIndex;
    int disposal;
    bool transparentCorner;
};

// An animated GIF of frames of one colour each, transparent index 3.
std::vector<BYTE> AnimatedGif(const std::vector<FrameSpec>& frames)
{
    std::vector<GifTestFrame> written;
    for (const FrameSpec& frame : frames) {
        // Disposal sits above bit 1 and bit 0 switches transparency on: disposal 2 gives 2 << 2 |
        // 1 = 9. The lambda copies `frame`, as it is called after the loop has ended.
        written.push_back({frame.left, frame.top, frame.width, frame.height, false,
            {static_cast<GifByteType>(frame.disposal << 2 | 1), 0, 0, 3}, [frame](int x, int y) {
                return static_cast<GifPixelType>(frame.transparentCorner && x == 0 && y == 0 ? 3 : frame.colourIndex);
            }});
    }
    return GifTestFile(4, 4, written);
}

CxImage Frame(const std::vector<BYTE>& gif, DWORD index)
{
    CxImage picture;
    picture.SetFrame(index);
    picture.LoadResource(gif, kImageTypeGif);
    return picture;
}

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

TEST(GifFrames, EachFrameIsComposedOverTheOnesBefore)
{
    const std::vector<BYTE> gif
        = AnimatedGif({{0, 0, 4, 4, 0, 1, false}, {1, 1, 2, 2, 1, 1, true}, {3, 3, 1, 1, 2, 1, false}});
    const CxImage first = Frame(gif, 0);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(3u, first.GetNumFrames());
    EXPECT_EQ(kRed, PixelAt(first, 2, 2));

    const CxImage second = Frame(gif, 1);
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(kGreen, PixelAt(second, 2, 2));
    // The frame's transparent pixel lets the red below show.
    EXPECT_EQ(kRed, PixelAt(second, 1, 1));
    EXPECT_EQ(kRed, PixelAt(second, 0, 0));
    // Row 2 from the bottom is row 1 from the top: the frame's transparent pixel again, opaque
    // because of the red below.
    EXPECT_EQ(255, second.GetPixelColor(1, 2).rgbReserved);

    const CxImage third = Frame(gif, 2);
    EXPECT_EQ(kBlue, PixelAt(third, 3, 3));
    EXPECT_EQ(kGreen, PixelAt(third, 2, 2));

    // An index past the last frame gives no picture; it is not clamped.
    EXPECT_FALSE(Frame(gif, 3).IsValid());
}

TEST(GifFrames, DisposalToBackgroundClearsTheFrameAreaToTransparent)
{
    const std::vector<BYTE> gif
        = AnimatedGif({{0, 0, 4, 4, 0, 1, false}, {1, 1, 2, 2, 1, 2, false}, {0, 0, 1, 1, 2, 1, false}});
    const CxImage third = Frame(gif, 2);
    ASSERT_TRUE(third.IsValid());
    // Inside the second frame's area: disposal clears it to transparent and does not bring back
    // the red.
    EXPECT_EQ(0, third.GetPixelColor(2, 1).rgbReserved);
    EXPECT_EQ(255, third.GetPixelColor(0, 0).rgbReserved);
    EXPECT_EQ(kBlue, PixelAt(third, 0, 0));
    EXPECT_EQ(kRed, PixelAt(third, 3, 3));
}

TEST(GifFrames, TheDeclaredTransparentColourIsReported)
{
    const std::vector<BYTE> gif = AnimatedGif({{0, 0, 4, 4, 0, 1, true}});
    const CxImage picture = Frame(gif, 0);
    const RGBQUAD transparent = picture.GetTransRGB();
    EXPECT_EQ(0, transparent.rgbReserved);
    EXPECT_EQ(255, transparent.rgbRed);
    EXPECT_EQ(255, transparent.rgbGreen);
    // Row 3 from the bottom is the top row, where the transparent corner lies.
    EXPECT_EQ(0, picture.GetPixelColor(0, 3).rgbReserved);

    // A picture that declares nothing says so in the reserved byte.
    EXPECT_EQ(255, PatternPicture(2, 2).GetTransRGB().rgbReserved);
}

} // namespace
