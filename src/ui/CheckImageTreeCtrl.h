#pragma once
// An image tree with a check box on every item, the root too. An item's check state is its data value: 1 is
// checked, anything else unchecked. A left click on a row selects the item and flips its check box; it never
// expands, collapses or drags.

#include "ImageTreeCtrl.h"

class CCheckImageTreeCtrl : public CImageTreeCtrl {
public:
    BOOL IsChecked(HTREEITEM item) const;

protected:
    void DrawItem(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    CTreeGlyph m_checked{840};
    CTreeGlyph m_unchecked{841};
};
