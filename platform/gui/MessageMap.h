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

namespace mlt::gui::msg {

template <typename T>
struct MemberOf;
template <typename R, typename C, typename... A>
struct MemberOf<R (C::*)(A...)> {
    using type = C;
};
template <auto Handler>
using Owner = typename MemberOf<decltype(Handler)>::type;

template <auto Handler>
auto& Target(CCmdTarget& target)
{
    return static_cast<Owner<Handler>&>(target);
}

inline CPoint PointOf(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

CDC* DcOf(WPARAM wParam);
CWnd* WndOf(std::uintptr_t handle);

template <auto Handler>
LRESULT Void(CCmdTarget& t, const MessageParams&)
{
    (Target<Handler>(t).*Handler)();
    return 0;
}

template <auto Handler>
LRESULT Create(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(reinterpret_cast<LPCREATESTRUCT>(m.lParam));
}

template <auto Handler>
LRESULT EraseBkgnd(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(DcOf(m.wParam));
}

template <auto Handler>
LRESULT NcHitTest(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(PointOf(m.lParam));
}

template <auto Handler>
LRESULT Timer(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT_PTR>(m.wParam));
    return 0;
}

template <auto Handler>
LRESULT Size(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT>(m.wParam), GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    return 0;
}

template <auto Handler>
LRESULT Mouse(CCmdTarget& t, const MessageParams& m)
{
    (Target<Handler>(t).*Handler)(static_cast<UINT>(m.wParam), PointOf(m.lParam));
    return 0;
}

template <auto Handler>
LRESULT SetCursor(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(
        WndOf(m.wParam), LOWORD(static_cast<std::uintptr_t>(m.lParam)), HIWORD(static_cast<std::uintptr_t>(m.lParam)));
}

template <auto Handler>
LRESULT CtlColor(CCmdTarget& t, const MessageParams& m)
{
    const UINT kind = m.message - WM_CTLCOLORMSGBOX;
    return reinterpret_cast<LRESULT>(
        (Target<Handler>(t).*Handler)(DcOf(m.wParam), WndOf(static_cast<std::uintptr_t>(m.lParam)), kind));
}

template <auto Handler>
LRESULT Message(CCmdTarget& t, const MessageParams& m)
{
    return (Target<Handler>(t).*Handler)(m.wParam, m.lParam);
}

} // namespace mlt::gui::msg

#define MLT_ON_MESSAGE_ENTRY(message, thunk, handler) {message, 0, 0, 0, &::mlt::gui::msg::thunk<handler>},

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
#define ON_WM_CTLCOLOR() MLT_ON_MESSAGE_ENTRY(WM_CTLCOLOR, CtlColor, &ThisClass::OnCtlColor)
#define ON_MESSAGE(message, handler) MLT_ON_MESSAGE_ENTRY(message, Message, handler)
#define ON_COMMAND(id, handler)                                                                                        \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), &::mlt::gui::msg::Void<handler>},
#define ON_BN_CLICKED(id, handler)                                                                                     \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), static_cast<UINT>(id), &::mlt::gui::msg::Void<handler>},
