// The about box: its texts and link, the ways it ends, and the banner under its water.

#include "AboutDlg.h"

#include "BarDialogClass.h"
#include "RecordingOpener.h"
#include "StringTable.h"
#include "UiTestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::PostedMessage;

constexpr int kTextId = 1356;
constexpr int kLinkId = 1255;

// Runs the about box modally and looks at it from inside its loop, because DoModal does not return
// before the box has ended.
class AboutDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        RegisterBarDialogClass();
        // A fixed seed makes std::rand yield the same sequence in each test.
        std::srand(27);
    }

    INT_PTR Run(const std::function<void(CWnd&)>& inspect, std::vector<PostedMessage> end)
    {
        // The driver has to exist before DoModal blocks this thread. It gets the inspection and
        // the messages that end the box; the result of DoModal goes back to the test.
        const CDialogDriver driver(std::move(end), inspect, kBarDialogClass);
        CAboutDlg dialog;
        return dialog.DoModal();
    }
};

TEST_F(AboutDlg, ShowsTheProductTextAndLinksToTheSite)
{
    // The scope surrounds the whole run, so the link's click is recorded and can be compared
    // afterwards.
    const mlt::test::CRecordingOpenerScope opener;
    CString text, linkText;
    COLORREF behindText = 0;
    Run(
        [&](CWnd& dialog) {
            dialog.GetDlgItem(kTextId)->GetWindowText(text);
            dialog.GetDlgItem(kLinkId)->GetWindowText(linkText);
            behindText = CaptureWindow(*dialog.GetDlgItem(kTextId)).GetPixel(200, 45);
            // The click is sent, not posted, so its handler has finished before the inspection
            // returns.
            dialog.GetDlgItem(kLinkId)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        },
        {ClickOf(IDOK)});
    EXPECT_EQ(LoadStringResource(41388), text);
    EXPECT_EQ(LoadStringResource(41359), linkText);
    EXPECT_EQ(kCaptionDlgBackground, behindText) << "transparent on the dialog's background";
    EXPECT_EQ(std::vector<std::string>{WideToUtf8(LoadStringResource(41359))}, opener.Opened());
}

TEST_F(AboutDlg, OkEscapeAndTheCloseButtonEndIt)
{
    struct Case {
        const char* how;
        PostedMessage message;
        INT_PTR result;
    };
    const Case cases[] = {
        {"OK", ClickOf(IDOK), IDOK},
        {"Escape", {0, WM_KEYDOWN, VK_ESCAPE}, IDCANCEL},
        {"the caption's close button", ClickOf(CCaptionDlg::kCloseButtonId), IDCANCEL},
    };
    // Each way of ending gets a box of its own, with no inspection. OK has to give IDOK, Escape
    // and the caption's button IDCANCEL.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, Run({}, {c.message})) << c.how;
}

TEST_F(AboutDlg, TheBannerRipplesUnderThePointer)
{
    // The untouched bitmap is the reference that the window's pixels are compared with.
    const CWindowImage banner = mlt::test::BitmapPixels(5);
    constexpr int kLeft = CAboutDlg::kPictureLeft, kTop = CAboutDlg::kPictureTop;
    const CPoint pointer(kLeft + 150, kTop + 37);
    int disturbedNearPointer = 0;
    bool cornerShowsBanner = false;
    Run(
        [&](CWnd& dialog) {
            // Let the first random drops settle somewhat, then drop under the pointer, and also on the banner's
            // edges, where the drop's rows and columns leave the water.
            mlt::test::PumpFor(150);
            // The pointer's place comes last, after both corners and a point one pixel left of the
            // picture.
            for (const CPoint point : {CPoint(kLeft, kTop),
                     CPoint(kLeft + CAboutDlg::kPictureWidth - 1, kTop + CAboutDlg::kPictureHeight - 1),
                     CPoint(kLeft - 1, kTop), pointer})
                dialog.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
            // The water shows the drop with the next frames of its timer, however late a busy machine runs them.
            mlt::test::PumpUntil([&] {
                const CWindowImage shown = CaptureWindow(dialog.GetSafeHwnd());
                // Window coordinates are shifted by the picture's corner to find the matching
                // banner pixel, so kLeft, kTop matches 0, 0.
                cornerShowsBanner = shown.GetPixel(kLeft, kTop) == banner.GetPixel(0, 0);
                // The condition is tried again and again, so the count restarts each time;
                // otherwise small differences would add up over several frames.
                disturbedNearPointer = 0;
                for (int dy = -4; dy <= 4; ++dy) {
                    for (int dx = -4; dx <= 4; ++dx) {
                        const CPoint at(pointer.x + dx, pointer.y + dy);
                        disturbedNearPointer
                            += shown.GetPixel(at.x, at.y) != banner.GetPixel(at.x - kLeft, at.y - kTop);
                    }
                }
                // Of the 9 × 9 = 81 pixels around the pointer more than 10 must differ. If that
                // does not happen in time, the last look's values remain and the checks after Run
                // report it.
                return disturbedNearPointer > 10;
            });
            mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "about_box");
        },
        {ClickOf(IDOK)});
    EXPECT_TRUE(cornerShowsBanner) << "the banner is shown at its place; the water's border stays still";
    EXPECT_GT(disturbedNearPointer, 10) << "the water moves where the pointer touched it";
}

} // namespace
