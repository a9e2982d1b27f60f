/*
 * Turns each tree operation into a TVM_ message to the control's window and converts the answer
 * back to a handle, number, colour or object. No tree state is kept here: items live in the
 * control and are known by their HTREEITEM. The convenience forms fill a TVITEM or TVINSERTSTRUCT
 * and pass it to the general InsertItem, GetItem or SetItem, while the navigation methods go
 * through GetNextItem and the selecting ones through Select. Const methods send through
 * ::SendMessage with m_hWnd, the others through the member SendMessage. The window must exist
 * before any of these calls can have an effect.
 */
#include "TreeCtrl.h"

#include "ImageList.h"
#include "impl/ControlMessages.h"

using mlt::gui::impl::AsParam;

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Handles travel as plain message results; a result of 0 becomes a null item, which is how a
// search that finds nothing reads.
HTREEITEM AsItem(LRESULT result)
{
    return reinterpret_cast<HTREEITEM>(result);
}

} // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(u"SysTreeView32", nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT insert)
{
    return AsItem(SendMessage(TVM_INSERTITEM, 0, AsParam(insert)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
    LPARAM data, HTREEITEM parent, HTREEITEM after)
{
    // The mask decides which fields count, so values outside it may be anything. The const_cast is
    // needed because TVITEM has one text pointer for reading and writing; the text length stays 0,
    // as it matters only when a buffer is to be filled.
    TVINSERTSTRUCT insert{parent, after,
        TVITEM{mask, nullptr, state, stateMask, const_cast<LPTSTR>(text), 0, image, selectedImage, 0, data}};
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM after)
{
    // With TVIF_TEXT alone the zeros for images, state and data are placeholders, not values to
    // set.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, AsParam(item)));
}

BOOL CTreeCtrl::DeleteAllItems()
{
    // TVI_ROOT names the invisible root, so deleting it clears the whole tree.
    return DeleteItem(TVI_ROOT);
}

UINT CTreeCtrl::GetCount() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETCOUNT, 0, 0));
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    // The relation (TVGN_xxx) goes in wParam and the starting item in lParam. Relations that
    // belong to the tree as a whole, such as TVGN_ROOT or TVGN_CARET, are asked with a null item.
    return AsItem(::SendMessage(m_hWnd, TVM_GETNEXTITEM, code, AsParam(item)));
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return GetNextItem(nullptr, TVGN_ROOT);
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_CHILD);
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_NEXT);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PREVIOUS);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PARENT);
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    return GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const
{
    // Visible here means not hidden under a collapsed parent; the item may still be scrolled out
    // of the client area.
    return GetNextItem(item, TVGN_NEXTVISIBLE);
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PREVIOUSVISIBLE);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return GetNextItem(nullptr, TVGN_CARET);
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    // Asks only for the child count field, so no text buffer is needed. An item that cannot be
    // read counts as having no children.
    TVITEM query{TVIF_CHILDREN | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
    return GetItem(&query) && query.cChildren != 0;
}

BOOL CTreeCtrl::GetItem(TVITEM* item) const
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_GETITEM, 0, AsParam(item)));
}

BOOL CTreeCtrl::SetItem(TVITEM* item)
{
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, AsParam(item)));
}

BOOL CTreeCtrl::SetItem(
    HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM data)
{
    // TVIF_HANDLE is added for the caller, since the item field says which item to change. Fields
    // outside the mask are left as they are in the tree.
    TVITEM change{
        mask | TVIF_HANDLE, item, state, stateMask, const_cast<LPTSTR>(text), 0, image, selectedImage, 0, data};
    return SetItem(&change);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // ReadItemText supplies the buffer and its size; the lambda fills it with one query and
    // reports whether the item could be read.
    return mlt::gui::impl::ReadItemText([&](char16_t* buffer, int size) {
        TVITEM query{TVIF_TEXT | TVIF_HANDLE, item, 0, 0, buffer, size, 0, 0, 0, 0};
        return GetItem(&query) != FALSE;
    });
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text)
{
    return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM query{TVIF_PARAM | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
    // A failed read gives 0, the same as an item whose data is 0. Use GetItem where the difference
    // matters.
    return GetItem(&query) ? static_cast<DWORD_PTR>(query.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data));
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEM query{TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
    // On failure both outputs keep the values they had.
    if (!GetItem(&query))
        return FALSE;
    image = query.iImage;
    selectedImage = query.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const
{
    // Unlike the other item messages, this one carries the item in wParam and the mask in lParam.
    return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), stateMask));
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT stateMask)
{
    // Only the bits in stateMask change: with state 0 and a mask of TVIS_BOLD, bold is cleared and
    // the rest stays.
    return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, stateMask, 0);
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const
{
    // The state image index sits in bits 12 to 15. 0x2000 shifts down to 2, checked; 0x1000 gives
    // 1, unchecked; an item without a state image gives 0 and so reads as unchecked.
    return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check)
{
    // INDEXTOSTATEIMAGEMASK moves the index up to those bits: 2 becomes 0x2000 and 1 becomes
    // 0x1000. The mask keeps selection, expansion and the other state bits untouched.
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, AsParam(item)));
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, AsParam(item)));
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    // The caret item is the selected one, the same relation that GetSelectedItem asks for.
    return Select(item, TVGN_CARET);
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item)
{
    return Select(item, TVGN_DROPHILITE);
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM item)
{
    return Select(item, TVGN_FIRSTVISIBLE);
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, AsParam(item)));
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, AsParam(item)));
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB sort)
{
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, AsParam(sort)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    // The message fills in the flags even when no item is under the point, so they are handed back
    // whatever the result is.
    TVHITTESTINFO info{point, 0, nullptr};
    const HTREEITEM item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const
{
    return AsItem(::SendMessage(m_hWnd, TVM_HITTEST, 0, AsParam(info)));
}

// The rectangle is both input and output: the message reads the item's handle from its first bytes
// and then writes the bounds over it. The caller's old contents are therefore lost even when the
// call returns FALSE for an item that is not shown.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return static_cast<BOOL>(::SendMessage(m_hWnd, TVM_GETITEMRECT, textOnly, AsParam(rect)));
}

SHORT CTreeCtrl::GetItemHeight() const
{
    return static_cast<SHORT>(::SendMessage(m_hWnd, TVM_GETITEMHEIGHT, 0, 0));
}

SHORT CTreeCtrl::SetItemHeight(SHORT height)
{
    // Goes through WORD so that -1 arrives as 0xFFFF and is not sign-extended to the full width of
    // WPARAM.
    return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<WORD>(height))));
}

UINT CTreeCtrl::GetIndent() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETINDENT, 0, 0));
}

void CTreeCtrl::SetIndent(UINT indent)
{
    SendMessage(TVM_SETINDENT, indent);
}

UINT CTreeCtrl::GetVisibleCount() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, TVM_GETVISIBLECOUNT, 0, 0));
}

COLORREF CTreeCtrl::SetBkColor(COLORREF colour)
{
    return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
}

COLORREF CTreeCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(::SendMessage(m_hWnd, TVM_GETBKCOLOR, 0, 0));
}

COLORREF CTreeCtrl::SetTextColor(COLORREF colour)
{
    return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour)));
}

COLORREF CTreeCtrl::GetTextColor() const
{
    return static_cast<COLORREF>(::SendMessage(m_hWnd, TVM_GETTEXTCOLOR, 0, 0));
}

CImageList* CTreeCtrl::GetImageList(int which) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, TVM_GETIMAGELIST, static_cast<WPARAM>(which), 0)));
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which)
{
    // A null list takes the images away. The returned object wraps the handle the control answers
    // with; no list is destroyed here.
    const HIMAGELIST handle = list ? list->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which), AsParam(handle))));
}

CWnd* CTreeCtrl::EditLabel(HTREEITEM item)
{
    // The edit belongs to the control, so the pointer is for use during the editing and should not
    // be kept after it.
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABEL, 0, AsParam(item))));
}

CWnd* CTreeCtrl::GetEditControl() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, TVM_GETEDITCONTROL, 0, 0)));
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel)
{
    // TRUE drops the typed text; FALSE ends the editing with it.
    return static_cast<BOOL>(SendMessage(TVM_ENDEDITLABELNOW, cancel));
}
