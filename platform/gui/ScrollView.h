#pragma once
// Scroll views: a view whose content (its total size) may be larger than its window. The view shows scroll
// bars while the content does not fit, scrolls by line, page, thumb and mouse wheel, and draws through
// OnDraw in the content's coordinates. Sizes are pixels (MM_TEXT).

#include "View.h"

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)

public:
    // A page and a line of 0 take a tenth of the total and a tenth of the page.
    static const SIZE sizeDefault;

    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
    CSize GetTotalSize() const { return m_totalLog; }
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const;
    void ScrollToPosition(POINT position);
    // Fills what the window shows beyond the content.
    void FillOutsideRect(CDC* dc, CBrush* brush);

    void OnPrepareDC(CDC* dc) override;
    // The code's low byte scrolls across (SB_xxx, 0xFF for nothing), its high byte up and down; the
    // position is the thumb's for SB_THUMBTRACK. TRUE when the view moved.
    virtual BOOL OnScroll(UINT scrollCode, UINT position, BOOL doScroll = TRUE);
    // Moves by the size within the content; TRUE when the view moved.
    virtual BOOL OnScrollBy(CSize scroll, BOOL doScroll = TRUE);

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    // Three lines a notch, at most a page.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    // Shows the bars the content needs at the window's size and keeps the position within it.
    void UpdateBars();

    CSize m_totalLog;
    CSize m_pageDev;
    CSize m_lineDev;

    DECLARE_MESSAGE_MAP()

private:
    bool m_insideUpdate = false;
};
