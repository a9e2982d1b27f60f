// An edited picture written over the file it came from: what the file holds besides its pixels comes along, and a
// file that holds more than one bitmap of 8-bit samples says so before anything is written.

#include "PictureRewrite.h"
#include "GifTestFile.h"
#include "PngTestFile.h"
#include "SampledJpeg.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tiffio.h>

using namespace mlt::test;

namespace {

// A small grey PNG with the chunks given after its header.
std::vector<BYTE> PngWithChunks(const std::vector<std::pair<std::string, std::string>>& chunks, int bitDepth = 8)
{
    return PngTestFile({4, 3, bitDepth, PNG_COLOR_TYPE_GRAY, false}, chunks);
}

// A TIFF of as many pages as asked, each 8-bit grey unless deeper samples are asked, with a description.
std::vector<BYTE> TiffPages(int pages, std::uint16_t bitsPerSample = 8, void (*more)(TIFF*) = nullptr)
{
    CTempFolder folder;
    const CString path = folder.File(u"pages.tif");
    TIFF* tiff = TIFFOpen(PathText(path).c_str(), "w");
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "harbour at dawn");
        TIFFSetField(tiff, TIFFTAG_ARTIST, "the photographer");
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0F);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0F);
        if (more != nullptr)
            more(tiff);
        std::vector<BYTE> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)), 0x40);
        for (std::uint32_t y = 0; y < 3; ++y)
            TIFFWriteScanline(tiff, row.data(), y, 0);
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    const std::string bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<BYTE> Gif(int frames)
{
    std::vector<GifTestFrame> written(static_cast<std::size_t>(frames),
        GifTestFrame{0, 0, 4, 3, false, {}, [](int x, int y) { return static_cast<GifPixelType>((x + y) % 4); }});
    return GifTestFile(4, 3, written);
}

} // namespace

TEST(PictureRewrite, AFileHoldingMoreThanOneBitmapOfEightBitSamplesCannotTakeAnEdit)
{
    const std::vector<BYTE> jpeg = Encoded(PatternPicture(64, 64), kImageTypeJpg);
    const struct {
        const char* name;
        std::vector<BYTE> file;
        bool keepsEverything;
    } cases[] = {
        {"a JPEG", jpeg, true},
        // The decoder fills what is missing with grey: written over its file, that grey would take the place of
        // whatever the rest of the file was to hold.
        {"a JPEG cut short", std::vector<BYTE>(jpeg.begin(), jpeg.end() - static_cast<std::ptrdiff_t>(jpeg.size() / 3)),
            false},
        {"a still GIF", Gif(1), true},
        {"an animated GIF", Gif(2), false},
        {"a PNG with texts and an unknown chunk safe to copy",
            PngWithChunks({{"tEXt", std::string("Title\0Harbour", 13)}, {"prVt", "ours"}}), true},
        {"a 16-bit PNG", PngWithChunks({}, 16), false},
        {"an animated PNG", PngWithChunks({{"acTL", std::string(8, '\0')}}), false},
        {"a PNG with an unknown chunk unsafe to copy", PngWithChunks({{"prVT", "ours"}}), false},
        {"a TIFF page with texts", TiffPages(1), true},
        {"two TIFF pages", TiffPages(2), false},
        {"a 16-bit TIFF page", TiffPages(1, 16), false},
        {"a TIFF page with a tag that cannot be carried",
            TiffPages(1, 8, [](TIFF* t) { TIFFSetField(t, TIFFTAG_THRESHHOLDING, 2); }), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewriteLossOf(c.file) == RewriteLoss::Nothing, c.keepsEverything) << c.name;
}

TEST(PictureRewrite, AnEditWrittenOverItsFileKeepsWhatTheFileSaysOfThePicture)
{
    CTempFolder folder;
    const std::string png = PathText(folder.File(u"harbour.png"));
    const std::vector<BYTE> original = PngWithChunks({{"tEXt", std::string("Title\0Harbour", 13)},
        {"pHYs", std::string("\0\0\x0b\x13\0\0\x0b\x13\1", 9)}, {"prVt", "ours"}, {"sBIT", "\5"}});
    WriteFileBytes(folder.File(u"harbour.png"), std::string(original.begin(), original.end()));
    const std::string tiff = PathText(folder.File(u"harbour.tif"));
    const std::vector<BYTE> page = TiffPages(1);
    WriteFileBytes(folder.File(u"harbour.tif"), std::string(page.begin(), page.end()));

    for (const auto& [path, type] : {std::pair{png, kImageTypePng}, std::pair{tiff, kImageTypeTif}}) {
        CxImage edited;
        ASSERT_TRUE(edited.Load(path.c_str(), type));
        ASSERT_TRUE(edited.Light(40));
        ASSERT_TRUE(edited.SaveKeepingMetadataOf(path.c_str(), type, path.c_str()));
        const std::string written = ReadFileBytes(Utf8ToCString(path));
        CxImage reread;
        ASSERT_TRUE(reread.Load(path.c_str(), type));
        EXPECT_EQ(LargestDifference(reread, edited), 0) << path;
        if (type == kImageTypePng) {
            EXPECT_NE(written.find("Harbour"), std::string::npos);
            EXPECT_NE(written.find(std::string("pHYs\0\0\x0b\x13", 8)), std::string::npos);
            EXPECT_NE(written.find("prVtours"), std::string::npos);
            // The significant bits belonged to the old samples.
            EXPECT_EQ(written.find("sBIT"), std::string::npos);
        } else {
            EXPECT_NE(written.find("harbour at dawn"), std::string::npos);
            EXPECT_NE(written.find("the photographer"), std::string::npos);
        }
    }
}

// The new encoding codes its samples its own way: a note of the original's coding carried over would make readers
// take the new samples for something else and show other colours.
TEST(PictureRewrite, AJpegWrittenAnewShowsItsColoursWhateverCodingItsOriginalHad)
{
    CTempFolder folder;
    const CString file = folder.File(u"coded as rgb.jpg");
    const Bytes original = FlatJpeg(16, 16, kRgbCoded, {200, 40, 60});
    WriteFileBytes(file, std::string(original.begin(), original.end()));
    const std::string path = PathText(file);
    CxImage edited;
    ASSERT_TRUE(edited.Load(path.c_str(), kImageTypeJpg));
    ASSERT_LE(LargestDifference(edited, FilledPicture(16, 16, Rgb{200, 40, 60})), 2) << "read as it was made";

    ASSERT_TRUE(edited.SaveKeepingMetadataOf(path.c_str(), kImageTypeJpg, path.c_str()));

    CxImage reread;
    ASSERT_TRUE(reread.Load(path.c_str(), kImageTypeJpg));
    EXPECT_LE(LargestDifference(reread, edited), 4);
}

// What the original says of the picture (camera data, colour profile, comments) comes along; what describes its own
// encoding (the samples' coding, where in the file further pictures lie) would be false of the new file.
TEST(PictureRewrite, AJpegWrittenAnewKeepsWhatItsOriginalSaysOfThePictureAndNothingOfItsLayout)
{
    const auto bytesOf = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    const std::string exif = std::string("Exif\0\0", 6) + "MM" + std::string("\0\x2a\0\0\0\x08\0\0", 8);
    const std::string profile = std::string("ICC_PROFILE\0\1\1", 14) + "profile bytes";
    const std::string layout = std::string("MPF\0", 4) + "MM" + std::string("\0\x2a\0\0\0\x08", 6) + "far offsets";
    CTempFolder folder;
    const CString file = folder.File(u"camera.jpg");
    const Bytes original = SampledJpeg(16, 16, k444,
        {{0xE1, bytesOf(exif)}, {0xE2, bytesOf(profile)}, {0xE2, bytesOf(layout)}, {0xFE, bytesOf("a comment")}});
    WriteFileBytes(file, std::string(original.begin(), original.end()));
    const std::string path = PathText(file);
    CxImage edited;
    ASSERT_TRUE(edited.Load(path.c_str(), kImageTypeJpg));

    ASSERT_TRUE(edited.SaveKeepingMetadataOf(path.c_str(), kImageTypeJpg, path.c_str()));

    const std::string written = ReadFileBytes(file);
    EXPECT_NE(written.find("Exif"), std::string::npos);
    EXPECT_NE(written.find(profile), std::string::npos);
    EXPECT_NE(written.find("a comment"), std::string::npos);
    EXPECT_EQ(written.find("far offsets"), std::string::npos);
}
