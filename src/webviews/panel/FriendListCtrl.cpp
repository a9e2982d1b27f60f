#include "FriendListCtrl.h"

CFriendListCtrl::CFriendListCtrl(int, int, int, int) {}

BOOL CFriendListCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    return CWnd::Create(AfxRegisterWndClass(0), u"", style, rect, parent, id);
}

BOOL CFriendListCtrl::SetupGrid()
{
    return TRUE;
}

void CFriendListCtrl::LoadFriends() {}

void CFriendListCtrl::Clear() {}

void CFriendListCtrl::StopWorker() {}
