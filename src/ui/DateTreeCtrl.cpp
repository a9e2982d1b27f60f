/*
 * Draws its rows itself and keeps its own marks and hot item. OnPaint stores the client rectangle,
 * fills the background and draws the visible rows through a canvas. Releasing the left button
 * marks the items below the selection, and mouse moves track the hot item; painting turns both
 * into bands behind the rows. The left button handlers do not call the base class, so the
 * control's standard click handling does not run from them.
 */
#include "DateTreeCtrl.h"

#include "AppState.h"
#include "ImageList.h"
#include "PaneTreeCtrl.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kDoubleClickGuardTimer = 1;
constexpr int kMarkedLevels = 3;

} // namespace

BEGIN_MESSAGE_MAP(CDateTreeCtrl, CTreeCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CDateTreeCtrl::OnItemExpanding)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_TIMER()
ON_NOTIFY_REFLECT(NM_CLICK, &CDateTreeCtrl::OnClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, &CDateTreeCtrl::OnDoubleClick)
END_MESSAGE_MAP()

void CDateTreeCtrl::OnItemClicked(HTREEITEM item)
{
    if (!item)
        return;
    m_marked.clear();
    // Marks reach three generations down: children, grandchildren and their children. The item
    // itself is left out.
    MarkChildren(item, kMarkedLevels);
    Invalidate(TRUE);
}

void CDateTreeCtrl::MarkChildren(HTREEITEM item, int levels)
{
    if (levels == 0)
        return;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
        m_marked.push_back(child);
        MarkChildren(child, levels - 1);
    }
}

void CDateTreeCtrl::FillBackground(CDC* dc)
{
    dc->FillSolidRect(&m_client, dc->GetBkColor());
}

// With TVS_SHOWSELALWAYS set, the test is true for any item, selected or not.
bool CDateTreeCtrl::IsHighlighted(HTREEITEM item, UINT state) const
{
    return (state & TVIS_SELECTED) || (GetStyle() & TVS_SHOWSELALWAYS)
        || std::find(m_marked.begin(), m_marked.end(), item) != m_marked.end();
}

void CDateTreeCtrl::DrawItem(CDC* dc)
{
    const COLORREF textColour = dc->GetTextColor();
    const HTREEITEM root = GetRootItem();
    CImageList* images = GetImageList(TVSIL_NORMAL);
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
        CRect r;
        if (!GetItemRect(item, &r, TRUE))
            continue;
        // Rows come in top-down order, so the first one below the client area ends the work.
        if (r.top >= m_client.bottom)
            break;
        if (item == root) {
            CRect row(0, r.top, m_client.right, r.bottom);
            DrawRootItem(dc, &row);
            continue;
        }
        const UINT state = GetItemState(item, 0xFFFFFFFF);
        const bool highlighted = IsHighlighted(item, state);
        // The text rectangle does not allow for the picture drawn inside it; the extra 19 covers
        // the shift of the text made below.
        const CRect row(r.left, r.top, r.right + 19, r.bottom);
        if (item == m_hotItem)
            m_bands.DrawCappedBand(dc, row, highlighted ? TreeRowKind::HotSelected : TreeRowKind::Hot);
        else if (highlighted)
            m_bands.DrawCappedBand(dc, row, TreeRowKind::Selected);
        if (ItemHasChildren(item) || !GetParentItem(item))
            ((state & TVIS_EXPANDED) ? m_expanded : m_collapsed).DrawLeftOf(dc, r.left, r.top);

        // The band and glyph needed the original place, so r moves only now. With a left edge of
        // 40 the picture goes to 43 and the text to 63.
        r.left += 3;
        r.top += 3;
        int image = 0;
        int selectedImage = 0;
        if (images && GetItemImage(item, image, selectedImage))
            images->Draw(dc, image, r.TopLeft(), ILD_NORMAL);
        else if (const HICON icon = GetItemIcon(item))
            DrawIconEx(dc->GetSafeHdc(), r.left, r.top, icon, 16, 16, 0, nullptr, DI_NORMAL);
        r.left += 20;
        r.top += 3;
        r.right += 18;
        r.bottom += 1;
        dc->DrawText(GetItemText(item), &r, 0);
        dc->SetTextColor(textColour);
    }
}

void CDateTreeCtrl::SetDefaultIcon(HICON icon)
{
    m_defaultIcon = icon;
}

HICON CDateTreeCtrl::GetItemIcon(HTREEITEM)
{
    return m_defaultIcon;
}

// Claims the erase as done: OnPaint fills the background itself, and a separate erase could
// flicker.
BOOL CDateTreeCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDateTreeCtrl::OnPaint()
{
    m_canvas.Paint(*this, [&](CDC* dc, const CRect& client) {
        // FillBackground and DrawItem read m_client, so it must be set first.
        m_client = client;
        FillBackground(dc);
        DrawItem(dc);
    });
}

// Zero lets the expansion or collapse go on.
void CDateTreeCtrl::OnItemExpanding(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CDateTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    TrackHotItem(*this, point, m_tracking, m_hotItem);
    CTreeCtrl::OnMouseMove(flags, point);
}

void CDateTreeCtrl::OnMouseLeave()
{
    m_tracking = FALSE;
    m_hotItem = nullptr;
    Invalidate(TRUE);
}

void CDateTreeCtrl::OnLButtonDown(UINT, CPoint)
{
    SetFocus();
}

void CDateTreeCtrl::OnLButtonUp(UINT, CPoint)
{
    OnItemClicked(GetSelectedItem());
}

void CDateTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    m_doubleClicked = TRUE;
    if (m_doubleClickGuard)
        return;
    UINT where = 0;
    const HTREEITEM item = HitTest(point, &where);
    // Collapses an expanded item and leaves a collapsed one alone; hits on the item's icon or
    // button do not count.
    if (item && (where & (TVHT_ONITEMLABEL | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT))
        && (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
        Expand(item, TVE_COLLAPSE);
}

void CDateTreeCtrl::OnTimer(UINT_PTR id)
{
    // The guard ends at the first tick, and stopping the timer keeps it from ticking again.
    m_doubleClickGuard = FALSE;
    KillTimer(kDoubleClickGuardTimer);
    CTreeCtrl::OnTimer(id);
}

void CDateTreeCtrl::OnClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

// SendMessage waits, so the main window has dealt with the double click before this handler
// returns.
void CDateTreeCtrl::OnDoubleClick(NMHDR*, LRESULT* result)
{
    ::SendMessage(g_mainWindow.load(), WM_PANE_TREE_DOUBLE_CLICKED, GetDlgCtrlID(), 0);
    *result = 0;
}
