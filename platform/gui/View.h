#pragma once
// Views: child windows that draw their content in OnDraw, on a DC that OnPrepareDC has set up (a scroll view
// moves its origin by the scroll position). A view is made with new, as frames and panes make views, and
// deletes itself when its window is destroyed.

#include "Wnd.h"

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    // Called by whoever made the view once its window exists; draws the view anew.
    virtual void OnInitialUpdate();
    virtual void OnPrepareDC(CDC* dc);

protected:
    virtual void OnDraw(CDC* dc) = 0;
    void PostNcDestroy() override;

    void OnPaint();

    DECLARE_MESSAGE_MAP()
};
