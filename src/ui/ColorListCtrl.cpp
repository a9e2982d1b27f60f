#include "ColorListCtrl.h"

#include "MessageMap.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CColorListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CColorListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

void CColorListCtrl::SetCellColors(int item, int subItem, COLORREF text, COLORREF background)
{
    m_cellColors.push_back(CellColors{item, subItem, text, background});
    Invalidate();
    UpdateWindow();
}

BOOL CColorListCtrl::DeleteItem(int item)
{
    if (!CListCtrl::DeleteItem(item))
        return FALSE;
    std::erase_if(m_cellColors, [item](const CellColors& cell) { return cell.item == item; });
    return TRUE;
}

void CColorListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int item = static_cast<int>(draw->nmcd.dwItemSpec);
        CellColors shown;
        for (const CellColors& cell : m_cellColors)
            if (cell.item == item && cell.subItem == draw->iSubItem)
                shown = cell;
        draw->clrText = shown.text;
        draw->clrTextBk = shown.background;
        *result = CDRF_DODEFAULT;
        return;
    }
    default:
        *result = CDRF_DODEFAULT;
    }
}
