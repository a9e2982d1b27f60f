// Pictures tagged with an Exif Orientation, as the program shows them and as it leaves them after a turn or a
// save: read back through the program's own Exif reader, thumbnail decoder and picture loaders.

#include "ExifBuilder.h"
#include "ExifReader.h"
#include "FileBytes.h"
#include "JpegMetadata.h"
#include "PictureAtSize.h"
#include "PictureFile.h"
#include "PictureFixtures.h"
#include "PictureTurn.h"
#include "TestSupport.h"
#include "TiffView.h"
#include "Unicode.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace mlt::test;

namespace {

// A camera's JPEG of the quarters, stored as they are: its make, its orientation (none for 0), its pixel
// dimensions and, unless told not to, a thumbnail of the stored quarters.
std::vector<BYTE> CameraJpeg(int width, int height, std::uint16_t orientation, bool embeddedThumbnail = true)
{
    // The block is big-endian. An orientation of 0 writes no tag at all, which is different from
    // writing a tag with the value 0.
    CExifBuilder exif(true);
    if (orientation != 0)
        exif.AddShort(0, 0x112, orientation);
    exif.AddAscii(0, 0x10F, "Maker Optical");
    const int details = exif.AddDirectory();
    exif.AddDirectoryLink(0, 0x8769, details);
    // These are the dimensions of the stored pixels, before any orientation is applied: a 64 × 48
    // picture tagged 6 still says 64 and 48 here, though it is seen as 48 × 64.
    exif.AddShort(details, 0xA002, static_cast<std::uint16_t>(width));
    exif.AddShort(details, 0xA003, static_cast<std::uint16_t>(height));
    if (embeddedThumbnail) {
        const int thumbnail = exif.AddDirectory();
        // Exif keeps the thumbnail in the directory that follows directory 0 in the chain, so it
        // has to be linked as the next one and not through a tag.
        exif.LinkNext(0, thumbnail);
        exif.SetThumbnail(thumbnail, PictureBytes(QuartersPicture(width / 4, height / 4), kImageTypeJpg));
    }
    return WithSegmentFirst(
        PictureBytes(QuartersPicture(width, height), kImageTypeJpg), Segment(0xE1, exif.ExifPayload()));
}

// What other programs read from the file: the Exif reader's record, and the pixel dimensions.
struct ExifAsRead {
    std::string make;
    int orientation = 0;
    int width = 0;
    int height = 0;
    std::uint32_t pixelWidth = 0;
    std::uint32_t pixelHeight = 0;
    CxImage thumbnail;
};

// Reads the file twice: through CExifReader for the make, orientation, size and thumbnail, then
// through a CTiffView on the raw block for the two pixel dimension tags, so that these can be
// checked apart from the size the reader reports.
ExifAsRead ReadExif(const CString& path)
{
    ExifAsRead read;
    ExifInfo info{};
    CExifReader reader(&info);
    std::FILE* file = std::fopen(WideToUtf8(path).c_str(), "rb");
    EXPECT_NE(file, nullptr);
    // The fatal assertions of GoogleTest work only in functions that return void, so a file that
    // did not open is reported here and stepped around by hand.
    EXPECT_TRUE(file != nullptr && reader.ReadJpegSections(file, 1)) << reader.GetErrorText();
    if (file != nullptr)
        std::fclose(file);
    read.make = info.cameraMake;
    read.orientation = info.orientation;
    read.width = info.width;
    read.height = info.height;
    // Without an embedded thumbnail the image stays empty, which callers notice through IsValid.
    if (info.thumbnailPointer != nullptr)
        read.thumbnail.Decode(info.thumbnailPointer, info.thumbnailSize, kImageTypeJpg);
    const std::string bytes = ReadFileBytes(path);
    // The span points into the string above, so that string has to live as long as the view is
    // used.
    const std::optional<std::span<const BYTE>> exif
        = JpegExifBlock(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
    const CTiffView view(exif.value_or(std::span<const BYTE>()));
    const std::optional<std::size_t> details = view.LinkedDirectory(0x8769);
    // A missing directory, entry or value gives 0, so a lost tag shows up as a wrong number in the
    // caller's comparison.
    const auto number = [&](std::uint16_t tag) {
        const std::optional<std::size_t> entry = details ? view.FindEntry(*details, tag) : std::nullopt;
        return entry ? view.EntryNumber(*entry).value_or(0) : 0;
    };
    read.pixelWidth = number(0xA002);
    read.pixelHeight = number(0xA003);
    return read;
}

class PictureOrientation : public testing::Test {
protected:
    // Each call writes to the same name, so within a test a new picture replaces the one before
    // it.
    CString Write(const std::vector<BYTE>& bytes)
    {
        const CString path = m_folder.File(u"camera.jpg");
        WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    CTempFolder m_folder;
};

} // namespace

TEST_F(PictureOrientation, ATurnOrASaveLeavesExifThatSaysWhatThePixelsShow)
{
    // 64 × 48 is whole blocks: every turn moves the blocks, and the Exif is brought in line with them.
    const struct {
        const char* name;
        std::uint16_t orientation;
        bool save;
        int width;
        int height;
        std::vector<QuarterColour> quarters;
    } cases[] = {
        {"turned right", 1, false, 48, 64, kQuartersTurnedRight},
        {"tagged, turned right", 6, false, 64, 48, kQuartersTurnedHalf},
        {"tagged, saved", 6, true, 48, 64, kQuartersTurnedRight},
        {"saved", 1, true, 64, 48, kUprightQuarters},
    };
    // The expected quarters add the tag to the turn: a picture tagged 6 is already seen turned
    // right, so one more right turn makes it a half turn, and its seen size goes from 48 × 64 back
    // to 64 × 48. Saving adds no turn and only moves what the tag said into the pixels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CString path = Write(CameraJpeg(64, 48, c.orientation));
        const std::string narrowPath = WideToUtf8(path);
        if (c.save) {
            // As the editor saves the picture it shows.
            CxImage shown;
            ASSERT_TRUE(shown.Load(narrowPath.c_str(), kImageTypeJpg));
            // The file is both the target and the source of the metadata, so its old Exif has to
            // be read before it is overwritten.
            ASSERT_TRUE(shown.SaveJpegWithMetadataOf(narrowPath.c_str(), narrowPath.c_str()));
        } else {
            ASSERT_EQ(TurnPictureFile(narrowPath.c_str(), PictureTurn::Right), TurnResult::Turned);
        }
        const ExifAsRead read = ReadExif(path);
        // The pixels now stand upright themselves. A tag still saying 6 would make readers turn
        // them a second time.
        EXPECT_EQ(read.orientation, 1);
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.pixelWidth, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(read.pixelHeight, static_cast<std::uint32_t>(c.height));
        ASSERT_TRUE(read.thumbnail.IsValid());
        // Only the shape of the thumbnail is compared, wide or tall, not its exact size.
        EXPECT_EQ(read.thumbnail.GetWidth() > read.thumbnail.GetHeight(), c.width > c.height);
        EXPECT_EQ(QuartersOf(read.thumbnail), c.quarters);
        CxImage picture;
        ASSERT_TRUE(picture.Load(narrowPath.c_str(), kImageTypeJpg));
        EXPECT_EQ(QuartersOf(picture), c.quarters);
    }
}

TEST_F(PictureOrientation, TheCatalogueThumbnailOfAPictureWithoutAnEmbeddedOneIsUpright)
{
    // Large enough to be decoded at an eighth of its size from the DC values alone.
    struct Case {
        std::uint16_t orientation;
        int width, height;
        const std::vector<QuarterColour>& quarters;
    };
    // The stored picture is 1600 × 800 in each case. Orientation 6 swaps the sides to 800 × 1600,
    // while 3 turns by half and keeps them.
    for (const Case& c : {Case{0, 1600, 800, kUprightQuarters}, Case{6, 800, 1600, kQuartersTurnedRight},
             Case{3, 1600, 800, kQuartersTurnedHalf}}) {
        SCOPED_TRACE(c.orientation);
        CPictureFile file(FALSE);
        // Leaving out the embedded thumbnail forces LoadThumbnail to make one from the picture
        // itself.
        file.SetPath(Write(CameraJpeg(1600, 800, c.orientation, false)));
        int width = 0;
        int height = 0;
        file.LoadThumbnail(&width, &height, FALSE);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        ASSERT_GT(file.GetThumbnailLength(), 0);
        const CxImage thumbnail(file.GetThumbnailData(), static_cast<DWORD>(file.GetThumbnailLength()), kImageTypeJpg);
        // The longer side ends at 160, so the thumbnails measure 160 × 80, or 80 × 160 when tagged
        // 6. An eighth of the picture is 200 × 100, still large enough to scale down from.
        EXPECT_EQ(static_cast<int>(std::max(thumbnail.GetWidth(), thumbnail.GetHeight())), 160);
        EXPECT_EQ(thumbnail.GetWidth() > thumbnail.GetHeight(), c.width > c.height);
        EXPECT_EQ(QuartersOf(thumbnail), c.quarters);
    }
}

TEST_F(PictureOrientation, ATaggedPictureIsUprightInTheCatalogueTheViewerAndThePropertiesWindow)
{
    // Stored as 320 × 160 and tagged 6, the picture has to appear as 160 × 320 wherever it is
    // shown.
    const CString path = Write(CameraJpeg(320, 160, 6));

    CPictureFile file(FALSE);
    file.SetPath(path);
    int width = 0;
    int height = 0;
    file.LoadThumbnail(&width, &height, FALSE);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 320);
    ASSERT_GT(file.GetThumbnailLength(), 0);
    const CxImage thumbnail(file.GetThumbnailData(), static_cast<DWORD>(file.GetThumbnailLength()), kImageTypeJpg);
    EXPECT_EQ(QuartersOf(thumbnail), kQuartersTurnedRight);

    // The viewer asks for the picture fitted into its window.
    const std::string bytes = ReadFileBytes(path);
    CxImage screen;
    // The callback must be given the upright size, 160 × 320, to answer 40 × 80. Given the stored
    // size it would answer 80 × 40, and the checks below would fail.
    ASSERT_EQ(DecodePictureAtSize(
                  std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), kImageTypeJpg,
                  [](int seenWidth, int seenHeight) {
                      return SIZE{seenWidth / 4, seenHeight / 4};
                  },
                  screen),
        0);
    EXPECT_EQ(screen.GetWidth(), 40u);
    EXPECT_EQ(screen.GetHeight(), 80u);
    EXPECT_EQ(QuartersOf(screen), kQuartersTurnedRight);

    const ExifAsRead read = ReadExif(path);
    // The reader reports the size as seen, not the 320 × 160 that is stored.
    EXPECT_EQ(read.width, 160);
    EXPECT_EQ(read.height, 320);
}

TEST_F(PictureOrientation, ATurnByTheTagAddsItToAnExifBlockThatLackedItAndKeepsTheRest)
{
    // 60 × 44 has no whole blocks: the turn can only go into the tag, which this camera did not write.
    const CString path = Write(CameraJpeg(60, 44, 0));
    ASSERT_EQ(TurnPictureFile(WideToUtf8(path).c_str(), PictureTurn::Right), TurnResult::Turned);
    const ExifAsRead read = ReadExif(path);
    // A picture without the tag counts as upright, so one right turn gives 6.
    EXPECT_EQ(read.orientation, 6);
    EXPECT_EQ(read.make, "Maker Optical");
    // The pixels were not moved, so the stored width stays 60, while the reader's width is the
    // seen one, 44.
    EXPECT_EQ(read.pixelWidth, 60u);
    EXPECT_EQ(read.width, 44);
    ASSERT_TRUE(read.thumbnail.IsValid());
    // The reader hands out the thumbnail as stored. It was not turned either, so it still matches
    // the stored pixels and the same tag holds for both.
    EXPECT_EQ(QuartersOf(read.thumbnail), kUprightQuarters);
    CxImage shown;
    ASSERT_TRUE(shown.Load(WideToUtf8(path).c_str(), kImageTypeJpg));
    // The loader applies the new tag, so the turn is visible although the image data is unchanged.
    EXPECT_EQ(QuartersOf(shown), kQuartersTurnedRight);
}
