/*
 * Drives a list view window by sending it LVM_xxx messages and turning the replies back into C++
 * types. The control holds the items, columns, colours and selection; no copy is kept here, so a
 * getter asks the window anew on every call. Overloads that take separate arguments pack them into
 * a local LVITEM or LVCOLUMN, whose mask says which fields count, and hand it to the overload that
 * takes the structure. Const members go through the global SendMessage on m_hWnd, the others
 * through the one inherited from CWnd.
 */
#include "ListCtrl.h"

#include "ImageList.h"
#include "impl/ControlMessages.h"

using mlt::gui::impl::AsIndex;
using mlt::gui::impl::AsParam;

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysListView32", nullptr, style, rect, parent, id);
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    // A zero mask in the first parameter makes the control replace the whole extended style. To
    // add one bit, combine it with GetExtendedStyle first, or the bits already set are lost. The
    // result is the style before.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return static_cast<DWORD>(::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info)
{
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, AsIndex(column), AsParam(info)));
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int subItem)
{
    LVCOLUMN info{LVCF_TEXT | LVCF_FMT, format, width, const_cast<LPTSTR>(heading), 0, subItem, 0, 0};
    // A negative width or subItem leaves its mask bit out, so the control ignores the field. With
    // the defaults of -1 the mask stays LVCF_TEXT | LVCF_FMT; a width of 0 is still sent as a real
    // width.
    if (width >= 0)
        info.mask |= LVCF_WIDTH;
    if (subItem >= 0)
        info.mask |= LVCF_SUBITEM;
    return InsertColumn(column, &info);
}

BOOL CListCtrl::DeleteColumn(int column)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, AsIndex(column)));
}

BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETCOLUMN, AsIndex(column), AsParam(info)));
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info)
{
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, AsIndex(column), AsParam(info)));
}

int CListCtrl::GetColumnWidth(int column) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, AsIndex(column), 0));
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    // MAKELPARAM keeps 16 bits of the width, so LVSCW_AUTOSIZE (-1) travels as 0xFFFF and
    // LVSCW_AUTOSIZE_USEHEADER (-2) as 0xFFFE.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, AsIndex(column), MAKELPARAM(width, 0)));
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, AsParam(item)));
}

int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int item, LPCTSTR text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

int CListCtrl::InsertItem(UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM data)
{
    // The subitem is 0 because a row is inserted through its first column; the texts of further
    // columns follow with SetItemText. The const_cast only fits the field's type, as an insert
    // reads the text. Use the returned index from then on: a sorted list may place the row
    // elsewhere than asked.
    const LVITEM request{mask, item, 0, state, stateMask, const_cast<LPTSTR>(text), 0, image, data, 0};
    return InsertItem(&request);
}

BOOL CListCtrl::DeleteItem(int item)
{
    // Later items move down by one index, so a loop that deletes several should run from the
    // highest index to the lowest.
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, AsIndex(item)));
}

BOOL CListCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

int CListCtrl::GetItemCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

BOOL CListCtrl::GetItem(LVITEM* item) const
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETITEM, 0, AsParam(item)));
}

BOOL CListCtrl::SetItem(const LVITEM* item)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, AsParam(item)));
}

BOOL CListCtrl::SetItem(
    int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM data)
{
    // Only fields named in mask take effect, which is why SetItemText and SetItemData can pass
    // zeros for the rest without clearing the image or state.
    const LVITEM request{mask, item, subItem, state, stateMask, const_cast<LPTSTR>(text), 0, image, data, 0};
    return SetItem(&request);
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // ReadItemText provides the buffer and its size; the lambda makes one attempt to fill it and
    // reports whether the control answered.
    return mlt::gui::impl::ReadItemText([&](char16_t* buffer, int size) {
        LVITEM request{LVIF_TEXT, item, subItem, 0, 0, buffer, size, 0, 0, 0};
        return GetItem(&request) != FALSE;
    });
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    return SetItem(item, subItem, LVIF_TEXT, text, 0, 0, 0, 0);
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEM request{LVIF_PARAM, item, 0, 0, 0, nullptr, 0, 0, 0, 0};
    // Zero means either that the item could not be read or that its data is zero; the caller can't
    // tell the two apart.
    return GetItem(&request) ? static_cast<DWORD_PTR>(request.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, LVM_GETITEMSTATE, AsIndex(item), static_cast<LPARAM>(mask)));
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    // Only bits in mask change, so clearing a state means passing it in mask and not in state:
    // SetItemState(-1, 0, LVIS_SELECTED) deselects the whole list.
    LVITEM request{LVIF_STATE, item, 0, state, mask, nullptr, 0, 0, 0, 0};
    return SetItemState(item, &request);
}

BOOL CListCtrl::SetItemState(int item, LVITEM* request)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, AsIndex(item), AsParam(request)));
}

BOOL CListCtrl::GetCheck(int item) const
{
    // The state image index sits in bits 12 to 15: checked is 0x2000, which shifts to 2, unchecked
    // is 0x1000, which shifts to 1. An item without a state image gives 0 and counts as unchecked.
    return (GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CListCtrl::SetCheck(int item, BOOL check)
{
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

UINT CListCtrl::GetSelectedCount() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

int CListCtrl::GetNextItem(int item, int flags) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETNEXTITEM, AsIndex(item), flags));
}

// A position is the index of the next selected item plus one: null ends the walk.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // The plus one keeps item 0 apart from the end: item 0 becomes position 1, while -1 for no
    // selection becomes null.
    return reinterpret_cast<POSITION>(static_cast<std::intptr_t>(GetNextItem(-1, LVNI_SELECTED) + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    // Position 4 yields item 3; if item 7 is selected next, position becomes 8. The next index is
    // looked up before the caller acts on this item, so deleting item 3 inside the walk leaves the
    // position one too high. Call it only with a non-null position, as null yields item -1.
    const int item = static_cast<int>(reinterpret_cast<std::intptr_t>(position)) - 1;
    position = reinterpret_cast<POSITION>(static_cast<std::intptr_t>(GetNextItem(item, LVNI_SELECTED) + 1));
    return item;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    // A null list takes the current image list away. The result stands for the list that was set
    // before.
    const HIMAGELIST handle = list ? list->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), AsParam(handle))));
}

CImageList* CListCtrl::GetImageList(int which) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, LVM_GETIMAGELIST, static_cast<WPARAM>(which), 0)));
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The message reads the wanted part from left and then overwrites the rectangle with the
    // answer, so the code must be stored before sending.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETITEMRECT, AsIndex(item), AsParam(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const
{
    // The rectangle carries the request in: left holds the LVIR_xxx area and top the subitem
    // index. Whatever the caller had in it is lost.
    rect.left = area;
    rect.top = subItem;
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETSUBITEMRECT, AsIndex(item), AsParam(&rect)));
}

BOOL CListCtrl::GetItemPosition(int item, LPPOINT point) const
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_GETITEMPOSITION, AsIndex(item), AsParam(point)));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    // The item starts at -1, the value that means no item; the control fills in the flags that
    // tell which part of the list was hit.
    LVHITTESTINFO info{point, 0, -1, 0};
    const int item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_HITTEST, 0, AsParam(info)));
}

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO info)
{
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, AsParam(info)));
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK)
{
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, AsIndex(item), partialOK));
}

BOOL CListCtrl::Scroll(CSize size)
{
    return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy));
}

int CListCtrl::GetTopIndex() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0));
}

int CListCtrl::GetCountPerPage() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
{
    // The control passes each pair of items' lParam values to the comparison, with data as its
    // third argument, so set the item data before sorting.
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), AsParam(compare)));
}

BOOL CListCtrl::SetBkColor(COLORREF colour)
{
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
}

COLORREF CListCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(::SendMessage(m_hWnd, LVM_GETBKCOLOR, 0, 0));
}

BOOL CListCtrl::SetTextColor(COLORREF colour)
{
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour)));
}

BOOL CListCtrl::SetTextBkColor(COLORREF colour)
{
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(colour)));
}

CSize CListCtrl::SetIconSpacing(int cx, int cy)
{
    // The old spacing comes back packed, width in the low word and height in the high one:
    // 0x004B0064 is 100 by 75.
    const auto old = static_cast<std::uintptr_t>(SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy)));
    return CSize(LOWORD(old), HIWORD(old));
}

BOOL CListCtrl::RedrawItems(int first, int last)
{
    // The range includes last; pass the same index twice to redraw one item.
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, AsIndex(first), last));
}

BOOL CListCtrl::Update(int item)
{
    return static_cast<BOOL>(SendMessage(LVM_UPDATE, AsIndex(item)));
}
