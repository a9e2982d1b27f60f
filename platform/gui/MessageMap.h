/*
 * Builds message map entries whose last field is a thunk: a function template instantiated for one
 * handler. The thunks share one signature, so handlers with quite different parameters fit in one
 * table. When an entry matches, its thunk casts the target to the handler's class, unpacks wParam
 * and lParam and calls the handler. What it returns is the handler's own result, a fixed 0, or
 * TRUE for a notification or reflected command that counts as dealt with. The macros at the end
 * choose the thunk and fill in the message, notification code and id range.
 */
#pragma once
// The entries of message maps, each tied to a handler with the framework's name and parameters:
//
//   BEGIN_MESSAGE_MAP(CCaptionDlg, CDialog)
//       ON_WM_CREATE()
//       ON_WM_ERASEBKGND()
//       ON_COMMAND(1542, &CCaptionDlg::OnCaptionClose)
//   END_MESSAGE_MAP()
//
// Each entry binds its handler at compile time; the thunks below unpack the message's parameters.

#include "Rect.h"
#include "WinUser.h"

class CWnd;
class CDC;
class CScrollBar;
class CMenu;
class CCmdUI;

namespace mlt::gui::msg {

// Left undefined on purpose for everything but the member function pointers matched below, so an
// entry given a free function or a const member function does not compile.
template <typename T>
struct MemberOf;
template <typename R, typename C, typename... A>
struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
// The class that declares the handler, which need not be the class of the map: for an inherited
// handler, &Derived::OnX has the type of a pointer to a member of the base.
template <auto Handler>
using Owner = typename MemberOf<decltype(Handler)>::type;

// The cast is not checked at run time. The target must be an object of the handler's class, which
// holds as long as a map is used only for objects of its own class or of classes derived from it.
template <auto Handler>
auto& Target(CCmdTarget& target)
{
    return static_cast<Owner<Handler>&>(target);
}

// The halves are read as signed 16-bit numbers, since a point may lie left of or above the origin:
// a low word of 0xFFF6 gives x = -10, where LOWORD would give 65526.
inline CPoint PointOf(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

CDC* DcOf(WPARAM wParam);
// Takes a plain number because the window handle comes in wParam for some messages and in lParam
// for others.
CWnd* WndOf(std::uintptr_t handle);
CMenu* MenuOf(std::uintptr_t handle);

// For handlers without parameters. Whatever the message carries is dropped, so such a handler has
// to ask the window for anything it needs to know.
template <auto Handler>
LRESULT Void(CCmdTarget& t, const MessageParams&)
{
    (Target<Handler>(t).*Handler)();
    return 0;
}

// The handler's result must reach Windows: -1 from a WM_CREATE handler makes the creation of the
// window fail, 0 lets it go on.
template <auto Handler>
LRESULT Create(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(reinterpret_cast<LPCREATESTRUCT>(m.lParam));
}

// A nonzero result tells Windows that the background is done; with zero it stays marked for
// erasing.
template <auto Handler>
LRESULT EraseBkgnd(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(DcOf(m.wParam));
}

// The point is in screen coordinates, unlike that of the client mouse messages, and the result is
// one of the HT codes.
template <auto Handler>
LRESULT NcHitTest(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(PointOf(m.lParam));
}

// The handler gets the timer's id, which tells apart several timers of one window.
template <auto Handler>
LRESULT Timer(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT_PTR>(m.wParam));
    return 0;
}

// wParam says how the window was sized (SIZE_MINIMIZED and so on); lParam packs the new client
// size, so 0x02580320 is 800 wide and 600 high.
template <auto Handler>
LRESULT Size(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT>(m.wParam), GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    return 0;
}

// Shared by the client-area mouse messages: wParam holds the MK_ flags of keys and buttons held
// down, and the point is in client coordinates.
template <auto Handler>
LRESULT Mouse(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT>(m.wParam), PointOf(m.lParam));
    return 0;
}

// The low word of lParam is the hit-test code and the high word the mouse message that caused the
// call. The result is passed on because TRUE stops further processing of the cursor.
template <auto Handler>
LRESULT SetCursor(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(
        WndOf(m.wParam), LOWORD(static_cast<std::uintptr_t>(m.lParam)), HIWORD(static_cast<std::uintptr_t>(m.lParam)));
}

template <auto Handler>
LRESULT CtlColor(CCmdTarget& t, const MessageParams& m)
{
    // The kind is the distance from the first message of the WM_CTLCOLOR family, so
    // WM_CTLCOLORMSGBOX gives 0 and WM_CTLCOLORSTATIC gives 6. This needs m.message to be the
    // message of that family, although the entry itself is listed under WM_CTLCOLOR.
    const UINT kind = m.message - WM_CTLCOLORMSGBOX;
    return reinterpret_cast<LRESULT>(
        (Target<Handler>(t).*Handler)(DcOf(m.wParam), WndOf(static_cast<std::uintptr_t>(m.lParam)), kind));
}

// The raw form: the handler unpacks both parameters itself and its result is returned unchanged.
template <auto Handler>
LRESULT Message(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(m.wParam, m.lParam);
}

// Notifications, reflection and scrolling.

// What a WM_NOTIFY entry is called with: the header and where its handler leaves the notification's result.
// Entries of notifications and reflected commands return TRUE when they dealt with the message.
struct NotifyCall {
    // The notification as the control sent it; a handler casts it to the larger structure that
    // belongs to the code.
    NMHDR* header;
    // Separate from the thunk's return value, which says only whether the message was dealt with.
    LRESULT* result;
};

// For these entries lParam must hold the address of a NotifyCall, not the NMHDR pointer that
// WM_NOTIFY carries in Windows. The code that dispatches the message has to wrap the header first,
// and the NotifyCall must outlive the call.
inline NotifyCall& NotifyOf(const MessageParams& m)
{
    return *reinterpret_cast<NotifyCall*>(m.lParam);
}

// The control that sent a scroll message, whatever its class, as the framework hands it over (null for a
// window's own scroll bars).
CScrollBar* ScrollBarOf(LPARAM lParam);

// The message counts as dealt with whatever the handler does, so a handler that may want to
// decline needs NotifyEx.
template <auto Handler>
LRESULT Notify(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(NotifyOf(m).header, NotifyOf(m).result);
    return TRUE;
}

// The handler's own return value decides whether the message was dealt with; FALSE leaves it open
// to others.
template <auto Handler>
LRESULT NotifyEx(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(NotifyOf(m).header, NotifyOf(m).result);
}

template <auto Handler>
LRESULT NotifyRange(CCmdTarget& t, const MessageParams& m)
{
    // One handler serves several controls, so it is told the id of the sender, taken from the
    // header.
    NMHDR* header = NotifyOf(m).header;
    (Target<Handler>(t).*Handler)(static_cast<UINT>(header->idFrom), header, NotifyOf(m).result);
    return TRUE;
}

// The handler belongs to the control that sent the command, so it needs neither id nor window.
// TRUE keeps the command from going further.
template <auto Handler>
LRESULT ControlReflect(CCmdTarget& t, const MessageParams&)
{
    (Target<Handler>(t).*Handler)();
    return TRUE;
}

// As ControlReflect, but the handler decides: FALSE means the command was not dealt with.
template <auto Handler>
LRESULT ControlReflectEx(CCmdTarget& t, const MessageParams&)
{
    return (Target<Handler>(t).*Handler)();
}

// The low word of wParam is the command's id, which the handler needs to tell the commands of its
// range apart.
template <auto Handler>
LRESULT CommandRange(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(LOWORD(m.wParam));
    return 0;
}

// Finds the kind as CtlColor does, so m.message must be the plain WM_CTLCOLOR message here too,
// without WM_REFLECT_BASE added. No window is passed, since the handler's object is the control
// itself.
template <auto Handler>
LRESULT CtlColorReflect(CCmdTarget& t, const MessageParams& m)
{
    return reinterpret_cast<LRESULT>((Target<Handler>(t).*Handler)(DcOf(m.wParam), m.message - WM_CTLCOLORMSGBOX));
}

// The low word is the SB_ code. The high word is a position only for SB_THUMBPOSITION and
// SB_THUMBTRACK, and being 16 bits wide it cannot hold one above 65535.
template <auto Handler>
LRESULT Scroll(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(LOWORD(m.wParam), HIWORD(m.wParam), ScrollBarOf(m.lParam));
    return 0;
}

// The distance has to be cast to short to keep its sign: a high word of 0xFF88 is -120, one notch
// towards the user, and would otherwise read as 65416. The point is in screen coordinates.
template <auto Handler>
LRESULT MouseWheel(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)), PointOf(m.lParam));
}

// Frames, keyboard, menus and drag and drop.

template <auto Handler>
LRESULT Key(CCmdTarget& t, const MessageParams& m)
{
    // The low word is the repeat count and the high word holds the scan code and key flags:
    // 0x001E0001 gives a count of 1 and flags of 0x1E.
    const auto data = static_cast<std::uintptr_t>(m.lParam);
    (Target<Handler>(t).*Handler)(static_cast<UINT>(m.wParam), LOWORD(data), HIWORD(data));
    return 0;
}

// For handlers that take nothing but answer with a value; the cast lets them return another
// integer type, such as UINT.
template <auto Handler>
LRESULT Result(CCmdTarget& t, const MessageParams&)
{
    return static_cast<LRESULT>((Target<Handler>(t).*Handler)());
}

// The handler answers by changing the structure in place. When the first argument is FALSE,
// Windows passes a single RECT, so only the first rectangle of the structure may be touched then.
template <auto Handler>
LRESULT NcCalcSize(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<BOOL>(m.wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(m.lParam));
    return 0;
}

// The result matters when the window is being deactivated: FALSE prevents the change.
template <auto Handler>
LRESULT NcActivate(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(static_cast<BOOL>(m.wParam));
}

// Unpacks as Mouse does, but the values mean something else: wParam is a hit-test code such as
// HTCAPTION, and the point is in screen coordinates.
template <auto Handler>
LRESULT NcMouse(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT>(m.wParam), PointOf(m.lParam));
    return 0;
}

// The command is passed on unmasked. Windows uses its low four bits internally, so a handler must
// compare (id & 0xFFF0) with the SC_ values.
template <auto Handler>
LRESULT SysCommand(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT>(m.wParam), m.lParam);
    return 0;
}

// For messages whose lParam points to a structure that the handler reads or changes in place; the
// type is a second template argument.
template <auto Handler, typename Record>
LRESULT RecordOf(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(reinterpret_cast<Record*>(m.lParam));
    return 0;
}

// The low word is the WA_ state and the high word is nonzero for a minimized window. The window in
// between is the one losing or gaining activation in exchange.
template <auto Handler>
LRESULT Activate(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(LOWORD(m.wParam), WndOf(static_cast<std::uintptr_t>(m.lParam)), HIWORD(m.wParam));
    return 0;
}

// The new position of the client area; signed, because a window can stand left of or above the
// primary monitor.
template <auto Handler>
LRESULT Move(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    return 0;
}

template <auto Handler>
LRESULT InitMenuPopup(CCmdTarget& t, const MessageParams& m)
{
    // The low word is the position of the item that opens the menu; the high word is nonzero for
    // the window menu.
    const auto data = static_cast<std::uintptr_t>(m.lParam);
    (Target<Handler>(t).*Handler)(MenuOf(m.wParam), LOWORD(data), HIWORD(data));
    return 0;
}

// The low word of wParam is the character typed and the high word the kind of menu. The result
// carries an MNC_ action in its high word and an item in its low word, so it must not be reduced
// to a BOOL.
template <auto Handler>
LRESULT MenuChar(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(
        LOWORD(m.wParam), HIWORD(m.wParam), MenuOf(static_cast<std::uintptr_t>(m.lParam)));
}

// wParam is the control's id, or 0 when the item belongs to a menu. The handler writes the size
// into the structure.
template <auto Handler>
LRESULT MeasureItem(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<int>(m.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam));
    return 0;
}

// The drop handle goes to the handler as it came; the thunk does not release it.
template <auto Handler>
LRESULT DropFiles(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(reinterpret_cast<HDROP>(m.wParam));
    return 0;
}

// Here lParam holds a CCmdUI pointer, where a WM_COMMAND from Windows has a control's handle. The
// code CN_UPDATE_COMMAND_UI in the entry is what keeps the two apart.
template <auto Handler>
LRESULT UpdateCommandUi(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(reinterpret_cast<CCmdUI*>(m.lParam));
    return 0;
}

template <auto Handler>
LRESULT MessageVoid(CCmdTarget& t, const MessageParams&)
{
    (Target<Handler>(t).*Handler)();
    return 0;
}

} // namespace mlt::gui::msg

// An entry for a message without code or id, hence the three zeros. The leading :: lets the macro
// be used inside any namespace, and the trailing comma lets entries follow one another in the
// table.
#define MLT_ON_MESSAGE_ENTRY(message, thunk, handler) {message, 0, 0, 0, &::mlt::gui::msg::thunk<handler>},

// The ON_WM_ entries fix the handler's name through ThisClass, which must name the class of the
// map where the macro is expanded.
#define ON_WM_CREATE() MLT_ON_MESSAGE_ENTRY(WM_CREATE, Create, &ThisClass::OnCreate)
#define ON_WM_DESTROY() MLT_ON_MESSAGE_ENTRY(WM_DESTROY, Void, &ThisClass::OnDestroy)
#define ON_WM_PAINT() MLT_ON_MESSAGE_ENTRY(WM_PAINT, Void, &ThisClass::OnPaint)
#define ON_WM_ERASEBKGND() MLT_ON_MESSAGE_ENTRY(WM_ERASEBKGND, EraseBkgnd, &ThisClass::OnEraseBkgnd)
#define ON_WM_NCHITTEST() MLT_ON_MESSAGE_ENTRY(WM_NCHITTEST, NcHitTest, &ThisClass::OnNcHitTest)
#define ON_WM_TIMER() MLT_ON_MESSAGE_ENTRY(WM_TIMER, Timer, &ThisClass::OnTimer)
#define ON_WM_SIZE() MLT_ON_MESSAGE_ENTRY(WM_SIZE, Size, &ThisClass::OnSize)
#define ON_WM_CLOSE() MLT_ON_MESSAGE_ENTRY(WM_CLOSE, Void, &ThisClass::OnClose)
#define ON_WM_MOUSEMOVE() MLT_ON_MESSAGE_ENTRY(WM_MOUSEMOVE, Mouse, &ThisClass::OnMouseMove)
#define ON_WM_LBUTTONDOWN() MLT_ON_MESSAGE_ENTRY(WM_LBUTTONDOWN, Mouse, &ThisClass::OnLButtonDown)
#define ON_WM_LBUTTONUP() MLT_ON_MESSAGE_ENTRY(WM_LBUTTONUP, Mouse, &ThisClass::OnLButtonUp)
#define ON_WM_MOUSEHOVER() MLT_ON_MESSAGE_ENTRY(WM_MOUSEHOVER, Mouse, &ThisClass::OnMouseHover)
#define ON_WM_MOUSELEAVE() MLT_ON_MESSAGE_ENTRY(WM_MOUSELEAVE, Void, &ThisClass::OnMouseLeave)
#define ON_WM_SETCURSOR() MLT_ON_MESSAGE_ENTRY(WM_SETCURSOR, SetCursor, &ThisClass::OnSetCursor)
// One entry stands for the whole family of colour messages; the kind passed to OnCtlColor tells
// them apart.
#define ON_WM_CTLCOLOR() MLT_ON_MESSAGE_ENTRY(WM_CTLCOLOR, CtlColor, &ThisClass::OnCtlColor)
// The handler is written out in full and must have the form LRESULT OnX(WPARAM, LPARAM).
#define ON_MESSAGE(message, handler) MLT_ON_MESSAGE_ENTRY(message, Message, handler)
// A single id is a range whose first and last are the same, so both ends of a range belong to it.
#define ON_COMMAND(id, handler)                                                                                        \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), &::mlt::gui::msg::Void<handler>},
// BN_CLICKED is 0, so this builds the same entry as ON_COMMAND, and either one catches a click of
// a button with that id.
#define ON_BN_CLICKED(id, handler)                                                                                     \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), static_cast<UINT>(id), &::mlt::gui::msg::Void<handler>},

// Notifications, reflection and scrolling.
#define ON_NOTIFY(code, id, handler)                                                                                   \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),                                 \
        &::mlt::gui::msg::Notify<handler>},
// The code is the same for the whole range; only the ids vary.
#define ON_NOTIFY_RANGE(code, firstId, lastId, handler)                                                                \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(firstId), static_cast<UINT>(lastId),                        \
        &::mlt::gui::msg::NotifyRange<handler>},
// The control handles its own notification; the parent does not see it.
#define ON_NOTIFY_REFLECT(code, handler)                                                                               \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, &::mlt::gui::msg::Notify<handler>},
// The same, but the parent still gets it when the handler returns FALSE.
#define ON_NOTIFY_REFLECT_EX(code, handler)                                                                            \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0, &::mlt::gui::msg::NotifyEx<handler>},
// The ids are 0 because the entry stands in the map of the control itself. Adding WM_REFLECT_BASE
// keeps it apart from commands that the control receives from its own children.
#define ON_CONTROL_REFLECT(code, handler)                                                                              \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, &::mlt::gui::msg::ControlReflect<handler>},
// For a control that wants to see the command and may still leave it to the parent by returning
// FALSE.
#define ON_CONTROL_REFLECT_EX(code, handler)                                                                           \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0, &::mlt::gui::msg::ControlReflectEx<handler>},
// A control's command notification (BN_CLICKED, EN_CHANGE ...) at its parent.
#define ON_CONTROL(code, id, handler)                                                                                  \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),                                \
        &::mlt::gui::msg::Void<handler>},
// Takes firstId to lastId with both ends: 100 and 109 cover ten commands.
#define ON_COMMAND_RANGE(firstId, lastId, handler)                                                                     \
    {WM_COMMAND, 0, static_cast<UINT>(firstId), static_cast<UINT>(lastId), &::mlt::gui::msg::CommandRange<handler>},
// HBRUSH CtlColor(CDC*, UINT kind): a brush chosen by the control itself; null leaves the choice to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    MLT_ON_MESSAGE_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, CtlColorReflect, &ThisClass::CtlColor)
// Both directions share one thunk; the handler's name alone says which it is.
#define ON_WM_HSCROLL() MLT_ON_MESSAGE_ENTRY(WM_HSCROLL, Scroll, &ThisClass::OnHScroll)
#define ON_WM_VSCROLL() MLT_ON_MESSAGE_ENTRY(WM_VSCROLL, Scroll, &ThisClass::OnVScroll)
#define ON_WM_MOUSEWHEEL() MLT_ON_MESSAGE_ENTRY(WM_MOUSEWHEEL, MouseWheel, &ThisClass::OnMouseWheel)
#define ON_WM_LBUTTONDBLCLK() MLT_ON_MESSAGE_ENTRY(WM_LBUTTONDBLCLK, Mouse, &ThisClass::OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() MLT_ON_MESSAGE_ENTRY(WM_RBUTTONDOWN, Mouse, &ThisClass::OnRButtonDown)
#define ON_WM_RBUTTONUP() MLT_ON_MESSAGE_ENTRY(WM_RBUTTONUP, Mouse, &ThisClass::OnRButtonUp)
// Frames, keyboard, menus and drag and drop.
#define ON_WM_KEYDOWN() MLT_ON_MESSAGE_ENTRY(WM_KEYDOWN, Key, &ThisClass::OnKeyDown)
#define ON_WM_KEYUP() MLT_ON_MESSAGE_ENTRY(WM_KEYUP, Key, &ThisClass::OnKeyUp)
#define ON_WM_CHAR() MLT_ON_MESSAGE_ENTRY(WM_CHAR, Key, &ThisClass::OnChar)
#define ON_WM_SYSKEYDOWN() MLT_ON_MESSAGE_ENTRY(WM_SYSKEYDOWN, Key, &ThisClass::OnSysKeyDown)
#define ON_WM_SYSKEYUP() MLT_ON_MESSAGE_ENTRY(WM_SYSKEYUP, Key, &ThisClass::OnSysKeyUp)
#define ON_WM_SYSCHAR() MLT_ON_MESSAGE_ENTRY(WM_SYSCHAR, Key, &ThisClass::OnSysChar)
// The result is a set of DLGC_ flags naming the keys the control wants for itself in a dialog.
#define ON_WM_GETDLGCODE() MLT_ON_MESSAGE_ENTRY(WM_GETDLGCODE, Result, &ThisClass::OnGetDlgCode)
#define ON_WM_NCCALCSIZE() MLT_ON_MESSAGE_ENTRY(WM_NCCALCSIZE, NcCalcSize, &ThisClass::OnNcCalcSize)
#define ON_WM_NCPAINT() MLT_ON_MESSAGE_ENTRY(WM_NCPAINT, Void, &ThisClass::OnNcPaint)
#define ON_WM_NCACTIVATE() MLT_ON_MESSAGE_ENTRY(WM_NCACTIVATE, NcActivate, &ThisClass::OnNcActivate)
#define ON_WM_NCLBUTTONDOWN() MLT_ON_MESSAGE_ENTRY(WM_NCLBUTTONDOWN, NcMouse, &ThisClass::OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() MLT_ON_MESSAGE_ENTRY(WM_NCLBUTTONUP, NcMouse, &ThisClass::OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() MLT_ON_MESSAGE_ENTRY(WM_NCLBUTTONDBLCLK, NcMouse, &ThisClass::OnNcLButtonDblClk)
#define ON_WM_NCMOUSEMOVE() MLT_ON_MESSAGE_ENTRY(WM_NCMOUSEMOVE, NcMouse, &ThisClass::OnNcMouseMove)
#define ON_WM_SYSCOMMAND() MLT_ON_MESSAGE_ENTRY(WM_SYSCOMMAND, SysCommand, &ThisClass::OnSysCommand)
// Written out in full, like the next one, because RecordOf needs the structure's type as well and
// the common macro passes only the handler.
#define ON_WM_GETMINMAXINFO()                                                                                          \
    {WM_GETMINMAXINFO, 0, 0, 0, &::mlt::gui::msg::RecordOf<&ThisClass::OnGetMinMaxInfo, MINMAXINFO>},
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    {WM_WINDOWPOSCHANGING, 0, 0, 0, &::mlt::gui::msg::RecordOf<&ThisClass::OnWindowPosChanging, WINDOWPOS>},
#define ON_WM_ACTIVATE() MLT_ON_MESSAGE_ENTRY(WM_ACTIVATE, Activate, &ThisClass::OnActivate)
#define ON_WM_MOVE() MLT_ON_MESSAGE_ENTRY(WM_MOVE, Move, &ThisClass::OnMove)
#define ON_WM_INITMENUPOPUP() MLT_ON_MESSAGE_ENTRY(WM_INITMENUPOPUP, InitMenuPopup, &ThisClass::OnInitMenuPopup)
#define ON_WM_MENUCHAR() MLT_ON_MESSAGE_ENTRY(WM_MENUCHAR, MenuChar, &ThisClass::OnMenuChar)
#define ON_WM_MEASUREITEM() MLT_ON_MESSAGE_ENTRY(WM_MEASUREITEM, MeasureItem, &ThisClass::OnMeasureItem)
#define ON_WM_DROPFILES() MLT_ON_MESSAGE_ENTRY(WM_DROPFILES, DropFiles, &ThisClass::OnDropFiles)
// Like ON_MESSAGE, but for a handler that takes no parameters and returns nothing; the sender gets
// 0.
#define ON_MESSAGE_VOID(message, handler) MLT_ON_MESSAGE_ENTRY(message, MessageVoid, handler)
// The update handler of a command: void OnUpdateX(CCmdUI* ui).
#define ON_UPDATE_COMMAND_UI(id, handler)                                                                              \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(id),                \
        &::mlt::gui::msg::UpdateCommandUi<handler>},
// One update handler for the commands first to last; ui->m_nID names the one asking.
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, handler)                                                               \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(first), static_cast<UINT>(last),           \
        &::mlt::gui::msg::UpdateCommandUi<handler>},
