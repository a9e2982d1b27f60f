#include "PictureTurn.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

using namespace mlt::test;

namespace {

const std::vector<BYTE> kExifBytes = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};

// The quantised coefficients of every block inside the picture (padding blocks left out), per component.
struct JpegBlocks {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    std::vector<std::vector<JCOEF>> components;
    std::vector<std::vector<BYTE>> app1Markers;
};

JpegBlocks ReadBlocks(const std::vector<BYTE>& jpeg)
{
    jpeg_decompress_struct codec{};
    jpeg_error_mgr error{};
    codec.err = jpeg_std_error(&error);
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_save_markers(&codec, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&codec, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&codec);
    JpegBlocks blocks;
    blocks.width = codec.image_width;
    blocks.height = codec.image_height;
    for (jpeg_saved_marker_ptr marker = codec.marker_list; marker; marker = marker->next)
        blocks.app1Markers.emplace_back(marker->data, marker->data + marker->data_length);
    for (int c = 0; c < codec.num_components; ++c) {
        const jpeg_component_info& component = codec.comp_info[c];
        std::vector<JCOEF> values;
        for (JDIMENSION y = 0; y < component.height_in_blocks; ++y) {
            JBLOCKARRAY row
                = codec.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&codec), arrays[c], y, 1, FALSE);
            for (JDIMENSION x = 0; x < component.width_in_blocks; ++x)
                values.insert(values.end(), row[0][x], row[0][x] + DCTSIZE2);
        }
        blocks.components.push_back(std::move(values));
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return blocks;
}

std::vector<BYTE> PatternJpeg(int width, int height, int quality, const std::vector<BYTE>& exif = kExifBytes)
{
    const CxImage picture = PatternPicture(width, height);
    std::vector<JpegMarker> markers;
    if (!exif.empty())
        markers.push_back({JPEG_APP0 + 1, exif});
    EncodedBytes jpeg;
    CxImage source = picture;
    EXPECT_TRUE(CompressJpeg(
        width, height, 3,
        [&source, height](
            int y) { return static_cast<const BYTE*>(source.GetBits(static_cast<DWORD>(height - 1 - y))); },
        quality, jpeg, markers));
    return jpeg;
}

std::vector<BYTE> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string Text(const std::vector<BYTE>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

const char* JpegtranArguments(PictureTurn turn)
{
    switch (turn) {
    case PictureTurn::Left:
        return "-rotate 270";
    case PictureTurn::Right:
        return "-rotate 90";
    case PictureTurn::FlipTopBottom:
        return "-flip vertical";
    case PictureTurn::FlipLeftRight:
        return "-flip horizontal";
    }
    return "";
}

struct TurnCase {
    PictureTurn turn;
    const char* name;
};

const TurnCase kTurns[] = {{PictureTurn::Left, "left"}, {PictureTurn::Right, "right"},
    {PictureTurn::FlipTopBottom, "top-bottom"}, {PictureTurn::FlipLeftRight, "left-right"}};

} // namespace

TEST(PictureTurnTest, LosslessTurnsMatchJpegtranBlockForBlock)
{
    CTempFolder folder;
    const std::vector<BYTE> jpeg = PatternJpeg(64, 48, 85);
    const CString source = folder.File(u"source.jpg");
    WriteFileBytes(source, Text(jpeg));
    for (const TurnCase& turnCase : kTurns) {
        SCOPED_TRACE(turnCase.name);
        EncodedBytes ours;
        ASSERT_TRUE(TurnJpegLosslessly(jpeg, turnCase.turn, ours));
        const CString theirs = folder.File(u"jpegtran.jpg");
        const std::string command = std::string("jpegtran -perfect -copy all ") + JpegtranArguments(turnCase.turn)
            + " -outfile '" + WideToUtf8(theirs) + "' '" + WideToUtf8(source) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const JpegBlocks expected = ReadBlocks(Bytes(ReadFileBytes(theirs)));
        const JpegBlocks actual = ReadBlocks(ours);
        EXPECT_EQ(actual.width, expected.width);
        EXPECT_EQ(actual.height, expected.height);
        EXPECT_EQ(actual.components, expected.components);
        EXPECT_EQ(actual.app1Markers, std::vector<std::vector<BYTE>>{kExifBytes});
    }
}

TEST(PictureTurnTest, FourQuarterTurnsAndTwoFlipsGiveTheOriginalBlocksBack)
{
    const std::vector<BYTE> jpeg = PatternJpeg(64, 48, 75);
    for (const auto& [turn, times] : {std::pair{PictureTurn::Right, 4}, std::pair{PictureTurn::Left, 4},
             std::pair{PictureTurn::FlipTopBottom, 2}, std::pair{PictureTurn::FlipLeftRight, 2}}) {
        EncodedBytes current(jpeg.begin(), jpeg.end());
        for (int i = 0; i < times; ++i) {
            EncodedBytes next;
            ASSERT_TRUE(TurnJpegLosslessly(current, turn, next));
            current = std::move(next);
        }
        EXPECT_EQ(ReadBlocks(current).components, ReadBlocks(jpeg).components);
    }
}

TEST(PictureTurnTest, OnlyTheEdgesThatMoveToTheTopOrLeftMustBeWholeBlocks)
{
    // 4:2:0 pictures come in blocks of 16 × 16 pixels: 64 × 40 has whole columns of blocks, partial rows.
    const std::vector<BYTE> jpeg = PatternJpeg(64, 40, 80);
    const struct {
        PictureTurn turn;
        bool lossless;
    } cases[] = {{PictureTurn::FlipLeftRight, true}, {PictureTurn::Left, true}, {PictureTurn::FlipTopBottom, false},
        {PictureTurn::Right, false}};
    for (const auto& c : cases) {
        EncodedBytes out;
        EXPECT_EQ(TurnJpegLosslessly(jpeg, c.turn, out), c.lossless);
    }
    EncodedBytes out;
    EXPECT_FALSE(TurnJpegLosslessly(Bytes("not a picture"), PictureTurn::Right, out));
}

TEST(PictureTurnTest, QualityIsReadFromTheQuantisationTables)
{
    for (int quality : {30, 50, 75, 90, 95}) {
        const std::optional<JpegFileTraits> traits = ReadJpegFileTraits(PatternJpeg(32, 32, quality));
        ASSERT_TRUE(traits);
        EXPECT_EQ(traits->quality, quality);
        ASSERT_EQ(traits->markers.size(), 1u);
        EXPECT_EQ(traits->markers[0].data, kExifBytes);
    }
}

TEST(PictureTurnTest, AFileWhoseSizeRulesOutTheLosslessTurnIsEncodedAgainAtItsOwnQualityWithItsMarkers)
{
    CTempFolder folder;
    const CString path = folder.File(u"odd.jpg");
    WriteFileBytes(path, Text(PatternJpeg(72, 40, 70)));
    ASSERT_TRUE(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Right));
    const std::vector<BYTE> turned = Bytes(ReadFileBytes(path));
    const std::optional<JpegFileTraits> traits = ReadJpegFileTraits(turned);
    ASSERT_TRUE(traits);
    EXPECT_EQ(traits->quality, 70);
    ASSERT_EQ(traits->markers.size(), 1u);
    EXPECT_EQ(traits->markers[0].data, kExifBytes);
    CxImage picture;
    ASSERT_TRUE(picture.Load(WideToUtf8(path).c_str(), kImageTypeJpg));
    EXPECT_EQ(picture.GetWidth(), 40u);
    EXPECT_EQ(picture.GetHeight(), 72u);
}

TEST(PictureTurnTest, OtherTypesAreTurnedAndWrittenInTheirOwnType)
{
    CTempFolder folder;
    const CString path = folder.File(u"pattern.png");
    ASSERT_TRUE(PatternPicture(6, 4).Save(WideToUtf8(path).c_str(), kImageTypePng));
    ASSERT_TRUE(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Right));
    CxImage picture;
    ASSERT_TRUE(picture.Load(WideToUtf8(path).c_str(), kImageTypePng));
    EXPECT_EQ(picture.GetType(), kImageTypePng);
    ASSERT_EQ(picture.GetWidth(), 4u);
    ASSERT_EQ(picture.GetHeight(), 6u);
    // Clockwise: the left column, read from the bottom up, becomes the top row.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(PixelAt(picture, x, 0), PatternColour(0, 3 - x)) << x;
}

TEST(PictureTurnTest, AFileThatCannotBeTurnedIsLeftAsItWas)
{
    CTempFolder folder;
    const struct {
        const char16_t* name;
        std::string bytes;
    } cases[] = {{u"text.jpg", "not a picture"}, {u"cut.jpg", Text(PatternJpeg(64, 48, 80)).substr(0, 2)}};
    for (const auto& c : cases) {
        const CString path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        EXPECT_FALSE(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Left));
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
    EXPECT_FALSE(TurnPictureFile(WideToUtf8(folder.File(u"missing.jpg")).c_str(), PictureTurn::Left));
    EXPECT_EQ(PictureTurnFromAngle(45), std::nullopt);
    EXPECT_EQ(PictureTurnFromAngle(-180), PictureTurn::FlipLeftRight);
}
