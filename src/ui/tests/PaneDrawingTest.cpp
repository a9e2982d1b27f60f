// The thumbnail area painter and the drawing routines of the panes, on canvases of fixed size.

#include "PaneDrawing.h"
#include "TestCanvas.h"
#include "ThumbAreaPainter.h"
#include "UiFont.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mlt::test::CTestCanvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A thumbnail panel that records what it was asked to draw and marks the rectangle it was given.
class CRecordingCells : public IThumbnailCells {
public:
    void DrawGrid(HDC dc, RECT* area) override { Record("grid", dc, *area); }
    void DrawStrip(HDC dc, RECT* area) override { Record("strip", dc, *area); }
    void RedrawCellAt(HDC dc, RECT* cell) override { Record("cell", dc, *cell); }

    std::vector<std::string> calls;
    std::vector<CRect> rects;

private:
    void Record(const char* what, HDC dc, const CRect& rect)
    {
        calls.emplace_back(what);
        rects.push_back(rect);
        CDC::FromHandle(dc)->FillSolidRect(rect.left + 10, rect.top + 10, 20, 20, RGB(0, 0, 200));
    }
};

TEST(ThumbAreaPainter, FillsAsksThePanelAndDrawsTheRubberBandOnTop)
{
    for (const BOOL strip : {FALSE, TRUE}) {
        SCOPED_TRACE(strip);
        CTestCanvas canvas(200, 150, kWhite);
        CRecordingCells cells;
        CThumbAreaPainter painter(cells);
        const CRect area(20, 10, 180, 140);
        EXPECT_TRUE(painter.Paint(canvas.dc.GetSafeHdc(), area, RGB(249, 249, 249), strip));
        EXPECT_EQ(std::vector<std::string>{strip ? "strip" : "grid"}, cells.calls);
        EXPECT_EQ(area, cells.rects.at(0));
        EXPECT_EQ(RGB(249, 249, 249), canvas.At(20, 10));
        EXPECT_EQ(RGB(249, 249, 249), canvas.At(179, 139));
        EXPECT_EQ(kWhite, canvas.At(19, 10)) << "nothing outside the area";
        EXPECT_EQ(kWhite, canvas.At(180, 139));
        EXPECT_EQ(RGB(0, 0, 200), canvas.At(35, 25)) << "the panel's drawing";
    }

    CTestCanvas canvas(200, 150, kWhite);
    CRecordingCells cells;
    CThumbAreaPainter painter(cells);
    painter.m_rubberBand = CRect(25, 15, 125, 95);
    painter.m_showRubberBand = TRUE;
    painter.Paint(canvas.dc.GetSafeHdc(), CRect(0, 0, 200, 150), RGB(249, 249, 249), FALSE);
    canvas.Save("thumb_area_rubber_band");
    int black = 0;
    int gaps = 0;
    for (int x = 25; x < 125; ++x)
        (canvas.At(x, 15) == kBlack ? black : gaps) += 1;
    EXPECT_GT(black, 30) << "a dotted edge";
    EXPECT_GT(gaps, 30);
    int leftBlack = 0;
    for (int y = 15; y < 95; ++y)
        leftBlack += canvas.At(25, y) == kBlack ? 1 : 0;
    EXPECT_GT(leftBlack, 20) << "the left edge dotted too";
    EXPECT_LT(leftBlack, 60);
    EXPECT_EQ(RGB(0, 0, 200), canvas.At(27, 27)) << "no fill over the thumbnails";
    EXPECT_EQ(RGB(249, 249, 249), canvas.At(60, 60));
    for (int x = 0; x < 200; ++x)
        ASSERT_NE(kBlack, canvas.At(x, 95)) << "the bottom edge lies one pixel inside";

    painter.m_showRubberBand = FALSE;
    painter.Paint(canvas.dc.GetSafeHdc(), CRect(0, 0, 200, 150), RGB(249, 249, 249), FALSE);
    for (int x = 25; x < 125; ++x)
        ASSERT_NE(kBlack, canvas.At(x, 15)) << "hidden again";
}

TEST(ThumbAreaPainter, RepaintsOneCellThroughThePanel)
{
    CTestCanvas canvas(100, 100);
    CRecordingCells cells;
    CThumbAreaPainter painter(cells);
    painter.PaintThumbs(canvas.dc.GetSafeHdc(), CRect(5, 6, 70, 80));
    EXPECT_EQ(std::vector<std::string>{"cell"}, cells.calls);
    EXPECT_EQ(CRect(5, 6, 70, 80), cells.rects.at(0));
}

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
    EXPECT_EQ(kWhite, canvas.At(40, 30));
    EXPECT_EQ(kWhite, canvas.At(20, 52));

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
        CFont* old = expected.dc.SelectObject(&g_uiFont);
        const CSize extent = expected.dc.GetTextExtent(CString(c.shown));
        expected.dc.SelectObject(old);

        // On the grey, the text darkens pixels and its light copy brightens them, edges blended.
        const auto text = InkColumns(canvas, [](COLORREF c) { return GetGValue(c) < 150; });
        const auto shadow = InkColumns(canvas, [](COLORREF c) { return GetGValue(c) > 215; });
        EXPECT_GE(text.second, 236 - 3);
        EXPECT_LT(text.second, 236);
        EXPECT_NEAR(236 - extent.cx, text.first, 2) << "the whole text, mark included, and no more";
        EXPECT_EQ(text.second + 1, shadow.second) << "the light copy one pixel to the right";
        EXPECT_EQ(text.first + 1, shadow.first);
    }
}

} // namespace
