/*
 * Tests scrolling at three levels: a window's own scroll bars, a separate scroll bar control, and
 * a view that scrolls its content. Mouse input goes in through SendMouse, and recording windows
 * keep the scroll codes they get back. The bar only reports what the user does, so the recording
 * window has to set the new position itself, while the scroll view does so on its own. Repeats of
 * a held arrow and changes posted by another thread arrive through the message loop, so those
 * tests pump messages until the result shows. The view is checked both by its position and by the
 * colour of the row at its top.
 */
#include "GuiTestSupport.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "WindowCapture.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SendMouse;

// Width of a scroll bar in pixels, and length of its arrows. The fixture's window is 117 wide to
// leave a client area of 100.
constexpr int kBar = 17;

// A window with scroll bars that records the scroll messages it gets, and moves its thumb as told.
class CScrolledWnd : public CWnd {
public:
    std::vector<std::pair<UINT, UINT>> codes; // (code, position)
    std::vector<CSize> sizes;
    // When false, the window ignores thumb tracking, so a test can tell the thumb's place from the
    // position.
    bool followThumb = true;

protected:
    // Records the code before moving, then sets the position, which the bar leaves to its window.
    // A page is 10 here, matching the nPage of the tests that click the track. SB_THUMBPOSITION is
    // recorded but moves nothing.
    void OnVScroll(UINT code, UINT position, CScrollBar*)
    {
        codes.emplace_back(code, position);
        if (code == SB_THUMBTRACK && followThumb)
            SetScrollPos(SB_VERT, static_cast<int>(position));
        if (code == SB_LINEDOWN)
            SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 1);
        if (code == SB_PAGEDOWN)
            SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 10);
    }
    void OnSize(UINT, int cx, int cy) { sizes.emplace_back(cx, cy); }

    DECLARE_MESSAGE_MAP()
};

// The handlers are not virtual; without these entries the messages would never reach them.
BEGIN_MESSAGE_MAP(CScrolledWnd, CWnd)
ON_WM_VSCROLL()
ON_WM_SIZE()
END_MESSAGE_MAP()

class WindowScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        ASSERT_TRUE(
            window.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 117, 117), &parent, 1));
    }

    // A point on the vertical bar, which lies right of the client area.
    CPoint OnBar(int y) const { return CPoint(100 + kBar / 2, y); }

    CWnd parent;
    CScrolledWnd window;
};

TEST_F(WindowScrollBarTest, TheBarTakesItsRoomFromTheClientAreaAndGoesWhenNotNeeded)
{
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 100, 117), client);
    int minimum = -1;
    int maximum = -1;
    window.GetScrollRange(SB_VERT, &minimum, &maximum);
    EXPECT_EQ(0, minimum);
    EXPECT_EQ(100, maximum) << "a window's own bar starts with 0 to 100";

    // The highest position is nMax - nPage + 1 = 99 - 10 + 1 = 90, so the 95 asked for comes back
    // as 90.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    EXPECT_EQ(90, window.SetScrollInfo(SB_VERT, &info)) << "kept within the range less the page";
    // The mask in the structure stays 0 and the fields are filled all the same: the call's own
    // mask argument chooses them.
    SCROLLINFO read{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(window.GetScrollInfo(SB_VERT, &read));
    EXPECT_EQ(99, read.nMax);
    EXPECT_EQ(10U, read.nPage);
    EXPECT_EQ(90, read.nPos);
    EXPECT_EQ(90, window.GetScrollLimit(SB_VERT));

    // Drops the sizes recorded so far, so that the list shows exactly one resize when the bar
    // goes.
    window.sizes.clear();
    // A page of 200 covers the whole range of 0 to 99, so nothing is left to scroll and the bar
    // gives its 17 pixels back to the client area.
    info.nPage = 200;
    window.SetScrollInfo(SB_VERT, &info);
    EXPECT_FALSE(window.GetStyle() & WS_VSCROLL) << "the page shows everything";
    window.GetClientRect(&client);
    EXPECT_EQ(117, client.Width());
    EXPECT_EQ((std::vector<CSize>{CSize(117, 117)}), window.sizes);

    // With this flag a bar that has nothing to scroll stays in place, disabled, instead of being
    // removed.
    info.fMask |= SIF_DISABLENOSCROLL;
    window.SetScrollInfo(SB_VERT, &info);
    EXPECT_TRUE(window.GetStyle() & WS_VSCROLL) << "kept, disabled";
    window.codes.clear();
    SendMouse(window, Mouse::LeftDown, OnBar(5));
    SendMouse(window, Mouse::LeftUp, OnBar(5));
    EXPECT_TRUE(window.codes.empty()) << "a disabled bar does nothing";
}

TEST_F(WindowScrollBarTest, ArrowsAndTrackSendLineAndPageCodesWhileHeld)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    window.SetScrollInfo(SB_VERT, &info);
    // The lower arrow takes the last 17 pixels, 100 to 116, so 112 hits it. The first code comes
    // with the press itself, before any message is pumped.
    SendMouse(window, Mouse::LeftDown, OnBar(117 - 5));
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{SB_LINEDOWN, 0}}), window.codes);
    // The repeats need a running message loop, hence the pumping with the button still down.
    EXPECT_TRUE(PumpUntil([&] { return window.codes.size() >= 3; })) << "held, the arrow repeats";
    SendMouse(window, Mouse::LeftUp, OnBar(117 - 5));
    EXPECT_EQ(SB_ENDSCROLL, window.codes.back().first);
    // How many repeats came depends on timing, so the position is kept for the comparison below
    // rather than compared with a fixed number.
    const int afterArrow = window.GetScrollPos(SB_VERT);
    EXPECT_GE(afterArrow, 3);

    window.codes.clear();
    // The thumb is a tenth of the track and still near its top, so 90 lies on the track below it.
    // Press and release follow without pumping, which leaves no room for a repeat.
    SendMouse(window, Mouse::LeftDown, OnBar(90));
    SendMouse(window, Mouse::LeftUp, OnBar(90));
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}), window.codes);
    EXPECT_EQ(afterArrow + 10, window.GetScrollPos(SB_VERT));
}

TEST(WindowScrollBars, AFramesBarsLieInsideItsFrameRightOfTheClientArea)
{
    // A frame of the same size and style but without a bar, so the difference between the client
    // areas is the bar alone.
    CWnd plain;
    ASSERT_TRUE(
        plain.CreateEx(0, nullptr, u"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CScrolledWnd framed;
    ASSERT_TRUE(framed.CreateEx(
        0, nullptr, u"framed", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CRect plainClient;
    plain.GetClientRect(&plainClient);
    CRect client;
    framed.GetClientRect(&client);
    EXPECT_EQ(plainClient.Width() - kBar, client.Width());
    EXPECT_EQ(plainClient.Height(), client.Height());

    CRect window;
    framed.GetWindowRect(&window);
    // Halfway across the bar, and 30 above its end to clear the 17 pixels of the lower arrow.
    CPoint onBar(client.right + kBar / 2, client.bottom - 30);
    // WM_NCHITTEST carries screen coordinates, whereas the SendMouse calls below take the same
    // point in client coordinates.
    framed.ClientToScreen(&onBar);
    EXPECT_EQ(HTVSCROLL, framed.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(onBar.x, onBar.y)));
    EXPECT_EQ(HTCAPTION, framed.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 60, window.top + 8)))
        << "the frame keeps its own parts";

    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    framed.SetScrollInfo(SB_VERT, &info);
    SendMouse(framed, Mouse::LeftDown, POINT{client.right + kBar / 2, client.bottom - 30});
    SendMouse(framed, Mouse::LeftUp, POINT{client.right + kBar / 2, client.bottom - 30});
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}), framed.codes);
    plain.DestroyWindow();
    framed.DestroyWindow();
}

TEST_F(WindowScrollBarTest, DraggingTheThumbTracksThenSetsThePosition)
{
    // The highest position is 99 - 50 + 1 = 50, which the thumb reaches at the bottom of the
    // track.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 50, 0, 0};
    window.SetScrollInfo(SB_VERT, &info);
    window.followThumb = false;
    // Track from 17 to 100: the thumb is half of it, at the top.
    SendMouse(window, Mouse::LeftDown, OnBar(20));
    // The track is 83 pixels long and the thumb half of that, so about 41 pixels of travel stand
    // for all 50 positions.
    SendMouse(window, Mouse::Move, OnBar(20 + 41));
    SCROLLINFO track{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    window.GetScrollInfo(SB_VERT, &track, SIF_TRACKPOS | SIF_POS);
    EXPECT_EQ(50, track.nTrackPos) << "the thumb moved to the bottom";
    EXPECT_EQ(0, track.nPos) << "the position is the window's to set";
    SendMouse(window, Mouse::LeftUp, OnBar(20 + 41));
    // The release reports the last tracked position once more as SB_THUMBPOSITION. As this window
    // acts on neither code, its position stays 0 and the thumb falls back.
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{SB_THUMBTRACK, 50}, {SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}}),
        window.codes);
    window.GetScrollInfo(SB_VERT, &track, SIF_TRACKPOS);
    EXPECT_EQ(0, track.nTrackPos) << "after the release the thumb is back at the position";
}

TEST_F(WindowScrollBarTest, ScrollingMovesThePixelsAndTheChildrenAndInvalidatesWhatIsUncovered)
{
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 50, 20, 60), &window, 2));
    // Paints what is pending first, so that it does not cover the band drawn next.
    window.UpdateWindow();
    {
        CClientDC dc(&window);
        dc.FillSolidRect(0, 0, 100, 117, RGB(255, 255, 255));
        dc.FillSolidRect(0, 40, 100, 5, RGB(200, 0, 0));
    }
    // Up by 30: the red band moves from 40–45 to 10–15, row 42 now shows the white that was at 72,
    // and the child goes from 50 to 20.
    window.ScrollWindow(0, -30);
    CClientDC dc(&window);
    EXPECT_EQ(RGB(200, 0, 0), dc.GetPixel(50, 12));
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(50, 42));
    CRect moved;
    child.GetWindowRect(&moved);
    window.ScreenToClient(&moved);
    EXPECT_EQ(CRect(10, 20, 20, 30), moved);

    CRgn uncovered;
    // ScrollWindowEx writes into an existing region, so an empty one has to be created first.
    uncovered.CreateRectRgn(0, 0, 0, 0);
    CRect box;
    // Flags of 0 leave out SW_SCROLLCHILDREN, so the child stays. Moving the content down by 10
    // uncovers the top 10 rows across the client width of 100.
    window.ScrollWindowEx(0, 10, nullptr, nullptr, &uncovered, &box, 0);
    EXPECT_EQ(CRect(0, 0, 100, 10), box);
    EXPECT_TRUE(uncovered.PtInRegion(50, 5));
    CRect still;
    child.GetWindowRect(&still);
    window.ScreenToClient(&still);
    EXPECT_EQ(moved, still) << "children stay unless asked";
}

TEST_F(WindowScrollBarTest, WorkersReadThePublishedValuesAndPostTheirChanges)
{
    window.SetScrollRange(SB_VERT, 0, 50);
    window.SetScrollPos(SB_VERT, 20);
    int seen = -1;
    int predicted = -1;
    std::thread worker([&] {
        seen = window.GetScrollPos(SB_VERT);
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 70, 0};
        // The worker gets the clamped result at once: the range ends at 50 and no page is set, so
        // 70 becomes 50.
        predicted = window.SetScrollInfo(SB_VERT, &info);
    });
    // This thread pumps no messages while it waits, so a worker call that waited for the window's
    // thread would hang here. The change takes effect only in the pumping below.
    worker.join();
    EXPECT_EQ(20, seen);
    EXPECT_EQ(50, predicted) << "the position the change will give";
    EXPECT_TRUE(PumpUntil([&] { return window.GetScrollPos(SB_VERT) == 50; }));
}

// A scroll bar control tells its parent, with itself as lParam.
class CScrollParent : public CWnd {
public:
    std::vector<std::pair<UINT, HWND>> codes;

protected:
    // The bar pointer is null when the message comes from a window's own bar; a control passes
    // itself, so the handle tells which one spoke.
    void OnHScroll(UINT code, UINT, CScrollBar* bar) { codes.emplace_back(code, bar ? bar->GetSafeHwnd() : nullptr); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScrollParent, CWnd)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

TEST(ScrollBarControl, TellsItsParentWhatTheUserDoes)
{
    CScrollParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 50), nullptr, 0));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 17), &parent, 5));
    int minimum = -1;
    int maximum = -1;
    bar.GetScrollRange(&minimum, &maximum);
    // Unlike a window's own bar, which starts with 0 to 100, the control has an empty range, so it
    // is given one before the position is set.
    EXPECT_EQ(0, maximum) << "a control starts empty";
    bar.SetScrollRange(0, 10);
    EXPECT_EQ(0, bar.SetScrollPos(4));
    EXPECT_EQ(4, bar.GetScrollPos());
    // Five pixels from the left end is on the left arrow.
    SendMouse(bar, Mouse::LeftDown, CPoint(5, 8));
    SendMouse(bar, Mouse::LeftUp, CPoint(5, 8));
    EXPECT_EQ((std::vector<std::pair<UINT, HWND>>{{SB_LINELEFT, bar}, {SB_ENDSCROLL, bar}}), parent.codes);
    mlt::test::SaveScreenshot(parent, "scroll_bar");
}

// Rows of 20 pixels, each in its own shade, 40 of them: 800 pixels of content.
class CRowsView : public CScrollView {
public:
    // The last row, 39, gives 234 for red and 16 for blue, so no value leaves the byte range and
    // each row has a colour of its own.
    static COLORREF RowColour(int row)
    {
        return RGB(static_cast<BYTE>(row * 6), 100, static_cast<BYTE>(250 - row * 6));
    }

protected:
    // Draws in content coordinates, with no regard to the scroll position: CScrollView shifts the
    // DC's origin before this is called. The width of 300 covers the 200 pixel view.
    void OnDraw(CDC* dc) override
    {
        for (int row = 0; row < 40; ++row)
            dc->FillSolidRect(0, row * 20, 300, 20, RowColour(row));
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
        view = new CRowsView; // the view deletes itself with its window
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &frame, 1));
        view->SetScrollSizes(MM_TEXT, CSize(150, 800), CSize(0, 100), CSize(0, 20));
        // Called by hand, as no document frame is there to send the initial update.
        view->OnInitialUpdate();
    }
    // Destroying the window also deletes the view, so the pointer must not be used afterwards.
    void TearDown() override { view->DestroyWindow(); }

    // The row shown at the top of the view.
    COLORREF TopRow()
    {
        // Scrolling may leave parts waiting to be painted; they must be drawn before the picture
        // is taken.
        view->UpdateWindow();
        return CaptureWindow(*view).GetPixel(5, 5);
    }

    CWnd frame;
    CRowsView* view = nullptr;
};

TEST_F(ScrollViewTest, ShowsTheBarsTheContentNeeds)
{
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_FALSE(view->GetStyle() & WS_HSCROLL) << "150 pixels fit across beside the bar";
    // 800 of content less the 200 visible leaves 600 to scroll.
    EXPECT_EQ(600, view->GetScrollLimit(SB_VERT));
    // The vertical bar leaves 200 - 17 = 183 pixels: enough for 150 but not for 190, although 190
    // would fit without that bar.
    view->SetScrollSizes(MM_TEXT, CSize(190, 800));
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL) << "190 pixels no longer fit beside the vertical bar";
    view->SetScrollSizes(MM_TEXT, CSize(100, 100));
    EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
}

TEST_F(ScrollViewTest, ScrollCodesMoveByLinePageAndThumb)
{
    EXPECT_EQ(CRowsView::RowColour(0), TopRow());
    // Sends one scroll code and returns the resulting vertical position, so each check below
    // starts from the position the one before left.
    const auto scroll = [&](UINT code, UINT position = 0) {
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)), 0);
        return view->GetScrollPosition().y;
    };
    EXPECT_EQ(20, scroll(SB_LINEDOWN));
    EXPECT_EQ(CRowsView::RowColour(1), TopRow());
    // From 20 a page of 100 leads to 120, the top of row 6.
    EXPECT_EQ(120, scroll(SB_PAGEDOWN));
    EXPECT_EQ(CRowsView::RowColour(6), TopRow());
    EXPECT_EQ(100, scroll(SB_LINEUP));
    EXPECT_EQ(0, scroll(SB_PAGEUP));
    EXPECT_EQ(0, scroll(SB_LINEUP)) << "not above the content";
    EXPECT_EQ(400, scroll(SB_THUMBTRACK, 400));
    EXPECT_EQ(CRowsView::RowColour(20), TopRow());
    // The position sent is 0, yet the view stays at 400: the tracking before has already moved it.
    EXPECT_EQ(400, scroll(SB_THUMBPOSITION, 0)) << "the thumb's end changes nothing";
    EXPECT_EQ(600, scroll(SB_BOTTOM)) << "the content's end at the bottom of the view";
    EXPECT_EQ(0, scroll(SB_TOP));
    EXPECT_EQ(CRowsView::RowColour(0), TopRow());
}

TEST_F(ScrollViewTest, TheWheelScrollsThreeLinesANotch)
{
    CPoint centre(100, 100);
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages.
    view->ClientToScreen(&centre);
    // A negative delta scrolls down; one notch is three lines of 20 pixels, hence 60.
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(60, view->GetScrollPosition().y);
    view->SendMessage(
        WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)), MAKELPARAM(centre.x, centre.y));
    // Three notches would be 180 pixels, but the page of 100 caps the step: 60 + 100 = 160.
    EXPECT_EQ(160, view->GetScrollPosition().y) << "at most a page at once";
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(100, view->GetScrollPosition().y);
    EXPECT_EQ(CRowsView::RowColour(5), TopRow());
}

TEST_F(ScrollViewTest, GrowingTheWindowAtTheEndBringsContentBackIntoView)
{
    view->ScrollToPosition(CPoint(0, 600));
    EXPECT_EQ(600, view->GetScrollPosition().y);
    // The frame grows first, so that the taller view is not cut off by it.
    frame.MoveWindow(0, 0, 200, 400);
    view->MoveWindow(0, 0, 200, 400);
    // With 400 pixels visible the limit drops to 800 - 400 = 400, so the old position of 600 is
    // pulled back to it, the top of row 20.
    EXPECT_EQ(400, view->GetScrollPosition().y);
    EXPECT_EQ(CRowsView::RowColour(20), TopRow());
}

} // namespace
