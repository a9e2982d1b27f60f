#pragma once
// The main window's measures that its layout, its views and its paint must agree on.

#include "Wnd.h"

// Rows of the browse area below the menu bar: the toolbar form, the caption row, the history row.
constexpr int kCaptionRowBottom = 88;
constexpr int kGridTop = 118;
constexpr int kSplitterWidth = 7;
constexpr int kDefaultPaneWidth = 200;
// Where the bottom bar stands above the client's bottom: with the information bar below it, and folded.
constexpr int kDefaultBottomBarOffset = 101;
constexpr int kFoldedBottomBarOffset = 21;
// The zoom slider's position of a picture fitted into its view.
constexpr int kFitZoom = 10;
// The left tab control's page of the disk folders.
constexpr int kDiskPage = 0;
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
