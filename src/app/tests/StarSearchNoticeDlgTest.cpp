// The star search notice: its two pictures where the template puts them, the upper one a link to the star
// search's site, and the ways it ends.

#include "StarSearchNoticeDlg.h"

#include "RecordingOpener.h"
#include "UiTestSupport.h"
#include "WebServiceEndpoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mlt::test::CDialogDriver;
using mlt::test::ClickOf;
using mlt::test::PostedMessage;

constexpr int kNoticeSiteLinkId = 1426;

class StarSearchNoticeDlgTest : public ::testing::Test {
protected:
    void SetUp() override { mlt::test::SetUpProgramLook(); }

    // DoModal does not return until the dialog ends, so the driver has to exist before it: it runs
    // inspect on the open dialog and then delivers the messages that end it.
    INT_PTR Run(const std::function<void(CWnd&)>& inspect, std::vector<PostedMessage> end)
    {
        const CDialogDriver driver(std::move(end), inspect);
        CStarSearchNoticeDlg dialog;
        return dialog.DoModal();
    }
};

TEST_F(StarSearchNoticeDlgTest, ShowsBothPicturesAndLinksToTheSite)
{
    // Keeps the addresses the dialog asks to open, so they can be compared after it has closed.
    const mlt::test::CRecordingOpenerScope opener;
    std::vector<UINT> misplaced; // the bitmaps not shown where their control lies
    Run(
        [&](CWnd& dialog) {
            // Leaves the dialog time to paint before it is captured.
            mlt::test::PumpFor(50);
            const CWindowImage shown = CaptureWindow(dialog.GetSafeHwnd());
            // The two pictures' places in the template, in dialog units.
            for (const auto& [place, bitmapId] :
                {std::pair{CRect(7, 23, 341, 151), 52U}, std::pair{CRect(7, 155, 341, 267), 53U}}) {
                const CWindowImage bitmap = mlt::test::BitmapPixels(bitmapId);
                CRect shownAt = place;
                // Dialog units depend on the dialog's font, so the open dialog itself has to turn
                // them into pixels.
                static_cast<CDialog&>(dialog).MapDialogRect(&shownAt);
                // Three points are enough to notice a shifted, scaled or swapped picture: one near
                // each of two opposite corners, 10 pixels in, and the centre. They are compared
                // unscaled, pixel for pixel.
                for (const CPoint at : {CPoint(10, 10), CPoint(bitmap.Width() / 2, bitmap.Height() / 2),
                         CPoint(bitmap.Width() - 10, bitmap.Height() - 10)}) {
                    if (shown.GetPixel(shownAt.left + at.x, shownAt.top + at.y) != bitmap.GetPixel(at.x, at.y))
                        misplaced.push_back(bitmapId);
                }
            }
            mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "star_search_notice");
            // Pressing the button is enough to open the link; no release is sent.
            dialog.GetDlgItem(kNoticeSiteLinkId)->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        },
        {ClickOf(IDOK)});
    EXPECT_EQ(std::vector<UINT>{}, misplaced);
    EXPECT_EQ(std::vector<std::string>{"http://" + g_starSearchHost + "/"}, opener.Opened());
}

TEST_F(StarSearchNoticeDlgTest, CloseEscapeAndTheCaptionButtonEndIt)
{
    // Each way of ending gets a new dialog with nothing to inspect. DoModal gives -1 when the
    // dialog could not be created, so any other result means that it opened and ended.
    for (const PostedMessage& end :
        {ClickOf(IDOK), PostedMessage{0, WM_KEYDOWN, VK_ESCAPE}, ClickOf(CCaptionDlg::kCloseButtonId)})
        EXPECT_NE(-1, Run({}, {end}));
}

} // namespace
