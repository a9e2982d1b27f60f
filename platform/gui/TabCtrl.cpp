/*
 * Wraps a tab control: tabs, selection and sizes are held by the window and reached by TCM_
 * messages, so the object has no state of its own to keep in step. The InsertItem overloads narrow
 * down to the one that takes a TCITEM, which sends the message.
 */
#include "TabCtrl.h"

#include "ImageList.h"
#include "impl/ControlMessages.h"

using mlt::gui::impl::AsIndex;
using mlt::gui::impl::AsParam;

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysTabControl32", nullptr, style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int item, TCITEM* info)
{
    return static_cast<LONG>(SendMessage(TCM_INSERTITEM, AsIndex(item), AsParam(info)));
}

LONG CTabCtrl::InsertItem(int item, LPCTSTR text)
{
    // The mask names only the text, so the image -1 and the data 0 just fill the parameters and
    // are not applied to the tab.
    return InsertItem(TCIF_TEXT, item, text, -1, 0);
}

LONG CTabCtrl::InsertItem(int item, LPCTSTR text, int image)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, item, text, image, 0);
}

LONG CTabCtrl::InsertItem(UINT mask, int item, LPCTSTR text, int image, LPARAM data)
{
    // TCITEM serves reading as well as writing, so its text pointer is not const; inserting only
    // reads the text, which makes the const_cast harmless. The text length of 0 matters only when
    // a text is fetched.
    TCITEM info{mask, 0, 0, const_cast<LPTSTR>(text), 0, image, data};
    return InsertItem(item, &info);
}

BOOL CTabCtrl::DeleteItem(int item)
{
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, AsIndex(item)));
}

BOOL CTabCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}

int CTabCtrl::GetItemCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
}

BOOL CTabCtrl::GetItem(int item, TCITEM* info) const
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_GETITEM, AsIndex(item), AsParam(info)));
}

BOOL CTabCtrl::SetItem(int item, TCITEM* info)
{
    return static_cast<BOOL>(SendMessage(TCM_SETITEM, AsIndex(item), AsParam(info)));
}

int CTabCtrl::GetCurSel() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TCM_GETCURSEL, 0, 0));
}

int CTabCtrl::SetCurSel(int item)
{
    return static_cast<int>(SendMessage(TCM_SETCURSEL, AsIndex(item)));
}

int CTabCtrl::GetCurFocus() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TCM_GETCURFOCUS, 0, 0));
}

void CTabCtrl::SetCurFocus(int item)
{
    SendMessage(TCM_SETCURFOCUS, AsIndex(item));
}

BOOL CTabCtrl::GetItemRect(int item, LPRECT rect) const
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, TCM_GETITEMRECT, AsIndex(item), AsParam(rect)));
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const
{
    return static_cast<int>(::SendMessage(m_hWnd, TCM_HITTEST, 0, AsParam(info)));
}

void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect)
{
    SendMessage(TCM_ADJUSTRECT, larger, AsParam(rect));
}

CSize CTabCtrl::SetItemSize(CSize size)
{
    // Width and height travel as two 16-bit halves in both directions: 80 by 20 is sent as 20 *
    // 65536 + 80 = 1310800, and the former size comes back packed the same way, width in the low
    // word.
    const auto old = static_cast<std::uintptr_t>(SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy)));
    return CSize(LOWORD(old), HIWORD(old));
}

void CTabCtrl::SetPadding(CSize size)
{
    SendMessage(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy));
}

int CTabCtrl::GetRowCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TCM_GETROWCOUNT, 0, 0));
}

CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    // A null list is allowed and goes out as a null handle. The result stands for the list that
    // was set before.
    const HIMAGELIST handle = list ? list->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, AsParam(handle))));
}

CImageList* CTabCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, TCM_GETIMAGELIST, 0, 0)));
}
