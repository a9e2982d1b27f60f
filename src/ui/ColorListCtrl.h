#pragma once
// A report list whose cells take text and background colours of their own (the transfer window colours its
// upload and download rows by state, again at every step). Each cell keeps the colours set for it last.

#include "ListCtrl.h"

#include <map>
#include <utility>

class CColorListCtrl : public CListCtrl {
public:
    // Sets the cell's colours (the newest replace earlier ones) and redraws at once.
    void SetCellColors(int item, int subItem, COLORREF text, COLORREF background);
    // Deletes the item and, when that worked, the colours of its cells. The colours of later items stay with
    // their old indexes: the transfer window colours its rows again as it updates them.
    BOOL DeleteItem(int item);

protected:
    void OnCustomDraw(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    struct CellColors {
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        COLORREF background = GetSysColor(COLOR_WINDOW);
    };

    // By (item, sub-item).
    std::map<std::pair<int, int>, CellColors> m_cellColors;
};
