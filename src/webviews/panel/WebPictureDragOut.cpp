/*
 * Follows a drag from the press to the release and finds what lies under the pointer. Begin arms
 * it, Track updates cursor and target marks on each move, and End disarms it and returns the
 * target. Without a Begin, Track and End do nothing.
 */
#include "WebPictureDragOut.h"

#include "WinUser.h"
#include "Wnd.h"

#include <cstdlib>

namespace {

bool IsOverWindow(const CWnd& window, CPoint screen)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return rect.PtInRect(screen) != FALSE;
}

} // namespace

void CWebPictureDragOut::ShowCursor(UINT cursorId)
{
    ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(cursorId)));
}

void CWebPictureDragOut::Begin(CPoint client)
{
    m_origin = client;
    m_active = true;
}

void CWebPictureDragOut::Track(CWnd& page, CPoint client)
{
    if (!m_active)
        return;
    // With the capture, moves and the release outside the page still reach it. It is taken at the
    // first move, not at the press.
    if (CWnd::GetCapture() != &page)
        page.SetCapture();
    CPoint screen = client;
    page.ClientToScreen(&screen);
    if (IsOverWindow(page, screen)) {
        if (m_targets)
            m_targets->EndDrop();
        // Each axis is checked alone: after a press at (100, 50), (108, 42) still counts as near,
        // (109, 50) does not.
        const bool nearPress
            = std::abs(client.x - m_origin.x) <= kClickSlop && std::abs(client.y - m_origin.y) <= kClickSlop;
        ShowCursor(nearPress ? kWebHandCursor : kWebDropCursor);
        return;
    }
    const WebDropTarget target = m_targets ? m_targets->TrackDrop(screen) : WebDropTarget{};
    ShowCursor(target.TakesPictures() ? kWebDropCursor : kWebNoDropCursor);
}

std::optional<WebDropTarget> CWebPictureDragOut::End(CWnd& page, CPoint client)
{
    if (!m_active)
        return std::nullopt;
    // Reset before the returns below, so the drag is over however the release turns out.
    m_active = false;
    m_origin = CPoint(-1, -1);
    if (!m_targets)
        return std::nullopt;
    CPoint screen = client;
    page.ClientToScreen(&screen);
    // A release over the page itself is no drop; only the mark is taken away.
    if (IsOverWindow(page, screen)) {
        m_targets->EndDrop();
        return std::nullopt;
    }
    WebDropTarget target = m_targets->Drop(screen);
    if (!target.TakesPictures())
        return std::nullopt;
    return target;
}
