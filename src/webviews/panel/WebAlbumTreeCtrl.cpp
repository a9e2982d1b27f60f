/*
 * Hands the tree's mouse input to its parent page. Presses, releases and moves are sent to the
 * page first and then go to the base class, while a right-click arrives as a notification and is
 * turned into a button release for the page.
 */
#include "WebAlbumTreeCtrl.h"

BEGIN_MESSAGE_MAP(CWebAlbumTreeCtrl, CImageTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_NOTIFY_REFLECT_EX(NM_RCLICK, &CWebAlbumTreeCtrl::OnRightClick)
END_MESSAGE_MAP()

void CWebAlbumTreeCtrl::PassToPage(UINT message, UINT flags, CPoint point)
{
    CWnd* page = GetParent();
    if (!page)
        return;
    // The point goes from the tree's coordinates through the screen's to the page's.
    ClientToScreen(&point);
    page->ScreenToClient(&point);
    page->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
}

void CWebAlbumTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // The page reads the selected item as the one pressed: it opens or drags that album.
    if (const HTREEITEM item = HitTest(point))
        SelectItem(item);
    Invalidate();
    // SendMessage returns only after the page has handled the press, so the selection has to be
    // made before it.
    PassToPage(WM_LBUTTONDOWN, flags, point);
    CImageTreeCtrl::OnLButtonDown(flags, point);
}

void CWebAlbumTreeCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    PassToPage(WM_LBUTTONUP, flags, point);
    CImageTreeCtrl::OnLButtonUp(flags, point);
}

void CWebAlbumTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    PassToPage(WM_MOUSEMOVE, flags, point);
    CImageTreeCtrl::OnMouseMove(flags, point);
}

BOOL CWebAlbumTreeCtrl::OnMouseWheel(UINT, short, CPoint)
{
    return TRUE;
}

BOOL CWebAlbumTreeCtrl::OnRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (CWnd* page = GetParent()) {
        CPoint point;
        // The right-click notification carries no position, so the pointer is asked for it.
        GetCursorPos(&point);
        page->ScreenToClient(&point);
        page->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    // TRUE ends the reflected notification here; the parent does not get it as well.
    return TRUE;
}
