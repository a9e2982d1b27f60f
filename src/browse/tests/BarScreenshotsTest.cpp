// Pictures of the bars as the main window shows them (MLT_SCREENSHOT_DIR): the thumbnail area with its bottom
// bar, and a pane with its caption splitter beside a side splitter.

#include "BarsTestSupport.h"
#include "GuiTestSupport.h"
#include "PaneDrawing.h"
#include "ThumbAreaPainter.h"
#include "UiFont.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kViewBack = RGB(249, 249, 249);
// These two are the distance from one cell to the next. The drawn cell is 8 smaller each way, 110
// by 108, which leaves the gap between neighbours.
constexpr int kCellWidth = 118;
constexpr int kCellHeight = 116;

// A thumbnail panel with a few made-up pictures: sky, hills and a sun in varying colours, names below.
class CSampleCells : public IThumbnailCells {
public:
    // Fills whole rows from the left, with at most twelve cells. An area of 500 by 300 gets four
    // columns; the third row would end at 8 + 2 * 116 + 108 = 348, below 300, so drawing stops
    // after eight cells.
    void DrawGrid(HDC dc, RECT* area) override
    {
        const CRect rect(*area);
        // The area must be at least kCellWidth wide, because columns is a divisor below.
        const int columns = rect.Width() / kCellWidth;
        for (int index = 0; index < 12; ++index) {
            const CRect cell(
                CPoint(rect.left + 8 + (index % columns) * kCellWidth, rect.top + 8 + (index / columns) * kCellHeight),
                CSize(kCellWidth - 8, kCellHeight - 8));
            // Later indexes lie in the same row or a lower one, so the first cell that doesn't fit
            // ends the loop.
            if (cell.bottom > rect.bottom)
                return;
            DrawCell(*CDC::FromHandle(dc), cell, index);
        }
    }
    void DrawStrip(HDC, RECT*) override {}
    void RedrawCellAt(HDC, RECT*) override {}

    // Both ends count as selected: 1 to 3 marks three cells, the number the first test gives the
    // frame as selectedPictures.
    int selectedFrom = 1;
    int selectedTo = 3;

private:
    void DrawCell(CDC& dc, const CRect& cell, int index) const
    {
        const bool selected = index >= selectedFrom && index <= selectedTo;
        if (selected) {
            CBrush fill(RGB(0xDC, 0xE9, 0xFA));
            CPen edge(PS_SOLID, 1, RGB(0x8E, 0xB8, 0xEC));
            CBrush* oldBrush = dc.SelectObject(&fill);
            CPen* oldPen = dc.SelectObject(&edge);
            dc.RoundRect(&cell, CPoint(6, 6));
            // The old pen and brush go back before edge and fill are destroyed at the end of this
            // block; GDI objects must not be deleted while selected.
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        }
        const CRect picture(cell.left + 7, cell.top + 7, cell.right - 7, cell.top + 79);
        // Depends on the index alone, so each run paints the same colours: index 4 gives 148 % 120
        // = 28.
        const int hue = index * 37 % 120;
        for (int y = picture.top; y < picture.bottom; ++y) {
            // Runs from 0 in the top row to 251 in the last of the 72 rows, shifting the sky's
            // colour line by line.
            const int t = (y - picture.top) * 255 / picture.Height();
            dc.FillSolidRect(picture.left, y, picture.Width(), 1, RGB(90 + hue / 2 + t / 5, 150 + t / 4, 235 - t / 6));
        }
        // The hill reaches 30 to the left of the picture and 40 below it. The clip cuts it off
        // there, and RestoreDC lifts the clip before the border and name are drawn.
        const int saved = dc.SaveDC();
        dc.IntersectClipRect(&picture);
        CBrush sun(RGB(255, 214, 120));
        CBrush hill(RGB(60 + hue, 130 + hue / 3, 70));
        // Without the null pen both ellipses would be outlined with the current pen.
        CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
        CBrush* oldBrush = dc.SelectObject(&sun);
        dc.Ellipse(picture.right - 30, picture.top + 8, picture.right - 14, picture.top + 24);
        dc.SelectObject(&hill);
        dc.Ellipse(picture.left - 30, picture.top + 40, picture.left + 70 + hue / 3, picture.bottom + 40);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        dc.RestoreDC(saved);
        dc.Draw3dRect(&picture, RGB(0xC8, 0xCC, 0xD2), RGB(0xA8, 0xAE, 0xB6));

        CString name;
        name.Format(u"IMG_%04d.JPG", 2310 + index);
        CFont* oldFont = dc.SelectObject(&g_uiFont);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(51, 51, 51));
        CRect text(cell.left, picture.bottom + 6, cell.right, cell.bottom - 4);
        dc.DrawText(name, &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        dc.SelectObject(oldFont);
    }
};

// The main window's client area in small: an optional left pane with a caption, and the thumbnail area.
class CSampleFrame : public mlt::test::CStandInBarFrame {
public:
    explicit CSampleFrame(CSampleCells& cells) : m_painter(cells) {}

    CThumbAreaPainter& Painter() { return m_painter; }
    CRect thumbArea;
    CRect leftPane;

protected:
    // Paints straight from the public rectangles, so a test sets them before it invalidates the
    // frame. An empty leftPane is skipped.
    void OnPaint()
    {
        CPaintDC dc(this);
        if (!leftPane.IsRectEmpty())
            PaintLeftPane(dc);
        m_painter.Paint(dc.GetSafeHdc(), thumbArea, kViewBack, FALSE);
    }

    DECLARE_MESSAGE_MAP()

private:
    void PaintLeftPane(CDC& dc)
    {
        dc.FillSolidRect(&leftPane, RGB(255, 255, 255));
        CRect caption(leftPane.left, leftPane.top, leftPane.right, leftPane.top + 24);
        DrawStretchedBitmap(&dc, &caption, 192);
        DrawPaneCaption(&dc, &caption, 42369);
        CFont* oldFont = dc.SelectObject(&g_uiFont);
        dc.SetBkMode(TRANSPARENT);
        // Six rows 22 apart start 10 below the caption. With the pane at the top they lie at 34 to
        // 144, above the pane splitter the second test puts at 200.
        int y = leftPane.top + 34;
        // The leading spaces indent only the text; the folder marks stay in one column.
        for (const char16_t* folder : {u"我的图片", u"  2026 春节", u"  海边旅行", u"  家人", u"桌面", u"下载"}) {
            dc.SetTextColor(RGB(51, 51, 51));
            dc.FillSolidRect(leftPane.left + 12, y + 2, 12, 9, RGB(0xF0, 0xC0, 0x5A));
            dc.TextOut(leftPane.left + 30, y, CString(folder));
            y += 22;
        }
        dc.SelectObject(oldFont);
    }

    CThumbAreaPainter m_painter;
};

BEGIN_MESSAGE_MAP(CSampleFrame, mlt::test::CStandInBarFrame)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(BarScreenshots, TheThumbnailAreaWithItsBottomBar)
{
    mlt::test::SetUpProgramLook();
    CSampleCells cells;
    CSampleFrame frame(cells);
    // The height of 321 is 300 for the thumbnail area and 21 for the bar below it.
    ASSERT_TRUE(frame.Create(CRect(40, 40, 540, 340 + 21)));
    frame.thumbArea = CRect(0, 0, 500, 300);
    frame.Painter().m_rubberBand = CRect(140, 20, 440, 110);
    frame.Painter().m_showRubberBand = TRUE;
    frame.selectedPictures = 3;
    CBottomBar bar(frame);
    ASSERT_TRUE(bar.Create(&frame, 0, TRUE));
    bar.MoveWindow(0, 300, 500, CBottomBar::kBarHeight);
    bar.SetTitle(u"我的图片");
    // Setting the fields repaints nothing by itself, so the whole client area is invalidated
    // before the capture.
    frame.Invalidate();
    mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "thumbnail_area_bottom_bar");
    // (140, 20) is the top left corner of the rubber band set above.
    EXPECT_EQ(RGB(0, 0, 0), CaptureWindow(frame.GetSafeHwnd()).GetPixel(140, 20)) << "the rubber band's corner";
}

TEST(BarScreenshots, APaneWithItsSplitters)
{
    mlt::test::SetUpProgramLook();
    CSampleCells cells;
    CSampleFrame frame(cells);
    ASSERT_TRUE(frame.Create(CRect(40, 40, 640, 400)));
    frame.leftPane = CRect(0, 0, 200, 360);
    frame.thumbArea = CRect(207, 0, 600, 360);
    CSideSplitter splitter(frame);
    ASSERT_TRUE(splitter.Create(&frame, 0, FALSE));
    splitter.SetSide(0);
    // Fills the gap of 7 between the pane's right edge at 200 and the thumbnail area's left edge
    // at 207.
    splitter.MoveWindow(200, 0, 7, 360);
    CBottomBar paneSplitter(frame);
    ASSERT_TRUE(paneSplitter.Create(&frame, 0, FALSE));
    paneSplitter.SetTitleId(42370);
    paneSplitter.MoveWindow(0, 200, 200, 24);
    frame.Invalidate();
    mlt::test::SaveScreenshot(frame.GetSafeHwnd(), "pane_with_splitters");
    const CWindowImage image = CaptureWindow(frame.GetSafeHwnd());
    // x = 203 falls inside the side splitter, which covers 200 to 206, so this checks its colour
    // and not that of the pane or the thumbnail area.
    EXPECT_EQ(RGB(205, 205, 205), image.GetPixel(203, 10));
}

} // namespace
