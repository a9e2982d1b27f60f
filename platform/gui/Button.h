#pragma once
// Push buttons. An owner-drawn button (BS_OWNERDRAW) asks its parent to draw it with WM_DRAWITEM, which the
// parent hands back to the button object's DrawItem.

#include "Wnd.h"

class CButton : public CWnd {
public:
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetState() const;
    void SetState(BOOL highlight);
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A button drawn from bitmaps of its own (normal, selected, focused, disabled).
class CBitmapButton : public CButton {
public:
    BOOL LoadBitmaps(UINT normalId, UINT selectedId = 0, UINT focusId = 0, UINT disabledId = 0);
    void SizeToContent();
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

protected:
    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
};
