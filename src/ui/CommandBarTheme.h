#pragma once
// The look of the program's command bars: dark toolbars with light captions below their icons, a blue striped
// gradient behind the menu bar, light-grey pop-up menus with a blue selection.

#include "CommandBars.h"

class CCommandBarTheme : public CCommandBarPaintManager {
public:
    // The menu bar's gradient runs from the first colour to the second; its stripes from the third (at the top)
    // to the fourth.
    CCommandBarTheme(COLORREF gradientTop, COLORREF gradientBottom, COLORREF stripeTop, COLORREF stripeBottom);

    CSize DrawPopupBarControl(CDC& dc, const CCommandBarControl& control, bool draw) override;
    CSize DrawBarControl(CDC& dc, const CCommandBar& bar, const CCommandBarControl& control, bool draw) override;
    void FillCommandBar(CDC& dc, const CCommandBar& bar) override;
    CSize DrawFloatingTitle(CDC& dc, const CCommandBar& bar, bool draw) override;
    CSize DrawSeparator(CDC& dc, const CCommandBar& bar, int position, bool draw) override;
    CSize DrawExpandButton(CDC& dc, const CCommandBar& bar, CCommandBarControl& button, bool draw) override;
    CRect GetBarBorders(const CCommandBar& bar) override;
    void DrawControlIcon(CDC& dc, CPoint at, CSize size, const CCommandBarControl& control) override;

private:
    void FillMenuBar(CDC& dc, const CRect& rect);
    CSize CaptionSize(CDC& dc, const CString& caption);

    COLORREF m_gradientTop;
    COLORREF m_gradientBottom;
    COLORREF m_stripeTop;
    COLORREF m_stripeBottom;
};
