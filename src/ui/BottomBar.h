#pragma once
// A horizontal bar in one of two modes, chosen by the fixed flag of its base. Fixed, it is the main window's
// collapsible bar: it sits at the bottom, shows a title or the number of selected pictures, and folds the
// 80-pixel panel above the window's bottom in and out when clicked. Not fixed, it is a splitter with a pane
// caption that the user drags up and down.

#include "SplitterStatic.h"

// What the bottom bar needs of the main window; the main window implements it.
class ISelectedPictureCount {
public:
    virtual ~ISelectedPictureCount() = default;
    virtual int GetSelectedPictureCount() = 0;
};

class CBottomBar : public CSplitterStatic {
public:
    explicit CBottomBar(ISelectedPictureCount& frame) : m_frame(frame) {}

    // Stores the title and redraws at once.
    void SetTitle(const CString& title);
    const CString& GetTitle() const { return m_title; }
    // The string shown in splitter mode.
    void SetTitleId(UINT stringId);
    // 0: a drag stays inside the parent; 1: it also keeps 288 pixels below the parent's top and 90 above its
    // bottom.
    void SetDragLimits(int limits) { m_dragLimits = limits; }
    UINT GetArrowBitmap() const { return m_arrowBitmap; }

    // The collapsible bar's height and the panel it folds.
    static constexpr int kBarHeight = 21;
    static constexpr int kPanelHeight = 80;

protected:
    void OnPaint();
    LRESULT OnNcHitTest(CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    bool IsCollapsible() const { return IsLocked() != FALSE; }
    bool IsFolded() const;
    void PaintCollapsible(CDC& dc, const CRect& client);
    void PaintSplitter(CDC& dc, const CRect& client);

    ISelectedPictureCount& m_frame;
    CString m_title;
    UINT m_arrowBitmap = 58;
    UINT m_captionStringId = 42370;
    UINT m_captionBitmap = 192;
    UINT m_gripBitmap = 191;
    int m_dragLimits = 0;
};
