#pragma once
// An owner-drawn push button filled with a colour (the text and watermark tools show their chosen colour in
// one). The owner sets the colour, then redraws the button; its caption shows in the inverted colour so that it
// reads on any fill.

#include "Button.h"
#include "Gdi.h"

class CColorButton : public CButton {
public:
    CColorButton() = default;
    ~CColorButton() override;
    CColorButton(const CColorButton&) = delete;
    CColorButton& operator=(const CColorButton&) = delete;

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    COLORREF m_color = RGB(0, 0, 0);
};
