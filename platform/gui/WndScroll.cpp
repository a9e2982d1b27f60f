// CWnd: the window's own scroll bars and scrolling its client area.

#include "Wnd.h"

#include "ScrollBar.h"
#include "UiThread.h"
#include "WindowSystem.h"
#include "impl/GdiData.h"
#include "impl/QtConvert.h"
#include "impl/ScrollBars.h"
#include "impl/WindowCalls.h"

using mlt::gui::impl::Change;
using mlt::gui::impl::Query;
using mlt::gui::impl::ScrollBarValues;
using mlt::gui::impl::Window;

namespace {

// SB_HORZ and SB_VERT alone may be used as an index into a window's bars. SB_BOTH and SB_CTL fail
// here, so check this before calling BarValues.
bool IsWindowBar(int bar)
{
    return bar == SB_HORZ || bar == SB_VERT;
}

ScrollBarValues BarValues(HWND window, int bar)
{
    return Query(window, ScrollBarValues{}, [bar](const Window& live) { return live.scrollBars.Get()[bar]; });
}

// Copying the rectangle into a QRect lets posted work use it after the caller's RECT is gone; a
// null pointer becomes a null QRect.
QRect OptionalRect(LPCRECT rect)
{
    return rect ? mlt::gui::impl::ToQRect(*rect) : QRect();
}

} // namespace

int CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return 0;
    // A control standing in for the bar takes the request instead, and the answer is then read
    // back from it rather than worked out here.
    if (CScrollBar* control = GetScrollBarCtrl(bar))
        return control->SetScrollInfo(info, redraw) ? control->GetScrollPos() : 0;
    if (!IsWindowBar(bar))
        return 0;
    // The change may run after this method has returned, so it carries its own copy of the
    // request, not the caller's pointer.
    const SCROLLINFO request = *info;
    // A worker is told the position the bar will have once the user-interface thread has made the change.
    ScrollBarValues values = BarValues(m_hWnd, bar);
    // This alters the local copy alone. It starts from the published values, so an earlier change
    // by a worker that is still waiting to be made is not counted in the answer.
    const int position = mlt::gui::impl::ApplyScrollInfo(values, request);
    Change(m_hWnd, [=](Window& window) { SetWindowScrollInfo(window, bar, request, redraw != FALSE); });
    return position;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const
{
    if (!info)
        return FALSE;
    if (CScrollBar* control = GetScrollBarCtrl(bar))
        return control->GetScrollInfo(info, mask);
    // The existence check lets the caller tell a missing window from a bar whose values are all
    // defaults.
    if (!IsWindowBar(bar) || !mlt::gui::impl::WindowExists(m_hWnd))
        return FALSE;
    // The mask argument replaces whatever fMask the caller had set.
    info->fMask = mask;
    mlt::gui::impl::ReadScrollInfo(BarValues(m_hWnd, bar), *info);
    return TRUE;
}

int CWnd::SetScrollPos(int bar, int position, BOOL redraw)
{
    // Read first, because SetScrollInfo returns the new position and this method owes the old one.
    const int before = GetScrollPos(bar);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(bar, &info, redraw);
    return before;
}

int CWnd::GetScrollPos(int bar) const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // A failed query also gives 0, so 0 does not prove that the bar exists.
    return GetScrollInfo(bar, &info, SIF_POS) ? info.nPos : 0;
}

void CWnd::SetScrollRange(int bar, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    SetScrollInfo(bar, &info, redraw);
}

void CWnd::GetScrollRange(int bar, int* minimum, int* maximum) const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    // The result can be ignored: info starts zeroed, so a failure that leaves it untouched reports
    // the range 0 to 0.
    GetScrollInfo(bar, &info, SIF_RANGE);
    if (minimum)
        *minimum = info.nMin;
    if (maximum)
        *maximum = info.nMax;
}

int CWnd::GetScrollLimit(int bar) const
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    ScrollBarValues values;
    mlt::gui::impl::ApplyScrollInfo(values, info);
    return mlt::gui::impl::ScrollLimit(values);
}

void CWnd::ShowScrollBar(int bar, BOOL show)
{
    if (CScrollBar* control = GetScrollBarCtrl(bar)) {
        control->ShowScrollBar(show);
        return;
    }
    Change(m_hWnd, [bar, on = show != FALSE](Window& window) {
        // SB_BOTH changes both bars in one posted step; a value matching neither bar changes
        // nothing.
        for (const int each : {SB_HORZ, SB_VERT}) {
            if (bar == each || bar == SB_BOTH)
                ShowWindowScrollBar(window, each, on);
        }
    });
}

BOOL CWnd::EnableScrollBar(int bar, UINT arrows)
{
    if (CScrollBar* control = GetScrollBarCtrl(bar))
        return control->EnableScrollBar(arrows);
    // The bar is switched as a whole: ESB_DISABLE_BOTH turns it off and every other value,
    // ESB_DISABLE_LTUP included, turns it on.
    return Change(m_hWnd, [bar, on = arrows != ESB_DISABLE_BOTH](Window& window) {
        for (const int each : {SB_HORZ, SB_VERT}) {
            if (bar == each || bar == SB_BOTH)
                EnableWindowScrollBar(window, each, on);
        }
    });
}

CScrollBar* CWnd::GetScrollBarCtrl(int) const
{
    return nullptr;
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect)
{
    ScrollWindowEx(dx, dy, scrollRect, clipRect, nullptr, nullptr,
        SW_INVALIDATE | SW_ERASE | (scrollRect ? 0U : SW_SCROLLCHILDREN));
}

int CWnd::ScrollWindowEx(
    int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, CRgn* update, LPRECT updateRect, UINT flags)
{
    const QRect scroll = OptionalRect(scrollRect);
    const QRect clip = OptionalRect(clipRect);
    // Captures by value, since on the posted path it runs after ScrollWindowEx has returned.
    const auto scrollNow = [=](Window& window) {
        QRegion uncovered = ScrollWindowArea(window, dx, dy, scroll, clip, (flags & SW_SCROLLCHILDREN) != 0);
        if (flags & SW_INVALIDATE)
            mlt::gui::impl::InvalidateWindow(window, uncovered, (flags & SW_ERASE) != 0);
        return uncovered;
    };
    // With nobody to receive the area there is no wait, so SIMPLEREGION is a fixed answer, not a
    // measured one.
    if (!update && !updateRect) {
        Change(m_hWnd, [scrollNow](Window& window) { scrollNow(window); });
        return SIMPLEREGION;
    }
    // The caller wants the uncovered area: carried to the user-interface thread and waited for.
    const std::optional<QRegion> uncovered = mlt::gui::CallOnUiThread([&]() -> std::optional<QRegion> {
        const mlt::gui::impl::WindowPtr live = mlt::gui::impl::FindWindowPtr(m_hWnd);
        return live ? std::optional(scrollNow(*live)) : std::nullopt;
    });
    // No value means the window was gone; an empty region is a success and ends as NULLREGION.
    if (!uncovered)
        return RGN_ERROR;
    if (updateRect)
        *updateRect = mlt::gui::impl::ToRect(uncovered->boundingRect());
    if (const std::shared_ptr<mlt::gui::impl::GdiData> region = update ? update->Data() : nullptr)
        region->region = *uncovered;
    if (uncovered->isEmpty())
        return NULLREGION;
    // One uncovered strip is a single rectangle, hence SIMPLEREGION; an L-shaped area, as from a
    // diagonal scroll, needs two and gives COMPLEXREGION.
    return uncovered->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
