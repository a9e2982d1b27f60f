/*
 * Checks that a JPEG is turned or mirrored without loss: its quantised blocks are moved where
 * whole blocks allow it, and otherwise the Exif orientation tag takes the turn. The tests build
 * small JPEGs in memory and pass them to TransformJpegBlocks (blocks alone), TurnJpeg (blocks or
 * tag) or TurnPictureFile (a file on disk). They then compare coefficients through ReadBlocks, the
 * tag through TaggedOrientation, or the pixels shown through Decoded. The tests on files work in a
 * temporary folder of their own and also check that a failed turn leaves the bytes as they were.
 * One test runs the jpegtran program, and another mounts a small file system or is skipped.
 */
#include "PictureTurn.h"
#include "ExifBlock.h"
#include "ExifBuilder.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "JpegMetadata.h"
#include "JpegTransform.h"
#include "SampledJpeg.h"
#include "TestPictures.h"
#include "TiffView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mlt::test;

namespace {

// A big-endian TIFF header whose first directory, at offset 8, has a count of zero entries. The
// block is thus recognisable as Exif but asks for no orientation.
const std::vector<BYTE> kExifBytes = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
const std::vector<JpegTestMarker> kExifMarker = {{JPEG_APP0 + 1, kExifBytes}};

// The quantised coefficients of every block inside the picture (padding blocks left out), per component.
struct JpegBlocks {
    // Width and height are those of the frame header, before any orientation tag is applied, so
    // they change only when the blocks themselves were turned.
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    // One flat run per component, row by row with 64 coefficients a block. A 64 × 48 picture at
    // 4:2:0 gives 8 × 6 × 64 = 3072 luma values and 4 × 3 × 64 = 768 for each colour component.
    std::vector<std::vector<JCOEF>> components;
    std::vector<std::vector<BYTE>> app1Markers;
};

// Stops before dequantisation and the inverse transform, so two files compare equal only if their
// coefficients are identical, with no rounding to hide a difference.
JpegBlocks ReadBlocks(const std::vector<BYTE>& jpeg)
{
    jpeg_decompress_struct codec{};
    jpeg_error_mgr error{};
    // The standard error handler ends the process on a fatal error, so this helper must be given a
    // readable JPEG.
    codec.err = jpeg_std_error(&error);
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    // Has to come before the header is read, as the markers are met there. The limit of 0xFFFF is
    // more than a marker can hold, so none is cut.
    jpeg_save_markers(&codec, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&codec, TRUE);
    // The arrays belong to the codec's memory and go with it, hence the copy into vectors before
    // the codec is finished and destroyed.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&codec);
    JpegBlocks blocks;
    blocks.width = codec.image_width;
    blocks.height = codec.image_height;
    for (jpeg_saved_marker_ptr marker = codec.marker_list; marker; marker = marker->next)
        blocks.app1Markers.emplace_back(marker->data, marker->data + marker->data_length);
    for (int c = 0; c < codec.num_components; ++c) {
        const jpeg_component_info& component = codec.comp_info[c];
        std::vector<JCOEF> values;
        // The component's own size in blocks leaves out the padding up to a full unit, whose
        // content an encoder may choose freely. At 64 × 40 and 4:2:0, luma has 5 rows of blocks
        // here though 6 are stored.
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

std::vector<BYTE> BytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string Text(const std::vector<BYTE>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// A camera's Exif block: upright, its pixel dimensions, and a thumbnail of whole blocks.
std::vector<BYTE> CameraExif(int width, int height)
{
    // Directory 0 is the main one. The pixel dimensions sit in a linked Exif directory and the
    // thumbnail in the directory that follows the main one, so a turn has more than the
    // orientation tag to keep in step.
    CExifBuilder exif(false);
    exif.AddShort(0, 0x112, 1);
    const int details = exif.AddDirectory();
    exif.AddDirectoryLink(0, 0x8769, details);
    exif.AddLong(details, 0xA002, static_cast<std::uint32_t>(width));
    exif.AddLong(details, 0xA003, static_cast<std::uint32_t>(height));
    const int thumbnail = exif.AddDirectory();
    exif.LinkNext(0, thumbnail);
    // 16 × 16 at 4:2:0 is exactly one unit of blocks, so no partial edge stands in the way of
    // turning the thumbnail as well.
    exif.SetThumbnail(thumbnail, SampledJpeg(16, 16, k420));
    return exif.ExifPayload();
}

// The orientation a JPEG's Exif asks for, as the program reads it.
Orientation TaggedOrientation(const std::vector<BYTE>& jpeg)
{
    const std::optional<std::span<const BYTE>> exif = JpegExifBlock(jpeg);
    return exif ? CTiffView(*exif).GetOrientation() : Orientation::Upright();
}

std::vector<BYTE> Turned(const std::vector<BYTE>& jpeg, PictureTurn turn)
{
    // A failed expectation is recorded but does not stop the caller: gtest's fatal assertions
    // cannot be used in a function that returns a value.
    EncodedBytes out;
    EXPECT_EQ(TurnJpeg(jpeg, turn, out), TurnResult::Turned);
    return out;
}

CxImage Decoded(const std::vector<BYTE>& jpeg)
{
    // The tests that compare shown pictures rely on this decode to apply the orientation tag;
    // otherwise a turn kept in the tag alone would look like no turn.
    return CxImage(jpeg.data(), static_cast<DWORD>(jpeg.size()), kImageTypeJpg);
}

struct TurnCase {
    PictureTurn turn;
    const char* name;
};

const TurnCase kTurns[] = {{PictureTurn::Left, "left"}, {PictureTurn::Right, "right"},
    {PictureTurn::FlipTopBottom, "top-bottom"}, {PictureTurn::FlipLeftRight, "left-right"}};

} // namespace

TEST(PictureTurnTest, BlockTurnsMatchJpegtranBlockForBlock)
{
    CTempFolder folder;
    const CString source = folder.File(u"source.jpg");
    const struct {
        Orientation orientation;
        // The angles of jpegtran run clockwise, so a quarter turn to the left is a rotation by
        // 270.
        const char* jpegtran;
    } cases[] = {{Orientation::TurnedLeft(), "-rotate 270"}, {Orientation::TurnedRight(), "-rotate 90"},
        {Orientation::FlippedTopBottom(), "-flip vertical"}, {Orientation::FlippedLeftRight(), "-flip horizontal"},
        {Orientation::FromExif(3), "-rotate 180"}, {Orientation::FromExif(5), "-transpose"},
        {Orientation::FromExif(7), "-transverse"}};
    // A small picture, and larger ones whose turned rows the encoder takes in several bands, in one scan or in
    // the many of a progressive file.
    const struct {
        int width;
        int height;
        const JpegSampling& sampling;
        bool progressive;
    } pictures[] = {{64, 48, k420, false}, {320, 240, k420, false}, {320, 240, k422, true}, {176, 272, k444, true}};
    // Each size is a whole number of units in both directions, for example 320 × 240 at 4:2:2 is
    // 20 × 30 units of 16 × 8. With a partial edge, -perfect would make jpegtran fail instead of
    // giving a result to compare with.
    for (const auto& picture : pictures) {
        const std::vector<BYTE> jpeg
            = SampledJpeg(picture.width, picture.height, picture.sampling, kExifMarker, picture.progressive);
        WriteFileBytes(source, Text(jpeg));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << picture.width << "x" << picture.height << " " << picture.sampling.name
                                            << (picture.progressive ? " progressive " : " ") << c.jpegtran);
            EncodedBytes ours;
            ASSERT_TRUE(TransformJpegBlocks(jpeg, c.orientation, ours));
            const CString theirs = folder.File(u"jpegtran.jpg");
            const std::string command = std::string("jpegtran -perfect -copy all ") + c.jpegtran + " -outfile '"
                + WideToUtf8(theirs) + "' '" + WideToUtf8(source) + "'";
            // A missing jpegtran also ends here, since the shell then returns a nonzero status.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const JpegBlocks expected = ReadBlocks(BytesOf(ReadFileBytes(theirs)));
            const JpegBlocks actual = ReadBlocks(ours);
            EXPECT_EQ(actual.width, expected.width);
            EXPECT_EQ(actual.height, expected.height);
            EXPECT_EQ(actual.components, expected.components);
            // The block transform passes the Exif block on byte for byte; looking after the tag is
            // left to TurnJpeg.
            EXPECT_EQ(actual.app1Markers, std::vector<std::vector<BYTE>>{kExifBytes});
        }
    }
}

TEST(PictureTurnTest, OnlyTheEdgesThatMoveToTheTopOrLeftMustBeWholeBlocks)
{
    // 4:2:0 pictures come in blocks of 16 × 16 pixels: 64 × 40 has whole columns of blocks, partial rows.
    const std::vector<BYTE> jpeg = SampledJpeg(64, 40, k420);
    const struct {
        Orientation orientation;
        bool lossless;
    } cases[] = {{Orientation::FlippedLeftRight(), true}, {Orientation::TurnedLeft(), true},
        {Orientation::FromExif(5), true}, {Orientation::FlippedTopBottom(), false}, {Orientation::TurnedRight(), false},
        {Orientation::FromExif(3), false}, {Orientation::FromExif(7), false}};
    // With 64 = 4 × 16 and 40 = 2.5 × 16, the right edge is whole and the bottom edge is not. A
    // mirror left to right, a left turn and a transposition leave the bottom edge at the bottom or
    // right, where a partial block may stay. The other four would bring it to the top or left.
    for (const auto& c : cases) {
        EncodedBytes out;
        EXPECT_EQ(TransformJpegBlocks(jpeg, c.orientation, out), c.lossless) << c.orientation.ToExif();
    }
    EncodedBytes out;
    EXPECT_FALSE(TransformJpegBlocks(BytesOf("not a picture"), Orientation::TurnedRight(), out));
}

TEST(PictureTurnTest, FourQuarterTurnsOrTwoFlipsGiveTheOriginalFileBackBitForBit)
{
    // Sizes of whole blocks, of partial columns, of partial rows and of both; 64 × 40 has whole rows at 4:2:2
    // but not at 4:2:0, as 1920 × 1080 has.
    const SIZE sizes[] = {{64, 48}, {60, 48}, {64, 44}, {60, 44}, {64, 40}};
    for (const JpegSampling& sampling : {k444, k422, k420, kGrey}) {
        for (const SIZE size : sizes) {
            for (const bool withExif : {true, false}) {
                std::vector<JpegTestMarker> markers;
                if (withExif)
                    markers.emplace_back(JPEG_APP0 + 1, CameraExif(size.cx, size.cy));
                const std::vector<BYTE> original = SampledJpeg(size.cx, size.cy, sampling, markers);
                for (const auto& [turn, times] : {std::pair{PictureTurn::Right, 4}, std::pair{PictureTurn::Left, 4},
                         std::pair{PictureTurn::FlipTopBottom, 2}, std::pair{PictureTurn::FlipLeftRight, 2}}) {
                    SCOPED_TRACE(testing::Message() << sampling.name << " " << size.cx << "x" << size.cy
                                                    << (withExif ? " exif " : " ") << static_cast<int>(turn));
                    // 64 × 40 at 4:2:0 takes both ways in one round of right turns. The first two
                    // would move the partial bottom row to the left or top and go into the tag.
                    // The third makes the sum a left turn, which the blocks allow, and the fourth
                    // turns 40 × 64, whose bottom edge is whole.
                    std::vector<BYTE> current = original;
                    for (int i = 0; i < times; ++i)
                        current = Turned(current, turn);
                    // Equality of the whole file also means that an Exif block added for the tag
                    // is gone again when the original had none, and that the camera's dimensions
                    // and thumbnail are back as they were.
                    EXPECT_TRUE(current == original);
                }
            }
        }
    }
}

TEST(PictureTurnTest, ATurnTheBlocksDoNotAllowGoesIntoTheOrientationTagAndLeavesThePixelsAlone)
{
    // No edge of 60 × 44 at 4:2:0 is whole blocks; the file has no Exif of its own.
    const std::vector<BYTE> original = SampledJpeg(60, 44, k420);
    const std::vector<BYTE> turned = Turned(original, PictureTurn::Right);
    EXPECT_EQ(TaggedOrientation(turned), Orientation::TurnedRight());
    const std::optional<std::span<const BYTE>> exif = JpegExifBlock(turned);
    ASSERT_TRUE(exif);
    EXPECT_TRUE(CExifBlock::Parse(*exif)->HoldsOnlyOrientation());
    EncodedBytes withoutTag;
    // An empty block removes the Exif segment. What remains equals the original, so the turn
    // touched nothing else in the file.
    ASSERT_TRUE(ReplaceJpegExifBlock(turned, {}, withoutTag));
    EXPECT_TRUE(withoutTag == original);
    // A later turn composes with the tag; where tag and turn together make a turn the blocks allow (here a
    // transposition), the blocks turn and the tag says upright again.
    EXPECT_EQ(TaggedOrientation(Turned(turned, PictureTurn::FlipTopBottom)), Orientation::FromExif(7));
    const std::vector<BYTE> transposed = Turned(turned, PictureTurn::FlipLeftRight);
    EXPECT_EQ(TaggedOrientation(transposed), Orientation::Upright());
    // No Exif shows here as a span without data inside an optional that has a value. The block
    // added by the first turn held only the orientation, so it went once the tag was upright.
    EXPECT_FALSE(JpegExifBlock(transposed)->data());
    // The frame header now says 44 where it said 60: the blocks were really transposed.
    EXPECT_EQ(ReadBlocks(transposed).width, 44u);
}

TEST(PictureTurnTest, AJpegCutShortTurnsByTheTagAndKeepsEveryByteItHolds)
{
    // Whole blocks at 4:2:0, which the blocks could turn; the decoder would fill the missing ones with grey.
    const std::vector<BYTE> whole = SampledJpeg(64, 48, k420);
    // Drops the last third, so the headers survive and only coded picture data is lost.
    const std::vector<BYTE> cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(whole.size() / 3));
    const std::vector<BYTE> turned = Turned(cut, PictureTurn::Right);
    EXPECT_EQ(TaggedOrientation(turned), Orientation::TurnedRight());
    EncodedBytes withoutTag;
    ASSERT_TRUE(ReplaceJpegExifBlock(turned, {}, withoutTag));
    EXPECT_TRUE(withoutTag == cut);
}

TEST(PictureTurnTest, ATurnedPictureShowsAsTheTurnOfWhatItShowedForEveryOrientation)
{
    // Whole blocks turn by the blocks, partial ones by the tag; either way the picture seen turns as asked.
    for (const SIZE size : {SIZE{48, 32}, SIZE{44, 28}}) {
        for (int stored = 1; stored <= 8; ++stored) {
            std::vector<BYTE> tagged;
            // The sampled JPEG has no Exif, so this inserts a block that holds only the stored
            // orientation.
            ASSERT_TRUE(ReplaceJpegExifBlock(SampledJpeg(size.cx, size.cy, k444),
                CExifBlock::WithOrientationOnly(Orientation::FromExif(stored)).Bytes(), tagged));
            const CxImage before = Decoded(tagged);
            for (const TurnCase& turnCase : kTurns) {
                SCOPED_TRACE(testing::Message()
                    << size.cx << "x" << size.cy << " orientation " << stored << " " << turnCase.name);
                CxImage expected = before;
                // The expected picture is turned from the pixels as shown, with the stored
                // orientation already applied, so a turn composed with the tag in the wrong order
                // fails here.
                ASSERT_TRUE(expected.Reorient(OrientationOf(turnCase.turn)));
                const CxImage after = Decoded(Turned(tagged, turnCase.turn));
                ASSERT_EQ(after.GetWidth(), expected.GetWidth());
                ASSERT_EQ(after.GetHeight(), expected.GetHeight());
                // Turned blocks decode within rounding of the turned pixels.
                EXPECT_LE(LargestDifference(after, expected), 4);
            }
        }
    }
}

TEST(PictureTurnTest, AJpegWhoseExifCannotBeReadTurnsOnlyByItsBlocks)
{
    // The Exif signature is right, but no TIFF byte order mark follows it, so there is no tag that
    // could be read or set.
    const std::vector<BYTE> exif = {'E', 'x', 'i', 'f', 0, 0, 'n', 'o', 't', ' ', 'T', 'I', 'F', 'F'};
    EncodedBytes out;
    EXPECT_EQ(
        TurnJpeg(SampledJpeg(64, 48, k420, {{JPEG_APP0 + 1, exif}}), PictureTurn::Right, out), TurnResult::Turned);
    EXPECT_EQ(ReadBlocks(out).app1Markers, std::vector<std::vector<BYTE>>{exif});
    // 60 × 44 has partial edges, so this turn would need the tag. Writing one would mean replacing
    // the unreadable block, and the turn is refused instead.
    EXPECT_EQ(TurnJpeg(SampledJpeg(60, 44, k420, {{JPEG_APP0 + 1, exif}}), PictureTurn::Right, out),
        TurnResult::WouldLoseContent);
}

TEST(PictureTurnTest, OtherTypesAreTurnedAndWrittenInTheirOwnType)
{
    CTempFolder folder;
    const CString path = folder.File(u"pattern.bmp");
    ASSERT_TRUE(PatternPicture(6, 4).Save(WideToUtf8(path).c_str(), kImageTypeBmp));
    ASSERT_EQ(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Right), TurnResult::Turned);
    CxImage picture;
    ASSERT_TRUE(picture.Load(WideToUtf8(path).c_str(), kImageTypeBmp));
    EXPECT_EQ(picture.GetType(), kImageTypeBmp);
    ASSERT_EQ(picture.GetWidth(), 4u);
    ASSERT_EQ(picture.GetHeight(), 6u);
    // Clockwise: the left column, read from the bottom up, becomes the top row.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(PixelAt(picture, x, 0), PatternColour(0, 3 - x)) << x;
}

// A picture shown under a link is the file the link names: that file turns, and the link stays a link to it.
TEST(PictureTurnTest, APictureUnderALinkTurnsInTheFileTheLinkNames)
{
    CTempFolder folder;
    const CString picture = folder.File(u"originals/photo.jpg");
    const CString link = folder.File(u"album/photo.jpg");
    WriteFileBytes(picture, Text(SampledJpeg(64, 48, k420, kExifMarker)));
    ASSERT_TRUE(CreateFolder(folder.File(u"album")));
    // A relative target is resolved from the link's own folder, not from the working directory.
    ASSERT_EQ(0, ::symlink("../originals/photo.jpg", WideToUtf8(link).c_str()));

    ASSERT_EQ(TurnPictureFile(WideToUtf8(link).c_str(), PictureTurn::Right), TurnResult::Turned);
    struct stat entry {};
    // lstat describes the link itself, where stat would follow it and report the picture.
    ASSERT_EQ(0, ::lstat(WideToUtf8(link).c_str(), &entry));
    EXPECT_TRUE(S_ISLNK(entry.st_mode)) << "the link was replaced by a file of its own";
    const std::string turnedBytes = ReadFileBytes(picture);
    const JpegBlocks turned = ReadBlocks({turnedBytes.begin(), turnedBytes.end()});
    EXPECT_EQ(turned.width, 48u);
    EXPECT_EQ(turned.height, 64u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ToFsPath(folder.File(u"album"))), {}), 1)
        << "no temporary is left beside the link";
}

TEST(PictureTurnTest, AFileThatCannotBeTurnedIsLeftAsItWas)
{
    CTempFolder folder;
    const struct {
        const char16_t* name;
        std::string bytes;
        // Two bytes hold only the start-of-image marker, without a frame header, unlike the JPEG
        // cut in its picture data, which can still be turned by its tag.
        TurnResult result;
    } cases[] = {{u"text.jpg", "not a picture", TurnResult::Unreadable},
        {u"cut.jpg", Text(SampledJpeg(64, 48, k420)).substr(0, 2), TurnResult::Unreadable}};
    for (const auto& c : cases) {
        const CString path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Left), c.result);
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
    }
    EXPECT_EQ(
        TurnPictureFile(WideToUtf8(folder.File(u"missing.jpg")).c_str(), PictureTurn::Left), TurnResult::FileError);
    EXPECT_EQ(PictureTurnFromAngle(45), std::nullopt);
    // A half circle stands for the left-right mirror here, not for a rotation by 180 degrees, and
    // an angle such as 45 gives no turn.
    EXPECT_EQ(PictureTurnFromAngle(-180), PictureTurn::FlipLeftRight);
}

// The user took every write permission away from the picture: it stays as it is, and the turn says why.
TEST(PictureTurnTest, AWriteProtectedPictureIsNotTurned)
{
    CTempFolder folder;
    const std::string original = Text(SampledJpeg(64, 48, k420, kExifMarker));
    const CString path = folder.File(u"photo.jpg");
    WriteFileBytes(path, original);
    // The folder stays writable, so a new file could still be renamed over this one. The refusal
    // has to come from the picture's own permissions.
    ASSERT_EQ(0, ::chmod(WideToUtf8(path).c_str(), 0444));

    // Cleared first, so that the value checked below was set by the turn and is not left over from
    // an earlier call.
    errno = 0;
    EXPECT_EQ(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Right), TurnResult::FileError);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ToFsPath(folder.Path())), {}), 1);
}

TEST(PictureTurnTest, ATurnThatRunsOutOfRoomOnTheDiskLeavesTheFileAsItWas)
{
    CTempFolder folder;
    const CString pictures = folder.File(u"pictures");
    ASSERT_TRUE(CreateFolder(pictures));
    // Declared after the temporary folder and therefore destroyed before it, while the mount point
    // still exists.
    CTestMount mount(pictures);
    if (!mount.Fresh(4 * 1024 * 1024))
        GTEST_SKIP() << "mounting a small file system is not allowed here";
    // Larger than one piece of the encoder's output, so that the disk fills in the middle of the turned file.
    const std::string original = Text(SampledJpeg(1024, 768, k420, kExifMarker));
    ASSERT_GT(original.size(), 64u * 1024);
    const CString path = PathJoin(pictures, u"photo.jpg");
    WriteFileBytes(path, original);
    // The disk is filled only after the original is written, which leaves the turn no room for its
    // output.
    ASSERT_TRUE(mount.Fill());

    errno = 0;
    EXPECT_EQ(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Right), TurnResult::FileError);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadFileBytes(path), original);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ToFsPath(pictures)))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before comparing. Only the
    // filler and the picture may be there: a partly written file left behind would show as a third
    // name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{WideToUtf8(CTestMount::kFillerName), "photo.jpg"}));
}
