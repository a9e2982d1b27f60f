#pragma once
// Tab controls (window class "SysTabControl32"), drawn by the window layer: a row of tabs with texts and
// images over a display area. A click or an arrow key changes the tab, which the parent may refuse
// (TCN_SELCHANGING) and hears of (TCN_SELCHANGE); SetCurSel changes it without telling.

#include "CommCtrl.h"
#include "Wnd.h"

class CImageList;

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    LONG InsertItem(int item, TCITEM* info);
    LONG InsertItem(int item, LPCTSTR text);
    LONG InsertItem(int item, LPCTSTR text, int image);
    LONG InsertItem(UINT mask, int item, LPCTSTR text, int image, LPARAM data);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(int item, TCITEM* info) const;
    BOOL SetItem(int item, TCITEM* info);

    int GetCurSel() const;
    // Returns the tab selected before, -1 for a tab that is not there.
    int SetCurSel(int item);
    int GetCurFocus() const;
    void SetCurFocus(int item);
    BOOL GetItemRect(int item, LPRECT rect) const;
    int HitTest(TCHITTESTINFO* info) const;
    // The display area of a window rectangle, or (larger) the window rectangle of a display area.
    void AdjustRect(BOOL larger, LPRECT rect);
    CSize SetItemSize(CSize size);
    void SetPadding(CSize size);
    int GetRowCount() const;
    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const;
};
