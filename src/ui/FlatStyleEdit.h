#pragma once
// The program's input fields: a flat one-pixel frame in the edit's border (create it with WS_BORDER), Enter and
// Escape handing the focus back to the parent, and the wheel kept from scrolling; two variants that only let
// numbers be typed.

#include "Edit.h"

// A one-pixel frame one pixel around the control's client area: in the edge of a control made with WS_BORDER,
// where the hosted text widget leaves it visible.
void DrawFlatFrame(CWnd& control, COLORREF colour);

class CFlatStyleEdit : public CEdit {
public:
    static constexpr COLORREF kBorderColor = RGB(177, 201, 232);

    // Takes effect at the next paint.
    void SetBorderColor(COLORREF colour) { m_borderColor = colour; }
    // The in-place rename edit draws no frame of its own.
    void SetNoBorder(BOOL noBorder) { m_noBorder = noBorder; }

protected:
    void OnPaint();
    void OnChar(UINT character, UINT repeat, UINT flags);
    LRESULT OnSysColorChange(WPARAM wParam, LPARAM lParam);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_highlightColor = GetSysColor(COLOR_3DHILIGHT);
    COLORREF m_borderColor = kBorderColor;
    BOOL m_noBorder = FALSE;
};

// Digits and Backspace only; Enter and Escape are dropped too. In letter mode, letters instead of digits, typed
// as capitals.
class CCharFilterEdit : public CFlatStyleEdit {
public:
    void SetLetterMode(BOOL letters) { m_letters = letters; }

protected:
    void OnChar(UINT character, UINT repeat, UINT flags);

    DECLARE_MESSAGE_MAP()

private:
    BOOL m_letters = FALSE;
};

// The minus sign, digits and Backspace; everything else, control characters included, is dropped.
class CSignedNumberEdit : public CEdit {
protected:
    void OnChar(UINT character, UINT repeat, UINT flags);

    DECLARE_MESSAGE_MAP()
};
