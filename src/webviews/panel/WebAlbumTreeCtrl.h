#pragma once
// The album page's tree of web albums. The page owns every mouse action on its albums (opening, dragging out,
// the context menu), so the tree passes its presses, releases, moves and right-clicks on to the page and does
// not scroll by the wheel.

#include "ImageTreeCtrl.h"

class CWebAlbumTreeCtrl : public CImageTreeCtrl {
protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    BOOL OnRightClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // The message, with the point in the page's client coordinates.
    void PassToPage(UINT message, UINT flags, CPoint point);
};
