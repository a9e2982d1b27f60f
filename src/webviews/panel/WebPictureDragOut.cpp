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

bool TakesPictures(const WebAlbumDropTarget& target)
{
    return !target.target.IsEmpty()
        && (target.kind == WebAlbumDropTarget::Kind::Folder || target.kind == WebAlbumDropTarget::Kind::LocalAlbum);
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
    if (CWnd::GetCapture() != &page)
        page.SetCapture();
    CPoint screen = client;
    page.ClientToScreen(&screen);
    if (IsOverWindow(page, screen)) {
        const bool nearPress
            = std::abs(client.x - m_origin.x) <= kClickSlop && std::abs(client.y - m_origin.y) <= kClickSlop;
        ShowCursor(nearPress ? kWebHandCursor : kWebDropCursor);
        return;
    }
    const WebAlbumDropTarget target = m_dropSite ? m_dropSite->TargetAt(screen, true) : WebAlbumDropTarget{};
    ShowCursor(TakesPictures(target) ? kWebDropCursor : kWebNoDropCursor);
}

std::optional<WebAlbumDropTarget> CWebPictureDragOut::End(CWnd& page, CPoint client)
{
    if (!m_active)
        return std::nullopt;
    m_active = false;
    m_origin = CPoint(-1, -1);
    if (!m_dropSite)
        return std::nullopt;
    m_dropSite->ClearDropMarks();
    CPoint screen = client;
    page.ClientToScreen(&screen);
    if (IsOverWindow(page, screen))
        return std::nullopt;
    WebAlbumDropTarget target = m_dropSite->TargetAt(screen, false);
    if (!TakesPictures(target))
        return std::nullopt;
    return target;
}
