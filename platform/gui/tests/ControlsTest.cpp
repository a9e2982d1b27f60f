/*
 * Drives controls with synthetic mouse, key and window messages and checks what their parents
 * hear, which state they report and which pixels they draw. The parent classes append what they
 * receive to vectors before passing it to their base class, so a test can compare contents, order
 * and count. Appearance is read from captured images of single controls at fixed positions.
 * Results that depend on a timer or on focus are awaited by pumping the loop until a condition
 * holds, while the absence of a message is checked after pumping for a fixed time. Tests that
 * build dialogs from templates keep a resource scope alive until they end.
 */
#include "Button.h"
#include "Dialog.h"
#include "GuiTestSupport.h"
#include "ResourceModule.h"
#include "Static.h"
#include "ToolTipCtrl.h"
#include "WindowCapture.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SendMouse;

// A parent that records its commands and the mouse messages and hit tests it gets.
class CParentWnd : public CWnd {
public:
    // The caption height is stored before CreateEx, so a hit test made during creation already
    // sees it. The window covers 200 by 100 pixels from (100, 100) on the screen, the origin
    // behind the coordinates in the tests.
    BOOL CreatePopup(LRESULT captionHeight = 0)
    {
        m_captionHeight = captionHeight;
        return CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 200), nullptr, 0);
    }

    std::vector<UINT> commands;
    std::vector<UINT> mouse;
    std::vector<CPoint> points;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Only the id is kept, so any notification of a control would add an entry, not just a
        // click.
        commands.push_back(LOWORD(wParam));
        return CWnd::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Button releases and moves are left out, which keeps the expected lists short: a full
        // click on the client area records one entry.
        if (message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN || message == WM_MOUSEHOVER
            || message == WM_MOUSELEAVE) {
            mouse.push_back(message);
            // Grows together with mouse, so points[i] belongs to mouse[i].
            points.emplace_back(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Hit tests come in screen coordinates, so the strip at the top of the client area is
    // converted before the comparison. With a height of 20 it covers the screen rows 100 to 119;
    // with 0 it is empty and the base class decides.
    LRESULT OnNcHitTest(CPoint point)
    {
        CRect caption;
        GetClientRect(&caption);
        caption.bottom = static_cast<LONG>(m_captionHeight);
        ClientToScreen(&caption);
        return caption.PtInRect(point) ? HTCAPTION : CWnd::OnNcHitTest(point);
    }

    DECLARE_MESSAGE_MAP()

private:
    LRESULT m_captionHeight = 0;
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

class COwnerDrawButton : public CButton {
public:
    std::vector<UINT> states;

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override
    {
        // Masks out the other state bits, such as focus, so that a state compares equal to
        // ODS_SELECTED or to zero.
        states.push_back(drawItem->itemState & ODS_SELECTED);
        CDC::FromHandle(drawItem->hDC)->FillSolidRect(&drawItem->rcItem, RGB(10, 20, 30));
    }
};

TEST(Controls, AButtonClicksWhenReleasedOverIt)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    COwnerDrawButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, 77));
    // The button is 40 by 20 pixels, so (5, 5) is on it and (100, 5) further down is beside it.
    SendMouse(button, Mouse::LeftDown, {5, 5});
    EXPECT_EQ(UINT{BST_PUSHED}, button.GetState() & BST_PUSHED);
    // Forces the paint now; otherwise states could still be empty when back() is read.
    button.UpdateWindow();
    EXPECT_EQ(UINT{ODS_SELECTED}, button.states.back()) << "drawn pushed through the parent's WM_DRAWITEM";
    SendMouse(button, Mouse::LeftUp, {5, 5});
    EXPECT_EQ((std::vector<UINT>{77}), parent.commands);
    EXPECT_EQ(0u, button.GetState() & BST_PUSHED);

    SendMouse(button, Mouse::LeftDown, {5, 5});
    // Still delivered to the button although the point is outside it, as happens while a pressed
    // button holds the mouse.
    SendMouse(button, Mouse::Move, {100, 5});
    EXPECT_EQ(0u, button.GetState() & BST_PUSHED) << "pushed only while the pointer is on it";
    SendMouse(button, Mouse::LeftUp, {100, 5});
    EXPECT_EQ(1u, parent.commands.size()) << "released beside it: no click";
    EXPECT_EQ(RGB(10, 20, 30), CaptureWindow(button).GetPixel(3, 3));
}

// A dialog of check boxes from the template that records its commands with the check each box had then.
class CCheckBoxDialog : public CDialog {
public:
    CCheckBoxDialog() : CDialog(711) {}

    // Pairs a command with the check the box had at that moment, which shows whether the box
    // changed before or after its parent was told. The defaulted comparison lets whole vectors be
    // compared.
    struct Heard {
        UINT id;
        UINT check;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
    // Only the handle is kept; the test owns the brush and must keep it until the dialog no longer
    // paints.
    HBRUSH brush = nullptr;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The check is read before the base class sees the command, so nothing done there can
        // alter the recorded value.
        if (HIWORD(wParam) == BN_CLICKED)
            heard.push_back({LOWORD(wParam), IsDlgButtonChecked(LOWORD(wParam))});
        return CDialog::OnCommand(wParam, lParam);
    }
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
    {
        // A check box asks for its colours as a static, not as a button. Only box 1010 gets the
        // special text colour and brush; the others keep the defaults.
        if (ctlColor == CTLCOLOR_STATIC && window->GetDlgCtrlID() == 1010) {
            dc->SetTextColor(RGB(200, 0, 0));
            return brush;
        }
        return CDialog::OnCtlColor(dc, window, ctlColor);
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCheckBoxDialog, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(Controls, CheckBoxesTickByMouseSpaceAndMessage)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    CCheckBoxDialog dialog;
    ASSERT_TRUE(dialog.Create(711));
    CBrush green(RGB(0, 160, 0));
    // The brush object stays alive until after DestroyWindow at the end, so the handle is valid
    // for each paint in between.
    dialog.brush = green;
    dialog.ShowWindow(SW_SHOW);
    CButton automatic;
    CButton manual;
    // Attaches the objects to controls the template has already created. Box 1010 ticks itself,
    // 1011 leaves its check to its owner.
    ASSERT_TRUE(automatic.SubclassDlgItem(1010, &dialog));
    ASSERT_TRUE(manual.SubclassDlgItem(1011, &dialog));
    EXPECT_EQ(BST_UNCHECKED, dialog.IsDlgButtonChecked(1010));
    EXPECT_EQ(UINT{DLGC_BUTTON}, automatic.SendMessage(WM_GETDLGCODE)) << "Enter stays the dialog's OK";

    SendMouse(automatic, Mouse::LeftDown, {5, 5});
    SendMouse(automatic, Mouse::LeftUp, {5, 5});
    SendMouse(manual, Mouse::LeftDown, {5, 5});
    SendMouse(manual, Mouse::LeftUp, {5, 5});
    using Heard = CCheckBoxDialog::Heard;
    EXPECT_EQ((std::vector<Heard>{{1010, BST_CHECKED}, {1011, BST_UNCHECKED}}), dialog.heard)
        << "the automatic box is ticked before its parent hears; the other waits for its owner";

    // Each step flips the box once: the mouse click ticked it, Space clears it and BM_CLICK ticks
    // it again.
    automatic.SetFocus();
    mlt::test::SendKey(automatic, VK_SPACE);
    EXPECT_EQ(BST_UNCHECKED, automatic.GetCheck()) << "Space clicks it too";
    automatic.SendMessage(BM_CLICK);
    EXPECT_EQ(BST_CHECKED, automatic.GetCheck());

    // Drops the entries of the clicks above, so the list stays empty only if setting a check sends
    // no BN_CLICKED.
    dialog.heard.clear();
    manual.SetCheck(BST_CHECKED);
    dialog.CheckDlgButton(1010, BST_UNCHECKED);
    EXPECT_TRUE(dialog.heard.empty()) << "a check set from outside is no click";
    EXPECT_EQ(BST_CHECKED, dialog.IsDlgButtonChecked(1011));
    EXPECT_EQ(BST_UNCHECKED, dialog.IsDlgButtonChecked(1010));
    // An id without a control reads as unchecked instead of failing.
    EXPECT_EQ(0u, dialog.IsDlgButtonChecked(4242));

    // The automatic box on the parent's brush, the manual one ticked and disabled.
    manual.EnableWindow(FALSE);
    automatic.SetCheck(BST_CHECKED);
    mlt::test::SaveScreenshot(dialog, "check_boxes");
    CRect box;
    automatic.GetClientRect(&box);
    const CWindowImage ticked = CaptureWindow(automatic);
    // The top right corner lies clear of the box and the text, so it shows the bare background
    // brush.
    EXPECT_EQ(RGB(0, 160, 0), ticked.GetPixel(box.right - 2, 1)) << "background from WM_CTLCOLORSTATIC";
    // The box is centred vertically in the control, so its pixels are addressed from the middle
    // row and hold for different control heights.
    const int middle = box.Height() / 2;
    EXPECT_EQ(RGB(51, 51, 51), ticked.GetPixel(0, middle)) << "the box's frame";
    EXPECT_EQ(RGB(33, 33, 33), ticked.GetPixel(5, middle + 3)) << "the tick";
    // Where the strokes fall depends on the font, so the area right of the box is searched and one
    // pixel of exactly the text colour is enough.
    bool redText = false;
    for (int x = 17; x < 60 && !redText; ++x)
        for (int y = 0; y < box.Height() && !redText; ++y)
            redText = ticked.GetPixel(x, y) == RGB(200, 0, 0);
    EXPECT_TRUE(redText) << "the text in the parent's colour";
    const CWindowImage disabled = CaptureWindow(manual);
    EXPECT_EQ(RGB(230, 230, 230), disabled.GetPixel(2, middle)) << "a disabled box is grey";
    EXPECT_NE(RGB(230, 230, 230), disabled.GetPixel(5, middle + 3)) << "and keeps its tick";
    dialog.DestroyWindow();
}

TEST(Controls, RadioButtonsCheckOneOfTheirGroup)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    CCheckBoxDialog dialog;
    ASSERT_TRUE(dialog.Create(712));
    dialog.ShowWindow(SW_SHOW);
    // The arguments are the first id, the last id and the one to check. Both groups get a check,
    // so a click in one can be seen to leave the other alone.
    dialog.CheckRadioButton(1020, 1022, 1020);
    dialog.CheckRadioButton(1030, 1032, 1031);
    // Reads both groups again at each call, so every expectation also covers the group that was
    // not clicked.
    const auto checked = [&] {
        return std::vector<int>{dialog.GetCheckedRadioButton(1020, 1022), dialog.GetCheckedRadioButton(1030, 1032)};
    };
    EXPECT_EQ((std::vector<int>{1020, 1031}), checked());

    CButton friends;
    ASSERT_TRUE(friends.SubclassDlgItem(1021, &dialog));
    SendMouse(friends, Mouse::LeftDown, {5, 5});
    SendMouse(friends, Mouse::LeftUp, {5, 5});
    EXPECT_EQ((std::vector<int>{1021, 1031}), checked()) << "a click moves the check within its group only";
    using Heard = CCheckBoxDialog::Heard;
    // The click is the only entry: the two CheckRadioButton calls during set-up recorded nothing.
    EXPECT_EQ((std::vector<Heard>{{1021, BST_CHECKED}}), dialog.heard) << "checked before the parent hears";
    friends.SendMessage(BM_CLICK);
    EXPECT_EQ(BST_CHECKED, friends.GetCheck()) << "a checked radio button stays checked when clicked again";

    // Button 1032 is in the second group, where 1031 keeps the check although its neighbour was
    // clicked.
    dialog.GetDlgItem(1032)->SendMessage(BM_CLICK);
    EXPECT_EQ((std::vector<int>{1021, 1031}), checked()) << "a plain radio button waits for its owner";
    EXPECT_EQ(UINT{DLGC_BUTTON | DLGC_RADIOBUTTON}, friends.SendMessage(WM_GETDLGCODE));

    mlt::test::SaveScreenshot(dialog, "radio_buttons");
    CRect box;
    friends.GetClientRect(&box);
    const CWindowImage image = CaptureWindow(friends);
    const int middle = box.Height() / 2;
    EXPECT_EQ(RGB(33, 33, 33), image.GetPixel(6, middle)) << "the dot of the checked button";
    // The same spot on 1020, which lost its check to 1021, shows that the dark pixel is the dot
    // and not part of every button.
    EXPECT_NE(RGB(33, 33, 33), CaptureWindow(*dialog.GetDlgItem(1020)).GetPixel(6, middle));
    dialog.DestroyWindow();
}

// The dotted frame of the focused button goes round its text, never across the strokes of its letters.
TEST(Controls, TheFocusFrameOfARadioButtonLeavesItsTextWhole)
{
    const mlt::test::CResourceScope resources(&GuiTestResourceModule());
    CCheckBoxDialog dialog;
    ASSERT_TRUE(dialog.Create(712));
    dialog.ShowWindow(SW_SHOW);
    CWnd& original = *dialog.GetDlgItem(1030);
    // The reference image has to be taken before the focus moves; the frame is found later as the
    // difference between the two images.
    const CWindowImage plain = CaptureWindow(original);
    dialog.SetForegroundWindow();
    original.SetFocus();
    // Capturing before the focus has arrived could give an image without the frame, so the test
    // waits for it.
    ASSERT_TRUE(
        PumpUntil([&] { return CWnd::GetFocus() && CWnd::GetFocus()->GetSafeHwnd() == original.GetSafeHwnd(); }));
    const CWindowImage focused = CaptureWindow(original);
    mlt::test::SaveScreenshot(dialog, "radio_button_focus");

    // The ink of the text: the dark pixels right of the ring.
    constexpr int kTextLeft = 16;
    // The three channels of white add up to 765, so 384 is about half: (33, 33, 33) gives 99 and
    // is dark, (249, 249, 249) gives 747 and is not.
    const auto dark = [](COLORREF colour) { return GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 384; };
    // Starts inside out so that the first dark pixel sets all four sides: a pixel at (20, 6) gives
    // left 20, top 6, right 21, bottom 7. Without any dark pixel it stays empty and the assertion
    // below stops the test.
    CRect ink(plain.Width(), plain.Height(), 0, 0);
    for (int y = 0; y < plain.Height(); ++y)
        for (int x = kTextLeft; x < plain.Width(); ++x)
            if (dark(plain.GetPixel(x, y)))
                ink.SetRect(std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x + 1),
                    std::max<int>(ink.bottom, y + 1));
    ASSERT_FALSE(ink.IsRectEmpty());

    int frame = 0;
    for (int y = 0; y < plain.Height(); ++y)
        for (int x = kTextLeft; x < plain.Width(); ++x) {
            // A pixel that is the same in both images is not part of the focus frame; every other
            // one must lie outside the rectangle around the text.
            if (plain.GetPixel(x, y) == focused.GetPixel(x, y))
                continue;
            ++frame;
            EXPECT_FALSE(ink.PtInRect(CPoint(x, y))) << "the focus frame crosses the text at " << x << ", " << y;
        }
    // Without this count the test would also pass if no frame were drawn at all.
    EXPECT_GT(frame, 0) << "the focused button shows it";
    dialog.DestroyWindow();
}

TEST(Controls, AStaticLetsClicksThroughToItsParent)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    CStatic label;
    ASSERT_TRUE(label.Create(u"label", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(20, 30, 120, 50), &parent));
    SendMouse(label, Mouse::LeftDown, {4, 5});
    SendMouse(label, Mouse::LeftUp, {4, 5});
    // Asserted because points[0] is read next. The release is missing from the list since the
    // parent does not record it.
    ASSERT_EQ((std::vector<UINT>{WM_LBUTTONDOWN}), parent.mouse);
    // The label starts at (20, 30), so the press at (4, 5) in it becomes (24, 35).
    EXPECT_EQ(CPoint(24, 35), parent.points[0]) << "in the parent's coordinates";
}

TEST(Controls, ABitmapStaticShowsItsBitmapAtItsSize)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup());
    CStatic picture;
    // Created at 5 by 5 pixels on purpose: the control has to grow to the 32 by 32 of the bitmap.
    ASSERT_TRUE(picture.Create(u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 5, 5), &parent));
    {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadBitmap(691));
        // SetBitmap returns the previous bitmap, and there is none yet.
        EXPECT_EQ(nullptr, picture.SetBitmap(bitmap));
        EXPECT_EQ(static_cast<HBITMAP>(bitmap), picture.GetBitmap());
    } // the static keeps showing the picture after the bitmap object is gone
    CRect client;
    picture.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 32, 32), client);
    const CWindowImage image = CaptureWindow(picture);
    EXPECT_EQ(RGB(249, 249, 249), image.GetPixel(0, 0));
    EXPECT_NE(RGB(249, 249, 249), image.GetPixel(16, 16));
}

TEST(Controls, PressingAPaintedCaptionDragsTheWindow)
{
    CParentWnd window;
    ASSERT_TRUE(window.CreatePopup(20));
    // Row 30 is below the caption of 20 rows, so the press is an ordinary client click; the later
    // press in row 5 falls on the caption.
    SendMouse(window, Mouse::LeftDown, {50, 30});
    EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN}), window.mouse) << "below the caption";
    SendMouse(window, Mouse::LeftUp, {50, 30});
    SendMouse(window, Mouse::LeftDown, {50, 5});
    EXPECT_EQ(UINT{WM_NCLBUTTONDOWN}, window.mouse.back());
    // The pointer moves from (50, 5) to (80, 25), which is 30 right and 20 down, and takes the
    // window from (100, 100) to (130, 120).
    SendMouse(window, Mouse::Move, {80, 25});
    SendMouse(window, Mouse::LeftUp, {80, 25});
    CRect rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(CPoint(130, 120), rect.TopLeft());
}

TEST(Controls, HoverAndLeaveArriveAfterTrackMouseEvent)
{
    CParentWnd window;
    ASSERT_TRUE(window.CreatePopup());
    // The last field is the hover time in milliseconds, kept short so that the test does not wait
    // long.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window, 10};
    ASSERT_TRUE(TrackMouseEvent(&track));
    SendMouse(window, Mouse::Move, {10, 10});
    // The parent does not record the move itself, so the first entry can only come from the
    // tracking.
    ASSERT_TRUE(PumpUntil([&] { return !window.mouse.empty(); }));
    EXPECT_EQ(UINT{WM_MOUSEHOVER}, window.mouse[0]);
    SendMouse(window, Mouse::Leave, {});
    ASSERT_TRUE(PumpUntil([&] { return window.mouse.size() == 2; }));
    EXPECT_EQ(UINT{WM_MOUSELEAVE}, window.mouse[1]);
    // A request is used up by the leave it reports, so a second leave without a new
    // TrackMouseEvent must add nothing. The pumping gives a stray message time to show up.
    SendMouse(window, Mouse::Leave, {});
    mlt::test::PumpFor(30);
    EXPECT_EQ(2u, window.mouse.size()) << "tracking ended with the leave";
}

TEST(Controls, ATooltipShowsTheToolsTextAfterTheMouseRests)
{
    CParentWnd window;
    ASSERT_TRUE(window.CreatePopup());
    CToolTipCtrl tooltip;
    ASSERT_TRUE(tooltip.Create(&window));
    tooltip.SetMaxTipWidth(400);
    EXPECT_TRUE(tooltip.AddTool(&window, u"a tip", CRect(0, 0, 50, 50), 1));
    // The window and the id 1 together name the tool, so this replaces its text and the count
    // stays at one.
    tooltip.UpdateTipText(u"the tip", &window, 1);
    EXPECT_EQ(1, tooltip.GetToolCount());
    EXPECT_EQ(CString(u"the tip"), tooltip.GetText(&window, 1));

    // A hand-made message is enough, as the tooltip learns of the mouse through RelayEvent. The
    // point (10, 10) is inside the tool's rectangle.
    MSG move{window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {}};
    tooltip.RelayEvent(&move);
    // Still hidden right after the move: the tip appears only once its delay has run out in the
    // message loop.
    EXPECT_FALSE(tooltip.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return tooltip.IsWindowVisible() != FALSE; }));
    MSG press{window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10), 0, {}};
    tooltip.RelayEvent(&press);
    EXPECT_FALSE(tooltip.IsWindowVisible());

    tooltip.Activate(FALSE);
    tooltip.RelayEvent(&move);
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time
    // before the check.
    mlt::test::PumpFor(700);
    EXPECT_FALSE(tooltip.IsWindowVisible()) << "an inactive tooltip stays hidden";
}

TEST(Controls, CursorsComeFromTheSystemAndFromResources)
{
    EXPECT_NE(nullptr, LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_WAIT));
    const HCURSOR hand = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(137));
    ASSERT_NE(nullptr, hand);
    // A resource is loaded once however often it is asked for (a drag asks at every move), and shared: one
    // window's destroy leaves it to the others.
    EXPECT_EQ(hand, LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(137)));
    EXPECT_TRUE(DestroyCursor(hand));
    EXPECT_EQ(hand, LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(137)));
    // An id the module does not have gives null, not some default cursor.
    EXPECT_EQ(nullptr, LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(4711)));
}

} // namespace
