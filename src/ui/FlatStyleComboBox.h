#pragma once
// The program's combo boxes: a flat one-pixel frame in the edge (create them with WS_BORDER) or the search
// box's bitmap frame, Enter told to the parent as message 1130, and the completion flag that owners completing
// typed text read. Two variants: one that refuses characters a file name cannot hold, and the address box.

#include "ComboBox.h"

// Message 1130 (WM_USER + 106): Enter in a combo box, to its parent; wParam and lParam 0, the parent reads the
// combo's text itself.
constexpr UINT WM_COMBO_ENTER = WM_USER + 106;

class CFlatStyleComboBox : public CComboBox {
public:
    static constexpr COLORREF kFrameColor = RGB(229, 229, 229);
    static constexpr COLORREF kEnabledFrameColor = RGB(177, 201, 232);
    static constexpr UINT kFrameBitmapId = 635;

    BOOL PreTranslateMessage(MSG* msg) override;
    // While the completion flag is set: completes the typed text with the first entry of the list it begins,
    // selecting the completed part so that typing on replaces it; the owner calls it on each edit change.
    void CompleteFromList();

    // Set by the owner: the frame is bitmap 635 (the main window's search box).
    BOOL m_bitmapFrame = FALSE;
    // TRUE after a key press other than Delete and Backspace.
    BOOL m_completing = FALSE;

protected:
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void PaintBitmapFrame();
};

// Removes a character a file name may not hold right after it was typed; pasted text keeps what it has.
class CFileNameComboBox : public CFlatStyleComboBox {
protected:
    void OnEditUpdate();

    DECLARE_MESSAGE_MAP()
};

// The folder address box: black text on white in its edit part, and Enter told to the parent as 1130 and taken.
class CSearchComboBox : public CComboBox {
public:
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor);

    DECLARE_MESSAGE_MAP()

private:
    COLORREF m_editBackColor = RGB(255, 255, 255);
    COLORREF m_editTextColor = RGB(0, 0, 0);
};
