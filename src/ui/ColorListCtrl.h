#pragma once
// A report list whose cells take text and background colours of their own (the transfer window colours its
// upload and download rows by state). Colours are kept per (item, sub-item) in the order they were set; the
// last one set for a cell is the one drawn.

#include "ListCtrl.h"

#include <vector>

class CColorListCtrl : public CListCtrl {
public:
    // Appends the cell's colours (earlier ones for the cell stay, the newest wins) and redraws at once.
    void SetCellColors(int item, int subItem, COLORREF text, COLORREF background);
    // Deletes the item and, when that worked, the colours of its cells. The colours of later items stay with
    // their old indexes: the transfer window colours its rows again as it updates them.
    BOOL DeleteItem(int item);

protected:
    void OnCustomDraw(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    struct CellColors {
        int item = -1;
        int subItem = -1;
        COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        COLORREF background = GetSysColor(COLOR_WINDOW);
    };

    std::vector<CellColors> m_cellColors;
};
