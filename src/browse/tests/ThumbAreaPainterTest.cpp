// The thumbnail area painter, on canvases of fixed size.

#include "ThumbAreaPainter.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mlt::test::CTestCanvas;
using mlt::test::kBlack;
using mlt::test::kWhite;

// A thumbnail panel that records what it was asked to draw and marks the rectangle it was given.
class CRecordingCells : public IThumbnailCells {
public:
    // The three overrides differ only in the label they record, so a test can tell which way the
    // painter went. The rectangle is copied as it stood at the call.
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
        // The mark starts 10 pixels in from the corner and is 20 wide: for the area (20, 10, 180,
        // 140) it covers columns 30 to 49 and rows 20 to 39, so the pixel (35, 25) is blue.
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
        // Right and bottom are exclusive: (179, 139) is the last pixel filled, and column 180
        // keeps the canvas's white.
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
    // Of the 100 columns of the top edge more than 30 must be black and more than 30 not, which a
    // solid line and a missing one both fail.
    for (int x = 25; x < 125; ++x)
        (canvas.At(x, 15) == kBlack ? black : gaps) += 1;
    EXPECT_GT(black, 30) << "a dotted edge";
    EXPECT_GT(gaps, 30);
    int leftBlack = 0;
    for (int y = 15; y < 95; ++y)
        leftBlack += canvas.At(25, y) == kBlack ? 1 : 0;
    EXPECT_GT(leftBlack, 20) << "the left edge dotted too";
    EXPECT_LT(leftBlack, 60);
    // This pixel lies in the panel's mark, now at 10 to 29, and also inside the band, so a filled
    // band would change it.
    EXPECT_EQ(RGB(0, 0, 200), canvas.At(27, 27)) << "no fill over the thumbnails";
    EXPECT_EQ(RGB(249, 249, 249), canvas.At(60, 60));
    for (int x = 0; x < 200; ++x)
        ASSERT_NE(kBlack, canvas.At(x, 95)) << "the bottom edge lies one pixel inside";

    painter.m_showRubberBand = FALSE;
    // The same canvas is painted again, so the old dots go only if the background is filled anew.
    painter.Paint(canvas.dc.GetSafeHdc(), CRect(0, 0, 200, 150), RGB(249, 249, 249), FALSE);
    for (int x = 25; x < 125; ++x)
        ASSERT_NE(kBlack, canvas.At(x, 15)) << "hidden again";
}

TEST(ThumbAreaPainter, RepaintsOneCellThroughThePanel)
{
    CTestCanvas canvas(100, 100);
    CRecordingCells cells;
    CThumbAreaPainter painter(cells);
    // The rectangle has to reach the panel unchanged, in a single call.
    painter.PaintThumbs(canvas.dc.GetSafeHdc(), CRect(5, 6, 70, 80));
    EXPECT_EQ(std::vector<std::string>{"cell"}, cells.calls);
    EXPECT_EQ(CRect(5, 6, 70, 80), cells.rects.at(0));
}

} // namespace
