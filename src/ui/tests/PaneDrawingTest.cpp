// The drawing routines of the panes, on canvases of fixed size.

#include "PaneDrawing.h"
#include "TestCanvas.h"
#include "UiFont.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mlt::test::CTestCanvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The 18 by 24 bitmap goes onto 36 by 48 pixels, so each source pixel becomes a block of two by
// two. The loop reads the lower right pixel of each block: source (17, 23) is expected at (39,
// 51).
TEST(PaneDrawing, StretchesTheWholeBitmapOverTheRectangle)
{
    const CWindowImage grip = mlt::test::BitmapPixels(191);
    ASSERT_EQ(18, grip.Width());
    CTestCanvas canvas(60, 60, kWhite);
    const CRect rect(4, 4, 4 + 36, 4 + 48);
    EXPECT_TRUE(DrawStretchedBitmap(&canvas.dc, &rect, 191));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ(grip.GetPixel(x, y), canvas.At(4 + 2 * x + 1, 4 + 2 * y + 1)) << x << "," << y;
    }
    // The first column right of the rectangle, 4 + 36, and below it the first row under it, 4 +
    // 48, must stay white.
    EXPECT_EQ(kWhite, canvas.At(40, 30));
    EXPECT_EQ(kWhite, canvas.At(20, 52));

    // No bitmap has this number, so the call must fail and leave the earlier picture standing.
    EXPECT_FALSE(DrawStretchedBitmap(&canvas.dc, &rect, 4711));
    EXPECT_EQ(grip.GetPixel(0, 0), canvas.At(4, 4)) << "nothing drawn";
}

// The first and last columns with a pixel the test accepts; (-1, -1) for none.
template <typename Ink>
std::pair<int, int> InkColumns(const CTestCanvas& canvas, Ink ink)
{
    std::pair<int, int> columns{-1, -1};
    for (int x = 0; x < canvas.Width(); ++x) {
        for (int y = 0; y < canvas.Height(); ++y) {
            if (ink(canvas.At(x, y))) {
                // Set once, at the first column with ink, while the second value moves on with
                // each further one. One accepted pixel settles a column.
                if (columns.first < 0)
                    columns.first = x;
                columns.second = x;
                break;
            }
        }
    }
    return columns;
}

TEST(PaneDrawing, TheCaptionEndsFourPixelsInWithItsMarkInFront)
{
    mlt::test::SetUpProgramLook();
    struct Case {
        UINT stringId;
        const char16_t* shown;
    };
    // 42370 has no mark of its own; 42369 has.
    for (const Case& c : {Case{42370, u"//+我的收藏夹"}, Case{42369, u"//资源管理器"}}) {
        SCOPED_TRACE(c.stringId);
        CTestCanvas canvas(240, 24, RGB(200, 200, 200));
        CRect rect(0, 0, 240, 24);
        EXPECT_TRUE(DrawPaneCaption(&canvas.dc, &rect, c.stringId));
        EXPECT_EQ(CRect(0, 0, 236, 24), rect) << "the caller's rectangle changes";

        CTestCanvas expected(240, 24, RGB(200, 200, 200));
        // The text is measured in the font the caption is expected to use, on a canvas of its own;
        // the old font is put back afterwards.
        CFont* old = expected.dc.SelectObject(&g_uiFont);
        const CSize extent = expected.dc.GetTextExtent(CString(c.shown));
        expected.dc.SelectObject(old);

        // On the grey, the text darkens pixels and its light copy brightens them, edges blended.
        const auto text = InkColumns(canvas, [](COLORREF c) { return GetGValue(c) < 150; });
        const auto shadow = InkColumns(canvas, [](COLORREF c) { return GetGValue(c) > 215; });
        // The rectangle now ends at 236, so the last dark column must be 233, 234 or 235.
        EXPECT_GE(text.second, 236 - 3);
        EXPECT_LT(text.second, 236);
        EXPECT_NEAR(236 - extent.cx, text.first, 2) << "the whole text, mark included, and no more";
        EXPECT_EQ(text.second + 1, shadow.second) << "the light copy one pixel to the right";
        EXPECT_EQ(text.first + 1, shadow.first);
    }
}

} // namespace
