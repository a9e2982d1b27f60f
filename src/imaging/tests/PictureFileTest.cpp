/*
 * These tests write small pictures into a temporary folder, point a CPictureFile at them with
 * SetPath, and check what LoadThumbnail leaves behind: the picture size through its two pointers,
 * and the thumbnail bytes and length held by the object. A load that finds nothing to read must
 * differ from one that fails to decode: the first leaves the earlier state alone, the second
 * clears it. The last tests cover the face buffers and the static functions that turn a path into
 * an extension and an extension into a type number.
 */
#include "PictureFile.h"

#include "EncodedPicture.h"
#include "StatusSettings.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <string>

using mlt::test::CTempFolder;

namespace {

class PictureFile : public testing::Test {
protected:
    CString WritePicture(const char16_t* name, int width, int height, DWORD type)
    {
        // The name and the type are independent, so a test can store PNG data under a name without
        // an extension. Writing the same name again replaces the file.
        CString path = m_folder.File(name);
        mlt::test::WriteFileBytes(
            path, Encoded(CxImage(static_cast<DWORD>(width), static_cast<DWORD>(height), 24), type));
        return path;
    }

    // The minimum sizes are globals and outlive the fixture. Left raised, they would carry over
    // into later tests that load with the rule switched on.
    void TearDown() override
    {
        g_minPictureWidth = 0;
        g_minPictureHeight = 0;
    }

    CTempFolder m_folder;
    CPictureFile m_file{FALSE};
};

TEST_F(PictureFile, ReadsTheThumbnailAndTheSourceSize)
{
    m_file.SetPath(WritePicture(u"holiday.jpg", 320, 200, kImageTypeJpg));
    int width = 0;
    int height = 0;
    EXPECT_EQ(0, m_file.LoadThumbnail(&width, &height, FALSE));
    EXPECT_EQ(320, width);
    EXPECT_EQ(200, height);
    ASSERT_GT(m_file.GetThumbnailLength(), 0);
    // The thumbnail is decoded as a JPEG to measure it: 320 × 200 is halved to 160 × 100, which
    // keeps the proportions.
    const CxImage thumbnail(m_file.GetThumbnailData(), static_cast<DWORD>(m_file.GetThumbnailLength()), kImageTypeJpg);
    EXPECT_EQ(160u, thumbnail.GetWidth());
    EXPECT_EQ(100u, thumbnail.GetHeight());
}

TEST_F(PictureFile, CapitalExtensionsAreLowerCasedFirst)
{
    // A TGA carries no signature: it is read only when its extension gives its type.
    m_file.SetPath(WritePicture(u"SCAN.TGA", 40, 30, kImageTypeTga));
    int width = 0;
    int height = 0;
    m_file.LoadThumbnail(&width, &height, FALSE);
    // The type lookup knows only lower-case extensions, so a width of 40 shows that "TGA" was
    // lowered before the lookup.
    EXPECT_EQ(40, width);
    EXPECT_GT(m_file.GetThumbnailLength(), 0);
}

TEST_F(PictureFile, NoExtensionOrNoFileLeavesThePreviousThumbnailAndTheOutputs)
{
    m_file.SetPath(WritePicture(u"first.png", 50, 40, kImageTypePng));
    int width = 0;
    int height = 0;
    m_file.LoadThumbnail(&width, &height, FALSE);
    // The address is kept as well as the length, since the loads below must neither free nor
    // replace the buffer.
    const BYTE* previous = m_file.GetThumbnailData();
    const int previousLength = m_file.GetThumbnailLength();
    ASSERT_GT(previousLength, 0);

    for (const CString& path : {WritePicture(u"nodot", 10, 10, kImageTypePng), m_folder.File(u"missing.png")}) {
        m_file.SetPath(path);
        // Negative values cannot come from a picture, so they tell an output left alone from one
        // set to 0.
        width = -7;
        height = -8;
        EXPECT_EQ(0, m_file.LoadThumbnail(&width, &height, TRUE));
        EXPECT_EQ(-7, width);
        EXPECT_EQ(-8, height);
        EXPECT_EQ(previous, m_file.GetThumbnailData());
        EXPECT_EQ(previousLength, m_file.GetThumbnailLength());
    }
}

TEST_F(PictureFile, AnUnreadablePictureGivesNoThumbnail)
{
    const CString path = m_folder.File(u"broken.png");
    mlt::test::WriteFileBytes(path, "not a picture at all");
    m_file.SetPath(path);
    // Starting from 5 proves that a failed decode writes zeros, unlike a missing file, which
    // leaves the outputs as they were.
    int width = 5;
    int height = 5;
    m_file.LoadThumbnail(&width, &height, FALSE);
    EXPECT_EQ(0, m_file.GetThumbnailLength());
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
}

TEST_F(PictureFile, TheMinimumSizeKeepsPicturesOfExactlyThatSize)
{
    g_minPictureWidth = 60;
    g_minPictureHeight = 40;
    struct Case {
        int width, height;
        bool kept;
    };
    // The limits are inclusive, and one pixel too few in either direction is enough to lose the
    // thumbnail: 60 × 40 stays, while 59 × 40 and 60 × 39 do not.
    for (const Case& c : {Case{60, 40, true}, Case{59, 40, false}, Case{60, 39, false}, Case{200, 100, true}}) {
        m_file.SetPath(WritePicture(u"sized.bmp", c.width, c.height, kImageTypeBmp));
        int width = 0;
        int height = 0;
        m_file.LoadThumbnail(&width, &height, TRUE);
        // The real size is reported even for a picture that the rule turns down.
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.kept, m_file.GetThumbnailLength() > 0) << c.width << "x" << c.height;
        // The bytes stay; only the length says there are none.
        EXPECT_NE(nullptr, m_file.GetThumbnailData());
        // Without the rule every picture keeps its thumbnail.
        m_file.LoadThumbnail(&width, &height, FALSE);
        EXPECT_GT(m_file.GetThumbnailLength(), 0);
    }
}

TEST_F(PictureFile, FaceBuffersAreAllocatedOnceOnRequest)
{
    CPictureFile file(FALSE);
    EXPECT_EQ(nullptr, file.GetCropBuffer());
    EXPECT_EQ(FALSE, file.EnableFaceBuffers(FALSE));
    EXPECT_EQ(nullptr, file.GetFeatureBuffer());
    EXPECT_NE(FALSE, file.EnableFaceBuffers(TRUE));
    const BYTE* crop = file.GetCropBuffer();
    ASSERT_NE(nullptr, crop);
    ASSERT_NE(nullptr, file.GetFeatureBuffer());
    EXPECT_NE(FALSE, file.EnableFaceBuffers(TRUE));
    // FALSE does not release buffers that exist; the call then reports that they are there, and
    // the crop pointer stays the same.
    EXPECT_NE(FALSE, file.EnableFaceBuffers(FALSE));
    EXPECT_EQ(crop, file.GetCropBuffer());
    EXPECT_EQ(0, file.GetFaceCount());
    EXPECT_EQ(nullptr, file.GetFaceBoxes());

    const CPictureFile withBuffers(TRUE);
    EXPECT_NE(nullptr, withBuffers.GetCropBuffer());
}

TEST(PictureFileNames, TheExtensionIsWhateverFollowsTheLastDot)
{
    struct Case {
        const char16_t* path;
        const char16_t* extension;
    };
    for (const Case& c : {Case{u"/photos/a.JPG", u"JPG"}, Case{u"/photos/archive.tar.gz", u"gz"},
             Case{u"/photos.2009/IMG_0001", u"2009/IMG_0001"}, Case{u"/photos/none", u""}, Case{u"trailing.", u""}}) {
        // The old text must be gone afterwards, also for paths that have no extension.
        CString extension = u"previous";
        CPictureFile::ExtensionOf(c.path, &extension);
        EXPECT_EQ(CString(c.extension), extension) << WideToUtf8(c.path);
    }
}

TEST(PictureFileNames, TypesFollowTheLowerCaseExtensionExactly)
{
    struct Case {
        const char16_t* extension;
        int type;
    };
    // The whole extension has to match: "jpgx" gives 0 although it begins with "jpg", and "JPG"
    // gives 0 because lowering the case is left to the caller.
    for (const Case& c : {Case{u"bmp", 1}, Case{u"gif", 2}, Case{u"jpg", 3}, Case{u"jpeg", 3}, Case{u"png", 4},
             Case{u"ico", 5}, Case{u"tif", 6}, Case{u"tiff", 6}, Case{u"tga", 7}, Case{u"pcx", 8}, Case{u"wbmp", 9},
             Case{u"wmf", 10}, Case{u"emf", 10}, Case{u"jp2", 11}, Case{u"j2k", 11}, Case{u"jpc", 12}, Case{u"j2c", 12},
             Case{u"pgx", 13}, Case{u"pnm", 14}, Case{u"pgm", 14}, Case{u"ppm", 14}, Case{u"ras", 15}, Case{u"JPG", 0},
             Case{u"jpgx", 0}, Case{u"", 0}, Case{u"raw", 0}})
        EXPECT_EQ(c.type, CPictureFile::ImageTypeFromExtension(c.extension)) << WideToUtf8(c.extension);
}

} // namespace
