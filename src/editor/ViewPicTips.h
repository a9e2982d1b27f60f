#pragma once
// The tips view, a side view of the tool panel: a picture that shows how to use the running tool (crop, red
// eye, background), centred while it fits and scrollable from a 5-pixel margin when it does not.

#include "Gdi.h"
#include "ScrollView.h"

class CViewPicTips : public CScrollView {
    DECLARE_DYNCREATE(CViewPicTips)

public:
    static constexpr UINT kId = 59650;

    // The program's bitmap with that id; FALSE for id 0 (nothing changes) or a bitmap that does not load (the
    // view is then empty). The caller shows the view.
    BOOL SetTipBitmap(UINT bitmapId);
    void ClearTip();
    CSize GetTipSize() const { return CSize(m_width, m_height); }
    // Where the tip's top-left corner goes in a client area of that size.
    CPoint TipOrigin(CSize client) const;

    void OnInitialUpdate() override;

protected:
    void OnDraw(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);

    DECLARE_MESSAGE_MAP()

private:
    CSize ScrollExtent() const;

    CBitmap m_tip;
    int m_width = 0;
    int m_height = 0;
};
