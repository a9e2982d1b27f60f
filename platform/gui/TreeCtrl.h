#pragma once
// Tree controls (window class "SysTreeView32"), drawn by the window layer: items with texts, images, state
// images (TVS_CHECKBOXES gives check boxes) and data, expanded and collapsed, selected, edited in place,
// dragged and sorted. The parent hears of it through WM_NOTIFY (TVN_SELCHANGED, TVN_ITEMEXPANDING,
// NM_CUSTOMDRAW ...), which the tree may handle itself with ON_NOTIFY_REFLECT.
//
// The operations are the control's messages (TVM_xxx): from a worker they are sent and waited for.

#include "CommCtrl.h"
#include "Wnd.h"

class CImageList;

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    HTREEITEM InsertItem(LPTVINSERTSTRUCT insert);
    HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM data,
        HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(
        LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetDropHilightItem() const;
    BOOL ItemHasChildren(HTREEITEM item) const;

    BOOL GetItem(TVITEM* item) const;
    BOOL SetItem(TVITEM* item);
    BOOL SetItem(
        HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM data);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT stateMask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT stateMask);
    // The check box of a TVS_CHECKBOXES tree (state image 2 is checked).
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);

    BOOL Expand(HTREEITEM item, UINT code);
    BOOL Select(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item);
    BOOL SelectDropTarget(HTREEITEM item);
    BOOL SelectSetFirstVisible(HTREEITEM item);
    BOOL EnsureVisible(HTREEITEM item);
    BOOL SortChildren(HTREEITEM item);
    BOOL SortChildrenCB(LPTVSORTCB sort);

    // The item at a point of the client area, and where on it the point lies (TVHT_xxx).
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const;
    // The item's row (full width) or, with textOnly, its label; FALSE while a parent is collapsed.
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    SHORT GetItemHeight() const;
    // -1 goes back to the height the font and images give; returns the height before.
    SHORT SetItemHeight(SHORT height);
    UINT GetIndent() const;
    void SetIndent(UINT indent);
    UINT GetVisibleCount() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;

    CImageList* GetImageList(int which) const;
    CImageList* SetImageList(CImageList* list, int which);

    // Label editing on a hosted one-line edit: the parent may refuse it (TVN_BEGINLABELEDIT) and decides on
    // the text (TVN_ENDLABELEDIT).
    CWnd* EditLabel(HTREEITEM item);
    CWnd* GetEditControl() const;
    BOOL EndEditLabelNow(BOOL cancel);
};
