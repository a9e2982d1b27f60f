#pragma once
// The painted base of the date and tag trees. Like the image tree it paints every item off screen and tracks
// a hot item, but the highlight is a rounded band behind the label only, the root row is the subclass's to
// paint, a click marks the clicked item's descendants (three levels) as highlighted, and the subclasses decide
// what a click and a double click do: the tree control itself never sees a left button press.

#include "TreeCtrl.h"
#include "TreeSkin.h"

#include <vector>

class CDateTreeCtrl : public CTreeCtrl {
public:
    // The double-click protocol with the subclasses: every double click sets the flag; while the guard is set
    // (the subclass sets it on a button release and starts timer 1 with 500 ms) a double click does nothing else.
    BOOL m_doubleClicked = FALSE;
    BOOL m_doubleClickGuard = FALSE;

    const std::vector<HTREEITEM>& GetMarkedItems() const { return m_marked; }
    HTREEITEM GetHotItem() const { return m_hotItem; }

protected:
    virtual void OnItemClicked(HTREEITEM item);
    virtual void FillBackground(CDC* dc);
    virtual void DrawItem(CDC* dc);
    // Paints the root item's row (left 0, right the client's right edge).
    virtual void DrawRootItem(CDC* dc, RECT* row) = 0;
    virtual void SetDefaultIcon(HICON icon);
    virtual HICON GetItemIcon(HTREEITEM item);

    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnItemExpanding(NMHDR* header, LRESULT* result);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnDoubleClick(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    bool IsHighlighted(HTREEITEM item, UINT state) const;
    void MarkChildren(HTREEITEM item, int levels);

    CTreeGlyph m_collapsed{722};
    CTreeGlyph m_expanded{723};
    CTreeRowBands m_bands;
    CTreeCanvas m_canvas;
    CRect m_client;
    HICON m_defaultIcon = nullptr;
    HTREEITEM m_hotItem = nullptr;
    BOOL m_tracking = FALSE;
    std::vector<HTREEITEM> m_marked;
};
