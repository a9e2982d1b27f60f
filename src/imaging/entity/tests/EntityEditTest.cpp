// The entity's edit operations: the pixels and sizes they leave.

#include "MltImageEntity.h"

#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

// Left half red, right half blue.
CxImage Halves(int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, x < width / 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    }
    return picture;
}

SIZE SizeOf(const CMltImageEntity& entity)
{
    SIZE size{};
    entity.GetImageSize(&size);
    return size;
}

TEST(EntityEdit, FillAndCropCoversThenCutsTheMiddle)
{
    CMltImageEntity entity(TRUE);
    const CxImage picture = Halves(400, 200);
    entity.SetImage(&picture);
    ASSERT_TRUE(entity.Resize(100, 100, TRUE));
    EXPECT_EQ(SizeOf(entity).cx, 100);
    EXPECT_EQ(SizeOf(entity).cy, 100);
    // 200 × 100 with 50 cut from each side: the red-blue border is in the middle.
    const RGBQUAD left = entity.GetImage()->GetPixelColor(45, 50);
    const RGBQUAD right = entity.GetImage()->GetPixelColor(54, 50);
    EXPECT_EQ(left.rgbRed, 255);
    EXPECT_EQ(right.rgbBlue, 255);

    ASSERT_TRUE(entity.Resize(30, 10, FALSE));
    EXPECT_EQ(SizeOf(entity).cx, 30);
    CMltImageEntity empty(TRUE);
    EXPECT_FALSE(empty.Resize(10, 10, FALSE));
}

TEST(EntityEdit, CropAndTurnsRefreshTheSize)
{
    CMltImageEntity entity(TRUE);
    const CxImage picture = Halves(40, 20);
    entity.SetImage(&picture);
    const RECT part{0, 0, 10, 20};
    ASSERT_TRUE(entity.Crop(&part));
    EXPECT_EQ(SizeOf(entity).cx, 10);
    // Mode 0 at 0 degrees crops to (0, 0, width − 1, height − 1).
    EXPECT_TRUE(entity.RotateByAngle(0, 0));
    EXPECT_EQ(SizeOf(entity).cx, 9);
    EXPECT_EQ(SizeOf(entity).cy, 19);
    // Mode 1 keeps the whole picture and answers 0.
    EXPECT_FALSE(entity.RotateByAngle(90, 1));
    EXPECT_EQ(SizeOf(entity).cx, 19);
    // Quarter turns need the file to exist.
    EXPECT_FALSE(entity.Rotate(90));
}

TEST(EntityEdit, AQuarterTurnTurnsThePictureShownAndLeavesItsFile)
{
    mlt::test::CTempFolder folder;
    const CString path = folder.File(u"turn.jpg");
    const CxImage source = Halves(64, 32);
    ASSERT_TRUE(source.Save(WideToUtf8(path).c_str(), kImageTypeJpg));
    const std::string original = mlt::test::ReadFileBytes(path);
    CMltImageEntity entity(TRUE);
    ASSERT_TRUE(entity.LoadPicture({path, 0, TRUE, FALSE}));

    ASSERT_TRUE(entity.Rotate(90));
    EXPECT_EQ(mlt::test::ReadFileBytes(path), original);
    EXPECT_EQ(SizeOf(entity).cx, 32);
}

TEST(EntityEdit, FrameInExpandsByTheOverhangs)
{
    CMltImageEntity entity(TRUE);
    const CxImage picture = Halves(100, 50);
    entity.SetImage(&picture);
    entity.m_fitScale = 0.5F;
    const CxImage frame(10, 10, 24); // black: covers the picture
    // 10 fitted pixels past the left edge: −20 + 0.5 → 19; past the right edge: 20 + 1 + 0.5 → 21.
    ASSERT_TRUE(entity.FrameIn(&frame, -10, 0, 60, 24, RGBQUAD{0, 255, 0, 0}));
    EXPECT_EQ(SizeOf(entity).cx, 99 + 19 + 21);
    EXPECT_EQ(SizeOf(entity).cy, 48);
    // A window wholly outside the picture changes nothing.
    EXPECT_FALSE(entity.FrameIn(&frame, 200, 0, 220, 10, RGBQUAD{}));
}

TEST(EntityEdit, RedEyeRemovalWritesBackWhereItCut)
{
    CMltImageEntity entity(TRUE);
    CxImage picture(20, 20, 24);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            picture.SetPixelColor(x, y, RGB(220, 30, 30));
    }
    entity.SetImage(&picture);
    // Around the centre (10, 10) at zoom 1: picture pixels (6, 6)-(10, 10).
    const RECT view{-4, -4, 0, 0};
    ASSERT_TRUE(entity.RemoveRedEye(&view));
    const CxImage* result = entity.GetImage();
    EXPECT_LT(result->GetPixelColor(7, 20 - 1 - 7).rgbRed, 100); // rows count from the bottom
    EXPECT_EQ(result->GetPixelColor(12, 20 - 1 - 7).rgbRed, 220);
    EXPECT_EQ(result->GetPixelColor(7, 20 - 1 - 12).rgbRed, 220);
}

} // namespace
