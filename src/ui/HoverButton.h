#pragma once
// The owner-drawn bitmap button of nearly every window: one bitmap holds its states side by side as equal
// frames (normal, hover, pressed or checked, disabled); it highlights while the pointer rests on it, can keep a
// checked look, show a cursor of its own, and carries its own tooltip instead of a caption.

#include "Button.h"
#include "ClientToolTip.h"

class CHoverButton : public CBitmapButton {
public:
    CHoverButton() = default;
    ~CHoverButton() override;

    // Loads the strip and sizes the button to one frame; always TRUE.
    BOOL LoadStateBitmap(UINT bitmapId, int frameCount);
    // Nothing for a null text; otherwise the single tool's text, and the tooltip switched on or off.
    void SetToolTipText(LPCTSTR text, BOOL activate);
    // The toggle look; the caller repaints.
    void SetChecked(BOOL checked);
    // The cursor shown over the button; 0 removes it. FALSE when the cursor resource cannot be loaded.
    BOOL SetCursorId(UINT cursorId);
    // Where a button wider than a frame stretches: its left edge (the default) or its right edge.
    void SetStretchLeft(BOOL stretchLeft);

    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    BOOL IsHovering() const { return m_hover; }
    BOOL IsTracking() const { return m_tracking; }
    CToolTipCtrl& GetToolTip() { return m_toolTip.Control(); }

protected:
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    void DestroyOwnCursor();

    BOOL m_hover = FALSE;
    BOOL m_tracking = FALSE;
    CBitmap m_strip;
    int m_frameCount = 0;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    CClientToolTip m_toolTip{*this};
    HCURSOR m_cursor = nullptr;
    BOOL m_checked = FALSE;
    BOOL m_focusAsHover = TRUE;
    BOOL m_stretchLeft = TRUE;
    int m_extraWidth = 0;
};
