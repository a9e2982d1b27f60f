/*
 * Checks two small controls by their pixels and places: a static label that draws its own text and
 * a segmented progress bar laid over a host control. Each test creates its controls inside the
 * popup parent of the fixture. The label tests capture the control and look for pixels that differ
 * from the background, after an explicit Invalidate, since a new text alone does not repaint. The
 * bar tests read its edges and rectangle, and one pumps messages so that the bar's timer can run.
 */
#include "TransparentStatic.h"
#include "StatusProgressBar.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mlt::test::PumpUntil;

constexpr COLORREF kBack = RGB(249, 249, 249);

class Labels : public ::testing::Test {
protected:
    void SetUp() override
    {
        mlt::test::SetUpProgramLook();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(10, 10, 310, 110), nullptr, 0));
    }

    // The first and last columns with a pixel other than the background.
    static std::pair<int, int> InkColumns(const CWindowImage& image)
    {
        // A column counts as soon as one of its pixels differs, which is why the break leaves just
        // the inner loop. An empty image gives -1 and -1. The label must still have the background
        // kBack, or its whole area would count.
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.Width(); ++x) {
            for (int y = 0; y < image.Height(); ++y) {
                if (image.GetPixel(x, y) != kBack) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }

    CWnd m_parent;
};

TEST_F(Labels, ATransparentStaticAlignsItsOwnTextLeftOrRight)
{
    CTransparentStatic label;
    ASSERT_TRUE(label.Create(u"window text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 14), &m_parent));
    EXPECT_EQ(std::make_pair(-1, -1), InkColumns(CaptureWindow(label))) << "nothing before the first SetText";

    label.SetText(u"中文", 0);
    label.Invalidate();
    const auto right = InkColumns(CaptureWindow(label));
    // The second argument of SetText is 0 for right and 1 for left. Two characters fit in 24
    // pixels, so the text starts at 176 or later and ends within 3 pixels of the edge.
    EXPECT_GE(right.first, 200 - 24);
    EXPECT_GE(right.second, 200 - 3);

    label.SetText(u"中文", 1);
    const auto unchanged = InkColumns(CaptureWindow(label));
    EXPECT_EQ(right, unchanged) << "shown only once invalidated";
    label.Invalidate();
    const auto left = InkColumns(CaptureWindow(label));
    EXPECT_LE(left.first, 2);
    EXPECT_LE(left.second, 24);
    CString text;
    label.GetText(text);
    EXPECT_EQ(CString(u"中文"), text);
}

TEST_F(Labels, LongTextIsCutAtTheEdgeNotWrapped)
{
    CTransparentStatic label;
    ASSERT_TRUE(label.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 40), &m_parent));
    // White differs from kBack, so this test compares pixels itself instead of using InkColumns.
    label.SetBkColor(RGB(255, 255, 255));
    label.SetText(u"一二三四五六七八九十", 1);
    label.Invalidate();
    const CWindowImage image = CaptureWindow(label);
    EXPECT_EQ(RGB(255, 255, 255), image.GetPixel(30, 30)) << "no second line";
    bool inked = false;
    // The last columns of a 60-pixel label: text dropped or shortened to whole words would leave
    // column 58 empty.
    for (int y = 0; y < 12; ++y)
        inked = inked || image.GetPixel(58, y) != RGB(255, 255, 255);
    EXPECT_TRUE(inked) << "the first line runs to the edge";
}

TEST_F(Labels, ATransparentStaticIsAStaticWithATooltip)
{
    CTransparentStatic label;
    ASSERT_TRUE(label.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 14), &m_parent));
    EXPECT_TRUE(label.IsKindOf(RUNTIME_CLASS(CStatic)));
    EXPECT_STREQ("CTransparentStatic", label.GetRuntimeClass()->m_lpszClassName);
    // A null text creates no tooltip window. The two texts after it share one tool, the second
    // replacing the first.
    label.SetToolTipText(nullptr, TRUE);
    EXPECT_EQ(nullptr, label.GetToolTip().GetSafeHwnd());
    label.SetToolTipText(u"多个关键字之间用;分割", TRUE);
    label.SetToolTipText(u"tip", FALSE);
    EXPECT_EQ(1, label.GetToolTip().GetToolCount());
    EXPECT_EQ(CString(u"tip"), label.GetToolTip().GetText(&label, 1));
}

TEST_F(Labels, TheSegmentedBarPlacesItsRightEdgeByPosition)
{
    CStatic host;
    // 102 pixels wide, so that the bar's client area inside its static edge is 100.
    ASSERT_TRUE(host.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 112, 27), &m_parent));
    CStatusProgressBar bar(&host, 100);
    CRect client;
    bar.GetClientRect(&client);
    ASSERT_EQ(100, client.Width());
    bar.SetRange(0, 3, 1, FALSE, TRUE);
    EXPECT_EQ(10, bar.GetRightEdge()) << "one segment at position 0";
    // The right edge moves from 10 to 90 in three steps of 80 / 3: 36.7 and 63.3 are cut to 36 and
    // 63.
    for (const int expected : {36, 63, 90}) {
        bar.StepIt(TRUE);
        EXPECT_EQ(expected, bar.GetRightEdge());
    }
    bar.SetPos(7, TRUE);
    EXPECT_EQ(90, bar.GetRightEdge()) << "beyond the upper bound: drawn at it";
    EXPECT_EQ(0, bar.GetLeftEdge());
    mlt::test::SaveScreenshot(m_parent, "progress_bar_full");
}

TEST_F(Labels, TheSegmentedBarFollowsItsHost)
{
    CStatic host;
    ASSERT_TRUE(host.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 112, 27), &m_parent));
    CStatusProgressBar bar(&host, 100);
    // The host alone is moved. Its new place runs from 20, 40 to 20 + 150, 40 + 17, which the bar
    // must take over by itself.
    host.MoveWindow(20, 40, 150, 17);
    const auto barRect = [&] {
        CRect rect;
        bar.GetWindowRect(&rect);
        m_parent.ScreenToClient(&rect);
        return rect;
    };
    ASSERT_TRUE(PumpUntil([&] { return barRect() == CRect(20, 40, 170, 57); })) << "at its timer's next tick";
}

} // namespace
