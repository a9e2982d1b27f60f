#pragma once
// The main window's measures that its layout, its views and its paint must agree on.

#include "Wnd.h"

// Rows of the browse area below the menu bar: the toolbar form, the caption row, the history row.
constexpr int kCaptionRowBottom = 88;
constexpr int kGridTop = 118;
constexpr int kSplitterWidth = 7;
constexpr int kDefaultPaneWidth = 200;
// The cursor over a thumbnail cell.
constexpr UINT kCellCursor = 137;

// A child's window rectangle in its parent's client coordinates.
inline CRect PlaceInParent(const CWnd& parent, const CWnd& child)
{
    CRect rect;
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}
