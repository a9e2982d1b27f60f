#pragma once
// Push buttons, check boxes and radio buttons. An owner-drawn button (BS_OWNERDRAW) asks its parent to draw it
// with WM_DRAWITEM, which the parent hands back to the button object's DrawItem. A check box (BS_CHECKBOX, or
// BS_AUTOCHECKBOX that ticks and clears itself when clicked) draws its box and text on the brush of its
// parent's WM_CTLCOLORSTATIC; a radio button (BS_RADIOBUTTON, or BS_AUTORADIOBUTTON that checks itself when
// clicked and clears the other automatic radio buttons of its group) draws a ring the same way.

#include "Wnd.h"

class CButton : public CWnd {
public:
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetState() const;
    void SetState(BOOL highlight);
    int GetCheck() const;
    void SetCheck(int check);
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A button with bitmaps of its own for its states; the program's buttons (CHoverButton) draw from a strip of
// their own instead and leave these four empty.
class CBitmapButton : public CButton {
protected:
    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
};
