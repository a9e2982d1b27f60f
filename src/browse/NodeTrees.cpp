/*
 * Turns a mouse release on a tree into selecting and opening or closing an item, and supplies the
 * selection report and the root row's drawing. Between calls the state lives in the tree itself: a
 * click consumes m_doubleClicked, and an opening sets m_doubleClickGuard and starts its timer.
 */
#include "NodeTrees.h"

#include "AppState.h"
#include "ImageList.h"
#include "PaneTreeCtrl.h"

namespace {

constexpr UINT_PTR kOpenGuardTimer = 1;
constexpr UINT kOpenGuardMilliseconds = 500;
constexpr int kNodeRootImage = 0;

bool IsNodeExpanded(const CDateTreeCtrl& tree, HTREEITEM item)
{
    return (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

} // namespace

bool ClickNodeTreeItem(CDateTreeCtrl& tree, CPoint point, const std::function<void(HTREEITEM)>& opening)
{
    if (tree.m_doubleClicked) {
        tree.m_doubleClicked = FALSE;
        return false;
    }
    UINT where = 0;
    const HTREEITEM item = tree.HitTest(point, &where);
    if (!item)
        return false;
    tree.SelectItem(item);
    const bool onIcon = (where & TVHT_ONITEMICON) != 0;
    const bool onText = (where & (TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT)) != 0;
    // A release on the label of an item that is already open matches neither branch, so it selects
    // without closing.
    if (onIcon && IsNodeExpanded(tree, item)) {
        tree.Expand(item, TVE_COLLAPSE);
    } else if ((onIcon || onText) && !IsNodeExpanded(tree, item)) {
        if (opening)
            opening(item);
        tree.Expand(item, TVE_EXPAND);
        tree.m_doubleClickGuard = TRUE;
        tree.SetTimer(kOpenGuardTimer, kOpenGuardMilliseconds, nullptr);
    }
    return true;
}

void ReportNodeTreeSelection(const CDateTreeCtrl& tree)
{
    ::PostMessage(g_mainWindow.load(), WM_PANE_TREE_SELECTED, tree.GetDlgCtrlID(), 0);
}

void DrawNodeTreeRoot(CDateTreeCtrl& tree, CDC* dc, const RECT& row)
{
    CRect place = row;
    if (CImageList* images = tree.GetImageList(TVSIL_NORMAL))
        images->Draw(dc, kNodeRootImage, CPoint(place.left + 3, place.top + 3), ILD_NORMAL);
    // In a row starting at 0 the picture stands at 3 and the text at 23, whether or not the tree
    // has pictures.
    place.left += 23;
    dc->DrawText(tree.GetItemText(tree.GetRootItem()), &place, DT_SINGLELINE | DT_VCENTER);
}
