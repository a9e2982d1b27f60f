/*
 * Drives a real main window through messages and checks what it paints, answers and sends. The
 * fixture makes a fresh frame for each test, and a recording subclass taps its window procedure,
 * so a test can send mouse or key input and then read which commands resulted. Painting is checked
 * by capturing the window and comparing parts of it with the program's own bitmaps. Changes that
 * may arrive through the window system are awaited with PumpUntil before they are checked. The
 * expected numbers follow from a 600 by 400 window whose client area starts 5 pixels in and 26
 * down.
 */
#include "MltClientFrame.h"
#include "UiTestSupport.h"

#include "CommandBars.h"
#include "DC.h"
#include "Edit.h"
#include "Menu.h"
#include "VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A declaration is enough here, because the module is only passed on by address and none of its
// members are used.
class CResourceModule;
const CResourceModule& FrameTestResourceModule();

namespace {

using mlt::test::BitmapPixels;
using mlt::test::Mouse;
using mlt::test::PumpUntil;
using mlt::test::SendMouse;
using mlt::test::ShowsBitmapPart;

constexpr COLORREF kFrameColour = RGB(20, 24, 36);
constexpr COLORREF kClientColour = RGB(249, 249, 249);
// 600 wide and 400 high. The tests' window coordinates, such as 600 - 34, and their screen
// coordinates both derive from this rectangle, so changing it means recalculating them.
const CRect kPlace(100, 100, 700, 500);

// Keys and modifiers as the toolkit names them.
constexpr int kToolkitF10 = 0x01000039;
constexpr int kToolkitAlt = 0x08000000;

// The main window's stand-in: it records the system commands its caption buttons send (keeping itself on
// SC_CLOSE, so that the test still owns it) and the commands its menu bar delivers.
class CRecordingClientFrame : public CMltClientFrame {
public:
    // As the main window: menu items without an update handler stay enabled.
    CRecordingClientFrame() { m_bAutoMenuEnable = FALSE; }

    std::vector<UINT> systemCommands;
    std::vector<UINT> commands;
    CRect workArea; // the maximised place the window layer offers

protected:
    // Records first and hands on afterwards, so a command is logged whatever the base class then
    // does with it. Only SC_CLOSE stops here; passed on, it would close the window and with it
    // delete the frame the test still reads.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The base class has to run first: it fills in the structure, and only then do the
        // maximised position and size hold its answer. Each such message overwrites workArea,
        // which therefore keeps the latest offer.
        if (message == WM_GETMINMAXINFO) {
            const LRESULT result = CMltClientFrame::WindowProc(message, wParam, lParam);
            const auto* info = reinterpret_cast<const MINMAXINFO*>(lParam);
            workArea = CRect(
                CPoint(info->ptMaxPosition.x, info->ptMaxPosition.y), CSize(info->ptMaxSize.x, info->ptMaxSize.y));
            return result;
        }
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        if (message == WM_SYSCOMMAND) {
            // Windows uses the low four bits of the command internally, so they are masked off
            // before comparing; 0xF012, for instance, is recorded as 0xF010.
            systemCommands.push_back(static_cast<UINT>(wParam & 0xFFF0));
            if ((wParam & 0xFFF0) == SC_CLOSE)
                return 0;
        }
        return CMltClientFrame::WindowProc(message, wParam, lParam);
    }
    // Fills the client area with a colour that differs from the border's, so that a captured pixel
    // tells on which side of the edge it lies. TRUE reports the background as erased.
    BOOL OnEraseBkgnd(CDC* dc)
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, kClientColour);
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()
};

// The handler is reached through this map, and messages without an entry go on to the map of
// CMltClientFrame.
BEGIN_MESSAGE_MAP(CRecordingClientFrame, CMltClientFrame)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CRect WindowRect(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return rect;
}

// GoogleTest builds a new fixture for each test, so no lit button, recorded command or window
// position carries over from one test to the next.
class MltClientFrame : public ::testing::Test {
protected:
    // The order counts: the resources must be in place before the look and the frame that draw on
    // them. A failed ASSERT here makes GoogleTest skip the test body but still run TearDown.
    void SetUp() override
    {
        // The program's bitmaps, with a main menu of the test's.
        m_resources = std::make_unique<mlt::test::CResourceScope>(&FrameTestResourceModule());
        mlt::test::SetUpProgramLook();
        // Made with a menu bar, as from the program's resources: the painted frame takes it off.
        ASSERT_TRUE(m_menu.CreateMenu());
        m_menu.AppendMenu(MF_STRING, 1, u"文件(&F)");
        m_frame = new CRecordingClientFrame; // a frame deletes itself with its window
        ASSERT_TRUE(m_frame->Create(nullptr, u"Mirelto", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kPlace, nullptr,
            reinterpret_cast<LPCTSTR>(m_menu.GetSafeHmenu())));
    }
    void TearDown() override
    {
        // SetUp may have stopped before there was a frame or a window, so both are checked.
        // Destroying the window also deletes the frame, hence no delete here.
        if (m_frame && m_frame->GetSafeHwnd())
            m_frame->DestroyWindow();
    }

    CRecordingClientFrame& Frame() { return *m_frame; }

    // A mouse event at a point in window coordinates (the frame's non-client area is where the caption is).
    void MouseAt(Mouse action, CPoint inWindow) { SendMouse(*m_frame, action, {inWindow.x - 5, inWindow.y - 26}); }

    // Takes screen coordinates, unlike MouseAt. SendMessage returns only after the frame has
    // handled the message, so a button lit by the hit test can be read straight afterwards.
    LRESULT HitTest(int x, int y) { return m_frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y)); }

private:
    // Declared first and so destroyed last, after the menu.
    std::unique_ptr<mlt::test::CResourceScope> m_resources;
    CMenu m_menu;
    CRecordingClientFrame* m_frame = nullptr;
};

TEST_F(MltClientFrame, LaysItsClientAreaInsideThePaintedFrame)
{
    // WS_CAPTION consists of two style bits, and the test fails if either remains, although
    // WS_OVERLAPPEDWINDOW asked for both at creation.
    EXPECT_FALSE(Frame().GetStyle() & WS_CAPTION);
    EXPECT_EQ(nullptr, Frame().GetMenu());
    CRect client;
    Frame().GetClientRect(&client);
    // 590 by 353: five pixels go at each side, 26 at the top and 21 at the bottom.
    EXPECT_EQ(CRect(0, 0, 600 - 2 * 5, 400 - 26 - 21), client);
    CPoint origin;
    Frame().ClientToScreen(&origin);
    EXPECT_EQ(CPoint(105, 126), origin);

    const CRuntimeClass* runtimeClass = Frame().GetRuntimeClass();
    EXPECT_STREQ("CMltClientFrame", RUNTIME_CLASS(CMltClientFrame)->m_lpszClassName);
    EXPECT_TRUE(runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CFrameWnd)));
    // This frame has no window whose end would delete it, so the test deletes it itself.
    CObject* made = RUNTIME_CLASS(CMltClientFrame)->CreateObject();
    EXPECT_NE(nullptr, dynamic_cast<CMltClientFrame*>(made));
    delete made;
}

TEST_F(MltClientFrame, PaintsCaptionButtonsBorderAndGripFromItsBitmaps)
{
    // The region comes with a size change, as when the program shows its main window maximised.
    Frame().SetWindowPos(nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    const CWindowImage image = CaptureWindow(Frame());
    mlt::test::SaveScreenshot(Frame(), "main_frame");
    const int w = image.Width();
    const int h = image.Height();
    ASSERT_EQ(600, w);
    ASSERT_EQ(400, h);

    const CWindowImage left = BitmapPixels(231);
    const CWindowImage middle = BitmapPixels(230);
    const CWindowImage right = BitmapPixels(232);
    const CWindowImage grip = BitmapPixels(236);
    // Past the rounded corners, which the window region cuts away.
    EXPECT_TRUE(ShowsBitmapPart(image, 7, 0, left, 7, 0, 165, 26));
    // The left piece is compared in two parts that leave out the corner. The part above covers
    // columns 7 to 171, which is why the middle piece is checked from column 172.
    EXPECT_TRUE(ShowsBitmapPart(image, 0, 7, left, 0, 7, 7, 19));
    for (const int x : {172, w / 2, w - 8})
        EXPECT_TRUE(ShowsBitmapPart(image, x, 0, middle, 0, 0, 1, 26)) << x;
    // Columns 593 to 598 are compared; 599 lies outside the region.
    EXPECT_TRUE(ShowsBitmapPart(image, w - 7, 7, right, 0, 7, 6, 19)) << "the region ends before the last column";
    EXPECT_TRUE(ShowsBitmapPart(image, w - 20, h - 21, grip, 0, 0, 19, 14)) << "the grip, above the rounded corner";

    struct Button {
        UINT bitmap;
        int x;
    };
    // The buttons start at 578, 560 and 542, a step of 18 for bitmaps 13 wide. Reading from source
    // column 0 expects the unlit frame of each.
    for (const Button& button : {Button{234, w - 22}, Button{1696, w - 40}, Button{1695, w - 58}})
        EXPECT_TRUE(ShowsBitmapPart(image, button.x, 7, BitmapPixels(button.bitmap), 0, 0, 13, 12)) << button.bitmap;

    // The dark border around the client area, five pixels at the sides and 21 at the bottom.
    for (const CPoint& point : {CPoint(0, 200), CPoint(4, 200), CPoint(w - 5, 200), CPoint(w - 2, 200),
             CPoint(w / 2, h - 21), CPoint(w / 2, h - 2), CPoint(w - 21, h - 10)})
        EXPECT_EQ(kFrameColour, image.GetPixel(point.x, point.y)) << point.x << ", " << point.y;
    // The menu bar covers the top of the client area, so the client colour can first be seen below
    // it. The check after this one takes the last client pixel, (594, 378).
    EXPECT_EQ(kClientColour, image.GetPixel(5, 26 + WindowRect(*Frame().GetMenuBar()).Height()))
        << "below the menu bar";
    EXPECT_EQ(kClientColour, image.GetPixel(w - 6, h - 22));

    // Rounded corners of 13 × 13, and the region stops before the last column and row.
    for (const CPoint& cut :
        {CPoint(0, 0), CPoint(w - 2, 0), CPoint(0, h - 2), CPoint(w / 2, h - 1), CPoint(w - 1, 200)})
        EXPECT_EQ(0, image.GetAlpha(cut.x, cut.y)) << cut.x << ", " << cut.y;
    // Along both edges the corner's cut has ended by the seventh pixel, where the bitmap
    // comparisons above begin.
    EXPECT_EQ(255, image.GetAlpha(7, 0));
    EXPECT_EQ(255, image.GetAlpha(0, 7));
}

TEST_F(MltClientFrame, NamesItsPartsForHitTestingAndLightsTheButtonPointedAt)
{
    // The window is (100, 100) to (700, 500); its caption band ends at y = 126.
    struct Case {
        int x, y;
        LRESULT hit;
        CMltClientFrame::CaptionButton activeAfter;
    };
    // The rows depend on their order, since the lit button carries over from one to the next. They
    // sit on both sides of each limit: the minimise zone starts at 640, which is 540 in the
    // window, and the grip takes effect only beyond x = 680 and y = 479.
    const Case cases[] = {
        {300, 110, HTCAPTION, CMltClientFrame::kNoCaptionButton},
        {639, 110, HTCAPTION, CMltClientFrame::kNoCaptionButton}, // left of the minimise zone
        {640, 110, HTCAPTION, CMltClientFrame::kMinimiseButton},
        {659, 110, HTCAPTION, CMltClientFrame::kMaximiseButton},
        {678, 120, HTCAPTION, CMltClientFrame::kCloseButton},
        {300, 110, HTCAPTION, CMltClientFrame::kCloseButton}, // stays lit after the pointer left it
        {678, 126, HTCLIENT, CMltClientFrame::kCloseButton}, // below the band
        {101, 101, HTTOPLEFT, CMltClientFrame::kCloseButton}, // the desktop's sizing frame wins in the band
        {300, 101, HTTOP, CMltClientFrame::kCloseButton},
        {698, 120, HTRIGHT, CMltClientFrame::kCloseButton},
        {101, 300, HTLEFT, CMltClientFrame::kCloseButton},
        {104, 300, HTNOWHERE, CMltClientFrame::kCloseButton}, // the frame's fifth pixel sizes nothing
        {300, 498, HTBOTTOM, CMltClientFrame::kCloseButton},
        {300, 490, HTNOWHERE, CMltClientFrame::kCloseButton},
        {681, 480, HTBOTTOMRIGHT, CMltClientFrame::kCloseButton}, // the grip
        {680, 490, HTNOWHERE, CMltClientFrame::kCloseButton},
        {690, 479, HTNOWHERE, CMltClientFrame::kCloseButton},
        {698, 498, HTBOTTOMRIGHT, CMltClientFrame::kCloseButton},
        {300, 300, HTCLIENT, CMltClientFrame::kCloseButton},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, HitTest(c.x, c.y)) << c.x << ", " << c.y;
        EXPECT_EQ(c.activeAfter, Frame().GetActiveCaptionButton()) << c.x << ", " << c.y;
    }
    // The lit button shows its second frame.
    const CWindowImage image = CaptureWindow(Frame());
    mlt::test::SaveScreenshot(Frame(), "main_frame_close_lit");
    // The frames lie side by side in the bitmap, so the lit one starts at source column 13.
    // Maximise was lit by an earlier row and must be back on its first frame.
    EXPECT_TRUE(ShowsBitmapPart(image, 600 - 22, 7, BitmapPixels(234), 13, 0, 13, 12));
    EXPECT_TRUE(ShowsBitmapPart(image, 600 - 40, 7, BitmapPixels(1696), 0, 0, 13, 12));
}

TEST_F(MltClientFrame, CaptionButtonsSendTheirCommandsOnReleaseOverThemselves)
{
    // The middles of the buttons: the minimise bitmap starts at 542 and is 13 wide, so its centre
    // is 548, or 600 - 52.
    const CPoint minimise(600 - 52, 13);
    const CPoint maximise(600 - 34, 13);
    const CPoint close(600 - 16, 13);

    MouseAt(Mouse::LeftDown, close);
    EXPECT_EQ(CMltClientFrame::kCloseButton, Frame().GetActiveCaptionButton());
    EXPECT_EQ(&Frame(), CWnd::GetCapture()) << "the frame holds the mouse until the release";
    EXPECT_TRUE(ShowsBitmapPart(CaptureWindow(Frame()), 600 - 22, 7, BitmapPixels(234), 13, 0, 13, 12));
    // A release counts only over the button that was pressed. Elsewhere it still has to clear the
    // lit button and give up the capture.
    MouseAt(Mouse::LeftUp, maximise);
    EXPECT_TRUE(Frame().systemCommands.empty()) << "released over another button";
    EXPECT_EQ(CMltClientFrame::kNoCaptionButton, Frame().GetActiveCaptionButton());
    EXPECT_EQ(nullptr, CWnd::GetCapture());

    MouseAt(Mouse::LeftDown, close);
    MouseAt(Mouse::LeftUp, close);
    MouseAt(Mouse::LeftDown, minimise);
    MouseAt(Mouse::LeftUp, minimise);
    // The exact list also shows that the abandoned press added nothing. The frame outlives
    // SC_CLOSE because WindowProc keeps that command to itself.
    EXPECT_EQ((std::vector<UINT>{SC_CLOSE, SC_MINIMIZE}), Frame().systemCommands);
    ASSERT_TRUE(PumpUntil([&] { return Frame().IsIconic() != FALSE; }));
    Frame().ShowWindow(SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return Frame().IsIconic() == FALSE; }));
}

TEST_F(MltClientFrame, MaximisesToTheWorkAreaAndRestoresItsPlace)
{
    const CPoint maximise(600 - 34, 13);
    MouseAt(Mouse::LeftDown, maximise);
    MouseAt(Mouse::LeftUp, maximise);
    ASSERT_TRUE(PumpUntil([&] { return Frame().IsZoomed() != FALSE; }));
    const CRect area = Frame().workArea;
    ASSERT_FALSE(area.IsRectEmpty());
    // A second wait, since being zoomed does not by itself show that the window has reached its
    // new rectangle.
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(Frame()) == area; }));
    EXPECT_EQ((std::vector<UINT>{SC_MAXIMIZE}), Frame().systemCommands);
    // The structure's length field must hold its size before the call.
    WINDOWPLACEMENT placement{sizeof placement};
    ASSERT_TRUE(Frame().GetWindowPlacement(&placement));
    EXPECT_EQ(UINT{SW_SHOWMAXIMIZED}, placement.showCmd);
    EXPECT_EQ(kPlace, CRect(placement.rcNormalPosition));

    CRgn shape;
    // GetWindowRgn copies into an existing region, so an empty one is made first; a return of 0
    // means there was nothing to copy.
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(0, Frame().GetWindowRgn(shape));
    CRect box;
    shape.GetRgnBox(&box);
    EXPECT_EQ(CRect(0, 0, area.Width() - 1, area.Height() - 1), box) << "the region follows the new size";
    const CWindowImage image = CaptureWindow(Frame());
    EXPECT_TRUE(ShowsBitmapPart(image, area.Width() - 40, 7, BitmapPixels(235), 0, 0, 13, 12))
        << "the restore button in place of maximise";
    mlt::test::SaveScreenshot(Frame(), "main_frame_maximised");

    // The same button, now a restore button, brings the window back.
    const CPoint restore(area.Width() - 34, 13);
    MouseAt(Mouse::LeftDown, restore);
    MouseAt(Mouse::LeftUp, restore);
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(Frame()) == kPlace; }));
    EXPECT_FALSE(Frame().IsZoomed());
    EXPECT_EQ((std::vector<UINT>{SC_MAXIMIZE, SC_RESTORE}), Frame().systemCommands);
    EXPECT_TRUE(ShowsBitmapPart(CaptureWindow(Frame()), 600 - 40, 7, BitmapPixels(1696), 0, 0, 13, 12));
}

TEST_F(MltClientFrame, KeepsItsRegionWhenOnlyMovedAndDragsByCaptionAndGrip)
{
    CRgn marker;
    // A size the frame would not choose for itself, so finding it again proves that the region was
    // left alone.
    marker.CreateRectRgn(0, 0, 50, 40);
    Frame().SetWindowRgn(marker, TRUE);
    Frame().SetWindowPos(nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Frame().SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CRgn shape;
    shape.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(0, Frame().GetWindowRgn(shape));
    CRect box;
    shape.GetRgnBox(&box);
    EXPECT_EQ(CRect(0, 0, 50, 40), box) << "a move or Z-order change keeps the region";
    ASSERT_EQ(CRect(120, 90, 720, 490), WindowRect(Frame()));

    // The caption band moves the window, the buttons' zone too; the grip sizes it.
    MouseAt(Mouse::LeftDown, {300, 12});
    MouseAt(Mouse::Move, {340, 32});
    MouseAt(Mouse::LeftUp, {340, 32});
    EXPECT_EQ(CRect(160, 110, 760, 510), WindowRect(Frame()));
    // The press is on the close button, but the pointer moves 40 pixels left before the release,
    // so the window moves from 160 to 120 and no SC_CLOSE is sent.
    MouseAt(Mouse::LeftDown, {584, 13});
    MouseAt(Mouse::Move, {544, 13});
    MouseAt(Mouse::LeftUp, {544, 13});
    EXPECT_EQ(CRect(120, 110, 720, 510), WindowRect(Frame()));
    EXPECT_EQ(nullptr, CWnd::GetCapture()) << "the move took the mouse from the pressed button";
    EXPECT_TRUE(Frame().systemCommands.empty());
    MouseAt(Mouse::LeftDown, {584, 13});
    MouseAt(Mouse::Move, {624, 13});
    MouseAt(Mouse::LeftUp, {624, 13});
    EXPECT_EQ(CRect(160, 110, 760, 510), WindowRect(Frame()));
    // Dragging the grip by (40, 20) turns 600 by 400 into 640 by 420. Only this change of size
    // replaces the marker region, with one that is a pixel short each way.
    MouseAt(Mouse::LeftDown, {590, 390});
    MouseAt(Mouse::Move, {630, 410});
    MouseAt(Mouse::LeftUp, {630, 410});
    EXPECT_EQ(CRect(160, 110, 800, 530), WindowRect(Frame()));
    EXPECT_TRUE(Frame().systemCommands.empty());
    ASSERT_NE(0, Frame().GetWindowRgn(shape));
    shape.GetRgnBox(&box);
    EXPECT_EQ(CRect(0, 0, 639, 419), box) << "a new size rounds the new rectangle";
}

TEST_F(MltClientFrame, OpensItsMenuBarsPopupsFromTheKeyboardAndDeliversTheirCommands)
{
    const CCommandBar& menuBar = *Frame().GetMenuBar();
    EXPECT_EQ(CString(u"Menu Bar"), menuBar.Title());
    ASSERT_EQ(3u, menuBar.Controls().size());
    CRect client;
    Frame().GetClientRect(&client);
    Frame().ClientToScreen(&client);
    // GetClientRect starts at (0, 0), so the rectangle is moved to screen coordinates before it is
    // compared with the bar's.
    EXPECT_EQ(CRect(client.TopLeft(), CSize(client.Width(), 30)), WindowRect(menuBar))
        << "below the caption, across the frame";
    Frame().SetWindowPos(nullptr, 0, 0, 700, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(700 - 2 * 5, WindowRect(menuBar).Width()) << "and still across it when the frame grows";

    struct Case {
        int key;
        int modifiers;
        size_t popup;
        UINT itemKey;
        UINT command;
    };
    // Popup is the index into the bar's three controls. F10 alone opens the first, while Alt with
    // a letter opens the one marked with it.
    for (const Case& c : {Case{kToolkitF10, 0, 0, 'C', 57634}, Case{'V', kToolkitAlt, 1, 'U', 42414},
             Case{'H', kToolkitAlt, 2, 'A', 57664}}) {
        SCOPED_TRACE(c.command);
        mlt::test::SendToolkitKey(Frame(), c.key, c.modifiers);
        CCommandBar* popup = menuBar.OpenPopupBar();
        ASSERT_NE(nullptr, popup);
        EXPECT_TRUE(menuBar.Controls()[c.popup].popupOpen);
        if (c.popup == 0)
            mlt::test::SaveScreenshot({Frame(), menuBar.GetSafeHwnd(), popup->GetSafeHwnd()}, "main_frame_menu_bar");
        // Drops what earlier rounds delivered, so the comparison below demands exactly one command
        // from this item.
        Frame().commands.clear();
        mlt::test::SendToolkitKey(popup->GetSafeHwnd(), static_cast<int>(c.itemKey));
        // Waits for both the command and the closing of the pop-up, so the test does not depend on
        // which comes first.
        EXPECT_TRUE(PumpUntil([&] { return !Frame().commands.empty() && !menuBar.OpenPopupBar(); }));
        EXPECT_EQ(std::vector<UINT>{c.command}, Frame().commands);
    }
    mlt::test::SendToolkitKey(Frame(), 'Z', kToolkitAlt);
    EXPECT_EQ(nullptr, menuBar.OpenPopupBar()) << "no item is marked Z";
}

TEST_F(MltClientFrame, LeavesKeysTypedIntoAnEditBoxOnACommandBarToIt)
{
    CCommandBar& menuBar = *Frame().GetMenuBar();
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(200, 2, 300, 22), &menuBar, 1));
    ASSERT_TRUE(mlt::test::ActivateWindow(Frame()));
    // Built by hand and given straight to PreTranslateMessage, so the result shows whether the
    // frame claims the key before it would be dispatched.
    MSG altF{Frame(), WM_SYSKEYDOWN, 'F', 0, 0, {}};
    // The edit box goes first: the frame's turn leaves a pop-up open, which would spoil the check
    // that none opened for the edit box.
    for (const bool inEdit : {true, false}) {
        SCOPED_TRACE(inEdit);
        (inEdit ? static_cast<CWnd&>(edit) : static_cast<CWnd&>(Frame())).SetFocus();
        altF.hwnd = inEdit ? edit.GetSafeHwnd() : Frame().GetSafeHwnd();
        ASSERT_EQ(altF.hwnd, CWnd::GetFocus()->GetSafeHwnd());
        EXPECT_EQ(!inEdit, Frame().PreTranslateMessage(&altF) != FALSE);
        EXPECT_EQ(!inEdit, menuBar.OpenPopupBar() != nullptr);
    }
}

TEST_F(MltClientFrame, ClosesItsMenuBarsPopupsOnAClickElsewhereAndWhenItLosesActivation)
{
    const CCommandBar& menuBar = *Frame().GetMenuBar();
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60), nullptr, 0));
    enum class Away { ClickInClientArea, ClickOnCaption, ActivateAnotherWindow };
    for (const Away away : {Away::ClickInClientArea, Away::ClickOnCaption, Away::ActivateAnotherWindow}) {
        SCOPED_TRACE(static_cast<int>(away));
        // Needed in each round, because the loss of activation tested here can only happen to an
        // active frame.
        ASSERT_TRUE(mlt::test::ActivateWindow(Frame()));
        mlt::test::SendToolkitKey(Frame(), 'F', kToolkitAlt);
        ASSERT_NE(nullptr, menuBar.OpenPopupBar());
        // Lets pending focus messages run, since a bar that closed on them would otherwise go
        // unnoticed.
        mlt::test::PumpFor(20);
        ASSERT_NE(nullptr, menuBar.OpenPopupBar()) << "the focus going to the pop-up bar keeps it";

        // (200, 10) is in the caption, left of the buttons; (300, 200) is in the client area, well
        // below the menu bar, which ends at 56.
        const CPoint inWindow = away == Away::ClickOnCaption ? CPoint(200, 10) : CPoint(300, 200);
        if (away != Away::ActivateAnotherWindow)
            MouseAt(Mouse::LeftDown, inWindow);
        else
            ASSERT_TRUE(mlt::test::ActivateWindow(other.GetSafeHwnd()));
        EXPECT_TRUE(PumpUntil([&] { return !menuBar.OpenPopupBar(); }));
        EXPECT_FALSE(menuBar.Controls()[0].popupOpen);
        if (away != Away::ActivateAnotherWindow)
            MouseAt(Mouse::LeftUp, inWindow);
    }
    // The list is not cleared between rounds, so this covers all three ways of leaving.
    EXPECT_TRUE(Frame().commands.empty()) << "leaving chooses nothing";
}

} // namespace
