// One tile of the background chooser: loading, the 60 × 60 tile, hit tests and its drawing.

#include "BackgroundImageItem.h"
#include "PictureFolderTest.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using mlt::test::CTestCanvas;

// Pictures whose left half is black and right half white.
class BackgroundTile : public mlt::test::PictureFolderTest {
protected:
    // Only the right half is painted, from column width / 2 on: for a width of 40, columns 20 to
    // 39. The left half keeps what the new image holds.
    CString Write(int width, int height, const char* name) const
    {
        CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24, kImageTypeBmp);
        for (int y = 0; y < height; ++y) {
            for (int x = width / 2; x < width; ++x)
                picture.SetPixelColor(x, y, RGB(255, 255, 255));
        }
        return PictureFolderTest::Write(picture, name);
    }
};

} // namespace

TEST_F(BackgroundTile, AMissingFileLeavesTheItemEmpty)
{
    CBackgroundImageItem item;
    EXPECT_FALSE(item.Load(Missing()));
    EXPECT_EQ(nullptr, item.GetImage());
    // Without a picture the item refuses its rectangle, so even (0, 0), which this rectangle would
    // contain, is no hit.
    EXPECT_FALSE(item.SetRect(0, 0, 60, 60));
    EXPECT_FALSE(item.HitTest(0, 0));
    CTestCanvas canvas(10, 10);
    EXPECT_FALSE(item.Draw(&canvas.dc));
    EXPECT_FALSE(item.WasDrawn());
}

TEST_F(BackgroundTile, PicturesOfAnySizeBecomeSixtyBySixty)
{
    // One size to enlarge, one to reduce and one that already fits; ShrinkToTile must report
    // success for all three.
    for (const auto& [width, height] : {std::pair{40, 30}, std::pair{300, 120}, std::pair{60, 60}}) {
        CBackgroundImageItem item;
        ASSERT_TRUE(item.Load(Write(width, height, "tile.jpg")));
        EXPECT_TRUE(item.ShrinkToTile());
        ASSERT_NE(nullptr, item.GetImage());
        EXPECT_EQ(60u, item.GetImage()->GetWidth());
        EXPECT_EQ(60u, item.GetImage()->GetHeight());
        // The halves keep their sides: the picture is stretched, not cropped.
        EXPECT_LT(item.GetImage()->GetPixelColor(5, 30).rgbRed, 40);
        // The limits 40 and 215 leave room for values that saving and scaling have moved off pure
        // black and white. A 60 × 60 piece cut from the top left of the 300 × 120 picture would be
        // black here, as its white begins at column 150.
        EXPECT_GT(item.GetImage()->GetPixelColor(54, 30).rgbRed, 215);
    }
}

TEST_F(BackgroundTile, HitsFallInsideTheTileWithoutItsRightAndBottomEdges)
{
    CBackgroundImageItem item;
    ASSERT_TRUE(item.Load(Write(40, 30, "tile.jpg")));
    // The last two arguments are a width and a height: 10 + 60 gives the right edge 70, 20 + 60
    // the bottom edge 80.
    ASSERT_TRUE(item.SetRect(10, 20, 60, 60));
    RECT rect{};
    item.GetRect(&rect);
    EXPECT_EQ(70, rect.right);
    EXPECT_EQ(80, rect.bottom);
    struct Case {
        int x, y;
        bool hit;
    };
    // The first and last pixels inside, then the nearest pixel outside on each of the four sides.
    for (const Case c : {Case{10, 20, true}, Case{69, 79, true}, Case{70, 40, false}, Case{40, 80, false},
             Case{9, 40, false}, Case{40, 19, false}})
        EXPECT_EQ(c.hit, item.HitTest(c.x, c.y) != FALSE) << c.x << "," << c.y;
}

TEST_F(BackgroundTile, DrawsStretchedAndFramedInRedWhenSelected)
{
    CBackgroundImageItem item;
    ASSERT_TRUE(item.Load(Write(300, 120, "tile.jpg")));
    item.ShrinkToTile();
    item.SetRect(10, 10, 60, 60);
    CTestCanvas canvas(80, 80);
    EXPECT_TRUE(item.Draw(&canvas.dc));
    EXPECT_TRUE(item.WasDrawn());
    // The tile covers columns 10 to 69, so 15 and 64 lie well inside its black and white halves.
    EXPECT_LT(GetRValue(canvas.At(15, 40)), 40);
    EXPECT_GT(GetRValue(canvas.At(64, 40)), 215);
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(8, 40)) << "no frame while not selected";

    item.SetSelected(TRUE);
    // A fresh canvas, so that the red found below can come from this drawing alone.
    CTestCanvas selected(80, 80);
    item.Draw(&selected.dc);
    EXPECT_EQ(RGB(255, 0, 0), selected.At(8, 40));
    // The tile's last row is 69; the frame lies outside it, here two pixels below.
    EXPECT_EQ(RGB(255, 0, 0), selected.At(40, 71));
    EXPECT_LT(GetRValue(selected.At(15, 40)), 40) << "the tile is drawn inside its frame";
    selected.Save("background_tile_selected");
}
