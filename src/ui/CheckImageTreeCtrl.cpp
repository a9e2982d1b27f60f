/*
 * Painting and clicking meet in the item data: a click rewrites it, and the next paint reads it
 * through IsChecked to pick the glyph.
 */
#include "CheckImageTreeCtrl.h"

namespace {

constexpr DWORD_PTR kChecked = 1;

} // namespace

BEGIN_MESSAGE_MAP(CCheckImageTreeCtrl, CImageTreeCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CCheckImageTreeCtrl::IsChecked(HTREEITEM item) const
{
    return GetItemData(item) == kChecked;
}

void CCheckImageTreeCtrl::DrawItem(CDC* dc)
{
    // Only the mouse makes an item hot here: the search pane pins nothing.
    DrawItems(dc, false, [&](CDC* target, HTREEITEM item, UINT, const CRect& text) {
        CTreeGlyph& box = IsChecked(item) ? m_checked : m_unchecked;
        box.DrawLeftOf(target, text.left, text.top);
    });
}

void CCheckImageTreeCtrl::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    const HTREEITEM item = HitTest(point);
    if (!item)
        return;
    Select(item, TVGN_CARET);
    TVITEM change{};
    change.mask = TVIF_PARAM;
    change.hItem = item;
    // IsChecked compares with 1 exactly, so an item whose data is 5 counts as unchecked and the
    // click stores 1, not 0.
    change.lParam = IsChecked(item) ? 0 : kChecked;
    SetItem(&change);
    Invalidate(FALSE);
}
