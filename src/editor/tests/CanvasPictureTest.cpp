// A picture on the composition canvas: fitting into its rectangle, the hit test's margin, loading and cropping.

#include "CanvasPicture.h"

#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

namespace {

// Checks a canvas picture through its public rectangles and return codes, where 1 means success
// and 0 failure. Blank bitmaps of a chosen size stand in for real pictures, since only dimensions
// matter here. The fitting and loading tests first give the object a picture, while the hit test
// needs only a screen rectangle.
CxImage Blank(int width, int height)
{
    return CxImage(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeJpg);
}

TEST(CanvasPicture, FitsIntoItsRectangleCentred)
{
    struct Case {
        int width;
        int height;
        RECT expected;
    };
    // For 400 x 300 the width shrinks to 96 and the height to 300 * 96 / 400 = 72, so the top is
    // (128 - 72) / 2 = 28.
    const Case cases[] = {
        {50, 40, {23, 44, 73, 84}}, // smaller: its own size, centred
        {400, 300, {0, 28, 96, 100}}, // larger: shrunk to the width
        {96, 40, {0, 0, 96, 128}}, // as wide as the rectangle: takes the rectangle
        {60, 600, {41, 0, 53, 128}}, // taller: shrunk to the height, 12.8 wide
    };
    for (const Case& test : cases) {
        CCanvasPicture picture;
        ASSERT_EQ(1, picture.SetPicture(Blank(test.width, test.height)));
        // FitToRect reads this rectangle as the space available and overwrites it with the fitted
        // one, so each case sets it anew.
        picture.m_screenRect = RECT{0, 0, 96, 128};
        ASSERT_EQ(1, picture.FitToRect());
        EXPECT_EQ(test.expected.left, picture.m_screenRect.left) << test.width;
        EXPECT_EQ(test.expected.top, picture.m_screenRect.top) << test.width;
        EXPECT_EQ(test.expected.right, picture.m_screenRect.right) << test.width;
        EXPECT_EQ(test.expected.bottom, picture.m_screenRect.bottom) << test.width;
        EXPECT_EQ(picture.m_screenRect.left, picture.m_canvasRect.left);
        EXPECT_EQ(picture.m_screenRect.bottom, picture.m_fittedRect.bottom);
    }
}

TEST(CanvasPicture, HitTestReachesFivePixelsOutside)
{
    CCanvasPicture picture;
    picture.m_screenRect = RECT{10, 10, 50, 50};
    // The left edge at 10 reaches out to 5, so 6 hits and 4 misses; the exact limit isn't tested.
    EXPECT_TRUE(picture.HitTest(6, 30));
    EXPECT_TRUE(picture.HitTest(54, 54));
    EXPECT_FALSE(picture.HitTest(4, 30));
    EXPECT_FALSE(picture.HitTest(30, 56));
}

TEST(CanvasPicture, LoadsCropsAndEmptiesOnFailure)
{
    mlt::test::CTempFolder folder;
    const CString path = folder.File(u"part.png");
    ASSERT_TRUE(Blank(30, 20).Save(WideToUtf8(path).c_str(), kImageTypePng));
    CCanvasPicture picture;
    ASSERT_EQ(1, picture.Load(path));
    EXPECT_EQ(path, picture.GetPath());
    EXPECT_EQ(1, picture.Crop(RECT{5, 5, 15, 10}));
    EXPECT_EQ(10U, picture.Picture().GetWidth());
    // This rectangle lies wholly outside the picture, so there is nothing to keep.
    EXPECT_EQ(0, picture.Crop(RECT{40, 40, 50, 50}));
    // A failed load also drops the picture and path held before, which leaves FitToRect nothing to
    // fit.
    EXPECT_EQ(0, picture.Load(folder.File(u"missing.png")));
    EXPECT_FALSE(picture.Picture().IsValid());
    EXPECT_TRUE(picture.GetPath().IsEmpty());
    EXPECT_EQ(0, picture.FitToRect());
}

} // namespace
