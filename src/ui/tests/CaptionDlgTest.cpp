/*
 * Drives real caption dialogs made from one template and checks them from outside: by the pixels
 * and alpha of the captured window, by hit tests and by the answer of a modal run. DoModal returns
 * only once the dialog has ended, so the tests of the close button set up their click before
 * calling it. The test of the thousands separators needs no window.
 */
#include "CaptionDlg.h"
#include "StringTable.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::BitmapPixels;
using mlt::test::ShowsBitmapPart;

constexpr UINT kCaptionDlgTestTemplate = 609;

class CaptionDlg : public ::testing::Test {
protected:
    void SetUp() override { mlt::test::SetUpProgramLook(); }
};

TEST_F(CaptionDlg, PaintsItsCaptionBorderAndRoundedTopCorners)
{
    CCaptionDlg dialog(kCaptionDlgTestTemplate);
    ASSERT_TRUE(dialog.Create(kCaptionDlgTestTemplate));
    dialog.SetCaption(u"标题 Title");
    dialog.Invalidate();
    const CWindowImage image = CaptureWindow(dialog);
    mlt::test::SaveScreenshot(dialog, "caption_dialog");
    const int w = image.Width();
    const int h = image.Height();
    const CWindowImage left = BitmapPixels(578);
    const CWindowImage middle = BitmapPixels(579);
    const int caption = left.Height();
    EXPECT_EQ(caption, dialog.GetCaptionHeight());

    // Caption: the middle bitmap's first column spread between the caps.
    for (const int y : {2, caption / 2, caption - 1})
        EXPECT_EQ(middle.GetPixel(0, y), image.GetPixel(w / 3, y)) << y;
    // Background.
    EXPECT_EQ(RGB(249, 249, 249), image.GetPixel(w / 2, caption + 4));
    // Border, from the outside in: RGB(51,51,51), four columns of RGB(84,84,84), one of RGB(198,198,198).
    const int y = caption + 20;
    EXPECT_EQ(RGB(51, 51, 51), image.GetPixel(0, y));
    for (const int x : {1, 2, 3, 4})
        EXPECT_EQ(RGB(84, 84, 84), image.GetPixel(x, y)) << x;
    EXPECT_EQ(RGB(198, 198, 198), image.GetPixel(5, y));
    // The last row is the outer line; row h - 3 already lies in the grey band within it.
    EXPECT_EQ(RGB(51, 51, 51), image.GetPixel(w / 2, h - 1));
    EXPECT_EQ(RGB(84, 84, 84), image.GetPixel(w / 2, h - 3));
    // On the right everything sits one pixel further in than on the left, because the window's
    // region cuts off column w - 1. The outer line is therefore at w - 2 and the grey begins at w
    // - 3.
    EXPECT_EQ(RGB(51, 51, 51), image.GetPixel(w - 2, y));
    EXPECT_EQ(RGB(84, 84, 84), image.GetPixel(w - 3, y));

    // Rounded top corners and the right column cut by the region; the bottom corners stay square.
    EXPECT_EQ(0, image.GetAlpha(0, 0));
    EXPECT_EQ(0, image.GetAlpha(w - 2, 0));
    EXPECT_EQ(0, image.GetAlpha(w - 1, y));
    // Six pixels along the top row the rounding is over and the window is opaque.
    EXPECT_EQ(255, image.GetAlpha(6, 0));
    EXPECT_EQ(255, image.GetAlpha(0, h - 1));
    // The left cap in its place, where the region keeps it and before the title begins.
    EXPECT_TRUE(ShowsBitmapPart(image, 4, 4, left, 4, 4, 6, caption - 4));
}

TEST_F(CaptionDlg, IsDraggedByItsCaptionOnlyOnceItWasPainted)
{
    CCaptionDlg dialog(kCaptionDlgTestTemplate);
    ASSERT_TRUE(dialog.Create(kCaptionDlgTestTemplate));
    CPoint inCaption(40, 5);
    dialog.ClientToScreen(&inCaption);
    EXPECT_EQ(HTCLIENT, dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inCaption.x, inCaption.y)))
        << "no caption band before the first background paint";
    // UpdateWindow paints at once, without waiting for the message loop. From then on the caption
    // answers HTCAPTION, which makes Windows drag the window by it.
    dialog.UpdateWindow();
    EXPECT_EQ(HTCAPTION, dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inCaption.x, inCaption.y)));
    CPoint below(40, 60);
    dialog.ClientToScreen(&below);
    EXPECT_EQ(HTCLIENT, dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(below.x, below.y)));
}

TEST_F(CaptionDlg, ItsCloseButtonSitsTopRightAndClosesLikeWmClose)
{
    CCaptionDlg dialog(kCaptionDlgTestTemplate);
    ASSERT_TRUE(dialog.Create(kCaptionDlgTestTemplate));
    CHoverButton& close = dialog.GetCloseButton();
    ASSERT_TRUE(close.IsWindowVisible());
    CRect client;
    dialog.GetClientRect(&client);
    CRect button;
    close.GetWindowRect(&button);
    dialog.ScreenToClient(&button);
    // The strip holds three button pictures side by side, so the button is a third of its width.
    // It stands 12 pixels from the client area's right edge and 6 from its top.
    const CSize strip
        = BitmapPixels(673).Width() ? CSize(BitmapPixels(673).Width(), BitmapPixels(673).Height()) : CSize();
    EXPECT_EQ(CRect(client.right - 12 - strip.cx / 3, 6, client.right - 12, 6 + strip.cy), button);
    EXPECT_EQ(LoadStringResource(41303), close.GetToolTip().GetText(&close, 1));
    // The first dialog goes before the modal one appears, so only one window has a close button
    // for the click to find.
    dialog.DestroyWindow();

    CCaptionDlg modal(kCaptionDlgTestTemplate);
    const auto answer = mlt::test::ClickOnce(1542);
    EXPECT_EQ(IDCANCEL, modal.DoModal()) << "the close button is WM_CLOSE, which is Cancel";
}

TEST_F(CaptionDlg, AnOverriddenCloseActionReplacesWmClose)
{
    class CStayingDlg : public CCaptionDlg {
    public:
        CStayingDlg() : CCaptionDlg(kCaptionDlgTestTemplate) {}
        int closes = 0;
        void OnCaptionClose() override
        {
            ++closes;
            // 77 differs from IDCANCEL, so the result shows that the override ended the dialog and
            // WM_CLOSE did not.
            EndDialog(77);
        }
    } dialog;
    const auto answer = mlt::test::ClickOnce(1542);
    EXPECT_EQ(77, dialog.DoModal());
    EXPECT_EQ(1, dialog.closes);
}

TEST(FormatThousands, InsertsCommasEveryThreeDigitsFromTheRight)
{
    // Lengths that are a multiple of three, such as 123 and 123456, must not get a comma in front.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {{u"", u""}, {u"123", u"123"}, {u"1000", u"1,000"}, {u"123456", u"123,456"}, {u"1234567", u"1,234,567"},
        {u"12345678901", u"12,345,678,901"}};
    for (const auto& c : cases) {
        CString number = c.in;
        // The addresses are compared because the function changes its argument in place and
        // returns that same string.
        EXPECT_EQ(&number, &FormatThousands(number));
        EXPECT_EQ(CString(c.out), number);
    }
}

} // namespace
