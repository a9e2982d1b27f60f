#pragma once
// List views (window class "SysListView32"), drawn by the window layer: items in a report of columns
// (LVS_REPORT) or as icons with labels (LVS_ICON), with image lists, states (selected, focused, check boxes)
// and data. The parent hears of it through WM_NOTIFY (LVN_ITEMCHANGED, NM_CLICK, NM_CUSTOMDRAW ...), which the
// list may handle itself with ON_NOTIFY_REFLECT.
//
// The operations are the control's messages (LVM_xxx): from a worker they are sent and waited for.

#include "CommCtrl.h"
#include "Wnd.h"

class CImageList;

// Where a walk over the selected items stands.
struct PositionTag;
using POSITION = PositionTag*;

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;

    int InsertColumn(int column, const LVCOLUMN* info);
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMN* info) const;
    BOOL SetColumn(int column, const LVCOLUMN* info);
    int GetColumnWidth(int column) const;
    // LVSCW_AUTOSIZE fits the column's texts, LVSCW_AUTOSIZE_USEHEADER its heading too.
    BOOL SetColumnWidth(int column, int width);

    int InsertItem(const LVITEM* item);
    int InsertItem(int item, LPCTSTR text);
    int InsertItem(int item, LPCTSTR text, int image);
    int InsertItem(UINT mask, int item, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM data);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;

    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItem(int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask, LPARAM data);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    UINT GetItemState(int item, UINT mask) const;
    // Item -1 changes every item.
    BOOL SetItemState(int item, UINT state, UINT mask);
    BOOL SetItemState(int item, LVITEM* state);
    // The check box of a list with LVS_EX_CHECKBOXES (state image 2 is checked).
    BOOL GetCheck(int item) const;
    BOOL SetCheck(int item, BOOL check = TRUE);

    UINT GetSelectedCount() const;
    // The next item after the given one (-1: from the start) with the LVNI_xxx flags; -1 when none.
    int GetNextItem(int item, int flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& position) const;

    CImageList* SetImageList(CImageList* list, int which);
    CImageList* GetImageList(int which) const;

    // LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS of the item, in client coordinates.
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
    BOOL GetItemPosition(int item, LPPOINT point) const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int HitTest(LVHITTESTINFO* info) const;
    int SubItemHitTest(LPLVHITTESTINFO info);
    BOOL EnsureVisible(int item, BOOL partialOK);
    BOOL Scroll(CSize size);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    // Orders the items by the comparison of their data.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);

    BOOL SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    BOOL SetTextColor(COLORREF colour);
    BOOL SetTextBkColor(COLORREF colour);
    // Icon view: the size of an item's cell; returns the one before.
    CSize SetIconSpacing(int cx, int cy);
    BOOL RedrawItems(int first, int last);
    BOOL Update(int item);
};
