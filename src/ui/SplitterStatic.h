#pragma once
// The base of the main window's bars: a static that holds the mouse from left-button down to up, can be fixed
// in place and carries a tooltip over the middle of the bar. Moving the bar is left to the bars derived from it;
// after a move they have the parent frame lay its panes out again around the bars.

#include "Static.h"
#include "ToolTipCtrl.h"

class CSplitterStatic : public CStatic {
public:
    CSplitterStatic() = default;
    ~CSplitterStatic() override;

    // A visible child with no text and an empty rectangle, control id 0xFFFF.
    BOOL Create(CWnd* parent, COLORREF barColour, BOOL fixed);
    // No repaint.
    void SetLocked(BOOL fixed);
    BOOL IsLocked() const { return m_fixed; }
    BOOL IsPressed() const { return m_pressed; }

    // Nothing for an empty text; otherwise the tool over the middle 40 pixels of the bar gets the text, and the
    // tooltip is switched on or off.
    void SetToolTipText(const CString& text, BOOL activate);
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    // The program's cursor 137, loaded once per bar.
    HCURSOR ProgramCursor();
    // The bar's window rectangle in its parent's client coordinates.
    CRect RectInParent() const;
    CRect ParentClientRect() const;
    // Moves the bar's top-left corner (parent client coordinates), keeping size and Z order, then has the
    // parent lay its panes out again (WM_SIZE 0, 0).
    void MoveAndRelayout(int x, int y);

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void EnsureToolTip();

    BOOL m_pressed = FALSE;
    COLORREF m_barColour = GetSysColor(COLOR_BTNFACE);
    CToolTipCtrl m_toolTip;
    BOOL m_fixed = FALSE;
    HCURSOR m_programCursor = nullptr;
};
