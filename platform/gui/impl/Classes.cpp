// The window classes and their default behaviour: every window, dialogs, push buttons and statics; the
// common controls add theirs (impl/CommonControls.h).

#include "Wnd.h"
#include "impl/CommonControls.h"
#include "impl/DcAccess.h"
#include "impl/DialogState.h"
#include "impl/GdiData.h"
#include "impl/HostedControl.h"
#include "impl/MenuPopup.h"
#include "impl/NonClient.h"
#include "impl/QtConvert.h"
#include "impl/Window.h"
#include "impl/WindowWidget.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

namespace mlt::gui::impl {

// Declared here because the class table further down pairs this procedure with MakeTooltipState in
// its "Tooltip" entry.
LRESULT TooltipProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
std::unique_ptr<ControlState> MakeTooltipState();

namespace {

// The pointer over a sizing border shows which way it sizes.
LPCTSTR NonClientCursor(LRESULT hit)
{
    // Opposite edges and corners share a cursor, since both size along the same line: the top left
    // and bottom right corners both give the north-west to south-east arrow. HTGROWBOX counts as a
    // bottom right corner. Other codes, such as a caption, a scroll bar or an error, get the plain
    // arrow, so the result is never null.
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
    case HTGROWBOX:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

// The result starts at (0, 0) whatever the window's place on the screen, so it can be used
// directly for drawing in the window's own DC and for testing client coordinates of mouse
// messages.
CRect ClientRect(const Window& window)
{
    const QSize size = window.clientSize.Get();
    return CRect(0, 0, size.width(), size.height());
}

// The message does two jobs: its answer is the background brush, and while handling it the parent
// may set text and background colours on the same DC. Callers that want a colour of their own must
// therefore set it after this call. The brush still belongs to whoever answered and must not be
// deleted here. Without a parent the button face brush is used and the DC is left as it was.
HBRUSH AskParentForBrush(Window& window, UINT message, HDC dc)
{
    if (!window.parent)
        return GetSysColorBrush(COLOR_BTNFACE);
    return reinterpret_cast<HBRUSH>(
        Deliver(window.parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window.handle)));
}

// Dialogs.

LRESULT DialogProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        // The brush is asked for by delivering WM_CTLCOLORDLG to the dialog itself, not to its
        // parent, so a dialog that handles the message chooses its own background. When it
        // doesn't, DefaultProcedure answers with the button face brush.
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        const auto brush = reinterpret_cast<HBRUSH>(
            Deliver(window, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(window.handle)));
        const CRect client = ClientRect(window);
        dc->FillRect(&client, brush);
        return TRUE;
    }
    case WM_CLOSE: {
        // Closing a dialog is its Cancel.
        CWnd* object = window.object.Get();
        // The command goes out even when the dialog has no IDCANCEL control; lParam is then null,
        // as for a command that comes from no control. Nothing is destroyed here: whether the
        // dialog ends is up to its handler of IDCANCEL.
        CWnd* cancel = object ? object->GetDlgItem(IDCANCEL) : nullptr;
        Deliver(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
            reinterpret_cast<LPARAM>(cancel ? cancel->GetSafeHwnd() : nullptr));
        return 0;
    }
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

// Push buttons.

struct ButtonState : ControlState {
    // Drawn as pressed at this moment. While the mouse is held it follows the pointer in and out
    // of the button, whereas tracking stays set until the release or the loss of the capture. The
    // space bar and BM_SETSTATE set it without tracking.
    bool pushed = false;
    bool tracking = false; // the left button went down on the button
    UINT check = BST_UNCHECKED;
};

// The kind is a number in the low bits of the style and not a set of flags, so it has to be masked
// out and compared for equality. Testing single bits would confuse one kind with another.
DWORD ButtonKind(const Window& window)
{
    return window.style.Get() & BS_TYPEMASK;
}

bool IsRadioButton(const Window& window)
{
    const DWORD kind = ButtonKind(window);
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// A check box or a radio button: a button that keeps a check.
bool IsCheckBox(const Window& window)
{
    const DWORD kind = ButtonKind(window);
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || IsRadioButton(window);
}

// Changes this one button and tells nobody: neither the parent nor the rest of the radio group
// hears of it. Click adds both where the user's action calls for them. An unchanged value returns
// early and saves a repaint.
void SetCheck(Window& window, UINT check)
{
    auto& state = window.ControlAs<ButtonState>();
    if (state.check == check)
        return;
    state.check = check;
    InvalidateWindow(window, false);
}

// WM_MOUSEMOVE calls this for each move during a press, so the early return matters: the button is
// repainted when the pointer crosses its edge and not for each step inside it.
void SetPushed(Window& window, bool pushed)
{
    auto& state = window.ControlAs<ButtonState>();
    if (state.pushed == pushed)
        return;
    state.pushed = pushed;
    InvalidateWindow(window, false);
}

// The other automatic radio buttons of the button's group lose their check: the group runs from the sibling
// that starts it (WS_GROUP) to the next that starts another.
void UncheckGroupOf(Window& window)
{
    // For siblings A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, the walk back goes from C
    // over B to A and stops there. The walk forward then visits A, B and C, skips C as the button
    // itself, and breaks at D. If no sibling before the button starts a group, the group begins at
    // the first child.
    const WindowPtr parent = FindWindowPtr(window.parent);
    if (!parent)
        return;
    // Works on its own list of handles and looks each one up again when it is reached, so a handle
    // whose window is gone is passed over.
    const std::vector<HWND> siblings = parent->children.Get();
    const auto self = std::find(siblings.begin(), siblings.end(), window.handle);
    if (self == siblings.end())
        return;
    const auto startsGroup = [](HWND handle) {
        const WindowPtr sibling = FindWindowPtr(handle);
        return sibling && (sibling->style.Get() & WS_GROUP) != 0;
    };
    auto first = self;
    while (first != siblings.begin() && !startsGroup(*first))
        --first;
    for (auto at = first; at != siblings.end(); ++at) {
        // The first window may carry WS_GROUP itself, being the one that opened this group.
        // Without the exception for it the loop would end before it had cleared anything.
        if (at != first && startsGroup(*at))
            break;
        const WindowPtr sibling = FindWindowPtr(*at);
        // The class comparison is needed before SetCheck, which reads the sibling's state as
        // ButtonState, and because the low style bits mean something else in other classes: a
        // static's type could equal BS_AUTORADIOBUTTON by number. The classes are compared by
        // address, so a button of a class made by RegisterWindowClassCopy doesn't share a group
        // with plain buttons.
        if (sibling && sibling.get() != &window && sibling->IsChild() && ButtonKind(*sibling) == BS_AUTORADIOBUTTON
            && sibling->windowClass == window.windowClass)
            SetCheck(*sibling, BST_UNCHECKED);
    }
}

// The common end of a mouse click, a released space bar and BM_CLICK. For BS_CHECKBOX and
// BS_RADIOBUTTON the check is left alone, since for those kinds the parent sets it in answer to
// BN_CLICKED. The parent is told last, and callers touch neither the window nor its state
// afterwards, because the handler may do anything, closing the dialog included.
void Click(Window& window)
{
    // An automatic check box or radio button has its new state by the time its parent hears of the click.
    if (ButtonKind(window) == BS_AUTOCHECKBOX)
        SetCheck(window, window.ControlAs<ButtonState>().check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    if (ButtonKind(window) == BS_AUTORADIOBUTTON) {
        // The button is checked before the others are cleared, and both happen before the
        // notification, so a parent that reads the group in its BN_CLICKED handler finds this
        // button as the checked one.
        SetCheck(window, BST_CHECKED);
        UncheckGroupOf(window);
    }
    Deliver(window.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window.id), BN_CLICKED),
        reinterpret_cast<LPARAM>(window.handle));
}

// The answer comes from the Qt widget, so a window without a widget counts as unfocused.
bool HasFocus(const Window& window)
{
    return window.widget && window.widget->hasFocus();
}

void DrawPushButton(CDC& dc, Window& window, bool pushed)
{
    const CRect client = ClientRect(window);
    dc.FillSolidRect(&client, pushed ? RGB(204, 222, 245) : RGB(250, 250, 250));
    CBrush border(HasFocus(window) ? RGB(47, 111, 198) : RGB(173, 178, 186));
    // The border is four filled strips one pixel thick along the inside of the client area. The
    // right and bottom strips start at right - 1 and bottom - 1 because a rectangle's right and
    // bottom edges lie outside it.
    dc.FillRect(CRect(client.left, client.top, client.right, client.top + 1), &border);
    dc.FillRect(CRect(client.left, client.bottom - 1, client.right, client.bottom), &border);
    dc.FillRect(CRect(client.left, client.top, client.left + 1, client.bottom), &border);
    dc.FillRect(CRect(client.right - 1, client.top, client.right, client.bottom), &border);
    dc.SelectObject(ControlFontObject(window));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor((window.style.Get() & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
    // The text moves one pixel right and down while the button is pushed, so the press shows in
    // the caption as well as in the face colour.
    CRect text = client;
    if (pushed)
        text.OffsetRect(1, 1);
    dc.DrawText(window.text.Get(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// A group box only frames and names a group of controls: it takes no input and the mouse passes through it.
LRESULT GroupBoxProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST:
        // Hits go on to what lies beneath, which lets controls inside the frame be clicked even
        // though the group box covers them.
        return HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        const CRect client = ClientRect(window);
        dc->FillRect(&client, AskParentForBrush(window, WM_CTLCOLORSTATIC, reinterpret_cast<HDC>(wParam)));
        return TRUE;
    }
    case WM_PAINT: {
        CPaintDC dc(window.object.Get());
        dc.SelectObject(ControlFontObject(window));
        const CString caption = window.text.Get();
        // DT_CALCRECT draws nothing and shrinks the rectangle to the caption's size. The frame's
        // top is then lowered by half that height, so the line runs through the middle of the
        // text: a caption 16 pixels high puts it at 8.
        CRect captionRect = ClientRect(window);
        captionRect.left += 8;
        dc.DrawText(caption, &captionRect, DT_SINGLELINE | DT_CALCRECT);
        CRect frame = ClientRect(window);
        frame.top += captionRect.Height() / 2;
        dc.Draw3dRect(&frame, RGB(173, 178, 186), RGB(173, 178, 186));
        // The background is painted over the frame line to open a gap for the caption, two pixels
        // wider on each side than the text. Centring the text in the widened rectangle puts it
        // back where it was measured, 8 pixels from the left.
        captionRect.InflateRect(2, 0);
        dc.FillRect(&captionRect, AskParentForBrush(window, WM_CTLCOLORSTATIC, dc.m_hDC));
        dc.SetBkMode(TRANSPARENT);
        // Set after the brush was asked for, since the parent's answer to WM_CTLCOLORSTATIC may
        // have put another text colour on the DC.
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(caption, &captionRect, DT_SINGLELINE | DT_CENTER);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
        return 0;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

// The box at the left, centred across the height; the text after it in the colours the parent chose.
void DrawCheckBox(CDC& dc, Window& window, const ButtonState& state)
{
    constexpr int kBoxSize = 13;
    constexpr int kTextGap = 4;
    const CRect client = ClientRect(window);
    dc.FillRect(&client, AskParentForBrush(window, WM_CTLCOLORSTATIC, dc.m_hDC));
    const bool disabled = (window.style.Get() & WS_DISABLED) != 0;
    // In a client area 21 pixels high the box starts at (21 - 13) / 2 = 4 and ends before 17. A
    // client area lower than 13 gives a negative offset, and the box is cut off at both ends.
    const int top = client.top + (client.Height() - kBoxSize) / 2;
    const CRect box(client.left, top, client.left + kBoxSize, top + kBoxSize);
    dc.FillSolidRect(&box, disabled ? RGB(230, 230, 230) : (state.pushed ? RGB(204, 222, 245) : RGB(255, 255, 255)));
    CBrush frame(disabled ? RGB(173, 178, 186) : RGB(51, 51, 51));
    dc.FrameRect(&box, &frame);
    if (IsRadioButton(window)) {
        // The radio button's ring over the square drawn so far, cleared around it.
        dc.FillRect(&box, AskParentForBrush(window, WM_CTLCOLORSTATIC, dc.m_hDC));
        CBrush face(disabled ? RGB(230, 230, 230) : (state.pushed ? RGB(204, 222, 245) : RGB(255, 255, 255)));
        CPen ring(PS_SOLID, 1, disabled ? RGB(173, 178, 186) : RGB(51, 51, 51));
        CBrush* oldBrush = dc.SelectObject(&face);
        CPen* oldPen = dc.SelectObject(&ring);
        dc.Ellipse(&box);
        if (state.check == BST_CHECKED) {
            // The dot is the 13 pixel box drawn in by 4 on each side, which leaves 5 by 5 in its
            // middle. The null pen keeps the ring's outline off it.
            CBrush dot(disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(33, 33, 33));
            dc.SelectObject(&dot);
            dc.SelectStockObject(NULL_PEN);
            CRect centre = box;
            centre.DeflateRect(4, 4);
            dc.Ellipse(&centre);
            // The dot brush is destroyed at the end of this block and must not still be selected
            // into the DC then, so the face brush takes its place. For the same reason the old pen
            // and brush go back before ring and face are destroyed.
            dc.SelectObject(&face);
        }
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    } else if (state.check == BST_CHECKED) {
        CPen tick(PS_SOLID, 2, disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(33, 33, 33));
        CPen* old = dc.SelectObject(&tick);
        // The tick runs from the left down to its lowest point and up to the right. The offsets, 3
        // to 10 across and 3 to 9 down, keep the two pixel line inside the 13 pixel box.
        const POINT points[] = {{box.left + 3, box.top + 6}, {box.left + 5, box.top + 9}, {box.left + 10, box.top + 3}};
        dc.Polyline(points, 3);
        dc.SelectObject(old);
    }
    dc.SelectObject(ControlFontObject(window));
    // Overrides the text colour the parent may have set when it was asked for the brush. An
    // enabled button keeps the parent's choice.
    if (disabled)
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    CRect text(box.right + kTextGap, client.top, client.right, client.bottom);
    dc.DrawText(window.text.Get(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (HasFocus(window)) {
        // Measures the text that was just drawn: the rectangle shrinks to its width and height,
        // and the lines below centre it again to match DT_VCENTER. With a client height of 21 and
        // text 15 high it runs from 3 to 18, then from 2 to 19 once inflated. The intersection
        // keeps it inside the client area.
        dc.DrawText(window.text.Get(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
        const int height = text.Height();
        text.top = client.top + (client.Height() - height) / 2;
        text.bottom = text.top + height;
        // Round the text's cell, not on it: its letters fill the cell from top to bottom.
        text.InflateRect(1, 1);
        text.IntersectRect(text, client);
        dc.DrawFocusRect(&text);
    }
}

LRESULT ButtonProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The group box shares the class name with the buttons but none of their input, so it is
    // turned away before the button state is used. Its kind is read from the style on each
    // message.
    if ((window.style.Get() & BS_TYPEMASK) == BS_GROUPBOX)
        return GroupBoxProcedure(window, message, wParam, lParam);
    auto& state = window.ControlAs<ButtonState>();
    switch (message) {
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second press of a fast pair arrives as a double click.
    // Treating it as another press keeps quick repeated clicks from losing every second one.
    case WM_LBUTTONDBLCLK:
        if (window.widget)
            window.widget->setFocus(Qt::MouseFocusReason);
        state.tracking = true;
        // With the capture, moves and the release arrive here even when the pointer has left the
        // button. That is what lets the user drag off it to cancel and back again to resume.
        SetCaptureWindow(window.handle);
        SetPushed(window, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state.tracking)
            SetPushed(window, ClientRect(window).PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
        return 0;
    case WM_LBUTTONUP:
        if (state.tracking) {
            // The order matters. Tracking is cleared before the capture is released, so the
            // WM_CAPTURECHANGED that follows finds nothing to cancel, and pushed is read before
            // SetPushed clears it. It is true only if the pointer was over the button at the last
            // move. The click comes last, when the button is already back at rest.
            state.tracking = false;
            const bool click = state.pushed;
            SetPushed(window, false);
            if (CaptureWindow() == window.handle)
                SetCaptureWindow(nullptr);
            if (click)
                Click(window);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Something else took the capture in the middle of a press, so the press is dropped
        // without a click.
        if (state.tracking) {
            state.tracking = false;
            SetPushed(window, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            SetPushed(window, true);
        return 0;
    case WM_KEYUP:
        // The click comes on the release of the space bar, and only if the button is still pushed.
        // A release whose press went to another window, before the focus came here, does nothing.
        if (wParam == VK_SPACE && state.pushed) {
            SetPushed(window, false);
            Click(window);
        }
        return 0;
    case BM_CLICK:
        Click(window);
        return 0;
    case BM_SETSTATE:
        SetPushed(window, wParam != 0);
        return 0;
    case BM_GETSTATE:
        // The check value sits in the low bits and the two flags above it: a checked button that
        // is pushed and has the focus answers 1 + 4 + 8 = 13.
        return state.check | (state.pushed ? BST_PUSHED : 0) | (HasFocus(window) ? BST_FOCUS : 0);
    case BM_GETCHECK:
        return IsCheckBox(window) ? state.check : BST_UNCHECKED;
    case BM_SETCHECK:
        // Values other than BST_CHECKED, the indeterminate one included, clear the check, and
        // buttons that keep no check ignore the message. The rest of a radio group isn't cleared
        // here, as it is by Click, so a program that sets a radio button clears the others itself.
        if (IsCheckBox(window))
            SetCheck(window, wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
        return 0;
    case WM_GETDLGCODE:
        // Radio buttons are asked about first because IsCheckBox is true for them as well. In the
        // other order they would lose DLGC_RADIOBUTTON.
        if (IsRadioButton(window))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (IsCheckBox(window))
            return DLGC_BUTTON;
        return DLGC_BUTTON
            | ((window.style.Get() & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateWindow(window, false);
        return 0;
    case WM_SETTEXT:
        // The default stores the new text and has to run before the repaint, which reads the text
        // back from the window.
        DefaultProcedure(window, message, wParam, lParam);
        InvalidateWindow(window, true);
        return TRUE;
    case WM_ERASEBKGND: {
        if (IsCheckBox(window))
            return TRUE; // the paint fills the background with the parent's colours for its text
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        const CRect client = ClientRect(window);
        dc->FillRect(&client, AskParentForBrush(window, WM_CTLCOLORBTN, reinterpret_cast<HDC>(wParam)));
        return TRUE;
    }
    case WM_PAINT: {
        CPaintDC dc(window.object.Get());
        const DWORD style = window.style.Get();
        if ((style & BS_TYPEMASK) == BS_OWNERDRAW) {
            UINT itemState = 0;
            if (state.pushed)
                itemState |= ODS_SELECTED;
            if (HasFocus(window))
                itemState |= ODS_FOCUS;
            if (style & WS_DISABLED)
                itemState |= ODS_DISABLED;
            // The parent draws the whole face in the button's own DC. The structure lives on the
            // stack and the DC ends with this message, so the parent may use both only while it
            // handles WM_DRAWITEM.
            DRAWITEMSTRUCT drawItem{
                ODT_BUTTON, window.id, 0, ODA_DRAWENTIRE, itemState, window.handle, dc.m_hDC, ClientRect(window), 0};
            Deliver(window.parent, WM_DRAWITEM, window.id, reinterpret_cast<LPARAM>(&drawItem));
        } else if (IsCheckBox(window)) {
            DrawCheckBox(dc, window, state);
        } else {
            DrawPushButton(dc, window, state.pushed);
        }
        return 0;
    }
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

// Statics.

// The static keeps the picture it was given, also when its handle is deleted later.
struct StaticState : ControlState {
    std::shared_ptr<GdiData> image;
    // Kept only to be handed back by STM_SETIMAGE and STM_GETIMAGE. Drawing uses image, so the
    // handle may name an object that has been deleted since.
    HGDIOBJ imageHandle = nullptr;
};

bool ShowsPicture(DWORD style)
{
    const DWORD type = style & SS_TYPEMASK;
    return type == SS_BITMAP || type == SS_ICON;
}

LRESULT StaticProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& state = window.ControlAs<StaticState>();
    switch (message) {
    case WM_NCHITTEST:
        // Without SS_NOTIFY the static lets the mouse through to what lies beneath it, so a label
        // doesn't block clicks meant for the window under it.
        return (window.style.Get() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ERASEBKGND:
        return TRUE; // the paint fills the background
    case WM_PAINT: {
        CPaintDC dc(window.object.Get());
        const CRect client = ClientRect(window);
        dc.FillRect(&client, AskParentForBrush(window, WM_CTLCOLORSTATIC, dc.m_hDC));
        const DWORD style = window.style.Get();
        if ((style & SS_TYPEMASK) == SS_BLACKFRAME) {
            CBrush black(RGB(0, 0, 0));
            dc.FrameRect(&client, &black);
            return 0;
        }
        if (ShowsPicture(style)) {
            if (state.image) {
                QPoint at(0, 0);
                // Icons are centred always, bitmaps only with SS_CENTERIMAGE. A 16 pixel image in
                // a 32 pixel client area starts at 8. One larger than the area starts at a
                // negative offset, so that its middle is what shows: 32 in 20 starts at -6.
                if ((style & SS_CENTERIMAGE) || (style & SS_TYPEMASK) == SS_ICON)
                    at = QPoint((client.Width() - state.image->image.width()) / 2,
                        (client.Height() - state.image->image.height()) / 2);
                DcAccess::DrawImage(dc, at, state.image->image);
            }
            return 0;
        }
        dc.SelectObject(ControlFontObject(window));
        if (style & WS_DISABLED)
            dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        if ((style & SS_TYPEMASK) == SS_CENTER)
            format |= DT_CENTER;
        else if ((style & SS_TYPEMASK) == SS_RIGHT)
            format |= DT_RIGHT;
        if (style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        CRect text = client;
        dc.DrawText(window.text.Get(), &text, format);
        return 0;
    }
    case STM_SETIMAGE: {
        // Other image types are refused and leave the present picture in place. On success the
        // previous handle is returned and not deleted: it stays the caller's to free. If the new
        // handle names no known object, image becomes empty and the paint shows the background
        // alone.
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON)
            return 0;
        const HGDIOBJ old = state.imageHandle;
        state.imageHandle = reinterpret_cast<HGDIOBJ>(lParam);
        state.image = FindGdiObject(reinterpret_cast<HGDIOBJ>(lParam));
        const DWORD style = window.style.Get();
        // A bitmap without SS_CENTERIMAGE makes the static take the picture's size. Icons and
        // centred bitmaps keep the size the window has.
        if (state.image && (style & SS_TYPEMASK) == SS_BITMAP && !(style & SS_CENTERIMAGE))
            SetWindowGeometry(window, QRect(QPoint(), state.image->image.size()), false, true);
        InvalidateWindow(window, true);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(state.imageHandle);
    case WM_SETTEXT:
    case WM_ENABLE:
        DefaultProcedure(window, message, wParam, lParam);
        InvalidateWindow(window, true);
        return TRUE;
    default:
        return DefaultProcedure(window, message, wParam, lParam);
    }
}

// The built-in classes are entered once, in the constructor, and later ones are appended under the
// mutex. The functions below hand out pointers to entries and to their names after the lock is
// released, so an entry must never be removed, moved or renamed once it is in the table.
struct ClassTable {
    ClassTable()
    {
        // A class that keeps state for each window gives a factory for it. The type the factory
        // makes must be the one the class's procedure names in ControlAs, as ButtonProcedure does
        // with ButtonState.
        const auto buttonState = [] { return std::unique_ptr<ControlState>(std::make_unique<ButtonState>()); };
        const auto staticState = [] { return std::unique_ptr<ControlState>(std::make_unique<StaticState>()); };
        classes.push_back(WindowClass{u"MltWnd", CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr, false, false});
        classes.push_back(
            WindowClass{u"#32770", CS_DBLCLKS, nullptr, nullptr, DialogProcedure, nullptr, true, false, true, false});
        classes.push_back(
            WindowClass{u"Button", CS_DBLCLKS, nullptr, nullptr, ButtonProcedure, buttonState, true, false});
        classes.push_back(WindowClass{u"Static", 0, nullptr, nullptr, StaticProcedure, staticState, false, false});
        classes.push_back(
            WindowClass{u"Tooltip", 0, nullptr, nullptr, TooltipProcedure, MakeTooltipState, false, true});
        AddCommonControlClasses(classes);
        classes.push_back(
            WindowClass{u"Edit", CS_DBLCLKS, nullptr, nullptr, EditProcedure, MakeEditState, true, false});
        classes.push_back(WindowClass{.name = u"ComboBox",
            .style = CS_DBLCLKS,
            .procedure = ComboBoxProcedure,
            .makeState = MakeComboBoxState,
            .takesFocus = true,
            .listHasScrollBars = true});
        classes.push_back(WindowClass{
            u"#32768", CS_DBLCLKS, nullptr, nullptr, MenuPopupProcedure, nullptr, false, false, false, true});
    }

    std::mutex mutex;
    std::deque<WindowClass> classes; // addresses stay valid as classes are added
};

// Never destroyed, for windows destroyed during static destruction.
ClassTable& Classes()
{
    // The static's initialisation runs once even when several threads arrive together, so the
    // table needs no lock of its own until it exists.
    static ClassTable& table = *new ClassTable;
    return table;
}

} // namespace

// Names are compared exactly, case included: "Button" is found and "button" is not. The result
// stays valid after the lock is released, because entries are never removed.
const WindowClass* FindWindowClass(LPCTSTR name)
{
    if (!name)
        return nullptr;
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (const WindowClass& windowClass : table.classes) {
        if (windowClass.name == std::u16string_view(name))
            return &windowClass;
    }
    return nullptr;
}

LPCTSTR RegisterWindowClass(UINT style, HCURSOR cursor, HBRUSH background)
{
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (const WindowClass& windowClass : table.classes) {
        // A request with the same style, cursor and background gets the earlier class again, so
        // repeated calls don't let the table grow. The prefix limits the match to generated names;
        // a built-in class with equal values is not reused.
        if (windowClass.name.starts_with(u"Mlt:") && windowClass.style == style && windowClass.cursor == cursor
            && windowClass.background == background)
            return windowClass.name.c_str();
    }
    // The table only grows, so its size gives a number this function has not used before: with 20
    // classes present the next name is "Mlt:20". The returned pointer is into the stored entry,
    // hence the name is read back from the table and not from the local string.
    std::u16string className = u"Mlt:";
    for (const char digit : std::to_string(table.classes.size()))
        className += static_cast<char16_t>(digit);
    table.classes.push_back(WindowClass{className, style, cursor, background, nullptr, nullptr, false, false});
    return table.classes.back().name.c_str();
}

// Gives an existing class a second name with the same procedure, state factory and settings. An
// empty name or one already taken answers null and leaves the table unchanged. The search and the
// insertion share one lock, so two threads can't both enter the same name.
const WindowClass* RegisterWindowClassCopy(const WindowClass& source, std::u16string_view name)
{
    if (name.empty())
        return nullptr;
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (const WindowClass& windowClass : table.classes) {
        if (windowClass.name == name)
            return nullptr;
    }
    WindowClass copy = source;
    copy.name = std::u16string(name);
    table.classes.push_back(std::move(copy));
    return &table.classes.back();
}

// Returns the first match in the order of entry, so for a procedure shared with a copied class the
// original is found, not the copy. A null procedure matches the first class without one.
const WindowClass* FindWindowClassByProcedure(WindowProcedure procedure)
{
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (const WindowClass& windowClass : table.classes) {
        if (windowClass.procedure == procedure)
            return &windowClass;
    }
    return nullptr;
}

LRESULT DefaultProcedure(Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // Nothing may use the window after this call, so the case returns at once.
        DestroyWindowNow(window);
        return 0;
    case WM_PAINT: {
        // Draws nothing, but the paint DC is still opened and closed, since the Windows API
        // expects WM_PAINT to be answered with a BeginPaint and EndPaint pair.
        CPaintDC dc(window.object.Get());
        return 0;
    }
    case WM_ERASEBKGND: {
        // FALSE tells the sender that the background was not erased. A class without a brush
        // leaves that to its own painting.
        if (!window.windowClass->background)
            return FALSE;
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        const CRect client = ClientRect(window);
        dc->FillRect(&client, window.windowClass->background);
        return TRUE;
    }
    case WM_SETCURSOR: {
        // The parent is asked first and ends the matter by returning TRUE. If it falls through to
        // this default it may set a cursor but returns FALSE, and the child then sets its own over
        // it. Hence the FALSE at the end here too.
        if (window.IsChild() && window.parent && Deliver(window.parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The hit code is the low word of lParam and is read as signed, because some codes are
        // negative: HTERROR is -2 and would otherwise appear as 65534.
        const auto hit = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        if (hit == HTCLIENT)
            SetCursor(window.windowClass->cursor ? window.windowClass->cursor : LoadCursor(nullptr, IDC_ARROW));
        else
            SetCursor(LoadCursor(nullptr, NonClientCursor(hit)));
        return FALSE;
    }
    // The non-client model (impl/NonClient.cpp), with the window's own scroll bars in it.
    case WM_NCHITTEST: {
        const QPoint screen(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        const LRESULT bar = ScrollBarHitTest(window, screen);
        return bar != HTCLIENT ? bar : DefaultNcHitTest(window, screen);
    }
    case WM_NCCALCSIZE: {
        // The Windows API sends two forms of this message: with a nonzero wParam, lParam points to
        // NCCALCSIZE_PARAMS, whose first rectangle is the one to adjust; otherwise it points to a
        // bare RECT. Both are changed in place.
        RECT* rect = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (rect)
            DefaultNcCalcSize(window, *rect);
        return 0;
    }
    case WM_NCPAINT:
        DefaultNcPaint(window);
        return 0;
    case WM_NCACTIVATE:
        return DefaultNcActivate(window, wParam != 0);
    case WM_NCLBUTTONDOWN:
        // A press on one of the window's own scroll bars is given to the widget, which runs it
        // from there. Other areas, and windows without a widget, go on to the default for the
        // non-client area.
        if ((wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL)) && window.widget) {
            window.widget->BeginScrollBarPress(wParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ,
                QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        }
        return DefaultNcButtonDown(
            window, static_cast<LRESULT>(wParam), QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    case WM_NCLBUTTONUP:
        return DefaultNcButtonUp(window, static_cast<LRESULT>(wParam));
    case WM_NCLBUTTONDBLCLK:
        return DefaultNcDoubleClick(window, static_cast<LRESULT>(wParam));
    case WM_NCMOUSEMOVE:
        return DefaultNcMouseMove(window, static_cast<LRESULT>(wParam));
    case WM_SYSCOMMAND:
        return DefaultSysCommand(window, wParam, lParam);
    case WM_SYSCHAR:
    case WM_SYSKEYDOWN:
        return DefaultSystemKey(window, message, wParam);
    case WM_SETTEXT:
        window.text.Set(lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString());
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        const CString text = window.text.Get();
        // wParam counts the terminating null, so at most wParam - 1 characters are copied:
        // "Cancel" with a buffer of 5 gives "Canc", the null, and an answer of 4. The answer never
        // counts the null.
        const int count = std::min(text.GetLength(), static_cast<int>(wParam) - 1);
        std::copy_n(text.GetString(), count, buffer);
        buffer[count] = 0;
        return count;
    }
    case WM_GETTEXTLENGTH:
        return window.text.Get().GetLength();
    case WM_SETFONT:
        // The window keeps a shared pointer to the font's data, so the data lives on while the
        // window uses it. WM_GETFONT makes its answer from that pointer, and it is null when no
        // font is set.
        window.font.Set(FindGdiObject(reinterpret_cast<HGDIOBJ>(wParam)));
        if (LOWORD(static_cast<std::uintptr_t>(lParam)))
            InvalidateWindow(window, true);
        return 0;
    case WM_GETFONT: {
        const std::shared_ptr<GdiData> font = window.font.Get();
        return reinterpret_cast<LRESULT>(font ? HandleOf(font.get()) : nullptr);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // Edits and lists stand on the window colour, the rest on the button face. The same choice
        // is used for the DC's background colour and for the brush, so the cells behind the text
        // match the area around them. The brush is the system's, and the receiver must not delete
        // it.
        const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_MOUSEWHEEL:
        // Unhandled wheel turns go to the parent, as scrolling containers expect.
        return window.IsChild() ? Deliver(window.parent, message, wParam, lParam) : 0;
    default:
        return 0;
    }
}

} // namespace mlt::gui::impl
