#include "ColorButton.h"
#include "ColorDlgEx.h"
#include "ColorListCtrl.h"
#include "UiTestSupport.h"
#include "WindowSystem.h"

#include <gtest/gtest.h>

#include <functional>

#include <malloc.h>

namespace {

using mlt::test::Mouse;
using mlt::test::SendMouse;

class ColorControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 260, 120), nullptr, 0));
    }

    CWnd m_parent;
};

TEST_F(ColorControls, AColourButtonIsFilledWithItsColourAndWritesItsCaptionInverted)
{
    CColorButton button;
    ASSERT_TRUE(button.Create(u"颜色", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &m_parent, 1201));
    for (const COLORREF color : {RGB(0, 0, 0), RGB(40, 120, 200)}) {
        button.m_color = color;
        button.Invalidate();
        button.UpdateWindow();
        mlt::test::PumpFor(20);
        const CWindowImage image = CaptureWindow(button);
        EXPECT_EQ(color, image.GetPixel(3, 3)) << "filled two pixels inside the frame";
        // The button is 80 × 30, so this point is three pixels in from the far corner, as (3, 3)
        // is from the near one.
        EXPECT_EQ(color, image.GetPixel(76, 26));
        // Each channel is taken from 255: black gives white, and (40, 120, 200) gives (215, 135,
        // 55).
        const COLORREF inverted = RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
        int captionPixels = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                captionPixels += image.GetPixel(x, y) == inverted ? 1 : 0;
        EXPECT_GT(captionPixels, 10) << "the caption in the inverted colour";
    }
    mlt::test::SaveScreenshot(m_parent, "color_button");
}

TEST_F(ColorControls, AListCellShowsTheColoursSetLastAndADeletedItemLosesItsColours)
{
    constexpr COLORREF kBlue = RGB(30, 60, 200);
    constexpr COLORREF kGreen = RGB(40, 170, 60);
    CColorListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(5, 5, 255, 115), &m_parent, 1202));
    list.InsertColumn(0, u"文件", LVCFMT_LEFT, 120);
    list.InsertColumn(1, u"状态", LVCFMT_LEFT, 120);
    for (const char16_t* name : {u"a.jpg", u"b.jpg", u"c.jpg"})
        list.InsertItem(list.GetItemCount(), name);

    list.SetCellColors(0, 1, RGB(255, 255, 255), RGB(200, 0, 0));
    list.SetCellColors(0, 1, RGB(255, 255, 255), kBlue);
    list.SetCellColors(2, 0, RGB(0, 0, 0), kGreen);
    // Samples four pixels from the cell's right edge, where the short file names do not reach, so
    // the background is read and not the text. Pumping first lets the list carry out its pending
    // painting.
    const auto cellColor = [&list](int item, int subItem) {
        CRect cell;
        list.GetSubItemRect(item, subItem, LVIR_BOUNDS, cell);
        mlt::test::PumpFor(20);
        return CaptureWindow(list).GetPixel(cell.right - 4, cell.CenterPoint().y);
    };
    EXPECT_EQ(kBlue, cellColor(0, 1)) << "the second colours set win";
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), cellColor(0, 0)) << "other cells of the row keep the default";
    EXPECT_EQ(kGreen, cellColor(2, 0));
    mlt::test::SaveScreenshot(m_parent, "color_list");

    // Deleting row 0 moves c.jpg from index 2 to 1, and inserting d.jpg at 0 moves it back to 2.
    // The green check below therefore looks at the same item at its old index.
    ASSERT_TRUE(list.DeleteItem(0));
    list.InsertItem(0, u"d.jpg");
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), cellColor(0, 1)) << "the deleted item's colours went with it";
    EXPECT_EQ(kGreen, cellColor(2, 0)) << "the others stay with their index";
    EXPECT_FALSE(list.DeleteItem(7));
}

TEST_F(ColorControls, ACellColouredAgainAndAgainKeepsOneEntry)
{
    CColorListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(5, 5, 255, 115), &m_parent, 1202));
    list.InsertColumn(0, u"状态", LVCFMT_LEFT, 120);
    list.InsertItem(0, u"a.jpg");
    // The transfer window colours a row again at every step of its transfer.
    const auto colourOften = [&list](int times) {
        for (int step = 0; step < times; ++step)
            list.SetCellColors(0, 0, RGB(0, 0, 0), RGB(step % 256, 0, 0));
    };
    // A first round before the measurement, so that memory taken once, on first use, is already in
    // the starting value.
    colourOften(100);
    // Whatever the heap holds, in its arenas and in blocks of their own.
    const auto heapInUse = [] {
        // uordblks counts the bytes in use in the arenas, hblkhd those in blocks mapped one by
        // one; a large growing array could move from the first to the second, so both are added.
        const struct mallinfo2 heap = ::mallinfo2();
        return heap.uordblks + heap.hblkhd;
    };
    const size_t before = heapInUse();
    colourOften(4000);
    // Even four bytes kept for each of the 4000 colourings would add 16000 and fail.
    EXPECT_LT(heapInUse(), before + 16000) << "what the list keeps does not grow with each colouring";
}

// The main window's side: its text colour and its view, and how often it was redrawn.
class CStandInPreviewWindow : public IColorPreviewWindow {
public:
    // Red 16, green 32 and blue 48: three different values, so that swapped channels would show in
    // the dialog's fields.
    int textColor = 0x102030;
    int redraws = 0;

    int GetTextColor() override { return textColor; }
    void SetTextColor(int color) override { textColor = color; }
    CRect GetViewRect() override { return CRect(140, 90, 900, 700); }
    void RedrawNow() override { ++redraws; }
};

// Runs the steps inside the dialog's modal loop, once it is up.
class CDrivenColorDlg : public CColorDlgEx {
public:
    CDrivenColorDlg(IColorPreviewWindow& mainWindow, std::function<void(CDrivenColorDlg&)> steps)
        : CColorDlgEx(mainWindow, FromTextColor(mainWindow.GetTextColor()), CC_RGBINIT | CC_FULLOPEN),
          m_steps(std::move(steps))
    {}

    BOOL OnInitDialog() override
    {
        CColorDlgEx::OnInitDialog();
        // Posted, not called: the steps run after OnInitDialog has returned, when the dialog is
        // ready for input. The dialog outlives them, because it stays in DoModal until one of them
        // ends it.
        mlt::gui::PostToUiThread([this] { m_steps(*this); });
        return TRUE;
    }

    CString Field(UINT id) const
    {
        CString text;
        GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }

private:
    std::function<void(CDrivenColorDlg&)> m_steps;
};

TEST_F(ColorControls, TheColourDialogOpensOverTheViewAndShowsAPickedColourInTheMainWindow)
{
    CStandInPreviewWindow mainWindow;
    const int opening = mainWindow.textColor;
    const COLORREF picked = CColorDialog::PaletteColor(2, 2);
    CDrivenColorDlg dialog(mainWindow, [&](CDrivenColorDlg& shown) {
        CRect window;
        shown.GetWindowRect(&window);
        EXPECT_EQ(CPoint(140, 90), window.TopLeft());
        EXPECT_EQ(u"16", shown.Field(CColorDialog::kRedEdit)) << "opens on the main window's colour";
        EXPECT_EQ(u"32", shown.Field(CColorDialog::kGreenEdit));
        EXPECT_EQ(u"48", shown.Field(CColorDialog::kBlueEdit));

        const CPoint swatch = shown.SwatchRect(2, 2).CenterPoint();
        SendMouse(shown, Mouse::LeftDown, swatch);
        SendMouse(shown, Mouse::LeftUp, swatch);
        EXPECT_EQ(CColorDlgEx::ToTextColor(picked), mainWindow.textColor) << "the release shows the pick";
        // Press and release together cause a single redraw.
        EXPECT_EQ(1, mainWindow.redraws);
        mlt::test::PumpFor(20);
        mlt::test::SaveScreenshot(shown, "color_dialog");

        SendMouse(shown, Mouse::Move, CPoint(5, 5));
        EXPECT_EQ(1, mainWindow.redraws) << "hovering without a change redraws nothing";
        // The field is changed without any mouse message; the dialog compares the colours at the
        // next move. The count of 2 below means one redraw for the typing and the move together.
        shown.GetDlgItem(CColorDialog::kBlueEdit)->SetWindowText(u"7");
        SendMouse(shown, Mouse::Move, CPoint(6, 5));
        EXPECT_EQ(CColorDlgEx::ToTextColor(RGB(GetRValue(picked), GetGValue(picked), 7)), mainWindow.textColor)
            << "a typed value shows as the mouse moves over the dialog";
        EXPECT_EQ(2, mainWindow.redraws);
        // Does what the OK button would do; without it DoModal would not return.
        shown.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(RGB(GetRValue(picked), GetGValue(picked), 7), dialog.GetColor());
    // The main window's own colour has changed by now, so the dialog's copy is the only way back
    // to the first one.
    EXPECT_EQ(opening, dialog.GetOpeningTextColor()) << "kept for the caller to undo the preview";
}

TEST_F(ColorControls, AFieldValueIsReadAsANumberHeldToAByte)
{
    CStandInPreviewWindow mainWindow;
    CDrivenColorDlg dialog(mainWindow, [&](CDrivenColorDlg& shown) {
        // Above the range, empty and with a leading zero: 999 becomes 255, an empty field 0, and
        // 0128 is read in decimal as 128.
        shown.GetDlgItem(CColorDialog::kRedEdit)->SetWindowText(u"999");
        shown.GetDlgItem(CColorDialog::kGreenEdit)->SetWindowText(u"");
        shown.GetDlgItem(CColorDialog::kBlueEdit)->SetWindowText(u"0128");
        // A release anywhere on the dialog makes it read the fields and show the colour, here
        // 0xFF0080 for the main window.
        SendMouse(shown, Mouse::LeftUp, CPoint(5, 5));
        shown.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(RGB(255, 0, 128), dialog.GetColor());
    EXPECT_EQ(0xFF0080, mainWindow.textColor);
}

} // namespace
