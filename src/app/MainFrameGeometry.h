#pragma once
// The main window's measures that its layout, its views and its paint must agree on.

#include "Wnd.h"

#include <cmath>

// Rows of the browse area below the menu bar: the toolbar form, the caption row, the history row.
constexpr int kCaptionRowBottom = 88;
constexpr int kGridTop = 118;
constexpr int kSplitterWidth = 7;
constexpr int kDefaultPaneWidth = 200;
// Where the right-hand splitter stands from the client's right edge with the web pane at its own width.
constexpr int kRestoredRightSplitterOffset = 207;
// Where the bottom bar stands above the client's bottom: with the information bar below it, and folded.
constexpr int kDefaultBottomBarOffset = 101;
constexpr int kFoldedBottomBarOffset = 21;
// The zoom slider's positions in the picture views: fit, and the largest zoom.
constexpr int kFitZoom = 10;
constexpr int kLargestZoom = 30;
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

// The thumbnail cell of a size slider position: from 84 x 92 at 10 to 244 x 268 at 30, the step taken in
// single precision.
inline CSize CellSizeOfSlider(int position)
{
    const float step = 0.05F * static_cast<float>(position);
    return {static_cast<int>(std::floor(step * 160 + 0.5F)) + 4, static_cast<int>(std::floor(step * 176 + 0.5F)) + 4};
}
