// Turns of the types that hold more than one bitmap: every frame and page turns, deep pixels stay deep, the
// metadata stays, and a file that would lose any of that is left alone.

#include "Codecs.h"
#include "FormatTurns.h"
#include "GifTestFile.h"
#include "PngTestFile.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

using namespace mlt::test;

namespace {

// Left and Right swap width and height, the two flips keep them. ExpectTurnsComeRound needs four
// rounds for the former and two for the latter.
constexpr PictureTurn kEveryTurn[]
    = {PictureTurn::Left, PictureTurn::Right, PictureTurn::FlipTopBottom, PictureTurn::FlipLeftRight};

// The kind of file is told from its bytes, and whatever is neither GIF nor PNG goes to the TIFF
// turner. An unexpected result is a non-fatal failure, so the caller still gets `out` and goes on;
// tests that expect a refusal ignore it.
std::vector<BYTE> TurnedFile(const std::vector<BYTE>& file, PictureTurn turn, TurnResult expected = TurnResult::Turned)
{
    EncodedBytes out;
    const Orientation orientation = OrientationOf(turn);
    const TurnResult result = IsGif(file) ? TurnGifFile(file, orientation, out)
        : IsPng(file)                     ? TurnPngFile(file, orientation, out)
                                          : TurnTiffFile(file, orientation, out);
    EXPECT_EQ(result, expected);
    return out;
}

// Four quarter turns or two flips must give the file back byte for byte: the pixels went round and every chunk,
// extension and tag came through.
void ExpectTurnsComeRound(const std::vector<BYTE>& file)
{
    for (const PictureTurn turn : kEveryTurn) {
        const bool flip = turn == PictureTurn::FlipTopBottom || turn == PictureTurn::FlipLeftRight;
        std::vector<BYTE> current = file;
        // Each round turns the output of the one before. Four times 90 degrees, or the same flip
        // twice, ends where it began, so whatever a round drops or rewrites still shows in the
        // last file.
        for (int i = 0; i < (flip ? 2 : 4); ++i)
            current = TurnedFile(current, turn);
        EXPECT_TRUE(current == file) << static_cast<int>(turn);
    }
}

CxImage Composed(const std::vector<BYTE>& file, DWORD frame)
{
    CxImage picture;
    // The frame must be chosen before decoding, since Decode composes the picture for that frame.
    picture.SetFrame(frame);
    picture.Decode(file.data(), static_cast<DWORD>(file.size()), kImageTypeGif);
    return picture;
}

// Frames of their own place, size and pattern, each with its timing and transparency.
GifTestFrame PatternFrame(int left, int top, int width, int height, bool interlaced, int seed)
{
    // The flags 1 << 2 | 1 = 5 mean disposal 1, which leaves the frame standing, and bit 0, which
    // switches transparency on. The delay is 10 + 0 × 256 hundredths of a second; palette index 3
    // is transparent.
    return {left, top, width, height, interlaced, {1 << 2 | 1, 10, 0, 3},
        [seed](int x, int y) { return static_cast<GifPixelType>((x * 3 + y * 5 + seed) % 4); }};
}

TEST(FileTurn, EveryFrameOfAGifTurnsInItsPlaceWithItsExtensions)
{
    // The screen is not square and two frames lie off its origin, so a wrong offset cannot hide.
    // Turned right, the 4 × 3 frame at (1, 2) becomes 3 × 4: its left is 5 - 2 - 3 = 0 and its top
    // is the old left, 1.
    const std::vector<BYTE> gif = GifTestFile(7, 5,
        {PatternFrame(0, 0, 7, 5, false, 0), PatternFrame(1, 2, 4, 3, false, 1), PatternFrame(5, 0, 2, 5, true, 2)},
        true);
    for (const PictureTurn turn : kEveryTurn) {
        SCOPED_TRACE(static_cast<int>(turn));
        const std::vector<BYTE> turned = TurnedFile(gif, turn);
        for (DWORD frame = 0; frame < 3; ++frame) {
            // The expected picture takes the opposite path: compose the frame first, then turn its
            // pixels. Both paths agree only if place, order, disposal and transparency of the
            // frames survived in the turned file.
            CxImage expected = Composed(gif, frame);
            ASSERT_TRUE(expected.Reorient(OrientationOf(turn)));
            const CxImage actual = Composed(turned, frame);
            ASSERT_EQ(actual.GetNumFrames(), 3u);
            ASSERT_EQ(actual.GetWidth(), expected.GetWidth());
            EXPECT_EQ(LargestDifference(actual, expected), 0) << frame;
            EXPECT_EQ(actual.GetAlphaValues(), expected.GetAlphaValues()) << frame;
        }
        // Both texts are shorter than a GIF sub-block's 255 bytes, so they stand unbroken in the
        // file and a plain search finds them.
        const std::string text(turned.begin(), turned.end());
        EXPECT_NE(text.find("NETSCAPE2.0"), std::string::npos);
        EXPECT_NE(text.find("turned with care"), std::string::npos);
    }
    ExpectTurnsComeRound(gif);
}

// The data of a pHYs chunk: two 32-bit numbers, high byte first, then the unit byte 1 for pixels
// per metre. 3000 is 0x0BB8 and is written as 00 00 0B B8.
std::string Pixels(std::uint32_t horizontal, std::uint32_t vertical)
{
    std::string data;
    for (const std::uint32_t value : {horizontal, vertical})
        data += {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
    return data + '\1';
}

TEST(FileTurn, APngTurnsAtItsOwnDepthWithEveryChunk)
{
    // The length 13 is 5 + 1 + 7 and keeps the zero byte between keyword and text, where a plain C
    // string would end. The small last letter of prVt marks the chunk as safe to copy.
    const std::vector<std::pair<std::string, std::string>> chunks
        = {{"tEXt", std::string("Title\0Harbour", 13)}, {"pHYs", Pixels(3000, 2000)}, {"prVt", "our own"}};
    // The sizes leave rows of packed pixels that end inside a byte: 7 pixels of 4 bits fill 3.5
    // bytes, 9 pixels of 1 bit fill 1 byte and 1 bit. A turn has to repack such rows, not move
    // whole bytes.
    const PngTestSpec specs[] = {{5, 3, 16, PNG_COLOR_TYPE_RGB, false}, {7, 5, 4, PNG_COLOR_TYPE_PALETTE, false},
        {9, 6, 1, PNG_COLOR_TYPE_GRAY, true}, {6, 4, 8, PNG_COLOR_TYPE_RGB, true}};
    for (const PngTestSpec& spec : specs) {
        SCOPED_TRACE(testing::Message() << spec.bitDepth << " bits, colour type " << spec.colourType);
        const std::vector<BYTE> png = PngTestFile(spec, chunks);
        const std::vector<BYTE> turned = TurnedFile(png, PictureTurn::Right);
        PngRows before;
        PngRows after;
        ASSERT_TRUE(DecodePngRows(png, PictureBounds{}, before));
        ASSERT_TRUE(DecodePngRows(turned, PictureBounds{}, after));
        EXPECT_EQ(after.bitDepth, spec.bitDepth);
        EXPECT_EQ(after.interlaced, spec.interlaced);
        EXPECT_EQ(after.width, before.height);
        // The first sample of the bottom-left pixel is now the top-left one's.
        const std::size_t bottomRow = before.rowBytes * (before.height - 1);
        // PNG packs the first pixel into the highest bits. The shift is 7 for 1 bit and 4 for 4
        // bits, which leaves that one sample; for 8 and 16 bits it is 0, and at 16 the high byte
        // is compared.
        EXPECT_EQ(after.pixels[0] >> (8 - std::min(8, spec.bitDepth)),
            before.pixels[bottomRow] >> (8 - std::min(8, spec.bitDepth)));
        CxImage expected(png.data(), static_cast<DWORD>(png.size()), kImageTypePng);
        ASSERT_TRUE(expected.Reorient(Orientation::TurnedRight()));
        EXPECT_EQ(
            LargestDifference(CxImage(turned.data(), static_cast<DWORD>(turned.size()), kImageTypePng), expected), 0);
        const std::string text(turned.begin(), turned.end());
        EXPECT_NE(text.find("Harbour"), std::string::npos);
        EXPECT_NE(text.find("our own"), std::string::npos);
        // A quarter turn must swap the two resolutions as well. The chunk's type stands directly
        // before its data, so searching for both together ties the numbers to pHYs.
        EXPECT_NE(text.find("pHYs" + Pixels(2000, 3000)), std::string::npos);
        ExpectTurnsComeRound(png);
    }
}

TEST(FileTurn, APngWhoseChunksATurnWouldBreakIsLeftAlone)
{
    // An animation's frames, and an unknown chunk marked unsafe to copy when the pixels change.
    for (const char* type : {"acTL", "prVT"}) {
        // prVT differs from the prVt that is carried along above just in the case of its last
        // letter, which is PNG's safe-to-copy bit.
        const std::vector<BYTE> png = PngTestFile({4, 4, 8, PNG_COLOR_TYPE_GRAY, false}, {{type, "12345678"}});
        TurnedFile(png, PictureTurn::Left, TurnResult::WouldLoseContent);
    }
}

struct TiffPage {
    std::uint32_t width;
    std::uint32_t height;
    std::uint16_t bitsPerSample;
    std::uint16_t samples;
    std::uint16_t photometric;
    std::uint16_t compression;
};

// Pages written by libtiff, each with a description and different resolutions across and down; `more` sets
// further fields on every page.
std::vector<BYTE> MakeTiff(const std::vector<TiffPage>& pages, void (*more)(TIFF*) = nullptr)
{
    CTempFolder folder;
    const std::string path = PathText(folder.File(u"pages.tif"));
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    for (const TiffPage& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "harbour at dawn");
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0F);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0F);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // `more` must run before the first scanline, because libtiff refuses to change most fields
        // once a page's data is being written.
        if (more != nullptr)
            more(tiff);
        // Strip size and scanline size are worked out from the fields set so far, so size, depth,
        // samples and compression have to come first. A row of 11 pixels of 1 bit takes 2 bytes,
        // one of 6 RGB pixels 18.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        std::vector<BYTE> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
        for (std::uint32_t y = 0; y < page.height; ++y) {
            // The width in the sum makes pages differ too: on the 6 pixel wide page, row 1 starts
            // with 0 + 71 + 6 = 77.
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<BYTE>(i * 29 + y * 71 + page.width);
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
        // This ends the page and starts an empty directory, which is why the loop sets all fields
        // again for the next one.
        TIFFWriteDirectory(tiff);
    }
    // Closing flushes the file, so it has to happen before the bytes are read back.
    TIFFClose(tiff);
    const std::string bytes = ReadFileBytes(folder.File(u"pages.tif"));
    return {bytes.begin(), bytes.end()};
}

// Three depths, three lossless codings and both senses of grey. The heights 4, 5 and 3 differ, so
// after a quarter turn the widths also tell whether the pages kept their order.
const std::vector<TiffPage> kPages
    = {{6, 4, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW}, {3, 5, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE},
        {11, 3, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4}};

TEST(FileTurn, EveryPageOfATiffTurnsWithItsTags)
{
    const std::vector<BYTE> tiff = MakeTiff(kPages);
    const std::vector<BYTE> turned = TurnedFile(tiff, PictureTurn::Right);
    CTempFolder folder;
    const CString path = folder.File(u"turned.tif");
    WriteFileBytes(path, std::string(turned.begin(), turned.end()));
    TIFF* read = TIFFOpen(PathText(path).c_str(), "r");
    ASSERT_NE(read, nullptr);
    for (const TiffPage& page : kPages) {
        std::uint32_t width = 0;
        std::uint16_t bits = 0;
        char* description = nullptr;
        float xResolution = 0;
        TIFFGetField(read, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(read, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(read, TIFFTAG_IMAGEDESCRIPTION, &description);
        TIFFGetField(read, TIFFTAG_XRESOLUTION, &xResolution);
        EXPECT_EQ(width, page.height);
        EXPECT_EQ(bits, page.bitsPerSample);
        EXPECT_STREQ(description, "harbour at dawn");
        EXPECT_EQ(xResolution, 150.0F);
        // `description` points into memory owned by the TIFF handle, so it has to be checked
        // before moving on to the next page.
        TIFFReadDirectory(read);
    }
    TIFFClose(read);
    // The first page as the program shows it.
    CxImage expected(tiff.data(), static_cast<DWORD>(tiff.size()), kImageTypeTif);
    ASSERT_TRUE(expected.Reorient(Orientation::TurnedRight()));
    EXPECT_EQ(LargestDifference(CxImage(turned.data(), static_cast<DWORD>(turned.size()), kImageTypeTif), expected), 0);
    ExpectTurnsComeRound(tiff);
}

TEST(FileTurn, ATiffPageTheTurnCannotCarryWhole)
{
    const struct {
        const char* name;
        TiffPage page;
        void (*more)(TIFF*);
    } cases[] = {
        {"lossy coding", {16, 16, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG}, nullptr},
        {"a tag it does not carry", kPages[0], [](TIFF* t) { TIFFSetField(t, TIFFTAG_THRESHHOLDING, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page under test comes second, so looking at the first page's coding is not enough to
        // refuse the JPEG case. `more` sets its tag on both pages.
        TurnedFile(MakeTiff({kPages[1], c.page}, c.more), PictureTurn::Left, TurnResult::WouldLoseContent);
    }
}

TEST(FileTurn, AnIconOfSeveralPicturesIsLeftAlone)
{
    const std::vector<BYTE> small = Encoded(PatternPicture(8, 8), kImageTypePng);
    const std::vector<BYTE> large = Encoded(PatternPicture(16, 16), kImageTypePng);
    // The icon header in little-endian words: reserved 0, type 1 for an icon, 2 pictures.
    std::vector<BYTE> icon = {0, 0, 1, 0, 2, 0};
    // Picture data starts after the 6-byte header and two 16-byte directory entries, at 38. The
    // second picture follows at 38 plus the size of the first.
    std::uint32_t offset = 6 + 2 * 16;
    for (const std::vector<BYTE>* picture : {&small, &large}) {
        const auto side = static_cast<BYTE>(picture == &small ? 8 : 16);
        const auto size = static_cast<std::uint32_t>(picture->size());
        // Half of a directory entry: width, height, no colour count, reserved, 1 plane, 32 bits.
        // Size and offset add the other 8 bytes.
        icon.insert(icon.end(), {side, side, 0, 0, 1, 0, 32, 0});
        for (const std::uint32_t value : {size, offset})
            icon.insert(icon.end(),
                {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                    static_cast<BYTE>(value >> 24)});
        offset += size;
    }
    icon.insert(icon.end(), small.begin(), small.end());
    icon.insert(icon.end(), large.begin(), large.end());
    CTempFolder folder;
    const CString path = folder.File(u"two.ico");
    const std::string bytes(icon.begin(), icon.end());
    WriteFileBytes(path, bytes);
    EXPECT_EQ(TurnPictureFile(PathText(path).c_str(), PictureTurn::Right), TurnResult::WouldLoseContent);
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

} // namespace
