/*
 * Encodes pictures in the writable formats, loads them back and compares pixels, alpha and
 * reported type. The parameterised test takes a format through a file and through memory, with a
 * source picture chosen to suit what the format can keep. The separate tests cover what does not
 * fit that scheme: two-colour WBMP, alpha, palettes, BMP loads over an existing picture,
 * recognition by content, and types that cannot be read or written.
 */
#include "FileBytes.h"
#include "TestPictures.h"

#include <algorithm>
#include <cstdint>

using namespace mlt::test;

namespace {

// One format with what it may lose. The loss decides which picture is saved and what the loaded
// one is compared with.
struct RoundTripCase {
    const char* name;
    DWORD type;
    // Largest per-channel difference allowed after the trip (lossy formats).
    int tolerance;
    // The format keeps only grey (PGX).
    bool grey = false;
    // The format keeps at most 256 colours without loss (GIF).
    bool fewColours = false;
};

// GoogleTest finds this overload by argument type and prints the name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodecRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// At most 5 × 4 × 6 = 120 different colours, so a 256-entry palette holds them without loss. The
// largest channel values are 240, 240 and 250, within a byte.
CxImage FewColourPicture(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            SetPixel(picture, x, y, Rgb{x % 5 * 60, y % 4 * 80, (x + y) % 6 * 50});
    }
    return picture;
}

// The weights add up to 256, and the 128 rounds to nearest before the shift: pure red gives 255 ×
// 77 + 128 = 19763, which is level 77, where plain truncation would give 76. PGX is compared with
// tolerance 0, so its encoder has to arrive at these same levels.
CxImage GreyVersion(const CxImage& picture)
{
    CxImage grey = picture;
    for (int y = 0; y < static_cast<int>(grey.GetHeight()); ++y) {
        for (int x = 0; x < static_cast<int>(grey.GetWidth()); ++x) {
            const Rgb c = PixelAt(grey, x, y);
            const int level = (c.r * 77 + c.g * 150 + c.b * 29 + 128) >> 8;
            SetPixel(grey, x, y, Rgb{level, level, level});
        }
    }
    return grey;
}

TEST_P(CodecRoundTrip, SavedPicturesLoadBackWithTheirPixels)
{
    const RoundTripCase& c = GetParam();
    CTempFolder folder;
    const std::string path = PathText(folder.File(u"picture"));
    // Odd sizes exercise the row padding of every format.
    const CxImage original = c.tolerance > 0 ? SmoothPicture(37, 23)
        : c.fewColours                       ? FewColourPicture(37, 23)
                                             : PatternPicture(37, 23);
    // Only the expectation turns grey; the coloured picture is what gets saved, so the conversion
    // is the encoder's work.
    const CxImage expected = c.grey ? GreyVersion(original) : original;

    ASSERT_TRUE(original.Save(path.c_str(), c.type));
    CxImage loaded;
    ASSERT_TRUE(loaded.Load(path.c_str(), c.type));
    EXPECT_EQ(c.type, loaded.GetType());
    // These stop the test on a wrong size, before pixels are compared.
    ASSERT_EQ(37u, loaded.GetWidth());
    ASSERT_EQ(23u, loaded.GetHeight());
    EXPECT_EQ(37u, loaded.GetSrcWidth());
    EXPECT_LE(LargestDifference(expected, loaded), c.tolerance);

    // The same through memory.
    const std::vector<BYTE> bytes = Encoded(original, c.type);
    ASSERT_FALSE(bytes.empty());
    CxImage decoded(bytes.data(), static_cast<DWORD>(bytes.size()), c.type);
    ASSERT_TRUE(decoded.IsValid());
    EXPECT_LE(LargestDifference(expected, decoded), c.tolerance);
}

// Only JPEG has a tolerance, so JP2 and JPC must be written without loss to pass. WBMP is left out
// because it cannot keep colours or greys. The names become part of the test names, so they must
// be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryWritableType, CodecRoundTrip,
    testing::Values(RoundTripCase{"bmp", kImageTypeBmp, 0}, RoundTripCase{"gif", kImageTypeGif, 0, false, true},
        RoundTripCase{"jpg", kImageTypeJpg, 12}, RoundTripCase{"png", kImageTypePng, 0},
        RoundTripCase{"ico", kImageTypeIco, 0}, RoundTripCase{"tif", kImageTypeTif, 0},
        RoundTripCase{"tga", kImageTypeTga, 0}, RoundTripCase{"pcx", kImageTypePcx, 0},
        RoundTripCase{"jp2", kImageTypeJp2, 0}, RoundTripCase{"jpc", kImageTypeJpc, 0},
        RoundTripCase{"pgx", kImageTypePgx, 0, true}, RoundTripCase{"pnm", kImageTypePnm, 0},
        RoundTripCase{"ras", kImageTypeRas, 0}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Eleven pixels take two bytes a row, so x = 10 tests a bit of the second, partly filled byte. The
// encoder's limit is 128 × 256 = 32768: the dark pixel weighs 5600 and turns black, the light one
// 47910 and turns white.
TEST(CodecRoundTrip, WbmpKeepsBlackAndWhite)
{
    CxImage picture = FilledPicture(11, 3, Rgb{255, 255, 255});
    SetPixel(picture, 0, 0, Rgb{0, 0, 0});
    SetPixel(picture, 10, 2, Rgb{30, 20, 10});
    SetPixel(picture, 5, 1, Rgb{200, 180, 190});
    const std::vector<BYTE> bytes = Encoded(picture, kImageTypeWbmp);
    CxImage loaded(bytes.data(), static_cast<DWORD>(bytes.size()), kImageTypeWbmp);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(loaded, 0, 0));
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(loaded, 10, 2));
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(loaded, 5, 1));
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(loaded, 1, 0));
}

TEST(CodecRoundTrip, AlphaSurvivesTheFormatsThatKeepIt)
{
    const CxImage original = AlphaPicture(9, 7);
    // The opaque result expected from BMP at the end proves something only if this pixel starts
    // out transparent.
    ASSERT_EQ(0, original.GetPixelColor(0, 0).rgbReserved);
    // GIFs keep only transparent or not; the others every alpha value.
    for (const DWORD type : {kImageTypePng, kImageTypeTif, kImageTypeTga, kImageTypeIco, kImageTypeGif}) {
        SCOPED_TRACE(type);
        const bool onOff = type == kImageTypeGif;
        const std::vector<BYTE> bytes = Encoded(original, type);
        CxImage loaded(bytes.data(), static_cast<DWORD>(bytes.size()), type);
        ASSERT_TRUE(loaded.IsValid());
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                const int alpha = original.GetPixelColor(x, y).rgbReserved;
                // For GIF, partial alpha snaps to the nearer end: 100 becomes 0 and 200 becomes
                // 255. The ends stay as they are.
                const int want = onOff && alpha > 0 && alpha < 255 ? (alpha < 128 ? 0 : 255) : alpha;
                EXPECT_EQ(want, loaded.GetPixelColor(x, y).rgbReserved) << x << "," << y;
                // TIFF readers multiply the colours by alpha and back, which may move them by one.
                const int tolerance = type == kImageTypeTif ? 1 : 0;
                // Colours under low alpha are not compared. GIF keeps none for a transparent
                // pixel, and multiplying by alpha and back loses more the lower it is: 200 at
                // alpha 10 becomes 8 and returns as 204. From 128 upwards the error stays within
                // one.
                if (alpha >= 128) {
                    const RGBQUAD a = original.GetPixelColor(x, y);
                    const RGBQUAD b = loaded.GetPixelColor(x, y);
                    EXPECT_NEAR(a.rgbRed, b.rgbRed, tolerance);
                    EXPECT_NEAR(a.rgbGreen, b.rgbGreen, tolerance);
                    EXPECT_NEAR(a.rgbBlue, b.rgbBlue, tolerance);
                }
            }
        }
    }
    // Formats without alpha drop it: the picture comes back opaque.
    const std::vector<BYTE> bmp = Encoded(original, kImageTypeBmp);
    EXPECT_EQ(255, CxImage(bmp.data(), static_cast<DWORD>(bmp.size()), kImageTypeBmp).GetPixelColor(0, 0).rgbReserved);
}

TEST(CodecRoundTrip, BitmapFilesLoadOverAPictureOfAnySizeAndACutFileLeavesNone)
{
    // Files of the library's own layout are read straight into the picture, over its own pixels when the sizes
    // match; a top-down file takes the general way. Each must give the file's pixels and nothing of what was there.
    CTempFolder folder;
    const std::string path = PathText(folder.File(u"picture.bmp"));
    const CxImage original = PatternPicture(37, 23);
    std::vector<BYTE> topDown = Encoded(original, kImageTypeBmp);
    const std::size_t rowBytes = DibStride(37, 24);
    // The pixel rows start after 14 + 40 bytes of headers. They are copied out first, because
    // reversing them in place would overwrite rows still to be read.
    std::vector<BYTE> rows(topDown.begin() + 54, topDown.end());
    for (int y = 0; y < 23; ++y)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(rowBytes * y), rowBytes,
            topDown.begin() + static_cast<std::ptrdiff_t>(54 + rowBytes * (22 - y)));
    // A negative height marks the rows as stored top first, which matches the reversal above. As
    // 32 bits, -23 is 0xFFFFFFE9, stored from offset 22 as E9 FF FF FF.
    const auto negativeHeight = static_cast<std::uint32_t>(-23);
    for (int i = 0; i < 4; ++i)
        topDown[22 + i] = static_cast<BYTE>(negativeHeight >> (8 * i));

    for (const bool ownLayout : {true, false}) {
        // The pictures loaded over are an empty one, one of the file's size and one of another
        // size. The loop variable is a copy, so Load may change it.
        for (CxImage before : {CxImage(), FilledPicture(37, 23, Rgb{1, 2, 3}), FilledPicture(5, 40, Rgb{1, 2, 3})}) {
            SCOPED_TRACE(testing::Message() << ownLayout << " over " << before.GetWidth() << "x" << before.GetHeight());
            if (ownLayout)
                ASSERT_TRUE(original.Save(path.c_str(), kImageTypeBmp));
            else
                ASSERT_TRUE(WriteFileBytes(path.c_str(), topDown));
            ASSERT_TRUE(before.Load(path.c_str(), kImageTypeBmp));
            EXPECT_EQ(kImageTypeBmp, before.GetType());
            ASSERT_EQ(37u, before.GetWidth());
            ASSERT_EQ(23u, before.GetHeight());
            EXPECT_EQ(0, LargestDifference(original, before));
        }
    }

    // A file cut short in its pixel rows.
    std::vector<BYTE> cut = Encoded(original, kImageTypeBmp);
    // A row is 111 pixel bytes and 1 of padding, so losing 5 bytes cuts into real pixels and not
    // just the padding.
    cut.resize(cut.size() - 5);
    ASSERT_TRUE(WriteFileBytes(path.c_str(), cut));
    // It has the file's size, so rows may already have been read over its pixels when the end is
    // found missing. The failed load must leave no picture rather than a mixture of both.
    CxImage over = FilledPicture(37, 23, Rgb{1, 2, 3});
    EXPECT_FALSE(over.Load(path.c_str(), kImageTypeBmp));
    EXPECT_FALSE(over.IsValid());
}

TEST(CodecRoundTrip, EightBitPicturesKeepTheirPaletteColours)
{
    // RGBQUAD lists blue first, so entries 1 to 3 are red, green and blue: exactly the colours
    // drawn below.
    RGBQUAD palette[256] = {};
    palette[1] = RGBQUAD{0, 0, 255, 0};
    palette[2] = RGBQUAD{0, 255, 0, 0};
    palette[3] = RGBQUAD{255, 0, 0, 0};
    CxImage picture = FilledPicture(5, 5, Rgb{255, 0, 0});
    SetPixel(picture, 1, 1, Rgb{0, 255, 0});
    SetPixel(picture, 3, 4, Rgb{0, 0, 255});
    ASSERT_TRUE(picture.DecreaseBpp(8, false, palette, 4));
    for (const DWORD type : {kImageTypeBmp, kImageTypePng, kImageTypeGif, kImageTypePcx}) {
        SCOPED_TRACE(type);
        const std::vector<BYTE> bytes = Encoded(picture, type);
        CxImage loaded(bytes.data(), static_cast<DWORD>(bytes.size()), type);
        ASSERT_TRUE(loaded.IsValid());
        // The comparison is with the picture already reduced to 8 bits, so only a loss in the
        // format itself would show.
        EXPECT_EQ(0, LargestDifference(picture, loaded));
    }
}

TEST(CodecRoundTrip, ContentDecidesTheFormatWhenItCarriesASignature)
{
    // Callers often name JPEG for any picture; a PNG read that way is still read, and reports its real type.
    const CxImage original = PatternPicture(8, 8);
    const std::vector<BYTE> png = Encoded(original, kImageTypePng);
    CxImage loaded(png.data(), static_cast<DWORD>(png.size()), kImageTypeJpg);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ(kImageTypePng, loaded.GetType());
    EXPECT_EQ(0, LargestDifference(original, loaded));

    // With no type named, the signature alone has to lead to the right decoder.
    CxImage unnamed(png.data(), static_cast<DWORD>(png.size()), kImageTypeNone);
    EXPECT_TRUE(unnamed.IsValid());

    // Formats without a signature are read only when named.
    const std::vector<BYTE> tga = Encoded(original, kImageTypeTga);
    EXPECT_FALSE(CxImage(tga.data(), static_cast<DWORD>(tga.size()), kImageTypeJpg).IsValid());
    EXPECT_TRUE(CxImage(tga.data(), static_cast<DWORD>(tga.size()), kImageTypeTga).IsValid());
}

TEST(CodecRoundTrip, TypesWithoutAReaderOrWriterFailCleanly)
{
    CTempFolder folder;
    const std::string path = PathText(folder.File(u"picture.wmf"));
    const CxImage picture = PatternPicture(4, 4);
    EXPECT_FALSE(picture.Save(path.c_str(), kImageTypeWmf));
    EXPECT_FALSE(picture.Save(path.c_str(), kImageTypeNone));
    // Starts with values that are neither null nor zero, to show that a failed Encode resets both.
    // The pointer is never read through.
    BYTE* buffer = reinterpret_cast<BYTE*>(1);
    long size = 5;
    EXPECT_FALSE(picture.Encode(buffer, size, kImageTypeWmf));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(0, size);

    // A metafile's bytes: no reader, so the picture stays invalid.
    const std::string metafile("\xD7\xCD\xC6\x9A\x00\x00\x00\x00\x00\x00\x10\x00\x10\x00", 14);
    WriteFileBytes(folder.File(u"picture.wmf"), metafile);
    // Starts as a valid picture, so that the check after the failed load shows the old pixels were
    // dropped.
    CxImage loaded = PatternPicture(2, 2);
    EXPECT_FALSE(loaded.Load(path.c_str(), kImageTypeWmf));
    EXPECT_FALSE(loaded.IsValid());
    // Paths that cannot work: a file that does not exist, a folder in place of a file, and a
    // target whose parent folders are absent.
    EXPECT_FALSE(loaded.Load(PathText(folder.File(u"missing.png")).c_str(), kImageTypePng));
    EXPECT_FALSE(loaded.Load(PathText(folder.Path()).c_str(), kImageTypePng));
    EXPECT_FALSE(picture.Save(PathText(folder.File(u"no/such/folder/x.png")).c_str(), kImageTypePng));
}

} // namespace
