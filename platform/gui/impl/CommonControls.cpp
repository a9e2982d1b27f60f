/*
 * Holds the table that makes the control procedures known as window classes, and the helpers those
 * procedures share. A helper takes the window or the few numbers it needs and leaves lasting
 * values with the caller, such as the wheel's remainder or the repeat timer. Control notices go
 * through the template in the header, which fills the NMHDR and delivers WM_NOTIFY to the parent.
 * Fonts fall back to the system font, and scroll targets and check box states are worked out as
 * plain values that the caller then stores.
 */
#include "impl/CommonControls.h"

#include "DC.h"
#include "Gdi.h"
#include "ImageList.h"
#include "impl/GdiData.h"
#include "impl/Hosted.h"
#include "impl/ImageLists.h"
#include "impl/LabelEdit.h"
#include "impl/QtConvert.h"
#include "impl/WindowWidget.h"

#include <QTimer>

#include <algorithm>

namespace mlt::gui::impl {

// Each row becomes one WindowClass, filled by position, so the order of values in the push_back
// must follow that struct's fields. Appending to a deque leaves references to classes already in
// it valid.
void AddCommonControlClasses(std::deque<WindowClass>& classes)
{
    struct Control {
        const char16_t* name;
        UINT style;
        WindowProcedure procedure;
        std::unique_ptr<ControlState> (*makeState)();
        bool takesFocus;
    };
    static constexpr Control kControls[] = {
        {u"ScrollBar", 0, ScrollBarProcedure, MakeScrollBarState, false},
        {u"SysTreeView32", CS_DBLCLKS, TreeViewProcedure, MakeTreeViewState, true},
        {u"MltLabelEdit", 0, LabelEditProcedure, MakeLabelEditState, true},
        {u"SysListView32", CS_DBLCLKS, ListViewProcedure, MakeListViewState, true},
        {u"SysTabControl32", 0, TabControlProcedure, MakeTabControlState, true},
        {u"msctls_trackbar32", 0, TrackbarProcedure, MakeTrackbarState, true},
        {u"msctls_updown32", 0, UpDownProcedure, MakeUpDownState, false},
        {u"msctls_progress32", 0, ProgressProcedure, MakeProgressState, false},
        {u"SysDateTimePick32", 0, DatePickerProcedure, MakeDatePickerState, true},
        {u"MltHostedWidget", 0, HostingProcedure, MakeHostedState, true},
    };
    for (const Control& control : kControls) {
        classes.push_back(WindowClass{control.name, control.style, nullptr, nullptr, control.procedure,
            control.makeState, control.takesFocus, false});
    }
}

LRESULT NotifyParent(Window& window, UINT code)
{
    // The zeroed header is the whole record here; the three-argument call picks the template,
    // which fills it in.
    NMHDR header{};
    return NotifyParent(window, code, header);
}

std::shared_ptr<GdiData> ControlFont(const Window& window)
{
    const std::shared_ptr<GdiData> font = window.font.Get();
    return font ? font : SystemFont();
}

CFont* ControlFontObject(const Window& window)
{
    HGDIOBJ handle = HandleOf(ControlFont(window).get());
    if (!handle)
        handle = HandleOf(SystemFont().get());
    return CFont::FromHandle(reinterpret_cast<HFONT>(handle));
}

void MakeBold(const Window& window, CFont& bold)
{
    // The shared pointer keeps the font data alive while its LOGFONT is copied and its metrics are
    // read.
    const std::shared_ptr<GdiData> font = ControlFont(window);
    LOGFONT logFont = font->logFont;
    logFont.lfWeight = FW_BOLD;
    // A zero height would let GDI pick a default size, so the font's measured height stands in.
    // The minus sign asks for a character height instead of a cell height.
    if (!logFont.lfHeight)
        logFont.lfHeight = -font->metrics.height;
    bold.CreateFontIndirect(&logFont);
}

COLORREF ColourOr(COLORREF colour, int systemColour)
{
    return colour == CLR_NONE || colour == CLR_DEFAULT ? GetSysColor(systemColour) : colour;
}

QSize ImageListSize(HIMAGELIST list)
{
    int cx = 0;
    int cy = 0;
    // A failed query gives QSize(), which is invalid rather than 0 by 0, so a caller can tell it
    // with isValid().
    return ImageList_GetIconSize(list, &cx, &cy) ? QSize(cx, cy) : QSize();
}

void TakeFocus(Window& window)
{
    if (window.widget && FocusWindow() != window.handle)
        window.widget->setFocus(Qt::MouseFocusReason);
}

// Moves are passed on whether or not a button is down, and the release call also runs when the
// capture is lost, so move and up must cope with nothing being held.
bool HandleHeldButton(Window& window, UINT message, LPARAM lParam, const HeldButtonCalls& calls)
{
    const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A disabled control still reports the press as handled; it just starts nothing.
        if (!(window.style.Get() & WS_DISABLED))
            calls.down(window, point);
        return true;
    case WM_MOUSEMOVE:
        calls.move(window, point);
        return true;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        calls.up(window);
        return true;
    default:
        return false;
    }
}

void StartRepeating(QTimer& timer, HWND handle, int firstMs, int intervalMs, void (*step)(Window& window))
{
    // Drops the connection of an earlier hold; otherwise one timeout would run both the old step
    // and the new one.
    timer.disconnect();
    QObject::connect(&timer, &QTimer::timeout, [&timer, handle, intervalMs, step] {
        if (const WindowPtr live = FindWindowPtr(handle)) {
            // The interval is set before the step runs, so the timer isn't touched again if the
            // step stops it or destroys the window that owns it.
            timer.setInterval(intervalMs);
            step(*live);
        }
    });
    timer.start(firstMs);
}

int WheelNotches(int& rest, WPARAM wParam)
{
    // The cast to short keeps the sign of a turn towards the user. With WHEEL_DELTA 120, turns of
    // 50 and 80 give 0 notches with rest 50, then 1 notch with rest 10; a turn of -130 from rest 0
    // gives -1 and leaves -10.
    rest += static_cast<short>(HIWORD(wParam));
    const int notches = rest / WHEEL_DELTA;
    rest -= notches * WHEEL_DELTA;
    return notches;
}

std::optional<LRESULT> ItemControlMessage(Window& window, UINT message, WPARAM wParam, COLORREF background)
{
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        NotifyParent(window, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        InvalidateWindow(window, false);
        return 0;
    case WM_ERASEBKGND:
        CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(ToRect(window.ClientRect()), background);
        // TRUE says the background is already erased.
        return TRUE;
    default:
        return std::nullopt;
    }
}

void MakeCheckBoxImages(CImageList& list)
{
    constexpr int kSide = 16;
    constexpr COLORREF kKey = RGB(255, 0, 255);
    list.Create(kSide, kSide, ILC_COLOR32 | ILC_MASK, 3, 0);
    for (int image = 0; image < 3; ++image) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, kSide, kSide);
        CBitmap* old = dc.SelectObject(&bitmap);
        // Image 0 stays wholly in the key colour, which Add turns into the mask, so it shows
        // nothing; the other two have the box drawn over it.
        dc.FillSolidRect(0, 0, kSide, kSide, kKey);
        if (image > 0) {
            CRect box(1, 1, 14, 14);
            dc.DrawFrameControl(box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (image == 2 ? DFCS_CHECKED : 0));
        }
        // The bitmap must be out of the DC before the image list reads it.
        dc.SelectObject(old);
        list.Add(&bitmap, kKey);
    }
}

UINT NextStateImage(UINT state, HIMAGELIST list)
{
    const auto data = FindImageList(list);
    const UINT count = data ? static_cast<UINT>(data->images.size()) : 0;
    // Fewer than two images leave nothing to step through, and a count of 1 would make the
    // remainder below divide by zero.
    if (count < 2)
        return state;
    // An item without a state image counts as unchecked.
    const UINT current = std::max(1U, (state & 0xF000) >> 12);
    // Steps through 1 to count - 1 and skips the blank image 0. With three images, 1 gives 1 % 2 +
    // 1 = 2 and 2 gives 2 % 2 + 1 = 1.
    const UINT next = current % (count - 1) + 1;
    // Only bits 12 to 15 hold the image index; the item's other state bits pass through unchanged.
    return (state & ~0xF000U) | INDEXTOSTATEIMAGEMASK(next);
}

int ScrolledTo(UINT code, int current, int line, int page, int last, int thumb)
{
    int target = current;
    switch (code) {
    case SB_LINEUP:
        target = current - line;
        break;
    case SB_LINEDOWN:
        target = current + line;
        break;
    case SB_PAGEUP:
        // A page counts as at least 1, so paging still moves when the view is too small for a
        // whole row.
        target = current - std::max(page, 1);
        break;
    case SB_PAGEDOWN:
        target = current + std::max(page, 1);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        target = thumb;
        break;
    case SB_TOP:
        target = 0;
        break;
    case SB_BOTTOM:
        target = last;
        break;
    default:
        break;
    }
    // Codes without a case also end here, which pulls a current position past the end back into
    // range. Paging up by 5 from 2 gives -3, then 0. A negative last becomes 0, since std::clamp
    // needs its upper bound no lower than its lower one.
    return std::clamp(target, 0, std::max(last, 0));
}

} // namespace mlt::gui::impl
