/*
 * Checks how a CxImage keeps its pixels in memory: a 40-byte header, a palette for 8-bit pictures,
 * then rows from the bottom up, each padded to four bytes. The tests write through SetPixelColor,
 * which counts y from the bottom, and compare the raw bytes from GetBits, or read back with
 * PixelAt, which counts from the top. Others cover changes of colour depth, copying and emptying,
 * and JPEG encoding inside the caller's own buffer.
 */
#include "TestPictures.h"

#include <cstring>

using namespace mlt::test;

namespace {

TEST(PixelLayout, RowsRunBottomUpInBlueGreenRedPaddedToFourBytes)
{
    // 3 pixels of 3 bytes make 9; each row is padded to 12.
    CxImage picture(3, 2, 24);
    ASSERT_TRUE(picture.IsValid());
    picture.SetPixelColor(0, 0, RGB(10, 20, 30));
    picture.SetPixelColor(2, 1, RGB(40, 50, 60));

    // The block begins with the header, so its size adds up as 40 + 2 rows × 12 bytes = 64.
    const BITMAPINFOHEADER* header = picture.GetDIB();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(40u, header->biSize);
    EXPECT_EQ(3, header->biWidth);
    EXPECT_EQ(2, header->biHeight);
    EXPECT_EQ(24, header->biBitCount);
    EXPECT_EQ(24u, header->biSizeImage);
    EXPECT_EQ(40u + 24u, picture.GetSize());

    const BYTE* bits = picture.GetBits(0);
    ASSERT_EQ(reinterpret_cast<const BYTE*>(header) + 40, bits);
    // RGB(10, 20, 30) at x 0 is stored blue first, as 30, 20, 10. The pixel at x 2 of row 1 starts
    // at byte 12 + 2 × 3 = 18, which is byte 6 of the second row.
    const BYTE bottomRow[12] = {30, 20, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const BYTE topRow[12] = {0, 0, 0, 0, 0, 0, 60, 50, 40, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bits, bottomRow, 12));
    EXPECT_EQ(0, std::memcmp(bits + 12, topRow, 12));
    EXPECT_EQ(bits + 12, picture.GetBits(1));
    EXPECT_EQ(nullptr, picture.GetBits(2));
}

TEST(PixelLayout, PixelAccessCountsYFromTheBottomAndIgnoresOutsidePoints)
{
    CxImage picture = PatternPicture(4, 3);
    const RGBQUAD bottomLeft = picture.GetPixelColor(0, 0);
    // Row 0 from the bottom of a picture three high is row 2 from the top, so the pattern's colour
    // here is (22, 106, 65).
    const Rgb expected = PatternColour(0, 2);
    EXPECT_EQ(expected, (Rgb{bottomLeft.rgbRed, bottomLeft.rgbGreen, bottomLeft.rgbBlue}));
    // An opaque picture reports full alpha when asked, 0 otherwise.
    EXPECT_EQ(255, bottomLeft.rgbReserved);
    EXPECT_EQ(0, picture.GetPixelColor(0, 0, false).rgbReserved);

    const CxImage before = picture;
    // Valid x run from 0 to 3 and valid y from 0 to 2, so these three points lie just past the
    // left, right and top edges.
    picture.SetPixelColor(-1, 0, RGB(1, 2, 3));
    picture.SetPixelColor(4, 0, RGB(1, 2, 3));
    picture.SetPixelColor(0, 3, RGB(1, 2, 3));
    EXPECT_EQ(0, LargestDifference(before, picture));
    const RGBQUAD outside = picture.GetPixelColor(10, 10);
    EXPECT_EQ(0, outside.rgbRed + outside.rgbGreen + outside.rgbBlue + outside.rgbReserved);
}

TEST(PixelLayout, EightBitPicturesGoThroughTheirPalette)
{
    // One row of 5 one-byte pixels is padded to 8 bytes.
    CxImage picture(5, 1, 8);
    ASSERT_EQ(8, picture.GetBpp());
    // A new 8-bit picture has the grey palette: setting a colour takes the nearest grey.
    picture.SetPixelColor(1, 0, RGB(200, 200, 200));
    // In the grey palette an entry's index equals its level. The mean of 90, 110 and 100 is 100,
    // which is the grey at the least squared distance.
    picture.SetPixelColor(2, 0, RGB(90, 110, 100));
    EXPECT_EQ(200, picture.GetBits(0)[1]);
    EXPECT_EQ(100, picture.GetBits(0)[2]);
    // The palette's 256 entries of 4 bytes make the 1024 between header and pixels.
    EXPECT_EQ(40u + 1024u + 8u, picture.GetSize());

    ASSERT_TRUE(picture.IncreaseBpp(24));
    EXPECT_EQ(24, picture.GetBpp());
    EXPECT_EQ((Rgb{200, 200, 200}), PixelAt(picture, 1, 0));
}

TEST(PixelLayout, DecreaseBppMapsOntoTheGivenPaletteAndErrorDiffusionKeepsTheMeanColour)
{
    const RGBQUAD blackAndWhite[2] = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    CxImage plain = FilledPicture(16, 16, Rgb{64, 64, 64});
    CxImage dithered = plain;
    ASSERT_TRUE(plain.DecreaseBpp(8, false, blackAndWhite, 2));
    ASSERT_TRUE(dithered.DecreaseBpp(8, true, blackAndWhite, 2));
    EXPECT_EQ(8, plain.GetBpp());

    int plainWhite = 0;
    int ditheredWhite = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            plainWhite += PixelAt(plain, x, y).r == 255;
            ditheredWhite += PixelAt(dithered, x, y).r == 255;
        }
    }
    // Nearest colour alone turns a quarter grey black; spreading the error lights about a quarter of the pixels.
    EXPECT_EQ(0, plainWhite);
    // 256 pixels × 64 / 255 gives about 64 white ones if the mean colour is kept.
    EXPECT_NEAR(64, ditheredWhite, 8);

    CxImage picture = plain;
    // The source is already 8-bit here; a target depth of 4, a missing palette and a target depth
    // of 32 are each refused.
    EXPECT_FALSE(picture.DecreaseBpp(4, false, blackAndWhite, 2));
    EXPECT_FALSE(picture.DecreaseBpp(8, false, nullptr, 2));
    EXPECT_FALSE(picture.IncreaseBpp(32));
}

TEST(PixelLayout, CopiesAreIndependentAndDestroyEmpties)
{
    CxImage original = PatternPicture(6, 4);
    CxImage copy;
    ASSERT_TRUE(copy.Copy(original));
    // Writing to the copy and then reading the original shows that the two share no pixels.
    SetPixel(copy, 0, 0, Rgb{1, 1, 1});
    EXPECT_EQ(PatternColour(0, 0), PixelAt(original, 0, 0));
    EXPECT_EQ(6u, copy.GetWidth());
    EXPECT_EQ(6u, copy.GetSrcWidth());

    copy.Destroy();
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(0u, copy.GetWidth());
    EXPECT_EQ(nullptr, copy.GetDIB());
    EXPECT_EQ(nullptr, copy.GetBits(0));
    // Copying from an empty picture reports failure.
    EXPECT_FALSE(copy.Copy(CxImage()));
}

TEST(PixelLayout, IppEncodeTurnsTopDownPixelsIntoAJpegInTheSameBuffer)
{
    constexpr int kSide = 128;
    std::vector<BYTE> buffer(std::size_t{kSide} * kSide * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Rows lie top-down without padding, three bytes to a pixel in the order blue, green,
            // red.
            BYTE* pixel = &buffer[(static_cast<std::size_t>(y) * kSide + x) * 3];
            // Blue at the top fading to red at the bottom.
            pixel[0] = static_cast<BYTE>(255 - y * 2);
            pixel[1] = 0;
            pixel[2] = static_cast<BYTE>(y * 2);
        }
    }
    int length = 0;
    // The JPEG overwrites the pixels from the start of the buffer, and length receives its size in
    // bytes.
    ASSERT_TRUE(CxImage().IppEncode(buffer.data(), kSide, kSide, 3, &length));
    ASSERT_GT(length, 100);
    ASSERT_LT(length, kSide * kSide * 3);
    CxImage decoded(buffer.data(), static_cast<DWORD>(length), kImageTypeJpg);
    ASSERT_TRUE(decoded.IsValid());
    EXPECT_EQ(kImageTypeJpg, decoded.GetType());
    // Row 2 was written with blue 255 - 4 = 251 and row 125 with red 250, so 240 leaves room for
    // JPEG loss and still fails if the rows or the colour order are swapped.
    EXPECT_GT(PixelAt(decoded, 64, 2).b, 240);
    EXPECT_GT(PixelAt(decoded, 64, 125).r, 240);

    // Noise does not compress below its own size: the file would overflow the buffer, so the call fails.
    std::vector<BYTE> noise(std::size_t{16} * 16 * 3);
    // The fixed seed gives the same noise on every run.
    unsigned seed = 12345;
    for (BYTE& value : noise) {
        seed = seed * 1103515245 + 12345;
        value = static_cast<BYTE>(seed >> 16);
    }
    const std::vector<BYTE> before = noise;
    // The 16 × 16 × 3 pixels leave only 768 bytes for the file. A failed call has to leave those
    // pixels as they were.
    EXPECT_FALSE(CxImage().IppEncode(noise.data(), 16, 16, 3, &length));
    EXPECT_EQ(before, noise);
    EXPECT_FALSE(CxImage().IppEncode(buffer.data(), kSide, kSide, 4, &length));
}

} // namespace
