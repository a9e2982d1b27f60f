/*
 * Keeps cell colours in a map beside the list and hands them to the control through custom draw,
 * so a new colour shows at the next paint, which SetCellColors forces.
 */
#include "ColorListCtrl.h"

#include "MessageMap.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CColorListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CColorListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

void CColorListCtrl::SetCellColors(int item, int subItem, COLORREF text, COLORREF background)
{
    m_cellColors[{item, subItem}] = CellColors{text, background};
    Invalidate();
    UpdateWindow();
}

BOOL CColorListCtrl::DeleteItem(int item)
{
    if (!CListCtrl::DeleteItem(item))
        return FALSE;
    std::erase_if(m_cellColors, [item](const auto& cell) { return cell.first.first == item; });
    return TRUE;
}

void CColorListCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    // CDRF_NOTIFYSUBITEMDRAW has the same value as CDRF_NOTIFYITEMDRAW: the first answer asks for
    // the item stages, the second for the sub-item stages, where the colours are set.
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const auto found = m_cellColors.find({static_cast<int>(draw->nmcd.dwItemSpec), draw->iSubItem});
        // Cells with no entry get the system colours explicitly, or the previous cell's colours
        // could carry over.
        const CellColors shown = found != m_cellColors.end() ? found->second : CellColors{};
        draw->clrText = shown.text;
        draw->clrTextBk = shown.background;
        *result = CDRF_DODEFAULT;
        return;
    }
    default:
        *result = CDRF_DODEFAULT;
    }
}
