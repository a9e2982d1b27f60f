#pragma once
// A text label that paints its own text (held by the label, not the window text) over a plain background of
// a chosen colour, left- or right-aligned, with an optional tooltip over its whole area.

#include "ClientToolTip.h"
#include "Static.h"

class CTransparentStatic : public CStatic {
    DECLARE_DYNAMIC(CTransparentStatic)

public:
    // Stores the text and its alignment (non-zero: left); the owner invalidates to show it.
    void SetText(const CString& text, int leftAlign);
    void GetText(CString& text) const;
    void SetBkColor(COLORREF colour);
    void SetToolTipText(LPCTSTR text, BOOL activate);
    BOOL PreTranslateMessage(MSG* msg) override;

    CToolTipCtrl& GetToolTip() { return m_toolTip.Control(); }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);

    DECLARE_MESSAGE_MAP()

private:
    CString m_text;
    COLORREF m_bkColor = RGB(249, 249, 249);
    int m_leftAlign = 1;
    CClientToolTip m_toolTip{*this};
};
