#pragma once
// The painted tree of the main window's panes and the program's dialogs: every item is drawn by the tree
// itself, off screen, with skin bands behind the hot and selected rows and skin bitmaps for the expand buttons.
// The item under the mouse (the hot item) is highlighted, and so is the drop target while something is dragged
// over the tree; an owner may pin an item as hot while, say, its context menu is open.

#include "TreeCtrl.h"
#include "TreeSkin.h"

#include <functional>

class CImageTreeCtrl : public CTreeCtrl {
public:
    CImageTreeCtrl();

    // While set, the item whose full row rectangle equals m_pinRect is drawn hot at each paint.
    BOOL m_pinned = FALSE;
    CRect m_pinRect;

    HTREEITEM GetHotItem() const { return m_hotItem; }

protected:
    // kind: 1 hot, 2 hot and selected, 3 selected.
    virtual void DrawItemBackground(CDC* dc, RECT* row, int kind);
    virtual void DrawItem(CDC* dc);
    virtual void FillBackground(CDC* dc);

    // What DrawItem draws left of an item's picture; text the item's label rectangle moved 18 pixels left.
    using MarkPainter = std::function<void(CDC* dc, HTREEITEM item, UINT state, const CRect& text)>;
    // The item loop of DrawItem: bands, the mark, the picture and the text of each item from the first visible
    // one to the bottom of the client area.
    void DrawItems(CDC* dc, bool honourPin, const MarkPainter& drawMark);

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();

    DECLARE_MESSAGE_MAP()

private:
    BOOL m_tracking = FALSE;
    CRect m_client;
    CTreeGlyph m_collapsed{722};
    CTreeGlyph m_expanded{723};
    HTREEITEM m_hotItem = nullptr;
    CTreeRowBands m_bands;
    CTreeCanvas m_canvas;
};
